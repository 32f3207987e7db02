// The social sub-panel of the game page: trade and team invitations and
// the chat bubbles.
#pragma once

#include "HUDPanel.h"

class CHUDCheckBox;
class GameOptionStore;
class PanelSysOptGameSocial;

inline PanelSysOptGameSocial* g_pPanelSysOptGameSocial = nullptr;

class PanelSysOptGameSocial : public CHUDPanel {
public:
    explicit PanelSysOptGameSocial(CHUDContainer* parent);
    ~PanelSysOptGameSocial() override;
    int OnInitPanel() override;

    void Load(const GameOptionStore& store);
    void LoadDefaults();
    void Save();
    void Apply();

    CHUDCheckBox* m_pChkRejectTrade = nullptr;
    CHUDCheckBox* m_pChkRejectTeam = nullptr;
    CHUDCheckBox* m_pChkAutoAcceptTeam = nullptr;
    CHUDCheckBox* m_pChkBubble = nullptr;
    CHUDCheckBox* m_pChkTeamBubble = nullptr;
};
