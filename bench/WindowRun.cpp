// The main window's search run over a large tree, as a user starts it.
//
//   bench_window_run FOLDER [--text T]  runs to the end (a content search for T when given);
//                                      prints the final status text
//   bench_window_run FOLDER [--text T] --cancel MS
//                                      clicks "Abbrechen" MS milliseconds into the run;
//                                      prints how long the window took to handle the click
//                                      and to end the run, and the longest pause of its
//                                      event loop while the run went on
#include "app/FrmMain.h"
#include "app/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int cancelAfterMs = -1;
    QString term;
    bool usage = argc < 2;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cancel") == 0 && i + 1 < argc)
            cancelAfterMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc)
            term = QString::fromLocal8Bit(argv[++i]);
        else
            usage = true;
    }
    const bool cancel = cancelAfterMs >= 0;
    if (usage) {
        std::fprintf(stderr, "Aufruf: bench_window_run ORDNER [--text TEXT] [--cancel MS]\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFrmMain w;
    w.resize(1100, 750);
    w.show();
    // The controls by their object names, as the window tests find them.
    w.findChild<QComboBox *>(QStringLiteral("CbxPath"))->setEditText(QString::fromLocal8Bit(argv[1]));
    w.findChild<QComboBox *>(QStringLiteral("CbxTerm"))->setEditText(term);
    auto *status = w.findChild<TStatusPanel *>(QStringLiteral("StatusPanel0"));
    auto *list = w.findChild<QTableView *>(QStringLiteral("LVFiles"));
    // "Abbrechen" is enabled while, and only while, the run holds the window.
    const auto running = [&w] { return w.ActCancelSearch->isEnabled(); };

    QElapsedTimer clock;
    // The event loop's pulse while the run goes on: a 5 ms timer, and the longest gap.
    QTimer pulse;
    pulse.setInterval(5);
    qint64 lastPulse = -1, longestGap = 0;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastPulse >= 0 && running())
            longestGap = std::max(longestGap, now - lastPulse);
        lastPulse = now;
    });
    qint64 clickAt = -1, clickHandled = -1;
    if (cancel) {
        auto *button = w.findChild<QToolButton *>(QStringLiteral("BtnCancelSearch"));
        QTimer::singleShot(cancelAfterMs, [&, button] {
            if (!running()) {
                std::fprintf(stderr, "Suche war schon zu Ende\n");
                return;
            }
            clickAt = clock.elapsed();
            button->click();
            clickHandled = clock.elapsed();
        });
    }
    clock.start();
    pulse.start();
    w.ActStartSearch->trigger();
    const qint64 ended = clock.elapsed();
    if (cancel) {
        if (clickAt < 0)
            return 1;
        std::printf("Abbrechen: Klick behandelt nach %lld ms, Suche beendet %lld ms nach dem Klick; "
                    "längste Pause der Ereignisschleife %lld ms; %d Zeilen; %s\n",
                    static_cast<long long>(clickHandled - clickAt), static_cast<long long>(ended - clickAt),
                    static_cast<long long>(longestGap), list->model()->rowCount(), qPrintable(status->text()));
    } else {
        std::printf("%s; bis zur Endzahl %.3f s; längste Pause der Ereignisschleife %lld ms\n",
                    qPrintable(status->text()), double(ended) / 1000.0, static_cast<long long>(longestGap));
    }
    // The time asked for ends with the final count; freeing a million rows at exit is not
    // part of it.
    std::fflush(stdout);
    std::_Exit(0);
}
