/*
 * Finds its button by name, gives it a sprite and a click handler that shows DlgGrowAssist and
 * then hides this window; a missing button is logged and makes OnInitDialog return 0.
 */
#include "DlgGrowAssistNtfy.h"

#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "HUDButton.h"

DlgGrowAssistNtfy::DlgGrowAssistNtfy() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

int DlgGrowAssistNtfy::OnInitDialog()
{
    m_pBtn = dynamic_cast<CHUDButton*>(GetChildByName("DlgGrowAssist_MiniBtn_Btn"));
    if (!m_pBtn) {
        LogLoadControlFailed("m_ui.m_pBtn", "DlgGrowAssistNtfy", __LINE__);
        return 0;
    }
    m_pBtn->SetSprite(kSprite);
    m_pBtn->ShowSprite(true);
    m_pBtn->AddEventHandler(this, 107, [this](CHUDMessage*) {
        ShowWorldDialog("DlgGrowAssist", true);
        Show(false);
    });
    return 1;
}
