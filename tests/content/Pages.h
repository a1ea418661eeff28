#pragma once
// Encoding contexts the tests run under.
#include "platform/EncodingContext.h"

// The text page alone, with no legacy page beside it (65001: UTF-8 only).
inline TEncodingContext TextPage(int textPage, int legacyPage = CpUtf8)
{
    TEncodingContext c;
    c.textPage = textPage;
    c.legacyPage = legacyPage;
    return c;
}

// UTF-8 text with the legacy page beside it, as on a current system of that language.
inline TEncodingContext LegacyPage(int legacyPage) { return TextPage(CpUtf8, legacyPage); }
