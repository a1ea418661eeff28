#pragma once
// Texts split into tokens, paths with their trailing slash, and the list's text order.
#include <QByteArray>
#include <QString>
#include <QStringView>

// The N-th element (from 1) of Text split at Separator; N = 0, or running out of
// separators, gives an empty text. Elements are not trimmed.
QString GetToken(const QString &text, QChar separator, int n);

// Appends "/" to a non-empty path that does not end with one; an empty path stays empty.
QString WithTrailingSlash(const QString &path);
QByteArray WithTrailingSlash(const QByteArray &path);


// Text comparison of the list: code unit by code unit, only a-z folded to A-Z.
int CompareTextAsciiFolded(QStringView a, QStringView b);
