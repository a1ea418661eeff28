#pragma once
// Search criteria for tests: one set away from the cleared values in every field, so a round
// trip that drops or swaps a field shows, and criteria readable in failure messages.
#include "search/SearchCriteria.h"

#include <ostream>

// Every field away from its cleared value.
inline TSearchCriteria Full()
{
    TSearchCriteria c;
    c.path = QStringLiteral("/home/jörg/Belege;/srv/Ablage 2024");
    c.fileNames = QStringLiteral("*.pdf;Rechnung*.txt");
    c.excludeNames = QStringLiteral(".git;*.bak");
    c.term = QStringLiteral("Größe \"netto\" = 5%");
    c.regex = true;
    c.encodingIndex = 5;
    c.includeSubdirs = false;
    c.searchFolders = false;
    c.caseSensitive = true;
    c.searchDocuments = true;
    c.dateFromOn = true;
    c.dateFrom = QDate(2024, 2, 29);
    c.dateToOn = true;
    c.dateTo = QDate(2026, 12, 13);
    c.sizeFromOn = true;
    c.sizeFromText = QStringLiteral("1024");
    c.sizeToOn = true;
    c.sizeToText = QStringLiteral("9223372036854775807");
    c.showPreview = false;
    c.countSurroundingLines = 10;
    c.replacement = QStringLiteral("Maß $1");
    c.datePreset = 6; // "Letztes Jahr"
    return c;
}

// Criteria readable in failure messages.
inline void PrintTo(const TSearchCriteria &c, std::ostream *os)
{
    *os << "{path=" << c.path.toStdString() << " names=" << c.fileNames.toStdString()
        << " exclude=" << c.excludeNames.toStdString() << " regex=" << c.regex
        << " term=" << c.term.toStdString() << " enc=" << c.encodingIndex << " sub=" << c.includeSubdirs
        << " folders=" << c.searchFolders << " case=" << c.caseSensitive << " docs=" << c.searchDocuments << " from=" << c.dateFromOn << '/'
        << c.dateFrom.toString(Qt::ISODate).toStdString() << " to=" << c.dateToOn << '/'
        << c.dateTo.toString(Qt::ISODate).toStdString() << " size=" << c.sizeFromOn << '/'
        << c.sizeFromText.toStdString() << ".." << c.sizeToOn << '/' << c.sizeToText.toStdString()
        << " preview=" << c.showPreview << " lines=" << c.countSurroundingLines
        << " preset=" << c.datePreset << '}';
}
