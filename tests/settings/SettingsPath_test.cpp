/*
 * Checks where the settings file is placed. By default it lies below the config home and is named
 * after the program. A Pfad.ini beside the program moves it, the init call creates any missing
 * folders, and another program can find the window program's file without creating anything.
 */
#include "settings/SettingsPath.h"

#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// The program's last extension is replaced by ".ini", and a name that starts with a dot keeps that
// dot. No second slash is added after a config home that already ends in "/".
TEST(SettingsPath, DefaultLocation)
{
    struct Case {
        const char *name;
        QString program, configHome, expected;
    };
    const Case cases[] = {
        {"program without extension", "/usr/bin/zolvfind", "/home/u/.config", "/home/u/.config/Tarnel/Zolvane/zolvfind.ini"},
        {"extension replaced", "/opt/z/zolv.find", "/c/", "/c/Tarnel/Zolvane/zolv.ini"},
        {"dot file is no extension", "/opt/.zolv", "/c", "/c/Tarnel/Zolvane/.zolv.ini"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultSettingsPath(c.program, c.configHome), c.expected) << c.name;

    // The environment variable is saved and put back at the end. A failed EXPECT does not stop the
    // test, so the restore always runs.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // A relative config home is ignored, and the lookup falls back to ~/.config.
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(DefaultSettingsPath("/bin/zolvfind"), QDir::homePath() + "/.config/Tarnel/Zolvane/zolvfind.ini");
    qputenv("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(DefaultSettingsPath("/bin/zolvfind"), QStringLiteral("/xdg/Tarnel/Zolvane/zolvfind.ini"));
    qputenv("XDG_CONFIG_HOME", saved);
}

// The section and key names match case-insensitively. "*" stands for the program folder,
// backslashes become slashes, surrounding quotes and blanks are removed, "~" means the home
// folder, and a relative folder counts from the program folder. A missing key, an empty value or a
// missing section gives the default path.
TEST(SettingsPath, PfadIniMovesTheFile)
{
    TempTree tree;
    const QString program = tree.Folder("prog");
    const QString def = QStringLiteral("/home/u/.config/Tarnel/Zolvane/zolvfind.ini");
    EXPECT_EQ(ResolveSettingsPath(def, program), def) << "no Pfad.ini";

    struct Case {
        const char *name;
        QByteArray pfad;
        QString expected; // "<prog>" stands for the program folder with "/"
    };
    const Case cases[] = {
        {"asterisk: the program folder", "[Pfad]\r\nIni=*\r\n", "<prog>zolvfind.ini"},
        {"asterisk and name", "[Pfad]\r\nIni=*Daten\r\n", "<prog>Daten/zolvfind.ini"},
        {"asterisk, slash and name", "[Pfad]\r\nIni=*/Daten/\r\n", "<prog>Daten/zolvfind.ini"},
        {"asterisk, backslash and name", "[Pfad]\r\nIni=*\\Daten\\sub\r\n", "<prog>Daten/sub/zolvfind.ini"},
        {"plain folder", "[Pfad]\r\nIni=/srv/zolv\r\n", "/srv/zolv/zolvfind.ini"},
        {"plain folder with slash", "[pfad]\r\nini=/srv/zolv/\r\n", "/srv/zolv/zolvfind.ini"},
        {"double quotes and blanks removed", "[Pfad]\r\nIni = \" /srv/a b \" \r\n", "/srv/a b/zolvfind.ini"},
        {"single quotes removed", "[Pfad]\r\nIni='*x'\r\n", "<prog>x/zolvfind.ini"},
        {"home folder", "[Pfad]\r\nIni=~/zolv\r\n", QDir::homePath() + "/zolv/zolvfind.ini"},
        {"relative folder: below the program, not the current folder", "[Pfad]\r\nIni=Daten\\sub\r\n",
         "<prog>Daten/sub/zolvfind.ini"},
        {"CR-only line ends", "[Pfad]\rIni=*cr\r", "<prog>cr/zolvfind.ini"},
        {"no key: the default folder", "[Pfad]\r\nOther=1\r\n", def},
        {"empty value: the default folder", "[Pfad]\r\nIni=\r\n", def},
        {"no section", "Ini=*\r\n", def},
    };
    for (const Case &c : cases) {
        tree.File("prog/Pfad.ini", c.pfad);
        QString expected = c.expected;
        // The folder may come back with or without a trailing slash, so one is added only when it
        // is lacking.
        expected.replace("<prog>", program.endsWith('/') ? program : program + '/');
        EXPECT_EQ(ResolveSettingsPath(def, program), expected) << c.name;
    }
}

// The call resolves the path through Pfad.ini, creates the missing folders and remembers the
// result for SettingsFilePath.
TEST(SettingsPath, InitCreatesTheMissingFolders)
{
    TempTree tree;
    const QString program = tree.File("bin/zolvfind", "#!");
    tree.File("bin/Pfad.ini", "[Pfad]\r\nIni=*einstellungen\\tief\r\n");
    const QString path = InitSettingsFilePath(program);
    EXPECT_EQ(path, tree.Path("bin/einstellungen/tief/zolvfind.ini"));
    EXPECT_EQ(SettingsFilePath(), path);
    EXPECT_TRUE(QFileInfo(tree.Path("bin/einstellungen/tief")).isDir());
}

// The headless front end reads the window's settings file: named after the window's program,
// moved by the same "Pfad.ini" beside both programs.
TEST(SettingsPath, OtherProgramsFindTheWindowsFile)
{
    TempTree tree;
    const QString cli = tree.File("bin/zolvfind-cli", "#!");
    const QString window = tree.Path("bin/") + QLatin1String(kWindowProgramName);
    // The file is named after the window program, not after the CLI that asks for it.
    EXPECT_EQ(WindowSettingsFilePath(cli), DefaultSettingsPath(window));
    EXPECT_TRUE(WindowSettingsFilePath(cli).endsWith(QLatin1String("/Tarnel/Zolvane/zolvfind.ini")));
    tree.File("bin/Pfad.ini", "[Pfad]\r\nIni=*daten\r\n");
    EXPECT_EQ(WindowSettingsFilePath(cli), tree.Path("bin/daten/zolvfind.ini"));
    EXPECT_EQ(WindowSettingsFilePath(cli), LocateSettingsFile(window));
    // Only LocateSettingsFile-style lookup happens here, so the data folder from Pfad.ini must not
    // exist afterwards.
    EXPECT_FALSE(QFileInfo::exists(tree.Path("bin/daten"))) << "finding the file creates nothing";
}
