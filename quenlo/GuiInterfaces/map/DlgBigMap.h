// PLACEHOLDER for the big map window, under its real name: a plain dialog
// that its layout fills.
#pragma once

#include "HUDDialog.h"

class DlgBigMap : public CHUDDialog {
public:
    DlgBigMap() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
