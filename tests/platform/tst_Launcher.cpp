// The system launcher's ways out: the desktop's default application through GIO (a private
// application registry whose one entry records the argument it was started with), the
// desktop's URL handling (caught here by a handler for the scheme) and the file manager's
// ShowItems on the session bus (a private bus with a stand-in file manager).
#include "platform/ui/Launcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
    QTemporaryDir m_dir;

    static bool Write(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    QString Recorded() const { return m_dir.filePath(QStringLiteral("argument")); }

    // The desktop's registry holds one application, the default for plain text, which writes
    // its argument into a file; the MIME database is the system's. No real program can start.
    bool MakeRegistry()
    {
        const QString root = m_dir.path();
        const QString recorder = root + QStringLiteral("/recorder.sh");
        if (!Write(recorder, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" " + QFile::encodeName(Recorded()) + "\n"))
            return false;
        QFile::setPermissions(recorder, QFile::permissions(recorder) | QFile::ExeOwner);
        const bool ok = Write(root + QStringLiteral("/data/applications/zolvrecorder.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(recorder) +
                                  " %f\nMimeType=text/plain;\n")
                        && Write(root + QStringLiteral("/config/mimeapps.list"),
                                 "[Default Applications]\ntext/plain=zolvrecorder.desktop\n")
                        && QFile::link(QStringLiteral("/usr/share/mime"), root + QStringLiteral("/data/mime"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home-data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/config-dirs")));
        return ok;
    }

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
        QVERIFY(m_dir.isValid());
        QVERIFY(MakeRegistry());
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
    void init() { m_catcher.urls.clear(); }

    void documentOpensInTheDefaultAppWithItsExactBytes()
    {
        // A name that is not UTF-8: the type still comes from its extension and first bytes,
        // and the application gets the very bytes.
        const QByteArray path = QFile::encodeName(m_dir.path()) + "/caf\xe9 #1.txt";
        QFile f(QFile::decodeName(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Nur Text.\n");
        f.close();
        QFile::remove(Recorded());
        QVERIFY(TSystemLauncher().OpenDocument(path));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Recorded()), 10000);
        QFile recorded(Recorded());
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(recorded.readAll(), path);
        QVERIFY(m_catcher.urls.isEmpty());
    }

    void documentOfATypeWithoutAppOpensByItsExactFileUrl()
    {
        QVERIFY(TSystemLauncher().OpenDocument("/d/caf\xe9 #1.zzqqx"));
        QCOMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(m_catcher.urls[0].toEncoded(), QByteArray("file:///d/caf%E9%20%231.zzqqx"));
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
