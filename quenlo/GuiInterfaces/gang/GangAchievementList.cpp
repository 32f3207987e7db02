/*
 * Manages challenge panels as list view rows and recycles them, so that a panel is created only
 * when the pool is empty. Each panel made stays in m_All and is at the same time either in m_Used,
 * in row order, or in m_Pool. A fill calls FillRow with consecutive indices from 0 and then
 * ReleaseLeftovers with the number of rows filled.
 */
#include "GangAchievementList.h"

#include <algorithm>

#include "CharSelRecords.h"
#include "DlgGangStorage.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "PnlGangAchievementItem.h"

namespace {

constexpr int32_t kListEventRowPressed = 119;
constexpr const char* kListItemLayout = "DlgGangAchievement_Item.xml";

} // namespace

GangAchievementList::GangAchievementList(CHUDContainer* parent, const char* listName, const char* sourceFile)
    : CHUDPanel(parent), m_pListName(listName), m_pSourceFile(sourceFile)
{
}

GangAchievementList::~GangAchievementList()
{
    // The rows' panels go with the list view's rows window.
    if (m_pLstv)
        m_pLstv->DeleteAllItems(false);
}

int GangAchievementList::OnInitPanel()
{
    m_pLstv = dynamic_cast<CHUDListView*>(FindChildByName(m_pListName));
    if (!m_pLstv) {
        LogLoadControlFailed("m_pLstv", m_pSourceFile, __LINE__);
        return 0;
    }
    m_pLstv->AddEventHandler(this, kListEventRowPressed, [this](CHUDMessage*) { OnRowClick(); });
    return 1;
}

void GangAchievementList::Clear()
{
    if (m_pLstv)
        m_pLstv->DeleteAllItems(false);
    // Copying m_All returns the panels in use as well as the pooled ones, in the order they were
    // created.
    m_Pool = m_All;
    m_Used.clear();
    for (PnlGangAchievementItem* item : m_Pool)
        item->Show(false);
}

PnlGangAchievementItem* GangAchievementList::TakeItem()
{
    PnlGangAchievementItem* item = nullptr;
    if (!m_Pool.empty()) {
        item = m_Pool.front();
        m_Pool.erase(m_Pool.begin());
    } else {
        // A new panel is created as a child of the rows window, so OnInitPanel must have found the
        // list view first.
        item = gang_storage::CreatePanel<PnlGangAchievementItem>(m_pLstv->GetRowsWindow(), kListItemLayout);
        if (!item)
            return nullptr;
        m_All.push_back(item);
    }
    m_Used.push_back(item);
    return item;
}

bool GangAchievementList::FillRow(size_t index, const GuildChallengeTemplate& challenge,
                                  const GuildChallengeInfoEntry& entry)
{
    // An index past the used rows appends at the end whatever its value, so skipping one would put
    // the row in a different place than asked.
    if (index < m_Used.size()) {
        m_Used[index]->Fill(challenge, entry, true);
        m_Used[index]->Show(true);
        return true;
    }
    PnlGangAchievementItem* item = TakeItem();
    if (!item)
        return false;
    item->Fill(challenge, entry, false);
    item->SetOwner(m_pLstv);
    item->Show(true);
    m_pLstv->InsertItem(m_pLstv->GetRowCount(), 0, item, reinterpret_cast<uintptr_t>(item), 0);
    return true;
}

// Works from the back so that the remaining indices stay valid: with five rows and 'filled' at 3,
// rows 4 and 3 go.
void GangAchievementList::ReleaseLeftovers(size_t filled)
{
    while (m_Used.size() > filled) {
        PnlGangAchievementItem* item = m_Used.back();
        item->SetSize(HUD_SIZE(0, 0));
        item->Show(false);
        if (m_pLstv)
            if (CHUDLVItem* row = m_pLstv->GetItemAt(int32_t(m_Used.size() - 1), 0))
                m_pLstv->DeleteRow(row, false);
        m_Used.pop_back();
        m_Pool.push_back(item);
    }
}

PnlGangAchievementItem* GangAchievementList::SelectedItem() const
{
    CHUDLVItem* row = m_pLstv ? m_pLstv->GetSelectedRow() : nullptr;
    if (!row)
        return nullptr;
    auto* item = dynamic_cast<PnlGangAchievementItem*>(row->GetWindow());
    // A panel that is back in the pool does not count as selected.
    return item && std::find(m_Used.begin(), m_Used.end(), item) != m_Used.end() ? item : nullptr;
}
