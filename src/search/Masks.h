#pragma once
// Name masks of the name field: "*", "?", sets "[...]" and "[!...]", literal characters.
// A mask is parsed once and then tested against many names; names arrive as the bytes the
// file system lists and are matched as the characters the program shows for them.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

// The message of an invalid mask, filled with the mask and the position (from 1) of the
// character at which it was rejected.
QString InvalidMaskMessage(const QString &mask, qsizetype position);

// A mask as an element of a field gives it: without blanks and control characters (every code
// up to the blank) at both ends.
QString TrimMask(const QString &s);

// One compiled mask. Matching works on characters (code points): a UTF-16 surrogate pair,
// in the mask or in a name, is one character. Only the ASCII letters a-z are folded.
class TNameMask {
public:
    // Parses the mask. An invalid mask does not throw here: it keeps its error, and Matches
    // raises it, so the error appears exactly when a name is first tested against it.
    explicit TNameMask(const QString &mask);

    // Position (from 1) of the rejected character; 0 when the mask is valid.
    qsizetype ErrorPosition() const { return m_errorPos; }
    const QString &Text() const { return m_text; }
    // Throws EZolvError with the mask message when the mask is invalid.
    void ThrowIfInvalid() const;

    // A name of bytes whose every byte is below 0x80. Throws when invalid.
    bool MatchesAscii(const char *name, qsizetype size) const;
    // A name of code points. Throws when invalid.
    bool Matches(const char32_t *name, qsizetype size) const;
    // A name as UTF-16 text. Throws when invalid.
    bool Matches(QStringView name) const;

private:
    enum class TKind : uint8_t { Literal, Any, Set, NotSet, Star };
    struct TToken {
        TKind kind;
        char32_t ch;  // Literal: the folded character
        int set = -1; // Set/NotSet: index into m_sets
    };
    // Shapes that need no general matcher; chosen once when parsing.
    enum class TShape : uint8_t { All, Exact, Prefix, Suffix, General };

    void Parse();
    template <typename Ch> bool MatchGeneral(const Ch *s, size_t n) const;
    template <typename Ch> bool MatchChars(const Ch *s, size_t n) const;
    template <typename Ch> bool TokenFits(const TToken &t, Ch c) const;

    QString m_text;
    qsizetype m_errorPos = 0;
    std::vector<TToken> m_tokens;
    std::vector<std::bitset<256>> m_sets;
    TShape m_shape = TShape::General;
    std::vector<char32_t> m_literal; // Exact/Prefix/Suffix: the literal run, folded
    bool m_literalAscii = true;      // the literal run holds only ASCII characters
};

// The name field as a whole: "" and exactly "*.*" let every name pass; otherwise the
// ";"-separated elements up to the first empty one, each trimmed of blanks and control
// characters, and a name passes when it fits any of them (tried in order).
class TMaskList {
public:
    explicit TMaskList(const QString &fieldText);
    // The exclusion field (CbxExclude): masks of the same syntax separated by ";", each
    // trimmed, empty elements skipped; no element at all leaves nothing out, and "*.*" is a
    // mask like any other (a name with a dot), since "every name" would leave nothing in.
    static TMaskList Exclusions(const QString &fieldText);

    bool IsEmpty() const { return !m_all && m_masks.empty(); }

    bool MatchesEverything() const { return m_all; }
    // The name as listed (bytes, decoded without loss as PathToText does).
    bool Matches(QByteArrayView nativeName);
    bool Matches(QStringView name);

    const std::vector<TNameMask> &Masks() const { return m_masks; }

private:
    TMaskList() = default;
    bool MatchCodePoints();

    bool m_all = false;
    std::vector<TNameMask> m_masks;
    std::vector<char32_t> m_buffer; // reused for names that are not plain ASCII
};
