/*
 * Lists the completed challenges of one category, newest first, and turns a click into a jump to
 * the view list. Fill collects and sorts the entries, writes them into rows from the top, then
 * releases the rows beyond the last one filled. The two lists find each other through global
 * pointers that their constructors claim.
 */
#include "PnlGangAchievementLately.h"

#include <algorithm>
#include <vector>

#include <DataRecords.h>

#include "DialogFactory.h"
#include "DlgGuildChallenge.h"
#include "GuildChallengeSpec.h"
#include "HUDListView.h"
#include "PnlGangAchievementItem.h"
#include "PnlGangAchievementView.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kLatelyAchievements = 5;

} // namespace

using namespace gang_challenge;

PnlGangAchievementLately::PnlGangAchievementLately(CHUDContainer* parent)
    : GangAchievementList(parent, "DlgGangAchievement_Lately_Lstv", "PnlGangAchievementLately.cpp")
{
    ClaimWindowGlobal(g_pPnlGangAchievementLately, this);
}

PnlGangAchievementLately::~PnlGangAchievementLately()
{
    // Another panel may have claimed the global since, and its pointer must survive this one's
    // end.
    if (g_pPnlGangAchievementLately == this)
        g_pPnlGangAchievementLately = nullptr;
}

void PnlGangAchievementLately::Fill(int32_t category)
{
    if (!GetList())
        return;
    if (category != m_nCategory) {
        Clear();
        m_nCategory = category;
    }
    std::vector<const GuildChallengeInfoEntry*> entries;
    if (g_pGuildChallengeSpec)
        for (const GuildChallengeInfoEntry& entry : g_pGuildChallengeSpec->GetChallengeList())
            if (Category(entry) == category && State(entry) == kStateCompleted)
                entries.push_back(&entry);
    // Times 100, 300, 200 come out as 300, 200, 100; equal times keep the order of the challenge
    // list.
    std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        return CompletionTime(*a) > CompletionTime(*b);
    });
    size_t filled = 0;
    for (const GuildChallengeInfoEntry* entry : entries) {
        // Entries without a template are skipped before counting, so they use up none of the ten
        // places.
        const GuildChallengeTemplate* challenge = FindTemplate(*entry);
        if (!challenge)
            continue;
        // The cap holds for category 5 alone; other categories list every completed challenge.
        if (filled >= kAchievementRows && category == kLatelyAchievements)
            break;
        if (!FillRow(filled, *challenge, *entry))
            break;
        ++filled;
    }
    // Rows of a longer earlier fill go back to the pool as the view's do:
    // kept as empty rows they would hide the entries of later fills.
    ReleaseLeftovers(filled);
    GetList()->UpdateScrollBars();
}

void PnlGangAchievementLately::OnRowClick()
{
    PnlGangAchievementItem* item = SelectedItem();
    if (!item)
        return;
    // The id is read before SelectType, so the lookup that follows doesn't depend on the clicked
    // row.
    const uint32_t challengeId = item->GetChallengeId();
    if (g_pDlgGuildChallenge)
        g_pDlgGuildChallenge->SelectType(item->GetChallengeType());
    if (g_pPnlGangAchievementView)
        if (PnlGangAchievementItem* shown = g_pPnlGangAchievementView->FindUsedItem(challengeId))
            shown->ToggleExpand();
}
