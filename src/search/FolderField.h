#pragma once
// The folder field as people type it: "~" is the home folder and a relative path starts in
// the folder the program was started in, as in a shell.
#include <QString>

// The field's text with each ";"-separated element up to the first empty one made absolute:
// "~" becomes home, "~/x" home + "/x", "." the start folder, an element that does not start
// with "/" is taken below startFolder ("./x" as "x"); absolute elements and everything from
// the first empty element on stay as typed. home and startFolder are field texts (PathToText of their bytes).
QString ExpandFolderField(const QString &pathText, const QString &home, const QString &startFolder);

// The same with the user's home folder and the folder the program was started in (the
// working folder the first time this is asked).
QString ExpandFolderField(const QString &pathText);
