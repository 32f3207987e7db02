// The login screen's exit bar, shown with the login window and the
// character windows: back to the server list (logging out of the server) or
// quit the game after a Yes/No question. Made from "DlgChar_SelExit.xml";
// one instance while it exists.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;

class DlgCharSelExit : public CHUDDialog {
public:
    // Made by LoadUi: no parent, window id -1, the layout gives the rest.
    DlgCharSelExit() : DlgCharSelExit(nullptr, -1, HUD_RECT()) {}
    DlgCharSelExit(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~DlgCharSelExit() override;
    static DlgCharSelExit* Instance();

    // Fails, without a log line, when one of the three buttons is missing.
    int OnInitDialog() override;

    // Shows and enables the bar with its server and exit buttons.
    void ShowAndEnable();

    CHUDButton* GetThreadButton() const { return m_pBtnThread; }
    CHUDButton* GetServerButton() const { return m_pBtnServer; }
    CHUDButton* GetExitButton() const { return m_pBtnExit; }

private:
    void OnServerClicked();

    CHUDButton* m_pBtnThread = nullptr;
    CHUDButton* m_pBtnServer = nullptr;
    CHUDButton* m_pBtnExit = nullptr;
};
