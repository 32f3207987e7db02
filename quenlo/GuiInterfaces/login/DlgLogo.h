// The partner sign-on's logo window: the login text sprite over the login
// screen while the partner's own login window is up.
#pragma once

#include "HUDDialog.h"

class CHUDPicture;

class DlgLogo : public CHUDDialog {
public:
    // The one logo window, null while there is none.
    static DlgLogo* Instance();

    explicit DlgLogo(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgLogo() override;

    int OnInitDialog() override;

    CHUDPicture* GetLogo() const { return m_pPicture_Logo; }

private:
    CHUDPicture* m_pPicture_Logo = nullptr;
};
