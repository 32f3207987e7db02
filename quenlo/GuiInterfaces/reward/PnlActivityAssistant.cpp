/*
 * Builds a timetable from the activity list: entries are copied into a map ordered by start time,
 * then laid out into one row panel per clock hour, each activity taking an icon slot. A notify
 * event drives the whole path, from Reload through RebuildRows to AddActivity, and a slot click
 * hands the stored entry to the activity information window. The row panels hold bare pointers
 * into m_Activities, so the map must not be cleared without the rows being reset along with it.
 * Panels outlive a rebuild: the pool takes them all back and hands them out again in load order.
 */
#include "PnlActivityAssistant.h"

#include <string>

#include "ActivityDAO.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgActivityInfo.h"
#include "GuiTextFormats.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ObjectBankMgr.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kAssistantEventRelease = 8;
constexpr uint32_t kAssistantHour = 3600;
constexpr uint32_t kAssistantActivityType = 1;

// OnInitPanel registers this list and the destructor unregisters the same one; an event added here
// also needs a case in OnGameEvent, whose default returns 0.
const uint32_t kAssistantEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_NETLAGINFO,
                                     INLMSG_ACTIVITY_NOTIFY, INLMSG_ACTIVITY_ENROLL_REPONSE};

// Gives null without the data template, without a matching activity type or when no record object
// is created. AddActivity still shows the slot then and keeps its entry, so a click on it finds
// the activity.
CSlotObject* MakeActivitySlotObject(const ActivityEntry& entry)
{
    const ActivityTypeTemplate* type =
        g_pDataTemplate ? g_pDataTemplate->GetActivityType(entry.nStatePresent, kAssistantActivityType) : nullptr;
    if (!type)
        return nullptr;
    CRecordSlotObject* object = CObjectBankMgr::GetInstance()->CreateRecordObject();
    if (object)
        object->SetIcon(int32_t(type->nIconID));
    return object;
}

} // namespace

PnlActivityAssistantItem::PnlActivityAssistantItem(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlActivityAssistantItem::~PnlActivityAssistantItem() = default;

int PnlActivityAssistantItem::OnInitPanel()
{
    m_pLblTime = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_ActivityAssistant_Item_LblTime"));
    if (!m_pLblTime)
        return 0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(GetChildByID(kFirstSlotId + i));
        if (!m_pSlots[i])
            return 0;
        // No drag out of the timetable; the slot stays active, so its
        // clicks still come.
        m_pSlots[i]->EnableDrag(false);
        const int32_t windowId = kFirstSlotId + i;
        m_pSlots[i]->AddEventHandler(this, kAssistantEventRelease,
                                     [this, windowId](CHUDMessage*) { OnSlotClick(windowId); });
    }
    return 1;
}

void PnlActivityAssistantItem::SetTimeSpan(uint32_t start, uint32_t end)
{
    // The span is stored even without a label, because RebuildRows compares GetSpanStart to decide
    // whether the next activity belongs to this row.
    m_SpanStart = start;
    m_SpanEnd = end;
    if (!m_pLblTime)
        return;
    std::u16string from, to, text;
    FormatTimeHM(from, int32_t(start));
    FormatTimeHM(to, int32_t(end));
    FormatW(text, GetHUDString("IDS_DLG_GUIDE_ACTIVITY_TIME_FMT").c_str(), from, to);
    m_pLblTime->SetCaption(text);
}

void PnlActivityAssistantItem::Reset()
{
    if (m_pLblTime)
        m_pLblTime->SetCaption(std::u16string());
    // Hiding is what frees a slot: AddActivity goes by visibility to find room. The entry pointer
    // goes too, so that a later click cannot reach an entry the map has since dropped.
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (m_pSlots[i]) {
            m_pSlots[i]->SetObject(nullptr);
            m_pSlots[i]->Show(false);
        }
        m_pEntries[i] = nullptr;
    }
    Show(false);
}

int PnlActivityAssistantItem::AddActivity(const ActivityEntry* entry)
{
    if (!entry)
        return 0;
    // Adding the same entry again refreshes its slot instead of taking another; the search for a
    // hidden slot runs only while use is still -1.
    int32_t use = -1;
    for (int32_t i = 0; i < kSlotCount && use < 0; ++i)
        if (m_pSlots[i] && m_pSlots[i]->IsVisible() && m_pEntries[i] == entry)
            use = i;
    for (int32_t i = 0; i < kSlotCount && use < 0; ++i)
        if (m_pSlots[i] && !m_pSlots[i]->IsVisible())
            use = i;
    if (use < 0)
        return 0;
    m_pSlots[use]->SetObject(MakeActivitySlotObject(*entry));
    m_pEntries[use] = entry;
    m_pSlots[use]->Show(true);
    return 1;
}

void PnlActivityAssistantItem::OnSlotClick(int32_t windowId)
{
    // Undoes the numbering of OnInitPanel: id 30004 gives index 2. An unused slot has a null entry
    // and its click is dropped.
    const int32_t index = windowId - kFirstSlotId;
    const ActivityEntry* entry = GetEntry(index);
    if (entry && g_pDlgActivityInfo)
        g_pDlgActivityInfo->ShowActivity(entry, 1);
}

PnlActivityAssistantItem* LoadActivityAssistantItem(const char* layout, CHUDContainer* parent)
{
    if (!parent)
        return nullptr;
    // The panel is created inside parent before its layout loads, so a failed load has to remove
    // it through parent again.
    auto* row = new PnlActivityAssistantItem(parent);
    if (!GetFactoryMgr()->LoadPanelLayout(row, layout)) {
        parent->DeleteChild(row);
        return nullptr;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    row->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    row->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return row;
}

void ActivityItemRowPool::Clear(CHUDListView* list)
{
    if (list)
        list->DeleteAllItems(false);
    m_FreeRows = m_AllRows;
    for (PnlActivityAssistantItem* row : m_AllRows)
        row->Reset();
}

PnlActivityAssistantItem* ActivityItemRowPool::Take(CHUDListView* list)
{
    if (!m_FreeRows.empty()) {
        PnlActivityAssistantItem* row = m_FreeRows.front();
        m_FreeRows.erase(m_FreeRows.begin());
        return row;
    }
    // With no free row a new panel is loaded. It goes into m_AllRows but not m_FreeRows, because
    // the caller uses it at once and the next Clear frees it.
    PnlActivityAssistantItem* row = list ? LoadActivityAssistantItem(m_Layout, list->GetRowsWindow()) : nullptr;
    if (row)
        m_AllRows.push_back(row);
    return row;
}

PnlActivityAssistant::PnlActivityAssistant(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlActivityAssistant, this);
}

PnlActivityAssistant::~PnlActivityAssistant()
{
    if (g_pPnlActivityAssistant == this)
        g_pPnlActivityAssistant = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kAssistantEvents)
            events->Unregister(eventId, this);
}

int PnlActivityAssistant::OnInitPanel()
{
    m_pList = dynamic_cast<CHUDListView*>(GetChildByName("DlgGuide_ActivityAssistant_LstvList"));
    m_pLblDate = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_ActivityAssistant_LblDate"));
    m_pRblDesc = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_ActivityAssistant_RblDesc"));
    if (!m_pList || !m_pLblDate || !m_pRblDesc)
        return 0;
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kAssistantEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlActivityAssistant::OnGameEvent));
    return 1;
}

void PnlActivityAssistant::RebuildRows()
{
    m_Rows.Clear(m_pList);
    if (!m_pList)
        return;
    PnlActivityAssistantItem* current = nullptr;
    for (const auto& [start, entry] : m_Activities) {
        // Integer division rounds down to the full hour: 7300 gives 2 * 3600 = 7200, so the row
        // spans 7200 to 10800. The map's ascending keys put all starts of one hour next to each
        // other, which is why comparing with the current row is enough.
        const uint32_t hour = start / kAssistantHour * kAssistantHour;
        if (!current || current->GetSpanStart() != hour) {
            current = m_Rows.Take(m_pList);
            if (!current)
                return;
            // A newly loaded panel has not been reset yet, and AddActivity needs its slots hidden;
            // Reset also hides the row, so Show has to follow.
            current->Reset();
            current->Show(true);
            m_pList->InsertItem(m_pList->GetRowCount(), 0, current, 0, 0);
            current->SetTimeSpan(hour, hour + kAssistantHour);
        }
        current->AddActivity(&entry);
    }
}

void PnlActivityAssistant::Reload()
{
    m_Activities.clear();
    if (g_pActivityDao)
        for (const ActivityEntry& entry : g_pActivityDao->GetActivityList())
            m_Activities.emplace(entry.nStartTime, entry);
    RebuildRows();
}

uint32_t PnlActivityAssistant::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_Rows.Clear(m_pList);
        m_Activities.clear();
        return 1;
    case INLMSG_NETLAGINFO: {
        if (!reader)
            return 0;
        // The time is the second word of the message, so the first has to be read and dropped.
        reader->ReadBits(32);
        const int32_t time = int32_t(reader->ReadBits(32));
        std::u16string text;
        FormatDateMDHM(text, time);
        if (m_pLblDate)
            m_pLblDate->SetCaption(text);
        return 1;
    }
    case INLMSG_ACTIVITY_NOTIFY:
        Reload();
        return 1;
    case INLMSG_ACTIVITY_ENROLL_REPONSE:
        if (reader) {
            reader->ReadBits(32);
            reader->ReadBits(32);
        }
        return 1;
    default:
        return 0;
    }
}
