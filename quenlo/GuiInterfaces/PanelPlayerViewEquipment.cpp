/*
 * Passes the viewed character's model to a preview child found by name, and tells its host whether
 * there is a character to show.
 */
#include "PanelPlayerViewEquipment.h"

#include "CharRecords.h"
#include "HUDDialog.h"
#include "HUDModelPicture.h"
#include "PlayerViewSpec.h"
#include "SpecPointers.h"

PanelPlayerViewEquipment::PanelPlayerViewEquipment(CHUDDialog* parent) : CHUDPanel(parent) {}

int PanelPlayerViewEquipment::OnInitPanel()
{
    m_pPreview = dynamic_cast<CHUDModelPicture*>(FindChildByName("DlgPlayerView_Equipment_MpicPreview"));
    return 1;
}

bool PanelPlayerViewEquipment::Refresh()
{
    return g_pPlayerViewSpec && g_pPlayerViewSpec->GetViewedCharInfo().nObjectId != 0;
}

void PanelPlayerViewEquipment::SetModel(HOBJECT object)
{
    // Kept even when the preview was not found, so GetModel still answers.
    m_hModel = object;
    if (m_pPreview)
        m_pPreview->SetModel(object, true);
}
