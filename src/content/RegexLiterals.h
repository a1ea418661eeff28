#pragma once
// What a regular expression tells before it runs: the literal texts every match must hold
// (so a vector scan can find the lines worth matching) and whether matching a whole block of
// lines at once can miss a line that matching each line alone would find.
#include <QString>
#include <vector>

struct TRegexLiterals {
    // Every match holds at least one of these texts (none: no such set was found, every line
    // is a candidate). A text never holds a line end, so an occurrence lies inside one line.
    std::vector<QString> texts;
    // The texts are to be found ignoring case (the pattern ignores case somewhere). Only
    // characters whose every case variant the stream search folds alike are then kept in a
    // text: ASCII other than k and s (whose variants include the Kelvin sign and the long s).
    bool ignoreCase = false;
    // No lookaround, no \A \z \Z \G \K, no verbs, no option changing ^ and $: a match that
    // lies inside one line is also found when the pattern runs over many lines at once.
    bool blockSafe = false;
    // A rough strength of the texts: how few lines they are expected to leave. A weak set
    // (a single common character) scans slower than the pattern does on its own.
    int score = 0;
};

// Reads the pattern's syntax (the part of PCRE2's that matters for literals) without
// compiling it. Anything it does not understand gives no texts, never wrong ones.
// ignoreCase is the search's case choice (the pattern may switch it on by itself too).
TRegexLiterals RegexLiteralsOf(const QString &pattern, bool ignoreCase);

// The strength below which a literal set is not worth scanning for: a blank, an "e" or one
// of the commonest letters alone is on nearly every line.
constexpr int kWeakLiteralScore = 3;
