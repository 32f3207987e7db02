// PLACEHOLDER for the partner login window, under its real name: a plain
// dialog that its layout fills, reached through the shell's pointer
// g_pDlgPellixLogin while it exists.
#pragma once

#include "HUDDialog.h"
#include "ShellPlaceholders.h"

class DlgPellixLogin : public CHUDDialog {
public:
    DlgPellixLogin() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgPellixLogin = this; }
    ~DlgPellixLogin() override
    {
        if (g_pDlgPellixLogin == this)
            g_pDlgPellixLogin = nullptr;
    }
};
