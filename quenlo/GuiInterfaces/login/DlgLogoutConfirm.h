// The quit-to-desktop countdown the system menu opens once the server has
// accepted the logout: two countdown labels running on one time value, a
// quit button that leaves at once and a cancel button that asks the server
// to keep the player in the game. Made from "DlgQuit.xml" by the system
// menu on first need and kept.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDTimerLabel;

class DlgLogoutConfirm : public CHUDDialog {
public:
    // Made by LoadUi: no parent, window id -1, the layout gives the rest.
    DlgLogoutConfirm() : DlgLogoutConfirm(nullptr, -1, HUD_RECT()) {}
    DlgLogoutConfirm(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~DlgLogoutConfirm() override;

    // Binds the two buttons and the two labels; a missing one is logged and
    // fails the load.
    int OnInitDialog() override;

    // The caption and the two labels' formats: each label shows its format
    // with the remaining time in place of the format's "%s".
    void SetTexts(const std::u16string& caption, const std::u16string& format1, const std::u16string& format2);
    // Starts both labels counting down from the given seconds.
    void SetCountdown(uint32_t seconds);

    CHUDButton* GetQuitButton() const { return m_pBtnQuit; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }
    CHUDTimerLabel* GetLabel1() const { return m_pLbl1; }
    CHUDTimerLabel* GetLabel2() const { return m_pLbl2; }

private:
    void OnQuitClicked();
    void OnCancelClicked();

    CHUDButton* m_pBtnQuit = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDTimerLabel* m_pLbl1 = nullptr;
    CHUDTimerLabel* m_pLbl2 = nullptr;
};
