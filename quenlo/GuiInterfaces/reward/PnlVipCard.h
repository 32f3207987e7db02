// The VIP card page of the guide book: the card's name, the days left and
// the twelve items the card grants, all from the main player's character
// data and the card's template. Sends nothing.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDLabel;
class CHUDSlot;
class IMessageReader;

// The character data words of the VIP card: its id, the time it started
// and the card's current time (seconds since 1970).

// Days left on a card of that validity started at 'start' (counted from
// the local midnight of that day) at 'now'; an expired card has 0 left.
uint32_t ComputeVipCardDaysLeft(uint32_t validDays, uint32_t start, uint32_t now);
// The days left of the main player's card; 0 without the object manager,
// the character data or the card's template.
uint32_t GetVipCardDaysLeft();
// A card with days left.
inline bool IsVipCardActive()
{
    return GetVipCardDaysLeft() > 0;
}

class PnlVipCard : public CHUDPanel {
public:
    static constexpr int32_t kSlotCount = 12;

    explicit PnlVipCard(CHUDContainer* parent);
    ~PnlVipCard() override;
    int OnInitPanel() override;

    void Refresh();
    void Reset();
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* GetTypeLabel() const { return m_pLblType; }
    CHUDLabel* GetTimerLabel() const { return m_pLblTimer; }
    CHUDSlot* GetSlot(int32_t index) const { return index >= 0 && index < kSlotCount ? m_pSlots[index] : nullptr; }
    int32_t GetRefreshes() const { return m_nRefreshes; }

private:
    void ShowDays(uint32_t daysLeft);

    CHUDLabel* m_pLblType = nullptr;
    CHUDLabel* m_pLblTimer = nullptr;
    CHUDSlot* m_pSlots[kSlotCount] = {};
    uint32_t m_ItemIds[kSlotCount] = {};
    uint32_t m_ItemStacks[kSlotCount] = {};
    uint32_t m_nSeenCard = 0;
    uint32_t m_nSeenNow = 0;
    uint32_t m_nSeenStart = 0;
    int32_t m_nRefreshes = 0;
};
