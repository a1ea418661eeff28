// The preview of a run whose content text is a regular expression: the lines that hold a
// match, every match marked, context lines around them, and "Automatisch" reading a UTF-16
// file as it is written.
#include "content/RegexMatcher.h"
#include "preview/RunPreview.h"
#include "support/TempTree.h"

#include "content/Pages.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// "<number>[c]: <shown text>" with each occurrence in brackets.
struct TMarkedPreview : TPreviewSink {
    QStringList lines;
    bool FoundLine(const TFoundLine &line) override
    {
        const TShownLine shown = ShownFoundLine(line, LegacyPage(CpWindows1252));
        QString text = shown.text;
        for (auto r = shown.occurrences.rbegin(); r != shown.occurrences.rend(); ++r)
            text.insert(r->end, QLatin1Char(']')).insert(r->begin, QLatin1Char('['));
        lines << QStringLiteral("%1%2: %3").arg(line.number).arg(line.context ? "c" : "").arg(text);
        return true;
    }
};

QStringList Preview(const QByteArray &path, const char *pattern, bool ignoreCase, int context, bool autoEncoding)
{
    TMarkedPreview sink;
    const auto regex = std::make_shared<const TRegex>(QString::fromUtf8(pattern), TRegexOptions{!ignoreCase, false});
    RunPreview({path}, QString::fromUtf8(pattern), ignoreCase, context, LegacyPage(CpWindows1252), sink, nullptr, regex,
               autoEncoding);
    return sink.lines;
}

} // namespace

TEST(PatternPreview, MarksEveryMatchOfTheFoundLines)
{
    TempTree t;
    const QByteArray path = QFile::encodeName(t.File("log.txt", "start\nFehler: 1, Error: 22\nok\nok\n"
                                                                "Warnung: 3\nGr\xFC\xDF" "e: 4\nende\n"));
    EXPECT_EQ(Preview(path, "(Fehler|Warnung|Error): [0-9]+", false, 1, false),
              (QStringList{"1c: start", "2: [Fehler: 1], [Error: 22]", "3c: ok", "4c: ok", "5: [Warnung: 3]",
                           "6c: Grüße: 4"}));
    // A legacy line is matched as it is shown; case is the run's choice.
    EXPECT_EQ(Preview(path, "grü(ß|ss)e", true, 0, false), QStringList{"6: [Grüße]: 4"});
    EXPECT_EQ(Preview(path, "grü(ß|ss)e", false, 0, false), QStringList{});
}

TEST(PatternPreview, AutomaticReadsUtf16AsWritten)
{
    TempTree t;
    QByteArray le("\xFF\xFE", 2);
    for (QChar ch : QStringLiteral("α Straße\r\nβ Weg\r\n"))
        le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    const QByteArray path = QFile::encodeName(t.File("wide.txt", le));
    EXPECT_EQ(Preview(path, "^. Stra(ß|ss)e$", true, 1, true), (QStringList{"1: [α Straße]", "2c: β Weg"}));
}
