// The gold trade window's market panel: five rows a side of either the open
// market (others' sale offers left, buy orders right) or the player's own
// orders, each fetched as a pair of web lists on a worker; the hub of the
// gold trade actions (it opens the order dialogs, sends the start request of
// entrusted orders, keeps the two fee rates and turns trade results into
// prompt lines). Its workers are stopped before it goes away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GoldTradeOrder.h"
#include "HttpRequest.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CTimer;
class IMessageReader;

// The error box of the gold trade ("IDS_ERROR" and one text); "..._CHANGED"
// is asked twice, the second time as the toolkit's question box.
void ShowGoldTradeError(const char* textKey);

class PnlMallGoldTrade;
inline PnlMallGoldTrade* g_pPnlMallGoldTrade = nullptr;

class PnlMallGoldTrade : public CHUDPanel {
public:
    static constexpr int32_t kRows = 5;
    static constexpr uint32_t kRefreshMs = 5000;
    enum EMode : int32_t { MODE_OWN = 0, MODE_MARKET = 1 };

    explicit PnlMallGoldTrade(CHUDDialog* parent);
    ~PnlMallGoldTrade() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;

    // The two workers: false when that worker still runs (logged).
    bool StartMarketWorker();
    bool StartOwnWorker();
    // The hand-back of finished workers (the render step's).
    void PollWorkers();
    void ClearRows();
    void ShowMarketRows();
    void ShowOwnRows();
    // A row button's click: 0 left, 1 right.
    void ClickRow(int32_t side, int32_t row);
    // The window was hidden: back to the market, rows cleared.
    void ResetMode();
    void RebuildMarketAddresses();

    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }
    float GetBuyFeeRate() const { return m_fBuyFeeRate; }
    float GetSaleFeeRate() const { return m_fSaleFeeRate; }
    const std::vector<GoldTradeOffer>& GetMarketBuyOrders() const { return m_MarketBuy; }
    const std::vector<GoldTradeOffer>& GetMarketSaleOffers() const { return m_MarketSale; }
    const std::vector<GoldTradeOrder>& GetOwnBuyOrders() const { return m_OwnBuy; }
    const std::vector<GoldTradeOrder>& GetOwnSaleOrders() const { return m_OwnSale; }
    const std::string& GetSellListAddress() const { return m_strSellUrl; }
    const std::string& GetBuyListAddress() const { return m_strBuyUrl; }
    bool IsMarketWorkerRunning() const { return m_Market.pending; }
    bool IsOwnWorkerRunning() const { return m_Own.pending; }
    CTimer* GetRefreshTimer() const { return m_pRefreshTimer; }

    CHUDButton* GetRowButton(int32_t side, int32_t row) const;
    CHUDLabel* GetRowCount(int32_t side, int32_t row) const;
    CHUDLabel* GetRowPrice(int32_t side, int32_t row) const;
    CHUDButton* GetEntrustSaleButton() const { return m_pBtnEntrustSale; }
    CHUDButton* GetEntrustBuyButton() const { return m_pBtnEntrustBuy; }
    CHUDButton* GetHistoryButton() const { return m_pBtnHistory; }
    CHUDButton* GetHomePageButton() const { return m_pBtnHomePage; }

private:
    struct RowControls {
        CHUDButton* pBtn = nullptr;
        CHUDLabel* pLblStockCount = nullptr;
        CHUDLabel* pLblPrice = nullptr;
    };
    // What a row button opens.
    enum ERowAction : int32_t {
        ROW_NONE,
        ROW_MARKET,
        ROW_OWN_OPEN,
        ROW_OWN_DONE,
        ROW_OWN_TIMEOUT,
    };
    // A pair of lists fetched together: finished when both have ended.
    struct WorkerPair {
        CWebQueryThread first;
        CWebQueryThread second;
        bool pending = false;
    };

    bool StartPair(WorkerPair& pair, const std::string& first, const std::string& second);
    void ShowRow(int32_t side, int32_t row, const std::u16string& count, int32_t price);
    void OnRefreshTimer(CTimer* timer);
    void OnStartResult(uint8_t kind, uint8_t result);
    void OnTradeResult(IMessageReader* reader);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLblLeftCountTitle = nullptr;
    CHUDLabel* m_pLblLeftPriceTitle = nullptr;
    CHUDLabel* m_pLblRightCountTitle = nullptr;
    CHUDLabel* m_pLblRightPriceTitle = nullptr;
    RowControls m_CtrlsLeft[kRows];
    RowControls m_CtrlsRight[kRows];
    CHUDButton* m_pBtnEntrustSale = nullptr;
    CHUDButton* m_pBtnEntrustBuy = nullptr;
    CHUDButton* m_pBtnHistory = nullptr;
    CHUDButton* m_pBtnHomePage = nullptr;
    CHUDLabel* m_pLblBuyList = nullptr;
    CHUDLabel* m_pLblSaleList = nullptr;

    std::vector<GoldTradeOffer> m_MarketBuy;
    std::vector<GoldTradeOffer> m_MarketSale;
    std::vector<GoldTradeOrder> m_OwnBuy;
    std::vector<GoldTradeOrder> m_OwnSale;
    bool m_bOwnReady = false;
    bool m_bMarketReady = false;
    int32_t m_nMode = MODE_MARKET;
    float m_fBuyFeeRate = 100.0f;
    float m_fSaleFeeRate = 100.0f;
    std::string m_strBaseUrl;
    std::string m_strSellUrl;
    std::string m_strBuyUrl;
    std::string m_strOwnSellUrl;
    std::string m_strOwnBuyUrl;
    CTimer* m_pRefreshTimer = nullptr;
    // Per side and row: what the button opens and the index it shows.
    ERowAction m_RowAction[2][kRows] = {};
    int32_t m_RowIndex[2][kRows] = {};
    // Last: stopped and joined first when the panel goes away.
    WorkerPair m_Market;
    WorkerPair m_Own;
};
