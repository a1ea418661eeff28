// zolvfind: the window program.
#include "app/FrmMain.h"
#include "platform/ui/Dialogs.h"
#include "settings/CommandLine.h"
#include "support/Errors.h"

#include "support/Globals.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace {
// An error that escapes an event handler ends only that operation: it is shown in the
// standard error box, and the window stays usable. It is not logged as well: the log holds
// only the errors that work over many files passes over without a word.
class TZolvApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        QString message;
        try {
            return QApplication::notify(receiver, event);
        } catch (const EZolvError &e) {
            message = e.Message();
        } catch (const std::exception &e) {
            message = QString::fromLocal8Bit(e.what());
        }
        Dialogs().ShowError(activeWindow(), message);
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    // The usage text needs no display, so it comes before the application object.
    if (IsHelpRequest(CommandLineArguments(argc, argv))) {
        std::fputs(CommandLineHelpText().toUtf8().constData(), stdout);
        return 0;
    }
    TZolvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnel Zolvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    UseGermanWhereLocaleIsUnset();
    // The program speaks German; Qt's own texts (context menus, the calendar) follow suit.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // Taken after the application object has removed Qt's own options (-style, ...).
    TFrmMain window(nullptr, CommandLineArguments(argc, argv));
    window.show();
    return app.exec();
}
