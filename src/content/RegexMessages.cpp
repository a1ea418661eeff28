// The German reasons for a pattern that PCRE2 does not compile.
#include "content/RegexMatcher.h"

// Only PCRE2's compile error codes are needed here, and they are the same for every code unit
// width, so width 0 lets the header be included without choosing 8- or 16-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

namespace {

// Pairs one PCRE2 compile error code with the German reason that InvalidRegexMessage shows for it.
struct TReason {
    int code;
    // A UTF-8 string literal, because most reasons hold umlauts or "ß"; it is turned into a
    // QString with fromUtf8, never read as Latin-1.
    const char *text;
};

// PCRE2's compile errors that a typed pattern can cause, in its order; internal errors and
// those of options this program never sets fall to the general text below.
constexpr TReason kReasons[] = {
    {PCRE2_ERROR_END_BACKSLASH, "\\ am Ende des Musters"},
    {PCRE2_ERROR_END_BACKSLASH_C, "\\c am Ende des Musters"},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, "unbekannte Escape-Sequenz"},
    {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, "Zahlen im Quantor {} in falscher Reihenfolge"},
    {PCRE2_ERROR_QUANTIFIER_TOO_BIG, "Zahl im Quantor {} zu groß"},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, "fehlende schließende eckige Klammer ] der Zeichenklasse"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, "Escape-Sequenz in einer Zeichenklasse nicht erlaubt"},
    {PCRE2_ERROR_CLASS_RANGE_ORDER, "Bereich in der Zeichenklasse in falscher Reihenfolge"},
    {PCRE2_ERROR_QUANTIFIER_INVALID, "Quantor ohne etwas davor, das wiederholt werden kann"},
    {PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, "unbekanntes Zeichen nach (? oder (?-"},
    {PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, "POSIX-Klasse nur innerhalb einer Zeichenklasse erlaubt"},
    {PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING, "POSIX-Sortierelemente werden nicht unterstützt"},
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, "fehlende schließende Klammer )"},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, "Verweis auf eine Gruppe, die es nicht gibt"},
    {PCRE2_ERROR_MISSING_COMMENT_CLOSING, "fehlende ) nach einem Kommentar (?#"},
    {PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, "Klammern zu tief geschachtelt"},
    {PCRE2_ERROR_PATTERN_TOO_LARGE, "Muster zu groß"},
    {PCRE2_ERROR_HEAP_FAILED, "zu wenig Speicher"},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, "schließende Klammer ) ohne öffnende"},
    {PCRE2_ERROR_MISSING_CONDITION_CLOSING, "fehlende ) nach der Bedingung (?("},
    {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, "Rückschau (?<= oder (?<! ohne feste Länge"},
    {PCRE2_ERROR_ZERO_RELATIVE_REFERENCE, "relativer Verweis auf die Gruppe 0"},
    {PCRE2_ERROR_TOO_MANY_CONDITION_BRANCHES, "mehr als zwei Zweige in einer Bedingung"},
    {PCRE2_ERROR_CONDITION_ASSERTION_EXPECTED, "nach (?( wird eine Bedingung erwartet"},
    {PCRE2_ERROR_BAD_RELATIVE_REFERENCE, "ungültiger relativer Verweis"},
    {PCRE2_ERROR_UNKNOWN_POSIX_CLASS, "unbekannte POSIX-Klasse"},
    {PCRE2_ERROR_CODE_POINT_TOO_BIG, "Zeichencode zu groß"},
    {PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED, "Rückschau zu kompliziert"},
    {PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE, "Escape-Sequenz wird nicht unterstützt"},
    {PCRE2_ERROR_CALLOUT_NUMBER_TOO_BIG, "Nummer nach (?C zu groß"},
    {PCRE2_ERROR_MISSING_CALLOUT_CLOSING, "fehlende ) nach (?C"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_VERB, "Escape-Sequenz in einem Verb (*...) nicht erlaubt"},
    {PCRE2_ERROR_UNRECOGNIZED_AFTER_QUERY_P, "unbekanntes Zeichen nach (?P"},
    {PCRE2_ERROR_MISSING_NAME_TERMINATOR, "Gruppenname nicht abgeschlossen"},
    {PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME, "zwei Gruppen mit demselben Namen"},
    {PCRE2_ERROR_INVALID_SUBPATTERN_NAME, "ungültiger Gruppenname"},
    {PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY, "fehlerhafte Unicode-Eigenschaft nach \\p oder \\P"},
    {PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY, "unbekannte Unicode-Eigenschaft nach \\p oder \\P"},
    {PCRE2_ERROR_SUBPATTERN_NAME_TOO_LONG, "Gruppenname zu lang"},
    {PCRE2_ERROR_TOO_MANY_NAMED_SUBPATTERNS, "zu viele benannte Gruppen"},
    {PCRE2_ERROR_CLASS_INVALID_RANGE, "ungültiger Bereich in der Zeichenklasse"},
    {PCRE2_ERROR_OCTAL_BYTE_TOO_BIG, "Oktalzahl zu groß"},
    {PCRE2_ERROR_DEFINE_TOO_MANY_BRANCHES, "mehr als ein Zweig in einer (?(DEFINE)-Gruppe"},
    {PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE, "\\o ohne {"},
    {PCRE2_ERROR_BACKSLASH_G_SYNTAX, "nach \\g wird eine Zahl oder ein Name in Klammern erwartet"},
    {PCRE2_ERROR_PARENS_QUERY_R_MISSING_CLOSING, "nach (?R wird ) erwartet"},
    {PCRE2_ERROR_VERB_ARGUMENT_NOT_ALLOWED, "dieses Verb nimmt kein Argument"},
    {PCRE2_ERROR_VERB_UNKNOWN, "unbekanntes Verb (*...)"},
    {PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG, "Gruppennummer zu groß"},
    {PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED, "Gruppenname erwartet"},
    {PCRE2_ERROR_INVALID_OCTAL, "ungültige Ziffer in einer Oktalzahl"},
    {PCRE2_ERROR_SUBPATTERN_NAMES_MISMATCH, "Gruppen derselben Nummer mit verschiedenen Namen"},
    {PCRE2_ERROR_MARK_MISSING_ARGUMENT, "(*MARK) braucht ein Argument"},
    {PCRE2_ERROR_INVALID_HEXADECIMAL, "ungültige Ziffer in einer Hexadezimalzahl"},
    {PCRE2_ERROR_BACKSLASH_C_SYNTAX, "nach \\c wird ein ASCII-Zeichen erwartet"},
    {PCRE2_ERROR_BACKSLASH_K_SYNTAX, "nach \\k wird ein Name in Klammern erwartet"},
    {PCRE2_ERROR_BACKSLASH_N_IN_CLASS, "\\N ist in einer Zeichenklasse nicht erlaubt"},
    {PCRE2_ERROR_CALLOUT_STRING_TOO_LONG, "Text nach (?C zu lang"},
    {PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT, "Zeichencode eines Ersatzzeichens (Surrogat) nicht erlaubt"},
    {PCRE2_ERROR_VERB_NAME_TOO_LONG, "Name nach (*MARK) zu lang"},
    {PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG, "Zeichencode nach \\u zu groß"},
    {PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS, "Ziffern fehlen in \\x{} oder \\o{}"},
    {PCRE2_ERROR_VERSION_CONDITION_SYNTAX, "fehlerhafte Versionsbedingung (?(VERSION"},
    {PCRE2_ERROR_CALLOUT_NO_STRING_DELIMITER, "Text nach (?C ohne Begrenzer"},
    {PCRE2_ERROR_CALLOUT_BAD_STRING_DELIMITER, "ungültiger Begrenzer nach (?C"},
    {PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED, "\\C ist nicht erlaubt"},
    {PCRE2_ERROR_QUERY_BARJX_NEST_TOO_DEEP, "(?| zu tief geschachtelt"},
    {PCRE2_ERROR_PATTERN_TOO_COMPLICATED, "Muster zu kompliziert"},
    {PCRE2_ERROR_LOOKBEHIND_TOO_LONG, "Rückschau zu lang"},
    {PCRE2_ERROR_PATTERN_STRING_TOO_LONG, "Muster zu lang"},
    {PCRE2_ERROR_NO_SURROGATES_IN_UTF16, "Ersatzzeichen (Surrogate) sind nicht erlaubt"},
    {PCRE2_ERROR_INVALID_HYPHEN_IN_OPTIONS, "ungültiger Bindestrich in den Optionen"},
    {PCRE2_ERROR_ALPHA_ASSERTION_UNKNOWN, "unbekannte Annahme (*...:"},
    {PCRE2_ERROR_SCRIPT_RUN_NOT_AVAILABLE, "Skriptläufe werden nicht unterstützt"},
    {PCRE2_ERROR_TOO_MANY_CAPTURES, "zu viele Gruppen"},
    {PCRE2_ERROR_CONDITION_ATOMIC_ASSERTION_EXPECTED, "nach (?( wird eine atomare Annahme erwartet"},
    {PCRE2_ERROR_BACKSLASH_K_IN_LOOKAROUND, "\\K ist in einer Annahme nicht erlaubt"},
};

} // namespace

// Shortens a pattern for messages; kPatternExcerptChars counts QString code units, so a character
// outside the Basic Multilingual Plane uses two of the 60.
QString PatternExcerpt(const QString &pattern)
{
    // A pattern of 60 units or fewer is quoted whole, with no ellipsis appended.
    if (pattern.size() <= kPatternExcerptChars)
        return pattern;
    qsizetype cut = kPatternExcerptChars;
    // Keeps a surrogate pair whole: if unit 60 (index 59) is the high half of a pair, the cut
    // moves to 59 units. The excerpt then ends before the whole character instead of with half of
    // it.
    if (pattern[cut - 1].isHighSurrogate())
        --cut;
    // QChar 0x2026 is the single ellipsis character "…", so the excerpt is at most 61 units long.
    return pattern.left(cut) + QChar(0x2026);
}

// The reason is found by code in kReasons; the pattern is quoted through PatternExcerpt, and
// position is passed on as the caller gives it.
QString InvalidRegexMessage(const QString &pattern, int pcre2Error, qsizetype position)
{
    QString reason;
    // A linear scan with no early exit; the table holds under a hundred entries and the scan runs
    // once per failed compile, so its cost does not matter.
    for (const TReason &r : kReasons)
        if (r.code == pcre2Error)
            reason = QString::fromUtf8(r.text);
    // Codes missing from the table get a general text with the raw PCRE2 number, for example an
    // internal error or one from an option this program never sets.
    if (reason.isEmpty())
        reason = QStringLiteral("Fehler %1 der Bibliothek PCRE2").arg(pcre2Error);
    // The two-argument arg fills %1 with the excerpt and %2 with the reason in one pass. The
    // following arg then puts the number into %3.
    return QStringLiteral("Der reguläre Ausdruck '%1' ist ungültig: %2 (Position %3)")
        .arg(PatternExcerpt(pattern), reason)
        .arg(position);
}

// The log text for a line on which PCRE2 hit its match or depth limit; the line counts as holding
// no match, and the text says so.
QString GaveUpText(const QString &path, qint64 lineNumber)
{
    // lineNumber counts from 1, as StreamHoldsMatch gets it from LineNumberAt.
    return QStringLiteral("Regulärer Ausdruck zu aufwendig: %1, Zeile %2 (gilt als ohne Treffer)").arg(path).arg(lineNumber);
}

// The log text for a line longer than kMaxRegexLine, which is matched in pieces instead of whole.
QString LongLineText(const QString &path, qint64 lineNumber)
{
    // The megabyte figure comes from the constant itself: (64 << 20) >> 20 gives 64, so the text
    // stays right if kMaxRegexLine changes.
    return QStringLiteral("Zeile länger als %1 MB, in Stücken durchsucht: %2, Zeile %3")
        .arg(kMaxRegexLine >> 20)
        .arg(path)
        .arg(lineNumber);
}
