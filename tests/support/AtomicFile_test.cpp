// The one way files are written: whole or not at all, through links to where the file lies,
// and never over a file the user made read-only.
#include "support/AtomicFile.h"

#include "support/Errors.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsLink(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// By the path's bytes: a name that is not UTF-8 does not survive a detour through QString.
QByteArray SlurpNative(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray data(4096, '\0');
    const ssize_t n = ::read(fd, data.data(), size_t(data.size()));
    ::close(fd);
    data.truncate(n < 0 ? 0 : n);
    return data;
}

// The entries of a folder, to see that no temporary file is left anywhere.
int Entries(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent *e = ::readdir(dir))
        n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
    ::closedir(dir);
    return n;
}

} // namespace

TEST(AtomicFile, ALinkIsWrittenThroughToWhereTheFileLies)
{
    struct Case {
        const char *name;
        QByteArray target;  // where the file lies, below the root
        QByteArray link;    // the link's own text
        bool existing;      // whether the target is there before
    };
    // A folder of bytes that are not UTF-8: the link must be followed by its bytes.
    const Case cases[] = {
        {"absolute link", "elsewhere/list.txt", "<root>elsewhere/list.txt", true},
        {"relative link into another folder", "elsewhere/list.txt", "../elsewhere/list.txt", true},
        {"folder not UTF-8", "sch\xf6n/list.txt", "../sch\xf6n/list.txt", true},
        {"chain of two links", "elsewhere/list.txt", "second-link", true},
        {"dangling link: the target is made", "elsewhere/new.txt", "../elsewhere/new.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const QByteArray root = tree.NativeRoot();
        ASSERT_EQ(::mkdir(root + "links", 0755), 0);
        const QByteArray target = root + c.target;
        ::mkdir(target.left(target.lastIndexOf('/')).constData(), 0755);
        if (c.existing) {
            ASSERT_EQ(::close(::creat(target.constData(), 0644)), 0);
        }
        QByteArray linkText = c.link;
        linkText.replace("<root>", root);
        const QByteArray link = root + "links/list.txt";
        if (linkText == "second-link") {
            ASSERT_EQ(::symlink((root + c.target).constData(), (root + "links/second").constData()), 0);
            linkText = "second";
        }
        ASSERT_EQ(::symlink(linkText.constData(), link.constData()), 0);

        SaveFileAtomically(link, "new\n");

        EXPECT_TRUE(IsLink(link)) << "the link was replaced by a file";
        EXPECT_EQ(SlurpNative(target), QByteArray("new\n"));
        // Written once, in the target's folder: no second copy and no temporary file left.
        EXPECT_EQ(Entries(target.left(target.lastIndexOf('/'))), 1);
    }
}

TEST(AtomicFile, AReadOnlyFileIsRefusedAndKept)
{
    TempTree tree;
    const QString file = tree.File("list.txt", "old\n");
    const QByteArray native = QFile::encodeName(file);
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    const QString link = tree.Link("link.txt", file);
    for (const QString &path : {file, link}) {
        try {
            SaveFileAtomically(QFile::encodeName(path), "new\n");
            ADD_FAILURE() << "a read-only file was replaced through " << path.toStdString();
        } catch (const EZolvError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("%1: %2").arg(path, SystemErrorText(EACCES)));
        }
    }
    EXPECT_EQ(Slurp(file), QByteArray("old\n"));
    struct stat st;
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(tree.NativeRoot()), 2); // the file and the link, nothing left behind
}
