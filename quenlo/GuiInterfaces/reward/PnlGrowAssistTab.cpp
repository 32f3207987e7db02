/*
 * Finds the three controls of one growth assistant tab by their layout names and keeps them as
 * members for the getters in the header.
 */
#include "PnlGrowAssistTab.h"

#include "CharSelRecords.h"
#include "HUDButton.h"
#include "HUDPicture.h"

PnlGrowAssistTab::PnlGrowAssistTab(CHUDContainer* parent) : CHUDPanel(parent) {}

int PnlGrowAssistTab::OnInitPanel()
{
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pBtnOpen = dynamic_cast<CHUDButton*>(GetChildByName("DlgGrowAssist_Theme_BtnOpen")), "m_ui.m_pBtnOpen",
         __LINE__},
        {m_pPicSelect = dynamic_cast<CHUDPicture*>(GetChildByName("DlgGrowAssist_Theme_PicSelect")),
         "m_ui.m_pPicSelect", __LINE__},
        {m_pPicNew = dynamic_cast<CHUDPicture*>(GetChildByName("DlgGrowAssist_Theme_PicNew")), "m_ui.m_pPicNew",
         __LINE__},
    };
    // A failed cast leaves null in both the member and the table, so the first null entry names
    // the missing control.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGrowAssistTab", bind.line);
            return 0;
        }
    return 1;
}
