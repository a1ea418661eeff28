#include "cli/CliPrinters.h"

#include "preview/FoundLines.h"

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

TCliSink::TCliSink(const TCliOptions &o, TCliOutput &output) : m_options(o), m_out(output)
{
    m_keepRows = o.sortColumn.has_value() || o.PrintsFoundLines();
    m_streamRows = o.list && !m_keepRows;
}

bool TCliSink::Hit(const TSearchHit &hit)
{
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
                        hit.isFolder ? 0 : hit.entry.Size(), hit.member);
    return true;
}

void TCliSink::WriteKeptRows()
{
    if (!m_options.sortColumn)
        return;
    list.Sort(*m_options.sortColumn, m_options.reverse ? sdDescending : sdAscending);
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
    for (int c = 0; c < TResultList::colCount; ++c) {
        if (c)
            m_line.append('\t');
        if (c == TResultList::colName)
            m_line.append(e.nativeName);
        else if (c == TResultList::colFolder)
            m_line.append(e.nativeFolder);
        else
            AppendUtf8(m_line, TResultList::ColumnTextRef(e, c));
    }
    m_line.append(m_options.nulTerminated ? '\0' : '\n');
    m_out.Write(m_line);
}

void TCliSink::WritePath(const QByteArray &folder, QByteArrayView name)
{
    m_out.Write(folder);
    m_out.Write(name.data(), name.size());
    m_out.Put(m_options.nulTerminated ? '\0' : '\n');
}

bool TPreviewPrinter::FileStarted(const QByteArray &path)
{
    m_out.Write(path);
    m_out.Write(":\n", 2);
    return true;
}

bool TPreviewPrinter::FoundLine(const TFoundLine &line)
{
    if (line.page > 0)
        m_out.Write(FoundLinePagePrefix(line.page));
    m_out.Write(FoundLinePrefix(line.number));
    if (m_count)
        occurrences += qint64(ShownFoundLine(line, m_encodings).occurrences.size());
    if (ShownAsIsInUtf8(line.text, m_encodings))
        m_out.Write(line.text.data(), line.text.size());
    else
        m_out.Write(FoundLineText(line.text, m_encodings).toUtf8());
    m_out.Put('\n');
    return true;
}
