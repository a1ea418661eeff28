// Every test program runs with its own empty configuration and data folders, so a window
// or front end that reads and writes its settings file and the file managers' folder
// entries never touches the real home folder, and no run sees what an earlier one left.
// Tests that need a fresh pair per test function set the two variables themselves.
#include <QByteArray>
#include <QDir>

#include <cstdlib>

namespace {

class TTestHome {
public:
    TTestHome()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/zolv-test-home-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        for (const char *sub : {"config", "data", "state"})
            QDir().mkpath(QFile::decodeName(m_root + '/' + sub));
        ::setenv("XDG_CONFIG_HOME", (m_root + "/config").constData(), 1);
        ::setenv("XDG_DATA_HOME", (m_root + "/data").constData(), 1);
        // Backups of a replace go under the state folder.
        ::setenv("XDG_STATE_HOME", (m_root + "/state").constData(), 1);
    }
    ~TTestHome() { QDir(QFile::decodeName(m_root)).removeRecursively(); }

private:
    QByteArray m_root;
};

const TTestHome g_testHome;

} // namespace
