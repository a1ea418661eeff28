#pragma once
// Sets the "ANSI" pages for the lifetime of the object and restores the previous ones.
#include "platform/CodePages.h"

// The text page alone, with no legacy page beside it (65001: UTF-8 only).
class AnsiPageScope {
public:
    explicit AnsiPageScope(int codePage, int legacyPage = CpUtf8)
        : m_savedText(SystemTextCodePage()), m_savedLegacy(SystemAnsiCodePage())
    {
        SetSystemTextCodePage(codePage);
        SetSystemAnsiCodePage(legacyPage);
    }
    ~AnsiPageScope()
    {
        SetSystemTextCodePage(m_savedText);
        SetSystemAnsiCodePage(m_savedLegacy);
    }
    AnsiPageScope(const AnsiPageScope &) = delete;
    AnsiPageScope &operator=(const AnsiPageScope &) = delete;

private:
    int m_savedText;
    int m_savedLegacy;
};

// UTF-8 text with the legacy page beside it, as on a current system of that language.
class LegacyPageScope : public AnsiPageScope {
public:
    explicit LegacyPageScope(int legacyPage) : AnsiPageScope(CpUtf8, legacyPage) {}
};
