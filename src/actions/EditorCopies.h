#pragma once
// The files an editor is given for a place that is no plain file on disk: a member of an
// archive as its extracted copy, a document (PDF, Office, ODF, EPUB, on disk or in an archive)
// as its text, one line per line of the text the search and the preview numbered, so the found
// line is the same line in the copy. Copies live in the private folder (MemberAccess.h), are
// read-only, and go with the program.
#include "documents/DocumentLimits.h"
#include "documents/EntryLocation.h"

#include <QByteArray>

// Whether the found lines of the entry are lines of a document's text, not of its bytes: a
// document by its name, searched with "Auch in Dokumenten und Archiven suchen".
bool IsDocumentText(const TEntryLocation &entry, bool searchedDocuments);

// The read-only copy of a member, extracted under the run's limits; empty (logged) when it
// cannot be extracted.
QByteArray ReadOnlyMemberCopy(const TEntryLocation &member, const TDocumentLimits &limits);
// The document's text as a read-only UTF-8 file named after the document with ".txt"
// added; empty (logged) when the text cannot be read.
QByteArray DocumentTextCopy(const TEntryLocation &entry, const TDocumentLimits &limits);
