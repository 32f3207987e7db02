// The person-to-person trade window: both offers (container 5 the own, 9
// the trading partner's, twelve slots each), the own silver offer, and the
// two-step agreement (each side locks, then each presses Trade). The server
// runs the trade; the window opens when it reports a started trade. One
// instance, made by the world screen; the inventory and the client shell
// reach it through g_pDlgP2PTrade.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDPanel;
class CHUDSlot;
class DlgMoneyInputBox;
class IMessageReader;

class DlgP2PTrade;
inline DlgP2PTrade* g_pDlgP2PTrade = nullptr;

class DlgP2PTrade : public CHUDDialog {
public:
    static constexpr int32_t kSlotCount = 12;
    static constexpr uint32_t kContainerSelf = 5;
    static constexpr uint32_t kContainerOpposite = 9;
    // The bag slot of an own item that did not come from the bag.
    static constexpr uint16_t kNoBagSlot = 65535;

    DlgP2PTrade();
    ~DlgP2PTrade() override;

    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnShow() override;
    void OnHide() override;

    // The first own slot without an item, -1 when all twelve hold one.
    int32_t FindFreeSelfSlot() const;
    static void SendTradeFinish();

    // The buttons' actions, also for tests.
    void OnLockButton();
    void OnMoneyButton();

    bool IsSelfLocked() const { return m_bSelfLocked; }
    bool IsOppositeLocked() const { return m_bOppositeLocked; }
    // The own slot's bag slot of each item placed from the bag, in order.
    struct TakenFromBag {
        uint16_t selfSlot = 0;
        uint16_t bagSlot = 0;
    };
    const std::vector<TakenFromBag>& GetTakenFromBag() const { return m_TakenFromBag; }
    DlgMoneyInputBox* GetOpenMoneyBox() const { return m_MoneyBox.Get(); }

    CHUDButton* GetLockButton() const { return m_pBtnLock; }
    CHUDButton* GetCancelButton() const { return m_pBtnCancel; }
    CHUDButton* GetMoneyButton() const { return m_pBtnInputMoney; }
    CHUDButton* GetMoneyButton2() const { return m_pBtnInputMoney2; }
    CHUDLabel* GetSelfNameLabel() const { return m_pLblSelfName; }
    CHUDLabel* GetOppositeMoneyLabel() const { return m_pLblOppositeMoney; }
    CHUDLabel* GetOppositeNameLabel() const { return m_pLblOppositeName; }
    CHUDLabel* GetOppositeStateLabel() const { return m_pLblOppositeState; }
    CHUDSlot* GetSelfSlot(int32_t index) const;
    CHUDSlot* GetOppositeSlot(int32_t index) const;

private:
    void Reset();
    void ShowSelfUnlocked();
    void ShowSelfLocked();
    void ShowOppositeLocked(bool locked);
    void OnSelfSlotRightClick(CHUDSlot* slot);
    void OnSelfAdd(uint32_t selfSlot, uint32_t bagSlot);
    void OnSelfRemove(uint32_t selfSlot);
    void OnServerConfirm();
    void OnServerFinish(int32_t result);
    void ShowOppositeItems();
    void RefreshSide(uint32_t container, int32_t index);
    void RefreshCooldowns();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDPanel* m_pPanelSelf = nullptr;
    CHUDPanel* m_pPanelOpposite = nullptr;
    CHUDButton* m_pBtnLock = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDButton* m_pBtnInputMoney = nullptr;
    CHUDButton* m_pBtnInputMoney2 = nullptr;
    CHUDLabel* m_pLblSelfName = nullptr;
    CHUDLabel* m_pLblOppositeMoney = nullptr;
    CHUDLabel* m_pLblOppositeName = nullptr;
    CHUDLabel* m_pLblOppositeState = nullptr;
    std::array<CHUDSlot*, kSlotCount> m_aSelfSlots = {};
    std::array<CHUDSlot*, kSlotCount> m_aOtherPlayerSlots = {};

    bool m_bSelfLocked = false;
    bool m_bOppositeLocked = false;
    THUDBoxRef<DlgMoneyInputBox> m_MoneyBox;
    std::vector<TakenFromBag> m_TakenFromBag;
};
