// The business shop of a business run: the shop's goods ten to a page with
// their current prices, the buy panel (DlgBusinessBuy) for one of them, and
// the sale of trade goods dropped on it from the bag. The business spec
// reports the shop, the prices and the player's business cash; the goods
// come from the BusinessTemplate table. One instance, made by the world
// screen; the inventory and the item tips reach it through g_pDlgBusiness.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessageBox;
class CHUDSlot;
class CSlotObject;
class IMessageReader;
struct BusinessGoodsEntry;

class DlgBusiness;
inline DlgBusiness* g_pDlgBusiness = nullptr;

class DlgBusiness : public CHUDDialog {
public:
    static constexpr int32_t kRows = 10;
    // The player flag of a business run.
    static constexpr uint32_t kBusinessFlag = 0x1000000;

    DlgBusiness();
    ~DlgBusiness() override;

    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    // Every hide ends the run's trade first.
    void Show(bool show) override;
    void OnShow() override;
    void OnHide() override;

    // The bag's hand-over of an item dropped on the window or used while it
    // is shown.
    void SellItem(CHUDSlot* bagSlot);
    // The buy button or right-click of a row.
    void OpenBuyPanel(int32_t row);
    void NextPage();
    void PreviousPage();

    uint32_t GetShopId() const { return m_nShopId; }
    uint32_t GetCash() const { return m_nCash; }
    int32_t GetPage() const { return m_nPage; }
    bool IsSellPending() const { return m_bSellPending; }
    CHUDButton* GetBuyButton(int32_t row) const;
    CHUDSlot* GetSlot(int32_t row) const;
    CHUDLabel* GetNameLabel(int32_t row) const;
    CHUDLabel* GetPriceLabel(int32_t row) const;
    CHUDLabel* GetCashLabel() const { return m_pLblCash; }
    CHUDButton* GetPageDownButton() const { return m_pBtnPageDown; }
    CHUDButton* GetPageUpButton() const { return m_pBtnPageUp; }

private:
    void RebuildGoods();
    void RefreshPrices();
    void ShowPage(int32_t page);
    void ClearGoods();
    void EndSell();
    void CloseAll();
    void OnActionResponse(uint32_t price, uint32_t result);
    void OnRunEnd(uint32_t result);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnPageDown = nullptr;
    CHUDButton* m_pBtnPageUp = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    CHUDLabel* m_pLblCash = nullptr;
    std::array<CHUDButton*, kRows> m_pBtnBuy = {};
    std::array<CHUDSlot*, kRows> m_pSlots = {};
    std::array<CHUDLabel*, kRows> m_pLblName = {};
    std::array<CHUDLabel*, kRows> m_pLblPrice = {};

    uint32_t m_nShopId = 0;
    uint32_t m_nCash = 0;
    int32_t m_nPage = 0;
    // The goods' slot objects by goods index, each holding one reference.
    std::map<uint32_t, CSlotObject*> m_Goods;
    bool m_bSellPending = false;
    uint32_t m_nSellCount = 0;
    uint32_t m_nSellBagSlot = 0;
    THUDBoxRef<CHUDMessageBox> m_OpenBox;
};
