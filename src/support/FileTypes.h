#pragma once
// The type names of the list's type column.
#include <QString>

// Type name of a file from its extension (the system's MIME database), or "%s-Datei".
QString FileTypeName(const QString &path);
QString FileTypeFallback(const QString &path);
