/*
 * Translates between the check boxes and the pick-up fields of the battle settings. WriteSetting
 * puts a record into the boxes and ReadSetting collects it again; both do nothing until
 * OnInitDialog has found the open box. A check event on any box makes the property dialog save the
 * assistant settings.
 */
#include "DlgPickUpSetting.h"

#include "AssistBattle.h"
#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "PanelPropertyAssistant.h"

namespace {

constexpr int32_t kPickUpEventClick = 107;
constexpr int32_t kPickUpEventCheck = 109;
// Indexed in step with GetFilterBox, so the two orders must change together.
constexpr uint32_t kPickUpFilterBits[DlgPickUpSetting::kFilterBoxes] = {1, 2, 4, 8, 16, 32};

bool PickUpChecked(const CHUDCheckBox* box)
{
    return box && box->GetCheck() != 0;
}

} // namespace

DlgPickUpSetting::DlgPickUpSetting() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPickUpSetting, this);
}

DlgPickUpSetting::~DlgPickUpSetting()
{
    // Leaves the global alone if another instance has claimed it.
    if (g_pDlgPickUpSetting == this)
        g_pDlgPickUpSetting = nullptr;
}

int DlgPickUpSetting::OnInitDialog()
{
    // Each row pairs a member with its control and records its own source line, so the failure log
    // names the row that did not load.
    const struct {
        CHUDCheckBox** member;
        const char* control;
        const char* name;
        int line;
    } boxes[] = {
        {&m_pChkOpen, "DlgAutoPickUp_ChkOpen", "m_pChkOpen", __LINE__},
        {&m_pChkItem, "DlgAutoPickUp_ChkItem", "m_pChkItem", __LINE__},
        {&m_pChkEquip, "DlgAutoPickUp_ChkEquip", "m_pChkEquip", __LINE__},
        {&m_pChkDrug, "DlgAutoPickUp_ChkDrug", "m_pChkDrug", __LINE__},
        {&m_pChkTrump, "DlgAutoPickUp_ChkTrump", "m_pChkTrump", __LINE__},
        {&m_pChkUnknow, "DlgAutoPickUp_ChkUnknow", "m_pChkUnknow", __LINE__},
        {&m_pChkOther, "DlgAutoPickUp_ChkOther", "m_pChkOther", __LINE__},
    };
    // The first control that is absent or not a check box ends the setup with 0.
    for (const auto& box : boxes) {
        *box.member = dynamic_cast<CHUDCheckBox*>(GetChildByName(box.control));
        if (!*box.member) {
            LogLoadControlFailed(box.name, "GuiInterfaces\\DlgPickUpSetting", box.line);
            return 0;
        }
        // A change takes effect and is stored at once.
        (*box.member)->AddEventHandler(this, kPickUpEventCheck, [](CHUDMessage*) {
            if (g_pDlgProperty)
                g_pDlgProperty->SaveAssistSettings();
        });
    }
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgAutoPickUp_BtnClose"));
    if (!m_pBtnClose) {
        LogLoadControlFailed("m_pBtnClose", "GuiInterfaces\\DlgPickUpSetting", __LINE__);
        return 0;
    }
    m_pBtnClose->AddEventHandler(this, kPickUpEventClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgPickUpSetting::OnShow()
{
    CHUDDialog::OnShow();
    // Docked to the property dialog's right edge.
    if (g_pDlgProperty) {
        const HUD_RECT& rect = g_pDlgProperty->GetRect();
        SetPos(HUD_POSITION(rect.x + rect.width, rect.y));
    }
}

CHUDCheckBox* DlgPickUpSetting::GetFilterBox(int index) const
{
    // This order follows the filter bits, not the member declarations: the drug box is index 1
    // (bit 2) and the equipment box index 2 (bit 4).
    CHUDCheckBox* const boxes[kFilterBoxes] = {m_pChkItem, m_pChkDrug, m_pChkEquip, m_pChkTrump, m_pChkUnknow,
                                               m_pChkOther};
    return index >= 0 && index < kFilterBoxes ? boxes[index] : nullptr;
}

void DlgPickUpSetting::WriteSetting(const AssistBattleSetting& setting)
{
    if (!m_pChkOpen)
        return;
    m_pChkOpen->SetCheck(setting.byPickUp != 0);
    for (int i = 0; i < kFilterBoxes; ++i)
        GetFilterBox(i)->SetCheck((setting.nPickupFilter & kPickUpFilterBits[i]) != 0);
}

void DlgPickUpSetting::ReadSetting(AssistBattleSetting& setting) const
{
    if (!m_pChkOpen)
        return;
    setting.byPickUp = PickUpChecked(m_pChkOpen);
    // Starts from the full set and takes off each cleared box: clearing the first and third
    // removes 1 + 4 = 5. Subtraction works as bit clearing only because kAllPickupBits holds all
    // six bits and each is taken off at most once.
    uint32_t filter = AssistBattleSetting::kAllPickupBits;
    for (int i = 0; i < kFilterBoxes; ++i)
        if (!PickUpChecked(GetFilterBox(i)))
            filter -= kPickUpFilterBits[i];
    setting.nPickupFilter = filter;
}
