// Copies or saves a result list of many rows through the window's own hit actions, with the
// real clipboard of the platform in use. Prints the time of the action alone; the run as a
// whole (rows built, program start) is what hyperfine measures around it.
//
//   bench_copy_save build|bytes|text|names|paths|save ROWS [FILE]
#include "HitListTool.h"
#include "actions/ui/HitActions.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTextEdit>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "bench_copy_save build|names|paths|save ROWS [FILE]\n");
        return 2;
    }
    const QByteArray mode = argv[1];
    TResultList list;
    FillList(list, QByteArray(argv[2]).toInt());
    QItemSelectionModel selection(&list);
    QTextEdit preview;
    THitActions actions(nullptr, list, selection, preview);
    TStderrDialogs dialogs;
    TFixedFileDialogs files(argc > 3 ? QByteArray(argv[3]) : QByteArray("/tmp/bench-copy-save.txt"));

    QElapsedTimer timer;
    timer.start();
    if (mode == "names")
        actions.CopySearchResult();
    else if (mode == "paths")
        actions.CopySearchResultIncludingPath();
    else if (mode == "bytes") // the text alone, without the clipboard
        std::fprintf(stderr, "%lld Bytes\n", qint64(ListText(list.Entries(), ltPaths).size()));
    else if (mode == "text")
        std::fprintf(stderr, "%lld Zeichen\n", qint64(ListClipboardText(list.Entries(), ltPaths).size()));
    else if (mode == "save")
        actions.SaveSearchResult();
    else if (mode != "build")
        return 2;
    const qint64 ms = timer.elapsed();
    const qsizetype size = QGuiApplication::clipboard()->text().size();
    std::fprintf(stderr, "%s: %d Zeilen, %lld ms, %lld Zeichen in der Zwischenablage\n", mode.constData(),
                 list.Count(), ms, qint64(size));
    return dialogs.shown ? 1 : 0;
}
