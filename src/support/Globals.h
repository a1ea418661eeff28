#pragma once
// Small helpers shared by several subsystems, by topic.
#include "support/BusyCursor.h"
#include "support/Dates.h"
#include "support/FileTypes.h"
#include "support/Numbers.h"
#include "support/Tokens.h"
