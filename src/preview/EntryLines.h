#pragma once
// The found lines of one entry, read through its opened data (documents/MemberAccess.h): a
// file or a plain member is scanned as bytes, exactly as a file on disk; a document (when the
// run searched documents) by the lines of its text, matched as Unicode.
#include "documents/DocumentKind.h"
#include "documents/DocumentText.h"
#include "documents/TextMatcher.h"
#include "preview/FoundLines.h"

class TEntryData;

struct TEntryLinesScan {
    TFoundLinesScan scan;     // the scan of bytes
    TTextMatcher matcher;     // the match in a document's text
    bool documents = false;   // documents are read by their text
};

// Hands the entry's listed lines to the sink, in order; kind is the entry's kind by its name.
// False when its data could not be read whole (logged); the lines before stay.
bool CollectEntryLines(TEntryData &data, TDocumentKind kind, const TEntryLinesScan &setup, TFoundLineSink &sink);

// The listed lines of a document's text lines: every line the matcher finds, with up to context
// lines before and after it (0 to 10), each listed once, in order; a line's number counts the
// lines of the whole text, from 1, and its text and occurrences are given in UTF-8.
void ListDocumentLines(const TDocumentLines &lines, const TTextMatcher &matcher, int context, const QByteArray &path,
                       TFoundLineSink &sink);
