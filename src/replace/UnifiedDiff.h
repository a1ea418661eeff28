#pragma once
// A planned replace as a unified diff, the form `diff -u` writes and `patch` reads: "--- a/PATH",
// "+++ b/PATH", hunks of three lines of context. The lines are shown as UTF-8 text: a file in
// another encoding is decoded for the diff, a UTF-8 file keeps its bytes (and its CRs).
#include "replace/ReplacePlan.h"

#include <QByteArray>

QByteArray UnifiedDiff(const QByteArray &path, QByteArrayView bytes, const TFilePlan &plan, int context = 3);
