// The operator placard board: the publisher's announcement page in a
// browser control and a grid of the mall goods it advertises, each cell
// with its slot, description and try and buy buttons. The server announces
// a placard by the global variable 9; the first announcement after entering
// the world opens the board, later ones show the mini button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "HttpRequest.h"
#include "MallQueryManager.h"

class CHUDBrowser;
class CHUDButton;
class CHUDListView;
class CHUDPicture;
class IMessageReader;
class PnlPlacardMall;

// The description with its first formula token of that name replaced by
// the formula's value (truncated), or removed when the formula is missing
// or yields -1. A name without a closing "#" stays.
std::string ReplacePlacardFormulaToken(const std::string& text, const char* tokenName);
// The goods query's address: the web base and the board's page, race and
// level, the page name percent-encoded.
std::string MakePlacardGoodsAddress(const std::string& base, int32_t race, int32_t level);

class DlgOperationPlacard;
inline DlgOperationPlacard* g_pDlgOperationPlacard = nullptr;

class DlgOperationPlacard : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgOperationPlacard;
    static constexpr uint8_t kPlacardKey = 9;
    static constexpr int32_t kMaxDescriptions = 6;
    static constexpr int32_t kMaxRetries = 5;
    static constexpr uint32_t kEventCharData = 802;

    DlgOperationPlacard();
    ~DlgOperationPlacard() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // False while a query runs (logged) or when none could be started.
    bool StartGoodsQuery();
    // The per-frame poll of the query.
    void PollQuery();
    // The goods as if the query had returned them.
    void ShowGoods(const std::vector<MallGoods>& goods);
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDListView* GetList() const { return m_pLstv; }
    CHUDBrowser* GetBrowser() const { return m_pWidget; }
    const std::vector<PnlPlacardMall*>& GetCells() const { return m_Cells; }
    int32_t GetTitle() const { return m_nTitle; }
    int32_t GetRetries() const { return m_nRetries; }
    bool IsQueryRunning() const { return m_Query.IsRunning(); }
    void StopQuery() { m_Query.Stop(); }

private:
    void LoadPage();
    void ResetCells();
    void BuildGrid(int32_t count);
    void FillDescriptions();
    const MallGoods* FindGoods(uint32_t goodsId) const;

    CHUDBrowser* m_pWidget = nullptr;
    CHUDPicture* m_pPicBtnClose = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDListView* m_pLstv = nullptr;
    int32_t m_nBottomMargin = 0;
    std::vector<PnlPlacardMall*> m_Cells;
    std::vector<MallGoods> m_Goods;
    CWebQueryThread m_Query;
    int32_t m_nRetries = 0;
    int32_t m_nTitle = 0;
    bool m_bFirstAnnouncement = true;
    bool m_bStatusHeld = false;
};

class DlgOperatePlacardMini : public CHUDDialog {
public:
    DlgOperatePlacardMini();
    ~DlgOperatePlacardMini() override;
    int OnInitDialog() override;
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    CHUDButton* GetButton() const { return m_pBtn; }

private:
    CHUDButton* m_pBtn = nullptr;
    HUD_POSITION m_Home;
    HUD_POSITION m_DragStart;
    bool m_bSuppress = true;
};
