/*
 * Finds the row's slots by consecutive ids and connects their events to the shortcut bar. The row
 * does not judge a drop alone: it checks the payload type, asks the bar and writes the answer back
 * into the drag message. Each handler looks up the bar when it runs, so the row also copes with
 * there being none.
 */
#include "PanelShortcutRow.h"

#include <type_traits>
#include <typeinfo>

#include "DlgShortcutBar.h"
#include "HUDControlFactory.h"
#include "HUDDialog.h"
#include "HUDMessage.h"
#include "HUDSlot.h"

namespace {

constexpr int32_t kRowDragQuery = 1;
constexpr int32_t kRowDragEnd = 3;
constexpr uint32_t kRowDragAccepted = 1;
constexpr uint32_t kRowDragFinished = 2;

} // namespace

PanelShortcutRow::PanelShortcutRow(CHUDDialog* parent) : CHUDPanel(parent) {}

int PanelShortcutRow::OnInitPanel()
{
    for (int32_t i = 0; i < kSlots; ++i) {
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(FindChildByID(kFirstSlotId + i));
        if (!m_pSlots[i])
            return 0;
    }
    for (CHUDSlot* slot : m_pSlots) {
        slot->SetWindowData(uint32_t(DlgShortcutBar::kSlotKind));
        slot->SetSlotKind(DlgShortcutBar::kSlotKind);
        slot->AddEventHandler(this, kSlotEventRightClick, [slot](CHUDMessage*) {
            if (g_pDlgShortcutBar)
                g_pDlgShortcutBar->OnSlotRightClick(slot);
        });
        // Without a payload, with one of another id than slot drag data, or without a bar, the
        // answer is 0.
        slot->AddEventHandler(this, kRowDragQuery, [slot](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            const CHUDDragData* payload = drag->GetDragData();
            const bool slotPayload = payload && payload->GetPayloadID() == CSlotDragData().GetPayloadID();
            const bool accepted =
                slotPayload && g_pDlgShortcutBar && g_pDlgShortcutBar->CanDropOn(slot, drag->GetTarget());
            drag->SetResultFlags(kRowDragAccepted, accepted ? 1 : 0);
        });
        slot->AddEventHandler(this, kRowDragEnd, [slot](CHUDMessage* message) {
            auto* finish = static_cast<CHUDNotifyMessage*>(message);
            if (g_pDlgShortcutBar)
                g_pDlgShortcutBar->OnDragEnd(slot, finish->GetObject<CHUDWindow>(2));
            // Set even when there is no bar to take the drag.
            finish->SetFinishFlags(kRowDragFinished, 1);
        });
    }
    return 1;
}

bool PanelShortcutRow::DrawsNothingWhileHidden() const
{
    // The member pointer has this type only while the row declares no Render of its own; an
    // override would make it a PanelShortcutRow member and stop the build.
    static_assert(std::is_same_v<decltype(&PanelShortcutRow::Render), int (CHUDPanel::*)(CHUDRenderMessage*)>,
                  "the row keeps the panel's draw");
    // A derived class could draw differently, so only the exact type answers true.
    return typeid(*this) == typeid(PanelShortcutRow);
}

CHUDSlot* PanelShortcutRow::GetSlot(int32_t index) const
{
    return index >= 0 && index < kSlots ? m_pSlots[index] : nullptr;
}
