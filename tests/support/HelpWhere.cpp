// Test helper: prints where a program file at the given path finds its help folder and its
// manual, as the program itself decides it. Usage: help_where PROGRAM_PATH
#include "support/HelpLocation.h"

#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const auto isDir = [](const QString &p) { return QFileInfo(p).isDir(); };
    const auto isFile = [](const QString &p) { return QFileInfo(p).isFile(); };
    std::printf("%s\n%s\n", qPrintable(HelpDirectory(program, isDir)), qPrintable(ManualPath(program, isFile)));
    const QUrl main = HelpTopicUrl(program, htMainWindow, isFile, isDir);
    std::printf("%s\n", qPrintable(main.toLocalFile()));
    return 0;
}
