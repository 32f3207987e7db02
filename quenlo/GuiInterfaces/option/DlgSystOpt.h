// The system options window: the video, audio and game pages behind four
// tabs. The controls hold the pending values; Apply (or OK, or Enter)
// stores and applies them, and every showing and hiding reloads the pages
// from the stores, so that closing without applying discards the changes.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRadioButton;
class DlgSystOpt;
class IMessageReader;
class PanelSysOptGame;
class PanelSystOptAudio;
class PanelSystOptVideo;

inline DlgSystOpt* g_pDlgSystOpt = nullptr;

class DlgSystOpt : public CHUDDialog {
public:
    DlgSystOpt();
    ~DlgSystOpt() override;
    void Show(bool show) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnCreate() override;
    int OnInitDialog() override;

    void Apply();
    void RestoreDefaults();
    // The guide label window's "show no more guides": the game option is
    // turned off and saved, and the guide system disabled.
    static void DisableShowGuide(DlgSystOpt* window);

    CHUDRadioButton* m_pRadVideo = nullptr;
    CHUDRadioButton* m_pRadAudio = nullptr;
    CHUDRadioButton* m_pRadGame = nullptr;
    CHUDRadioButton* m_pRadButton = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnDefault = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDButton* m_pBtnApply = nullptr;
    PanelSystOptVideo* m_pVideo = nullptr;
    PanelSystOptAudio* m_pAudio = nullptr;
    PanelSysOptGame* m_pGame = nullptr;

private:
    void SwitchPage();
    void ShowHelp();
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* message);
};
