/*
 * Runs a player's own side of the sale agent: a form that puts one bag item up for sale, and a
 * list of the sales already running. The form locks the bag item, works out a fee from item, stack
 * and hours, and sends the sale request; the server's answer arrives in OnEvent and starts a new
 * web fetch. A worker fetches the list, and the draw step polls it, swaps the records in and
 * rebuilds the rows. Rows hold raw pointers into m_Records, so the rows must be deleted before
 * that vector is replaced or loses an element.
 */
#include "PnlSaleAgentMine.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "ClientInterfaces.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPackage.h"
#include "GuiTextFormats.h"
#include "HUDBitLabel.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessageBox.h"
#include "HUDNumberEditBox.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ListSortOrders.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "DlgSaleAgent.h"

namespace {

constexpr const char* kMineSource = "GuiInterfaces\\PnlSaleAgentMine";
constexpr int32_t kMineEventClick = 107;
constexpr int32_t kMineEventRadio = 109;
constexpr int32_t kMineEventSelect = 117;
constexpr int32_t kMineEventDragQuery = 1;
constexpr int32_t kMineEventDrop = 2;
constexpr uint32_t kMineDragAccepted = 1;
// Container number handed to g_pItemDAO together with the slot index, so the index in the sale
// slot is a bag position.
constexpr uint32_t kMineBagContainer = 2;
constexpr uint32_t kMineLabelFormat = 2056;
// Colour styles of the fee label: the first when the player's money covers the fee, the second
// when it does not.
constexpr int32_t kMineFeeEnough = 1206;
constexpr int32_t kMineFeeShort = 1207;

// The constructor and the destructor both walk this table, so an event added here is registered
// and unregistered without further edits.
const uint32_t kMineEvents[] = {INLMSG_CURRENCY_NOTIFY, INLMSG_SALEAGENT_SALE_RESULT, INLMSG_SALEAGENT_UPDATE_STATE};

// Looks a control up by name and casts it to the member's type. A control of another type gives
// null just like an absent one, and both are logged with the caller's line.
template <typename T>
bool MineBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kMineSource, line);
    return member != nullptr;
}

// Reads an edit box as a whole number: "250" goes 2, 25, 250. Empty text gives 0, and so does text
// with a character outside 0 to 9 met before the cap.
int32_t MineEditNumber(const CHUDNumberEditBox* edit)
{
    int64_t value = 0;
    for (char16_t c : edit->GetText()) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        // Capping inside the loop keeps the 64-bit value small however long the text is: before
        // the next digit it is at most 2147483647, so times ten plus nine still fits.
        if (value > 2147483647)
            return 2147483647;
    }
    return int32_t(value);
}

// The reply header's date serves as the clock, so remaining times do not depend on the player's
// own computer clock. It stands still between fetches.
int64_t MineServerTime(const WebQueryHeader& header)
{
    return header.date;
}

// Seconds until the sale runs out, zero or less once it has. Created at 1000 with a life of 43200
// and a header date of 2000, it leaves 42200. The sum is done in 64 bits so that it cannot wrap.
int64_t MineTimeLeft(const SaleAgentGoods& goods, const WebQueryHeader& header)
{
    return int64_t(goods.creat_time) + int64_t(goods.life_time) - MineServerTime(header);
}

} // namespace

// Builds the icon cell of a sale row as a child of the list's rows window. Goods with hasA become
// an equipment object from instanceA; others become an item object, with instanceB attached when
// hasB is set.
CHUDSlot* MakeSaleAgentSlot(CHUDListView* list, const SaleAgentGoods& goods)
{
    auto* slot = new CHUDSlot(list->GetRowsWindow(), -1, HUD_RECT(0, 0, 40, 34));
    if (CHUDRes* res = GetHUDRes())
        slot->SetBGStyle(res->GetBGStyle(10006));
    // The slot just displays goods on sale, so it must not act as a drag source.
    slot->SetDragEnable(false);
    CItemSlotObject* object = nullptr;
    if (goods.hasA) {
        object = CreateEquipSlotObject(&goods.item, &goods.instanceA);
    } else {
        object = CreateItemSlotObject(&goods.item, 2);
        // A partner item's tooltip reads its partner record.
        if (object && goods.hasB)
            object->SetPartnerRecord(&goods.instanceB);
    }
    if (object)
        slot->SetObject(object);
    // The usable state is worked out from the plain item record alone, so goods that carry an
    // instance record are left out.
    if (object && !goods.hasA && !goods.hasB)
        UpdateSlotUsableState(slot, &goods.item);
    return slot;
}

CHUDBitLabel* MakeSalePriceLabel(CHUDListView* list, int32_t column, int64_t price)
{
    auto* label = new CHUDBitLabel(list->GetRowsWindow(), -1, HUD_RECT());
    if (CHUDRes* res = GetHUDRes()) {
        label->SetSplitStyle(res->GetSplitStyle(10012));
        label->SetBGStyle(res->GetBGStyle(1000099));
    }
    label->SetCaption(FormatMoney(price, false, 0));
    label->SetSize(HUD_SIZE(list->GetColumn(column).width, 18));
    // The caption is formatted text, so the amount is also kept as a number on the label under
    // this property name.
    label->GetProperties().SetInt("SalePrice", int32_t(uint32_t(uint64_t(price))));
    return label;
}

void RegisterSaleListSorts(CHUDListView* list)
{
    SetListOrders(list, SaleListOrders);
}

// Column 2 is the state column that AddRow fills with sold, unsold or the time left.
void SortSaleListByState(CHUDListView* list)
{
    list->SortByColumn(2);
}

PnlSaleAgentMine::PnlSaleAgentMine(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlSaleAgentMine, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMineEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlSaleAgentMine::OnEvent));
}

PnlSaleAgentMine::~PnlSaleAgentMine()
{
    // The worker ends before the records and the panel do.
    m_Query.Stop();
    // The global is cleared just when it still points here, so a panel that has claimed it since
    // keeps its claim.
    if (g_pPnlSaleAgentMine == this)
        g_pPnlSaleAgentMine = nullptr;
    // FindInstance is tested for null, so the callbacks are taken back only while there is still a
    // Datalayer to ask.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMineEvents)
            events->Unregister(eventId, this);
}

int PnlSaleAgentMine::OnInitPanel()
{
    // The chain stops at the first control that fails to bind and reports failure with 0. No
    // handler has been added by then, so the lambdas below can rely on the bound controls.
    if (!MineBind(this, m_pSltItem, "DlgSaleAgent_Sale_Slot", "m_ui.m_pSltItem", __LINE__) ||
        !MineBind(this, m_pSaleLstvItems, "DlgSaleAgent_Sale_Lstv", "m_ui.m_pSaleLstvItems", __LINE__) ||
        !MineBind(this, m_pRbtnTime12, "DlgSaleAgent_Sale_RadioButton_12", "m_ui.m_pRbtnTime12", __LINE__) ||
        !MineBind(this, m_pRbtnTime24, "DlgSaleAgent_Sale_RadioButton_24H", "m_ui.m_pRbtnTime24", __LINE__) ||
        !MineBind(this, m_pRbtnTime48, "DlgSaleAgent_Sale_RadioButton_48H", "m_ui.m_pRbtnTime48", __LINE__) ||
        !MineBind(this, m_pLblFee, "DlgSaleAgent_Sale_Label_Cost_Value", "m_ui.m_pLblFee", __LINE__) ||
        !MineBind(this, m_pBtnSale, "DlgSaleAgent_Sale_Button_Consignment", "m_ui.m_pBtnSale", __LINE__) ||
        !MineBind(this, m_pBtnCancel, "DlgSaleAgent_Sale_Button_Cancel", "m_ui.m_pBtnCancel", __LINE__) ||
        !MineBind(this, m_pBtnGetBack, "DlgSaleAgent_Sale_Button_GetBack", "m_ui.m_pBtnGetBack", __LINE__) ||
        !MineBind(this, m_pLblUsed, "DlgSaleAgent_Sale_Label_Used", "m_ui.m_pLblUsed", __LINE__) ||
        !MineBind(this, m_pEdtDing, "DlgSaleAgent_Sale_NumberEditBox_Ding", "m_ui.m_pEdtDing", __LINE__) ||
        !MineBind(this, m_pEdtLiang, "DlgSaleAgent_Sale_NumberEditBox_Liang", "m_ui.m_pEdtLiang", __LINE__) ||
        !MineBind(this, m_pEdtWen, "DlgSaleAgent_Sale_NumberEditBox_Wen", "m_ui.m_pEdtWen", __LINE__))
        return 0;

    m_pSltItem->SetSlotKind(kSaleSlotKind);
    // Index -1 means that no bag item is in the form; SetSaleItem and RefreshFee both test for it.
    m_pSltItem->SetSlotIndex(-1);
    // Where a bag item dropped here goes (the inventory reads it).
    SetSlotPlace(m_pSltItem, uint32_t(kSaleSlotKind), 0);
    m_pSltItem->SetDragEnable(true);
    RegisterSaleListSorts(m_pSaleLstvItems);

    m_pSltItem->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { ClearFormByPlayer(); });
    // Answers the query whether a drag may be dropped here: it is accepted if its source is a
    // slot, and other sources get no flag set.
    m_pSltItem->AddEventHandler(this, kMineEventDragQuery, [](CHUDMessage* message) {
        auto* drag = static_cast<CHUDDragMessage*>(message);
        if (drag && dynamic_cast<CHUDSlot*>(drag->GetSource()))
            drag->SetResultFlags(kMineDragAccepted, 1);
    });
    // The inventory hands the dropped item over through SetSaleItem.
    m_pSltItem->AddEventHandler(this, kMineEventDrop, [this](CHUDMessage*) { ClearFormByPlayer(); });
    m_pBtnCancel->AddEventHandler(this, kMineEventClick, [this](CHUDMessage*) { ClearFormByPlayer(); });
    m_pBtnSale->AddEventHandler(this, kMineEventClick, [this](CHUDMessage*) { Consign(); });
    m_pBtnGetBack->AddEventHandler(this, kMineEventClick, [this](CHUDMessage*) { TakeBack(); });
    // A change of duration changes the fee, so the three radio buttons share one handler that
    // works it out again.
    for (CHUDRadioButton* radio : {m_pRbtnTime12, m_pRbtnTime24, m_pRbtnTime48})
        radio->AddEventHandler(this, kMineEventRadio, [this](CHUDMessage*) { RefreshFee(); });
    // Taking back needs a selected row, so the button stays disabled until a row is selected.
    m_pSaleLstvItems->AddEventHandler(this, kMineEventSelect, [this](CHUDMessage*) { m_pBtnGetBack->Enable(true); });
    ClearForm();
    m_pBtnGetBack->Enable(false);
    return 1;
}

CHUDRadioButton* PnlSaleAgentMine::GetTimeRadio(int32_t hours) const
{
    return hours == 12 ? m_pRbtnTime12 : hours == 24 ? m_pRbtnTime24 : hours == 48 ? m_pRbtnTime48 : nullptr;
}

CHUDNumberEditBox* PnlSaleAgentMine::GetMoneyEdit(int32_t unit) const
{
    return unit == 0 ? m_pEdtDing : unit == 1 ? m_pEdtLiang : unit == 2 ? m_pEdtWen : nullptr;
}

// Brings the panel to its opening state: 24 hours chosen, form empty, fresh list on its way.
// ClearForm comes after the radio button is set, so a fee shown by that change would be wiped
// again.
void PnlSaleAgentMine::ResetForOpening()
{
    if (!m_pRbtnTime24)
        return;
    m_pRbtnTime24->SetCheck(1);
    m_pBtnGetBack->Enable(false);
    ClearForm();
    // A reselection still waiting from before must not pick a row in the newly fetched list.
    m_bReselect = false;
    FetchOwnList();
}

// Starts the worker for the player's own sales. While an earlier fetch is running or not yet
// handed over, the call starts nothing and is not queued; PollResults clears m_bFetchPending when
// it takes the result.
void PnlSaleAgentMine::FetchOwnList()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : "";
    m_strAddress = BuildSaleAgentOwnUrl(base, data ? data->GetCharId() : 0);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", m_strAddress.c_str());
    // A worker whose results wait for the hand-over still counts as kept.
    if (m_Query.IsRunning() || m_bFetchPending || m_strAddress.empty())
        return;
    m_bFetchPending = m_Query.Start(m_strAddress, -1);
}

// Empties the form and disables its inputs but leaves the bag lock alone; ClearFormByPlayer is the
// variant that also unlocks the item.
void PnlSaleAgentMine::ClearForm()
{
    if (!m_pSltItem)
        return;
    m_pSltItem->SetObject(nullptr);
    m_pSltItem->SetSlotIndex(-1);
    m_pBtnSale->Enable(false);
    m_pBtnCancel->Enable(false);
    m_nFee = 0;
    m_pLblFee->SetCaption(std::u16string());
    for (CHUDNumberEditBox* edit : {m_pEdtDing, m_pEdtLiang, m_pEdtWen}) {
        edit->SetText(std::u16string());
        edit->Enable(false);
    }
}

// Gives the bag position back to the inventory window. Resetting m_nLockedPos to -1 makes a second
// call do nothing, so the several callers need not know whether a lock is held.
void PnlSaleAgentMine::ReleaseLockedItem()
{
    if (m_nLockedPos < 0)
        return;
    if (g_pDlgPackage)
        g_pDlgPackage->UnlockItem(m_nLockedPos);
    m_nLockedPos = -1;
}

void PnlSaleAgentMine::ClearFormByPlayer()
{
    ClearForm();
    ReleaseLockedItem();
}

void PnlSaleAgentMine::OnPanelHide()
{
    CHUDPanel::OnPanelHide();
    ReleaseLockedItem();
}

// Takes over an item that already sits in the sale slot: object and index must be set before this
// call, because the lock and the fee are read from them.
void PnlSaleAgentMine::SetSaleItem()
{
    if (!m_pSltItem)
        return;
    // The old lock goes first, since the next line overwrites the position needed to release it.
    ReleaseLockedItem();
    m_nLockedPos = m_pSltItem->GetSlotIndex();
    if (g_pDlgPackage && m_nLockedPos >= 0)
        g_pDlgPackage->LockItem(m_nLockedPos);
    m_pBtnCancel->Enable(true);
    for (CHUDNumberEditBox* edit : {m_pEdtDing, m_pEdtLiang, m_pEdtWen}) {
        edit->SetText(std::u16string());
        edit->Enable(true);
    }
    // Focus is passed down level by level, from screen to dialog to panel to the first price box,
    // so that the player can type a price at once.
    if (auto* dialog = dynamic_cast<CHUDDialog*>(GetParent())) {
        if (auto* screen = dynamic_cast<CHUDScreen*>(dialog->GetParent()))
            screen->SetActiveWindow(dialog);
        dialog->SetFocusWindow(this);
    }
    SetFocusChild(m_pEdtDing);
    m_pEdtDing->SetFocus(true);
    m_pBtnSale->Enable(true);
    RefreshFee();
}

// Hours of the chosen duration: 12 is tested first, and 48 counts only if 24 is not checked. With
// no button checked the answer is 24.
int32_t PnlSaleAgentMine::GetHours() const
{
    if (m_pRbtnTime12 && m_pRbtnTime12->GetCheck())
        return 12;
    if ((m_pRbtnTime24 && m_pRbtnTime24->GetCheck()) || !m_pRbtnTime48 || !m_pRbtnTime48->GetCheck())
        return 24;
    return 48;
}

// Works out the fee from the item's template price, its stack count and the hours. It also runs
// when the currency changes, since the label's colour depends on the player's money. If slot, item
// or template is lacking it returns early, and the previous fee and caption stay.
void PnlSaleAgentMine::RefreshFee()
{
    if (!m_pSltItem || !m_pSltItem->GetObject() || !g_pItemDAO || !g_pDataTemplate)
        return;
    const int32_t index = m_pSltItem->GetSlotIndex();
    // The item is looked up afresh by its bag position, so the fee uses the stack count held there
    // now.
    const ITEM_INSTANCE* item = index >= 0 ? g_pItemDAO->GetItem(kMineBagContainer, uint32_t(index)) : nullptr;
    const ItemTemplate* itemTemplate = item ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return;
    m_nFee = SaleAgentFee(itemTemplate->iSalePrice, item->nStackCount, GetHours());
    m_pLblFee->SetCaption(FormatMoney(m_nFee, false, 0));
    if (CHUDRes* res = GetHUDRes())
        m_pLblFee->SetColorStyle(res->GetColorStyle(HasEnoughSilverOrTicket(m_nFee) ? kMineFeeEnough : kMineFeeShort));
}

// Checks price and fee, then asks the server to start the sale. The form stays filled until the
// result event reports success, so after a refusal the player can try again.
void PnlSaleAgentMine::Consign()
{
    if (!m_pSltItem)
        return;
    const int32_t price = ComposeMoney(MineEditNumber(m_pEdtDing), MineEditNumber(m_pEdtLiang),
                                       MineEditNumber(m_pEdtWen));
    if (price == 0) {
        CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_SALEAGENT_INPUT_PRICE");
        return;
    }
    if (!HasEnoughSilverOrTicket(m_nFee)) {
        CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_SALEAGENT_INSUFFICIENT_FEE");
        return;
    }
    // The request carries the bag position in 16 bits, the duration in seconds (12 hours are sent
    // as 43200) and the price as 64 bits. The server reads by position, so order and widths must
    // stay as they are.
    CShellRequest(INLMSG_SALEAGENT_SALE)
        .Bits(uint32_t(m_pSltItem->GetSlotIndex()) & 0xFFFF, 16)
        .U32(uint32_t(GetHours() * 3600))
        .U64(uint32_t(price))
        .ToServer(0);
}

void PnlSaleAgentMine::TakeBack()
{
    if (!m_pSaleLstvItems)
        return;
    CHUDLVItem* row = m_pSaleLstvItems->GetSelectedRow();
    // AddRow stored the record's address as the user value of the column 0 cell, which is why the
    // row converts back to goods here.
    const auto* goods = row ? reinterpret_cast<const SaleAgentGoods*>(row->GetUserValue()) : nullptr;
    if (!goods)
        return;
    // The row's place is remembered before the request, because by the time the answer arrives the
    // row itself is gone. PollResults uses it to select a neighbour.
    m_nReselectRow = -1;
    for (int32_t i = 0; i < m_pSaleLstvItems->GetRowCount(); ++i)
        if (m_pSaleLstvItems->GetItemAt(i, 0) == row)
            m_nReselectRow = i;
    // The sale is kept by its id: the list runs its fetches from the draw,
    // which runs while the box is up, and a finished fetch or a take-back
    // answer replaces or erases the records meanwhile.
    const std::string saleId(goods->sale_id, strnlen(goods->sale_id, sizeof(goods->sale_id)));
    // A question is asked just for a sale still running and unsold. Sold or expired goods skip it,
    // and their request goes out directly.
    if (MineTimeLeft(*goods, m_Header) > 0 && goods->sale_state == 0) {
        CHUDBoxOwner owner(this);
        if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_SALEAGENT_CANCEL_SALE"), GetHUDString("IDS_PLEASE_CONFIRM"),
                                 kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes ||
            !owner.Shown() || !HasSale(saleId))
            return;
    }
    CShellRequest(INLMSG_SALEAGENT_SALE_GETBACK).Text(saleId.c_str()).ToServer(0);
}

// Compares by id and not by address, because records move when a fetch replaces them. The length
// is bounded by the array, so an id that fills it without a terminator is read correctly.
bool PnlSaleAgentMine::HasSale(const std::string& saleId) const
{
    for (const SaleAgentGoods& goods : m_Records)
        if (saleId == std::string(goods.sale_id, strnlen(goods.sale_id, sizeof(goods.sale_id))))
            return true;
    return false;
}

int PnlSaleAgentMine::Render(CHUDRenderMessage* message)
{
    // The base class draws first, so polling deletes and rebuilds rows after this frame has used
    // them.
    const int result = CHUDPanel::Render(message);
    PollResults();
    return result;
}

// Two steps: take over a finished fetch, then rebuild the rows if records changed. The second step
// also runs without a fetch, when OnEvent has erased a record and set m_bResultsReady.
void PnlSaleAgentMine::PollResults()
{
    if (m_bFetchPending && m_Query.Poll() != CWebQueryThread::kRunning) {
        m_bFetchPending = false;
        const std::string body = m_Query.TakeResult();
        // Read into a fresh vector: the rows still point into the old one.
        std::vector<SaleAgentGoods> fresh = m_Records;
        WebQueryHeader header = m_Header;
        ReadSaleAgentReply(body, header, fresh);
        // Rows go before the swap: afterwards the old records belong to the local vector and are
        // destroyed at the end of this block.
        m_pSaleLstvItems->DeleteAllItems(true);
        m_Records.swap(fresh);
        m_Header = header;
        m_bResultsReady = true;
    }
    if (!m_bResultsReady)
        return;
    RebuildList();
    m_bResultsReady = false;
    if (m_bReselect) {
        const int32_t count = m_pSaleLstvItems->GetRowCount();
        // Keeps the remembered place if it still exists, otherwise takes the last row. With five
        // rows and row 4 taken back, four remain, 4 is out of range and row 3 is selected.
        const int32_t index = m_nReselectRow >= 0 && m_nReselectRow < count ? m_nReselectRow : count - 1;
        if (CHUDLVItem* row = m_pSaleLstvItems->GetItemAt(index, 0))
            m_pSaleLstvItems->SetSelectedRow(row);
        m_bReselect = false;
    }
}

// Builds the rows anew from m_Records against a single server time, so all remaining times share
// one reference. Sorting comes after the last row is in.
void PnlSaleAgentMine::RebuildList()
{
    m_pSaleLstvItems->DeleteAllItems(true);
    const int64_t serverTime = MineServerTime(m_Header);
    int32_t rowId = 0;
    for (const SaleAgentGoods& goods : m_Records)
        AddRow(rowId++, goods, serverTime);
    SortSaleListByState(m_pSaleLstvItems);
    std::u16string count;
    FormatW(count, GetHUDString("IDS_DLG_SALEAGENT_SALE_COUNT").c_str(), int32_t(m_Records.size()));
    m_pLblUsed->SetCaption(count);
    if (m_pSaleLstvItems->GetRowCount() == 0)
        m_pBtnGetBack->Enable(false);
}

void PnlSaleAgentMine::AddRow(int32_t rowId, const SaleAgentGoods& goods, int64_t serverTime)
{
    CHUDListView* list = m_pSaleLstvItems;
    CHUDSlot* slot = MakeSaleAgentSlot(list, goods);
    // The row keeps the address of the record inside m_Records, not a copy; TakeBack reads it
    // later.
    list->InsertItem(rowId, 0, slot, reinterpret_cast<uintptr_t>(&goods), 0);

    const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(goods.ItemTemplateId())
                                                       : nullptr;
    std::u16string name;
    if (itemTemplate)
        MultiByteToWide(std::string(itemTemplate->szName, strnlen(itemTemplate->szName, sizeof(itemTemplate->szName)))
                            .c_str(),
                        name, false);
    list->InsertItem(rowId, 1, list->CreateCellLabel(1, name, kMineLabelFormat), 0, 0);

    const int64_t left = int64_t(goods.creat_time) + int64_t(goods.life_time) - serverTime;
    std::u16string state;
    uint32_t stateValue = 2;
    // Sold is tested before the time, so goods sold and since expired still show as sold. State
    // values are 0 sold, 1 expired unsold, 2 running; exactly zero seconds left counts as expired,
    // in line with TakeBack's test.
    if (goods.sale_state != 0) {
        state = GetHUDString("IDS_DLG_SALEAGENT_SOLD");
        stateValue = 0;
    } else if (left < 1) {
        state = GetHUDString("IDS_DLG_SALEAGENT_UNSOLD");
        stateValue = 1;
    } else {
        FormatDurationByFlags(state, left, 2);
    }
    CHUDLabel* stateLabel = list->CreateCellLabel(2, state, kMineLabelFormat);
    stateLabel->SetWindowData(stateValue);
    stateLabel->GetProperties().SetInt("SaleRemainTime", int32_t(left));
    list->InsertItem(rowId, 2, stateLabel, 0, 0);

    CHUDBitLabel* price = MakeSalePriceLabel(list, 3, goods.price1);
    list->InsertItem(rowId, 3, price, 0, 0);
}

// Handles the events registered in the constructor. It changes records and flags but builds no
// rows itself; that is left to the next draw through m_bResultsReady.
uint32_t PnlSaleAgentMine::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_CURRENCY_NOTIFY: RefreshFee(); break;
    case INLMSG_SALEAGENT_SALE_RESULT: {
        SaleAgentResult result;
        ReadSaleAgentResult(reader, result);
        // Just result 1 is success; for others the form, the records and the list stay as they
        // are.
        if (result.result != 1)
            break;
        // Kind 0 answers a new sale, whose record is not known here and has to be fetched. Kind 2
        // answers a take-back, where erasing the local record is enough and no fetch is needed.
        if (result.kind == 0) {
            CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_SALEAGENT_RESULT_SALE_SUCCEED");
            ClearForm();
            FetchOwnList();
        } else if (result.kind == 2) {
            CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_SALEAGENT_RESULT_GETBACK_SUCCEED");
            for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
                if (std::strcmp(it->sale_id, result.key) == 0) {
                    // The rows point into the records: they go first.
                    if (m_pSaleLstvItems)
                        m_pSaleLstvItems->DeleteAllItems(true);
                    m_Records.erase(it);
                    m_bResultsReady = true;
                    // The erase has invalidated the iterator, so the loop must end here.
                    break;
                }
            m_bReselect = true;
        }
        break;
    }
    case INLMSG_SALEAGENT_UPDATE_STATE: {
        const uint32_t state = reader ? reader->ReadBits(32) : 0;
        // These 64 bits are unused but must be read, since the id string follows them in the
        // message.
        if (reader)
            reader->ReadBits64(64);
        char key[256] = {};
        if (reader)
            reader->ReadString(key, 251);
        for (SaleAgentGoods& goods : m_Records)
            if (std::strcmp(goods.sale_id, key) == 0)
                goods.sale_state = uint8_t(state);
        break;
    }
    default: break;
    }
    return 1;
}
