#pragma once
// What a search run starts from and what the window and the headless front end say about it:
// the start folders of the folder field and the status texts of the count.
#include <QByteArray>
#include <QString>
#include <vector>

// Fills the queue from the folder field text: the ";"-separated elements up to the first
// empty one, each with a trailing "/", untrimmed and unchecked, as exact bytes (TextToPath:
// a byte that was not UTF-8 comes back as itself).
void BuildStartDirectories(const QString &pathText, std::vector<QByteArray> &queue);

// Status texts of a run: the live count ("1234 Dateien gefunden", ungrouped), the final
// count ("1.234 Dateien gefunden", grouped) and the final text with the elapsed seconds
// ("1.234 Dateien gefunden (3,5s)", one decimal in the locale's notation).
QString LiveCountText(qint64 count);
QString FinalCountText(qint64 count);
QString FinalStatusText(qint64 count, double seconds);

// The final text of a run the user cancelled: the final text, and that the run was cancelled
// ("12 Dateien gefunden (0,3s), Suche abgebrochen"), so a part list is not taken for all.
QString CancelledStatusText(qint64 count, double seconds);

// Why the folder field leaves something unsearched, for the status bar: "Kein Verzeichnis
// angegeben." when it names no folder, else for the first element that names nothing
// "Das Verzeichnis "/usr/shar" existiert nicht." (the element as typed, without a trailing
// "/"); null when every element is a folder or a file (which is searched as the one entry of
// its folder).
QString StartFolderProblem(const QString &pathText);

// The log line of a folder the walk cannot list: "Ordner nicht gefunden: /a/b" (missing, or a
// file on the way), "Keine Berechtigung: /a/b", else "Ordner nicht lesbar: /a/b (reason)"; the
// folder as walked, without its trailing "/". error is the errno value of the failure.
QString FolderErrorText(const QByteArray &folder, int error);
// The reason alone, as the list of what was not searched shows it.
QString FolderErrorReason(int error);
// Writes FolderErrorText as an error line and lists the folder as not searched.
void ReportFolderError(const QByteArray &folder, int error);
