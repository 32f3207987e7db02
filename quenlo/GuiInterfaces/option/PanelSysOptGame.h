// The game page of the system options window: the social, over-head and
// others sub-panels behind three tabs, and the page's default button.
#pragma once

#include "HUDPanel.h"

class CHUDButton;
class CHUDRadioButton;
class PanelSysOptGame;
class PanelSysOptGameHead;
class PanelSysOptGameOthers;
class PanelSysOptGameSocial;

inline PanelSysOptGame* g_pPanelSysOptGame = nullptr;

class PanelSysOptGame : public CHUDPanel {
public:
    explicit PanelSysOptGame(CHUDContainer* parent);
    ~PanelSysOptGame() override;
    void Show(bool show) override;
    int OnCreate() override;
    int OnInitPanel() override;

    // All three sub-panels take the default store's values.
    void LoadDefaults();
    // The boxes into the stores, and the stores into their profiles.
    void Save();

    CHUDRadioButton* m_pRadSocial = nullptr;
    CHUDRadioButton* m_pRadHead = nullptr;
    CHUDRadioButton* m_pRadOther = nullptr;
    CHUDButton* m_pBtnDefault = nullptr;
    PanelSysOptGameSocial* m_pSocial = nullptr;
    PanelSysOptGameHead* m_pHead = nullptr;
    PanelSysOptGameOthers* m_pOthers = nullptr;

private:
    void SwitchSubPanel();
};
