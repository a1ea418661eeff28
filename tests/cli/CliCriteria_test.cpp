// The criteria of a headless run: a profile read as the window reads it, and the groups the
// command line gives on top of it.
#include "cli/CliCriteria.h"

#include "settings/IniFile.h"
#include "settings/Profile.h"
#include "support/CriteriaSamples.h"
#include "support/TempTree.h"

#include <QFile>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary tree; `tree` is declared before `path` because members are
// initialised in declaration order, so `tree.Path` needs `tree` to exist already.
struct CliCriteriaFixture : ::testing::Test {
    TempTree tree;
    QString path = tree.Path(QStringLiteral("Rechnungen.zvp"));
};

} // namespace

TEST_F(CliCriteriaFixture, HeadlessFrontEndReadsTheSameCriteriaOrNamesTheMissingFile)
{
    // Round trip: the profile written from Full() must read back equal through the headless
    // loader, and the error text must stay empty on success.
    SaveProfile(path, Full());
    QString error;
    const std::optional<TSearchCriteria> read = LoadProfileForCli(path, error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, Full());
    EXPECT_TRUE(error.isEmpty());

    // A missing file and a folder with a profile's name both fail with the same "not found" text
    // naming the path; `error` is reused, so each check sees only the message of the call just
    // before it.
    for (const QString &bad : {tree.Path("fehlt.zvp"), tree.Folder("Ordner.zvp")}) {
        EXPECT_FALSE(LoadProfileForCli(bad, error).has_value());
        EXPECT_EQ(error, QStringLiteral("Die Profildatei \"%1\" wurde nicht gefunden.").arg(bad));
    }
}

TEST_F(CliCriteriaFixture, HeadlessOptionsGoOverTheProfile)
{
    SaveProfile(path, Full());
    TSearchCriteria options;
    options.path = QStringLiteral("/anders");
    options.term = QStringLiteral("nicht genommen");
    options.sizeToOn = false;
    options.countSurroundingLines = 3;
    options.showPreview = true;

    // `given` holds the option groups the command line sets; `change` applies to Full() the edits
    // those groups should cause, and an empty `change` means the profile stands unchanged.
    struct Case {
        const char *name;
        TCriteriaFields given;
        std::function<void(TSearchCriteria &)> change; // of Full()
    };
    // `options` also carries a term, 3 surrounding lines and the preview, but only the groups in
    // `given` are taken: the term never appears because no case gives cfTerm, and the preview
    // lines come in only with cfPreview.
    const Case cases[] = {
        {"no options: the profile as it stands", {}, {}},
        {"the folder", cfPath, [](TSearchCriteria &c) { c.path = QStringLiteral("/anders"); }},
        {"a limit turned off takes its text along", cfSizeTo | cfPath,
         [](TSearchCriteria &c) { c.path = QStringLiteral("/anders"), c.sizeToOn = false, c.sizeToText.clear(); }},
        {"exclusion and the pattern switch", cfExclude | cfRegex,
         [](TSearchCriteria &c) { c.excludeNames.clear(), c.regex = false; }},
        {"a date of the command line ends the profile's preset", cfDateFrom,
         [](TSearchCriteria &c) { c.dateFromOn = false, c.dateFrom = QDate(), c.datePreset = 0; }},
        {"the preview with its lines", cfPreview,
         [](TSearchCriteria &c) { c.showPreview = true, c.countSurroundingLines = 3; }},
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<TSearchCriteria> r = CliCriteria(path, options, c.given, error);
        ASSERT_TRUE(r.has_value()) << c.name;
        TSearchCriteria expected = Full();
        // The first case has an empty std::function, which must not be called.
        if (c.change)
            c.change(expected);
        EXPECT_EQ(*r, expected) << c.name;
    }

    // Without a profile the options go over the cleared criteria: what --save-profile writes
    // keeps "Fundstellen anzeigen" on unless the options say otherwise.
    QString error;
    // With an empty profile path, only the path and term groups are given, so the expected result
    // is default criteria with just those two fields set; sizeToOn and the preview settings from
    // `options` stay at their defaults.
    const std::optional<TSearchCriteria> fresh = CliCriteria(QString(), options, cfPath | cfTerm, error);
    TSearchCriteria expected;
    expected.path = options.path;
    expected.term = options.term;
    EXPECT_EQ(*fresh, expected);
    // Saving these criteria and reading them back with empty options and no groups must give the
    // same criteria again.
    SaveProfile(tree.Path("neu.zvp"), *fresh);
    EXPECT_EQ(*CliCriteria(tree.Path("neu.zvp"), TSearchCriteria(), {}, error), expected);

    // A missing profile fails even when options are given, with the same "not found" text.
    EXPECT_FALSE(CliCriteria(tree.Path("fehlt.zvp"), options, cfPath, error).has_value());
    EXPECT_EQ(error, QStringLiteral("Die Profildatei \"%1\" wurde nicht gefunden.").arg(tree.Path("fehlt.zvp")));
}

TEST_F(CliCriteriaFixture, AProfileOver64MBIsNamedTooLarge)
{
    // The file starts with valid profile text but is stretched to one byte over kIniFileLimit, so
    // only its size can cause the error.
    const QString big = tree.File(QStringLiteral("big.zvp"), "[Profile]\r\nCbxPath=/vorher\r\n");
    ASSERT_TRUE(QFile::resize(big, kIniFileLimit + 1)); // sparse: costs no disk
    QString error;
    EXPECT_FALSE(LoadProfileForCli(big, error).has_value());
    EXPECT_EQ(error, IniFileTooLargeText(big));
}
