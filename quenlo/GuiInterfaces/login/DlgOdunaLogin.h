// PLACEHOLDER for the token login window, under its real name: a plain dialog
// that its layout fills.
#pragma once

#include "HUDDialog.h"

class DlgOdunaLogin : public CHUDDialog {
public:
    DlgOdunaLogin() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
