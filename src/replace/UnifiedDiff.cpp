/*
 * Builds a unified diff of a plan's chosen edits against the file's bytes. It first splits the
 * bytes into line spans with NextLineStart, starting after the form's first markLength bytes. It
 * then collects the changed lines from the chosen edits and groups changes whose gaps are at most
 * twice the context into one hunk. Each changed line is shown twice: as its old text, and as its
 * text with only that line's edits applied, both converted to UTF-8 when the file is not UTF-8
 * throughout.
 */
#include "replace/UnifiedDiff.h"

#include <QList>

#include <algorithm>

namespace {

// Byte offsets of one line within the file.
struct TLineSpan {
    qsizetype begin = 0;
    qsizetype end = 0; // after the line end
};

QByteArray Shown(QByteArrayView raw, const TFileForm &form)
{
    // A UTF-8 file written as UTF-8 keeps its exact bytes; anything else goes through
    // DecodeInForm.
    if (form.write == TFileForm::fwUtf8 && form.decoding.kind == TLineDecoding::ldUtf8)
        return raw.toByteArray();
    return DecodeInForm(raw, form).toUtf8();
}

// The shown lines of a piece of text, each with its "\n" when it has one.
QList<QByteArrayView> SplitShown(const QByteArray &text)
{
    QList<QByteArrayView> lines;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype nl = text.indexOf('\n', at);
        const qsizetype end = nl < 0 ? text.size() : nl + 1;
        lines.append(QByteArrayView(text).sliced(at, end - at));
        at = end;
    }
    return lines;
}

// A line without a final newline gets diff's marker line, which patch understands.
void AppendLine(QByteArray &out, char mark, QByteArrayView line)
{
    out.append(mark).append(line);
    if (!line.endsWith('\n'))
        out.append("\n\\ No newline at end of file\n");
}

// For example, start 5 with count 0 gives "4,0", with count 1 gives "5", and with count 3 gives
// "5,3".
QByteArray RangeText(qsizetype start, qsizetype count)
{
    // diff writes an empty range at the line before it, and leaves out a count of one.
    if (count == 0)
        return QByteArray::number(start - 1) + ",0";
    if (count == 1)
        return QByteArray::number(start);
    return QByteArray::number(start) + ',' + QByteArray::number(count);
}

} // namespace

QByteArray UnifiedDiff(const QByteArray &path, QByteArrayView bytes, const TFilePlan &plan, int context)
{
    const int charSize = plan.form.decoding.CharSize();
    std::vector<TLineSpan> lines;
    for (qsizetype at = plan.form.markLength; at < bytes.size();) {
        qsizetype lineEnd = 0;
        const qsizetype next = NextLineStart(bytes, at, charSize, lineEnd);
        lines.push_back({at, next});
        at = next;
    }
    // The changed lines, each with its edits.
    std::vector<qsizetype> changed;
    for (const TReplaceEdit &e : plan.edits) {
        // Only a repeat of the line just added is skipped, so several chosen edits on one line add
        // it once as long as the edits come in line order.
        if (e.chosen && (changed.empty() || changed.back() != e.line - 1))
            changed.push_back(qsizetype(e.line - 1));
    }
    QByteArray out;
    if (changed.empty())
        return out;
    out.append("--- a/").append(path).append("\n+++ b/").append(path).append('\n');
    const auto oldLine = [&](qsizetype i) {
        return Shown(bytes.sliced(lines[i].begin, lines[i].end - lines[i].begin), plan.form);
    };
    // Edit offsets are file offsets, so they are moved to the line's start, letting ApplyEdits
    // work on the line alone.
    const auto newLine = [&](qsizetype i) {
        std::vector<TReplaceEdit> inLine;
        for (const TReplaceEdit &e : plan.edits) {
            if (e.chosen && e.line - 1 == i) {
                TReplaceEdit local = e;
                local.begin -= lines[i].begin;
                local.end -= lines[i].begin;
                inLine.push_back(std::move(local));
            }
        }
        return Shown(ApplyEdits(bytes.sliced(lines[i].begin, lines[i].end - lines[i].begin), inLine), plan.form);
    };
    qsizetype shift = 0; // new line numbers minus old ones, from the hunks before
    for (size_t c = 0; c < changed.size();) {
        size_t last = c;
        while (last + 1 < changed.size() && changed[last + 1] - changed[last] <= 2 * context)
            ++last;
        const qsizetype from = std::max<qsizetype>(0, changed[c] - context);
        const qsizetype to = std::min<qsizetype>(qsizetype(lines.size()), changed[last] + context + 1);
        QByteArray body;
        qsizetype oldCount = 0, newCount = 0;
        size_t k = c;
        for (qsizetype i = from; i < to; ++i) {
            const QByteArray before = oldLine(i);
            if (k <= last && changed[k] == i) {
                ++k;
                const QByteArray after = newLine(i);
                for (QByteArrayView l : SplitShown(before)) {
                    AppendLine(body, '-', l);
                    ++oldCount;
                }
                // A replacement may contain newlines, so the new text is split again and each
                // piece gets its own + mark and count.
                for (QByteArrayView l : SplitShown(after)) {
                    AppendLine(body, '+', l);
                    ++newCount;
                }
            } else {
                AppendLine(body, ' ', before);
                ++oldCount;
                ++newCount;
            }
        }
        out.append("@@ -").append(RangeText(from + 1, oldCount)).append(" +");
        out.append(RangeText(from + 1 + shift, newCount)).append(" @@\n").append(body);
        // Carries the change in line count into the new-side start of later hunks: a hunk that
        // adds two lines makes the next one start two lines later on the + side.
        shift += newCount - oldCount;
        c = last + 1;
    }
    return out;
}
