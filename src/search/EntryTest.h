#pragma once
// The test every listed entry is put to: name masks, size limits, date limits and, when a
// content text was given, the content test.
#include "documents/DocumentLimits.h"
#include "search/Exclusions.h"
#include "search/Masks.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TCollectedLines;
class TDirListing;
struct TMemberEntry;

// The criteria fields the entry test reads, as the search panel holds them.
struct TEntryCriteria {
    QString fileNames;       // name masks separated by ";" (CbxFileName)
    QString excludeNames;    // masks of names left out, separated by ";" (CbxExclude)
    bool sizeFromOn = false; // ChkSizeFrom / EdtSizeFrom
    QString sizeFromText;
    bool sizeToOn = false; // ChkSizeTo / EdtSizeTo
    QString sizeToText;
    bool dateFromOn = false; // ChkDateFrom / CbxDateFrom; a null date is the empty field
    QDate dateFrom;
    bool dateToOn = false; // ChkDateTo / CbxDateTo
    QDate dateTo;
    // Changed at or after / before these instants (ms since the epoch), when given.
    std::optional<qint64> changedAfterMs;
    std::optional<qint64> changedBeforeMs;
};

// Limits read from the size fields: an empty or unreadable text is 0 for the lower limit and
// the largest 64-bit value for the upper one.
qint64 SizeLimitFrom(const QString &text);
qint64 SizeLimitTo(const QString &text);

class TEntryTest {
public:
    // Reads the criteria once for the whole run: the masks are parsed here, the limits
    // turned into numbers. An invalid mask is raised when a name first reaches it.
    explicit TEntryTest(const TEntryCriteria &criteria);

    // The content step (the file content test), set by the owner when the run has a
    // content text; called for a file that passed every other test, with the listing
    // positioned on it and its folder (ending with "/").
    std::function<bool(TDirListing &entry, const QByteArray &folder)> contentTest;
    // The found lines of the file the content test read last, when the run collects them in
    // its pass (the content test leaves them here); the walk hands them on with the hit.
    std::shared_ptr<TCollectedLines> foundLines;

    // True when the current entry of the listing passes every test that applies, tested
    // cheapest first (name, size, date, content), so the file system is asked for size and
    // time only for entries whose name fits. Folder is the folder being listed, ending
    // with "/". Throws EZolvError for an invalid mask.
    bool EntryMatches(TDirListing &entry, const QByteArray &folder);

    // Whether a name is left out by the exclusion masks that look at names alone (Exclusions.h):
    // a file so named is neither listed nor read, a folder neither listed nor entered. Throws
    // EZolvError for an invalid mask.
    bool Excluded(QByteArrayView name, bool isFolder = false) { return m_exclude.ExcludesName(name, isFolder); }
    // Whether the entry `name` of `folder` is left out by a mask with a slash inside; `base` is
    // the length of the start folder the walk came from. False at once without such masks.
    bool ExcludedPath(QByteArrayView folder, qsizetype base, QByteArrayView name, bool isFolder)
    {
        return m_exclude.HasPathMasks() && m_exclude.ExcludesPath(folder, base, name, isFolder);
    }

    // The search in documents and archives, set by the owner when the run opens them: the
    // limits of that search, and the content step of a member (its text when it is a
    // document, its bytes otherwise).
    bool openArchives = false;
    TDocumentLimits limits;
    std::function<bool(const TMemberEntry &member)> memberContentTest;

    // A member passes the same tests as a file, by its own name, size and time.
    bool MemberMatches(const TMemberEntry &member);
    // When the run opens archives and the current entry is a file named as an archive, walks
    // its members (and those of the archives inside it) and calls hit for each one that passes
    // MemberMatches, in the archive's order. The archive itself is tested as an entry of its
    // own, by EntryMatches. False when hit returned false.
    bool ArchiveMembers(TDirListing &entry, const QByteArray &folder,
                        const std::function<bool(const TMemberEntry &member)> &hit);

private:
    // The tests of name, size and time; size and time are asked only when needed.
    template <class TSize, class TTime>
    bool Passes(QByteArrayView name, TSize &&size, TTime &&mtimeMs);

    TMaskList m_masks;
    TExclusions m_exclude;
    bool m_sizeFromOn = false;
    qint64 m_sizeFrom = 0;
    bool m_sizeToOn = false;
    qint64 m_sizeTo = 0;
    bool m_dateFromOn = false; // a ticked empty field restricts nothing
    qint64 m_dateFromMs = 0;
    bool m_dateToOn = false;
    bool m_dateToEmpty = false; // a ticked empty field lets nothing pass
    qint64 m_dateToMs = 0;
    std::optional<qint64> m_changedAfterMs, m_changedBeforeMs;
};
