/*
 * Runs the shop for trade goods: pages of goods with prices, a buy panel opened from a row, and
 * sales out of the bag. The server drives it: an inventory event brings cash and shop id and shows
 * the window, an action response settles a request or names a new price. A goods index, page times
 * kRows plus row, links m_Goods with the price list. m_bSellPending spans a sale from its question
 * to the response and blocks a second sale or a buy. Message boxes let other events run, so state
 * is checked again after each one.
 */
#include "DlgBusiness.h"

#include <cstring>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "BusinessSpec.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgBusinessBuy.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "HUDBoxOwner.h"
#include "HeldItem.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kBusinessClick = 107;
constexpr uint32_t kBusinessStatus = 1014;
constexpr uint32_t kBusinessGoodsSlotType = 10;
constexpr uint32_t kBusinessBag = 2;
constexpr uint32_t kBusinessShopRow = 1;
// Template rows with this nShopFunc are the shop's goods; RebuildGoods passes over the others.
constexpr uint32_t kBusinessGoodsRow = 2;
// The item type that can be sold here; others get the message below and no request.
constexpr uint32_t kBusinessTradeGoods = 37;
constexpr uint32_t kBusinessNotTradeGoods = 16305;
// The one result that asks the player again with a new price; all others end the buy and the sale.
constexpr uint32_t kBusinessPriceChanged = 2;

const uint32_t kBusinessEvents[] = {INLMSG_BUSINESS_INVENTORY_NOTIFY, INLMSG_BUSINESS_ACTION_RESPONSE,
                                    INLMSG_TRADE_SERVER_FINISH, INLMSG_SHOP_SERVER_FINISH,
                                    INLMSG_S2C_PLAYER_LOGOUT};

// Gives null for id 0 and while no template data is loaded, so callers need a single test.
const ItemTemplate* BusinessItem(uint32_t templateId)
{
    return g_pDataTemplate && templateId ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
}

const std::vector<BusinessGoodsEntry>& BusinessPrices()
{
    // Lets the function return a reference even while no spec exists.
    static const std::vector<BusinessGoodsEntry> kNone;
    return g_pBusinessSpec ? g_pBusinessSpec->m_Goods : kNone;
}

// nRow is the goods index across all pages, not a row of the window. Null means the goods have no
// price at present.
const BusinessGoodsEntry* FindBusinessPrice(uint32_t goodsIndex)
{
    for (const BusinessGoodsEntry& entry : BusinessPrices())
        if (entry.nRow == goodsIndex)
            return &entry;
    return nullptr;
}

std::u16string BusinessName(const ItemTemplate* item)
{
    std::u16string name;
    // The name is bounded by its field's size, so one without a terminator is not read past its
    // end.
    if (item)
        KyvUtf8ToWide(item->szName, strnlen(item->szName, sizeof(item->szName)), name);
    return name;
}

void BusinessMessage(uint32_t id)
{
    if (CSystemMessage* messages = CSystemMessage::GetInstance())
        messages->ShowById(id);
}

// Sends the total, not the unit price: 5 pieces at 20 send 100, then the bag slot and the count.
// The first sale and its repeat at a changed price both use this, so the field order is kept in
// one place.
void SendBusinessSell(uint32_t count, uint32_t unitPrice, uint32_t bagSlot)
{
    CShellRequest(INLMSG_BUSINESS_ACTION_REQUEST)
        .U32(CBusinessSpec::kActionSell)
        .U32(kBusinessBag)
        .U32(count * unitPrice)
        .U32(bagSlot)
        .U32(count)
        .ToServer();
}

} // namespace

DlgBusiness::DlgBusiness() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgBusiness, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kBusinessEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgBusiness::OnEvent));
}

DlgBusiness::~DlgBusiness()
{
    // The global is cleared only while it still names this window, so a later one that took it
    // over stays reachable.
    if (g_pDlgBusiness == this)
        g_pDlgBusiness = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBusinessEvents)
            events->Unregister(eventId, this);
    ClearGoods();
}

int DlgBusiness::OnInitDialog()
{
    // The first missing control fails the window; none logs its absence.
    if (!(m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgBusiness_BtnHelp"))) ||
        !(m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgBusiness_BtnClose"))) ||
        !(m_pBtnPageDown = dynamic_cast<CHUDButton*>(FindChildByName("DlgBusiness_BtnPageDown"))) ||
        !(m_pBtnPageUp = dynamic_cast<CHUDButton*>(FindChildByName("DlgBusiness_BtnPageUp"))) ||
        !(m_pLblPage = dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_LblPage"))) ||
        !(m_pLblCash = dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_Lbl"))))
        return 0;
    for (int32_t row = 0; row < kRows; ++row) {
        std::string name;
        // Row numbers have two digits in the layout: row 0 is "DlgBusiness_BtnBuy00".
        FormatA(name, "DlgBusiness_BtnBuy%02d", row);
        auto* buy = dynamic_cast<CHUDButton*>(FindChildByName(name.c_str()));
        if (!buy)
            return 0;
        FormatA(name, "DlgBusiness_Slot%02d", row);
        auto* slot = dynamic_cast<CHUDSlot*>(FindChildByName(name.c_str()));
        if (!slot)
            return 0;
        FormatA(name, "DlgBusiness_LblName%02d", row);
        auto* goodsName = dynamic_cast<CHUDLabel*>(FindChildByName(name.c_str()));
        if (!goodsName)
            return 0;
        FormatA(name, "DlgBusiness_LblPrice%02d", row);
        auto* price = dynamic_cast<CHUDLabel*>(FindChildByName(name.c_str()));
        if (!price)
            return 0;
        // A row is stored only once its four controls are found. Elsewhere m_pSlots[0] is the test
        // for whether the rows are bound.
        m_pBtnBuy[size_t(row)] = buy;
        m_pSlots[size_t(row)] = slot;
        m_pLblName[size_t(row)] = goodsName;
        m_pLblPrice[size_t(row)] = price;
        // The handler holds the row of the window, not a goods index; OpenBuyPanel adds the page
        // at the time of the click.
        buy->AddEventHandler(this, kBusinessClick, [this, row](CHUDMessage*) { OpenBuyPanel(row); });
        SetSlotPlace(slot, kBusinessGoodsSlotType, row);
        slot->SetSlotKind(int32_t(kBusinessGoodsSlotType));
        slot->SetSlotIndex(row);
        slot->EnableDrag(false);
        slot->AddEventHandler(this, kSlotEventRightClick, [this, row, slot](CHUDMessage*) {
            if (slot->GetObject())
                OpenBuyPanel(row);
        });
    }
    m_pBtnHelp->AddEventHandler(this, kBusinessClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_pBtnClose->AddEventHandler(this, kBusinessClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnPageDown->AddEventHandler(this, kBusinessClick, [this](CHUDMessage*) { NextPage(); });
    m_pBtnPageUp->AddEventHandler(this, kBusinessClick, [this](CHUDMessage*) { PreviousPage(); });
    return 1;
}

void DlgBusiness::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape is used up here and does not reach the base dialog.
    if (message && message->m_Key == VK_ESCAPE) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgBusiness::Show(bool show)
{
    // Has to run before the base call, since the finish message depends on the window still being
    // visible.
    if (!show) {
        // Only a shown window has a run to finish: its layout's loading and
        // a logout hide it while hidden, before any run (or any connection).
        if (IsLoaded() && IsVisible())
            CShellRequest(INLMSG_TRADE_FINISH).ToServer();
        // Dropped even if the window was already hidden. OnRunEnd acts only while this flag is
        // set, so a finish event that arrives later is ignored.
        CPlayerController::GetInstance()->SetPlayerFlag(kBusinessFlag, false);
    }
    CHUDDialog::Show(show);
}

void DlgBusiness::OnShow()
{
    CHUDDialog::OnShow();
    // Sales start from a bag slot, so the package is opened along with the shop.
    if (g_pDlgPackage)
        g_pDlgPackage->Show(true);
    AddPlayerStatus(kBusinessStatus);
}

void DlgBusiness::OnHide()
{
    // Undoes the status set in OnShow; the two must stay paired.
    RemovePlayerStatus(kBusinessStatus);
    if (g_pDlgBusinessBuy && g_pDlgBusinessBuy->IsActive())
        g_pDlgBusinessBuy->Close();
    // Also closes an open sell question, so no answer can come for a hidden shop.
    if (m_bSellPending)
        EndSell();
    CHUDDialog::OnHide();
}

CHUDButton* DlgBusiness::GetBuyButton(int32_t row) const
{
    return row >= 0 && row < kRows ? m_pBtnBuy[size_t(row)] : nullptr;
}

CHUDSlot* DlgBusiness::GetSlot(int32_t row) const
{
    return row >= 0 && row < kRows ? m_pSlots[size_t(row)] : nullptr;
}

CHUDLabel* DlgBusiness::GetNameLabel(int32_t row) const
{
    return row >= 0 && row < kRows ? m_pLblName[size_t(row)] : nullptr;
}

CHUDLabel* DlgBusiness::GetPriceLabel(int32_t row) const
{
    return row >= 0 && row < kRows ? m_pLblPrice[size_t(row)] : nullptr;
}

// --- goods and prices --------------------------------------------------------------------

void DlgBusiness::ClearGoods()
{
    // Each object here holds the reference taken in RebuildGoods; it is given back before the map
    // forgets the pointer.
    for (auto& entry : m_Goods)
        if (entry.second)
            entry.second->Release();
    m_Goods.clear();
}

void DlgBusiness::RebuildGoods()
{
    // Returns before anything is cleared, so without controls or template rows the page and the
    // goods stay as they were.
    if (!m_pSlots[0] || !g_pDataTemplate || g_pDataTemplate->GetBusinessTemplateList().empty())
        return;
    m_nPage = 0;
    ClearGoods();
    // Counts every goods row of the shop, even one whose object could not be made. The indexes
    // thus stay in line with the price list: if the second row has no item, the third still gets
    // index 2.
    uint32_t n = 0;
    for (const BusinessTemplate* row : g_pDataTemplate->GetBusinessTemplateList()) {
        if (!row || row->nShopId != m_nShopId || row->nShopFunc != kBusinessGoodsRow)
            continue;
        const ItemTemplate* item = BusinessItem(row->nShopSlot);
        CSlotObject* object = item ? CreateShopItemSlotObject(item) : nullptr;
        if (object) {
            // The map's own reference, which ClearGoods releases.
            object->AddRef();
            m_Goods[n] = object;
            // Only the first page goes into the slots here; ShowPage fetches later ones from
            // m_Goods.
            if (n < uint32_t(kRows)) {
                m_pSlots[n]->SetObject(object);
                m_pLblName[n]->SetCaption(BusinessName(item));
            }
        }
        ++n;
    }
    // Runs last, because the percentage is worked out from the item in each slot.
    RefreshPrices();
}

void DlgBusiness::RefreshPrices()
{
    const uint32_t first = uint32_t(m_nPage) * kRows;
    // Without bound rows, or with a page that starts beyond the price list, the rows stay
    // unchanged.
    if (!m_pSlots[0] || first >= BusinessPrices().size())
        return;
    for (int32_t row = 0; row < kRows; ++row) {
        const BusinessGoodsEntry* entry = FindBusinessPrice(first + uint32_t(row));
        if (!entry) {
            // Goods without a price cannot be bought by the button until a later price list names
            // them.
            m_pBtnBuy[size_t(row)]->Enable(false);
            continue;
        }
        const uint32_t unit = entry->nUnitPrice;
        // The percentage compares the price with the item's base price iReuseA: 120 against 80
        // shows 150. A row without an item falls back to the unit price itself and shows 100. The
        // product is taken in 64 bits so that a high price does not wrap.
        uint32_t base = unit;
        const CSlotObject* object = m_pSlots[size_t(row)]->GetObject();
        if (const ItemTemplate* item = object ? BusinessItem(uint32_t(object->GetID())) : nullptr)
            base = uint32_t(item->iReuseA);
        // Goods without a base price show 0 %.
        const uint32_t percent = base ? uint32_t(uint64_t(unit) * 100 / base) : 0;
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_BUSINESS_PRICE").c_str(), unit, percent);
        m_pLblPrice[size_t(row)]->SetCaption(text);
        m_pBtnBuy[size_t(row)]->Enable(true);
    }
}

void DlgBusiness::NextPage()
{
    // A page exists if its first goods index lies inside the price list. With exactly 2 * kRows
    // prices, page 1 can be reached and page 2 cannot.
    if (uint64_t(m_nPage + 1) * kRows < BusinessPrices().size())
        ShowPage(m_nPage + 1);
}

void DlgBusiness::PreviousPage()
{
    // The second test matters when the price list became shorter while a later page was open.
    if (m_nPage >= 1 && uint64_t(m_nPage - 1) * kRows < BusinessPrices().size())
        ShowPage(m_nPage - 1);
}

void DlgBusiness::ShowPage(int32_t page)
{
    if (!m_pSlots[0])
        return;
    m_nPage = page;
    for (int32_t row = 0; row < kRows; ++row) {
        const uint32_t goodsIndex = uint32_t(page) * kRows + uint32_t(row);
        const BusinessGoodsEntry* entry = FindBusinessPrice(goodsIndex);
        // A row without a price is emptied completely; with no object in its slot, OpenBuyPanel
        // refuses it too.
        if (!entry) {
            m_pLblName[size_t(row)]->SetCaption(std::u16string());
            m_pLblPrice[size_t(row)]->SetCaption(std::u16string());
            m_pSlots[size_t(row)]->SetObject(nullptr);
            continue;
        }
        std::u16string price;
        FormatW(price, u"%d", entry->nUnitPrice);
        m_pLblPrice[size_t(row)]->SetCaption(price);
        // Looked up with find, because operator[] would add a null entry for goods that have no
        // object.
        const auto goods = m_Goods.find(goodsIndex);
        CSlotObject* object = goods == m_Goods.end() ? nullptr : goods->second;
        m_pSlots[size_t(row)]->SetObject(object);
        m_pLblName[size_t(row)]->SetCaption(
            BusinessName(object ? BusinessItem(uint32_t(object->GetID())) : nullptr));
    }
}

// --- buying and selling ------------------------------------------------------------------

void DlgBusiness::OpenBuyPanel(int32_t row)
{
    // One request at a time: the server's response carries only a price and a result, not whether
    // it answers a buy or a sale.
    if (!g_pDlgBusinessBuy || g_pDlgBusinessBuy->IsActive() || m_bSellPending || row < 0 || row >= kRows)
        return;
    const uint32_t goodsIndex = uint32_t(row) + uint32_t(m_nPage) * kRows;
    const CSlotObject* object = m_pSlots[size_t(row)]->GetObject();
    const ItemTemplate* item = object ? BusinessItem(uint32_t(object->GetID())) : nullptr;
    if (!item)
        return;
    const BusinessGoodsEntry* entry = FindBusinessPrice(goodsIndex);
    // Goods without a price still reach the panel, marked by the false flag and a price of 0.
    g_pDlgBusinessBuy->Open(item, m_pLblName[size_t(row)]->GetCaption(), goodsIndex, entry != nullptr,
                            entry ? entry->nUnitPrice : 0, m_nCash);
}

// Asks the player about the whole stack in the bag slot and sends the sale after OK. The checks
// before the question refuse an empty or invalid slot, and goods of another type with a message.
void DlgBusiness::SellItem(CHUDSlot* bagSlot)
{
    if (!bagSlot || m_bSellPending || (g_pDlgBusinessBuy && g_pDlgBusinessBuy->IsActive()) || !g_pItemDAO)
        return;
    const uint32_t bagIndex = uint32_t(GetSlotIndex(bagSlot));
    const ItemImage* item = g_pItemDAO->GetItem(kBusinessBag, bagIndex);
    const ItemTemplate* data = item && CItemDAO::IsValidItem(*item) ? BusinessItem(item->nTemplateId) : nullptr;
    if (!data)
        return;
    if (data->nItemType != kBusinessTradeGoods) {
        BusinessMessage(kBusinessNotTradeGoods);
        return;
    }
    uint32_t unitPrice = 0;
    uint32_t shop = 0;
    // The first rate for the goods' class (iReuseB) sets the unit price: base price 100 at rate
    // 1.5 gives 150. With no matching rate both price and shop stay 0.
    if (g_pBusinessSpec)
        for (const BusinessSaleRate& rate : g_pBusinessSpec->m_SaleRates)
            if (rate.nGoodsClass == uint32_t(data->iReuseB)) {
                unitPrice = uint32_t(SaturateCast<int64_t>(float(data->iReuseA) * rate.fRate));
                shop = m_nShopId;
                break;
            }
    const uint32_t count = item->nStackCount;
    // g_pDataTemplate needs no test here: without it BusinessItem would have returned null above.
    const BusinessTemplate* shopRow = g_pDataTemplate->GetBusinessShop(shop, uint32_t(data->iReuseB));
    // Used for the question's text, while the request is built from unitPrice. With unit price
    // 150, a back rate of 0.5 and base price 100, it shows 75 apiece, 75 %, and 300 for a stack of
    // 4.
    const uint32_t backPrice = shopRow ? uint32_t(SaturateCast<int64_t>(float(unitPrice) * shopRow->fBackPriceRate)) : 0;
    // Goods without a base price show 0 %.
    const uint32_t percent = data->iReuseA ? uint32_t(uint64_t(backPrice) * 100 / uint32_t(data->iReuseA)) : 0;
    std::u16string total;
    FormatW(total, u"%d", backPrice * count);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGNPCBUSINESS_BUY_INFO").c_str(), count, BusinessName(data).c_str(), percent,
            total.c_str());

    if (CHUDMessageBox* box = m_OpenBox.Get())
        box->OnCancel();
    // Set before the box opens, because events run while it waits and a second sale or a buy must
    // already find it.
    m_bSellPending = true;
    // The goods asked about, by their identity: the bag slot may hold other
    // goods when the box returns.
    const CHeldItem held(*item);
    CHUDBoxOwner owner(this);
    const int32_t answer =
        CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel, &m_OpenBox);
    // Only OK sells: a box closed because the window went away (or the
    // sale was dropped meanwhile) sells nothing.
    if (!owner.Exists())
        return;
    const ItemImage* still = owner.Shown() ? held.Find() : nullptr;
    // Three things must hold: the answer is OK, the goods are still found with the window shown,
    // and neither EndSell nor a response dropped the sale meanwhile.
    if (answer != kHUDMessageBoxOK || !still || !m_bSellPending) {
        m_bSellPending = false;
        return;
    }
    SendBusinessSell(count, unitPrice, bagIndex);
    // Kept for OnActionResponse, which repeats the sale with this count and slot at a changed
    // price. m_bSellPending stays true after sending, until a response or hiding the window ends
    // it.
    m_nSellCount = count;
    m_nSellBagSlot = bagIndex;
}

void DlgBusiness::EndSell()
{
    // Cleared before the box is cancelled, so the code waiting on the box finds the sale dropped
    // whatever answer comes back.
    m_bSellPending = false;
    if (CHUDMessageBox* box = m_OpenBox.Get())
        box->OnCancel();
}

void DlgBusiness::OnActionResponse(uint32_t price, uint32_t result)
{
    DlgBusinessBuy* buy = g_pDlgBusinessBuy;
    // Anything but a changed price settles the request: the panel closes and new buys and sales
    // are possible again.
    if (result != kBusinessPriceChanged) {
        if (buy && buy->IsActive())
            buy->Close();
        m_bSellPending = false;
        return;
    }
    // Each question runs frames and server messages: the buy panel and this
    // window are checked again when it returns.
    CHUDBoxOwner owner(this);
    if (buy && buy->IsActive()) {
        buy->SetUnitPrice(price);
        // The panel is a window of its own and can be destroyed while this one lives, so it gets
        // its own owner check.
        CHUDBoxOwner buyOwner(buy);
        const int32_t answer = CHUDMessageBox::Show(GetHUDString("IDS_DLGNPCSHOP_PRICECHANGE_BUYCONFIR"),
                                                    std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo);
        // The buy goes only while the shop still shows and the panel still
        // holds the goods asked about (it waits hidden for the answer): one
        // closed meanwhile has dropped them (its goods index is back at 0).
        if (answer == kHUDMessageBoxYes && owner.Shown() && buyOwner.Exists() && buy->IsActive())
            buy->SendBuy();
        else if (buyOwner.Exists())
            buy->Close();
        // From here on members are read again, which is allowed only if this window outlived the
        // question.
        if (!owner.Exists())
            return;
    }
    if (!m_bSellPending)
        return;
    // Registered in m_OpenBox, unlike the buy question above, so EndSell can cancel it when the
    // shop is hidden.
    const int32_t answer = CHUDMessageBox::Show(GetHUDString("IDS_DLGNPCSHOP_PRICECHANGE_SELLCONFIR"),
                                                std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo, &m_OpenBox);
    if (!owner.Exists())
        return;
    // Yes sends the same count and slot at the new price and leaves the sale pending, so a further
    // price change asks again. Any other outcome ends the sale.
    if (answer == kHUDMessageBoxYes && owner.Shown() && m_bSellPending)
        SendBusinessSell(m_nSellCount, price, m_nSellBagSlot);
    else
        m_bSellPending = false;
}

void DlgBusiness::CloseAll()
{
    // Makes the package's slots draggable again before the shop goes.
    if (g_pDlgPackage)
        g_pDlgPackage->SetSlotsDragEnable(true);
    if (g_pDlgBusinessBuy)
        g_pDlgBusinessBuy->Show(false);
    Show(false);
}

void DlgBusiness::OnRunEnd(uint32_t result)
{
    if (!CPlayerController::GetInstance()->HasPlayerFlag(kBusinessFlag))
        return;
    static const uint32_t kMessages[] = {281, 283, 285, 287};
    // Results 2 to 5 pick messages 281, 283, 285 and 287; any other result leaves the window open
    // and the table untouched.
    if (result < 2 || result > 5)
        return;
    CloseAll();
    BusinessMessage(kMessages[result - 2]);
}

uint32_t DlgBusiness::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_BUSINESS_INVENTORY_NOTIFY: {
        // Read in the order of the message: cash, shop id, then the byte that tells prices only
        // from a full list. The shop id must be stored before RebuildGoods, which picks its rows
        // by it.
        m_nCash = reader ? reader->ReadBits(32) : 0;
        m_nShopId = reader ? reader->ReadBits(32) : 0;
        const uint32_t pricesOnly = reader ? reader->ReadBits(8) : 0;
        // 0 rebuilds the goods and returns to the first page; any other value renews the prices
        // and keeps the page.
        if (pricesOnly == 0)
            RebuildGoods();
        else
            RefreshPrices();
        std::u16string cash;
        FormatW(cash, GetHUDString("IDS_DLG_BUSINESS_CASHVALUE").c_str(), m_nCash);
        if (m_pLblCash)
            m_pLblCash->SetCaption(cash);
        Show(true);
        return 1;
    }
    case INLMSG_BUSINESS_ACTION_RESPONSE: {
        const uint32_t price = reader ? reader->ReadBits(32) : 0;
        // Without a reader the result is 0, which ends any open buy or sale.
        const uint32_t result = reader ? reader->ReadBits(8) : 0;
        OnActionResponse(price, result);
        return 1;
    }
    case INLMSG_TRADE_SERVER_FINISH:
    case INLMSG_SHOP_SERVER_FINISH:
        // A missing reader gives 0, which OnRunEnd ignores.
        OnRunEnd(reader ? reader->ReadBits(32) : 0);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        return 1;
    default:
        return 0;
    }
}
