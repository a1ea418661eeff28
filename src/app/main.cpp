// zolvfind: the window program.
#include "app/FrmMain.h"
#include "platform/ui/Dialogs.h"
#include "support/Errors.h"

#include "support/Globals.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
// An error that escapes an event handler ends only that operation: it is shown in the
// standard error box, and the window stays usable. What the user is shown is not logged
// as well; the log holds what no box reports.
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
    TZolvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnel Zolvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    UseGermanWhereLocaleIsUnset();
    // The program speaks German; Qt's own texts (context menus, the calendar) follow suit.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    TFrmMain window;
    window.show();
    return app.exec();
}
