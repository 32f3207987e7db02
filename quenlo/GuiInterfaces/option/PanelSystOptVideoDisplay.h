// The display sub-panel of the video page: resolution, colour depth,
// antialiasing and window mode (read by the render start-up at the next
// start) and which other players' models and partners are drawn.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDCheckBox;
class CHUDComboBox;
class PanelSystOptVideoDisplay;

// The sub-panel while it exists.
inline PanelSystOptVideoDisplay* g_pPanelSystOptVideoDisplay = nullptr;

class PanelSystOptVideoDisplay : public CHUDPanel {
public:
    explicit PanelSystOptVideoDisplay(CHUDContainer* parent);
    ~PanelSystOptVideoDisplay() override;
    int OnInitPanel() override;

    // prefix "Def" or "": the stored values into the controls.
    void Load(const char* prefix);
    // The controls into the file under the prefix; the file saved.
    void Save(const char* prefix);
    void Apply();
    // Whether a value that takes effect only at the next start differs
    // from the stored one.
    bool NeedsRestart() const;
    bool AnyModelShown() const;
    void SetPlayerModelsDraw(bool draw);

    // The model mask as saved (the checked states) and as applied (the
    // checked and enabled boxes).
    int32_t GetSavedMask() const;
    int32_t GetAppliedMask() const;

    CHUDComboBox* m_pCbxDefinition = nullptr;
    CHUDComboBox* m_pCbxColor = nullptr;
    CHUDComboBox* m_pCbxAntialiasing = nullptr;
    CHUDCheckBox* m_pChkPlayerModels = nullptr;
    CHUDCheckBox* m_pChkAlliance = nullptr;
    CHUDCheckBox* m_pChkParty = nullptr;
    CHUDCheckBox* m_pChkGuild = nullptr;
    CHUDCheckBox* m_pChkOthers = nullptr;
    CHUDCheckBox* m_pChkPartner = nullptr;
    CHUDCheckBox* m_pChkWindowed = nullptr;

private:
    void UpdateEnabling();
    void FillCombo(CHUDComboBox* combo, const char* list);
};
