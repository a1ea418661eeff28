#pragma once
// The content test of a run whose content text is a regular expression: a file passes when
// one of its lines holds a match.
#include "content/RegexMatcher.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TDirListing;

// The content step for TEntryTest::contentTest. Each call opens the entry (only a regular
// file, as the literal test does; one that cannot be opened is written to the log at llError
// and holds no match) and reads it through matcher with decoding, or with the decoding its
// first bytes tell when autoDetect (a file whose first bytes are binary then holds no match,
// as it holds none in every mode with skipBinary). cancelled as for the literal test.
std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeRegexContentTest(std::shared_ptr<const TRegex> regex, const TLineDecoding &decoding, bool autoDetect,
                     std::function<bool()> cancelled = {}, bool skipBinary = false);
