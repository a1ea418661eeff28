#pragma once
// Where the help pages and the PDF manual are. Both follow the program file's name, so a
// program file called "other" looks for other's help and "other.pdf":
//   beside the program (the build tree):  <dir>/<name>-help/<page>.html, <dir>/<name>.pdf
//   installed under a prefix:             <prefix>/bin/<name>
//                                         <prefix>/share/<name>/help/<page>.html
//                                         <prefix>/share/<name>/<name>.pdf
// The place beside the program wins when both exist.
#include <QString>
#include <QUrl>
#include <functional>

// Help topic numbers of the windows.
enum THelpTopic { htMainWindow = 1, htOptions = 12, htOptionsInfo = 12, htOptionsGeneral = 14, htOptionsSettings = 15 };

using TPathExists = std::function<bool(const QString &path)>;

// The page of a help topic ("hauptfenster.html" for 1); the main page for an unknown number.
QString HelpTopicFileName(int topic);
// Every topic that has a page of its own, in the order of the manual.
QList<int> HelpTopics();

// The help folder (ending with "/") and the manual for the program file at programPath. When
// neither place exists, the place beside the program is named.
QString HelpDirectory(const QString &programPath, const TPathExists &isDir);
QString ManualPath(const QString &programPath, const TPathExists &isFile);
// The file address of a topic's page; an empty address when the page is not there.
QUrl HelpTopicUrl(const QString &programPath, int topic, const TPathExists &isFile, const TPathExists &isDir);

// The same for the running program.
QString HelpDirectory();
QString ManualPath();
QUrl HelpTopicUrl(int topic);
