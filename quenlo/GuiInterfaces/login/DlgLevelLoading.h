// PLACEHOLDER for the level-loading window, under its real name: a plain dialog
// that its layout fills.
#pragma once

#include "HUDDialog.h"

class DlgLevelLoading : public CHUDDialog {
public:
    DlgLevelLoading() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
