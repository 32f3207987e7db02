// The inlay tab of the item alteration window: puts gems into the opened
// holes of an equipment item, or replaces the gem in a hole. Each of the four
// hole rows has a gem slot and its own inlay button; the bag slots of the item
// and of the waiting gems are locked while they sit here.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CHUDSlot;
class IMessageReader;

class PanelItemAlterationInlay : public CHUDPanel {
public:
    static constexpr int32_t kRowCount = 4;

    explicit PanelItemAlterationInlay(CHUDDialog* parent);
    ~PanelItemAlterationInlay() override;
    int OnInitPanel() override;
    void Show(bool show) override;

    // Whether the item can take gems; refusals go to the system prompt.
    bool CheckItem(const ItemImage* item, bool bagRequired);
    void SetItem(const ItemImage* item);
    // Whether the gem fits the item in the panel.
    bool CheckGem(const ItemImage* gem);
    // The gem slot a used gem of the template goes to; null when none.
    CHUDSlot* FindGemSlot(const ItemTemplate* gem);
    bool PutGem(const ItemImage* gem, CHUDSlot* gemSlot);
    // Empties the panel and lets its bag slots go.
    void Clear();

    CHUDSlot* GetItemSlot() const { return m_pSlotItem; }
    CHUDSlot* GetGemSlot(int32_t row) const { return m_pSlotInlay[row]; }
    CHUDLabel* GetRowLabel(int32_t row) const { return m_pLblInlay[row]; }
    CHUDButton* GetInlayButton(int32_t row) const { return m_pBtnInlay[row]; }
    int32_t GetItemIndex() const { return m_nItemIndex; }
    int32_t GetGemIndex(int32_t row) const { return m_nGemIndex[row]; }

private:
    void RefreshRows(const ItemImage* item);
    void TakeGemBack(int32_t row);
    void Inlay(int32_t row);
    bool GemFitsPosition(const ItemTemplate& gem) const;
    const ItemImage* ReadItemAgain() const;
    uint32_t OnInlayOk(uint32_t eventId, IMessageReader* reader);
    uint32_t OnInlayFailed(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSlotItem = nullptr;
    CHUDLabel* m_pLblInlay[kRowCount] = {};
    CHUDSlot* m_pSlotInlay[kRowCount] = {};
    CHUDButton* m_pBtnInlay[kRowCount] = {};
    int32_t m_nItemIndex = -1;
    // The bag slot of the gem waiting in each row (-1 none).
    int32_t m_nGemIndex[kRowCount] = {-1, -1, -1, -1};
    // The stone the item already has in each hole (0 none).
    uint32_t m_nStone[kRowCount] = {};
    bool m_bLoaded = false;
};
