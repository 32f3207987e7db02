// PLACEHOLDER for the character rotation window, under its real name: a
// plain dialog that its layout fills, reached by the script functions
// through Instance() while it exists.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class DlgCharRotate : public CHUDDialog {
public:
    DlgCharRotate() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgCharRotate() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    // The window while it exists, else null.
    static DlgCharRotate*& Instance()
    {
        static DlgCharRotate* window = nullptr;
        return window;
    }
    // PLACEHOLDER: turns the preview model back to no rotation.
    void ResetRotation() { ++m_nResets; }
    int32_t m_nResets = 0;
};
