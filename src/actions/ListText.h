#pragma once
// The result list and the found lines as text for the clipboard and for files.
// Text leaves the program the way this platform expects it: every line ends with LF (CR LF
// would show as stray characters in editors and terminals), files are UTF-8 without a
// byte-order mark, and a path keeps its exact bytes, so a saved list of names that are not
// UTF-8 still names those files.
#include "search/ResultList.h"

#include <QByteArray>
#include <QString>

enum TListTextKind { ltNames, ltPaths };

// Every row in the given (present) order: its name or its full path, each followed by LF.
// Built in one allocation, so a list of a million rows costs little more than its text.
QByteArray ListText(TRowsView rows, TListTextKind kind);

// The same as text for the clipboard; bytes that are not UTF-8 show as the list shows them.
QString ListClipboardText(TRowsView rows, TListTextKind kind);

// The list for spreadsheets, as a CSV file: a header row with the five column titles, then
// every row in the given (present) order. Fields are separated by ";"; one that holds ";", a
// quote or a line break is quoted with its quotes doubled, and records end with CR LF (RFC
// 4180). UTF-8 with a byte-order mark, which spreadsheet programs need to read umlauts. Name
// and folder are the texts the list shows, the size the number of bytes (empty for a
// folder), the type and the date the list's texts (the locale's date and time). A text
// cell that starts with "=", "+", "-", "@", a tab or CR is written quoted behind an
// apostrophe, so a spreadsheet shows it as text instead of running it as a formula.
QByteArray ListCsv(TRowsView rows);

// A name the user chose for a CSV file: it ends with ".csv", in any case.
bool IsCsvFileName(const QByteArray &path);

// The found lines go into a Rich Text file when the chosen name holds ".rtf" anywhere, in
// exact lower case, folder included ("Daten.rtf/fund.txt" is RTF, "X.RTF" plain text).
bool IsRtfFileName(const QByteArray &path);

// Writes a file the user asked for: a temporary file beside it, flushed and renamed over it.
// Throws EZolvError with the system's text; the old file then stays as it was.
void SaveUserFile(const QByteArray &path, const QByteArray &data);
