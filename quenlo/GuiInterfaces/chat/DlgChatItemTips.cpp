/*
 * Turns the record of a chat item link into a row of tip panels. ShowItem keeps its own copy of
 * the record, fills panel 0 from it and, when that yields a template id, lets FillEquipped fill
 * the following panels with what the player wears in the same slot. Layout then places the visible
 * panels and fits the window around them. The stored kind and record let an item update rebuild
 * the comparison later, when the caller's buffer may be gone. Outside callers reach the window
 * through a file-wide pointer, which the destructor clears.
 */
#include "DlgChatItemTips.h"

#include <algorithm>
#include <cstring>

#include "ChatItemTipPanel.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "iltmessage.h"
#include "ItemHelpers.h"
#include "ItemHints.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

DlgChatItemTips* g_pDlgChatItemTips = nullptr;

constexpr int32_t kEventClick = 107;
constexpr size_t kTalismanBytes = 132;
constexpr size_t kPartnerBytes = 140;

// Copies the entry out instead of casting the pointer, because a byte buffer need not be aligned
// for the struct. The record must hold at least the 236 bytes of an entry.
ITEM_INSTANCE EntryOf(const uint8_t* record)
{
    ITEM_INSTANCE entry;
    std::memcpy(static_cast<void*>(&entry), record, sizeof(entry));
    return entry;
}

} // namespace

uint32_t ChatItemTemplateId(int32_t kind, const uint8_t* record)
{
    // Kind 4 keeps its own data behind the 236-byte entry, kind 5 starts with its goods data at
    // offset 0, and the other kinds take the id from the leading entry.
    switch (kind) {
    case 4:
        return SaleAgentView{record + DlgChatItemTips::kEntryBytes}.TemplateId();
    case 5:
        return GoodsView{record}.TemplateId();
    default:
        return EntryOf(record).nTemplateId;
    }
}

// The memcpy calls and the offset of the extension rely on these sizes, so a changed struct must
// stop the build here.
static_assert(sizeof(ITEM_INSTANCE) == DlgChatItemTips::kEntryBytes);
static_assert(sizeof(TrumpDetail) == kTalismanBytes);

void ShowChatItemTips(int32_t kind, const uint8_t* record)
{
    if (g_pDlgChatItemTips && record)
        g_pDlgChatItemTips->ShowItem(kind, record);
}

DlgChatItemTips::DlgChatItemTips() : CHUDDialog(nullptr, -1, HUD_RECT()) { ClaimWindowGlobal(g_pDlgChatItemTips, this); }

DlgChatItemTips::~DlgChatItemTips()
{
    if (g_pDlgChatItemTips == this)
        g_pDlgChatItemTips = nullptr;
    // The callbacks registered in OnInitDialog are bound to this window, so they have to go before
    // it does. The lookup may give null, and then there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_ITEM_INSTANCE_UPDATE, this);
        events->Unregister(INLMSG_ITEM_CONTAINER_UPDATE, this);
    }
}

int DlgChatItemTips::OnCreate()
{
    for (int32_t i = 0; i < kPanels; ++i) {
        m_pPanels[i] = LoadPanelUi<ChatItemTipPanel>("DlgChatItemTips_Panel.xml", this);
        if (!m_pPanels[i])
            return 0;
    }
    m_pPanels[0]->SetTipFlag(0);
    return 1;
}

int DlgChatItemTips::OnInitDialog()
{
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgChatItemTips_BtnClose"));
    if (!m_pBtnClose)
        return 0;
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    m_Initial = HUD_RECT(GetPos(), GetSize());
    // Stores how far the button's top left corner lies from the window's right and bottom edges.
    // With a window 300 wide and the button at x 280 this is 20, and Layout later puts the button
    // 20 from the right edge of panel 0.
    m_CloseFromEdge = HUD_POSITION(GetSize().width - m_pBtnClose->GetPos().x,
                                   GetSize().height - m_pBtnClose->GetPos().y);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_ITEM_INSTANCE_UPDATE, NewDatalayerCallback(this, &DlgChatItemTips::OnItemUpdate));
    events->Register(INLMSG_ITEM_CONTAINER_UPDATE, NewDatalayerCallback(this, &DlgChatItemTips::OnItemUpdate));
    return 1;
}

// Each kind picks the panel's display method and the place its template id comes from. A null
// record, a panel index outside 0 to 3 or an unknown kind gives 0.
uint32_t DlgChatItemTips::FillPanel(int32_t panel, int32_t kind, const uint8_t* record)
{
    ChatItemTipPanel* target = panel >= 0 && panel < kPanels ? m_pPanels[panel] : nullptr;
    if (!target || !record)
        return 0;
    const ITEM_INSTANCE entry = EntryOf(record);
    const uint8_t* extension = record + kEntryBytes;
    bool shown = false;
    uint32_t id = 0;
    switch (kind) {
    case 1:
        shown = target->ShowEntry(entry);
        id = entry.nTemplateId;
        break;
    case 2:
        id = entry.nTemplateId;
        shown = target->ShowTemplate(id);
        break;
    case 3: {
        shown = target->ShowTalisman(entry, extension);
        // The talisman record holds no template id of its own: the item's.
        id = entry.nTemplateId;
        break;
    }
    case 4:
        shown = target->ShowRecordB(extension);
        id = SaleAgentView{extension}.TemplateId();
        break;
    case 5:
        shown = target->ShowRecordC(record);
        id = GoodsView{record}.TemplateId();
        break;
    case 6:
        shown = target->ShowPartner(entry, extension);
        id = entry.nTemplateId;
        break;
    default:
        target->Show(false);
        return 0;
    }
    target->Show(shown);
    // The id is given only if the panel accepted the data, so ShowItem makes no comparison for an
    // item it could not show.
    return shown ? id : 0;
}

void DlgChatItemTips::FillEquipped(uint32_t templateId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    // Only these three item types are compared; for others the panels beside the link stay hidden.
    if (!item || (item->nItemType != 1 && item->nItemType != 11 && item->nItemType != 47))
        return;
    int32_t used = 0;
    const int32_t places = GetEquipSlotCount(item->iEquipSlot);
    // Panel 0 belongs to the linked item, which leaves three for equipped ones. Empty places use
    // up no panel: with two places and the first empty, the second item lands in panel 1.
    for (int32_t n = 0; n < places && used < kPanels - 1; ++n) {
        const ITEM_INSTANCE* equipped = GetEquippedItem(item->iEquipSlot, n);
        if (!equipped)
            continue;
        uint8_t record[kRecordBytes] = {};
        std::memcpy(record, static_cast<const void*>(equipped), kEntryBytes);
        // The extra zero byte ends the string, since the guid is copied by its fixed length.
        char key[talisman::kKeySize + 1] = {};
        std::memcpy(key, record + offsetof(ITEM_INSTANCE, szGuid), talisman::kKeySize);
        int32_t kind = 1;
        // The worn item is given the same record layout as a chat link, so FillPanel can serve
        // both. Talisman data makes it kind 3, partner data kind 6, and without either it stays a
        // plain kind 1.
        if (const TrumpDetail* talisman = g_pTrumpSpec ? g_pTrumpSpec->GetTrumpInfo(key) : nullptr) {
            std::memcpy(record + kEntryBytes, static_cast<const void*>(talisman), kTalismanBytes);
            kind = 3;
        } else if (const PartnerRecord* partner = g_pDaoFellow ? g_pDaoFellow->GetPartnerByItemGuid(key) : nullptr) {
            std::memcpy(record + kEntryBytes, static_cast<const void*>(partner),
                        std::min(kPartnerBytes, sizeof(PartnerRecord)));
            kind = 6;
        }
        FillPanel(++used, kind, record);
    }
}

void DlgChatItemTips::ShowItem(int32_t kind, const uint8_t* record)
{
    if (!record)
        return;
    m_Kind = kind;
    // The full 1340 bytes are copied whatever the kind, so the caller must supply a buffer of that
    // size.
    std::memcpy(m_Record, record, kRecordBytes);
    // FillEquipped touches only the panels it needs, so those left from an earlier link must be
    // hidden first.
    for (ChatItemTipPanel* panel : m_pPanels)
        if (panel)
            panel->Show(false);
    const uint32_t id = FillPanel(0, kind, m_Record);
    if (m_bShowEquipped && id != 0)
        FillEquipped(id);
    Layout();
    Show(false);
    Show(true);
}

void DlgChatItemTips::Layout()
{
    int32_t width = 0, height = 0, x = 0;
    // Panels 200 and 180 wide end up at x 0 and 200 in a window 380 wide, as high as the tallest
    // of them. Hidden panels take no room.
    for (ChatItemTipPanel* panel : m_pPanels) {
        if (!panel || !panel->IsVisible())
            continue;
        panel->SetPos(HUD_POSITION(x, 0));
        x += panel->GetSize().width;
        height = std::max(height, panel->GetSize().height);
    }
    width = x;
    SetSize(HUD_SIZE(width, height));
    if (m_pBtnClose && m_pPanels[0])
        m_pBtnClose->SetPos(HUD_POSITION(m_pPanels[0]->GetSize().width - m_CloseFromEdge.x,
                                         m_pPanels[0]->GetSize().height - m_CloseFromEdge.y));
}

void DlgChatItemTips::Refresh()
{
    // Only the comparison is rebuilt; panel 0 keeps the content ShowItem gave it.
    for (int32_t i = 1; i < kPanels; ++i)
        if (m_pPanels[i])
            m_pPanels[i]->Show(false);
    if (m_pPanels[0])
        m_pPanels[0]->Show(true);
    if (m_Kind >= 1 && m_Kind <= 6 && m_bShowEquipped)
        FillEquipped(ChatItemTemplateId(m_Kind, m_Record));
    Layout();
}

uint32_t DlgChatItemTips::OnItemUpdate(uint32_t eventId, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The values must be read in the order they were written; the instance event carries a second
    // one, which is read past.
    const uint32_t value = uint32_t(reader->ReadBits(32));
    if (eventId == INLMSG_ITEM_INSTANCE_UPDATE)
        reader->ReadBits(32);
    if (value == 1 && IsVisible())
        Refresh();
    return 1;
}

bool DlgChatItemTips::OverPanel(const HUD_POSITION& point)
{
    const HUD_POSITION local(point.x - GetPos().x, point.y - GetPos().y);
    for (ChatItemTipPanel* panel : m_pPanels)
        if (panel && panel->IsVisible() && panel->GetRect().Contains(local))
            return true;
    return false;
}

// Clicks beside the panels pass through to the game.
bool DlgChatItemTips::PtInWindow(const HUD_POSITION& point)
{
    if (!IsVisible())
        return false;
    // Child rectangles are relative to the window, so the point is moved into that space first.
    const HUD_POSITION local(point.x - GetPos().x, point.y - GetPos().y);
    for (CHUDWindow* child : GetChildren())
        if (child && child->IsVisible() && child->GetRect().Contains(local))
            return true;
    return false;
}

// Narrower than PtInWindow: only the tip panels count here, not every visible child.
bool DlgChatItemTips::PtInRect(const HUD_POSITION& point) { return IsVisible() && OverPanel(point); }

bool DlgChatItemTips::OverClose(const CHUDMouseMessage* message) const
{
    if (!message || !m_pBtnClose)
        return false;
    const HUD_POSITION at = message->m_Pos;
    const HUD_POSITION pos = m_pBtnClose->GetPos();
    const HUD_SIZE size = const_cast<CHUDButton*>(m_pBtnClose)->GetSize();
    // The left and top edges belong to the button, the right and bottom ones do not: at x 280 with
    // width 16 it covers 280 to 295.
    return at.x >= pos.x && at.y >= pos.y && at.x < pos.x + size.width && at.y < pos.y + size.height;
}

// Over the close button the press is the button's; anywhere else the
// screen drags the (floating) window by it.
void DlgChatItemTips::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnLButtonDown(message);
    if (message && !OverClose(message))
        message->m_pHandler = this;
}

void DlgChatItemTips::OnLButtonUp(CHUDMouseMessage* message)
{
    CHUDDialog::OnLButtonUp(message);
    if (message && !OverClose(message))
        message->m_pHandler = this;
}
