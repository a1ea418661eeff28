#include "actions/ListText.h"

#include "support/AtomicFile.h"

namespace {

// One row a line, the folder before the name for ltPaths; the same for the bytes of a file
// and for the decoded text of the clipboard.
template <class TText, class TLineEnd>
TText JoinRows(TRowsView rows, TListTextKind kind, TText ResultEntry::*folder,
               TText ResultEntry::*name, TLineEnd lineEnd)
{
    qsizetype size = 0;
    for (const ResultEntry &e : rows)
        size += (e.*name).size() + 1 + (kind == ltPaths ? (e.*folder).size() : 0);
    TText text;
    text.reserve(size);
    for (const ResultEntry &e : rows) {
        if (kind == ltPaths)
            text.append(e.*folder);
        text.append(e.*name);
        text.append(lineEnd);
    }
    return text;
}

} // namespace

QByteArray ListText(TRowsView rows, TListTextKind kind)
{
    return JoinRows(rows, kind, &ResultEntry::nativeFolder, &ResultEntry::nativeName, '\n');
}

QString ListClipboardText(TRowsView rows, TListTextKind kind)
{
    // The rows' texts are decoded already: copied as they are, without a detour through bytes.
    return JoinRows(rows, kind, &ResultEntry::folder, &ResultEntry::caption, QLatin1Char('\n'));
}

namespace {

// A cell a spreadsheet would run as a formula (or take apart) when it starts so: a file
// named "=HYPERLINK(…)" must stay a name.
bool ReadAsFormula(QByteArrayView field)
{
    return !field.isEmpty() && QByteArrayView("=+-@\t\r").contains(field.front());
}

// One field as RFC 4180 has it: quoted when it holds the separator, a quote or a line break,
// its quotes doubled. A field that would be read as a formula gets an apostrophe in front and
// is quoted, so the spreadsheet shows it as text.
void AppendCsvField(QByteArray &out, QByteArrayView field)
{
    const bool formula = ReadAsFormula(field);
    const bool quoted = formula || field.contains(';') || field.contains('"') || field.contains('\n') ||
                        field.contains('\r');
    if (!quoted) {
        out.append(field);
        return;
    }
    out.append('"');
    if (formula)
        out.append('\'');
    for (const char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

} // namespace

QByteArray ListCsv(TRowsView rows)
{
    QByteArray csv("\xEF\xBB\xBF");
    csv.reserve(qsizetype(rows.size()) * 120 + 64);
    for (int c = 0; c < TResultList::colCount; ++c) {
        if (c)
            csv.append(';');
        // The list shows kilobytes; the file holds bytes, and its title says so.
        AppendCsvField(csv, (c == TResultList::colSize ? QStringLiteral("Größe (Bytes)") : TResultList::HeaderText(c))
                                .toUtf8());
    }
    csv.append("\r\n");
    for (const ResultEntry &e : rows) {
        AppendCsvField(csv, e.caption.toUtf8());
        csv.append(';');
        AppendCsvField(csv, e.folder.toUtf8());
        csv.append(';');
        if (!e.IsFolder() && e.size >= 0) // blank for a member of unknown size
            csv.append(QByteArray::number(e.size));
        csv.append(';');
        AppendCsvField(csv, e.typeText.toUtf8());
        csv.append(';');
        AppendCsvField(csv, e.timeText.toUtf8());
        csv.append("\r\n");
    }
    return csv;
}

bool IsCsvFileName(const QByteArray &path) { return path.toLower().endsWith(".csv"); }

bool IsRtfFileName(const QByteArray &path) { return path.contains(".rtf"); }

void SaveUserFile(const QByteArray &path, const QByteArray &data) { SaveFileAtomically(path, data); }
