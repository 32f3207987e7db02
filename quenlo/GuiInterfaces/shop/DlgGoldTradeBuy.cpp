/*
 * Lets the player take up an existing gold offer, with one shared class for both directions and
 * two thin subclasses that pick the side and own a global pointer. A price and a stock are handed
 * in, OnShow starts the count at 1, and each edit of the count updates the OK button and the
 * total. OK tests the balance, then the limits, and opens a question box; its callback runs
 * Confirm, which tests the limits again and sends the request. Buying pays silver for gold and
 * selling pays gold for silver, so the checks swap currencies with m_bBuying.
 */
#include "DlgGoldTradeBuy.h"

#include <string>

#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "GoldTradeOrder.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "PnlMallGoldTrade.h"
#include "TKyvMessageBox.h"

namespace {

constexpr int32_t kDirectEventClick = 107;
constexpr int32_t kDirectEventTextChange = 115;
constexpr int32_t kDirectKeyEnter = 13;
constexpr int32_t kDirectKeyEscape = 27;

// What differs between the two layouts: the name used in the load log and the prefix of the
// control names.
struct DirectNames {
    const char* source;
    const char* prefix;
};
const DirectNames kDirectBuy = {"GuiInterfaces\\DlgGoldTradeBuy", "DlgGoldTrade_Buy_"};
const DirectNames kDirectSale = {"GuiInterfaces\\DlgGoldTradeSale", "DlgGoldTrade_Sale_"};

// Looks up prefix plus control, so "BtnOK" on the buying side is found as
// "DlgGoldTrade_Buy_BtnOK". A missing child or one of another type leaves the member null and is
// logged.
template <typename T>
bool DirectBind(CHUDDialog* dialog, T*& member, const DirectNames& names, const char* control, const char* memberName,
                int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName((std::string(names.prefix) + control).c_str()));
    if (!member)
        LogLoadControlFailed(memberName, names.source, line);
    return member != nullptr;
}

// Reads typed digits as a count. Empty text or a character that is not a digit gives 0, which
// disables OK: "12" gives 12, "12a" gives 0.
int32_t DirectNumber(const std::u16string& text)
{
    int64_t value = 0;
    if (text.empty())
        return 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        // Testing after each digit keeps the 64-bit value from overflowing however long the text
        // is: "3000000000" ends as 2147483647. Characters after that point are not looked at.
        if (value > 2147483647)
            return 2147483647;
    }
    return int32_t(value);
}

} // namespace

DlgGoldTradeDirect::DlgGoldTradeDirect(bool buying) : CHUDDialog(nullptr, -1, HUD_RECT()), m_bBuying(buying) {}

int DlgGoldTradeDirect::OnInitDialog()
{
    const DirectNames& names = m_bBuying ? kDirectBuy : kDirectSale;
    if (!DirectBind(this, m_pEdtStockCount, names, "EdtStockCount", "m_pEdtStockCount", __LINE__) ||
        !DirectBind(this, m_pLblStockPrice, names, "LblStockPrice", "m_pLblStockPrice", __LINE__) ||
        !DirectBind(this, m_pLblTotalCost, names, "LblTotalCost", "m_pLblTotalCost", __LINE__) ||
        !DirectBind(this, m_pBtnOK, names, "BtnOK", "m_pBtnOK", __LINE__) ||
        !DirectBind(this, m_pBtnCancel, names, "BtnCancel", "m_pBtnCancel", __LINE__))
        return 0;
    m_pEdtStockCount->AddEventHandler(this, kDirectEventTextChange, [this](CHUDMessage*) { OnCountChanged(); });
    m_pBtnOK->AddEventHandler(this, kDirectEventClick, [this](CHUDMessage*) { OnOkClicked(); });
    m_pBtnCancel->AddEventHandler(this, kDirectEventClick, [this](CHUDMessage*) { Close(); });
    return 1;
}

// The total is not redrawn here. OnShow does that, so a price set while the window is already open
// reaches the total only with the next count change.
void DlgGoldTradeDirect::SetUnitPrice(int32_t price)
{
    m_nPrice = price;
    if (m_pLblStockPrice)
        m_pLblStockPrice->SetCaption(FormatMoney(price, false, CURRENCY_SILVER));
}

void DlgGoldTradeDirect::OnShow()
{
    // In place of the dialog's own show step (no sound, no event).
    if (!m_pEdtStockCount)
        return;
    m_pEdtStockCount->SetText(u"1");
    if (CHUDScreen* screen = GetScreen()) {
        screen->SetActiveWindow(this);
        SetFocusChild(m_pEdtStockCount);
        m_pEdtStockCount->SetFocus(true);
        m_pEdtStockCount->SelectAll();
    }
    // Set directly to match the "1" put in the edit, so the count does not depend on SetText
    // raising the change event.
    m_nCount = 1;
    m_pBtnOK->Enable(true);
    RefreshTotal();
}

void DlgGoldTradeDirect::RefreshTotal()
{
    // Widened before multiplying, since two 32-bit factors can pass 32 bits: 30,000 at a price of
    // 100,000 is 3,000,000,000.
    if (m_pLblTotalCost)
        m_pLblTotalCost->SetCaption(FormatMoney(int64_t(m_nCount) * m_nPrice, false, CURRENCY_SILVER));
}

void DlgGoldTradeDirect::OnCountChanged()
{
    if (!m_pEdtStockCount)
        return;
    m_nCount = DirectNumber(m_pEdtStockCount->GetText());
    m_pBtnOK->Enable(m_nCount > 0);
    RefreshTotal();
}

// Tests the currency about to be received: gold when buying, silver when selling. The buying side
// tests the stock on both calls and does not read 'confirmed'.
bool DlgGoldTradeDirect::CheckLimits(bool confirmed) const
{
    if (m_bBuying) {
        if (!GoldTradeFits(GetGoldAmount(), int64_t(m_nCount) * kGoldTradeWenPerDing)) {
            ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW");
            return false;
        }
        if (m_nCount > m_nStock) {
            ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_STOCK");
            return false;
        }
        return true;
    }
    if (!GoldTradeFits(GetSilverAmount(), int64_t(m_nCount) * m_nPrice)) {
        ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW");
        return false;
    }
    if (!confirmed && m_nCount > m_nStock) {
        ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_STOCK");
        return false;
    }
    return true;
}

void DlgGoldTradeDirect::OnOkClicked()
{
    const int64_t cost = int64_t(m_nCount) * m_nPrice;
    const int64_t gold = int64_t(m_nCount) * kGoldTradeWenPerDing;
    if (m_bBuying) {
        // A cost past 32 bits can never be owned.
        if (cost > INT32_MAX || !HasEnoughSilver(int32_t(cost))) {
            ShowInsufficientSilverBox();
            return;
        }
    } else if (gold > INT32_MAX || !HasEnoughGold(int32_t(gold))) {
        ShowInsufficientGoldBox();
        return;
    }
    // Comes after the balance test, so a player who fails both sees only the box about the missing
    // currency.
    if (!CheckLimits(false))
        return;
    std::u16string text;
    // The format strings must take three texts in this order: unit price, gold amount, silver
    // cost. The temporaries behind c_str() live until the call ends.
    FormatW(text,
            GetHUDString(m_bBuying ? "IDS_DLG_MALL_GOLDTRADE_CONFIRMBUY_FMT" : "IDS_DLG_MALL_GOLDTRADE_CONFIRMSALE_FMT")
                .c_str(),
            FormatMoney(m_nPrice, false, 0).c_str(), FormatMoney(gold, false, 0).c_str(),
            FormatMoney(cost, false, 0).c_str());
    ShowMessageBoxOKCancel(
        this, [this](CHUDWindow*, TKyvMessageBox*) { Confirm(); }, nullptr,
        GetHUDString(m_bBuying ? "IDS_DLG_MALL_GOLDTRADE_CONFIRMBUY" : "IDS_DLG_MALL_GOLDTRADE_CONFIRMSALE"), text,
        nullptr);
}

void DlgGoldTradeDirect::Confirm()
{
    // The balance can change while the question is open, so the room for the received currency is
    // tested again before sending.
    if (!CheckLimits(true))
        return;
    SendSubmitGoldTrade(m_bBuying ? GOLDTRADE_SUBMIT_BUY : GOLDTRADE_SUBMIT_SELL, uint32_t(m_nCount), m_nPrice);
}

void DlgGoldTradeDirect::OnKeyDown(CHUDKeyMessage* message)
{
    // Enter is consumed even at count 0 and follows the same condition as the OK button, so the
    // key cannot submit what the button refuses.
    if (message && message->m_Key == kDirectKeyEnter) {
        message->m_pHandler = this;
        if (m_nCount > 0)
            OnOkClicked();
        return;
    }
    if (message && message->m_Key == kDirectKeyEscape) {
        message->m_pHandler = this;
        OnCancel();
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The side is a const member fixed here; it selects the layout names, the checks and the request
// type for the dialog's whole life.
DlgGoldTradeBuy::DlgGoldTradeBuy() : DlgGoldTradeDirect(true)
{
    ClaimWindowGlobal(g_pDlgGoldTradeBuy, this);
}

DlgGoldTradeBuy::~DlgGoldTradeBuy()
{
    // Leaves the global alone if it has come to name another instance.
    if (g_pDlgGoldTradeBuy == this)
        g_pDlgGoldTradeBuy = nullptr;
}

DlgGoldTradeSale::DlgGoldTradeSale() : DlgGoldTradeDirect(false)
{
    ClaimWindowGlobal(g_pDlgGoldTradeSale, this);
}

DlgGoldTradeSale::~DlgGoldTradeSale()
{
    if (g_pDlgGoldTradeSale == this)
        g_pDlgGoldTradeSale = nullptr;
}
