#pragma once
// The candidate scans of the engine: where both anchors of a prepared text fit, sixteen or
// thirty-two positions a step where the processor allows.
#include "content/SearchPattern.h"

namespace StreamSearchDetail {

// The first position from p on (up to lastPos) at which both anchors fit, or -1 when the
// anchors cannot meet there.
qsizetype NextCandidate(const TPattern &pat, const unsigned char *buf, qsizetype p, qsizetype lastPos);
// The same for either of two forms (the UTF-8 and the legacy form of an "ANSI" text).
qsizetype NextCandidateOfEither(const TPattern &a, const TPattern &b, const unsigned char *buf, qsizetype p,
                                qsizetype lastPos);


} // namespace StreamSearchDetail
