// Where the help and the manual are looked for, for a program file of any name.
#include "support/HelpLocation.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
TPathExists In(const QSet<QString> &existing)
{
    return [existing](const QString &p) { return existing.contains(p); };
}
} // namespace

TEST(HelpLocation, TopicsHaveTheirPages)
{
    EXPECT_EQ(HelpTopicFileName(1), QStringLiteral("hauptfenster.html"));
    EXPECT_EQ(HelpTopicFileName(12), QStringLiteral("info.html"));
    EXPECT_EQ(HelpTopicFileName(14), QStringLiteral("allgemein.html"));
    EXPECT_EQ(HelpTopicFileName(15), QStringLiteral("einstellungen.html"));
    EXPECT_EQ(HelpTopicFileName(99), QStringLiteral("hauptfenster.html")); // unknown: the main page
    EXPECT_EQ(HelpTopics(), (QList<int>{1, 12, 14, 15}));
}

TEST(HelpLocation, FollowsTheProgramFilesName)
{
    const TPathExists none = In({});
    // Neither place exists: the one beside the program is named (for the message).
    EXPECT_EQ(HelpDirectory(QStringLiteral("/opt/x/other"), none), QStringLiteral("/opt/x/other-help/"));
    EXPECT_EQ(ManualPath(QStringLiteral("/opt/x/other"), none), QStringLiteral("/opt/x/other.pdf"));
    EXPECT_EQ(ManualPath(QStringLiteral("/opt/x/other.bin"), none), QStringLiteral("/opt/x/other.pdf"));

    // Installed under a prefix.
    const TPathExists installedDir = In({QStringLiteral("/usr/local/share/other/help/")});
    const TPathExists installedFiles = In({QStringLiteral("/usr/local/share/other/other.pdf"),
                                           QStringLiteral("/usr/local/share/other/help/info.html")});
    EXPECT_EQ(HelpDirectory(QStringLiteral("/usr/local/bin/other"), installedDir),
              QStringLiteral("/usr/local/share/other/help/"));
    EXPECT_EQ(ManualPath(QStringLiteral("/usr/local/bin/other"), installedFiles),
              QStringLiteral("/usr/local/share/other/other.pdf"));
    EXPECT_EQ(HelpTopicUrl(QStringLiteral("/usr/local/bin/other"), 12, installedFiles, installedDir),
              QUrl::fromLocalFile(QStringLiteral("/usr/local/share/other/help/info.html")));
    // A page that is not there gives no address.
    EXPECT_TRUE(HelpTopicUrl(QStringLiteral("/usr/local/bin/other"), 14, installedFiles, installedDir).isEmpty());

    // Beside the program wins over an installed copy.
    const TPathExists both = In({QStringLiteral("/b/zolvfind-help/"), QStringLiteral("/share/zolvfind/help/"),
                                 QStringLiteral("/b/zolvfind.pdf"), QStringLiteral("/share/zolvfind/zolvfind.pdf")});
    EXPECT_EQ(HelpDirectory(QStringLiteral("/b/zolvfind"), both), QStringLiteral("/b/zolvfind-help/"));
    EXPECT_EQ(ManualPath(QStringLiteral("/b/zolvfind"), both), QStringLiteral("/b/zolvfind.pdf"));
}
