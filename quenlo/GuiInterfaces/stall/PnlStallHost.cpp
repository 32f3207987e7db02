/*
 * Runs the owner's side of the stall window: setting up goods and prices, naming the stall,
 * opening and stopping it, and showing messages and income. Nearly every change is a request to
 * the server; the grid, the name and the board are redrawn later from g_pStallSpec and the
 * player's data by Refresh, UpdateSlot or OnEvent. Adding goods and changing a price meet in
 * RunPriceDialog, which also remembers the price in the account profile. Several methods wait in a
 * modal box, during which the stall or the window may change, so they check their conditions again
 * before sending.
 */
#include "PnlStallHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgStallHost.h"
#include "DlgStallHost_Mode.h"
#include "DlgStall_SetUniPrice.h"
#include "GameObjectBase.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HeldItem.h"
#include "HUDButton.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDMultilineInputBox.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "LoginProfiles.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "StallSpec.h"
#include "SystemMessage.h"
#include "UserProfile.h"
#include "iltmessage.h"

namespace {

constexpr const char* kHostSource = "PnlStallHost";
constexpr int32_t kHostEventClick = 107;
constexpr size_t kHostPricePartChars = 31;
// Used for the confirmation text alone; the request that opens the stall does not carry it.
constexpr int32_t kHostBeginFee = 1000;
constexpr uint32_t kStallMoveTypeFly = 4;
constexpr int32_t kHostInputFlags = 25;

// Registration and unregistration both walk this list; a new id also needs a case in OnEvent.
const uint32_t kHostEvents[] = {INLMSG_S2C_PLAYER_LOGIN,         INLMSG_PERSONALSHOP_STATE_CHANGE,
                                INLMSG_PERSONALSHOP_NAME_RESPONSE, INLMSG_PERSONALSHOP_MESSAGEUPDATE,
                                INLMSG_PERSONALSHOP_CLEARMSGOK,    INLMSG_PERSONALSHOP_GAINMONEY};

// A child of the wrong class counts as missing, since dynamic_cast gives null for it, and is
// logged in the same way.
template <typename T>
bool HostBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kHostSource, line);
    return member != nullptr;
}

// A decimal number as the C library reads it; a part longer than 31
// characters is no number.
bool HostPricePart(const std::string& part, uint32_t& value)
{
    if (part.size() > kHostPricePartChars)
        return false;
    // atoi stops at the first character that is no digit: "350-7" reads as 350, and text without a
    // leading number as 0, which FindStallPrice does not take as a price.
    value = uint32_t(std::atoi(part.c_str()));
    return true;
}

// Empty for 0 and 1, so single goods show no number and an older one is wiped.
std::u16string HostCountText(uint32_t count)
{
    std::u16string text;
    if (count > 1)
        FormatW(text, u"%d", int32_t(count));
    return text;
}

// The toolkit's wide text as the 8-bit text that the stall requests take.
std::string HostNarrow(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, false);
    return out;
}

// A record whose character id is still 0 is treated like no record, so callers have a single null
// check.
const CHAR_DATA* HostPlayerData()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return data && data->GetCharId() ? data : nullptr;
}

// The two pages keep separate price lists in the account profile; a page other than the sale page
// uses the buying list.
const char* HostPriceList(uint32_t page)
{
    return page == CStallSpec::kPageSale ? "SalePrice" : "BuyPrice";
}

} // namespace

// Entries read as id, dash, price: "1201-350" gives 350 for template 1201. An entry without a dash
// stands for both, so "500" is price 500 for template 500. The first match with a price other than
// 0 wins, and 0 means that no price is remembered.
uint32_t FindStallPrice(const std::vector<std::string>& items, uint32_t templateId)
{
    for (const std::string& item : items) {
        const size_t dash = item.find('-');
        uint32_t id = 0;
        uint32_t price = 0;
        if (dash == std::string::npos) {
            if (!HostPricePart(item, id))
                continue;
            price = id;
        } else {
            // An entry with nothing before or after the dash, such as "-5" or "1201-", is skipped.
            if (dash == 0 || dash + 1 == item.size())
                continue;
            if (!HostPricePart(item.substr(0, dash), id) || !HostPricePart(item.substr(dash + 1), price))
                continue;
        }
        if (id == templateId && price != 0)
            return price;
    }
    return 0;
}

// Keeps the list ordered by last use. With "7-50" and "9-20", remembering 30 for template 9 gives
// "9-30", "7-50".
void RememberStallPrice(std::vector<std::string>& items, uint32_t templateId, uint32_t price)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        const size_t dash = it->find('-');
        uint32_t id = 0;
        if (HostPricePart(dash == std::string::npos ? *it : it->substr(0, dash), id) && id == templateId &&
            dash != 0) {
            // Erasing invalidates the iterator, so the loop has to end here.
            items.erase(it);
            break;
        }
    }
    std::string item;
    FormatA(item, "%d-%d", int32_t(templateId), int32_t(price));
    // The newest entry goes to the front, where FindStallPrice meets it first; the trimming below
    // therefore drops the prices unused for longest.
    items.insert(items.begin(), item);
    while (items.size() > kStallRememberedPrices)
        items.pop_back();
}

PnlStallHost::PnlStallHost(CHUDDialog* parent) : PnlStallBase(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kHostEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlStallHost::OnEvent));
}

PnlStallHost::~PnlStallHost()
{
    // FindInstance may give null at shutdown, and then no registration is left to undo.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kHostEvents)
            events->Unregister(eventId, this);
}

// Returns 0 at the first missing control, before a button gets its handler; 1 means that
// everything is bound.
int PnlStallHost::OnInitPanel()
{
    if (!HostBind(this, m_pLblBillboard, "DlgStallHost_Sale_LblBillboard", "m_pLblBillboard", __LINE__) ||
        !HostBind(this, m_pLblUnitPrice, "DlgStallHost_Sale_LblUnitPrice", "m_pLblUnitPrice", __LINE__) ||
        !HostBind(this, m_pLblTotalPrice, "DlgStallHost_Sale_LblTotalPrice", "m_pLblTotalPrice", __LINE__) ||
        !HostBind(this, m_pLBHostMessage, "DlgStallHost_Sale_LBHostMessage", "m_pLBHostMessage", __LINE__) ||
        !HostBind(this, m_pRblBuyerMessage, "DlgStallHost_Sale_RblBuyerMessage", "m_pRblBuyerMessage", __LINE__) ||
        !HostBind(this, m_pBtnBillboardEdit, "DlgStallHost_Sale_BtnBillboardEdit", "m_pBtnBillboardEdit",
                  __LINE__) ||
        !HostBind(this, m_pBtnMode, "DlgStallHost_Sale_BtnMode", "m_pBtnMode", __LINE__) ||
        !HostBind(this, m_pBtnGetDown, "DlgStallHost_Sale_BtnGetDown", "m_pBtnGetDown", __LINE__) ||
        !HostBind(this, m_pBtnPrice, "DlgStallHost_Sale_BtnPrice", "m_pBtnPrice", __LINE__) ||
        !HostBind(this, m_pBtnBegin, "DlgStallHost_Sale_BtnBegin", "m_pBtnBegin", __LINE__) ||
        !HostBind(this, m_pBtnEdit, "DlgStallHost_Sale_BtnEdit", "m_pBtnEdit", __LINE__) ||
        !HostBind(this, m_pBtnCleanUp, "DlgStallHost_Sale_BtnCleanUp", "m_pBtnCleanUp", __LINE__) ||
        !HostBind(this, m_pLblAllMoney, "DlgStallHost_Sale_Lbl", "m_pLblAllMoney", __LINE__) ||
        !HostBind(this, m_pLblAllItemPrice, "DlgStallHost_Sale_Lbl1", "m_pLblAllItemPrice", __LINE__))
        return 0;
    // InitMessages needs the two labels bound above.
    if (!InitGrid("DlgStallHost_Sale_Slot_%d_%d") || !InitMessages(m_pRblBuyerMessage, m_pLBHostMessage))
        return 0;
    // Pairs each button with the method its click runs; a new button needs its own line here
    // besides its binding.
    const struct {
        CHUDButton* button;
        void (PnlStallHost::*action)();
    } buttons[] = {{m_pBtnBillboardEdit, &PnlStallHost::EditBillboard}, {m_pBtnMode, &PnlStallHost::ChooseStyle},
                   {m_pBtnGetDown, &PnlStallHost::TakeDown},          {m_pBtnPrice, &PnlStallHost::ChangePrice},
                   {m_pBtnBegin, &PnlStallHost::BeginOrStop},         {m_pBtnEdit, &PnlStallHost::EditOwnerMessage},
                   {m_pBtnCleanUp, &PnlStallHost::ClearBoard}};
    for (const auto& entry : buttons) {
        // The lambda captures this copy by value, because the table is a local that is gone when a
        // click arrives.
        auto action = entry.action;
        entry.button->AddEventHandler(this, kHostEventClick, [this, action](CHUDMessage*) { (this->*action)(); });
    }
    return 1;
}

bool PnlStallHost::IsOpen() const
{
    return g_pDlgStallHost && g_pDlgStallHost->IsState(DlgStallHost::kStateOpen);
}

// Falls back to the sale page when there is no window.
uint32_t PnlStallHost::PageShown() const
{
    return g_pDlgStallHost ? g_pDlgStallHost->GetPage() : uint32_t(CStallSpec::kPageSale);
}

// The spec's entry for the selected slot on the shown page, or null. A non-null result also proves
// that m_nSelectedSlot lies in 0 to 27, which ChangePrice relies on when it indexes m_pSlots.
const STALL_GRID_ENTRY* PnlStallHost::SelectedEntry() const
{
    if (m_nSelectedSlot < 0 || m_nSelectedSlot >= kStallGridSlots || !g_pStallSpec)
        return nullptr;
    return g_pStallSpec->GetPageGridItem(PageShown(), uint32_t(m_nSelectedSlot));
}

// Returns 1 for a handled event and 0 for an unknown id. The reader's values must be read in the
// order they were written.
uint32_t PnlStallHost::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        ShowBillboard(true);
        break;
    case INLMSG_PERSONALSHOP_STATE_CHANGE:
        if (IsOpen())
            CSystemMessage::GetInstance()->ShowById(kMessageStyleEnding);
        break;
    case INLMSG_PERSONALSHOP_NAME_RESPONSE:
        // A result of 0 means that the name was accepted, and a missing reader counts as 0. The
        // label is then redrawn from the player's data.
        if ((reader ? reader->ReadBits(32) : 0) != 0)
            CSystemMessage::GetInstance()->ShowById(kMessageBadName);
        else
            ShowBillboard(false);
        break;
    case INLMSG_PERSONALSHOP_MESSAGEUPDATE: {
        // While visiting, the guest panel redraws its board from the spec, so no message is taken
        // out of the spec here.
        if (g_pDlgStallHost && g_pDlgStallHost->IsState(DlgStallHost::kStateVisiting))
            break;
        const uint32_t flag = reader ? reader->ReadBits(32) : 0;
        if (!g_pStallSpec)
            break;
        // One event takes one message out of the spec, so the check for the spec has to come first
        // and the record is used at once.
        const STALL_MESSAGE& record = g_pStallSpec->TakeOldestMessage();
        // A nonzero flag marks an entry for the board; 0 marks the owner's own message, whose
        // plain text goes to its label.
        if (flag)
            AppendBoardEntry(FormatStallMessage(record));
        else
            SetOwnerMessage(StallWide(record.strText2.c_str()));
        break;
    }
    case INLMSG_PERSONALSHOP_CLEARMSGOK:
        ClearMessages();
        break;
    case INLMSG_PERSONALSHOP_GAINMONEY: {
        const uint32_t page = reader ? reader->ReadBits(32) : 0;
        // The amount follows the page in the message, so it must be read second.
        const uint64_t amount = reader ? reader->ReadBits64(64) : 0;
        if (page == CStallSpec::kPageBuy)
            m_nBoughtTotal += amount;
        else if (page == CStallSpec::kPageSale)
            m_nSoldTotal += amount;
        // Income for the other page is added silently and shows up when that page is drawn.
        if (page == PageShown())
            UpdateMoneyTotal();
        break;
    }
    default: return 0;
    }
    return 1;
}

// Clears the sums alone; the labels keep their old text until UpdateMoneyTotal runs. Reset does
// not call this.
void PnlStallHost::ResetMoneyTotals()
{
    m_nBoughtTotal = 0;
    m_nSoldTotal = 0;
}

// Sends the billboard text and the current style as two separate requests. The text is whatever
// ShowBillboard last composed, which may be the default made from the player's name.
void PnlStallHost::ApplyNameAndStyle()
{
    if (!g_pStallSpec)
        return;
    g_pStallSpec->RequestChangeShopName(HostNarrow(m_BillboardText).c_str());
    CShellRequest(INLMSG_PERSONALSHOP_CHANGESTYLE).U32(g_pStallSpec->GetCurrentShopStyle()).ToServer();
}

void PnlStallHost::SetTotalMoney(uint64_t amount)
{
    // The shown amount is capped before it is turned into a signed value; the running totals
    // themselves are not capped.
    if (m_pLblAllItemPrice)
        m_pLblAllItemPrice->SetCaption(
            FormatMoney(int64_t(std::min(amount, kMaxShownTotal)), true, CURRENCY_SILVER));
}

// Switches caption, tip and amount to the shown page: money received on the sale page, money spent
// on the buy page, and 0 for another page.
void PnlStallHost::UpdateMoneyTotal()
{
    if (!m_pLblAllMoney)
        return;
    const uint32_t page = PageShown();
    const bool sale = page == CStallSpec::kPageSale;
    m_pLblAllMoney->SetCaption(
        GetHUDString(sale ? "IDS_STALLHOST_LBL_SOLD_AllMONEY" : "IDS_STALLHOST_LBL_BOUGHT_AllMONEY"));
    const std::u16string& tip =
        GetHUDString(sale ? "IDS_STALLHOST_TIP_SOLD_AllMONEY" : "IDS_STALLHOST_TIP_BOUGHT_AllMONEY");
    m_pLblAllMoney->SetTipsText(tip, true);
    m_pLblAllItemPrice->SetTipsText(tip, true);
    SetTotalMoney(sale ? m_nSoldTotal : page == CStallSpec::kPageBuy ? m_nBoughtTotal : 0);
}

// Brings the price labels and the buttons in line with the selection and the stall's state, so it
// has to run after either of them changes.
void PnlStallHost::UpdatePricesAndButtons()
{
    if (!m_pLblUnitPrice)
        return;
    const STALL_GRID_ENTRY* entry = SelectedEntry();
    if (entry) {
        m_pLblUnitPrice->SetCaption(FormatMoney(int64_t(entry->nValue3), true, CURRENCY_SILVER));
        // One factor is widened first, because a large count times a five-digit price can exceed
        // 32 bits.
        m_pLblTotalPrice->SetCaption(
            FormatMoney(int64_t(uint64_t(entry->nCount) * entry->nValue3), true, CURRENCY_SILVER));
    } else {
        m_pLblUnitPrice->SetCaption(std::u16string());
        m_pLblTotalPrice->SetCaption(std::u16string());
    }
    const bool open = IsOpen();
    m_pBtnBillboardEdit->Enable(true);
    // Style, owner message and goods are fixed while the stall is open; the name, the board and
    // the stop button stay usable.
    m_pBtnMode->Enable(!open);
    m_pBtnEdit->Enable(!open);
    m_pBtnGetDown->Enable(entry && !open);
    m_pBtnPrice->Enable(entry && !open);
    m_pBtnBegin->Enable(true);
    m_pBtnCleanUp->Enable(true);
}

// On the sale page nValue5 is the bag index of the owner's item, and an empty bag slot gives null.
// Other pages have just a template id in nValue2.
CSlotObject* PnlStallHost::MakeEntryObject(uint32_t page, const STALL_GRID_ENTRY& entry) const
{
    if (page == CStallSpec::kPageSale) {
        const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(kStallBagContainer, entry.nValue5) : nullptr;
        return item ? CreateItemSlotObject(item, 1) : nullptr;
    }
    return MakeStallTemplateObject(entry.nValue2);
}

// Redraws the whole panel for the shown page. Without any known stall style it stops early,
// leaving the grid empty and disabled and the begin button's text as it was.
void PnlStallHost::Refresh()
{
    if (!m_pBtnBegin)
        return;
    // Starts from nothing enabled; slots come back below only if the current style is found among
    // the owner's styles and has a template.
    EnableSlots(0);
    EmptyGrid();
    // Done before the early return further down, so the labels and buttons are right in that case
    // too.
    UpdatePricesAndButtons();
    if (g_pStallSpec && !g_pStallSpec->GetShopStyleMap().empty()) {
        const uint32_t current = g_pStallSpec->GetCurrentShopStyle();
        if (g_pStallSpec->GetShopStyle(current)) {
            if (const PersonalShopTemplate* shop =
                    g_pDataTemplate ? g_pDataTemplate->GetPersonalShopTemplate(current) : nullptr)
                EnableSlots(shop->iGirdNum);
        } else if (const STALL_STYLE* lowest = g_pStallSpec->GetFirstShopStyle()) {
            // The current style is not among the owner's styles any more, so the lowest one is
            // requested. In this pass the slots stay disabled; a Refresh that finds the new style
            // enables them.
            CShellRequest(INLMSG_PERSONALSHOP_CHANGESTYLE).U32(lowest->nStyleId).ToServer();
            CSystemMessage::GetInstance()->ShowById(kMessageStyleLost);
        }
        const uint32_t page = PageShown();
        for (const auto& pair : g_pStallSpec->GetPageGrid(page)) {
            const STALL_GRID_ENTRY& entry = pair.second;
            // Goes before m_pSlots is indexed, since 28 slots exist and an entry with a higher
            // index has no place.
            if (entry.nGridIndex >= uint32_t(kStallGridSlots))
                continue;
            CSlotObject* object = MakeEntryObject(page, entry);
            if (!object)
                continue;
            if (entry.nCount > 1)
                object->SetCountText(HostCountText(entry.nCount));
            m_pSlots[entry.nGridIndex]->SetObject(object);
        }
        UpdateMoneyTotal();
    } else {
        return;
    }
    const bool open = IsOpen();
    m_pBtnBegin->SetCaption(GetHUDString(open ? "IDS_DLG_STALLHOST_BTNSTOP" : "IDS_DLG_STALLHOST_BTNBEGIN"));
    m_pBtnBegin->SetTipsText(
        GetHUDString(open ? "IDS_DLG_STALLHOST_BTNSTOP_TIPS" : "IDS_DLG_STALLHOST_BTNBEGIN_TIPS"), true);
    ShowBillboard(false);
    UpdateOwnerMessageScroll();
    UpdateBoardScroll();
    UpdatePricesAndButtons();
}

// Brings one slot in line with the spec. Unlike the visitor's version it also makes the object for
// a slot that was empty, so newly added goods appear without a full Refresh.
void PnlStallHost::UpdateSlot(uint32_t index)
{
    if (index >= uint32_t(kStallGridSlots) || !g_pStallSpec)
        return;
    const uint32_t page = PageShown();
    // Purchases change the bought total, so its label is redrawn along with the slot.
    if (page == CStallSpec::kPageBuy)
        UpdateMoneyTotal();
    CHUDSlot* slot = m_pSlots[index];
    const STALL_GRID_ENTRY* entry = g_pStallSpec->GetPageGridItem(page, index);
    if (!entry) {
        slot->SetObject(nullptr);
    } else if (slot->GetObject() && entry->nCount == 0) {
        slot->SetObject(nullptr);
    } else {
        if (!slot->GetObject()) {
            CSlotObject* object = MakeEntryObject(page, *entry);
            if (!object)
                return;
            slot->SetObject(object);
        }
        // Set even for a count of 1, where the empty text removes the number from before.
        slot->GetObject()->SetCountText(HostCountText(entry->nCount));
    }
    UpdatePricesAndButtons();
}

// Picks the slot for new goods, or -1. A wanted index other than 0 is used as given: 5 gives 5 and
// 28 gives -1. Index 0 means no wish, and then the selected slot is taken if it is empty, else the
// first empty one.
int32_t PnlStallHost::ChooseFreeSlot(uint32_t index)
{
    int32_t free = 0;
    // Counts the slots that are both enabled and empty; with none left the owner is told and
    // nothing is added.
    for (CHUDSlot* slot : m_pSlots)
        if (slot && slot->IsEnable() && !slot->GetObject())
            ++free;
    if (free == 0) {
        CSystemMessage::GetInstance()->ShowById(kMessageNoFreeSlot);
        return -1;
    }
    if (index != 0)
        return index < uint32_t(kStallGridSlots) ? int32_t(index) : -1;
    if (m_nSelectedSlot >= 0 && !m_pSlots[m_nSelectedSlot]->GetObject())
        return m_nSelectedSlot;
    // The enabled slots are the lowest ones and at least one of them was counted as free above, so
    // the first empty slot found here is an enabled one.
    for (int32_t i = 0; i < kStallGridSlots; ++i)
        if (!m_pSlots[i]->GetObject())
            return i;
    return -1;
}

// Puts a bag item on the shown page. On the buy page the item merely names the kind wanted; on the
// sale page the stack itself is offered.
void PnlStallHost::AddItem(uint32_t bagIndex, uint32_t index)
{
    const int32_t chosen = ChooseFreeSlot(index);
    if (chosen < 0 || !g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kStallBagContainer, bagIndex);
    if (!item)
        return;
    const uint32_t templateId = CItemDAO::ItemTemplateId(*item);
    if (PageShown() == CStallSpec::kPageBuy) {
        // AddTemplate chooses a slot again with this index: a nonzero one is returned unchanged,
        // and 0 comes out as 0 once more because nothing has changed in between.
        AddTemplate(templateId, uint32_t(chosen));
        return;
    }
    // Bound items and items with a lifetime cannot be sold. The buy page was left above, so they
    // can still serve there to name a wanted kind.
    if (item->dwFlags & ItemView::kFlagBound) {
        CSystemMessage::GetInstance()->ShowById(kMessageBound);
        return;
    }
    if (item->nLifetime != 0) {
        CSystemMessage::GetInstance()->ShowById(kMessageTimed);
        return;
    }
    const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    if (!itemTemplate)
        return;
    CSlotObject* object = CreateItemSlotObject(item, 1);
    // The whole stack is offered, and the remembered price, or 0, is where the dialog starts.
    RunPriceDialog(object, CStallSpec::kPageSale, uint32_t(chosen), templateId,
                   RememberedPrice(CStallSpec::kPageSale, templateId), item->nStackCount, bagIndex,
                   std::string(itemTemplate->szName, strnlen(itemTemplate->szName, sizeof(itemTemplate->szName))));
}

void PnlStallHost::AddTemplate(uint32_t templateId, uint32_t index)
{
    const int32_t chosen = ChooseFreeSlot(index);
    if (chosen < 0 || PageShown() != CStallSpec::kPageBuy)
        return;
    const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    if (!itemTemplate)
        return;
    // No bag item stands behind a wish, so the bag slot is -1 and the dialog starts with a count
    // of 1.
    RunPriceDialog(MakeStallTemplateObject(templateId), CStallSpec::kPageBuy, uint32_t(chosen), templateId,
                   RememberedPrice(CStallSpec::kPageBuy, templateId), 1, uint32_t(-1),
                   std::string(itemTemplate->szName, strnlen(itemTemplate->szName, sizeof(itemTemplate->szName))));
}

// Asks for a price and sends the goods to the server. Callers pass either a new object without
// references or, when a price is changed, the one a grid slot already holds. The grid is not
// changed here.
void PnlStallHost::RunPriceDialog(CSlotObject* object, uint32_t page, uint32_t index, uint32_t templateId,
                                  uint32_t price, uint32_t count, uint32_t bagSlot, const std::string& name)
{
    if (!g_pDlgStall_SetUniPrice || !g_pStallSpec) {
        // Nobody holds the new object: one reference, given back.
        if (object && object->GetRefCount() == 0) {
            // Releasing the single reference destroys the object; one that a grid slot holds has a
            // count above 0 and is left alone.
            object->AddRef();
            object->Release();
        }
        return;
    }
    // The bag item put on sale, by its identity: the bag slot may hold
    // another item when the price comes back.
    const CHeldItem held = bagSlot != uint32_t(-1) ? CHeldItem::At(kStallBagContainer, bagSlot) : CHeldItem();
    // The dialog's slot holds the object from here on.
    CHUDBoxOwner owner(this);
    // After the wait the window may be closed, the dialog or the spec gone, or the bag item moved
    // away or used up; in these cases the answer is dropped. The goods of the buy page hold no bag
    // item, so that test is passed over for them.
    if (g_pDlgStall_SetUniPrice->Run(object, count, price, page == CStallSpec::kPageSale, name.c_str()) != 1 ||
        !owner.Shown() || !g_pDlgStall_SetUniPrice || !g_pStallSpec || (held.Held() && !held.Find()))
        return;
    uint32_t newPrice = 0;
    uint32_t newCount = 0;
    g_pDlgStall_SetUniPrice->GetResult(&newPrice, &newCount);
    // On the sale page the count is that of the caller's stack, whatever the dialog returned; on
    // the buy page the owner's count stands.
    if (page == CStallSpec::kPageSale)
        newCount = count;
    g_pStallSpec->RequestAddGoods(page, index, templateId, newPrice, newCount, bagSlot);
    KeepPrice(page, templateId, newPrice);
}

uint32_t PnlStallHost::RememberedPrice(uint32_t page, uint32_t templateId) const
{
    std::vector<std::string> items;
    g_ProfileAccount.GetStringList(HostPriceList(page), items);
    return FindStallPrice(items, templateId);
}

// Reads the page's list, updates it and saves the profile at once, so the price is offered again
// the next time this kind is added.
void PnlStallHost::KeepPrice(uint32_t page, uint32_t templateId, uint32_t price)
{
    std::vector<std::string> items;
    g_ProfileAccount.GetStringList(HostPriceList(page), items);
    RememberStallPrice(items, templateId, price);
    g_ProfileAccount.SetStringList(HostPriceList(page), items);
    g_ProfileAccount.Save();
}

// Works during setup alone, matching the price button, which is disabled while the stall is open.
void PnlStallHost::ChangePrice()
{
    if (!g_pDlgStallHost || !g_pDlgStallHost->IsState(DlgStallHost::kStateSettingUp))
        return;
    const STALL_GRID_ENTRY* entry = SelectedEntry();
    if (!entry || !m_pSlots[m_nSelectedSlot]->GetObject())
        return;
    // A copy, so nothing below depends on the spec still holding this entry.
    const STALL_GRID_ENTRY copy = *entry;
    const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(copy.nValue2) : nullptr;
    const std::string name =
        itemTemplate ? std::string(itemTemplate->szName, strnlen(itemTemplate->szName, sizeof(itemTemplate->szName)))
                     : std::string();
    // A new price goes out as a RequestAddGoods for the same page and slot, with the old price and
    // count as the starting values.
    RunPriceDialog(m_pSlots[m_nSelectedSlot]->GetObject(), copy.nPageKind, copy.nGridIndex, copy.nValue2,
                   copy.nValue3, copy.nCount, copy.nValue5, name);
}

void PnlStallHost::TakeDown()
{
    if (!g_pDlgStallHost || !g_pDlgStallHost->IsState(DlgStallHost::kStateSettingUp))
        return;
    if (m_nSelectedSlot < 0 || !m_pSlots[m_nSelectedSlot]->GetObject())
        return;
    // Names the goods by page and slot. The slot keeps its object until the spec changes and the
    // panel is updated.
    CShellRequest(INLMSG_PERSONALSHOP_REMOVEGOODS).U32(PageShown()).U32(uint32_t(m_nSelectedSlot)).ToServer();
}

void PnlStallHost::OnSlotPressed(CHUDSlot* slot)
{
    PnlStallBase::OnSlotPressed(slot);
    UpdatePricesAndButtons();
}

void PnlStallHost::OnSlotRightClicked(CHUDSlot* slot)
{
    // TakeDown works on the selection, so the slot is selected first. The base method is called
    // directly, which leaves the button update for the end.
    PnlStallBase::OnSlotPressed(slot);
    TakeDown();
    UpdatePricesAndButtons();
}

void PnlStallHost::OnRButtonDown(CHUDMouseMessage* message)
{
    // A right click on the panel itself drops the selection; prices and buttons must follow before
    // the message goes on.
    SelectSlot(0);
    UpdatePricesAndButtons();
    PnlStallBase::OnRButtonDown(message);
}

// Composes the stall name from the player's data and shows it. With withDefault, an unnamed stall
// gets the player's name followed by a fixed ending; without it the label stays empty.
void PnlStallHost::ShowBillboard(bool withDefault)
{
    const CHAR_DATA* player = HostPlayerData();
    m_BillboardText.clear();
    if (player)
        m_BillboardText = StallBillboardText(player->szStallName, sizeof(player->szStallName));
    if (withDefault && m_BillboardText.empty() && player)
        m_BillboardText = StallWide(std::string(player->szName, strnlen(player->szName, sizeof(player->szName)))
                                        .c_str()) +
                          GetHUDString("IDS_DLG_STALLHOST_LBL_BILLBOARD");
    if (m_pLblBillboard)
        m_pLblBillboard->SetCaption(m_BillboardText);
}

// Puts the panel back to its empty state and cancels the boxes it may still have open.
void PnlStallHost::Reset()
{
    ShowBillboard(true);
    ClearMessages();
    SelectSlot(0);
    EnableSlots(0);
    SetOwnerMessage(std::u16string());
    if (CHUDMultilineInputBox* box = m_MessageInput.Get()) {
        // The handle is emptied before the cancel, so it no longer leads to a box that is closing;
        // the local pointer is what gets cancelled.
        m_MessageInput.Reset();
        box->OnCancel();
    }
    if (CHUDInputBox* box = m_BillboardInput.Get()) {
        m_BillboardInput.Reset();
        box->OnCancel();
    }
    if (CHUDMessageBox* box = m_BeginConfirm.Get()) {
        m_BeginConfirm.Reset();
        box->OnCancel();
    }
}

// Asks for a new stall name and sends it. The label does not change here: the name response event
// redraws it or reports a refused name.
void PnlStallHost::EditBillboard()
{
    std::u16string text;
    // The stall may close while the name is typed.
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDInputBox::Show(text, GetHUDString("IDS_DLG_STALLHOST_LBLEDIT_BILLBOARD"),
                                              std::u16string(), kHostInputFlags, std::u16string(), kBillboardChars,
                                              &m_BillboardInput);
    // owner.Shown() is tested after the wait, so a name typed for a stall window that has closed
    // is not sent.
    if (answer == kHUDInputBoxOK && owner.Shown() && g_pStallSpec)
        g_pStallSpec->RequestChangeShopName(HostNarrow(text).c_str());
}

void PnlStallHost::EditOwnerMessage()
{
    if (!m_pLBHostMessage)
        return;
    // The box is made and deleted in this method, so both ways out below must delete it.
    auto* box = new CHUDMultilineInputBox();
    if (!box->IsLoaded()) {
        delete box;
        return;
    }
    box->SetCaption(GetHUDString("IDS_DLG_STALLHOST_LBLEDIT_MESSAGE"));
    const std::u16string current = m_pLBHostMessage->GetCaption();
    box->SetText(current);
    box->SetMaxLength(kOwnerMessageChars);
    // Gives Reset a way to cancel the box while ShowModal is waiting.
    m_MessageInput.Set(box);
    // The stall may close while the message is typed.
    CHUDBoxOwner owner(this);
    box->ShowModal();
    // Result and text are taken before the box is deleted.
    const int32_t result = box->GetResult();
    const std::u16string text = box->GetText();
    delete box;
    // An unchanged text is not sent. The last argument 0 sets the owner's message apart from a
    // visitor's, which is sent with 1.
    if (result == kHUDInputBoxOK && owner.Shown() && text != current && g_pStallSpec && g_pDlgStallHost)
        g_pStallSpec->RequestLeaveMessage(g_pDlgStallHost->GetStallOwner(), HostNarrow(text).c_str(), 0);
}

// Sends the request alone; the board is emptied when the matching event arrives in OnEvent.
void PnlStallHost::ClearBoard()
{
    if (g_pStallSpec)
        g_pStallSpec->RequestClearMessages();
}

void PnlStallHost::ChooseStyle()
{
    if (!g_pDlgStallHost_Mode)
        return;
    // The list is filled before the dialog is shown, so it opens with the current styles.
    g_pDlgStallHost_Mode->Fill();
    g_pDlgStallHost_Mode->ShowModal();
}

// Asks for confirmation, then requests the opposite of the present state. Opening ends silently
// when there is no player, in flight, or while DlgBusiness is visible.
void PnlStallHost::BeginOrStop()
{
    std::u16string text;
    // The answer is for the state asked about: the stall may open or close
    // meanwhile.
    const bool open = IsOpen();
    if (open) {
        text = GetHUDString("IDS_DLG_STALLHOST_STOPCONFIRM");
    } else {
        // No stall is set up in flight.
        CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
        if (!player || player->GetCurrentMoveType() == kStallMoveTypeFly)
            return;
        if (CHUDWindow* business = FindWorldDialog("DlgBusiness"))
            if (business->IsVisible())
                return;
        FormatW(text, GetHUDString("IDS_DLG_STALLHOST_BEGINCONFIRM").c_str(),
                FormatMoney(kHostBeginFee, false, CURRENCY_SILVERTICKET).c_str());
    }
    CHUDBoxOwner owner(this);
    const int32_t answer =
        CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo, &m_BeginConfirm);
    // If the stall opened or closed during the question, IsOpen() differs from the stored state
    // and the answer is dropped: a yes to opening cannot act on a stall that is already open.
    if (answer != kHUDMessageBoxYes || !owner.Shown() || IsOpen() != open)
        return;
    CShellRequest(INLMSG_PERSONALSHOP_OPERATION)
        .U32(open ? DlgStallHost::kOperationStop : DlgStallHost::kOperationOpen)
        .ToServer();
}
