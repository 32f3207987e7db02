// PLACEHOLDER for the login window (account and password), under its real
// name: a plain dialog that its layout fills, reached by the script
// functions through Instance() while it exists.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class DlgLogin : public CHUDDialog {
public:
    DlgLogin() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgLogin() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    // The window while it exists, else null.
    static DlgLogin*& Instance()
    {
        static DlgLogin* window = nullptr;
        return window;
    }
    // PLACEHOLDER: checks the account and password and sends the login
    // request; 1 when it was sent.
    int32_t TryLogin()
    {
        ++m_nTries;
        return m_nTryAnswer;
    }
    int32_t m_nTries = 0;
    int32_t m_nTryAnswer = 0;
};
