// PLACEHOLDER for the verification code window, under its real name: a plain dialog
// that its layout fills.
#pragma once

#include "HUDDialog.h"

class DlgVerifyCode : public CHUDDialog {
public:
    DlgVerifyCode() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
