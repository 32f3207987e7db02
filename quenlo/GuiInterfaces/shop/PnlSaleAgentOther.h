// The consignment dialog's buy tab: a catalog tree, quality, level range and
// the usable-by-me filter make a query of the consignment web service, one
// page of 50 at a time, sorted on the server by the clicked header; the
// selected consignment is bought. The list's worker is stopped before the
// panel goes away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDPanel.h"
#include "SaleAgentGoods.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDComboBox;
class CHUDDialog;
class CHUDLabel;
class CHUDListView;
class CHUDNumberEditBox;
class CHUDTree;
class CHUDTreeItem;
class CTimer;
struct HUDColorStyle;
class IMessageReader;

class PnlSaleAgentOther;
inline PnlSaleAgentOther* g_pPnlSaleAgentOther = nullptr;

class PnlSaleAgentOther : public CHUDPanel {
public:
    static constexpr int32_t kMaxLevel = 150;
    static constexpr uint32_t kSearchRestMs = 3000;

    explicit PnlSaleAgentOther(CHUDDialog* parent);
    ~PnlSaleAgentOther() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;

    void Reset();
    void Query();
    void Search();
    void PageNext();
    void PagePrevious();
    void Buy();
    // A header click on column c (1 to 3; 0 does nothing).
    void OnHeaderColumn(int32_t column);
    // The level boxes' text change.
    void CheckLevels();
    void PollResults();
    // Reads the catalogue tree file into the tree; false when it cannot be
    // read.
    bool LoadCatalogTree(const char* fileName);

    const SaleAgentQuery& GetQuery() const { return m_Query; }
    const std::vector<SaleAgentGoods>& GetRecords() const { return m_Records; }
    const WebQueryHeader& GetHeader() const { return m_Header; }
    const std::string& GetAddress() const { return m_strAddress; }
    bool IsFetching() const { return m_Worker.IsRunning() || m_bFetchPending; }
    void SelectCatalog(CHUDTreeItem* item) { m_pSelected = item; }

    CHUDTree* GetTree() const { return m_pTreeCtlg; }
    CHUDListView* GetList() const { return m_pLstvItems; }
    CHUDNumberEditBox* GetMinLevelEdit() const { return m_pEdtMinLevel; }
    CHUDNumberEditBox* GetMaxLevelEdit() const { return m_pEdtMaxLevel; }
    CHUDCheckBox* GetSelfUseBox() const { return m_pCbxSelfUse; }
    CHUDButton* GetSearchButton() const { return m_pBtnSearch; }
    CHUDButton* GetNextButton() const { return m_pBtnPageUp; }
    CHUDButton* GetPreviousButton() const { return m_pBtnPageDown; }
    CHUDButton* GetBuyButton() const { return m_pBtnBuy; }
    CHUDLabel* GetRangeLabel() const { return m_pLblPageRange; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }
    CHUDLabel* GetSearchingLabel() const { return m_pLblSearching; }
    CHUDLabel* GetNoResultLabel() const { return m_pLblNoResult; }
    CHUDComboBox* GetQualityBox() const { return m_pCbxItemQuality; }

private:
    void ReadLevels(int32_t& low, int32_t& high, bool writeBack);
    void UpdatePageInfo();
    void RebuildList();
    void OnSearchTimer(CTimer* timer);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDTree* m_pTreeCtlg = nullptr;
    CHUDListView* m_pLstvItems = nullptr;
    CHUDNumberEditBox* m_pEdtMinLevel = nullptr;
    CHUDNumberEditBox* m_pEdtMaxLevel = nullptr;
    CHUDCheckBox* m_pCbxSelfUse = nullptr;
    CHUDButton* m_pBtnSearch = nullptr;
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
    CHUDLabel* m_pLblPageRange = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    CHUDButton* m_pBtnBuy = nullptr;
    CHUDLabel* m_pLblSearching = nullptr;
    CHUDLabel* m_pLblNoResult = nullptr;
    CHUDComboBox* m_pCbxItemQuality = nullptr;

    SaleAgentQuery m_Query;
    bool m_bUsable = false;
    int32_t m_SortFlags[4] = {0, 0, 1, 0};
    CHUDTreeItem* m_pSelected = nullptr;
    const HUDColorStyle* m_pLevelColour = nullptr;
    bool m_bRestore = false;
    int32_t m_nSavedScroll = 0;
    int32_t m_nSavedRow = -1;
    CTimer* m_pSearchTimer = nullptr;

    std::vector<SaleAgentGoods> m_Records;
    WebQueryHeader m_Header;
    std::string m_strAddress;
    bool m_bFetchPending = false;
    // Last: stopped and joined first when the panel goes away.
    CWebQueryThread m_Worker;
};
