/*
 * Builds per-file replace plans. PlanFile filters a path by name, opens and reads it whole,
 * records its identity and stamp, settles its form and asks PlanEdits for one edit per match;
 * ApplyEdits later splices the chosen edits into the bytes. PlanEdits relies on
 * TFileMatches::Ranges giving rising, non-overlapping ranges: it walks the lines forward once and
 * decodes a line only when a range falls in it. TPlannedFiles keeps the first path seen for each
 * device and inode across a run, so a file reached twice is planned under one name.
 */
#include "replace/ReplacePlan.h"

#include "documents/DocumentKind.h"
#include "platform/RegularFile.h"
#include "support/Numbers.h"

#include <QCryptographicHash>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray ContentHash(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

qsizetype TFilePlan::ChosenCount() const
{
    return std::count_if(edits.begin(), edits.end(), [](const TReplaceEdit &e) { return e.chosen; });
}

namespace {
constexpr qsizetype kShownAround = 300;
}

std::vector<TReplaceEdit> PlanEdits(QByteArrayView bytes, const TFileForm &form, TFileMatches &matches,
                                    TReplacement &replacement, QString &refusal)
{
    std::vector<TReplaceEdit> edits;
    const std::vector<TByteRange> ranges = matches.Ranges(bytes, form);
    if (ranges.empty())
        return edits;
    const int charSize = form.decoding.CharSize();
    TDecodedLine decoded;
    // Lines are counted from just after the byte-order mark. NextLineStart returns where the
    // following line starts and sets lineEnd for the current one.
    qsizetype lineStart = form.markLength, lineEnd = 0;
    qsizetype next = NextLineStart(bytes, lineStart, charSize, lineEnd);
    qint64 lineNumber = 1;
    bool decodedValid = false;
    for (const TByteRange &r : ranges) {
        // Because the ranges rise, the line cursor only moves forward, and the bound on
        // bytes.size() stops it at the last line. Each advance invalidates the decoded line.
        while (r.begin >= next && next < bytes.size()) {
            lineStart = next;
            next = NextLineStart(bytes, lineStart, charSize, lineEnd);
            ++lineNumber;
            decodedValid = false;
        }
        if (!decodedValid) {
            DecodeLine(bytes.sliced(lineStart, lineEnd - lineStart), form.decoding, decoded);
            decodedValid = true;
        }
        // decoded.source holds, in ascending order, the byte offset within the line of each UTF-16
        // unit, so lower_bound turns a byte offset into a unit index. For example, UTF-8 "äb" has
        // source {0, 2}, and byte 2 of the line is unit 1.
        const auto unitAt = [&](qsizetype byte) {
            const auto it = std::lower_bound(decoded.source.begin(), decoded.source.end(), byte - lineStart);
            return qsizetype(it - decoded.source.begin());
        };
        const qsizetype u0 = unitAt(r.begin), u1 = unitAt(r.end);
        const std::optional<QString> text = replacement.For(decoded.text, u0, u1);
        if (!text) {
            refusal = QStringLiteral("Die Fundstelle in Zeile %1 ließ sich für die Ersetzung nicht erneut finden.")
                          .arg(lineNumber);
            // One match that cannot be replaced refuses the whole file, and the edits gathered so
            // far are dropped.
            return {};
        }
        const std::optional<QByteArray> encoded = EncodeInForm(*text, form);
        if (!encoded) {
            refusal = QStringLiteral("Die Ersetzung \"%1\" lässt sich in der Codierung der Datei nicht schreiben "
                                     "(Zeile %2).")
                          .arg(*text)
                          .arg(lineNumber);
            return {};
        }
        TReplaceEdit e;
        e.begin = r.begin;
        e.end = r.end;
        e.bytes = *encoded;
        e.line = lineNumber;
        e.oldText = QString::fromUtf16(decoded.text.data() + u0, u1 - u0);
        e.newText = *text;
        // A line of megabytes shows only its part near the match.
        const qsizetype from = std::max<qsizetype>(0, u0 - kShownAround);
        const qsizetype to = std::min<qsizetype>(qsizetype(decoded.text.size()), u1 + kShownAround);
        e.lineText = QString::fromUtf16(decoded.text.data() + from, to - from);
        e.column = u0 - from;
        edits.push_back(std::move(e));
    }
    return edits;
}

namespace {

QString SkipReasonOfName(const QByteArray &path)
{
    // With no slash, lastIndexOf gives -1, so the whole path is taken as the name.
    const qsizetype slash = path.lastIndexOf('/');
    const TDocumentKind kind = DocumentKindOfName(QByteArrayView(path).sliced(slash + 1));
    if (IsDocumentKind(kind))
        return QStringLiteral("ist ein Dokument (PDF, Office, ODF, EPUB)");
    if (IsArchiveKind(kind))
        return QStringLiteral("ist ein Archiv");
    return QString();
}

bool ReadAll(int fd, QByteArray &out, qint64 size)
{
    // Reads until size bytes are in, retrying reads cut off by a signal and stopping early at end
    // of file. Bytes beyond size are not read.
    out.resize(qsizetype(size));
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    // A file that grew since fstat shows as changed when it is written.
    out.truncate(done);
    return true;
}

} // namespace

TFilePlan SkippedMemberPlan(const QByteArray &shownPath)
{
    TFilePlan plan;
    plan.path = shownPath;
    plan.skipped = QStringLiteral("liegt in einem Archiv");
    return plan;
}

TFilePlan PlanFile(const QByteArray &path, const TReplaceQuery &query, TFileMatches &matches,
                   TReplacement &replacement, QByteArray *content)
{
    TFilePlan plan;
    plan.path = path;
    // Documents and archives are turned away by name alone, before the file is opened.
    plan.skipped = SkipReasonOfName(path);
    if (!plan.skipped.isEmpty())
        return plan;
    qint64 size = 0;
    QString error;
    const int fd = OpenRegularFile(AT_FDCWD, path.constData(), path, size, error);
    if (fd < 0) {
        plan.skipped = error;
        plan.failed = true;
        return plan;
    }
    struct stat st {};
    ::fstat(fd, &st);
    plan.device = quint64(st.st_dev);
    plan.inode = quint64(st.st_ino);
    if (size > kMaxReplaceFileBytes) {
        ::close(fd);
        plan.skipped = QStringLiteral("ist größer als %1 MB").arg(kMaxReplaceFileBytes >> 20);
        return plan;
    }
    QByteArray bytes;
    const bool read = ReadAll(fd, bytes, size);
    ::close(fd);
    if (!read) {
        plan.skipped = QStringLiteral("ließ sich nicht lesen");
        plan.failed = true;
        return plan;
    }
    // The stamp uses the bytes actually read and the modification time in nanoseconds; for
    // example, 2 s and 5 ns give 2000000005.
    plan.stamp = {qint64(bytes.size()), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                  ContentHash(bytes)};
    plan.form = FileFormOf(bytes, query);
    const bool wide = plan.form.write == TFileForm::fwUtf16LE || plan.form.write == TFileForm::fwUtf16BE;
    // UTF-16 text holds zero bytes as a matter of course, so only the other forms take a NUL as
    // the sign of a binary file.
    if (!wide && bytes.contains('\0')) {
        plan.skipped = QStringLiteral("ist eine Binärdatei");
        return plan;
    }
    // The bytes are handed out before planning, so a caller receives them even when the plan ends
    // refused.
    if (content)
        *content = bytes;
    QString refusal;
    plan.edits = PlanEdits(bytes, plan.form, matches, replacement, refusal);
    plan.skipped = refusal;
    plan.failed = !refusal.isEmpty();
    return plan;
}

bool TPlannedFiles::Repeat(TFilePlan &plan)
{
    // An inode of 0 means the plan stopped before the file was opened, either by name or on an
    // open error.
    if (plan.inode == 0)
        return false; // never opened: nothing to compare
    // try_emplace keeps the path stored first, so every later name of the same file is reported
    // against that one.
    const auto [at, isNew] = m_first.try_emplace({plan.device, plan.inode}, plan.path);
    if (isNew)
        return false;
    // Written under the first name, the file would look changed since the search under this one.
    plan.edits.clear();
    plan.failed = false;
    plan.skipped = QStringLiteral("ist dieselbe Datei wie „%1“ und wird dort ersetzt").arg(QString::fromUtf8(at->second));
    return true;
}

QByteArray ApplyEdits(QByteArrayView bytes, const std::vector<TReplaceEdit> &edits, bool chosenOnly)
{
    QByteArray out;
    qsizetype grow = 0;
    // The growth estimate covers every edit, chosen or not. It is clamped at 0, so a shrinking
    // file reserves just its own size.
    for (const TReplaceEdit &e : edits)
        grow += e.bytes.size() - (e.end - e.begin);
    out.reserve(bytes.size() + std::max<qsizetype>(grow, 0));
    qsizetype at = 0;
    // Edits must be in rising order without overlap, as Ranges gives them. Each step copies the
    // untouched bytes up to the edit, then its new bytes; for example, "foo bar" with [4, 7) →
    // "baz" gives "foo baz".
    for (const TReplaceEdit &e : edits) {
        if (chosenOnly && !e.chosen)
            continue;
        out.append(bytes.sliced(at, e.begin - at));
        out.append(e.bytes);
        at = e.end;
    }
    out.append(bytes.sliced(at));
    return out;
}

QString ReplaceCountText(qsizetype replacements, qsizetype files)
{
    // Only exactly 1 takes the singular form; 0 takes the plural.
    return QStringLiteral("%1 %2 in %3 %4")
        .arg(GroupDigits(replacements), replacements == 1 ? QStringLiteral("Ersetzung") : QStringLiteral("Ersetzungen"),
             GroupDigits(files), files == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"));
}
