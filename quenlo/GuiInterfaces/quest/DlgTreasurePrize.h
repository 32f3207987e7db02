// The treasure box's side window: for the roulette type of the box being
// opened, the rewards for the boxes opened today, for today's ranking and
// for the week's ranking, five slots a row. A day-count slot shows how many
// more boxes are needed today, or a hook once the count is reached. Made
// with the world screen; the treasure box fills and shows it.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDSlot;
struct RouletteRewardTemplate;

class DlgTreasurePrize;
inline DlgTreasurePrize* g_pDlgTreasurePrize = nullptr;

class DlgTreasurePrize : public CHUDDialog {
public:
    static constexpr int32_t kRowSlots = 5;
    static constexpr int32_t kRankWindowType = 100;
    static constexpr int32_t kRankToday = 0;
    static constexpr int32_t kRankThisWeek = 2;

    DlgTreasurePrize();
    ~DlgTreasurePrize() override;
    void Show(bool show) override;
    int OnInitDialog() override;

    // Fills the rows from the reward records of the roulette type; true when
    // at least one record found its place.
    bool FillRewards(int32_t rouletteType);
    // The day-count slots against today's open count of the treasure box.
    void RefreshDayCounts();
    // The boxes still to open today for a day-count reward: 0 for no record
    // or an award that is not an item; may be 0 or negative.
    static int32_t GetRemainingOpens(const RouletteRewardTemplate* reward);

    CHUDSlot* GetDayCountSlot(int32_t i) const { return m_pDayCount[i]; }
    CHUDSlot* GetDayRankSlot(int32_t i) const { return m_pDayRank[i]; }
    CHUDSlot* GetWeekRankSlot(int32_t i) const { return m_pWeekRank[i]; }
    CHUDButton* GetWeekButton() const { return m_pBtnWeek; }
    CHUDButton* GetTodayButton() const { return m_pBtnToday; }

private:
    CHUDSlot* m_pDayCount[kRowSlots] = {};
    CHUDSlot* m_pDayRank[kRowSlots] = {};
    CHUDSlot* m_pWeekRank[kRowSlots] = {};
    CHUDButton* m_pBtnWeek = nullptr;
    CHUDButton* m_pBtnToday = nullptr;
};
