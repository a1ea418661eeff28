#pragma once
// Texts a message box shows come from outside as often as not (a server's answer, a file
// name, a path, a system message). A box lays its text out at once and whole, so a text of
// a few megabytes keeps the window busy for many seconds and a word without blanks pushes
// the buttons off the screen. A box therefore shows a shortened text: a long line loses its
// middle (a path keeps its start and its file name) and a long text is cut with a mark.
#include <QString>

// Most characters of one line a box shows; longer lines lose their middle.
constexpr qsizetype kBoxLineChars = 160;
// Most lines a box shows; the rest is cut and marked.
constexpr qsizetype kBoxLines = 40;

// The mark that stands for what was left out.
inline constexpr char16_t kBoxEllipsis = u'\u2026';

// Text as a box shows it: every line longer than kBoxLineChars keeps its start and its end
// with kBoxEllipsis between them; beyond kBoxLines lines a last line "…" stands for the
// rest. Linear in the length of Text; a surrogate pair is never split.
QString BoxText(const QString &text);
