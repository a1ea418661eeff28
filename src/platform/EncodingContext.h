#pragma once
// The code pages one run reads and compares in, as one value: the search and the preview are
// given it with their criteria, and each worker of a parallel run reads the same copy, so
// two runs with different pages can go on at once.
//
// "ANSI" has two pages here. The text page is the charset of the user's locale (LC_CTYPE):
// the form every 8-bit comparison is made in and the form of the texts the program writes.
// The legacy page is the 8-bit Windows page that older files of the user's language are in
// (Windows-1252 for German): with a UTF-8 text page, "ANSI" reads files in UTF-8 and in that
// page both. 65001 as the legacy page means UTF-8 only. OEM stands for code page 850 and
// Mac for 10000 (Mac Roman) unless a context says otherwise.
//
// What a file's bytes are taken as, beyond the encoding chosen for the run, belongs here
// too when files come to tell their own encoding (a byte-order mark, for instance).
#include "platform/CodePages.h"

struct TEncodingContext {
    int textPage = CpUtf8;
    int legacyPage = CpUtf8;
    int oemPage = CpOemDefault;
    int macPage = CpMacDefault;

    // The pages of this process's locale: LocaleAnsiCodePage() and LocaleLegacyCodePage().
    static TEncodingContext FromLocale();
    // The pages under the setting "AnsiCodePage" of the section "Options": 0 (or a missing
    // key) takes the legacy page from the locale, 65001 is UTF-8 only, any other number is
    // that page; a page this system cannot convert falls back to the locale's. The text page
    // is the locale's.
    static TEncodingContext FromAnsiCodePageSetting(int setting);

    // Replaces the symbolic numbers 0 (the text page), 1 (OEM), 2 (Mac) by this context's
    // pages; other numbers stay.
    int Resolve(int codePage) const;
    // Whether "ANSI" reads files in a legacy page besides UTF-8: the text page is UTF-8 and
    // the legacy page is another page that this system can convert.
    bool LegacyFormActive() const;

    friend bool operator==(const TEncodingContext &, const TEncodingContext &) = default;
};
