// PLACEHOLDERS, under their real names, for what the GUI root and the
// screens call of managers built later: the learner manager that
// PostInitHUD starts. Each does the least its
// callers rely on.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CHUDWindow;

// The manager that only registers its Datalayer handlers.
class CLearnerDlgMgr {
public:
    static bool Init() { return true; }
};
