// The preview loop over a list of hits, seen through a recording sink.
#include "preview/RunPreview.h"
#include "support/Log.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Records "file <name>", each line, "done <name> <readable>"; answers false at call stopAt.
struct TRecordingPreview : TPreviewSink {
    QStringList calls;
    int stopAt = -1;
    const TempTree *tree = nullptr;
    bool *cancelOnFirstLine = nullptr;

    QString Rel(const QByteArray &path) const { return QFile::decodeName(path).remove(tree->Root()); }
    bool Answer(const QString &call)
    {
        calls << call;
        return calls.size() != stopAt;
    }
    bool FileStarted(const QByteArray &path) override { return Answer("file " + Rel(path)); }
    bool FoundLine(const TFoundLine &line) override
    {
        if (cancelOnFirstLine)
            *cancelOnFirstLine = true;
        return Answer(QString::fromLatin1(FormatFoundLine(line.number, line.text)));
    }
    void FileDone(const QByteArray &path, bool readable) override
    {
        calls << QStringLiteral("done %1 %2").arg(Rel(path)).arg(readable);
    }
};

class RunPreviewFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.File("a.txt", "eins\nzwei Zolv\ndrei\n");
        t.File("b.txt", "zolv\nzolv\n");
        for (const char *name : {"a.txt", "missing.txt", "b.txt"})
            paths << QFile::encodeName(t.Path(name));
    }
    TempTree t;
    QList<QByteArray> paths;
};
} // namespace

TEST_F(RunPreviewFiles, EveryFileInOrderWithItsLines)
{
    TRecordingPreview sink;
    sink.tree = &t;
    QStringList log;
    SetLogSink([&](const QString &line) { log << line; });
    EXPECT_TRUE(RunPreview(paths, QStringLiteral("zolv"), true, 1, TEncodingContext::FromLocale(), sink));
    SetLogSink({});
    EXPECT_EQ(sink.calls, (QStringList{"file a.txt", "     1: eins", "     2: zwei Zolv", "     3: drei", "done a.txt 1",
                                       "file missing.txt", "done missing.txt 0", "file b.txt", "     1: zolv",
                                       "     2: zolv", "done b.txt 1"}));
    EXPECT_EQ(log.size(), 1); // the missing file, as the preview's own log line

    TRecordingPreview exact;
    exact.tree = &t;
    RunPreview({paths[0]}, QStringLiteral("zolv"), false, 0, TEncodingContext::FromLocale(), exact);
    EXPECT_EQ(exact.calls, (QStringList{"file a.txt", "done a.txt 1"}));

    // Without a content text the preview stays empty and no file is read.
    TRecordingPreview none;
    EXPECT_TRUE(RunPreview(paths, QString(), true, 1, TEncodingContext::FromLocale(), none));
    EXPECT_TRUE(none.calls.isEmpty());
}

TEST_F(RunPreviewFiles, FalseFromTheSinkOrTheCancelFlagStops)
{
    // False at a file's start: nothing more.
    TRecordingPreview atStart;
    atStart.tree = &t;
    atStart.stopAt = 1;
    EXPECT_FALSE(RunPreview(paths, QStringLiteral("zolv"), true, 0, TEncodingContext::FromLocale(), atStart));
    EXPECT_EQ(atStart.calls, QStringList{"file a.txt"});

    // False at a line: the file's other lines are dropped and no further file is read.
    TRecordingPreview atLine;
    atLine.tree = &t;
    atLine.stopAt = 2;
    EXPECT_FALSE(RunPreview({paths[2], paths[0]}, QStringLiteral("zolv"), true, 0, TEncodingContext::FromLocale(), atLine));
    EXPECT_EQ(atLine.calls, (QStringList{"file b.txt", "     1: zolv", "done b.txt 1"}));

    // The cancel flag is tested before every line and after every file.
    bool cancel = false;
    TRecordingPreview cancelled;
    cancelled.tree = &t;
    cancelled.cancelOnFirstLine = &cancel;
    EXPECT_FALSE(RunPreview({paths[2], paths[0]}, QStringLiteral("zolv"), true, 0, TEncodingContext::FromLocale(), cancelled, &cancel));
    EXPECT_EQ(cancelled.calls, (QStringList{"file b.txt", "     1: zolv", "done b.txt 1"}));
}

namespace {
// Each line as data: number, text, the shown occurrences, the context flag, the file.
struct TStructuredPreview : TPreviewSink {
    struct Line {
        QByteArray path;
        qint64 number;
        QString text;
        std::vector<TTextRange> marks;
        bool context;
        bool operator==(const Line &) const = default;
    };
    std::vector<Line> lines;
    bool FoundLine(const TFoundLine &line) override
    {
        const TShownLine shown = ShownFoundLine(line, TEncodingContext::FromLocale());
        lines.push_back({line.path.toByteArray(), line.number, shown.text, shown.occurrences, line.context});
        return true;
    }
};
} // namespace

TEST_F(RunPreviewFiles, LinesArriveAsDataWithTheirOccurrences)
{
    t.File("c.txt", "vorher\nZOLV und zolv, Zolvzolv\nnachher zolv\nende\n");
    const QByteArray c = QFile::encodeName(t.Path("c.txt"));
    TStructuredPreview sink;
    EXPECT_TRUE(RunPreview({paths[0], c}, QStringLiteral("zolv"), true, 1, TEncodingContext::FromLocale(), sink));
    using L = TStructuredPreview::Line;
    const std::vector<L> expected = {
        {paths[0], 1, "eins", {}, true},
        {paths[0], 2, "zwei Zolv", {{5, 9}}, false},
        {paths[0], 3, "drei", {}, true},
        {c, 1, "vorher", {}, true},
        {c, 2, "ZOLV und zolv, Zolvzolv", {{0, 4}, {9, 13}, {15, 19}, {19, 23}}, false},
        {c, 3, "nachher zolv", {{8, 12}}, false},
        {c, 4, "ende", {}, true},
    };
    EXPECT_EQ(sink.lines, expected);

    // With case respected only the exact spelling finds a line; its occurrences in any
    // capitalisation are marked, as the preview always marked them.
    TStructuredPreview exact;
    RunPreview({c}, QStringLiteral("Zolv"), false, 0, TEncodingContext::FromLocale(), exact);
    ASSERT_EQ(exact.lines.size(), 1u);
    EXPECT_EQ(exact.lines[0].number, 2);
    EXPECT_EQ(exact.lines[0].marks, (std::vector<TTextRange>{{0, 4}, {9, 13}, {15, 19}, {19, 23}}));
}
