#pragma once
// Code-page conversions of this platform: the stand-ins for the system's ANSI, OEM and
// Macintosh code pages and the conversion of bytes in a numbered (Windows-numbered) code
// page to UTF-16 and back. ICU does the work; glibc's iconv covers the pages ICU lacks.
//
// The system ANSI code page is the character set that non-Unicode text on this system is
// in: the charset of the user's locale (LC_CTYPE). On every current system that is UTF-8,
// and the C/POSIX locale (whose charset reads "ANSI_X3.4-1968") is taken as UTF-8 too,
// since that is what files on such systems hold. A legacy single-byte locale gives its
// own code page. OEM stands for code page 850 and Mac for 10000 (Mac Roman). All three
// can be set, so that a setting can replace them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

// Code-page numbers used here follow Windows' numbering.
constexpr int CpUtf8 = 65001;
constexpr int CpWindows1252 = 1252;
constexpr int CpOemDefault = 850;
constexpr int CpMacDefault = 10000;

// The symbolic numbers of the three system code pages, as the code-page list holds them.
constexpr int CpSystemAnsi = 0;
constexpr int CpSystemOem = 1;
constexpr int CpSystemMac = 2;

// The code page the locale's charset stands for (UTF-8 for C/POSIX and unknown charsets).
int LocaleAnsiCodePage();

// The current stand-ins. The ANSI one starts as LocaleAnsiCodePage() on first use.
int SystemAnsiCodePage();
int SystemOemCodePage();
int SystemMacCodePage();
void SetSystemAnsiCodePage(int codePage);
void SetSystemOemCodePage(int codePage);
void SetSystemMacCodePage(int codePage);

// Replaces the symbolic numbers 0, 1, 2 by the current stand-ins; other numbers stay.
int ResolveCodePage(int codePage);

// True when bytes in the code page can be converted to UTF-16: converting "pppp" yields at
// least one character.
bool PlatformCodePageAvailable(int codePage);

// Whether every character of the page is one byte (and the page has no shift states).
bool PlatformIsSingleByte(int codePage);

// For single-byte pages: the UTF-16 unit of every byte value; nullptr for other pages
// or an unavailable one. Bytes that the page leaves undefined give the library's
// replacement character. The DOS pages map 0x1A, 0x1C and 0x7F to themselves, as
// Windows does (ICU's tables rotate these three control characters).
const std::array<char16_t, 256> *SingleByteTable(int codePage);

// Decodes bytes of the code page; false when the page is unavailable or the conversion
// fails. Invalid bytes become replacement characters.
bool PlatformDecode(int codePage, QByteArrayView bytes, QString &out);

// Encodes UTF-16 into the code page; a character the page lacks (and a lone surrogate)
// becomes "?". An unavailable page gives one "?" for each character.
QByteArray PlatformEncode(int codePage, QStringView text);
