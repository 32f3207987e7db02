// CHUDPasswordEditBox: the masked edit box (window type 28). It shows one
// asterisk per character while its text keeps the typed characters for its
// callers; it never copies or cuts, and its text storage is wiped whenever it
// is replaced or the box goes, so no stale copy of the secret stays behind.
#pragma once

#include "HUDEditBox.h"

constexpr int32_t kHUDTypePasswordEditBox = 28;

class CHUDPasswordEditBox : public CHUDEditBox {
public:
    CHUDPasswordEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDPasswordEditBox() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    void SetDisplayText(const char16_t* text, int32_t length) override;
    int Copy() override;
    int Cut() override;
};
