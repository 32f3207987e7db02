// The drilling tab of the item alteration window: opens the next closed hole
// of an equipment item with a drilling tool and a fee. Shows the item's four
// hole rows, locks the bag slots of the item and of the tool's template, and
// sends one request, then waits for its result.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CHUDSlot;
class IMessageReader;
struct ItemTemplate;

class PanelItemAlterationDrill : public CHUDPanel {
public:
    static constexpr int32_t kHoleCount = 4;

    explicit PanelItemAlterationDrill(CHUDDialog* parent);
    ~PanelItemAlterationDrill() override;
    int OnInitPanel() override;
    void Show(bool show) override;
    void OnPanelShow() override;

    // Whether the item can be drilled; refusals go to the system prompt.
    bool CheckItem(const ItemImage* item, bool bagRequired);
    // Puts the item in (null empties the item slot).
    void SetItem(const ItemImage* item);
    // Empties the panel and lets its bag slots go.
    void Clear();

    CHUDSlot* GetItemSlot() const { return m_pSlotItem; }
    CHUDSlot* GetToolSlot() const { return m_pSlotTool; }
    CHUDSlot* GetHoleSlot(int32_t i) const { return m_pSlotHold[i]; }
    CHUDLabel* GetHoleLabel(int32_t i) const { return m_pLblHold[i]; }
    CHUDButton* GetDrillButton() const { return m_pBtnDrill; }
    CHUDLabel* GetPayLabel() const { return m_pLblPay; }
    int32_t GetItemIndex() const { return m_nItemIndex; }

private:
    bool RefreshHoles(const ItemImage* item);
    bool RefreshTool(const ItemImage* item);
    bool RefreshFee(const ItemImage* item);
    void Drill();
    // The item again from its bag slot; null when it is gone.
    const ItemImage* ReadItemAgain() const;
    uint32_t OnDrillOk(uint32_t eventId, IMessageReader* reader);
    uint32_t OnDrillFailed(uint32_t eventId, IMessageReader* reader);
    uint32_t OnItemsChanged(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSlotItem = nullptr;
    CHUDSlot* m_pSlotTool = nullptr;
    CHUDSlot* m_pSlotHold[kHoleCount] = {};
    CHUDLabel* m_pLblHold[kHoleCount] = {};
    CHUDButton* m_pBtnDrill = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    int32_t m_nItemIndex = -1;
    // The tool template whose bag slots are locked (-1 none, 0 none after a
    // failed tool check).
    int32_t m_nToolTemplate = -1;
    bool m_bLoaded = false;
};
