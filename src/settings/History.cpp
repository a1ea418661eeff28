/*
 * Moves or inserts a text at the head of a history list, leaving entries before FirstPosition
 * alone and dropping the oldest ones beyond the limit.
 */
#include "settings/History.h"

void AddToHistory(QStringList &items, const QString &text, int firstPosition)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].compare(text, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    // Clamped, so a folder list still lacking its drive entry takes the text at 0.
    const qsizetype top = qMin<qsizetype>(firstPosition, items.size());
    if (found >= 0) {
        if (found < firstPosition)
            return; // the drive entry is never history
        items.move(found, top);
        return;
    }
    items.insert(top, text);
    while (items.size() > kHistoryLimit)
        items.removeLast();
}
