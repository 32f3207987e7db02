// The player's inventory: the bag (container 2) as up to 100 icon slots on
// four stacked slot panels whose lower pages fold away, the button that
// buys the next closed slot, the item-password lock mode, and the bottom
// panel with the money and the bag commands. One instance, made with the
// world screen; other windows lock the bag slots of the items they hold
// through g_pDlgPackage (null while it does not exist).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "HUDDialog.h"
#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDMessage;
class CHUDSlot;
class IMessageReader;
class PnlPackageBottom;

// One slot panel: its slot controls in index order, each showing a bag
// index of container 2.
class PnlPackageSlot : public CHUDPanel {
public:
    explicit PnlPackageSlot(CHUDDialog* parent);
    ~PnlPackageSlot() override;
    int OnInitPanel() override;

    const std::vector<CHUDSlot*>& GetSlots() const { return m_Slots; }
    int32_t GetFirstIndex() const { return m_nFirstIndex; }

private:
    std::vector<CHUDSlot*> m_Slots;
    int32_t m_nFirstIndex = 0;
};

class DlgPackage;
inline DlgPackage* g_pDlgPackage = nullptr;

class DlgPackage : public CHUDDialog {
public:
    static constexpr int32_t kSlotCount = 100;
    static constexpr int32_t kPanelCount = 4;
    // The lock mode's cursor and the split's.
    static constexpr int32_t kLockCursor = 32;

    DlgPackage();
    ~DlgPackage() override;

    void Show(bool show) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // What other windows call; every index is a bag index of container 2.
    CHUDSlot* FindSlot(int32_t index) const;
    void LockItem(int32_t index);
    void UnlockItem(int32_t index);
    void LockItemsByTemplate(uint32_t templateId);
    void UnlockItemsByTemplate(uint32_t templateId);
    bool IsItemSlotLocked(int32_t index) const;
    void SetSlotsDragEnable(bool enable);
    void ShowGainEquipMark(int32_t index, bool show);
    void ShowAllGainEquipMarks(bool show);
    bool IsGainEquipMarkShown(int32_t index) const;
    int32_t UseItemEntry(const ItemImage* item);
    void SetOpenSlotCount(int32_t count);
    int32_t GetOpenSlotCount() const { return m_nOpenSlots; }
    void OpenAllSlots();

    void LayoutPanels();
    void UpdateOpenSlotButton();

    PnlPackageSlot* GetSlotPanel(int32_t page) const;
    PnlPackageBottom* GetBottomPanel() const { return m_pBottom; }
    CHUDCheckBox* GetPageBox(int32_t page) const;
    CHUDButton* GetOpenSlotButton() const { return m_pBtnOpenSlot; }
    CHUDButton* GetLockButton() const { return m_pBtnLock; }
    int32_t GetPanelGap() const { return m_nGap; }
    // The lock mode: one modal drag loop with the lock button as source.
    void RunLockMode();
    void OpenNextSlot();

private:
    void WireSlot(CHUDSlot* slot);
    void OnLockDragQuery(CHUDMessage* message);
    void OnLockDrop(CHUDMessage* message);
    void OnLockLoopQuery(CHUDMessage* message);
    void RefreshAllSlots();
    void RefreshUsableStates();
    void RefreshRewardMarks();
    void RefreshCooldowns();

    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnItemUpdate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnContainerUpdate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLockInfoUpdate(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCooling(uint32_t eventId, IMessageReader* reader);
    uint32_t OnUsableChange(uint32_t eventId, IMessageReader* reader);
    uint32_t OnSwapItem(uint32_t eventId, IMessageReader* reader);
    uint32_t OnRewardSprite(uint32_t eventId, IMessageReader* reader);
    uint32_t OnSwitchLockResult(uint32_t eventId, IMessageReader* reader);
    uint32_t OnOpenSlotAttribute(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    std::array<CHUDCheckBox*, kPanelCount> m_pPageBoxes = {};
    CHUDButton* m_pBtnOpenSlot = nullptr;
    CHUDButton* m_pBtnLock = nullptr;
    PnlPackageBottom* m_pBottom = nullptr;
    std::array<PnlPackageSlot*, kPanelCount> m_pPanels = {};
    int32_t m_nGap = 0;
    int32_t m_nOpenSlots = 0;
    CHUDSlot* m_pFirstClosed = nullptr;
    bool m_bLockMode = false;
};
