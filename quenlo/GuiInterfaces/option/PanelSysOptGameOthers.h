// The "others" sub-panel of the game page: the portrait's HP/MP figures,
// the shortcut lock, the guides, the power comparison and automatic XP.
#pragma once

#include "HUDPanel.h"

class CHUDCheckBox;
class GameOptionStore;
class PanelSysOptGameOthers;

inline PanelSysOptGameOthers* g_pPanelSysOptGameOthers = nullptr;

class PanelSysOptGameOthers : public CHUDPanel {
public:
    explicit PanelSysOptGameOthers(CHUDContainer* parent);
    ~PanelSysOptGameOthers() override;
    int OnInitPanel() override;

    // The prompt-guide box is left alone: it follows the character's store.
    void Load(const GameOptionStore& store);
    // The default store, and the default show-guides value.
    void LoadDefaults();
    void Save();
    void Apply();
    // The prompt-guide box takes the character's show-guides value (after a
    // character was chosen); nothing while the sub-panel does not exist.
    static void SyncShowGuideBox();

    CHUDCheckBox* m_pChkShowHMValue = nullptr;
    CHUDCheckBox* m_pChkScBarLookOn = nullptr;
    CHUDCheckBox* m_pChkPromptGuide = nullptr;
    CHUDCheckBox* m_pChkShowNewEquip = nullptr;
    CHUDCheckBox* m_pChkAutoActiveXP = nullptr;
};
