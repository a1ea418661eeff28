/*
 * Writes the JSON-lines records of a command-line run: begin, hit, line, skipped and summary
 * objects, each built in a reused byte buffer and handed to TCliOutput::Write as one newline-ended
 * line. AppendJsonString escapes text, AppendJsonBytesField adds an exact base64 twin for bytes
 * that are not UTF-8, and IsoTimeText formats modification times. TJsonSink writes each hit as it
 * arrives, or keeps the rows in its list when they must be sorted or followed by found lines, and
 * then writes them in WriteKeptRows after the run. TJsonLinePrinter counts lines and occurrences
 * while writing them, for the summary.
 */
#include "cli/CliJson.h"

#include "preview/FoundLines.h"

#include <QDateTime>

void AppendJsonString(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (c < 0x20 || c == 0x7f) {
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(escape, sizeof escape);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void AppendJsonBytesField(QByteArray &out, const char *key, QByteArrayView bytes)
{
    out.append('"').append(key).append("\":");
    // Valid UTF-8 is written once, with no base64 companion.
    if (bytes.isValidUtf8()) {
        AppendJsonString(out, bytes);
        return;
    }
    // Readable with a replacement character for each stray byte, and exact in base64.
    AppendJsonString(out, QString::fromUtf8(bytes).toUtf8());
    // The companion key is the given key plus "_base64", so "path" yields "path" and then
    // "path_base64" in the same object.
    out.append(",\"").append(key).append("_base64\":\"");
    out.append(bytes.toByteArray().toBase64());
    out.append('"');
}

QByteArray IsoTimeText(qint64 mtimeMs)
{
    // The local offset of that very instant is fixed onto the time, so the ISO text carries it as
    // +hh:mm.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(mtimeMs, Qt::LocalTime);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
}

TJsonSink::TJsonSink(const TCliOptions &options, TCliOutput &output) : m_options(options), m_out(output)
{
    // Sorting needs every row before the first can be written, and found lines are printed after
    // the hits, so either one makes the sink keep rows.
    m_keepRows = options.sortColumn.has_value() || options.PrintsFoundLines();
}

void TJsonSink::Begin(const std::vector<QByteArray> &startFolders)
{
    for (const QByteArray &folder : startFolders) {
        m_line = "{\"type\":\"begin\",";
        AppendJsonBytesField(m_line, "folder", folder);
        m_line.append("}\n");
        m_out.Write(m_line);
    }
}

bool TJsonSink::Hit(const TSearchHit &hit)
{
    // A folder's size is taken as 0; WriteHit prints null for folders in any case.
    const qint64 size = hit.isFolder ? 0 : hit.entry.Size();
    const qint64 mtimeMs = hit.entry.MTimeMs();
    if (m_keepRows) {
        list.AddResultEntry(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder, mtimeMs, size);
        // Kept in step with the rows as added, so the n-th time belongs to the n-th added row.
        m_keptTimes.push_back(mtimeMs);
        // Found lines are kept only when the run collects them, i.e. when linesContext has been
        // set to 0 or more.
        if (linesContext >= 0)
            keptLines.Keep(hit.Path(), hit.lines);
    } else {
        // Streaming: the row is built only to be written at once, with the exact time passed
        // beside it.
        WriteHit(m_texts.Make(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder, mtimeMs, size), mtimeMs);
    }
    return true;
}

void TJsonSink::WriteKeptRows()
{
    if (!m_keepRows)
        return;
    if (m_options.sortColumn)
        list.Sort(*m_options.sortColumn, m_options.reverse ? sdDescending : sdAscending);
    // Each row's index as added is its address minus that of the first added row, which relies on
    // Entries() referring to the same stored rows as EntriesAsAdded(), only in sorted order.
    const ResultEntry *first = list.EntriesAsAdded().data();
    for (const ResultEntry &e : list.Entries())
        WriteHit(e, m_keptTimes[size_t(&e - first)]);
}

void TJsonSink::WriteHit(const ResultEntry &e, qint64 mtimeMs)
{
    m_line = "{\"type\":\"hit\",";
    AppendJsonBytesField(m_line, "path", e.NativePath());
    m_line.append(',');
    AppendJsonBytesField(m_line, "name", e.nativeName);
    m_line.append(',');
    AppendJsonBytesField(m_line, "folder", e.nativeFolder);
    m_line.append(",\"size\":");
    // A negative size also prints null rather than a number.
    if (e.IsFolder() || e.size < 0) // a member whose archive does not record its size
        m_line.append("null");
    else
        m_line.append(QByteArray::number(e.size));
    // The time written is the exact one passed in, not one read back from the row.
    m_line.append(",\"mtime\":\"").append(IsoTimeText(mtimeMs)).append("\",\"type_text\":");
    AppendJsonString(m_line, e.typeText.toUtf8());
    m_line.append(",\"kind\":\"").append(e.IsFolder() ? "folder" : "file").append("\"}\n");
    m_out.Write(m_line);
}

bool TJsonLinePrinter::FoundLine(const TFoundLine &line)
{
    // The shown text and its occurrences, whose positions are UTF-16 units of that text.
    const TShownLine shown = ShownFoundLine(line, m_encodings);
    ++lines;
    occurrences += qint64(shown.occurrences.size());
    m_line = "{\"type\":\"line\",";
    AppendJsonBytesField(m_line, "path", line.path);
    m_line.append(",\"line_number\":").append(QByteArray::number(line.number));
    // The page field appears only for a positive page number.
    if (line.page > 0)
        m_line.append(",\"page\":").append(QByteArray::number(line.page));
    m_line.append(",\"text\":");
    AppendJsonString(m_line, shown.text.toUtf8());
    m_line.append(",\"context\":").append(line.context ? "true" : "false");
    if (shown.shortened)
        m_line.append(",\"shortened\":true");
    m_line.append(",\"ranges\":[");
    // The shown text's UTF-16 positions become byte offsets into its UTF-8, counted as the
    // text is walked once from range to range.
    qsizetype unit = 0, byte = 0;
    // Moves byte forward by the UTF-8 length of the text between the last position and the new
    // one; e.g. text "äb" with range [1,2): advance(1) adds 2 bytes for "ä", advance(2) adds 1,
    // giving [2,3]. Ranges must come in ascending order, since the walk only goes forward.
    const auto advance = [&](qsizetype to) {
        byte += QStringView(shown.text).mid(unit, to - unit).toUtf8().size();
        unit = to;
    };
    bool first = true;
    for (const TTextRange &r : shown.occurrences) {
        advance(r.begin);
        const qsizetype from = byte;
        advance(r.end);
        m_line.append(first ? "[" : ",[").append(QByteArray::number(from)).append(',');
        m_line.append(QByteArray::number(byte)).append(']');
        first = false;
    }
    m_line.append("]}\n");
    m_out.Write(m_line);
    return true;
}

// Returning false stops the preview loop once the cancel flag is set; with no flag it never stops.
bool TJsonLinePrinter::ProcessMessages() { return !(m_cancel && m_cancel->load(std::memory_order_relaxed)); }

void WriteJsonSummary(TCliOutput &out, const TJsonSummary &s)
{
    // Seconds are written with three decimals.
    QByteArray line = "{\"type\":\"summary\",\"hits\":" + QByteArray::number(s.hits) +
                      ",\"lines\":" + QByteArray::number(s.lines) + ",\"occurrences\":" +
                      QByteArray::number(s.occurrences) + ",\"seconds\":" + QByteArray::number(s.seconds, 'f', 3) +
                      ",\"cancelled\":" + (s.cancelled ? "true" : "false") +
                      ",\"errors\":" + QByteArray::number(s.errors) + ",\"skipped\":" + QByteArray::number(s.skipped) +
                      "}\n";
    out.Write(line);
}

void WriteJsonSkipped(TCliOutput &out, const std::vector<TSkippedEntry> &skipped)
{
    // One buffer reused for every skipped record.
    QByteArray line;
    for (const TSkippedEntry &e : skipped) {
        line = "{\"type\":\"skipped\",";
        AppendJsonBytesField(line, "path", e.path);
        line += ",\"reason\":";
        AppendJsonString(line, e.reason.toUtf8());
        line += "}\n";
        out.Write(line);
    }
}
