// The stone removal tab of the item alteration window: the player puts in an
// equipment item, selects one of its stones, adds a removal tool good enough
// for that stone and pays a silver fee; the server takes the stone out into
// the bag.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CHUDSlot;
class IMessageReader;

class PanelItemAlterationTakeOff : public CHUDPanel {
public:
    static constexpr int32_t kStoneCount = 4;

    explicit PanelItemAlterationTakeOff(CHUDDialog* parent);
    ~PanelItemAlterationTakeOff() override;
    int OnInitPanel() override;
    void OnPanelShow() override;
    void OnPanelHide() override;

    bool CheckEquipment(const ItemImage* item);
    bool CheckTool(const ItemImage* item);
    void ClearEquipment();
    void SetEquipment(const ItemImage* item);
    void SetTool(const ItemImage* item);
    // Selects the stone in slot i (a slot that holds one).
    void SelectStone(int32_t index);

    CHUDSlot* GetEquipmentSlot() const { return m_pSlotEquipment; }
    CHUDSlot* GetStoneSlot(int32_t i) const { return m_pSlotStone[i]; }
    CHUDSlot* GetToolSlot() const { return m_pSlotItem; }
    CHUDLabel* GetPayLabel() const { return m_pLblPay; }
    CHUDButton* GetRemoveButton() const { return m_pBtnGetDown; }
    int32_t GetSelectedStone() const { return m_nSelected; }
    bool CanPay() const { return m_bCanPay; }
    int32_t GetPayStyle() const { return m_nPayStyle; }

private:
    void Refresh(const ItemImage* item);
    // The fee of the selected stone (none: no amount).
    void RefreshFee();
    void ShowFee(const int32_t* amount);
    void ClearTool();
    void Remove();
    int32_t SelectedStoneLevel(bool* known) const;
    uint32_t OnTakeOffOk(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCurrency(uint32_t eventId, IMessageReader* reader);
    uint32_t OnIgnored(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSlotEquipment = nullptr;
    CHUDSlot* m_pSlotStone[kStoneCount] = {};
    CHUDSlot* m_pSlotItem = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    CHUDButton* m_pBtnGetDown = nullptr;
    int32_t m_nSelected = -1;
    int32_t m_nEquipmentIndex = -1;
    int32_t m_nToolIndex = -1;
    int32_t m_nPayStyle = 0;
    bool m_bCanPay = false;
    bool m_bLoaded = false;
};
