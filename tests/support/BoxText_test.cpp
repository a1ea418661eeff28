/*
 * Checks how BoxText shortens text for a message box. Short texts and markup pass through
 * unchanged. A line over kBoxLineChars keeps its start and end around kBoxEllipsis. Text over
 * kBoxLines lines is cut after the last kept line, with the mark appended. Surrogate pairs are
 * kept whole, and the size of the result stays bounded for any input.
 */
#include "support/BoxText.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kE(kBoxEllipsis);

struct TBoxCase {
    const char *name;
    QString in;
    QString out;
};

QString Repeat(char c, qsizetype n) { return QString(n, QLatin1Char(c)); }

} // namespace

TEST(BoxText, ShortTextsStayAndLongOnesAreShortened)
{
    // The number of characters kept on each side of the ellipsis, so that keep + 1 + keep is at
    // most kBoxLineChars. For a limit of 101, keep is 50 and a shortened line is 101 characters.
    const qsizetype keep = (kBoxLineChars - 1) / 2;
    const QString longPath = QStringLiteral("/a") + Repeat('x', 5000) + QStringLiteral("/datei.txt");
    QStringList manyLines;
    for (int i = 0; i < kBoxLines + 5; ++i)
        manyLines << QString::number(i);
    // A line of exactly kBoxLineChars stays as it is. The 5000-character path is cut in its
    // middle. With kBoxLines + 5 lines, the first kBoxLines lines are kept and the mark follows
    // the last of them directly, with no line break.
    const TBoxCase cases[] = {
        {"empty", QString(), QString()},
        {"markup stays as written", QStringLiteral("<b>a</b>\n<a href=x>"), QStringLiteral("<b>a</b>\n<a href=x>")},
        {"a line of the limit", Repeat('y', kBoxLineChars), Repeat('y', kBoxLineChars)},
        {"a long path keeps start and file name", longPath,
         longPath.left(keep) + kE + longPath.right(keep)},
        {"lines beyond the limit are cut with a mark", manyLines.join('\n'),
         manyLines.mid(0, kBoxLines).join('\n') + kE},
        {"trailing line break kept", QStringLiteral("a\n"), QStringLiteral("a\n")},
    };
    for (const TBoxCase &c : cases)
        EXPECT_EQ(BoxText(c.in), c.out) << c.name;
}

TEST(BoxText, NeverSplitsASurrogatePair)
{
    // Pairs at every offset around the cut points.
    for (int shift = 0; shift < 2; ++shift) {
        // Each emoji is two UTF-16 code units, so shifts 0 and 1 put the pairs at even and then
        // odd offsets relative to the cut points.
        const QString text = Repeat('a', shift) + QString::fromUtf8("\U0001F600").repeated(400);
        const QString box = BoxText(text);
        for (qsizetype i = 0; i < box.size(); ++i) {
            if (box.at(i).isHighSurrogate()) {
                ASSERT_TRUE(i + 1 < box.size() && box.at(i + 1).isLowSurrogate()) << shift << " " << i;
            }
            if (box.at(i).isLowSurrogate()) {
                ASSERT_TRUE(i > 0 && box.at(i - 1).isHighSurrogate()) << shift << " " << i;
            }
        }
        EXPECT_LE(box.size(), kBoxLineChars + 2);
    }
}

TEST(BoxText, AHugeTextGivesASmallOne)
{
    const QString huge = (Repeat('z', 3000) + QLatin1Char('\n')).repeated(2000); // 6 MB
    const QString box = BoxText(huge);
    // Every kept line plus its line break, and one line more for the ellipsis.
    EXPECT_LE(box.size(), (kBoxLineChars + 1) * (kBoxLines + 1));
    EXPECT_TRUE(box.endsWith(kE));
}
