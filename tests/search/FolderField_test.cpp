/*
 * Tests `ExpandFolderField`, which rewrites a ';'-separated folder field given a home folder and a
 * start folder. "~" and "~/…" become the home, and relative or "." elements are joined to the
 * start. Absolute paths, "~" inside a name and "~user" forms are left as they are; the last is
 * treated as relative. Expansion stops at the first empty element, and everything from there on is
 * kept exactly as typed.
 */
#include "search/FolderField.h"

#include <gtest/gtest.h>

TEST(FolderField, HomeAndRelativeElementsBecomeAbsolute)
{
    struct Case {
        const char *name;
        const char *typed;
        const char *expanded;
    } const cases[] = {
        {"home alone", "~", "/home/anna"},
        {"below home", "~/Projekte", "/home/anna/Projekte"},
        {"home with a slash", "~/", "/home/anna/"},
        {"relative", "Projekte/alt", "/srv/start/Projekte/alt"},
        {"dot", ".", "/srv/start"},
        {"below dot", "./Projekte", "/srv/start/Projekte"},
        {"dot dot", "../alt", "/srv/start/../alt"},
        {"absolute", "/etc", "/etc"},
        {"tilde inside a name", "/tmp/~x", "/tmp/~x"},
        {"another user is no home", "~bert", "/srv/start/~bert"},
        {"several", "~;/etc;b", "/home/anna;/etc;/srv/start/b"},
        {"an empty element ends the list", "~;;~", "/home/anna;;~"},
        {"empty field", "", ""},
        {"leading separator", ";~", ";~"},
    };
    // The second argument is the home folder and the third the start folder every relative element
    // is joined to.
    for (const Case &c : cases)
        EXPECT_EQ(ExpandFolderField(QString::fromUtf8(c.typed), QStringLiteral("/home/anna"),
                                    QStringLiteral("/srv/start")),
                  QString::fromUtf8(c.expanded))
            << c.name;
    // A start folder with a trailing slash (the root) gets no second one.
    EXPECT_EQ(ExpandFolderField(QStringLiteral("a"), QStringLiteral("/home/anna"), QStringLiteral("/")),
              QStringLiteral("/a"));
}
