// The small window beside the property dialog where the player chooses
// whether automatic battle picks up dropped items and which kinds. It keeps
// no state: its check boxes are the pick-up flag and the six filter bits of
// the battle settings, which the assistant tab writes in and reads out.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
struct AssistBattleSetting;

class DlgPickUpSetting;
inline DlgPickUpSetting* g_pDlgPickUpSetting = nullptr;

class DlgPickUpSetting : public CHUDDialog {
public:
    static constexpr int kFilterBoxes = 6;

    DlgPickUpSetting();
    ~DlgPickUpSetting() override;
    int OnInitDialog() override;
    void OnShow() override;

    void WriteSetting(const AssistBattleSetting& setting);
    void ReadSetting(AssistBattleSetting& setting) const;

    CHUDCheckBox* GetOpenBox() const { return m_pChkOpen; }
    // In filter-bit order: 1, 2, 4, 8, 16, 32.
    CHUDCheckBox* GetFilterBox(int index) const;
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }

private:
    CHUDCheckBox* m_pChkOpen = nullptr;
    CHUDCheckBox* m_pChkItem = nullptr;
    CHUDCheckBox* m_pChkEquip = nullptr;
    CHUDCheckBox* m_pChkDrug = nullptr;
    CHUDCheckBox* m_pChkTrump = nullptr;
    CHUDCheckBox* m_pChkUnknow = nullptr;
    CHUDCheckBox* m_pChkOther = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
};
