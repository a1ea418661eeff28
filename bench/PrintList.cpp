// Prints a small result list on the system's default printer through the window's own print
// action, as the list's "Drucken" does. Used by scripts/print-cups-pdf.sh.
//
//   bench_print_list [ROWS]
#include "HitListTool.h"
#include "actions/ui/HitActions.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTextEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TResultList list;
    FillList(list, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    QItemSelectionModel selection(&list);
    QTextEdit preview;
    THitActions actions(nullptr, list, selection, preview);
    TStderrDialogs dialogs;
    actions.PrintSearchResult();
    return dialogs.shown ? 1 : 0;
}
