/*
 * Looks up the row's six buttons by control name at load, sends their clicks to the target dialog
 * as menu items, and later switches their enabled state on request.
 */
#include "PanelTargetBtn.h"

#include "CharSelRecords.h"
#include "DlgTarget.h"
#include "HUDButton.h"
#include "HUDDialog.h"

namespace {

constexpr int32_t kTargetBtnButtonClick = 107;

struct TargetBtnTargetButton {
    const char* control;
    const char* member;
};

// Kept in EButton order, because one index picks the row here, the pointer in m_pButtons and the
// entry of kMenuItems. Row 4, for instance, is the view button and runs item 7.
const TargetBtnTargetButton kTargetBtnTargetButtons[PanelTargetBtn::kButtonCount] = {
    {"DlgTarget_Btn_BtnMakeTeam", "m_ui.m_pBtnMakeTeam"}, {"DlgTarget_Btn_BtnTrade", "m_ui.m_pBtnTrade"},
    {"DlgTarget_Btn_BtnFriend", "m_ui.m_pBtnFriend"},     {"DlgTarget_Btn_BtnFollow", "m_ui.m_pBtnFollow"},
    {"DlgTarget_Btn_BtnWatching", "m_ui.m_pBtnWatching"}, {"DlgTarget_Btn_BtnPk", "m_ui.m_pBtnPk"},
};

} // namespace

PanelTargetBtn::PanelTargetBtn(CHUDDialog* parent) : CHUDPanel(parent) {}

int PanelTargetBtn::OnInitPanel()
{
    for (int32_t i = 0; i < kButtonCount; ++i) {
        m_pButtons[i] = dynamic_cast<CHUDButton*>(FindChildByName(kTargetBtnTargetButtons[i].control));
        if (!m_pButtons[i]) {
            LogLoadControlFailed(kTargetBtnTargetButtons[i].member, "GuiInterfaces\\PanelTargetBtn", __LINE__);
            return 0;
        }
    }
    // Handlers are attached only once every control was found, so a failed load leaves none
    // behind.
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const int32_t item = kMenuItems[i];
        m_pButtons[i]->AddEventHandler(this, kTargetBtnButtonClick, [item](CHUDMessage*) {
            if (g_pDlgTarget)
                g_pDlgTarget->RunMenuItem(item);
        });
    }
    return 1;
}

void PanelTargetBtn::EnableButtons(bool enable)
{
    // Relies on the first four enumerators being consecutive, 0 to 3.
    for (int32_t i = kMakeTeam; i <= kFollow; ++i)
        if (m_pButtons[i])
            m_pButtons[i]->Enable(enable);
    if (m_pButtons[kWatching])
        m_pButtons[kWatching]->Enable(true);
}

CHUDButton* PanelTargetBtn::GetButton(int32_t index) const
{
    return index >= 0 && index < kButtonCount ? m_pButtons[index] : nullptr;
}
