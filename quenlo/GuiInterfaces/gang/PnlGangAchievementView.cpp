/*
 * Lists the challenges of one category and type, completed and open alike, and lets a click expand
 * or collapse a row. Fill pairs each entry with its template, sorts the pairs, writes them into
 * rows and releases the rest. FindUsedItem searches the rows now in use, which is how the lately
 * list reaches a challenge here after choosing its type.
 */
#include "PnlGangAchievementView.h"

#include <algorithm>
#include <vector>

#include <DataRecords.h>

#include "DialogFactory.h"
#include "GuildChallengeSpec.h"
#include "HUDListView.h"
#include "PnlGangAchievementItem.h"
#include "SpecPointers.h"

using namespace gang_challenge;

PnlGangAchievementView::PnlGangAchievementView(CHUDContainer* parent)
    : GangAchievementList(parent, "DlgGangAchievement_View_Lstv", "PnlGangAchievementView.cpp")
{
    ClaimWindowGlobal(g_pPnlGangAchievementView, this);
}

PnlGangAchievementView::~PnlGangAchievementView()
{
    if (g_pPnlGangAchievementView == this)
        g_pPnlGangAchievementView = nullptr;
}

void PnlGangAchievementView::Fill(int32_t category, int32_t type)
{
    if (!GetList())
        return;
    // A changed category or type starts from an empty list. Forget sets the type to -2, so the
    // next fill with any other type counts as changed.
    if (category != m_nCategory || type != m_nType) {
        Clear();
        m_nCategory = category;
        m_nType = type;
    }
    struct Row {
        const GuildChallengeInfoEntry* entry;
        const GuildChallengeTemplate* challenge;
    };
    std::vector<Row> rows;
    if (g_pGuildChallengeSpec)
        for (const GuildChallengeInfoEntry& entry : g_pGuildChallengeSpec->GetChallengeList()) {
            if (Category(entry) != category || State(entry) == kStateLeftOut)
                continue;
            // The type is stored only in the template, so an entry without one can't be matched
            // and is dropped.
            const GuildChallengeTemplate* challenge = FindTemplate(entry);
            if (challenge && challenge->nNode2 == type)
                rows.push_back({&entry, challenge});
        }
    // Challenges completed at 200 and 100 and open ones with ids 9 and 4 come out as 100, 200, 4,
    // 9.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const bool doneA = State(*a.entry) == kStateCompleted;
        const bool doneB = State(*b.entry) == kStateCompleted;
        if (doneA != doneB)
            return doneA;
        if (doneA)
            return CompletionTime(*a.entry) < CompletionTime(*b.entry);
        return ChallengeId(*a.entry) < ChallengeId(*b.entry);
    });
    size_t filled = 0;
    for (const Row& row : rows) {
        // A row that can't be filled ends the loop, and filled then marks where the leftovers
        // begin.
        if (!FillRow(filled, *row.challenge, *row.entry))
            break;
        ++filled;
    }
    // Leftover rows shrink to nothing and their panels go back to the pool.
    ReleaseLeftovers(filled);
    GetList()->UpdateScrollBars();
}

PnlGangAchievementItem* PnlGangAchievementView::FindUsedItem(uint32_t challengeId) const
{
    for (PnlGangAchievementItem* item : m_Used)
        if (item->GetChallengeId() == challengeId)
            return item;
    return nullptr;
}

void PnlGangAchievementView::OnRowClick()
{
    if (PnlGangAchievementItem* item = SelectedItem())
        item->ToggleExpand();
}
