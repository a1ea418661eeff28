#pragma once
// Code-page conversions of this platform: the stand-ins for the system's ANSI, OEM and
// Macintosh code pages and the conversion of bytes in a numbered (Windows-numbered) code
// page to UTF-16 and back. ICU does the work; glibc's iconv covers the pages ICU lacks.
//
// The pages a run stands for "ANSI", OEM and Mac travel in a TEncodingContext
// (platform/EncodingContext.h); nothing here is set while the program runs.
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

// Replaces the symbolic numbers 0 (the text page), 1, 2 by the stand-ins of this process's
// locale; other numbers stay. Code that runs under a TEncodingContext resolves through it.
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
