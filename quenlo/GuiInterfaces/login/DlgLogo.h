// PLACEHOLDER for the partner logo window, under its real name: a plain dialog
// that its layout fills.
#pragma once

#include "HUDDialog.h"

class DlgLogo : public CHUDDialog {
public:
    DlgLogo() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
