#include "settings/History.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {
QStringList Numbered(const QString &prefix, int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << prefix + QString::number(i);
    return l;
}
} // namespace

TEST(History, AddsMovesAndKeepsFirstSpelling)
{
    struct Case {
        const char *name;
        QStringList before;
        QString text;
        int first;
        QStringList after;
    };
    const Case cases[] = {
        {"new text on top", {"b", "c"}, "a", 0, {"a", "b", "c"}},
        {"known text moves, first spelling kept", {"b", "Daten", "c"}, "DATEN", 0, {"Daten", "b", "c"}},
        {"folder field: new text under the drive entry", {"/;/home/", "/tmp/"}, "/srv/", 1, {"/;/home/", "/srv/", "/tmp/"}},
        {"folder field: known text moves to position 1", {"/", "/a/", "/B/"}, "/b/", 1, {"/", "/B/", "/a/"}},
        {"folder field: the drive entry changes nothing", {"/;/home/", "/a/"}, "/;/HOME/", 1, {"/;/home/", "/a/"}},
        {"empty text enters once", {"a"}, "", 0, {"", "a"}},
        {"empty text known: moves", {"a", ""}, "", 0, {"", "a"}},
        {"empty list", {}, "x", 0, {"x"}},
        {"folder field without entries", {}, "/x/", 1, {"/x/"}},
        {"case folding beyond ASCII", {"Ärger"}, "ärger", 0, {"Ärger"}},
    };
    for (const Case &c : cases) {
        QStringList items = c.before;
        AddToHistory(items, c.text, c.first);
        EXPECT_EQ(items, c.after) << c.name;
    }
}

TEST(History, LimitOf25WhenAdding)
{
    // 24 entries take a 25th; the 26th drops the oldest.
    QStringList terms = Numbered("t", 24);
    AddToHistory(terms, "new", 0);
    EXPECT_EQ(terms.size(), 25);
    EXPECT_EQ(terms.last(), "t24");
    AddToHistory(terms, "newer", 0);
    EXPECT_EQ(terms.size(), 25);
    EXPECT_EQ(terms.first(), "newer");
    EXPECT_EQ(terms.last(), "t23");

    // The folder field's drive entry takes one of the 25 places: the 25th history text
    // drops the oldest.
    QStringList folders = QStringList{"/"} + Numbered("/f", 24);
    AddToHistory(folders, "/g", 1);
    EXPECT_EQ(folders.size(), 25);
    EXPECT_EQ(folders[0], "/");
    EXPECT_EQ(folders[1], "/g");
    EXPECT_EQ(folders.last(), "/f23");

    // A list loaded longer than the limit keeps its length when a known text moves, and is
    // cut when a new one comes.
    QStringList loaded = Numbered("x", 30);
    AddToHistory(loaded, "X30", 0);
    EXPECT_EQ(loaded.size(), 30);
    EXPECT_EQ(loaded.first(), "x30");
    AddToHistory(loaded, "fresh", 0);
    EXPECT_EQ(loaded.size(), 25);
    EXPECT_EQ(loaded.first(), "fresh");
}
