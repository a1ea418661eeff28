#pragma once
// Sets the ANSI stand-in for the lifetime of the object and restores the previous one.
#include "platform/CodePages.h"

class AnsiPageScope {
public:
    explicit AnsiPageScope(int codePage) : m_saved(SystemAnsiCodePage()) { SetSystemAnsiCodePage(codePage); }
    ~AnsiPageScope() { SetSystemAnsiCodePage(m_saved); }
    AnsiPageScope(const AnsiPageScope &) = delete;
    AnsiPageScope &operator=(const AnsiPageScope &) = delete;

private:
    int m_saved;
};
