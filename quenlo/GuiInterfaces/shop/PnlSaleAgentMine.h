// The consignment dialog's sale tab: the item dropped from the bag into the
// sale slot, its duration and price, the fee, and below the list of the
// player's consignments fetched from the consignment web service, from
// which unsold items are taken back. The list's worker is stopped before
// the panel goes away.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDPanel.h"
#include "SaleAgentGoods.h"

class CHUDBitLabel;
class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CHUDListView;
class CHUDNumberEditBox;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;

// The cells both consignment lists share: the item slot (40 x 34, not
// draggable) and the price in money units.
CHUDSlot* MakeSaleAgentSlot(CHUDListView* list, const SaleAgentGoods& goods);
CHUDBitLabel* MakeSalePriceLabel(CHUDListView* list, int32_t column, int64_t price);
// The sale list's header sorts (columns 1 to 3), and its sort by state.
void RegisterSaleListSorts(CHUDListView* list);
void SortSaleListByState(CHUDListView* list);

class PnlSaleAgentMine;
inline PnlSaleAgentMine* g_pPnlSaleAgentMine = nullptr;

class PnlSaleAgentMine : public CHUDPanel {
public:
    static constexpr int32_t kSaleSlotKind = 27;

    explicit PnlSaleAgentMine(CHUDDialog* parent);
    ~PnlSaleAgentMine() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;
    void OnPanelHide() override;

    // The inventory has put a bag item into the sale slot.
    void SetSaleItem();
    void FetchOwnList();
    void ClearForm();
    CHUDSlot* GetSaleSlot() const { return m_pSltItem; }
    // What the consignment dialog's show step does on this tab.
    void ResetForOpening();
    // Unlocks the bag slot held for the sale slot's item.
    void ReleaseLockedItem();

    // 12, 24 or 48 by the radio buttons (24 when none is checked).
    int32_t GetHours() const;
    void RefreshFee();
    void Consign();
    void TakeBack();
    // Takes over a finished fetch and rebuilds the list (the per-frame
    // hand-over).
    void PollResults();

    int32_t GetFee() const { return m_nFee; }
    int32_t GetLockedPosition() const { return m_nLockedPos; }
    const std::vector<SaleAgentGoods>& GetRecords() const { return m_Records; }
    const WebQueryHeader& GetHeader() const { return m_Header; }
    const std::string& GetAddress() const { return m_strAddress; }
    bool IsFetching() const { return m_Query.IsRunning(); }

    CHUDListView* GetList() const { return m_pSaleLstvItems; }
    CHUDRadioButton* GetTimeRadio(int32_t hours) const;
    CHUDLabel* GetFeeLabel() const { return m_pLblFee; }
    CHUDLabel* GetCountLabel() const { return m_pLblUsed; }
    CHUDButton* GetSaleButton() const { return m_pBtnSale; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }
    CHUDButton* GetBackButton() const { return m_pBtnGetBack; }
    CHUDNumberEditBox* GetMoneyEdit(int32_t unit) const; // 0 ding, 1 liang, 2 wen

private:
    void ClearFormByPlayer();
    void RebuildList();
    void AddRow(int32_t rowId, const SaleAgentGoods& goods, int64_t serverTime);
    // Whether the player's list still holds the sale of that id.
    bool HasSale(const std::string& saleId) const;
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSltItem = nullptr;
    CHUDListView* m_pSaleLstvItems = nullptr;
    CHUDRadioButton* m_pRbtnTime12 = nullptr;
    CHUDRadioButton* m_pRbtnTime24 = nullptr;
    CHUDRadioButton* m_pRbtnTime48 = nullptr;
    CHUDLabel* m_pLblFee = nullptr;
    CHUDButton* m_pBtnSale = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDButton* m_pBtnGetBack = nullptr;
    CHUDLabel* m_pLblUsed = nullptr;
    CHUDNumberEditBox* m_pEdtDing = nullptr;
    CHUDNumberEditBox* m_pEdtLiang = nullptr;
    CHUDNumberEditBox* m_pEdtWen = nullptr;

    // The records the list rows point into; replaced only by the rebuild.
    std::vector<SaleAgentGoods> m_Records;
    WebQueryHeader m_Header;
    bool m_bResultsReady = false;
    // A fetch was started and its body not yet taken over.
    bool m_bFetchPending = false;
    std::string m_strAddress;
    int32_t m_nLockedPos = -1;
    int32_t m_nFee = 0;
    bool m_bReselect = false;
    int32_t m_nReselectRow = -1;
    // Last: stopped and joined first when the panel goes away.
    CWebQueryThread m_Query;
};
