#pragma once
// Options that differ from the designed value in every field, so a round trip that drops
// or swaps one shows.
#include "settings/ProgramSettings.h"

inline TAppOptions OptionsUnlikeTheDesign()
{
    TAppOptions o;
    o.autoCheckUpdates = false;
    o.touchMode = 1;
    o.ribbonMode = 1;
    o.explorerMenu = false;
    o.askForSaveProfileOnClose = false;
    o.liveUpdate = false;
    o.driveKinds = {false, true, false, true};
    o.alternativeEditor = "/usr/bin/my editor";
    o.openFileStd = false;
    o.openFileAlternative = true;
    o.ansiCodePage = 1252;
    o.editorCommand = QStringLiteral("\"/opt/mein editor\" +%l:%c %f");
    return o;
}
