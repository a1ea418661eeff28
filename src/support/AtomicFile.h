#pragma once
// Files the program writes for the user and for itself (settings, profiles, saved lists) are
// never left torn: the new content goes into a temporary file beside the target, is flushed
// to the disk, and then renamed over the target. A crash, a full disk or a killed process
// leaves either the old file or the new one.
#include <QByteArray>
#include <QString>

#include "support/SystemError.h" // the failure texts it raises

// Writes data to path (exact bytes) that way. Throws EZolvError with the system's own text
// of the failure when the file cannot be written; the old file is then left as it was.
void SaveFileAtomically(const QByteArray &path, const QByteArray &data);
