// The NPC merchant's window: the goods tab and the buy-back tab (child
// panels), repair by dragging an item onto the Repair button, repair
// everything, appraisal by dragging an item onto the Judge button, and
// appraise everything. One instance, made by the world screen; the buy box,
// the inventory and the guide system reach it through g_pDlgNpcShop.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDMessage;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;
class PnlShopGetBack;
class PnlShopGoods;

class DlgNpcShop;
inline DlgNpcShop* g_pDlgNpcShop = nullptr;

class DlgNpcShop : public CHUDDialog {
public:
    // The repair confirmation being asked.
    enum EConfirm : int32_t { kConfirmNone = 0, kConfirmRepairAll = 1, kConfirmRepairItem = 2 };

    DlgNpcShop();
    ~DlgNpcShop() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Tab 0 the goods radio button's check state, 1 the buy-back one's.
    int32_t IsTabChecked(int32_t tab) const;
    // The inventory sells only while the goods tab is shown.
    bool IsSelling() const { return IsTabChecked(0) != 0; }
    // The goods slot of the current page that holds the template, or null.
    CHUDSlot* FindGoodsSlot(uint32_t templateId) const;
    // The single-item repair request; with ask, the price comes back as a
    // question (confirmation mode 2, the item's key kept).
    void RepairItem(const ITEM_INSTANCE* item, bool ask);
    // The repair item's use from the bag: asked unless automatic battle runs.
    void UseRepairItem(const ITEM_INSTANCE* item, bool autoFighting) { RepairItem(item, !autoFighting); }
    bool IsRepairMode() const { return m_bRepairMode; }
    // The trade-finish and window-state requests of a closed shop; the bag
    // slots may be dragged again.
    static void SendShopClosed();

    // The toolkit's steps, also for tests.
    void RunRepairMode();
    void RunJudgeMode();
    void RepairAll();
    void JudgeAll();
    void RefreshBuyBack();

    int32_t GetConfirmMode() const { return m_nConfirmMode; }
    const std::string& GetConfirmKey() const { return m_strConfirmKey; }
    PnlShopGoods* GetGoodsPanel() const { return m_pGoods; }
    PnlShopGetBack* GetBuyBackPanel() const { return m_pGetBack; }
    CHUDRadioButton* GetGoodsRadio() const { return m_pRadGoods; }
    CHUDRadioButton* GetBuyBackRadio() const { return m_pRadBack; }
    CHUDButton* GetRepairButton() const { return m_pBtnRepair; }
    CHUDButton* GetJudgeButton() const { return m_pBtnJudge; }

    // Set while the repair drag loop runs (read by the item tips).
    bool m_bRepairMode = false;

private:
    void ApplyTabs();
    void ShowHelp();
    void OnRepairDragQuery(CHUDMessage* message);
    void OnRepairDrop(CHUDMessage* message);
    void OnRepairLoopQuery(CHUDMessage* message);
    void OnJudgeDragQuery(CHUDMessage* message);
    void OnJudgeDrop(CHUDMessage* message);
    void OnJudgeLoopQuery(CHUDMessage* message);
    void OnRepairPrice(uint32_t price);
    void OnShopFinish(uint32_t reason);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnRepairAll = nullptr;
    CHUDRadioButton* m_pRadGoods = nullptr;
    CHUDRadioButton* m_pRadBack = nullptr;
    CHUDButton* m_pBtnJudge = nullptr;
    CHUDButton* m_pBtnRepair = nullptr;
    CHUDButton* m_pBtnJudgeAll = nullptr;
    PnlShopGoods* m_pGoods = nullptr;
    PnlShopGetBack* m_pGetBack = nullptr;

    bool m_bJudgeResult = true;
    int32_t m_nConfirmMode = kConfirmNone;
    std::string m_strConfirmKey;
};
