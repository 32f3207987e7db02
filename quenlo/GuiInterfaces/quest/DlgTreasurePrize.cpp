/*
 * Fills three rows of five reward slots for one roulette type and keeps the day-count row in step
 * with the treasure box's open count. OnInitDialog binds the slots, FillRewards puts a reward
 * object into them, and RefreshDayCounts reads the reward record back from those objects, so a
 * refresh has something to work on only after a fill. The two buttons open the rank window at this
 * week's or today's ranking. The treasure box and the rank window are reached through globals that
 * are tested at each use.
 */
#include "DlgTreasurePrize.h"

#include <string>

#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgRank.h"
#include "DlgTreasureBox.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "KyvFormat.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kPrizeEventClick = 107;
constexpr const char* kPrizeHookSprite = "hud\\Sprite\\RouletteSpr\\Hook.spr";

enum PrizeCondition : int32_t { kPrizeOpenedToday = 1, kPrizeDayRank = 2, kPrizeWeekRank = 3 };

// Gives null when the child is missing or is not a slot, which makes OnInitDialog fail. The index
// replaces %d, so index 2 of the day-count row looks for "DlgTreasurePrize_SlotDayCount_2".
CHUDSlot* BindPrizeSlot(CHUDDialog& dialog, const char* format, int32_t index)
{
    std::string name;
    FormatA(name, format, index);
    auto* slot = dynamic_cast<CHUDSlot*>(dialog.GetChildByName(name.c_str()));
    if (slot) {
        slot->EnableDrag(false);
        slot->SetDragEnable(false);
    }
    return slot;
}

} // namespace

DlgTreasurePrize::DlgTreasurePrize() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTreasurePrize, this);
}

DlgTreasurePrize::~DlgTreasurePrize()
{
    // Cleared only while it still points here, so that deleting an older window does not wipe the
    // claim of a newer one.
    if (g_pDlgTreasurePrize == this)
        g_pDlgTreasurePrize = nullptr;
}

int DlgTreasurePrize::OnInitDialog()
{
    for (int32_t i = 0; i < kRowSlots; ++i) {
        m_pDayCount[i] = BindPrizeSlot(*this, "DlgTreasurePrize_SlotDayCount_%d", i);
        if (!m_pDayCount[i])
            return 0;
        m_pDayCount[i]->SetSprite(kPrizeHookSprite);
        // The hook shows only once a place's count is reached.
        m_pDayCount[i]->ShowSprite(false);
        m_pDayRank[i] = BindPrizeSlot(*this, "DlgTreasurePrize_SlotDayRank_%d", i);
        if (!m_pDayRank[i])
            return 0;
        m_pWeekRank[i] = BindPrizeSlot(*this, "DlgTreasurePrize_SlotWeekRank_%d", i);
        if (!m_pWeekRank[i])
            return 0;
    }
    m_pBtnWeek = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasurePrize_BtnWeek"));
    if (!m_pBtnWeek)
        return 0;
    m_pBtnWeek->AddEventHandler(this, kPrizeEventClick, [](CHUDMessage*) {
        if (g_pDlgRank)
            g_pDlgRank->OpenAtRankType(kRankWindowType, kRankThisWeek);
    });
    m_pBtnToday = dynamic_cast<CHUDButton*>(GetChildByName("DlgTreasurePrize_BtnToday"));
    if (!m_pBtnToday)
        return 0;
    m_pBtnToday->AddEventHandler(this, kPrizeEventClick, [](CHUDMessage*) {
        if (g_pDlgRank)
            g_pDlgRank->OpenAtRankType(kRankWindowType, kRankToday);
    });
    return 1;
}

void DlgTreasurePrize::Show(bool show)
{
    CHUDScreen* screen = GetScreen();
    if (!screen) {
        CHUDDialog::Show(show);
        return;
    }
    // Hiding leaves the activation where it is: the box keeps the focus.
    const bool keep = IsThroughOver();
    // The flag is raised only around the base call and then put back to the value read before, so
    // a window that already had it set keeps it.
    if (!show)
        SetThroughOver(true);
    CHUDDialog::Show(show);
    SetThroughOver(keep);
    screen->BringToFront(this);
}

// Records are taken in template order, with a separate counter for each condition. Of six day-rank
// records the first five take slots 0 to 4 and the sixth is left out.
bool DlgTreasurePrize::FillRewards(int32_t rouletteType)
{
    if (!g_pDataTemplate)
        return false;
    const auto& rewards = g_pDataTemplate->GetRouletteRewardList();
    if (rewards.empty())
        return false;
    int32_t dayCount = 0;
    int32_t dayRank = 0;
    int32_t weekRank = 0;
    for (const RouletteRewardTemplate* reward : rewards) {
        if (!reward || reward->nRouletteType != rouletteType)
            continue;
        CHUDSlot* slot = nullptr;
        switch (reward->nRewardConditionType) {
        case kPrizeOpenedToday:
            // The test comes before the increment, so the index stays within 0 to 4.
            if (dayCount < kRowSlots)
                slot = m_pDayCount[dayCount++];
            break;
        case kPrizeDayRank:
            if (dayRank < kRowSlots)
                slot = m_pDayRank[dayRank++];
            break;
        case kPrizeWeekRank:
            if (weekRank < kRowSlots)
                slot = m_pWeekRank[weekRank++];
            break;
        default:
            break;
        }
        // A reward without an object still takes its place in the row.
        if (slot)
            if (CSlotObject* object = CreateRewardSlotObject(reward))
                slot->SetObject(object);
    }
    return dayCount > 0 || dayRank > 0 || weekRank > 0;
}

// With a condition of 10 boxes and 4 opened the result is 6; with 12 opened it is -2. Without the
// treasure box window nothing counts as opened and the full 10 comes back.
int32_t DlgTreasurePrize::GetRemainingOpens(const RouletteRewardTemplate* reward)
{
    if (!reward || reward->nAwardType != 1)
        return 0;
    const int32_t opened = g_pDlgTreasureBox ? g_pDlgTreasureBox->GetTodayOpenCount() : 0;
    return int32_t(reward->nConditionParam1) - opened;
}

void DlgTreasurePrize::RefreshDayCounts()
{
    const int32_t opened = g_pDlgTreasureBox ? g_pDlgTreasureBox->GetTodayOpenCount() : 0;
    for (CHUDSlot* slot : m_pDayCount) {
        if (!slot)
            continue;
        auto* object = dynamic_cast<CRecordSlotObject*>(slot->GetObject());
        if (!object || !object->m_pRecord)
            continue;
        // The cast is unchecked: it relies on the objects in this row carrying a
        // RouletteRewardTemplate as their record. An object with another kind of record placed
        // here would be misread.
        const auto* reward = static_cast<const RouletteRewardTemplate*>(object->m_pRecord);
        const int32_t remaining = int32_t(reward->nConditionParam1) - opened;
        // For a condition of 5 boxes, 3 opened writes "2" and hides the hook; 5 or more opened
        // clears the text and shows it.
        if (remaining < 1) {
            object->SetCountText(std::u16string());
            slot->ShowSprite(true);
        } else {
            std::u16string text;
            FormatW(text, u"%d", remaining);
            object->SetCountText(text);
            slot->ShowSprite(false);
        }
    }
}
