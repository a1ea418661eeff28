#pragma once
// The test every listed entry is put to: name masks, size limits, date limits and, when a
// content text was given, the content test.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

class TDirListing;

// The criteria fields the entry test reads, as the search panel holds them.
struct TEntryCriteria {
    QString fileNames;       // name masks separated by ";" (CbxFileName)
    bool sizeFromOn = false; // ChkSizeFrom / EdtSizeFrom
    QString sizeFromText;
    bool sizeToOn = false; // ChkSizeTo / EdtSizeTo
    QString sizeToText;
    bool dateFromOn = false; // ChkDateFrom / CbxDateFrom; a null date is the empty field
    QDate dateFrom;
    bool dateToOn = false; // ChkDateTo / CbxDateTo
    QDate dateTo;
};

class TEntryTest {
public:
    explicit TEntryTest(const TEntryCriteria &criteria);

    // The content step (the file content test), set by the owner when the run has a
    // content text; called with the full path of a file that passed every other test.
    std::function<bool(const QByteArray &fullPath)> contentTest;

    // True when the current entry of the listing passes every test that applies.
    // Folder is the folder being listed, ending with "/".
    bool EntryMatches(TDirListing &entry, const QByteArray &folder);

private:
    TEntryCriteria m_criteria;
};
