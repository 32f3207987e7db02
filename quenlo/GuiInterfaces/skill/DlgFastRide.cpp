/*
 * Keeps one slot showing the bag item whose template the server last announced for quick riding,
 * and uses that item on a click. The template id is the lasting state; the slot's object is
 * rebuilt from it when a bag slot empties or the shown item's place takes part in a swap. A drag
 * spans two windows: a press on the slot starts it and captures the mouse, after which the
 * dialog's own mouse overrides move the window and end the drag.
 */
#include "DlgFastRide.h"

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgAction.h"
#include "DlgPackage.h"
#include "DlgProperty.h"
#include "HUDInput.h"
#include "HUDSlot.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "PackEquipSwapNotice.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr uint32_t kRideBag = 2;
constexpr int32_t kRideSlotClick = 127;
constexpr int32_t kRideSlotLeftDown = 7;
constexpr int32_t kRideSlotLeftUp = 8;
constexpr uint32_t kRideMessageItemStopsAutoFight = 17501;

const uint32_t kRideRideEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_NOTIFY_FAST_RIDE,
                                INLMSG_PACK_EQUIP_POS_CHANGE_SWAP};

// Null for an empty slot or an object of another kind, so a non-null result can be read as an item
// without further checks.
const CItemSlotObject* RideShownItem(const CHUDSlot* slot)
{
    const CSlotObject* object = slot ? slot->GetObject() : nullptr;
    return object && object->GetKind() == kSlotItem ? static_cast<const CItemSlotObject*>(object) : nullptr;
}

} // namespace

DlgFastRide::DlgFastRide() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgFastRide, this);
    Datalayer* events = Datalayer::GetInstance();
    // The destructor walks the same table to unregister, so a new event needs an entry there and a
    // case in OnGameEvent.
    for (uint32_t eventId : kRideRideEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgFastRide::OnGameEvent));
}

DlgFastRide::~DlgFastRide()
{
    if (g_pDlgFastRide == this)
        g_pDlgFastRide = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRideRideEvents)
            events->Unregister(eventId, this);
}

int DlgFastRide::OnInitDialog()
{
    m_pSlot = dynamic_cast<CHUDSlot*>(FindChildByName("DlgRide_Slot"));
    if (!m_pSlot) {
        LogLoadControlFailed("m_ui.m_pSlot", "GuiInterfaces\\DlgFastRide", __LINE__);
        return 0;
    }
    m_pSlot->SetTag(kSlotKind);
    m_pSlot->Enable(true);
    m_pSlot->EnableDrag(false);
    m_pSlot->AddEventHandler(this, kRideSlotClick, [this](CHUDMessage*) { UseMount(); });
    m_pSlot->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { UseMount(); });
    m_pSlot->AddEventHandler(this, kRideSlotLeftDown, [this](CHUDMessage*) {
        const HUD_POSITION cursor = GetHUDCursorPos();
        const HUD_POSITION own = GetPos();
        // The grab offset stops the window from jumping to the cursor: a press at (210, 95) on a
        // window at (200, 80) stores (10, 15), and OnMouseMove subtracts it from each new cursor
        // position.
        m_DragOffset = HUD_POSITION(cursor.x - own.x, cursor.y - own.y);
        m_bDragging = true;
        // The dialog takes the mouse so that it sees the moves of the drag.
        GetWindowManager()->SetCapture(this);
    });
    m_pSlot->AddEventHandler(this, kRideSlotLeftUp, [this](CHUDMessage*) { EndDrag(); });
    if (CHUDWindow* prompt = FindWorldDialog("DlgSystem_Prompt")) {
        const HUD_POSITION at = prompt->GetPos();
        // The right edge meets the prompt's left edge: a prompt at x 600 and a width of 50 give x
        // 550. Without the prompt the position stays as it was.
        SetPos(HUD_POSITION(at.x - GetRect().width, at.y));
    }
    return 1;
}

void DlgFastRide::OnMouseMove(CHUDMouseMessage* message)
{
    if (m_bDragging && IsLButtonDown()) {
        const HUD_POSITION cursor = GetHUDCursorPos();
        SetPos(HUD_POSITION(cursor.x - m_DragOffset.x, cursor.y - m_DragOffset.y));
        return;
    }
    CHUDDialog::OnMouseMove(message);
}

void DlgFastRide::OnLButtonUp(CHUDMouseMessage* message)
{
    if (m_bDragging) {
        EndDrag();
        return;
    }
    CHUDDialog::OnLButtonUp(message);
}

void DlgFastRide::EndDrag()
{
    // The slot's release handler and OnLButtonUp both lead here; the flag lets the capture be
    // released once per drag.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    GetWindowManager()->ReleaseCapture();
}

bool DlgFastRide::HasMount() const
{
    return m_pSlot && m_pSlot->GetObject();
}

void DlgFastRide::UseMount()
{
    const CItemSlotObject* shown = RideShownItem(m_pSlot);
    if (!shown || !g_pItemDAO)
        return;
    // The shown object supplies just the template id. The item itself is looked up afresh, so the
    // use acts on what the bag holds now.
    const uint32_t templateId = uint32_t(shown->GetID());
    const ITEM_INSTANCE* item = g_pItemDAO->FindItemByTemplate(kRideBag, templateId, 0);
    if (!item || !g_pDlgPackage || !g_pDlgPackage->UseItemEntry(item))
        return;
    // Reached only after the package window accepted the use; a refused item leaves auto battle
    // running.
    if (g_pDlgProperty && g_pDlgProperty->IsAutoFighting() && g_pDlgProperty->IsItemInterruptingAutoFight(templateId)) {
        g_pDlgProperty->SetAutoFight(false);
        CSystemMessage::GetInstance()->ShowById(kRideMessageItemStopsAutoFight);
    }
}

void DlgFastRide::ClearSlot()
{
    if (m_pSlot)
        m_pSlot->SetObject(nullptr);
}

// A failure before SetObject leaves the slot's old content in place, so a caller that must not
// show a stale item calls ClearSlot first.
void DlgFastRide::ResolveMount(uint32_t templateId)
{
    const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->FindItemByTemplate(kRideBag, templateId, 0) : nullptr;
    if (!item || !m_pSlot)
        return;
    CItemSlotObject* object = CreateItemSlotObject(item, 1);
    if (!object)
        return;
    m_pSlot->SetObject(object);
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    if (data && g_pDlgAction)
        g_pDlgAction->SetActionIcon(data->iIconID);
}

void DlgFastRide::ReResolve()
{
    // -1 stands for no mount announced since construction or the last logout.
    if (m_nMountTemplateId != -1)
        ResolveMount(uint32_t(m_nMountTemplateId));
}

uint32_t DlgFastRide::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        ClearSlot();
        m_nMountTemplateId = -1;
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE: {
        if (!reader)
            return 1;
        const uint32_t container = reader->ReadBits(32);
        const uint32_t slot = reader->ReadBits(32);
        // An emptied bag slot may have held the mount. The slot is cleared, then filled again if
        // the bag has another item of the same template.
        if (container == kRideBag && g_pItemDAO && !g_pItemDAO->GetItem(container, slot)) {
            ClearSlot();
            ReResolve();
        }
        return 1;
    }
    case INLMSG_NOTIFY_FAST_RIDE:
        if (!reader)
            return 1;
        // Stored even when the bag lacks the item at this moment, so that a later ReResolve can
        // still find it.
        m_nMountTemplateId = int32_t(reader->ReadBits(32));
        ResolveMount(uint32_t(m_nMountTemplateId));
        return 1;
    case INLMSG_PACK_EQUIP_POS_CHANGE_SWAP: {
        PackEquipSwapNotice notice;
        const CItemSlotObject* shown = RideShownItem(m_pSlot);
        if (!notice.Read(reader) || !shown || notice.nTargetContainer != kRideBag || shown->GetContainer() != kRideBag)
            return 1;
        // The shown object carries its item's bag place; a swap touching that place at either end
        // makes it stale.
        if (notice.nBagSlot == shown->GetSlot() || notice.nTargetSlot == shown->GetSlot())
            ReResolve();
        return 1;
    }
    default:
        return 0;
    }
}
