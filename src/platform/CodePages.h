#pragma once
// Code-page conversions of this platform: the stand-ins for the system's ANSI, OEM and
// Macintosh code pages and the conversion of bytes in a numbered (Windows-numbered) code
// page to UTF-16 and back. ICU does the work; glibc's iconv covers the pages ICU lacks.
//
// "ANSI" has two pages here. The text page is the charset of the user's locale (LC_CTYPE):
// the form every 8-bit comparison is made in and the form of the texts the program writes.
// On every current system that is UTF-8, and the C/POSIX locale (whose charset reads
// "ANSI_X3.4-1968") is taken as UTF-8 too, since that is what files on such systems hold.
// The legacy page (`SystemAnsiCodePage`) is the 8-bit Windows page that older files of the
// user's language are in (Windows-1252 for German): with a UTF-8 text page, "ANSI" reads
// files in UTF-8 and in that page both. It is only ever read, never written. 65001 as the
// legacy page means UTF-8 only. OEM stands for code page 850 and Mac for 10000 (Mac Roman).
// All of them can be set, so that a setting can replace them.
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

// The Windows page of the language of a locale name ("de_DE.UTF-8", "pl_PL", "sr_RS@latin",
// "C"): 1252 for the western European languages and for C/POSIX, 1250 for the central
// European ones, 1251 for the Cyrillic ones, 1253 Greek, 1254 Turkish, 1255 Hebrew, 1256
// Arabic and Persian, 1257 Baltic, 1258 Vietnamese, 874 Thai, 932/936/949/950 for Japanese,
// simplified Chinese, Korean and traditional Chinese. A language without an 8-bit page of
// its own (Hindi, Armenian, ...) gives 65001: UTF-8 only.
int LegacyCodePageOfLocale(QByteArrayView localeName);
// The same for the locale of this process (LC_ALL, else LC_CTYPE, else LANG).
int LocaleLegacyCodePage();

// The text page: starts as LocaleAnsiCodePage() on first use.
int SystemTextCodePage();
void SetSystemTextCodePage(int codePage);

// The legacy "ANSI" page: starts as LocaleLegacyCodePage() on first use; 65001 is UTF-8 only.
int SystemAnsiCodePage();
int SystemOemCodePage();
int SystemMacCodePage();
void SetSystemAnsiCodePage(int codePage);
// Applies the setting "AnsiCodePage" of the section "Options": 0 (or a missing key) takes
// the page from the locale, 65001 is UTF-8 only, any other number is that page; a page this
// system cannot convert falls back to the locale's. Returns the page now in effect.
int ApplyAnsiCodePageSetting(int codePage);
// Whether "ANSI" reads files in a legacy page besides UTF-8: the text page is UTF-8 and the
// legacy page is another page that this system can convert.
bool LegacyAnsiFormActive();
void SetSystemOemCodePage(int codePage);
void SetSystemMacCodePage(int codePage);

// Replaces the symbolic numbers 0 (the text page), 1, 2 by the current stand-ins; other
// numbers stay.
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
