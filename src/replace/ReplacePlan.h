#pragma once
// The plan of a replace: per file, every match with its new bytes, and what the file was like
// when it was read, so that writing can tell whether it changed meanwhile. A plan holds only
// the changes, never a copy of the file, so a run over many files stays small.
#include "replace/ReplaceMatches.h"
#include "replace/ReplaceText.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <utility>
#include <vector>

// What a file was when it was read: a file whose size, time or content differs is not the
// file the plan was made for.
struct TFileStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QByteArray hash; // SHA-256 of the content
    friend bool operator==(const TFileStamp &, const TFileStamp &) = default;
};
QByteArray ContentHash(QByteArrayView bytes);

struct TReplaceEdit {
    qsizetype begin = 0; // bytes of the file
    qsizetype end = 0;
    QByteArray bytes;    // what goes in their place, in the file's form
    qint64 line = 0;     // from 1
    QString oldText;     // the match and its replacement as text, for the preview
    QString newText;
    // The line around the match as text (a long line only near the match), and where the
    // match begins in it: the preview shows the line before and after.
    QString lineText;
    qsizetype column = 0;
    bool chosen = true;  // the window lets single occurrences be left out
};

struct TFilePlan {
    QByteArray path; // as listed, exact bytes (a link stays the path of the link)
    TFileForm form;
    TFileStamp stamp;
    std::vector<TReplaceEdit> edits;
    QString skipped; // why the file is not changed; empty for a file to write
    // The file has matches (or may have) but cannot take them: an error, where a document or a
    // binary file is only a file a replace does not touch.
    bool failed = false;
    bool chosen = true;
    // The file the path led to when it was read (links followed): two names of one file
    // (hard links, or a link and its target) are one file to change.
    quint64 device = 0;
    quint64 inode = 0;

    qsizetype ChosenCount() const;
    bool WantsWrite() const { return skipped.isEmpty() && chosen && ChosenCount() > 0; }
};

// The most bytes a file may have to be replaced in: it is held in memory whole.
constexpr qint64 kMaxReplaceFileBytes = 64ll << 20;

// The edits of the matches in the bytes, or, in refusal, why the file cannot take them.
std::vector<TReplaceEdit> PlanEdits(QByteArrayView bytes, const TFileForm &form, TFileMatches &matches,
                                    TReplacement &replacement, QString &refusal);

// A member of an archive (shown path, the archive notation), planned as skipped: a replace
// never writes into an archive.
TFilePlan SkippedMemberPlan(const QByteArray &shownPath);

// Reads the file (exact path bytes; a link is followed) and plans it. A file that is no
// regular file, over the size limit, binary, a document or an archive, that cannot be
// read or whose new text its encoding cannot hold, is planned as skipped with the reason.
// content, when given, receives the bytes read (for the diff).
TFilePlan PlanFile(const QByteArray &path, const TReplaceQuery &query, TFileMatches &matches,
                   TReplacement &replacement, QByteArray *content = nullptr);

// The files a run has planned, by device and inode: a file the hit list reaches by a second
// name is changed once, under its first name. Repeat skips the plan of such a later name
// (without its edits, and as no failure) and says so.
class TPlannedFiles {
public:
    bool Repeat(TFilePlan &plan);

private:
    std::map<std::pair<quint64, quint64>, QByteArray> m_first;
};

// The bytes with the chosen edits made (all edits when chosenOnly is false).
QByteArray ApplyEdits(QByteArrayView bytes, const std::vector<TReplaceEdit> &edits, bool chosenOnly = true);

// "123 Ersetzungen in 45 Dateien" for the chosen edits of the files to be written.
QString ReplaceCountText(qsizetype replacements, qsizetype files);
