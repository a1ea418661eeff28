// The update check as the window runs it, against a small HTTP server inside the test: the
// description comes over a real socket through the program's HTTP client, the answers end in
// the program's message boxes.
#include "platform/FakeDialogs.h"
#include "platform/FakeHttp.h"
#include "platform/ui/Http.h"
#include "support/Constants.h"
#include "update/ui/UpdateCheckUi.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <functional>

namespace {

// Only the version and the month vary. The fixed day and year mean the expected dates differ only
// in the month, e.g. month "abc" gives 05.01.2021.
QByteArray Pad(const QByteArray &version, const QByteArray &month = "3")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO><Program_Info>"
           "<Program_Name>Tarnel Zolvane</Program_Name><Program_Version>" + version + "</Program_Version>"
           "<Program_Release_Month>" + month + "</Program_Release_Month><Program_Release_Day>5</Program_Release_Day>"
           "<Program_Release_Year>2021</Program_Release_Year></Program_Info><Web_Info><Download_URLs>"
           "<Primary_Download_URL>http://www.tarnel.example/z.tar.gz</Primary_Download_URL>"
           "</Download_URLs></Web_Info></XML_DIZ_INFO>";
}

// Content-Length is the body's byte count, and Connection: close ends the exchange after one
// reply. extraHeaders must end each header with CRLF, as the redirect row does.
QByteArray Response(const QByteArray &status, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// Answers each request by its path with the handler registered for it.
class TPadServer : public QTcpServer {
public:
    using THandler = std::function<void(QTcpSocket *)>;
    // Handlers keyed by the raw request path, e.g. "/pad/zolvane.xml".
    QHash<QByteArray, THandler> routes;
    // The path of every request in arrival order, including the ones a redirect makes the client
    // send, so tests can count them.
    QList<QByteArray> requests;
    qint64 streamed = 0;     // bytes of the endless body sent so far
    // Set when any connection is closed, whichever side closed it.
    bool clientClosed = false;

    // Listens on loopback at a port the system picks; Url reads the port back.
    TPadServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every waiting connection, because one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket itself is the context object, so both connections end when the socket
                // is deleted.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { OnRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    clientClosed = true;
                    // deleteLater, because this runs inside the socket's own signal, where
                    // deleting it at once would pull the object out from under its emitter.
                    socket->deleteLater();
                });
            }
        });
    }
    // The sockets go first, with their handlers cut: a socket closed by the server's own
    // destruction reports "disconnected", and its handler must not reach a half-destroyed
    // server.
    ~TPadServer() override
    {
        close();
        // Sockets from nextPendingConnection are children of the server, so findChildren reaches
        // every one still open.
        for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            delete socket;
        }
    }
    QString Url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path)); }

    // Writes the whole reply, then closes. disconnectFromHost waits until the pending bytes are
    // written before it closes.
    void Reply(const char *path, const QByteArray &response)
    {
        routes[path] = [response](QTcpSocket *s) {
            s->write(response);
            s->disconnectFromHost();
        };
    }
    // Sends a body in 64 KiB pieces, each after the last one left, up to total bytes.
    void Stream(const char *path, const QByteArray &headers, qint64 total)
    {
        // All streams share the single streamed counter. Each test here requests one path, so the
        // count belongs to that transfer.
        routes[path] = [this, headers, total](QTcpSocket *s) {
            s->write(headers);
            auto more = [this, s, total] {
                // The next piece is written only once the previous one has left the socket
                // (bytesToWrite is 0). Memory on the server stays bounded, and streamed counts
                // only what the client side let through.
                if (streamed >= total || s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > 0)
                    return;
                // Pieces of 65,536 bytes. A 50 MiB body takes 800 of them, and the last piece is
                // shorter when the total is not a multiple.
                const qint64 n = qMin<qint64>(64 * 1024, total - streamed);
                s->write(QByteArray(n, 'x'));
                streamed += n;
            };
            // Each bytesWritten signal fires more again, which drives the loop. The first call
            // below starts it.
            connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
        };
    }

private:
    // Collects bytes per socket until the blank line that ends the headers, then routes by the
    // request path. A request body is not read.
    void OnRead(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The second space-separated word of the buffer is the path, e.g. "GET /loop HTTP/1.1"
        // gives "/loop". It is empty when there is none.
        const QByteArray path = buffer.split(' ').value(1);
        // Cleared so the next request on the same connection, as redirects to /loop may send,
        // starts from an empty buffer.
        buffer.clear();
        requests.append(path);
        if (const auto route = routes.find(path); route != routes.end())
            (*route)(s);
        else
            Reply("/404-answer", Response("404 Not Found", "nicht da")), routes["/404-answer"](s);
    }
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

const char *const kLoadFailed = "Die Versionsinformationen konnten nicht geladen werden.";

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private:
    // The client of the program, with the time-out short enough for a test.
    TSystemHttp m_http{THttpLimits{1024 * 1024, 5, 1500}};
    // Addresses the opener was given. Every test expects this to stay empty except the one that
    // answers yes.
    QList<QUrl> m_opened;

    void Run(const QString &url, bool show)
    {
        // The opener only records the address, so a yes never launches a mail program.
        TtnlUpdateCheck::Check(WindowUpdateCheckEnv(nullptr, [this](const QUrl &u) { m_opened.append(u); }), url, show);
    }

private slots:
    void initTestCase()
    {
        // A fixed German locale, so the messages and dates compared below do not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Installs the test's client for every slot. cleanupTestCase removes it, and
        // fixedAddressGoesThroughTheClient restores it after using its fake.
        SetHttp(&m_http);
    }
    void cleanupTestCase() { SetHttp(nullptr); }
    void init() { m_opened.clear(); }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("kind"); // -1: no box
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        const QString noNewsHeading = QStringLiteral("Keine neue Programmversion verfügbar");
        const QString noNews = QStringLiteral("Sie verwenden bereits die aktuelle Programmversion.");
        const QString announcement = QStringLiteral(
            "Sie verwenden derzeit Tarnel Zolvane 5.0.\nEs ist eine neue Version 5.01 vom %1 erhältlich.\n\n"
            "Wir haben Sie zum o.g. Datum per E-Mail darüber informiert, wie Sie auf diese Version updaten "
            "können. Sollte Ihnen diese Information nicht mehr vorliegen, so nehmen Sie bitte Kontakt mit uns "
            "auf.\n\nMöchten Sie uns nun eine E-Mail senden?");
        const QString newHeading = QStringLiteral("Neue Programmversion verfügbar");
        const QByteArray ok = "200 OK";
        // The same document gives a box when run manually and no box automatically. An automatic
        // check shows only news.
        QTest::newRow("5.0 against 5.0, manual") << Response(ok, Pad("5.0")) << true << int(mkInformation) << noNewsHeading << noNews;
        QTest::newRow("5.0 against 5.0, automatic") << Response(ok, Pad("5.0")) << false << -1 << QString() << QString();
        QTest::newRow("5.01 is newer, automatic") << Response(ok, Pad("5.01")) << false << int(mkConfirmation) << newHeading
                                                  << announcement.arg(QStringLiteral("05.03.2021"));
        QTest::newRow("month abc counts as 1") << Response(ok, Pad("5.01", "abc")) << true << int(mkConfirmation) << newHeading
                                               << announcement.arg(QStringLiteral("05.01.2021"));
        // Errors carry no heading, so the expected heading is empty text.
        QTest::newRow("5.0.1 is no number, manual") << Response(ok, Pad("5.0.1")) << true << int(mkError) << QString()
                                                    << QStringLiteral("Die aktuelle Version konnte nicht ermittelt werden.");
        QTest::newRow("5.0.1 is no number, automatic") << Response(ok, Pad("5.0.1")) << false << -1 << QString() << QString();
        QTest::newRow("month 13") << Response(ok, Pad("5.01", "13")) << true << int(mkError) << QString()
                                  << QStringLiteral("Das Veröffentlichungsdatum in den Versionsinformationen ist ungültig "
                                                    "(Jahr 2021, Monat 13, Tag 5).");
        QByteArray noVersion = Pad("5.0");
        noVersion.replace("<Program_Version>5.0</Program_Version>", "");
        QTest::newRow("missing element") << Response(ok, noVersion) << true << int(mkError) << QString()
                                         << QStringLiteral("In den Versionsinformationen fehlt das Element "
                                                           "\"/XML_DIZ_INFO/Program_Info/Program_Version\".");
        QTest::newRow("not XML") << Response(ok, "<html><body>Wartung</body>") << true << int(mkError) << QString()
                                 << QString::fromUtf8(kLoadFailed);
        // The 404 body is a valid, newer description, yet the result is the load failure, so the
        // body of a failed status is never read.
        QTest::newRow("404, manual") << Response("404 Not Found", Pad("9.0")) << true << int(mkError) << QString()
                                     << QString::fromUtf8(kLoadFailed);
        QTest::newRow("404, automatic") << Response("404 Not Found", Pad("9.0")) << false << -1 << QString() << QString();
        QByteArray binary;
        // 70,000 bytes, more than one 64 KiB read, all from a fixed pattern.
        for (int i = 0; i < 70000; ++i)
            binary.append(char((i * 37) ^ (i >> 3)));
        QTest::newRow("binary bytes") << Response(ok, binary) << true << int(mkError) << QString() << QString::fromUtf8(kLoadFailed);
        // Entity a holds 10 characters. Each of b to k holds ten references to the one before, so
        // k expands to 10^11 characters.
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
        for (char c = 'b'; c <= 'k'; ++c)
            laughs += QByteArray("<!ENTITY ") + c + " \"" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") + char(c - 1) + ";" +
                      QByteArray("&") + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" +
                      char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";\">";
        laughs += "]><XML_DIZ_INFO><Program_Info><Program_Name>&k;</Program_Name></Program_Info></XML_DIZ_INFO>";
        QTest::newRow("billion laughs") << Response(ok, laughs) << true << int(mkError) << QString() << QString::fromUtf8(kLoadFailed);
        // 340,000 levels under the 1 MiB limit: read at once and refused, not hours of work.
        QTest::newRow("nested 340,000 deep")
            << Response(ok, "<XML_DIZ_INFO><Program_Info>" + QByteArray("<a>").repeated(340000)) << true
            << int(mkError) << QString() << QStringLiteral("Die Versionsinformationen konnten nicht gelesen werden.");
    }
    // Each row runs against a fresh server. The fake dialogs answer No to the single confirmation
    // a row can show.
    void outcomes()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, show);
        QFETCH(int, kind);
        QFETCH(QString, heading);
        QFETCH(QString, text);
        TPadServer server;
        server.Reply("/pad/zolvane.xml", response);
        TFakeDialogs dialogs;
        dialogs.answers = {mbNo};
        Run(server.Url("/pad/zolvane.xml"), show);
        // Exactly one request: the check neither retries nor fetches anything else.
        QCOMPARE(server.requests, QList<QByteArray>{"/pad/zolvane.xml"});
        if (kind < 0) {
            QVERIFY(dialogs.shown.isEmpty());
        } else {
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(int(dialogs.shown[0].kind), kind);
            QCOMPARE(dialogs.shown[0].heading, heading);
            QCOMPARE(dialogs.shown[0].text, text);
            if (kind == mkConfirmation)
                QCOMPARE(dialogs.shown[0].buttons, TMessageButtons(mbYes | mbNo));
        }
        QVERIFY(m_opened.isEmpty()); // Nein, or nothing asked
    }

    // Goes through the real message box, not the fake dialogs, so the label's own text format is
    // what gets checked.
    void hostileNameIsShownAsWritten()
    {
        // A name full of markup, through the real message box: a heading, a link to a local
        // file, a huge image and 3,000 nested tables all stay literal text.
        const QByteArray name = "<h1 style='color:red'>Gratis</h1><a href='file:///etc/passwd'>hier</a>"
                                "<img src='x' width=30000 height=30000>" +
                                QByteArray("<table><tr><td>").repeated(3000);
        QByteArray pad = Pad("9.0");
        // Escaped for XML, so the parser returns the markup as the name's text rather than as
        // nested elements.
        pad.replace("Tarnel Zolvane", QString::fromUtf8(name).toHtmlEscaped().toUtf8());
        TPadServer server;
        server.Reply("/pad/zolvane.xml", Response("200 OK", pad));
        QStringList texts;
        QList<Qt::TextFormat> formats;
        // The box comes after the transfer: looked for until it is there.
        QTimer look;
        // The check runs a modal box that blocks Run. This timer fires inside that box's event
        // loop, reads the labels and closes the box.
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            look.stop();
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                    formats << label->textFormat();
                }
            }
            // reject answers as Escape does, which is No here, so nothing is opened.
            box->reject();
        });
        look.start(10);
        Run(server.Url("/pad/zolvane.xml"), false);
        QVERIFY(!texts.isEmpty());
        // Every label with text must use plain text. Rich text would render the name's markup.
        for (Qt::TextFormat f : formats)
            QCOMPARE(f, Qt::PlainText);
        const QString shown = texts.join(QLatin1Char('\n'));
        // The name appears literally right after the running-version sentence, tags included,
        // which shows nothing was interpreted.
        QVERIFY2(shown.contains(QStringLiteral("Sie verwenden derzeit <h1 style='color:red'>Gratis</h1><a href=")),
                 qPrintable(shown.left(400)));
        QVERIFY(m_opened.isEmpty()); // Escape is Nein
    }

    void yesOpensAMailToSupport()
    {
        TPadServer server;
        server.Reply("/pad/zolvane.xml", Response("200 OK", Pad("5.01")));
        TFakeDialogs dialogs;
        // Answering Yes to the announcement of 5.01.
        dialogs.answers = {mbYes};
        Run(server.Url("/pad/zolvane.xml"), false);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(MakerAddresses::SupportMailUrl())});
        QCOMPARE(m_opened[0].scheme(), QStringLiteral("mailto"));
    }

    // Failures of the transfer: each ends with the load failure, within the limits.
    void transferLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("server never answers") << QStringLiteral("/silent");
        QTest::newRow("50 MB body") << QStringLiteral("/big");
        QTest::newRow("2 GB announced") << QStringLiteral("/huge");
        QTest::newRow("redirect loop") << QStringLiteral("/loop");
        QTest::newRow("redirect to a file") << QStringLiteral("/tofile");
    }
    void transferLimits()
    {
        QFETCH(QString, path);
        TPadServer server;
        // Reads the request and never answers, so only the client's time-out ends the transfer.
        server.routes["/silent"] = [](QTcpSocket *) {};
        // No Content-Length: the body only ends after 50 MiB, far beyond the 1 MiB limit.
        server.Stream("/big", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n", 50LL * 1024 * 1024);
        // The announced length is 2^31 bytes, one more than the largest signed 32-bit value.
        server.Stream("/huge",
                      "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 2147483648\r\nConnection: close\r\n\r\n",
                      2147483648LL);
        // Every reply redirects to the same path. The client stops after its five redirects,
        // giving six requests in all.
        server.routes["/loop"] = [](QTcpSocket *s) {
            s->write("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
        };
        // A redirect to a file address ends the transfer. The server sees only the first request.
        server.Reply("/tofile", Response("302 Found", "", "Location: file:///etc/passwd\r\n"));
        TFakeDialogs dialogs;
        // Run manually, so the failure is shown and can be compared.
        Run(server.Url(path.toLatin1().constData()), true);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, QString::fromUtf8(kLoadFailed));
        if (path == QLatin1String("/big") || path == QLatin1String("/huge")) {
            // The client gave up early: nowhere near the whole body went over the wire. What the
            // server counts as sent includes what the kernel's socket buffers on both ends took
            // (on loopback they grow to several MB each while a busy client is slow to read), so
            // the bound is half the body, not the client's 1 MiB.
            QTRY_VERIFY(server.clientClosed);
            // 25 MiB is half of the 50 MiB body.
            QVERIFY2(server.streamed < 25 * 1024 * 1024, qPrintable(QString::number(server.streamed)));
        }
        if (path == QLatin1String("/loop"))
            QCOMPARE(server.requests.size(), 6); // the first request and five redirects
        if (path == QLatin1String("/tofile"))
            QCOMPARE(server.requests.size(), 1);
    }

    void answerAtTheLimitIsTaken()
    {
        // Exactly 1 MiB is still accepted: the description padded with a comment.
        QByteArray body = Pad("5.0");
        // 7 is the length of "<!--" plus "-->", so the body becomes exactly 1,048,576 bytes.
        body += "<!--" + QByteArray(1024 * 1024 - body.size() - 7, 'c') + "-->";
        QCOMPARE(body.size(), 1024 * 1024);
        TPadServer server;
        server.Reply("/pad/zolvane.xml", Response("200 OK", body));
        TFakeDialogs dialogs;
        Run(server.Url("/pad/zolvane.xml"), true);
        QCOMPARE(dialogs.shown.size(), 1);
        // The comment is skipped when reading, so the padded description still gives the normal
        // no-news result.
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Keine neue Programmversion verfügbar"));
    }

    void fixedAddressGoesThroughTheClient()
    {
        // The action asks for the maker's description, over plain HTTP, once.
        TFakeHttp http;
        // One answer, a failed fetch, so the check ends with the load failure.
        http.answers = {std::nullopt};
        TFakeDialogs dialogs;
        // RunUpdateCheck uses the program's fixed address, which the fake client records in
        // requested.
        RunUpdateCheck(nullptr, true, [](const QUrl &) {});
        QCOMPARE(http.requested, QList<QUrl>{QUrl(MakerAddresses::PadUrl())});
        QCOMPARE(http.requested[0].scheme(), QStringLiteral("http"));
        QCOMPARE(http.requested[0].path(), QStringLiteral("/pad/zolvane.xml"));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, QString::fromUtf8(kLoadFailed));
        // Puts the test's own client back for the slots that follow.
        SetHttp(&m_http);
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
