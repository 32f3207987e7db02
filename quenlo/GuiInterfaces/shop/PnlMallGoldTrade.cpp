/*
 * Runs a trade panel with two columns of rows that show either the market's offers or the player's
 * own orders. Each view has a pair of web workers: a button, the refresh timer or a trade result
 * starts the pair, Render polls it, and the finished replies are read into lists and drawn as
 * rows. Drawing a row also records its action and index, from which a click picks the dialog to
 * open and the values to hand it. Events bring the web address, the fee rates and the results of
 * requests. The market addresses stay unset until the address event has arrived, and m_nMode
 * decides which view gets refreshed.
 */
#include "PnlMallGoldTrade.h"

#include "KyvNumbers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGoldTradeBuy.h"
#include "DlgGoldTradeEntrustBuy.h"
#include "DlgGoldTradeWithdrawSale.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr const char* kGoldPanelSource = "GuiInterfaces\\PnlMallGoldTrade";
constexpr int32_t kGoldPanelEventClick = 107;
constexpr size_t kGoldMaxUrl = 1024;

// The constructor registers these events and the destructor unregisters them from the same table,
// so an event added here also needs a case in OnEvent.
const uint32_t kGoldPanelEvents[] = {INLMSG_S2C_NOTIFY_URL, INLMSG_GOLDTRADE_FEE_RATE_NOTIFY,
                                     INLMSG_GOLDTRADE_START_RESULT, INLMSG_SUBMIT_GOLDTRADE_RESULT};

// The member becomes null both when the child is missing and when it is of another control type,
// since dynamic_cast fails in either case. The failure is logged under memberName, and the caller
// gives up initialising.
template <typename T>
bool GoldPanelBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(panel->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kGoldPanelSource, line);
    return member != nullptr;
}

// Copies the bit pattern instead of converting the number: the bits 0x3F800000 give 1.0f, where a
// cast would give about 1065353216. The message reader delivers the rates as raw 32-bit words.
float GoldFloatOfBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// An address of 1024 characters is still accepted; one of 1025 comes back empty, and StartPair
// starts no worker for an empty address.
std::string GoldUrl(const std::string& base, const std::string& path)
{
    const std::string url = base + path;
    return url.size() > kGoldMaxUrl ? std::string() : url;
}

void GoldConsole(const char* text)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", text);
}

} // namespace

// The key is compared with strcmp, so it must not be null.
void ShowGoldTradeError(const char* textKey)
{
    ShowMessageBoxOK(nullptr, nullptr, GetHUDString("IDS_ERROR"), GetHUDString(textKey), nullptr);
    if (std::strcmp(textKey, "IDS_DLG_MALL_GOLDTRADE_ENTRUST_CHANGED") == 0)
        CHUDMessageBox::Show(GetHUDString(textKey), GetHUDString("IDS_ERROR"), kHUDMessageBoxOK);
}

// The timer belongs to this panel, which deletes it in the destructor. It repeats until then, and
// each tick goes through OnRefreshTimer, which decides whether a fetch is due.
PnlMallGoldTrade::PnlMallGoldTrade(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlMallGoldTrade, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGoldPanelEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlMallGoldTrade::OnEvent));
    m_pRefreshTimer = new CTimer(NewTimerCallback(this, &PnlMallGoldTrade::OnRefreshTimer), kRefreshMs);
    m_pRefreshTimer->SetOneShot(false);
    m_pRefreshTimer->Start(true);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pRefreshTimer);
}

PnlMallGoldTrade::~PnlMallGoldTrade()
{
    // The workers end before the lists and the panel do.
    m_Market.first.Stop();
    m_Market.second.Stop();
    m_Own.first.Stop();
    m_Own.second.Stop();
    // The timer leaves the timer list before it is deleted; otherwise the list would keep a
    // pointer to freed memory.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pRefreshTimer);
    delete m_pRefreshTimer;
    // The global is cleared only if it still names this panel, so destroying an old panel does not
    // wipe out the entry of a newer one.
    if (g_pPnlMallGoldTrade == this)
        g_pPnlMallGoldTrade = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGoldPanelEvents)
            events->Unregister(eventId, this);
}

// Returns 0 at the first control that cannot be bound and 1 once they are all in place. Handlers
// are added only after the control they belong to has been found.
int PnlMallGoldTrade::OnInitPanel()
{
    if (!GoldPanelBind(this, m_pLblLeftCountTitle, "DlgGoldTradePnl_LblBuyCountTitle", "m_pLblLeftCountTitle",
                       __LINE__) ||
        !GoldPanelBind(this, m_pLblLeftPriceTitle, "DlgGoldTradePnl_LblBuyPriceTitle", "m_pLblLeftPriceTitle",
                       __LINE__) ||
        !GoldPanelBind(this, m_pLblRightCountTitle, "DlgGoldTradePnl_LblSaleCountTitle", "m_pLblRightCountTitle",
                       __LINE__) ||
        !GoldPanelBind(this, m_pLblRightPriceTitle, "DlgGoldTradePnl_LblSalePriceTitle", "m_pLblRightPriceTitle",
                       __LINE__))
        return 0;
    char name[64];
    // Side 0 is the left column and uses the "Buy" control names, side 1 the right column with
    // "Sale". The row number completes the name: side 1, row 2 looks for
    // "DlgGoldTradePnl_BtnSale_2".
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < kRows; ++i) {
            RowControls& row = side == 0 ? m_CtrlsLeft[i] : m_CtrlsRight[i];
            const char* word = side == 0 ? "Buy" : "Sale";
            const char* member = side == 0 ? "m_CtrlsLeft" : "m_CtrlsRight";
            std::snprintf(name, sizeof(name), "DlgGoldTradePnl_Btn%s_%1d", word, int(i));
            if (!GoldPanelBind(this, row.pBtn, name, member, __LINE__))
                return 0;
            std::snprintf(name, sizeof(name), "DlgGoldTradePnl_Lbl%sCount_%1d", word, int(i));
            if (!GoldPanelBind(this, row.pLblStockCount, name, member, __LINE__))
                return 0;
            std::snprintf(name, sizeof(name), "DlgGoldTradePnl_Lbl%sPrice_%1d", word, int(i));
            if (!GoldPanelBind(this, row.pLblPrice, name, member, __LINE__))
                return 0;
            // side and i are captured by value, so each button keeps its own position after the
            // loops have moved on.
            row.pBtn->AddEventHandler(this, kGoldPanelEventClick, [this, side, i](CHUDMessage*) { ClickRow(side, i); });
        }
    if (!GoldPanelBind(this, m_pBtnEntrustSale, "DlgGoldTradePnl_BtnEntrustBuy", "m_pBtnEntrustSale", __LINE__) ||
        !GoldPanelBind(this, m_pBtnEntrustBuy, "DlgGoldTradePnl_BtnEntrustSale", "m_pBtnEntrustBuy", __LINE__) ||
        !GoldPanelBind(this, m_pBtnHistory, "DlgGoldTradePnl_BtnHistory", "m_pBtnHistory", __LINE__) ||
        !GoldPanelBind(this, m_pBtnHomePage, "DlgGoldTradePnl_BtnHomePage", "m_pBtnHomePage", __LINE__) ||
        !GoldPanelBind(this, m_pLblBuyList, "DlgGoldTradePnl_LblBuyList", "m_pLblBuyList", __LINE__) ||
        !GoldPanelBind(this, m_pLblSaleList, "DlgGoldTradePnl_LblSaleList", "m_pLblSaleList", __LINE__))
        return 0;
    // These two buttons just send a request. The matching entrust dialog opens later, in
    // OnStartResult, when a result of 1 comes in for that kind.
    m_pBtnEntrustSale->AddEventHandler(this, kGoldPanelEventClick,
                                       [](CHUDMessage*) { SendStartGoldTrade(GOLDTRADE_ENTRUST_SALE); });
    m_pBtnEntrustBuy->AddEventHandler(this, kGoldPanelEventClick,
                                      [](CHUDMessage*) { SendStartGoldTrade(GOLDTRADE_ENTRUST_BUY); });
    // The mode is set even if the own pair is still running and StartOwnWorker declines: from then
    // on the timer and the trade results refresh the own orders.
    m_pBtnHistory->AddEventHandler(this, kGoldPanelEventClick, [this](CHUDMessage*) {
        m_nMode = MODE_OWN;
        StartOwnWorker();
    });
    m_pBtnHomePage->AddEventHandler(this, kGoldPanelEventClick, [this](CHUDMessage*) {
        m_nMode = MODE_MARKET;
        StartMarketWorker();
    });
    // Rows start out hidden and disabled, and appear when the first reply has been read.
    ClearRows();
    return 1;
}

// Gives null for a side other than 0 and 1 or a row outside 0 to kRows - 1. The two getters below
// keep to the same ranges.
CHUDButton* PnlMallGoldTrade::GetRowButton(int32_t side, int32_t row) const
{
    if (row < 0 || row >= kRows || side < 0 || side > 1)
        return nullptr;
    return side == 0 ? m_CtrlsLeft[row].pBtn : m_CtrlsRight[row].pBtn;
}

CHUDLabel* PnlMallGoldTrade::GetRowCount(int32_t side, int32_t row) const
{
    if (row < 0 || row >= kRows || side < 0 || side > 1)
        return nullptr;
    return side == 0 ? m_CtrlsLeft[row].pLblStockCount : m_CtrlsRight[row].pLblStockCount;
}

CHUDLabel* PnlMallGoldTrade::GetRowPrice(int32_t side, int32_t row) const
{
    if (row < 0 || row >= kRows || side < 0 || side > 1)
        return nullptr;
    return side == 0 ? m_CtrlsLeft[row].pLblPrice : m_CtrlsRight[row].pLblPrice;
}

// Runs when the address event arrives. With an empty base it returns early, so no address is built
// from a bare path.
void PnlMallGoldTrade::RebuildMarketAddresses()
{
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    m_strBaseUrl = base ? base : "";
    if (m_strBaseUrl.empty())
        return;
    m_strSellUrl = GoldUrl(m_strBaseUrl, "/gold_trade_sell.php");
    m_strBuyUrl = GoldUrl(m_strBaseUrl, "/gold_trade_buy.php");
}

// The first worker takes the buy address and the second the sell address; PollWorkers takes the
// results back in that same order.
bool PnlMallGoldTrade::StartPair(WorkerPair& pair, const std::string& first, const std::string& second)
{
    bool started = false;
    // Start stands to the left of || so that it is really called. With started first, a successful
    // first worker would keep the second from being started below.
    if (!first.empty())
        started = pair.first.Start(first, -1) || started;
    if (!second.empty())
        started = pair.second.Start(second, -1) || started;
    // Set on the game thread and cleared in PollWorkers. While it is true, the two start methods
    // refuse to start this pair again.
    pair.pending = true;
    return started;
}

// True means that the pair was free and is now pending, not that a worker is running: StartPair's
// own answer is not passed on.
bool PnlMallGoldTrade::StartMarketWorker()
{
    if (m_Market.pending) {
        GoldConsole("ThreadFun_GetOtherGoldSaleList is still running");
        return false;
    }
    StartPair(m_Market, m_strBuyUrl, m_strSellUrl);
    return true;
}

bool PnlMallGoldTrade::StartOwnWorker()
{
    if (m_Own.pending) {
        GoldConsole("ThreadFun_GetMineGoldSaleList is still running");
        return false;
    }
    // The addresses are built anew on each call because they carry the character's id. Id 42 ends
    // the buy address in "/gold_trade_self_buy.php?n=42"; without character data the id is 0.
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const std::string id = std::to_string(data ? data->GetCharId() : 0);
    m_strOwnBuyUrl = m_strBaseUrl.empty() ? std::string() : GoldUrl(m_strBaseUrl, "/gold_trade_self_buy.php?n=" + id);
    m_strOwnSellUrl =
        m_strBaseUrl.empty() ? std::string() : GoldUrl(m_strBaseUrl, "/gold_trade_self_sell.php?n=" + id);
    StartPair(m_Own, m_strOwnBuyUrl, m_strOwnSellUrl);
    return true;
}

// Called once per Render. Each finished pair is released, its replies are read into the lists, and
// the ready flags then cause one redraw for the pair instead of one per reply.
void PnlMallGoldTrade::PollWorkers()
{
    // A pair is finished once both workers have ended; their bodies are read
    // here, on the game thread, into the lists.
    auto finished = [](WorkerPair& pair) {
        // The second worker is polled only after the first has ended, because && stops at the
        // first false. A pair that is not pending is not polled at all.
        return pair.pending && pair.first.Poll() != CWebQueryThread::kRunning &&
               pair.second.Poll() != CWebQueryThread::kRunning;
    };
    std::string error;
    if (finished(m_Own)) {
        m_Own.pending = false;
        const std::string buy = m_Own.first.TakeResult();
        const std::string sell = m_Own.second.TakeResult();
        // An empty result leaves the previous list in place and asks for no redraw on its own. A
        // non-empty one sets the ready flag even when reading it fails, so the rows are then
        // redrawn from what the list holds.
        if (!buy.empty()) {
            if (!ReadGoldTradeOwnReply(buy, m_OwnBuy, &error) && !error.empty())
                GoldConsole(error.c_str());
            m_bOwnReady = true;
        }
        if (!sell.empty()) {
            if (!ReadGoldTradeOwnReply(sell, m_OwnSale, &error) && !error.empty())
                GoldConsole(error.c_str());
            m_bOwnReady = true;
        }
    }
    if (finished(m_Market)) {
        m_Market.pending = false;
        const std::string buy = m_Market.first.TakeResult();
        const std::string sell = m_Market.second.TakeResult();
        if (!buy.empty()) {
            if (!ReadGoldTradeMarketReply(buy, m_MarketBuy, &error) && !error.empty())
                GoldConsole(error.c_str());
            m_bMarketReady = true;
        }
        if (!sell.empty()) {
            if (!ReadGoldTradeMarketReply(sell, m_MarketSale, &error) && !error.empty())
                GoldConsole(error.c_str());
            m_bMarketReady = true;
        }
    }
    if (m_bOwnReady) {
        ShowOwnRows();
        m_bOwnReady = false;
    }
    if (m_bMarketReady) {
        ShowMarketRows();
        m_bMarketReady = false;
    }
}

// Polling hangs on drawing: replies are picked up only when the panel is rendered. It comes after
// the base class has drawn, so new rows appear from the next frame on.
int PnlMallGoldTrade::Render(CHUDRenderMessage* message)
{
    const int result = CHUDPanel::Render(message);
    PollWorkers();
    return result;
}

void PnlMallGoldTrade::ClearRows()
{
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < kRows; ++i) {
            RowControls& row = side == 0 ? m_CtrlsLeft[i] : m_CtrlsRight[i];
            // A null button means that the controls have not been bound, so there is nothing to
            // clear. This lets ResetMode be called before OnInitPanel.
            if (!row.pBtn)
                return;
            row.pBtn->Show(false);
            row.pLblStockCount->SetCaption(std::u16string());
            row.pLblPrice->SetCaption(std::u16string());
            row.pBtn->Enable(false);
            row.pLblStockCount->Enable(false);
            row.pLblPrice->Enable(false);
        }
}

// Does not check its arguments: the row must lie below kRows and the controls must be bound, which
// both callers make sure of. The button's caption and action are left to the caller, as they
// differ between the two views.
void PnlMallGoldTrade::ShowRow(int32_t side, int32_t row, const std::u16string& count, int32_t price)
{
    RowControls& controls = side == 0 ? m_CtrlsLeft[row] : m_CtrlsRight[row];
    controls.pLblStockCount->SetCaption(count);
    controls.pLblPrice->SetCaption(FormatMoney(price, false, CURRENCY_SILVER));
    controls.pLblStockCount->Enable(true);
    controls.pLblPrice->Enable(true);
    controls.pBtn->Show(true);
    controls.pBtn->Enable(true);
    // List position and row are the same here, since the lists are shown from their start without
    // scrolling. ClickRow goes through this index and not the row number.
    m_RowIndex[side][row] = row;
}

// The left column shows what others sell, so its buttons say buy; the right column shows what
// others want to buy, so its buttons say sell.
void PnlMallGoldTrade::ShowMarketRows()
{
    if (!m_CtrlsLeft[0].pBtn)
        return;
    ClearRows();
    for (int32_t side = 0; side < 2; ++side) {
        const std::vector<GoldTradeOffer>& list = side == 0 ? m_MarketSale : m_MarketBuy;
        CHUDLabel* title = side == 0 ? m_pLblLeftCountTitle : m_pLblRightCountTitle;
        const char* countTip =
            side == 0 ? "IDS_HINT_MALL_GOLDTRADE_LBLSALESTOCK" : "IDS_HINT_MALL_GOLDTRADE_LBLDEMANDSTOCK";
        // Shows at most kRows offers: entries beyond that stay in the list without a row, and rows
        // without an entry stay cleared.
        for (int32_t i = 0; i < kRows && size_t(i) < list.size(); ++i) {
            std::u16string count;
            FormatW(count, u"%d", list[size_t(i)].count);
            ShowRow(side, i, count, list[size_t(i)].unitPrice);
            RowControls& row = side == 0 ? m_CtrlsLeft[i] : m_CtrlsRight[i];
            row.pBtn->SetCaption(
                GetHUDString(side == 0 ? "IDS_DLG_MALL_GOLDTRADE_BUY" : "IDS_DLG_MALL_GOLDTRADE_SALE"));
            row.pBtn->SetTipsText(GetHUDString(side == 0 ? "IDS_HINT_MALL_GOLDTRADE_BTNSALEACT"
                                                         : "IDS_HINT_MALL_GOLDTRADE_BTNDEMANDACT"),
                                  true);
            row.pLblStockCount->SetTipsText(GetHUDString(countTip), true);
            title->SetTipsText(GetHUDString(countTip), true);
            m_RowAction[side][i] = ROW_MARKET;
        }
    }
}

// Unlike in the market view, a row's button here depends on the order's state, and the count shows
// progress instead of stock.
void PnlMallGoldTrade::ShowOwnRows()
{
    if (!m_CtrlsLeft[0].pBtn)
        return;
    ClearRows();
    const std::u16string& entrustTip = GetHUDString("IDS_HINT_MALL_GOLDTRADE_LBLENTRUSTSTOCK");
    m_pLblLeftCountTitle->SetTipsText(entrustTip, true);
    m_pLblRightCountTitle->SetTipsText(entrustTip, true);
    for (int32_t side = 0; side < 2; ++side) {
        const std::vector<GoldTradeOrder>& list = side == 0 ? m_OwnSale : m_OwnBuy;
        for (int32_t i = 0; i < kRows && size_t(i) < list.size(); ++i) {
            const GoldTradeOrder& order = list[size_t(i)];
            // The first number is what has already been traded: a total of 10 with 3 remaining
            // passes 7 and 10 to the text.
            std::u16string count;
            // The counts come from a web reply: the difference is worked out wide.
            FormatW(count, GetHUDString("IDS_NUM_DIV_NUM").c_str(),
                    Clamp32(int64_t(order.total) - order.remaining), order.total);
            ShowRow(side, i, count, order.unitPrice);
            RowControls& row = side == 0 ? m_CtrlsLeft[i] : m_CtrlsRight[i];
            row.pLblStockCount->SetTipsText(entrustTip, true);
            const char* caption = nullptr;
            const char* tip = nullptr;
            ERowAction action = ROW_NONE;
            // State 0 is an open order that can be cancelled, 1 a completed one and 2 one that has
            // timed out. The action stored for it selects the withdraw dialog in ClickRow.
            switch (order.state) {
            case 0:
                caption = "IDS_DLG_MALL_GOLDTRADE_CANCEL";
                tip = "IDS_HINT_MALL_GOLDTRADE_BTNENTRUSTACTUNDONE";
                action = ROW_OWN_OPEN;
                break;
            case 1:
                caption = "IDS_DLG_MALL_GOLDTRADE_BACK";
                tip = "IDS_HINT_MALL_GOLDTRADE_BTNENTRUSTACTDONE";
                action = ROW_OWN_DONE;
                break;
            case 2:
                caption = "IDS_DLG_MALL_GOLDTRADE_TIMEOUT";
                tip = "IDS_HINT_MALL_GOLDTRADE_BTNENTRUSTACTTIMEOUT";
                action = ROW_OWN_TIMEOUT;
                break;
            default: break;
            }
            // A row of another state keeps the button's caption, tip and action.
            if (action == ROW_NONE)
                continue;
            row.pBtn->SetCaption(GetHUDString(caption));
            row.pBtn->SetTipsText(GetHUDString(tip), true);
            m_RowAction[side][i] = action;
        }
    }
}

// Works from what the last drawing stored for the row, not from m_nMode, so a click fits the rows
// on screen even if the mode has changed and its reply is still on the way.
void PnlMallGoldTrade::ClickRow(int32_t side, int32_t row)
{
    if (side < 0 || side > 1 || row < 0 || row >= kRows)
        return;
    const size_t index = size_t(m_RowIndex[side][row]);
    switch (m_RowAction[side][row]) {
    case ROW_MARKET: {
        const std::vector<GoldTradeOffer>& list = side == 0 ? m_MarketSale : m_MarketBuy;
        // PollWorkers replaces the lists, so the stored index is checked against the present size
        // before it is used.
        if (index >= list.size())
            return;
        // The left column holds others' sale offers, so a click there opens the buying dialog and
        // one on the right the selling dialog. Price and stock are set before Open, so the dialog
        // has its values when it appears.
        DlgGoldTradeDirect* dialog = side == 0 ? static_cast<DlgGoldTradeDirect*>(g_pDlgGoldTradeBuy)
                                               : static_cast<DlgGoldTradeDirect*>(g_pDlgGoldTradeSale);
        if (!dialog)
            return;
        dialog->SetUnitPrice(list[index].unitPrice);
        dialog->SetAvailableStock(list[index].count);
        dialog->Open();
        return;
    }
    case ROW_OWN_OPEN:
    case ROW_OWN_DONE:
    case ROW_OWN_TIMEOUT: {
        const std::vector<GoldTradeOrder>& list = side == 0 ? m_OwnSale : m_OwnBuy;
        if (index >= list.size())
            return;
        DlgGoldTradeWithdraw* dialog = nullptr;
        const ERowAction action = m_RowAction[side][row];
        // Side and action together choose one of six withdraw dialogs: open, done or timed out,
        // each for a sale and for a demand. The casts bring them to the common base that the rest
        // of the case uses.
        if (side == 0)
            dialog = action == ROW_OWN_OPEN   ? static_cast<DlgGoldTradeWithdraw*>(g_pDlgGoldTradeWithdrawSale)
                     : action == ROW_OWN_DONE ? static_cast<DlgGoldTradeWithdraw*>(g_pDlgGoldTradeWithdrawSaleDone)
                                              : static_cast<DlgGoldTradeWithdraw*>(g_pDlgGoldTradeWithdrawSaleTimeout);
        else
            dialog = action == ROW_OWN_OPEN ? static_cast<DlgGoldTradeWithdraw*>(g_pDlgGoldTradeWithdrawDemand)
                     : action == ROW_OWN_DONE
                         ? static_cast<DlgGoldTradeWithdraw*>(g_pDlgGoldTradeWithdrawDemandDone)
                         : static_cast<DlgGoldTradeWithdraw*>(g_pDlgGoldTradeWithdrawDemandTimeout);
        if (!dialog)
            return;
        // The dialog for a completed order is given no fee rate. The other two get the sale rate
        // on the left and the buy rate on the right.
        if (action != ROW_OWN_DONE)
            dialog->SetFeeRate(side == 0 ? m_fSaleFeeRate : m_fBuyFeeRate);
        dialog->Fill(list[index]);
        dialog->Open();
        return;
    }
    default: return;
    }
}

// Starts no fetch itself. The rows stay empty until a market reply is read, for which the refresh
// timer's next tick starts the workers if the panel is visible.
void PnlMallGoldTrade::ResetMode()
{
    m_nMode = MODE_MARKET;
    ClearRows();
}

// Does nothing while the panel or its parent is hidden, which spares the web queries. pending is
// tested here as well as in the start methods, so a slow reply does not print the "still running"
// line on each tick.
void PnlMallGoldTrade::OnRefreshTimer(CTimer*)
{
    CHUDContainer* parent = GetParent();
    if (!parent || !parent->IsVisible() || !IsVisible())
        return;
    if (m_nMode == MODE_OWN) {
        if (!m_Own.pending)
            StartOwnWorker();
    } else if (!m_Market.pending) {
        StartMarketWorker();
    }
}

void PnlMallGoldTrade::OnStartResult(uint8_t kind, uint8_t result)
{
    // Indexed by the result minus 2, so the order and the seven entries must match the results 2
    // to 8: result 4 picks the third entry, insufficient silver.
    static const char* const kErrors[] = {
        "IDS_DLG_MALL_UPLIMIT",
        "IDS_DLG_MALL_GOLDTRADE_ENTRUST_INSUFFICIENT_GOLD",
        "IDS_DLG_MALL_GOLDTRADE_ENTRUST_INSUFFICIENT_SILVER",
        "IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW",
        "IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW",
        "IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_STOCK",
        "IDS_DLG_MALL_GOLDTRADE_ENTRUST_CHANGED",
    };
    // Result 1 opens the entrust dialog with the fee rate of its side. An unknown kind leaves the
    // dialog null and nothing opens.
    if (result == 1) {
        DlgGoldTradeEntrust* dialog = nullptr;
        float rate = 0.0f;
        if (kind == GOLDTRADE_ENTRUST_SALE) {
            dialog = g_pDlgGoldTradeEntrustSale;
            rate = m_fSaleFeeRate;
        } else if (kind == GOLDTRADE_ENTRUST_BUY) {
            dialog = g_pDlgGoldTradeEntrustBuy;
            rate = m_fBuyFeeRate;
        }
        if (dialog) {
            dialog->SetFeeRate(rate);
            dialog->Open();
        }
        return;
    }
    // The range check keeps the index inside kErrors; 0 and values above 8 are passed over
    // silently.
    if (result >= 2 && result <= 8)
        ShowGoldTradeError(kErrors[result - 2]);
}

// Reads the whole message first, then builds one line of text for the action, closes the dialog
// the action came from and fetches the current view again.
void PnlMallGoldTrade::OnTradeResult(IMessageReader* reader)
{
    // The reads must keep this order and these widths, because each one moves the reader on. All
    // six values are read whatever the action is, though most texts use just some of them.
    const uint8_t action = uint8_t(reader->ReadBits(8));
    const int32_t count = int32_t(reader->ReadBits(32));
    const int64_t amountA = int64_t(reader->ReadBits64(64));
    const int64_t amountB = int64_t(reader->ReadBits64(64));
    const int32_t countB = int32_t(reader->ReadBits(32));
    const int64_t amountC = int64_t(reader->ReadBits64(64));
    auto silver = [](int64_t amount) { return FormatMoney(amount, false, CURRENCY_SILVER); };
    auto gold = [](int64_t amount) { return FormatMoney(amount, false, CURRENCY_GOLD); };
    CHUDDialog* closing = nullptr;
    std::u16string text;
    // What the amounts mean depends on the action: amountB is written as gold for action 1 but as
    // silver for action 2. The arguments follow the placeholders of each text, which is why action
    // 4 puts the amount before the count.
    switch (action) {
    case 0:
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText("GTAT_UNKNOWN", -1);
        break;
    case 1:
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_ENTRUST_SALESUCCEED").c_str(), count,
                gold(amountB).c_str());
        break;
    case 2:
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_ENTRUST_DEMANDSUCCEED").c_str(), count,
                silver(amountA).c_str(), silver(amountB).c_str());
        break;
    case 3:
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_SALESUCCEED").c_str(), count, silver(amountA).c_str());
        break;
    case 4:
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_BUYSUCCEED").c_str(), silver(amountA).c_str(), count);
        break;
    // Actions 5 and 9 share one text and differ only in the dialog to close, the open order's or
    // the timed-out one's. Actions 6 and 10 do the same for demands.
    case 5:
    case 9:
        closing = action == 5 ? static_cast<CHUDDialog*>(g_pDlgGoldTradeWithdrawSale)
                              : static_cast<CHUDDialog*>(g_pDlgGoldTradeWithdrawSaleTimeout);
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_WITHDRAWSALEUNDONE").c_str(), count,
                silver(amountA).c_str(), countB, gold(amountB).c_str());
        break;
    case 6:
    case 10:
        closing = action == 6 ? static_cast<CHUDDialog*>(g_pDlgGoldTradeWithdrawDemand)
                              : static_cast<CHUDDialog*>(g_pDlgGoldTradeWithdrawDemandTimeout);
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_WITHDRAWDEMANDUNDONE").c_str(), count,
                silver(amountA).c_str(), countB, silver(amountC).c_str(), silver(amountB).c_str());
        break;
    case 7:
        closing = g_pDlgGoldTradeWithdrawSaleDone;
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_WITHDRAWSALEDONE").c_str(), count,
                silver(amountA).c_str());
        break;
    case 8:
        closing = g_pDlgGoldTradeWithdrawDemandDone;
        FormatW(text, GetHUDString("IDS_DLG_MALL_GOLDTRADE_WITHDRAWDEMANDDONE").c_str(), count,
                silver(amountA).c_str());
        break;
    default: break;
    }
    // Stays null for actions that close nothing, and also when the dialog concerned does not exist
    // at the moment.
    if (closing)
        closing->OnOK();
    if (!text.empty() && g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(text, uint32_t(-1));
    // The trade has changed the lists, so the view in use is fetched at once instead of at the
    // next tick. If its pair is still pending, this call does nothing more than print to the
    // console and a later tick does the fetch.
    if (m_nMode == MODE_OWN)
        StartOwnWorker();
    else
        StartMarketWorker();
}

// Events that carry data are skipped when there is no reader. The address event needs none, as
// RebuildMarketAddresses asks g_pSaleAgentSpec.
uint32_t PnlMallGoldTrade::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_NOTIFY_URL: RebuildMarketAddresses(); break;
    case INLMSG_GOLDTRADE_FEE_RATE_NOTIFY:
        if (reader) {
            // The buy rate comes first in the message and the sale rate second; swapping the two
            // lines would swap the rates. Dialogs receive them when they are next opened.
            m_fBuyFeeRate = GoldFloatOfBits(reader->ReadBits(32));
            m_fSaleFeeRate = GoldFloatOfBits(reader->ReadBits(32));
        }
        break;
    case INLMSG_GOLDTRADE_START_RESULT:
        if (reader) {
            // kind is read in a statement of its own because C++ does not fix the order in which
            // call arguments are evaluated; with both reads inside the call, kind and result could
            // be exchanged.
            const uint8_t kind = uint8_t(reader->ReadBits(8));
            OnStartResult(kind, uint8_t(reader->ReadBits(8)));
        }
        break;
    case INLMSG_SUBMIT_GOLDTRADE_RESULT:
        if (reader)
            OnTradeResult(reader);
        break;
    default: break;
    }
    return 1;
}
