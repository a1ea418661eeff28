// How long the main window takes to show the preview of a file with many found lines:
// a content search over one file, then the row is selected and the preview built, as a user
// would do it. Prints the number of lines shown and the seconds the selection took.
//
//   bench_preview_window FOLDER TERM
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: bench_preview_window ORDNER TEXT\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFrmMain w;
    w.resize(1100, 750);
    w.show();
    // The controls by their object names, as the window tests find them.
    w.findChild<QComboBox *>(QStringLiteral("CbxPath"))->setEditText(QString::fromLocal8Bit(argv[1]));
    w.findChild<QComboBox *>(QStringLiteral("CbxTerm"))->setEditText(QString::fromLocal8Bit(argv[2]));
    w.ActStartSearch->trigger();
    auto *list = w.findChild<QTableView *>(QStringLiteral("LVFiles"));
    if (list->model()->rowCount() == 0) {
        std::fprintf(stderr, "keine Treffer\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    list->selectAll();
    QApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%d Zeilen, %s, %.2f s\n",
                w.findChild<QTextEdit *>(QStringLiteral("RichEdit"))->document()->blockCount(),
                qPrintable(w.findChild<TStatusPanel *>(QStringLiteral("StatusPanel1"))->text()), seconds);
    return 0;
}
