// The item mall: six catalogue tabs with five sub tabs each, a grid of ten
// offers per page read from the goods query cache (CMallQueryManager), the
// detail of the selected offer, the player's balances or score, the hot
// goods page (PnlMallHot) and the links to charging and to the gold trade.
// Buying opens the buy dialog, trying on the try-on view. One instance,
// made with the world screen, reached through g_pMallGuiProxy; the client
// shell reaches it through its mall service (the 'Z' key, the console's
// try-on command, the goods cache made with the game systems).
#pragma once

#include <cstddef>
#include <cstdint>

#include "CharData.h"
#include "HUDDialog.h"
#include "MallGoodsCell.h"
#include "MallQueryManager.h"

class CHUDButton;
class CHUDLabel;
class CHUDPageNavigator;
class CHUDPicture;
class CHUDRadioButton;
class CHUDRichLabel;
class CHUDScrollBar;
class CHUDSlot;
class IMessageReader;
class PnlMallHot;

class MallGuiProxy;
inline MallGuiProxy* g_pMallGuiProxy = nullptr;

// The mall's service to the client shell, installed at module load.
void BindMallWindows();
void UnbindMallWindows();

class MallGuiProxy : public CHUDDialog {
public:
    static constexpr int kGridEntries = 10;
    static constexpr int32_t kMainTypes = CMallQueryManager::kMainTypes;
    static constexpr int32_t kSubTypes = CMallQueryManager::kSubTypes;
    static constexpr int32_t kScoreMainType = 5;
    static constexpr int32_t kFirstCatalogTabId = 30003;
    static constexpr int32_t kFirstSubTabId = 30010;
    static constexpr uint32_t kPlayerStatus = 1008;
    static constexpr int32_t kShortcutKind = 10;
    static constexpr uint64_t kGuiFlag = 1024;
    static constexpr int32_t kScrollStep = 5;
    // The score changed (an event id without a name: the change of the
    // record's score word).
    static constexpr uint32_t kScoreChangedEvent = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nScore));

    MallGuiProxy();
    ~MallGuiProxy() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    // Opens the mall on a catalogue tab and sub tab (nothing outside 0-5,
    // 0-4).
    void OpenCatalog(int32_t mainType, int32_t subType);
    // The offer of the current cell with that id in the selected entry and
    // the detail area; nothing when the cell does not hold it.
    void SelectGoods(int32_t goodsId);
    void ShowGoodsInfo(const MallGoods& goods);
    void UncheckGoodsFrames();
    int32_t GetSelectedGoodsId() const { return m_Selected.nGoodsId; }
    // A control of the grid entry showing the offer: "try", "buy", "slot"
    // or "frame" (any case); null for other kinds or when none shows it.
    CHUDWindow* FindGoodsControl(int32_t goodsId, const char* kind);

    int32_t GetMainType() const { return m_nMainType; }
    int32_t GetSubType() const { return m_nSubType; }
    int32_t GetPage() const { return m_nPage; }
    PnlMallHot* GetHotPanel() const { return m_pPnlHotItem; }
    const MallGoodsCell& GetEntry(int index) const { return m_Entries[index]; }
    const MallGoodsCell& GetSelectedEntry() const { return m_Selected; }
    CHUDPageNavigator* GetNavigator() const { return m_pNgr; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }
    CHUDButton* GetPageUpButton() const { return m_pBtnPageUp; }
    CHUDButton* GetPageDownButton() const { return m_pBtnPageDown; }
    CHUDLabel* GetOriginalPriceLabel() const { return m_pLblOriginallyPrice; }
    CHUDLabel* GetCurrentPriceLabel() const { return m_pLblNoncePrice; }
    CHUDRichLabel* GetDetailText() const { return m_pRblGoodsInfo; }
    CHUDScrollBar* GetDetailScrollBar() const { return m_pScrollBar; }
    CHUDPicture* GetScorePicture() const { return m_pPicScore; }
    CHUDLabel* GetScoreLabel() const { return m_pLblScore; }
    CHUDLabel* GetBalanceLabel(int32_t currencyType) const;
    CHUDRadioButton* GetCatalogTab(int32_t mainType) const { return m_pCatalogTabs[mainType]; }
    CHUDRadioButton* GetSubTab(int32_t subType) const { return m_pSubTabs[subType]; }

    // The detail text of an offer (rich-text markup).
    static std::string BuildGoodsInfo(const MallGoods& goods);

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    bool BindControls();
    bool BindEntry(int index);
    void ClearGrid();
    void ClearEntry(int index);
    void ClearSelected();
    void ClearDetail();
    void ResetTabs();
    void RebuildSubTabs();
    void SetScoreMode(bool score);
    void RefreshScore();
    void RefreshBalances();
    void RefreshDetailScroll();
    void ScrollDetailTo(int32_t position);
    void QueryPage(int32_t page);
    void OnCatalogTab();
    void OnSubTab();
    void OnPageFilled(bool succeeded);
    void OnBuyResult(int32_t goodsId, int32_t amount);
    void NextPage();
    void PreviousPage();
    void TurnToPage(int32_t page);
    void Buy(int32_t goodsId);
    void TryOn(int32_t goodsId);
    void ShowHelp();
    void SelectAndCheck(int32_t goodsId);
    CMallQueryCell* CurrentCell();

    int32_t m_nMainType = 0;
    int32_t m_nSubType = 0;
    int32_t m_nPage = 0;
    PnlMallHot* m_pPnlHotItem = nullptr;
    CHUDScrollBar* m_pScrollBar = nullptr;

    CHUDPageNavigator* m_pNgr = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    CHUDLabel* m_pLblOriginallyPrice = nullptr;
    CHUDLabel* m_pLblNoncePrice = nullptr;
    CHUDRichLabel* m_pRblGoodsInfo = nullptr;
    CHUDButton* m_pBtnOfficialNet = nullptr;
    CHUDButton* m_pBtnCurrency = nullptr;
    CHUDLabel* m_pLblGold = nullptr;
    CHUDLabel* m_pLblGoldTicket = nullptr;
    CHUDLabel* m_pLblSilver = nullptr;
    CHUDLabel* m_pLblSilverTicket = nullptr;
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
    CHUDButton* m_pBtn2GoldTrade = nullptr;
    CHUDButton* m_pBtnCharge = nullptr;
    CHUDRadioButton* m_pCatalogTabs[kMainTypes] = {};
    CHUDRadioButton* m_pSubTabs[kSubTypes] = {};
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDPicture* m_pPicScore = nullptr;
    CHUDLabel* m_pLblScore = nullptr;

    // The cells' slots point at these records: each stays in place until
    // its cell is cleared or filled again.
    MallGoodsCell m_Entries[kGridEntries];
    MallGoods m_EntryGoods[kGridEntries] = {};
    MallGoodsCell m_Selected;
    MallGoods m_SelectedGoods{};
};
