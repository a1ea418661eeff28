#include "search/EntryTest.h"

#include "platform/DirListing.h"

TEntryTest::TEntryTest(const TEntryCriteria &criteria) : m_criteria(criteria) {}

bool TEntryTest::EntryMatches(TDirListing &entry, const QByteArray &folder)
{
    if (contentTest && !entry.IsFolder())
        return contentTest(folder + entry.Name().toByteArray());
    return true;
}
