// The activity timetable page of the guide book: one row per clock hour in
// which the day's activities start, each row an item panel with the hour's
// span and up to five activity icons; a click on an icon opens the activity
// information window. Rows are pooled and reused; the gang windows use the
// same item panel for their timetable.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ActivityEntry.h"
#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class CHUDListView;
class CHUDRichLabel;
class CHUDSlot;
class IMessageReader;

class PnlActivityAssistantItem : public CHUDPanel {
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kFirstSlotId = 30002;

    explicit PnlActivityAssistantItem(CHUDContainer* parent);
    ~PnlActivityAssistantItem() override;
    int OnInitPanel() override;

    // The row's span (seconds since 1970), shown as two clock times.
    void SetTimeSpan(uint32_t start, uint32_t end);
    // Empties the label and the slots and hides the row.
    void Reset();
    // The slot already showing the entry, else the first hidden one; 0 when
    // all five are in use.
    int AddActivity(const ActivityEntry* entry);
    uint32_t GetSpanStart() const { return m_SpanStart; }
    uint32_t GetSpanEnd() const { return m_SpanEnd; }
    CHUDLabel* GetTimeLabel() const { return m_pLblTime; }
    CHUDSlot* GetSlot(int32_t index) const { return index >= 0 && index < kSlotCount ? m_pSlots[index] : nullptr; }
    const ActivityEntry* GetEntry(int32_t index) const
    {
        return index >= 0 && index < kSlotCount ? m_pEntries[index] : nullptr;
    }
    // A press released on a slot (its window id).
    void OnSlotClick(int32_t windowId);

private:
    CHUDLabel* m_pLblTime = nullptr;
    CHUDSlot* m_pSlots[kSlotCount] = {};
    const ActivityEntry* m_pEntries[kSlotCount] = {};
    uint32_t m_SpanStart = 0;
    uint32_t m_SpanEnd = 0;
};

// The panel loader of an item panel inside that parent.
PnlActivityAssistantItem* LoadActivityAssistantItem(const char* layout, CHUDContainer* parent);

// The item panels of one timetable list. A rebuild hands the rows back
// (Clear) and takes them again in order; a new panel is loaded only when
// every loaded one is in use. The panels belong to the list's rows window.
class ActivityItemRowPool {
public:
    explicit ActivityItemRowPool(const char* layout) : m_Layout(layout) {}

    // Empties the list (keeping the panels) and resets every row.
    void Clear(CHUDListView* list);
    // The first free row, else one loaded into the list's rows window; null
    // when the layout does not load.
    PnlActivityAssistantItem* Take(CHUDListView* list);
    const std::vector<PnlActivityAssistantItem*>& GetAllRows() const { return m_AllRows; }
    const std::vector<PnlActivityAssistantItem*>& GetFreeRows() const { return m_FreeRows; }

private:
    const char* m_Layout;
    std::vector<PnlActivityAssistantItem*> m_AllRows;
    std::vector<PnlActivityAssistantItem*> m_FreeRows;
};

class PnlActivityAssistant;
inline PnlActivityAssistant* g_pPnlActivityAssistant = nullptr;

class PnlActivityAssistant : public CHUDPanel {
public:
    static constexpr const char* kItemLayout = "DlgGuide_ActivityAssistant_Item.xml";

    explicit PnlActivityAssistant(CHUDContainer* parent);
    ~PnlActivityAssistant() override;
    int OnInitPanel() override;

    void Reload();
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDListView* GetList() const { return m_pList; }
    CHUDLabel* GetDateLabel() const { return m_pLblDate; }
    const std::vector<PnlActivityAssistantItem*>& GetAllRows() const { return m_Rows.GetAllRows(); }
    const std::vector<PnlActivityAssistantItem*>& GetFreeRows() const { return m_Rows.GetFreeRows(); }

private:
    void RebuildRows();

    CHUDListView* m_pList = nullptr;
    CHUDLabel* m_pLblDate = nullptr;
    CHUDRichLabel* m_pRblDesc = nullptr;
    ActivityItemRowPool m_Rows{kItemLayout};
    std::map<uint32_t, ActivityEntry> m_Activities;
};
