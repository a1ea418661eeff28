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
