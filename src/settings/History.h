#pragma once
// History lists of the text fields: the texts entered before, the most recently used first.
#include <QString>
#include <QStringList>

// Most entries a list holds after an addition (a list loaded whole may hold more).
constexpr int kHistoryLimit = 25;

// Puts Text at the top of a history list whose history starts at FirstPosition (1 for the
// folder field, whose position 0 is the drive entry; 0 for the others). The lookup ignores
// letter case and an entry keeps the spelling it first came with. A text found at
// position 0 of the folder field (the drive entry) changes nothing; a new text is
// inserted and the list cut to kHistoryLimit entries; a known one only moves.
void AddToHistory(QStringList &items, const QString &text, int firstPosition);
