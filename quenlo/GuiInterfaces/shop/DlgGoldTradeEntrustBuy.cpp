/*
 * Lets the player place a standing order to buy or sell gold at a price of their own, with one
 * shared class and two subclasses that fix the side. Typing in any of the three edits rereads them
 * all into m_nCount and m_nPrice, and Recompute derives the OK state, the total and the fee from
 * these. The sums come from GetSums, which labels, balance check and question text all share, so
 * they follow one calculation. OK checks the balance and asks; Confirm checks again and sends the
 * order. Reset clears the entry on each show.
 */
#include "DlgGoldTradeEntrustBuy.h"

#include <string>

#include "CharSelRecords.h"
#include "DialogFactory.h"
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

constexpr int32_t kEntrustEventClick = 107;
constexpr int32_t kEntrustEventTextChange = 115;
constexpr int32_t kEntrustKeyEnter = 13;
constexpr int32_t kEntrustKeyEscape = 27;
constexpr int32_t kEntrustKeyTab = 9;

// The log name and the control name prefix that separate the two layouts.
struct EntrustNames {
    const char* source;
    const char* prefix;
};
const EntrustNames kEntrustBuyNames = {"GuiInterfaces\\DlgGoldTradeEntrustBuy", "DlgGoldTrade_EntrustBuy_"};
const EntrustNames kEntrustSaleNames = {"GuiInterfaces\\DlgGoldTradeEntrustSale", "DlgGoldTrade_EntrustSale_"};

// Joins prefix and control, so "EdtHand" for a buy order becomes
// "DlgGoldTrade_EntrustBuy_EdtHand". Null in the member means the child was missing or of another
// type.
template <typename T>
bool EntrustBind(CHUDDialog* dialog, T*& member, const EntrustNames& names, const char* control,
                 const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName((std::string(names.prefix) + control).c_str()));
    if (!member)
        LogLoadControlFailed(memberName, names.source, line);
    return member != nullptr;
}

// The edit must not be null. Empty text skips the loop and gives 0, as does text with a character
// that is not a digit; a number past 2147483647 stops there, before the 64-bit value can overflow.
int32_t EntrustNumber(const CHUDNumberEditBox* edit)
{
    int64_t value = 0;
    for (char16_t c : edit->GetText()) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        if (value > 2147483647)
            return 2147483647;
    }
    return int32_t(value);
}

} // namespace

DlgGoldTradeEntrust::DlgGoldTradeEntrust(bool buyOrder) : CHUDDialog(nullptr, -1, HUD_RECT()), m_bBuyOrder(buyOrder) {}

int DlgGoldTradeEntrust::OnInitDialog()
{
    const EntrustNames& names = m_bBuyOrder ? kEntrustBuyNames : kEntrustSaleNames;
    if (!EntrustBind(this, m_pEdtStockCount, names, "EdtHand", "m_pEdtStockCount", __LINE__) ||
        !EntrustBind(this, m_pEdtDing, names, "EdtDing", "m_pEdtDing", __LINE__) ||
        !EntrustBind(this, m_pEdtLiang, names, "EdtLiang", "m_pEdtLiang", __LINE__) ||
        !EntrustBind(this, m_pLblTradeType, names, "LblTradeType", "m_pLblTradeType", __LINE__) ||
        !EntrustBind(this, m_pLblTotalCost, names, "LblTotalCost", "m_pLblTotalCost", __LINE__) ||
        !EntrustBind(this, m_pLblHandlingFee, names, "LblHandlingFee", "m_pLblHandlingFee", __LINE__) ||
        !EntrustBind(this, m_pBtnOK, names, "BtnOK", "m_pBtnOK", __LINE__) ||
        !EntrustBind(this, m_pBtnCancel, names, "BtnCancel", "m_pBtnCancel", __LINE__))
        return 0;
    SetCaption(GetHUDString(m_bBuyOrder ? "IDS_DLG_MALL_GOLDTRADE_BTNBUY" : "IDS_DLG_MALL_GOLDTRADE_BTNSALE"));
    m_pLblTradeType->SetCaption(
        GetHUDString(m_bBuyOrder ? "IDS_DLG_MALL_GOLDTRADE_BUYIN" : "IDS_DLG_MALL_GOLDTRADE_SALEOUT"));
    // One handler serves the three edits because the price needs two of them and the sums need all
    // three.
    for (CHUDNumberEditBox* edit : {m_pEdtStockCount, m_pEdtDing, m_pEdtLiang})
        edit->AddEventHandler(this, kEntrustEventTextChange, [this](CHUDMessage*) { OnInputChanged(); });
    m_pBtnOK->AddEventHandler(this, kEntrustEventClick, [this](CHUDMessage*) { OnOkClicked(); });
    m_pBtnCancel->AddEventHandler(this, kEntrustEventClick, [this](CHUDMessage*) { Close(); });
    // Must follow the binding above, since Reset goes on to use the OK button and the labels. A
    // buy order gets its first reset when it shows.
    if (!m_bBuyOrder)
        Reset();
    return 1;
}

// The fee rate is left as it is, so a rate set earlier still applies to the next order. Before the
// controls are bound the call does nothing.
void DlgGoldTradeEntrust::Reset()
{
    if (!m_pEdtStockCount)
        return;
    m_nCount = 0;
    m_nPrice = 0;
    for (CHUDNumberEditBox* edit : {m_pEdtStockCount, m_pEdtDing, m_pEdtLiang})
        edit->SetText(std::u16string());
    // Without a screen the focus step is skipped, but the values and labels are still reset.
    if (CHUDScreen* screen = GetScreen()) {
        screen->SetActiveWindow(this);
        SetFocusChild(m_pEdtStockCount);
        m_pEdtStockCount->SetFocus(true);
        m_pEdtStockCount->SelectAll();
    }
    m_pBtnOK->Enable(false);
    // With count and price at 0 this also redraws both labels, so no sums of the last order stay
    // visible.
    Recompute();
}

void DlgGoldTradeEntrust::OnShow()
{
    // In place of the dialog's own show step.
    Reset();
}

void DlgGoldTradeEntrust::OnInputChanged()
{
    if (!m_pEdtStockCount)
        return;
    m_nCount = EntrustNumber(m_pEdtStockCount);
    // The price is typed in two parts only, so the third part passed to ComposeMoney is fixed at
    // 0.
    m_nPrice = ComposeMoney(EntrustNumber(m_pEdtDing), EntrustNumber(m_pEdtLiang), 0);
    Recompute();
}

// Nothing is cached: a new fee rate counts from the next call. The labels, though, change only
// when Recompute runs.
GoldTradeEntrustSums DlgGoldTradeEntrust::GetSums() const
{
    return ComputeGoldTradeEntrust(m_bBuyOrder, m_nCount, m_nPrice, m_fFeeRate);
}

void DlgGoldTradeEntrust::Recompute()
{
    // An order needs both a count and a price; with 5 typed as the count and the price edits
    // empty, OK stays disabled.
    m_pBtnOK->Enable(m_nCount >= 1 && m_nPrice >= 1);
    const GoldTradeEntrustSums sums = GetSums();
    m_pLblTotalCost->SetCaption(FormatMoney(sums.total, false, CURRENCY_SILVER));
    // The fee is shown in the currency the player hands over: silver for a buy order, gold for a
    // sale.
    m_pLblHandlingFee->SetCaption(FormatMoney(sums.fee, false, m_bBuyOrder ? CURRENCY_SILVER : CURRENCY_GOLD));
}

// Shows its own error box before returning false, so callers just return.
bool DlgGoldTradeEntrust::CanAfford() const
{
    const GoldTradeEntrustSums sums = GetSums();
    if (m_bBuyOrder) {
        // The needed sum is 64-bit while the balance test takes 32 bits. Sums outside 0 to
        // INT32_MAX are refused first, so the cast cannot turn a huge sum into a small one.
        if (sums.needed > INT32_MAX || sums.needed < 0 || !HasEnoughSilver(int32_t(sums.needed))) {
            ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_ENTRUST_INSUFFICIENT_SILVER");
            return false;
        }
        return true;
    }
    if (sums.needed > INT32_MAX || sums.needed < 0 || !HasEnoughGold(int32_t(sums.needed))) {
        ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_ENTRUST_INSUFFICIENT_GOLD");
        return false;
    }
    return true;
}

void DlgGoldTradeEntrust::OnOkClicked()
{
    if (!CanAfford())
        return;
    const GoldTradeEntrustSums sums = GetSums();
    std::u16string text;
    // The texts go in as price, gold amount and total, and the format strings must keep that
    // order. The fee is not passed as a text of its own.
    FormatW(text,
            GetHUDString(m_bBuyOrder ? "IDS_DLG_MALL_GOLDTRADE_ENTRUST_CONFIRMBUY_FMT"
                                     : "IDS_DLG_MALL_GOLDTRADE_ENTRUST_CONFIRMSALE_FMT")
                .c_str(),
            FormatMoney(m_nPrice, false, 0).c_str(),
            FormatMoney(int64_t(m_nCount) * kGoldTradeWenPerDing, false, 0).c_str(),
            FormatMoney(sums.total, false, 0).c_str());
    ShowMessageBoxOKCancel(
        this, [this](CHUDWindow*, TKyvMessageBox*) { Confirm(); }, nullptr,
        GetHUDString("IDS_DLG_MALL_GOLDTRADE_ENTRUST_CONFIRM"), text, nullptr);
}

void DlgGoldTradeEntrust::Confirm()
{
    // The balance or the fee rate can change while the question is open, so the sums are worked
    // out and tested afresh.
    if (!CanAfford())
        return;
    // Only the side, the count and the price are sent; the total and the fee shown to the player
    // are not part of the call.
    SendSubmitGoldTrade(m_bBuyOrder ? GOLDTRADE_SUBMIT_ENTRUST_BUY : GOLDTRADE_SUBMIT_ENTRUST_SALE,
                        uint32_t(m_nCount), m_nPrice);
}

void DlgGoldTradeEntrust::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kEntrustKeyEnter) {
        message->m_pHandler = this;
        // The same condition that enables OK in Recompute. Enter is consumed even when it fails,
        // so the base class does not act on it.
        if (m_nCount > 0 && m_nPrice > 0)
            OnOkClicked();
        return;
    }
    // Tab is swallowed: it is marked as handled, nothing else happens here, and the base class
    // does not get it.
    if (message && message->m_Key == kEntrustKeyTab) {
        message->m_pHandler = this;
        return;
    }
    if (message && message->m_Key == kEntrustKeyEscape) {
        message->m_pHandler = this;
        OnCancel();
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// True makes this a buy order for good, as m_bBuyOrder is const; the sale class passes false.
DlgGoldTradeEntrustBuy::DlgGoldTradeEntrustBuy() : DlgGoldTradeEntrust(true)
{
    ClaimWindowGlobal(g_pDlgGoldTradeEntrustBuy, this);
}

DlgGoldTradeEntrustBuy::~DlgGoldTradeEntrustBuy()
{
    // Cleared only if the global still names this object, as another instance may have taken it.
    if (g_pDlgGoldTradeEntrustBuy == this)
        g_pDlgGoldTradeEntrustBuy = nullptr;
}

DlgGoldTradeEntrustSale::DlgGoldTradeEntrustSale() : DlgGoldTradeEntrust(false)
{
    ClaimWindowGlobal(g_pDlgGoldTradeEntrustSale, this);
}

DlgGoldTradeEntrustSale::~DlgGoldTradeEntrustSale()
{
    if (g_pDlgGoldTradeEntrustSale == this)
        g_pDlgGoldTradeEntrustSale = nullptr;
}
