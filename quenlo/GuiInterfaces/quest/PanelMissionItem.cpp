/*
 * Implements a list row made of a check box, a label and a button, built from whichever layout the
 * caller names. The loader creates the row, loads that layout and only then connects the row's
 * show and hide events to the root interface. Mouse input goes through the plain container
 * handling, and setting the text also resizes the row.
 */
#include "PanelMissionItem.h"

#include "CharSelRecords.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "RichTextBuilder.h"

namespace {

constexpr int32_t kMissionItemEventShown = 105;
constexpr int32_t kMissionItemEventHidden = 106;

} // namespace

PanelMissionItem::PanelMissionItem(CHUDContainer* parent) : CHUDPanel(parent) {}

PanelMissionItem::~PanelMissionItem() = default;

// The row passes the pointer on to the control under it, as any container.
void PanelMissionItem::OnLButtonDown(CHUDMouseMessage* message) { CHUDContainer::OnLButtonDown(message); }
void PanelMissionItem::OnLButtonUp(CHUDMouseMessage* message) { CHUDContainer::OnLButtonUp(message); }
void PanelMissionItem::OnMouseEnter(CHUDMouseMessage* message) { CHUDContainer::OnMouseEnter(message); }

int PanelMissionItem::OnInitPanel()
{
    // All three controls are required under these names in every layout passed to the loader; the
    // first one missing ends initialisation with 0.
    m_pChk = dynamic_cast<CHUDCheckBox*>(FindChildByName("Pnl_Chk"));
    if (!m_pChk)
        return 0;
    m_pLbl = dynamic_cast<CHUDLabel*>(FindChildByName("Pnl_Lbl"));
    if (!m_pLbl)
        return 0;
    m_pBtnJoinRecruit = dynamic_cast<CHUDButton*>(FindChildByName("Pnl_BtnJoinRecruit"));
    if (!m_pBtnJoinRecruit) {
        LogLoadControlFailed("m_pBtnJoinRecruit", "PanelMissionItem", __LINE__);
        return 0;
    }
    return 1;
}

void PanelMissionItem::SetText(const std::u16string& text)
{
    // Without a bound label the text is dropped, not kept for later.
    if (m_pLbl)
        ResizeToLabelText(this, m_pLbl, text);
}

PanelMissionItem* LoadPanelMissionItem(CHUDContainer* parent, const char* layout)
{
    if (!parent)
        return nullptr;
    auto* row = new PanelMissionItem(parent);
    if (!GetFactoryMgr()->LoadPanelLayout(row, layout)) {
        // A failed load may leave the row inside or outside the parent's children. Asking first
        // ensures it is released by one route only, never by both.
        if (parent->HasChild(row))
            parent->DeleteChild(row);
        else
            delete row;
        return nullptr;
    }
    // The handlers keep a plain pointer to the root interface, so it must outlive the row's
    // events.
    CHUDInterface* root = CHUDInterface::GetInstance();
    row->AddEventHandler(root->GetEventSink(), kMissionItemEventShown,
                         [root](CHUDMessage* message) { root->OnPanelShown(message); });
    row->AddEventHandler(root->GetEventSink(), kMissionItemEventHidden,
                         [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return row;
}
