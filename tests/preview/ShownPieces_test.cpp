#include "preview/ShownPieces.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
// A line of filler with the needles at the given places, and their ranges.
TShownLine LineWith(qsizetype size, const std::vector<qsizetype> &at, const QString &needle = QStringLiteral("NADEL"))
{
    TShownLine line;
    line.text = QString(size, QLatin1Char('.'));
    for (qsizetype a : at) {
        line.text.replace(a, needle.size(), needle);
        line.occurrences.push_back({a, a + needle.size()});
    }
    line.length = size;
    return line;
}

QString Dots(qsizetype n) { return QString(n, QLatin1Char('.')); }
const QString kCut(QChar(0x2026));
} // namespace

TEST(PreviewPieces, EveryOccurrenceOfALongLineIsShownInItsPiece)
{
    struct Case {
        const char *name;
        TShownLine line;
        QString text;
        std::vector<TTextRange> marks;
    } const cases[] = {
        {"short line as it is", LineWith(100, {10}), Dots(10) + "NADEL" + Dots(85), {{10, 15}}},
        {"hits in the first part: the start as before", LineWith(10000, {10, 3000}),
         Dots(10) + "NADEL" + Dots(2985) + "NADEL" + Dots(995), {{10, 15}, {3000, 3005}}},
        {"a hit past the cut", LineWith(10000, {5000}), kCut + Dots(60) + "NADEL" + Dots(60), {{61, 66}}},
        {"a hit at the start and one past the cut", LineWith(10000, {0, 9995}),
         "NADEL" + Dots(60) + kCut + Dots(60) + "NADEL", {{0, 5}, {126, 131}}},
        {"close hits share a piece", LineWith(10000, {5000, 5100}),
         kCut + Dots(60) + "NADEL" + Dots(95) + "NADEL" + Dots(60), {{61, 66}, {161, 166}}},
    };
    for (const Case &c : cases) {
        const TShownLine cut = PreviewPieces(c.line, 4000);
        EXPECT_EQ(cut.text, c.text) << c.name;
        EXPECT_EQ(cut.occurrences, c.marks) << c.name;
        EXPECT_EQ(cut.shortened, c.line.text.size() > 4000) << c.name;
        EXPECT_EQ(cut.length, c.line.length) << c.name;
    }
}

// On random lines: the text stays within the room, every shown mark covers the text of its
// occurrence, the marks keep their order, and as long as the pieces fit every occurrence
// is shown.
TEST(PreviewPieces, RandomLinesKeepTheirOccurrencesAndTheRoom)
{
    QRandomGenerator random(20261213);
    for (int round = 0; round < 300; ++round) {
        const qsizetype size = random.bounded(1, 30000);
        std::vector<qsizetype> at;
        for (qsizetype p = random.bounded(0, 3000); p + 5 <= size; p += 5 + random.bounded(0, 4000))
            at.push_back(p);
        const TShownLine line = LineWith(size, at);
        const qsizetype room = random.bounded(200, 5000);
        const TShownLine cut = PreviewPieces(line, room);
        ASSERT_LE(cut.text.size(), room + 1) << round;
        qsizetype before = -1;
        for (const TTextRange &r : cut.occurrences) {
            ASSERT_GE(r.begin, before) << round;
            before = r.end;
            EXPECT_TRUE(QStringView(cut.text).sliced(r.begin, r.end - r.begin).startsWith(u"NADEL") ||
                        r.end == cut.text.size())
                << round;
        }
        // Pieces of at most 125 characters and a joint: this many always fit.
        const size_t surely = size_t(room / 126);
        EXPECT_GE(cut.occurrences.size(), std::min(at.size(), surely)) << round;
    }
}
