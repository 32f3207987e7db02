/*
 * Fills the stall window's body for a visitor from g_pStallSpec: sale records on the sale page,
 * wanted goods on the buy page. RefreshGrid rebuilds the grid and UpdateSlot follows a single
 * count; both end in UpdateHeader, which redoes the prices, the stall name and the enabled slots.
 * Trading goes from the selected slot or a bag item to g_pDlgStall_Buy, which is opened here with
 * the goods and a unit price. Messages go out through SendMessage and come back as Datalayer
 * events that redraw the board. OnInitPanel has to bind the controls before the price labels and
 * the buy button can be used.
 */
#include "PnlStallGuest.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "ChatMgr.h"
#include "DAOPartner.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "DlgStallHost.h"
#include "DlgStall_Buy.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRichEditBox.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "ServerObjectMgr.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "StallSpec.h"
#include "SystemMessage.h"
#include "TrumpSpec.h"

namespace {

constexpr const char* kGuestSource = "PnlStallGuest";
constexpr int32_t kGuestEventClick = 107;
constexpr int32_t kGuestEventEnter = 101;
constexpr int32_t kGuestEventTyped = 114;
constexpr int32_t kGuestEventChanged = 115;
constexpr int32_t kGuestEventFace = 1005;
constexpr int32_t kGuestEquipType = 11;
constexpr uint32_t kGuestUnboundOnly = 2;

// The constructor and the destructor both walk this list, so an id added here is registered and
// unregistered together; it also needs a case in OnEvent.
const uint32_t kGuestEvents[] = {INLMSG_PERSONALSHOP_MESSAGE, INLMSG_PERSONALSHOP_MSG,
                                 INLMSG_PERSONALSHOP_MESSAGEUPDATE, INLMSG_PERSONALSHOP_CLEARMSGOK};

// Finds a child control and checks its class: dynamic_cast gives null for a missing child and for
// one of another type, and both are logged as a failed load under the member's name.
template <typename T>
bool GuestBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kGuestSource, line);
    return member != nullptr;
}

// Without a stall window the sale page is assumed, so callers need no null check of their own.
bool GuestOnSalePage()
{
    return !g_pDlgStallHost || g_pDlgStallHost->IsSalePage(CStallSpec::kPageSale);
}

// Counts of 0 and 1 give an empty text, which also wipes an older number when it is set on a slot;
// 2 gives "2".
std::u16string GuestCountText(uint32_t count)
{
    std::u16string text;
    if (count > 1)
        FormatW(text, u"%d", int32_t(count));
    return text;
}

// The length is bounded by the array, so a name that fills szName without a terminating zero is
// not read past its end.
std::string GuestTemplateName(const ItemTemplate* itemTemplate)
{
    return std::string(itemTemplate->szName, strnlen(itemTemplate->szName, sizeof(itemTemplate->szName)));
}

const ItemTemplate* GuestTemplate(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// The slot object of a sale record: with its equipment block, its instance
// block, or the item alone. The blocks are copied into the panel's records,
// which live as long as the slot shows them.
// The objects show copies of the record's item and blocks: the stall spec
// drops a sale record when its goods sell out or the page is sent again,
// while the grid, the buy dialog and their tooltips still show it.
CSlotObject* GuestSaleObject(const STALL_SALE_ITEM& record, ItemImage& item, TrumpDetail& equip,
                             PartnerRecord& instance, bool equipOnlyForEquipment)
{
    // The copy comes first because the slot objects below are made from the caller's storage and
    // not from the record.
    item = record.stItem;
    // The equipment block is copied whole and needs equal sizes; the instance record may be larger
    // than its block, and then its tail has to be cleared separately.
    static_assert(sizeof(TrumpDetail) == sizeof(TrumpInfoBlock));
    static_assert(sizeof(PartnerRecord) >= sizeof(PartnerInfoBlock));
    const ItemTemplate* itemTemplate = GuestTemplate(CItemDAO::ItemTemplateId(record.stItem));
    // With equipOnlyForEquipment set, a record's equipment block counts only if the item's
    // template is of the equipment type; otherwise the choice falls through to the instance block
    // or the plain item. The grid passes false, the buy dialog true.
    const bool useEquip = record.pTrump && (!equipOnlyForEquipment ||
                                            (itemTemplate && itemTemplate->nItemType == uint32_t(kGuestEquipType)));
    if (useEquip) {
        std::memcpy(static_cast<void*>(&equip), record.pTrump.get(), sizeof(equip));
        return CreateEquipSlotObject(&item, &equip);
    }
    if (record.pPartner) {
        // Cleared before the copy, so the part beyond the block does not keep values of the goods
        // that used this storage before.
        instance = PartnerRecord{};
        std::memcpy(static_cast<void*>(&instance), record.pPartner.get(), sizeof(PartnerInfoBlock));
        return CreateItemInstanceSlotObject(&instance, &item);
    }
    return CreateItemSlotObject(&item, 2);
}

} // namespace

// The copies of the sale records' blocks, one per grid slot, and the pair
// the buy dialog shows.
struct PnlStallGuestBlocks {
    // That makes 29 entries: 0 to 27 follow the grid index and 28 belongs to the buy dialog, so
    // opening the dialog does not overwrite what a grid slot shows.
    ItemImage item[kStallGridSlots + 1];
    TrumpDetail equip[kStallGridSlots + 1];
    PartnerRecord instance[kStallGridSlots + 1];
};

// One set for the whole program, built at the first call and shared by any panels of this class;
// it outlasts the panel, and so do the copies that slot objects were made from.
static PnlStallGuestBlocks& GuestBlocks()
{
    static PnlStallGuestBlocks blocks;
    return blocks;
}

PnlStallGuest::PnlStallGuest(CHUDDialog* parent) : PnlStallBase(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGuestEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlStallGuest::OnEvent));
}

PnlStallGuest::~PnlStallGuest()
{
    // At shutdown the event hub may already be gone; FindInstance then gives null and there is
    // nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGuestEvents)
            events->Unregister(eventId, this);
}

// Returns 0 at the first control that is missing, before a handler is attached; 1 means that the
// controls, the grid and the message area are bound.
int PnlStallGuest::OnInitPanel()
{
    if (!GuestBind(this, m_pLblBillboard, "DlgStallBuyer_Sale_LblBillboard", "m_pLblBillboard", __LINE__) ||
        !GuestBind(this, m_pLblUnitPrice, "DlgStallBuyer_Sale_LblUnitPrice", "m_pLblUnitPrice", __LINE__) ||
        !GuestBind(this, m_pLblTotalPrice, "DlgStallBuyer_Sale_LblTotalPrice", "m_pLblTotalPrice", __LINE__) ||
        !GuestBind(this, m_pBtnBuy, "DlgStallBuyer_Sale_BtnMode", "m_pBtnBuy", __LINE__) ||
        !GuestBind(this, m_pRdtInput, "DlgStallBuyer_Sale_RdtInput", "m_pRdtInput", __LINE__) ||
        !GuestBind(this, m_pBtnFace, "DlgStallBuyer_Sale_BtnFace", "m_pBtnFace", __LINE__) ||
        !GuestBind(this, m_pBtnSendMsg, "DlgStallBuyer_Sale_Btn", "m_pBtnSendMsg", __LINE__) ||
        !GuestBind(this, m_pLblHostMessage, "DlgStallBuyer_Sale_LblHostMessage", "m_pLblHostMessage", __LINE__) ||
        !GuestBind(this, m_pRblBuyerMessage, "DlgStallBuyer_Sale_RblBuyerMessage", "m_pRblBuyerMessage",
                   __LINE__))
        return 0;
    // InitMessages takes the two labels bound above, so it has to come after them.
    if (!InitGrid("DlgStallBuyer_Sale_Slot_%d_%d") || !InitMessages(m_pRblBuyerMessage, m_pLblHostMessage))
        return 0;
    m_pBtnBuy->AddEventHandler(this, kGuestEventClick, [this](CHUDMessage*) { BuySelected(); });
    m_pBtnSendMsg->AddEventHandler(this, kGuestEventClick, [this](CHUDMessage*) { SendMessage(); });
    m_pRdtInput->AddEventHandler(this, kGuestEventEnter, [this](CHUDMessage*) { SendMessage(); });
    // Typing and other content changes both lead to OnInputChanged, so face shortcuts are replaced
    // however the text got into the box.
    m_pRdtInput->AddEventHandler(this, kGuestEventTyped, [this](CHUDMessage*) { OnInputChanged(); });
    m_pRdtInput->AddEventHandler(this, kGuestEventChanged, [this](CHUDMessage*) { OnInputChanged(); });
    m_pBtnFace->AddEventHandler(this, kGuestEventClick, [this](CHUDMessage*) { OpenFacePanel(); });
    return 1;
}

// Returns 1 for an event handled here and 0 for an unknown id.
uint32_t PnlStallGuest::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_PERSONALSHOP_MESSAGE:
        ShowMessageBoard();
        break;
    case INLMSG_PERSONALSHOP_MSG:
        if (g_pStallSpec)
            SetOwnerMessage(StallWide(g_pStallSpec->GetShopName().c_str()));
        break;
    // The owner's panel gets this event too and ignores it in the visiting state, so exactly one
    // of the two panels handles a new message while the window exists.
    case INLMSG_PERSONALSHOP_MESSAGEUPDATE:
        if (g_pDlgStallHost && g_pDlgStallHost->IsState(DlgStallHost::kStateVisiting))
            ShowMessageBoard();
        break;
    case INLMSG_PERSONALSHOP_CLEARMSGOK:
        ClearMessages();
        break;
    default: return 0;
    }
    return 1;
}

// Rebuilds the board from the spec's full list instead of adding the newest record, so repeated
// events do not double the entries.
void PnlStallGuest::ShowMessageBoard()
{
    ClearMessages();
    if (!g_pStallSpec)
        return;
    for (const STALL_MESSAGE& record : g_pStallSpec->GetMessageBoard())
        AppendBoardEntry(FormatStallMessage(record));
}

void PnlStallGuest::RefreshGrid()
{
    // This also drops the selection, so the UpdateHeader call at the end blanks the prices and
    // disables the buy button until goods are selected again.
    EmptyGrid();
    if (!m_pBtnBuy || !g_pStallSpec)
        return;
    if (GuestOnSalePage()) {
        for (const auto& entry : g_pStallSpec->GetSaleItems()) {
            const STALL_SALE_ITEM& record = entry.second;
            // The index addresses both the slots and the shared copies, so a record with index 28
            // or more is skipped.
            if (record.nGridIndex >= uint32_t(kStallGridSlots))
                continue;
            PnlStallGuestBlocks& blocks = GuestBlocks();
            CSlotObject* object = GuestSaleObject(record, blocks.item[record.nGridIndex],
                                                  blocks.equip[record.nGridIndex], blocks.instance[record.nGridIndex],
                                                  false);
            if (!object)
                continue;
            object->SetCountText(GuestCountText(record.stItem.nStackCount));
            m_pSlots[record.nGridIndex]->SetObject(object);
        }
        // The button's wording follows the page: on the sale page the visitor buys, on the buy
        // page he sells to the owner.
        m_pBtnBuy->SetCaption(GetHUDString("IDS_DLG_SALEAGENT_BUY"));
        m_pBtnBuy->SetTipsText(GetHUDString("IDS_DLG_STALLBUYER_BTNBUY_TIPS"), true);
    } else {
        for (const auto& entry : g_pStallSpec->GetPageGrid(CStallSpec::kPageBuy)) {
            const STALL_GRID_ENTRY& goods = entry.second;
            if (goods.nGridIndex >= uint32_t(kStallGridSlots))
                continue;
            // Goods on the buy page are a wish for a kind of item, so the object is made from the
            // template id in nValue2 and there is no item to copy.
            CSlotObject* object = MakeStallTemplateObject(goods.nValue2);
            if (!object)
                continue;
            object->SetCountText(GuestCountText(goods.nCount));
            m_pSlots[goods.nGridIndex]->SetObject(object);
        }
        m_pBtnBuy->SetCaption(GetHUDString("IDS_DLG_SALEAGENT_SALE"));
        m_pBtnBuy->SetTipsText(GetHUDString("IDS_DLG_STALLBUYER_BTNSALE_TIPS"), true);
    }
    UpdateHeader();
}

// Follows a count change in a filled slot: from 5 to 3 the text becomes "3", at 1 it disappears,
// at 0 the slot is emptied. An empty slot stays empty here; filling it takes RefreshGrid.
void PnlStallGuest::UpdateSlot(uint32_t index)
{
    if (index >= uint32_t(kStallGridSlots) || !g_pStallSpec)
        return;
    // Stays 0 when the spec no longer has the goods, so sold out and removed goods both empty the
    // slot.
    uint32_t count = 0;
    if (GuestOnSalePage()) {
        if (const STALL_SALE_ITEM* record = g_pStallSpec->GetSaleItem(index))
            count = record->stItem.nStackCount;
    } else if (const STALL_GRID_ENTRY* goods = g_pStallSpec->GetPageGridItem(CStallSpec::kPageBuy, index)) {
        count = goods->nCount;
    }
    CHUDSlot* slot = m_pSlots[index];
    if (slot && slot->GetObject()) {
        if (count == 0)
            slot->SetObject(nullptr);
        else
            slot->GetObject()->SetCountText(GuestCountText(count));
    }
    // The total price depends on the count, so the prices are redone even if the slot held no
    // object.
    UpdateHeader();
}

// Offers a bag item to the owner, which makes sense on the buy page alone. The grid index is
// ignored, because the entry wanting this template decides the slot.
void PnlStallGuest::AddItem(uint32_t bagIndex, uint32_t index)
{
    (void)index;
    if (GuestOnSalePage() || !g_pItemDAO || !g_pStallSpec || !g_pDlgStall_Buy)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kStallBagContainer, bagIndex);
    const ItemTemplate* itemTemplate = item ? GuestTemplate(CItemDAO::ItemTemplateId(*item)) : nullptr;
    if (!itemTemplate)
        return;
    // Null when the owner does not want this kind of item; the offer then ends without a message.
    const STALL_GRID_ENTRY* goods =
        g_pStallSpec->FindPageGridItem(CStallSpec::kPageBuy, CItemDAO::ItemTemplateId(*item));
    if (!goods)
        return;
    g_pDlgStall_Buy->Open(CStallSpec::kPageBuy, goods->nGridIndex, CreateItemSlotObject(item, 1),
                          GuestTemplateName(itemTemplate).c_str(), goods->nValue3, 1);
}

// Puts the panel back to its empty state. The message cooldown is left running, so closing the
// window does not shorten the wait before the next message.
void PnlStallGuest::Reset()
{
    ClearMessages();
    SelectSlot(0);
    EnableSlots(0);
    if (m_pRdtInput)
        m_pRdtInput->Clear();
    // The face panel belongs to the chat manager and is shared, so it is hidden only if this panel
    // opened it and no face has been picked since.
    if (m_bFacePanelOpen) {
        m_bFacePanelOpen = false;
        if (DlgChatFace* panel = CChatMgr::GetInstance()->GetFacePanel())
            panel->Show(false);
    }
    EmptyGrid();
    SetOwnerMessage(std::u16string());
}

// Looks up the selected slot on the shown page. A price of 0 also gives false, with both outputs
// already written, so callers may use them only after true.
bool PnlStallGuest::SelectedGoods(uint32_t& price, uint32_t& count) const
{
    if (m_nSelectedSlot < 0 || !g_pStallSpec)
        return false;
    if (GuestOnSalePage()) {
        const STALL_SALE_ITEM* record = g_pStallSpec->GetSaleItem(uint32_t(m_nSelectedSlot));
        if (!record)
            return false;
        price = record->nPrice;
        count = record->stItem.nStackCount;
    } else {
        const STALL_GRID_ENTRY* goods = g_pStallSpec->GetPageGridItem(CStallSpec::kPageBuy, uint32_t(m_nSelectedSlot));
        if (!goods)
            return false;
        price = goods->nValue3;
        count = goods->nCount;
    }
    return price != 0;
}

void PnlStallGuest::UpdatePrices()
{
    if (!m_pLblUnitPrice)
        return;
    uint32_t price = 0;
    uint32_t count = 0;
    if (!SelectedGoods(price, count)) {
        m_pLblUnitPrice->SetCaption(std::u16string());
        m_pLblTotalPrice->SetCaption(std::u16string());
        m_pBtnBuy->Enable(false);
        return;
    }
    m_pLblUnitPrice->SetCaption(FormatMoney(int64_t(price), true, CURRENCY_SILVER));
    // Widened before multiplying: 99999 times 50000 is 4,999,950,000, which does not fit in 32
    // bits.
    m_pLblTotalPrice->SetCaption(FormatMoney(int64_t(uint64_t(price) * count), true, CURRENCY_SILVER));
    m_pBtnBuy->Enable(true);
}

void PnlStallGuest::UpdateHeader()
{
    // The prices come first because they do not need the owner's character data, whose absence
    // ends this method early.
    UpdatePrices();
    const uint32_t owner = g_pDlgStallHost ? g_pDlgStallHost->GetStallOwner() : 0;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(owner) : nullptr;
    if (!data || !m_pLblBillboard)
        return;
    m_pLblBillboard->SetCaption(StallBillboardText(data->szStallName, sizeof(data->szStallName)));
    const std::optional<uint32_t> style = data->GetStallStyle();
    const PersonalShopTemplate* shop =
        g_pDataTemplate && style ? g_pDataTemplate->GetPersonalShopTemplate(*style) : nullptr;
    // Without a style or its template the enabled slots stay as they were.
    if (shop)
        EnableSlots(shop->iGirdNum);
}

void PnlStallGuest::OnSlotPressed(CHUDSlot* slot)
{
    // The base class sets the selection that UpdatePrices reads, so it runs first.
    PnlStallBase::OnSlotPressed(slot);
    UpdatePrices();
}

void PnlStallGuest::OnRButtonDown(CHUDMouseMessage* message)
{
    SelectSlot(0);
    UpdatePrices();
    PnlStallBase::OnRButtonDown(message);
}

// Opens the quantity dialog for the selected goods. On the sale page it shows the owner's item, on
// the buy page a matching item from the visitor's own bag.
void PnlStallGuest::BuySelected()
{
    if (m_nSelectedSlot < 0 || !g_pStallSpec || !g_pDlgStall_Buy)
        return;
    const uint32_t index = uint32_t(m_nSelectedSlot);
    if (GuestOnSalePage()) {
        const STALL_SALE_ITEM* record = g_pStallSpec->GetSaleItem(index);
        const ItemTemplate* itemTemplate = record ? GuestTemplate(CItemDAO::ItemTemplateId(record->stItem)) : nullptr;
        if (!itemTemplate)
            return;
        // The entry after the last grid slot is used, so a grid refresh leaves the dialog's copy
        // alone.
        PnlStallGuestBlocks& blocks = GuestBlocks();
        CSlotObject* object = GuestSaleObject(*record, blocks.item[kStallGridSlots], blocks.equip[kStallGridSlots],
                                              blocks.instance[kStallGridSlots], true);
        g_pDlgStall_Buy->Open(CStallSpec::kPageSale, record->nGridIndex, object,
                              GuestTemplateName(itemTemplate).c_str(), record->nPrice, 1);
        return;
    }
    const STALL_GRID_ENTRY* goods = g_pStallSpec->GetPageGridItem(CStallSpec::kPageBuy, index);
    if (!goods)
        return;
    const ItemImage* item =
        g_pItemDAO ? g_pItemDAO->FindItemByTemplate(kStallBagContainer, goods->nValue2, kGuestUnboundOnly) : nullptr;
    // Nothing in the bag fits the wanted template, so the visitor is told and no dialog opens.
    if (!item) {
        CSystemMessage::GetInstance()->ShowById(kMessageNothingToSell);
        return;
    }
    const ItemTemplate* itemTemplate = GuestTemplate(goods->nValue2);
    if (!itemTemplate)
        return;
    g_pDlgStall_Buy->Open(CStallSpec::kPageBuy, goods->nGridIndex, CreateItemSlotObject(item, 1),
                          GuestTemplateName(itemTemplate).c_str(), goods->nValue3, 1);
}

void PnlStallGuest::SendMessage()
{
    if (!m_pRdtInput || m_pRdtInput->GetLength() == 0)
        return;
    // The text stays in the box when it is refused, so the visitor can send it later.
    if (m_MessageCooldown.GetRemaining() > 0) {
        CSystemMessage::GetInstance()->ShowById(kMessageTooOften);
        return;
    }
    std::string markup;
    m_pRdtInput->GetContentMarkup(markup);
    // The last argument is 1 for a visitor's message; the owner's panel makes the same call with 0
    // for the owner's message.
    if (g_pStallSpec && g_pDlgStallHost)
        g_pStallSpec->RequestLeaveMessage(g_pDlgStallHost->GetStallOwner(), markup.c_str(), 1);
    m_MessageCooldown.Start(kMessageCooldownMs);
    m_pRdtInput->Clear();
}

void PnlStallGuest::OnInputChanged()
{
    // Replacing raises the box's change events again: they are ours.
    if (m_bApplyingFaces || !m_pRdtInput)
        return;
    m_bApplyingFaces = true;
    ApplyFaceShortcuts(m_pRdtInput, LowerChatText(GetPlainText(m_pRdtInput)));
    m_bApplyingFaces = false;
}

void PnlStallGuest::OpenFacePanel()
{
    DlgChatFace* panel = CChatMgr::GetInstance()->GetFacePanel();
    // If the panel could not be popped up, the open flag stays false and Reset leaves it alone.
    if (!panel || !panel->PopUpAbove(m_pBtnFace))
        return;
    panel->SetOwner("");
    m_bFacePanelOpen = true;
    panel->AddEventHandler(this, kGuestEventFace, [this](CHUDMessage* message) {
        if (!message || !m_pRdtInput)
            return;
        // The cast relies on the face event carrying a CHUDStringMessage, whose value names the
        // picked face.
        const auto* face = static_cast<CHUDStringMessage*>(message);
        m_pRdtInput->InsertChatFace(face->m_Value);
        m_bFacePanelOpen = false;
        // Picking a face moved the user to another window; the stall window is raised and the
        // input focused so that typing goes on.
        if (CHUDDialog* window = g_pDlgStallHost)
            window->BringToTop();
        m_pRdtInput->SetFocus(true);
    });
}
