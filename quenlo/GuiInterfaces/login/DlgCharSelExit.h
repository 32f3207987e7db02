// PLACEHOLDER for the character selection's exit bar, under its real name: a plain dialog
// that its layout fills.
#pragma once

#include "HUDDialog.h"

class DlgCharSelExit : public CHUDDialog {
public:
    DlgCharSelExit() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
