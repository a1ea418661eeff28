#pragma once
// The file content test of a search run: does a file hold the content text, in the
// encoding and case mode chosen in the search panel?
#include "content/StreamSearch.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TDirListing;

// The encoding code of a CbxEncoding item: 0 "ANSI", 1 "OEM", 2 "Mac", 3 "Unicode (UTF-16 LE)",
// 4 "Unicode (UTF-16 BE)"; anything else (also no item, -1) is ANSI.
TStreamEncoding EncodingOfItemIndex(int itemIndex);
// The CbxEncoding item "Automatisch": each file tells its encoding (EncodingDetection.h);
// EncodingOfItemIndex gives "ANSI" for it, the rule of a file without a mark.
constexpr int kAutomaticEncodingIndex = 5;

// Opens the file with the engine (which keeps it open until the next test) and searches it
// from its start, towards the end, under the engine's encoding context. A file that cannot be opened (also one that is no
// regular file: pipes, devices and sockets are never read) is written to the log at
// llError and counts as not holding the text. A read error raised while searching is not
// caught: it ends the run.
bool FileContainsText(TStreamSearch &searchComp, const QByteArray &path, const QString &text, bool ignoreCase,
                      int encodingItemIndex);
// The same for the current entry of a folder listing (folder ends with "/"): the file is
// opened relative to the listed folder, and an entry the listing reports as a regular file
// needs no look at its type before it is opened.
bool FileContainsText(TStreamSearch &searchComp, TDirListing &entry, const QByteArray &folder, const QString &text,
                      bool ignoreCase, int encodingItemIndex);

// The content step for TEntryTest::contentTest: FileContainsText with the text, the
// CbxEncoding item index and the case choice of the run start, under the run's encoding
// context (set on the engine). The search engine is the caller's when given, else one of its
// own.
// cancelled, when given, is asked between the blocks of a file (it may let the window
// process messages); when it answers true the file's search stops and the file counts as
// not holding the text, so that a cancel needs no wait for the end of a large file.
std::function<bool(TDirListing &entry, const QByteArray &folder)>
MakeContentTest(const QString &term, int encodingItemIndex, bool ignoreCase, const TEncodingContext &encodings,
                std::shared_ptr<TStreamSearch> searchComp = nullptr, std::function<bool()> cancelled = {});
