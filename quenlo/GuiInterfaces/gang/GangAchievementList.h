// What the two gang achievement lists share: a list view whose rows are
// challenge item panels, pooled and reused between fills. A fill reuses
// the rows of the last fill in order (keeping their size) and takes more
// from the pool, or makes new ones, when the list grows; a change of what
// the list shows clears it first.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDPanel.h"

class CHUDListView;
class PnlGangAchievementItem;
struct GuildChallengeInfoEntry;
struct GuildChallengeTemplate;

class GangAchievementList : public CHUDPanel {
public:
    GangAchievementList(CHUDContainer* parent, const char* listName, const char* sourceFile);
    ~GangAchievementList() override;
    int OnInitPanel() override;

    CHUDListView* GetList() const { return m_pLstv; }
    const std::vector<PnlGangAchievementItem*>& GetUsedItems() const { return m_Used; }
    const std::vector<PnlGangAchievementItem*>& GetPool() const { return m_Pool; }
    const std::vector<PnlGangAchievementItem*>& GetAllItems() const { return m_All; }

protected:
    // Rows dropped (their panels kept), every panel back to the pool and
    // hidden.
    void Clear();
    // The next panel for a new row, or null when none can be made.
    PnlGangAchievementItem* TakeItem();
    // Fills the next row of this fill: a row of the last fill keeps its
    // size, a new one is appended collapsed. False when no row could be
    // made.
    bool FillRow(size_t index, const GuildChallengeTemplate& challenge, const GuildChallengeInfoEntry& entry);
    // The rows past the first 'filled' of this fill: shrunk to nothing,
    // their rows dropped and their panels back in the pool, so that a
    // later, longer fill shows them again.
    void ReleaseLeftovers(size_t filled);
    // The panel of the selected row, or null.
    PnlGangAchievementItem* SelectedItem() const;
    virtual void OnRowClick() = 0;

    std::vector<PnlGangAchievementItem*> m_Used;

private:
    const char* m_pListName;
    const char* m_pSourceFile;
    CHUDListView* m_pLstv = nullptr;
    std::vector<PnlGangAchievementItem*> m_All;
    std::vector<PnlGangAchievementItem*> m_Pool;
};
