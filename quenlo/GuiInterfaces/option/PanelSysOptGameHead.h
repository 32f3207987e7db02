// The over-head sub-panel of the game page: which name plates and HP bars
// are shown over heads.
#pragma once

#include "HUDPanel.h"

class CHUDCheckBox;
class GameOptionStore;
class PanelSysOptGameHead;

inline PanelSysOptGameHead* g_pPanelSysOptGameHead = nullptr;

class PanelSysOptGameHead : public CHUDPanel {
public:
    explicit PanelSysOptGameHead(CHUDContainer* parent);
    ~PanelSysOptGameHead() override;
    int OnInitPanel() override;

    void Load(const GameOptionStore& store);
    void LoadDefaults();
    // The boxes into the account store (memory only).
    void Save();
    void Apply();
    bool IsOtherPlayersChecked() const;
    void SetOtherPlayers(bool shown);

    CHUDCheckBox* m_pChkSelf = nullptr;
    CHUDCheckBox* m_pChkOtherPlayers = nullptr;
    CHUDCheckBox* m_pChkNPC = nullptr;
    CHUDCheckBox* m_pChkDropItem = nullptr;
    CHUDCheckBox* m_pChkHP = nullptr;
    CHUDCheckBox* m_pChkPlayerHP = nullptr;
    CHUDCheckBox* m_pChkNPCHP = nullptr;

private:
    void UpdateHPBoxes();
};
