#pragma once
#include <QString>

// The text stored under Key in the program's version block (ProductName, ProductVersion,
// FileVersion, FileDescription, InternalName, OriginalFilename, CompanyName, LegalCopyright),
// or "Undefiniert" for a key the block lacks.
QString ReadVersionValue(const QString &key);
