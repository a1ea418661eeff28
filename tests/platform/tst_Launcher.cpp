// The system launcher's ways out: the desktop's URL handling (caught here by a handler for
// the scheme) and the file manager's ShowItems on the session bus (a private bus with a
// stand-in file manager).
#include "platform/ui/Launcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QProcess>
#include <QTest>

class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl &url) { urls.append(url); }
};

class TFileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

class TestLauncher : public QObject {
    Q_OBJECT
    QProcess m_bus;
    TUrlCatcher m_catcher;

private slots:
    void initTestCase()
    {
        // A bus of this test's own, so no desktop's file manager is asked.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address")});
        if (!m_bus.waitForStarted(10000) || !m_bus.waitForReadyRead(10000))
            QSKIP("no dbus-daemon");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "Open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
    void init() { m_catcher.urls.clear(); }

    void documentOpensByItsExactFileUrl()
    {
        QVERIFY(TSystemLauncher().OpenDocument("/d/caf\xe9 #1.txt"));
        QCOMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(m_catcher.urls[0].toEncoded(), QByteArray("file:///d/caf%E9%20%231.txt"));
    }

    void withoutFileManagerTheFolderOpens()
    {
        TSystemLauncher().ShowInFolder("/daten/Projekte", "/daten/");
        QCOMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(m_catcher.urls[0].toEncoded(), QByteArray("file:///daten/"));
    }

    void fileManagerOnTheBusShowsTheItem()
    {
        QDBusConnection fm = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm"));
        TFileManagerStandIn standIn;
        QVERIFY(fm.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn,
                                  QDBusConnection::ExportAllSlots));
        QVERIFY(fm.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        TSystemLauncher().ShowInFolder("/daten/caf\xe9 a.txt", "/daten/");
        QTRY_COMPARE(standIn.shown.size(), 1);
        QCOMPARE(standIn.shown[0], QStringList{QStringLiteral("file:///daten/caf%E9%20a.txt")});
        QTest::qWait(50);
        QVERIFY(m_catcher.urls.isEmpty()); // no second window through the fallback
        fm.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    }

    void fileManagerThatRefusesLeavesTheFolderOpening()
    {
        // The name is taken, but nothing answers ShowItems.
        QDBusConnection fm = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm2"));
        QVERIFY(fm.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        TSystemLauncher().ShowInFolder("/daten/a.txt", "/daten/");
        QTRY_COMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(m_catcher.urls[0].toEncoded(), QByteArray("file:///daten/"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm2"));
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_Launcher.moc"
