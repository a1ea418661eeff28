#pragma once
// Search profiles: a set of search criteria in a ".zvp" file, section "Profile", one key per
// criteria control, in the INI format of the settings file. The window and the headless front
// end read and write profiles only through these functions, so a profile one of them writes
// opens in the other with the same criteria.
#include "search/SearchCriteria.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TtnlIniFile;

extern const char kProfileSection[]; // "Profile"
extern const char kProfileExtension[]; // ".zvp"

// The keys in the order a new file holds them.
const QStringList &ProfileKeys();

// Reads the profile over Criteria: a key missing from the file leaves the value Criteria has
// (the cleared value, when the window has just cleared its controls); a value its control
// cannot take (an encoding or a number of lines out of range, a size that is no number, a
// date that is no date, a text holding a NUL) gives the control's cleared value; a boolean
// or number that does not parse reads as missing. A date text is read before its check box,
// and a readable date ticks the box, as typing it into the field does; the box's own key,
// when present, then decides.
void ReadProfile(const TtnlIniFile &ini, TSearchCriteria &criteria);
// Writes every key, in the order of ProfileKeys(); other content of the file stays.
void WriteProfile(TtnlIniFile &ini, const TSearchCriteria &criteria);

// Path is a text of PathToText (bytes that are not UTF-8 kept as escapes). A missing or
// unreadable file, or one without the section, gives the cleared criteria; a file too large
// to be a profile throws EZolvError with IniFileTooLargeText. Reading never changes the file.
TSearchCriteria LoadProfile(const QString &path);
// Throws EZolvError "In <path> kann nicht geschrieben werden" when the file cannot be written;
// the old file is then left as it was.
void SaveProfile(const QString &path, const TSearchCriteria &criteria);

// The date of a date field as a profile holds it: the German short date, "13.12.2026"; the
// empty text for the empty field.
QString ProfileDateText(const QDate &date);
// A date text back: "d.M.yyyy" with one or two digits for day and month; anything else (also
// the empty text) is the null date of the empty field.
QDate ProfileDateFromText(const QString &text);
// True for a size text the size fields accept: decimal digits only, at most the largest
// 64-bit value, or the empty text.
bool IsProfileSizeText(const QString &text);

// True when path names a regular file that this process may read.
bool ProfileFileReadable(const QString &path);
