// PLACEHOLDER for the server list window, under its real name: a plain
// dialog that its layout fills, reached through its global pointer while it
// exists.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class DlgServerList;
inline DlgServerList* g_pDlgServerList = nullptr;

class DlgServerList : public CHUDDialog {
public:
    DlgServerList() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgServerList = this; }
    ~DlgServerList() override
    {
        if (g_pDlgServerList == this)
            g_pDlgServerList = nullptr;
    }
    // PLACEHOLDER: starts the download of the server list.
    void Refresh() { ++m_nRefreshes; }
    int32_t m_nRefreshes = 0;
};
