// The growth assistant's notifier: a small button shown when a new level
// opens growth texts while the assistant is closed; a click opens it.
#pragma once

#include "HUDDialog.h"

class CHUDButton;

class DlgGrowAssistNtfy : public CHUDDialog {
public:
    static constexpr const char* kSprite = "hud\\Sprite\\ICONSpr\\NewbieOnlineRewardIconSpr.spr";

    DlgGrowAssistNtfy();
    int OnInitDialog() override;
    CHUDButton* GetButton() const { return m_pBtn; }

private:
    CHUDButton* m_pBtn = nullptr;
};
