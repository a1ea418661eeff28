// The default printer asked of a print server that takes the connection and never answers:
// the window keeps running, and after the short time limit the user is told which server is
// silent, instead of a frozen window and, minutes later, a wrong reason.
#include "platform/ui/Printer.h"
#include "support/Errors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TestPrinter : public QObject {
    Q_OBJECT
private slots:
    void silentServerIsNamedAndTheWindowRuns()
    {
        // Listens, so connections are taken by the system, but never accepts or answers. It
        // stays open to the end of the program: a request left waiting must not be woken
        // while the program closes.
        static const int silent = [] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0)
                return -1;
            return fd;
        }();
        QVERIFY(silent >= 0);
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        QVERIFY(::getsockname(silent, reinterpret_cast<sockaddr *>(&bound), &len) == 0);
        const QByteArray server = "127.0.0.1:" + QByteArray::number(ntohs(bound.sin_port));
        qputenv("CUPS_SERVER", server);

        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        QTextDocument document(QStringLiteral("Zeile"));
        QElapsedTimer took;
        took.start();
        QString error;
        try {
            TDefaultPrinter(1500).Print(document);
        } catch (const EZolvError &e) {
            error = e.Message();
        }
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(error, QStringLiteral("Der Druckserver \"%1\" antwortet nicht. Bitte versuchen Sie es später "
                                       "noch einmal.")
                            .arg(QString::fromLatin1(server)));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks))); // the window's loop went on
    }
};

QTEST_MAIN(TestPrinter)
#include "tst_Printer.moc"
