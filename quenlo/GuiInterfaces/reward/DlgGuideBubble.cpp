/*
 * Binds three child controls by name and hides them, so that nothing of the prompt shows after
 * initialisation.
 */
#include "DlgGuideBubble.h"

#include "CharSelRecords.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDPicture.h"

DlgGuideBubble::DlgGuideBubble() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

int DlgGuideBubble::OnInitDialog()
{
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pFrmTips = dynamic_cast<CHUDFrame*>(GetChildByName("DlgOLReward_FrmMiniMapBtnHelpTips")), "m_ui.m_pFrmTips",
         __LINE__},
        {m_pLblTips = dynamic_cast<CHUDLabel*>(GetChildByName("DlgOLReward_LblMiniMapBtnHelpTips")), "m_ui.m_pLblTips",
         __LINE__},
        {m_pPicTips = dynamic_cast<CHUDPicture*>(GetChildByName("DlgOLReward_PicMiniMapBtnHelpTips")),
         "m_ui.m_pPicTips", __LINE__},
    };
    // The casts have already run, so a null here means missing or of another type. The loop stops
    // at the first null: without the label, the frame is hidden but the picture isn't.
    for (const auto& bind : binds) {
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgGuideBubble", bind.line);
            return 0;
        }
        bind.window->Show(false);
    }
    return 1;
}
