// PLACEHOLDERS, under their real names, for what the GUI root and the
// screens call of managers built later: the learner and
// NPC-talk managers that PostInitHUD starts. Each does the least its
// callers rely on.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CHUDWindow;

// The managers that only register their Datalayer handlers.
class CLearnerDlgMgr {
public:
    static bool Init() { return true; }
};
class CNpcTalkHandler {
public:
    static bool Init() { return true; }
};
