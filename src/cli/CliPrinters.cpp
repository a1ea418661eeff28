/*
 * Writes what the command line front end prints: names made harmless for a terminal, hits as paths
 * or list rows, found lines, and the skipped list. TCliSink decides in its constructor, and again
 * in PrintFoundLines, whether each hit is streamed as a row, written as a bare path, or kept in
 * list; WriteKeptRows then sorts and writes the kept rows after the run. PlainCharLength splits a
 * name into plain characters for both NeedsTerminalQuoting and AppendTerminalQuoted.
 * TKeptFoundLines holds collected lines by path so main can replay them in list order once the
 * hits are sorted.
 */
#include "cli/CliPrinters.h"

#include "preview/FoundLines.h"
#include "support/Utf8.h"

namespace {
// The length of the character at s (n bytes left) when it may go to a terminal as it is; 0 for
// a control character or a byte that begins no valid UTF-8 sequence.
qsizetype PlainCharLength(const unsigned char *s, qsizetype n)
{
    // ASCII is plain unless it is a C0 control or DEL.
    if (s[0] < 0x80)
        return s[0] < 0x20 || s[0] == 0x7f ? 0 : 1;
    const qsizetype len = Utf8SequenceLength(s, n);
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    if (len == 2 && s[0] == 0xC2 && s[1] < 0xA0)
        return 0;
    return len;
}

// Only these controls get a letter escape; any other byte returns null and is written in octal.
const char *CEscape(unsigned char c)
{
    switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return nullptr;
    }
}
} // namespace

bool NeedsTerminalQuoting(QByteArrayView name)
{
    const auto *s = reinterpret_cast<const unsigned char *>(name.data());
    // Stops at the first character that is not plain, so a clean name is scanned once to its end.
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype len = PlainCharLength(s + i, name.size() - i);
        if (len == 0)
            return true;
        i += len;
    }
    return false;
}

void AppendTerminalQuoted(QByteArray &out, QByteArrayView name)
{
    // None means no quote is open, Quoted means inside '...', and Escaped means inside $'...'. For
    // example, "a\nb" becomes 'a'$'\n''b': 'a' opens Quoted, the newline closes it with "'$'", and
    // b closes the $ quote and opens a new one.
    enum { None, Quoted, Escaped } state = None;
    const auto *s = reinterpret_cast<const unsigned char *>(name.data());
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype len = PlainCharLength(s + i, name.size() - i);
        if (len > 0) {
            if (state == Escaped)
                out.append('\'');
            // An apostrophe cannot sit inside single quotes, so inside them it becomes '\'' and
            // stays Quoted; otherwise it is \' with no quote open.
            if (s[i] == '\'') {
                out.append(state == Quoted ? "'\\''" : "\\'");
                state = state == Quoted ? Quoted : None;
            } else {
                if (state != Quoted)
                    out.append('\'');
                out.append(name.sliced(i, len));
                state = Quoted;
            }
            i += len;
            continue;
        }
        if (state != Escaped)
            out.append(state == Quoted ? "'$'" : "$'");
        state = Escaped;
        // A C1 control is its two bytes, each escaped, as ls writes it.
        const qsizetype n = s[i] == 0xC2 && i + 1 < name.size() && s[i + 1] >= 0x80 && s[i + 1] < 0xA0 ? 2 : 1;
        for (qsizetype k = 0; k < n; ++k) {
            const unsigned char c = s[i + k];
            if (const char *e = CEscape(c)) {
                out.append(e);
            } else {
                // Three octal digits from the top bits down; ESC (27) gives \033.
                const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7))};
                out.append(octal, 4);
            }
        }
        i += n;
    }
    // Closes whichever quote is still open.
    if (state != None)
        out.append('\'');
}

// m_quoted is reused across names, so quoting allocates only when a longer name comes.
void TCliOutput::WriteName(QByteArrayView name)
{
    if (!m_quoteNames || !NeedsTerminalQuoting(name)) {
        Write(name.data(), name.size());
        return;
    }
    m_quoted.clear();
    AppendTerminalQuoted(m_quoted, name);
    Write(m_quoted);
}

void TCliOutput::AppendName(QByteArray &line, QByteArrayView name) const
{
    if (m_quoteNames && NeedsTerminalQuoting(name))
        AppendTerminalQuoted(line, name);
    else
        line.append(name);
}

// Reserves one byte per UTF-16 unit and copies ASCII straight in; at the first unit at or above
// 0x80 it drops the partial copy and appends the whole text converted.
void AppendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.truncate(start);
            out.append(text.toUtf8());
            return;
        }
        p[i] = char(c);
    }
}

// Sorting or -C keeps every hit for the end; -l streams rows only when nothing is kept; otherwise
// Hit writes bare paths.
TCliSink::TCliSink(const TCliOptions &o, TCliOutput &output) : m_options(o), m_out(output)
{
    m_keepRows = o.sortColumn.has_value() || o.PrintsFoundLines();
    m_streamRows = o.list && !m_keepRows;
}

// A hit without collected lines is not inserted, so ReplayTo gives it an empty set and Complete
// turns false.
void TKeptFoundLines::Keep(const QByteArray &path, std::shared_ptr<const TCollectedLines> lines)
{
    if (!lines) {
        m_complete = false;
        return;
    }
    m_lines.insert(path, std::move(lines));
}

// A path with no kept lines replays the empty set, so every path still reaches the sink in order;
// the loop ends as soon as the sink or ProcessMessages asks to stop.
bool TKeptFoundLines::ReplayTo(const QList<QByteArray> &paths, TPreviewSink &sink) const
{
    static const TCollectedLines none;
    for (const QByteArray &path : paths) {
        const auto it = m_lines.constFind(path);
        if (!(it == m_lines.cend() ? none : **it).ReplayTo(path, sink) || !sink.ProcessMessages())
            return false;
    }
    return true;
}

// With -s there is no live printer, so the lines are kept and replayed after sorting.
void TCliSink::PrintFoundLines(int context, TPreviewSink *printer)
{
    m_linesContext = context;
    m_linePrinter = m_options.sortColumn ? nullptr : printer;
    // Printed as they come, the hits need not be kept.
    m_keepRows = m_options.sortColumn.has_value() || (m_options.PrintsFoundLines() && !m_linePrinter);
}

// Checked in order: a live line printer, streamed -l rows, bare paths, and last keeping the hit in
// list.
bool TCliSink::Hit(const TSearchHit &hit)
{
    if (m_linePrinter && hit.lines)
        return hit.lines->ReplayTo(hit.Path(), *m_linePrinter);
    if (m_streamRows) {
        WriteRow(m_texts.Make(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder, hit.entry.MTimeMs(),
                              hit.isFolder ? 0 : hit.entry.Size()));
        return true;
    }
    if (!m_keepRows) {
        WritePath(hit.folder, hit.entry.Name());
        return true;
    }
    list.AddResultEntry(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder, hit.entry.MTimeMs(),
                        hit.isFolder ? 0 : hit.entry.Size());
    // m_linesContext is below zero until PrintFoundLines sets it, so lines are kept only under -C.
    if (m_linesContext >= 0)
        keptLines.Keep(hit.Path(), hit.lines);
    return true;
}

void TCliSink::WriteKeptRows()
{
    // Without -s, rows kept for -C are only read by the replay after the run.
    if (!m_options.sortColumn)
        return;
    list.Sort(*m_options.sortColumn, m_options.reverse ? sdDescending : sdAscending);
    // Under -C the sorted list only sets the order in which the found lines are replayed.
    if (m_options.PrintsFoundLines())
        return;
    for (const ResultEntry &e : list.Entries())
        WriteRow(e);
}

void TCliSink::WriteRow(const ResultEntry &e)
{
    if (!m_options.list) {
        WritePath(e.nativeFolder, e.nativeName);
        return;
    }
    m_line.clear();
    // Name and folder may be quoted for a terminal; the other columns are their list texts as
    // UTF-8.
    for (int c = 0; c < TResultList::colCount; ++c) {
        if (c)
            m_line.append('\t');
        if (c == TResultList::colName)
            m_out.AppendName(m_line, e.nativeName);
        else if (c == TResultList::colFolder)
            m_out.AppendName(m_line, e.nativeFolder);
        else
            AppendUtf8(m_line, TResultList::ColumnTextRef(e, c));
    }
    m_line.append(m_options.nulTerminated ? '\0' : '\n');
    m_out.Write(m_line);
}

void TCliSink::WritePath(const QByteArray &folder, QByteArrayView name)
{
    // Folder and name are joined as they stand and quoted as one path when either part needs it,
    // so the output is a single quoted word.
    if (m_out.QuotesNames() && (NeedsTerminalQuoting(folder) || NeedsTerminalQuoting(name))) {
        QByteArray path = folder;
        m_out.WriteName(path.append(name));
    } else {
        m_out.Write(folder);
        m_out.Write(name.data(), name.size());
    }
    m_out.Put(m_options.nulTerminated ? '\0' : '\n');
}

bool TPreviewPrinter::FileStarted(const QByteArray &path)
{
    m_out.WriteName(path);
    m_out.Write(":\n", 2);
    return true;
}

// The page prefix appears only for pages above zero.
bool TPreviewPrinter::FoundLine(const TFoundLine &line)
{
    if (line.page > 0)
        m_out.Write(FoundLinePagePrefix(line.page));
    m_out.Write(FoundLinePrefix(line.number));
    // Occurrences are counted only when --count asked for them.
    if (m_count)
        occurrences += qint64(ShownFoundLine(line, m_encodings).occurrences.size());
    // Text already valid as UTF-8 for these encodings is written as its bytes; otherwise it is
    // converted first.
    if (ShownAsIsInUtf8(line.text, m_encodings))
        m_out.Write(line.text.data(), line.text.size());
    else
        m_out.Write(FoundLineText(line.text, m_encodings).toUtf8());
    m_out.Put('\n');
    return true;
}

// The path goes through WriteName; the reason is always UTF-8.
void WriteSkippedList(TCliOutput &out, const std::vector<TSkippedEntry> &skipped, bool nulTerminated)
{
    for (const TSkippedEntry &e : skipped) {
        out.WriteName(e.path);
        out.Put('\t');
        out.Write(e.reason.toUtf8());
        out.Put(nulTerminated ? '\0' : '\n');
    }
}
