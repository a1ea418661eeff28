/*
 * Tests the starting of detached programs and the checks on which program may be started. The
 * first test passes each awkward name to a helper built by ArgvRecorder and compares what the
 * helper wrote to `out` with the name. The second test checks the error codes returned for a
 * missing or unrunnable file, and what IsExecutableFile and ResolveProgram accept.
 */
#include "actions/HitRows.h"
#include "platform/Programs.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray WaitForFile(const QByteArray &path)
{
    // Polls up to 500 times, 10 ms apart, for about 5 s in all. The fallback text never ends in a
    // NUL, so it never equals an expected value.
    for (int i = 0; i < 500; ++i) {
        QFile f(QFile::decodeName(path));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        QThread::msleep(10);
    }
    return "<nothing written>";
}

} // namespace

TEST(Programs, PathReachesProgramAsExactlyOneArgument)
{
    TempTree tree;
    const QByteArray out = tree.NativeRoot() + "argv.out";
    const QByteArray helper = ArgvRecorder(tree, out);
    const QByteArray names[] = {
        "/daten/a b.txt",
        "/daten/\"quoted\" 'too'.txt",
        "/daten/x; rm -rf y.txt",
        "/daten/$HOME $(id) `id`.txt",
        "-n",
        "--help",
        "/daten/caf\xe9 \xff\xfe.txt",
        "/daten/*?[a].txt",
        "/daten/line\nbreak.txt",
    };
    for (const QByteArray &name : names) {
        // Removing the last round's output keeps WaitForFile from reading a stale file.
        QFile::remove(QFile::decodeName(out));
        ASSERT_EQ(StartDetachedProgram(helper, {name}), 0);
        // Each expected value is the name plus one NUL byte, so a name split into several
        // arguments or altered on the way would differ.
        EXPECT_EQ(WaitForFile(out), name + '\0') << name.toStdString();
    }
}

TEST(Programs, FailedStartsAreReported)
{
    TempTree tree;
    const QString plain = tree.File(QStringLiteral("notexec"), "#!/bin/sh\n");
    const QString garbage = tree.File(QStringLiteral("garbage"), "\x01\x02\x03 no program");
    ::chmod(QFile::encodeName(garbage).constData(), 0755);
    EXPECT_EQ(StartDetachedProgram(tree.NativeRoot() + "missing", {"x"}), ENOENT);
    EXPECT_EQ(StartDetachedProgram(QFile::encodeName(garbage), {"x"}), ENOEXEC);
    // What the alternative program may be: an executable regular file, a link to one, or a
    // bare name found in PATH.
    EXPECT_FALSE(IsExecutableFile(QFile::encodeName(plain)));
    // A directory does not count as an executable file.
    EXPECT_FALSE(IsExecutableFile(tree.NativeRoot()));
    EXPECT_TRUE(IsExecutableFile(QFile::encodeName(garbage)));
    EXPECT_EQ(ResolveProgram(tree.NativeRoot()), QByteArray());
    EXPECT_EQ(ResolveProgram(tree.NativeRoot() + "missing"), QByteArray());
    EXPECT_EQ(ResolveProgram(""), QByteArray());
    EXPECT_TRUE(ResolveProgram("sh").endsWith("/sh"));
    EXPECT_TRUE(IsExecutableFile(ResolveProgram("sh")));
    tree.Link(QStringLiteral("link"), garbage);
    // The link resolves to its own path, not to its target's.
    EXPECT_EQ(ResolveProgram(tree.NativeRoot() + "link"), tree.NativeRoot() + "link");
}
