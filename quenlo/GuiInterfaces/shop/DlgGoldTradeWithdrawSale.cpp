/*
 * Runs six withdraw dialogs from one class, each told apart by a constant Config table and a
 * starting fee rate. OnInitDialog binds the controls named in the table, Fill stores the order and
 * writes its figures into the labels that exist, and Submit checks the stored order against the
 * player's gold and silver before sending the request. Fill therefore has to run before Submit,
 * and both take the fee from GetReturnFee, so the amount shown and the amount checked agree. The
 * macro at the end gives each dialog its constructor, its destructor and its global pointer.
 */
#include "DlgGoldTradeWithdrawSale.h"

#include "KyvNumbers.h"

#include <string>

#include "CharSelRecords.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "PnlMallGoldTrade.h"

namespace {

constexpr int32_t kWithdrawEventClick = 107;
constexpr int32_t kWithdrawKeyEnter = 13;
constexpr int32_t kWithdrawKeyEscape = 27;
// The longest tables fill all eight places, so a ninth control needs this raised first. Shorter
// tables leave null pointers at the end, and the binding loop stops there.
constexpr int32_t kWithdrawMaxControls = 8;

} // namespace

// What sets one dialog apart from another. The dialog keeps a reference to its Config, so the
// object has to outlive it, as the constants below do. The action byte goes out with the request;
// source serves only the log line for a missing control.
struct DlgGoldTradeWithdraw::Config {
    const char* source;
    const char* prefix;
    bool sale;
    EKind kind;
    uint8_t action;
    // The controls in binding order.
    const char* controls[kWithdrawMaxControls];
};

namespace {

using WithdrawConfig = DlgGoldTradeWithdraw::Config;

const WithdrawConfig kWithdrawSale = {
    "GuiInterfaces\\DlgGoldTradeWithdrawSale", "DlgGoldTrade_SaleWithdraw_", true, DlgGoldTradeWithdraw::KIND_OPEN, 5,
    {"LblStockPrice", "LblTotalPrice", "LblStockCount", "LblRemainStock", "LblRemainTotalPrice", "LblReturnFee",
     "BtnOK", "BtnCancel"}};
// A completed order has no remainder and no fee to show, so those three names are left out; their
// pointers stay null and Fill skips them.
const WithdrawConfig kWithdrawSaleDone = {
    "GuiInterfaces\\DlgGoldTradeWithdrawSaleDone", "DlgGoldTrade_SaleWithdrawDone_", true,
    DlgGoldTradeWithdraw::KIND_DONE, 7, {"LblStockCount", "LblStockPrice", "LblTotalPrice", "BtnOK", "BtnCancel"}};
// This layout names its total LblTotalCost; OnInitDialog binds it to the same member as
// LblTotalPrice.
const WithdrawConfig kWithdrawSaleTimeout = {
    "GuiInterfaces\\DlgGoldTradeWithdrawSaleTimeout", "DlgGoldTrade_SaleWithdrawTimeout_", true,
    DlgGoldTradeWithdraw::KIND_TIMEOUT, 9,
    {"LblStockCount", "LblStockPrice", "LblTotalCost", "LblRemainStock", "LblRemainTotalPrice", "LblReturnFee",
     "BtnOK", "BtnCancel"}};
const WithdrawConfig kWithdrawDemand = {
    "GuiInterfaces\\DlgGoldTradeWithdrawDemand", "DlgGoldTrade_DemandWithdraw_", false,
    DlgGoldTradeWithdraw::KIND_OPEN, 6,
    {"LblStockCount", "LblStockPrice", "LblTotalPrice", "LblRemainStock", "LblRemainTotalPrice", "LblReturnFee",
     "BtnOK", "BtnCancel"}};
const WithdrawConfig kWithdrawDemandDone = {
    "GuiInterfaces\\DlgGoldTradeWithdrawDemandDone", "DlgGoldTrade_DemandWithdrawDone_", false,
    DlgGoldTradeWithdraw::KIND_DONE, 8, {"LblStockCount", "LblStockPrice", "LblTotalPrice", "BtnOK", "BtnCancel"}};
const WithdrawConfig kWithdrawDemandTimeout = {
    "GuiInterfaces\\DlgGoldTradeWithdrawDemandTimeout", "DlgGoldTrade_DemandWithdrawTimeout_", false,
    DlgGoldTradeWithdraw::KIND_TIMEOUT, 10,
    {"LblStockPrice", "LblTotalPrice", "BtnOK", "BtnCancel", "LblStockCount", "LblRemainStock",
     "LblRemainTotalPrice", "LblReturnFee"}};

std::u16string WithdrawStockText(int32_t count)
{
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_STOCK_FMT").c_str(), count);
    return text;
}

} // namespace

DlgGoldTradeWithdraw::DlgGoldTradeWithdraw(const Config& config, float feeRate)
    : CHUDDialog(nullptr, -1, HUD_RECT()), m_Config(config), m_fFeeRate(feeRate)
{
}

// Returns 0 at the first control that is missing or of the wrong class, and 1 once all are bound
// and the buttons have their handlers.
int DlgGoldTradeWithdraw::OnInitDialog()
{
    for (const char* control : m_Config.controls) {
        if (!control)
            break;
        const std::string part = control;
        // The layout name is prefix plus part: "DlgGoldTrade_SaleWithdraw_" and "BtnOK" give
        // "DlgGoldTrade_SaleWithdraw_BtnOK".
        CHUDWindow* window = FindChildByName((std::string(m_Config.prefix) + part).c_str());
        std::string member = "m_p" + part;
        bool bound = false;
        if (part == "BtnOK") {
            m_pBtnOK = dynamic_cast<CHUDButton*>(window);
            bound = m_pBtnOK != nullptr;
        } else if (part == "BtnCancel") {
            m_pBtnCancel = dynamic_cast<CHUDButton*>(window);
            bound = m_pBtnCancel != nullptr;
        } else {
            // Whatever is not one of the two buttons has to be a label. A new label name in a
            // table also needs a branch here to reach a member.
            auto* label = dynamic_cast<CHUDLabel*>(window);
            bound = label != nullptr;
            if (part == "LblStockCount")
                m_pLblStockCount = label;
            else if (part == "LblStockPrice")
                m_pLblStockPrice = label;
            else if (part == "LblTotalPrice" || part == "LblTotalCost") {
                m_pLblTotalPrice = label;
                // The log names the member, and for LblTotalCost that differs from "m_p" plus the
                // part.
                member = "m_pLblTotalPrice";
            } else if (part == "LblRemainStock")
                m_pLblRemainStock = label;
            else if (part == "LblRemainTotalPrice")
                m_pLblRemainTotalPrice = label;
            else if (part == "LblReturnFee")
                m_pLblReturnFee = label;
        }
        if (!bound) {
            LogLoadControlFailed(member.c_str(), m_Config.source, __LINE__);
            return 0;
        }
    }
    // Both buttons stand in all six tables, so the loop has either bound them or already returned
    // 0.
    m_pBtnOK->AddEventHandler(this, kWithdrawEventClick, [this](CHUDMessage*) { Submit(); });
    m_pBtnCancel->AddEventHandler(this, kWithdrawEventClick, [this](CHUDMessage*) { Close(); });
    return 1;
}

uint8_t DlgGoldTradeWithdraw::GetAction() const
{
    return m_Config.action;
}

// The base differs by side: a sale order pays on the remaining count, a buy order on the silver
// value of the remainder. With 30 left at 500 each the base is 30 for a sale and 15000 for a buy.
// The operands are 64 bits wide, so the product does not wrap at 32.
int64_t DlgGoldTradeWithdraw::GetReturnFee() const
{
    if (m_Config.kind == KIND_DONE)
        return 0;
    const int64_t remaining = m_Order.remaining;
    return m_Config.sale ? GoldTradeFee(remaining, m_fFeeRate)
                         : GoldTradeFee(remaining * m_Order.unitPrice, m_fFeeRate);
}

void DlgGoldTradeWithdraw::Fill(const GoldTradeOrder& order)
{
    // Stored first because GetReturnFee, called further down, reads m_Order and not the argument.
    m_Order = order;
    const int64_t price = order.unitPrice;
    // For a total of 100 with 40 remaining at a price of 500, traded is 60, the total price is
    // 30000 and the remaining price 20000.
    const int64_t traded = int64_t(order.total) - order.remaining;
    if (m_pLblStockCount)
        m_pLblStockCount->SetCaption(WithdrawStockText(Clamp32(traded)));
    if (m_pLblStockPrice)
        m_pLblStockPrice->SetCaption(FormatMoney(price, false, CURRENCY_SILVER));
    if (m_pLblTotalPrice) {
        // A completed order is valued by its full total, the others by the traded part alone.
        const int64_t total = m_Config.kind == KIND_DONE ? int64_t(order.total) * price : traded * price;
        m_pLblTotalPrice->SetCaption(FormatMoney(total, false, CURRENCY_SILVER));
    }
    if (m_pLblRemainStock)
        m_pLblRemainStock->SetCaption(WithdrawStockText(order.remaining));
    if (m_pLblRemainTotalPrice)
        m_pLblRemainTotalPrice->SetCaption(FormatMoney(int64_t(order.remaining) * price, false, CURRENCY_SILVER));
    // The caption is written once per Fill: a later SetFeeRate changes what Submit checks but not
    // this text until Fill runs again. A sale's fee is in gold, a buy order's in silver.
    if (m_pLblReturnFee)
        m_pLblReturnFee->SetCaption(
            FormatMoney(GetReturnFee(), false, m_Config.sale ? CURRENCY_GOLD : CURRENCY_SILVER));
}

// Works out what the player would receive and refuses, with an error, if either currency would not
// fit. Sale orders bring silver for the traded part and gold for the rest; buy orders bring gold
// for the traded part and silver for the rest. True means only that the request was sent.
bool DlgGoldTradeWithdraw::Submit()
{
    const int64_t price = m_Order.unitPrice;
    const int64_t remaining = m_Order.remaining;
    const int64_t total = m_Order.total;
    const int64_t traded = total - remaining;
    const uint64_t gold = GetGoldAmount();
    const uint64_t silver = GetSilverAmount();
    if (m_Config.sale) {
        if (m_Config.kind == KIND_DONE) {
            if (!GoldTradeFits(silver, total * price)) {
                ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW");
                return false;
            }
        } else {
            // Order counts are multiplied by kGoldTradeWenPerDing to match the unit of the gold
            // balance. Gold is tested before silver, so if both would overflow the gold error is
            // the one shown.
            if (!GoldTradeFits(gold, remaining * kGoldTradeWenPerDing)) {
                ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW");
                return false;
            }
            if (!GoldTradeFits(silver, traded * price)) {
                ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW");
                return false;
            }
        }
    } else if (m_Config.kind == KIND_DONE) {
        if (!GoldTradeFits(gold, total * kGoldTradeWenPerDing)) {
            ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW");
            return false;
        }
    } else {
        if (!GoldTradeFits(gold, traded * kGoldTradeWenPerDing)) {
            ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW");
            return false;
        }
        // The silver coming back from a buy order is the unspent price plus the return fee, so
        // both count towards the limit.
        if (!GoldTradeFits(silver, remaining * price + GetReturnFee())) {
            ShowGoldTradeError("IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW");
            return false;
        }
    }
    SendGoldTradeGetBack(m_Config.action, m_Order.uuid, uint32_t(m_Order.remaining));
    return true;
}

// Enter does the same as the OK button. Setting m_pHandler marks the key as taken by this dialog;
// other keys, and a null message, go on to the base class.
void DlgGoldTradeWithdraw::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kWithdrawKeyEnter) {
        message->m_pHandler = this;
        Submit();
        return;
    }
    if (message && message->m_Key == kWithdrawKeyEscape) {
        message->m_pHandler = this;
        OnCancel();
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The destructor clears the global only while it still points to this object, so destroying an
// older instance leaves a newer one registered.
#define KYV_GOLD_WITHDRAW_DEFINE(Name, ConfigName, Rate)                                                               \
    Name::Name() : DlgGoldTradeWithdraw(ConfigName, Rate) { g_p##Name = this; }                                        \
    Name::~Name()                                                                                                      \
    {                                                                                                                  \
        if (g_p##Name == this)                                                                                         \
            g_p##Name = nullptr;                                                                                       \
    }

// The last argument is the starting fee rate, 0 for the open buy order and 100 for the other five,
// until SetFeeRate replaces it.
KYV_GOLD_WITHDRAW_DEFINE(DlgGoldTradeWithdrawSale, kWithdrawSale, 100.0f)
KYV_GOLD_WITHDRAW_DEFINE(DlgGoldTradeWithdrawSaleDone, kWithdrawSaleDone, 100.0f)
KYV_GOLD_WITHDRAW_DEFINE(DlgGoldTradeWithdrawSaleTimeout, kWithdrawSaleTimeout, 100.0f)
KYV_GOLD_WITHDRAW_DEFINE(DlgGoldTradeWithdrawDemand, kWithdrawDemand, 0.0f)
KYV_GOLD_WITHDRAW_DEFINE(DlgGoldTradeWithdrawDemandDone, kWithdrawDemandDone, 100.0f)
KYV_GOLD_WITHDRAW_DEFINE(DlgGoldTradeWithdrawDemandTimeout, kWithdrawDemandTimeout, 100.0f)

#undef KYV_GOLD_WITHDRAW_DEFINE
