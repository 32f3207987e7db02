/*
 * Shows the PVP contest areas as a tree and, for the selected one, its state, its list of points
 * and its camp scores. The data is read from g_pPVPContestDao each time, so on a notification the
 * DAO must hold the new data before OnNotify redraws from it. A click in the tree, the first
 * showing and the base info notification lead to SelectArea, which fills the three parts and
 * records the area in m_nSelectedArea. That id, 0 for none, decides what later notifications
 * redraw.
 */
#include "PanelPVPContestInfo.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "PVPContestDAO.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "iltmessage.h"
#include "kyvwin.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kPvpPageEventSelect = 117;
// The constructor and destructor both walk this list, so an event added here is registered and
// unregistered alike; OnNotify needs a case for it too.
constexpr uint32_t kPvpPageEvents[] = {INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY, INLMSG_MAP_PVP_POINT_UPDATE,
                                       INLMSG_GS2C_PVP_CONTEST_SCORE};
const HUD_RECT kPvpCellRect(0, 0, 40, 34);

// Converts a fixed-size UTF-8 field. N is deduced from the array, so a plain pointer does not
// compile, and strnlen keeps a field without a terminator from being read past its end.
template <size_t N>
std::u16string PvpPageText(const char (&text)[N])
{
    std::u16string wide;
    KyvUtf8ToWide(text, strnlen(text, N), wide);
    return wide;
}

// Keyed records in ascending key order.
template <typename Map>
std::vector<const typename Map::mapped_type*> PvpPageSorted(const Map& map)
{
    // The pointers lead into the map's own entries, so the result is for use at once and must not
    // outlive a change to the map.
    std::vector<const typename Map::mapped_type*> records;
    for (const auto& entry : map)
        records.push_back(&entry.second);
    std::sort(records.begin(), records.end(), [](auto* a, auto* b) { return a->nKey < b->nKey; });
    return records;
}

} // namespace

PanelPVPContestInfo::PanelPVPContestInfo(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPvpPageEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelPVPContestInfo::OnNotify));
}

PanelPVPContestInfo::~PanelPVPContestInfo()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPvpPageEvents)
            events->Unregister(eventId, this);
}

// Null for a row outside 0 to kScoreRows - 1, and also for a control that is missing or not a
// label.
CHUDLabel* PanelPVPContestInfo::Label(CHUDWindow* const (&labels)[kScoreRows], int32_t row)
{
    return row >= 0 && row < kScoreRows ? dynamic_cast<CHUDLabel*>(labels[row]) : nullptr;
}

int PanelPVPContestInfo::OnInitPanel()
{
    // Hidden before the tree is loaded, so this call cannot use up the first-show selection in
    // Show.
    Show(false);
    // The position in this table decides the type expected below: 0 is the tree, 1 the list, 2 to
    // 6 labels and 7 to 9 pictures. The assignments from found use the same positions, so a new
    // entry shifts both.
    const struct {
        const char* name;
        const char* member;
        int line;
    } controls[] = {
        {"DlgSocial_PVPInfo_TreeArea", "m_ui.m_pTreeArea", __LINE__},
        {"DlgSocial_PVPInfo_LstvDetail", "m_ui.m_pLvPoints", __LINE__},
        {"DlgSocial_PVPInfo_LblPVPInfoTitle", "m_ui.m_pLblPVPInfoTitle", __LINE__},
        {"DlgSocial_PVPInfo_LblAreaName", "m_ui.m_pLblAreaName", __LINE__},
        {"DlgSocial_PVPInfo_LblStartTime", "m_ui.m_pLblStartTime", __LINE__},
        {"DlgSocial_PVPInfo_LblOccupiedState", "m_ui.m_pLblOccupiedState", __LINE__},
        {"DlgSocial_PVPInfo_LblOccupiedCamp", "m_ui.m_pLblOccupiedCamp", __LINE__},
        {"DlgSocial_PVPInfo_PicCamp_0", "m_ui.m_pPicCamp_0", __LINE__},
        {"DlgSocial_PVPInfo_PicCamp_1", "m_ui.m_pPicCamp_1", __LINE__},
        {"DlgSocial_PVPInfo_PicCamp_2", "m_ui.m_pPicCamp_2", __LINE__},
    };
    CHUDWindow* found[10] = {};
    for (size_t i = 0; i < 10; ++i) {
        CHUDWindow* child = GetChildByName(controls[i].name);
        const bool right = i == 0   ? dynamic_cast<CHUDTree*>(child) != nullptr
                         : i == 1   ? dynamic_cast<CHUDListView*>(child) != nullptr
                         : i < 7    ? dynamic_cast<CHUDLabel*>(child) != nullptr
                                    : dynamic_cast<CHUDPicture*>(child) != nullptr;
        if (!right) {
            LogLoadControlFailed(controls[i].member, "GuiInterfaces/PanelPVPContestInfo", controls[i].line);
            return 0;
        }
        // Kept aside until all ten controls have passed; when one fails, none of these members has
        // been set, and the null checks in the other methods still hold.
        found[i] = child;
    }
    m_pTreeArea = static_cast<CHUDTree*>(found[0]);
    m_pLvPoints = static_cast<CHUDListView*>(found[1]);
    m_pLblPVPInfoTitle = static_cast<CHUDLabel*>(found[2]);
    m_pLblAreaName = static_cast<CHUDLabel*>(found[3]);
    m_pLblStartTime = static_cast<CHUDLabel*>(found[4]);
    m_pLblOccupiedState = static_cast<CHUDLabel*>(found[5]);
    m_pLblOccupiedCamp = static_cast<CHUDLabel*>(found[6]);
    for (int i = 0; i < 3; ++i)
        m_pPicCamp[i] = static_cast<CHUDPicture*>(found[7 + i]);
    if (!LoadControlArray(this, m_pLblPointCamp, "DlgSocial_PVPInfo_LblPointCamp_%d", 0, kScoreRows - 1) ||
        !LoadControlArray(this, m_pLblGoalCamp, "DlgSocial_PVPInfo_LblGoalCamp_%d", 0, kScoreRows - 1) ||
        !LoadControlArray(this, m_pLblSignCamp, "DlgSocial_PVPInfo_LblSignCamp_%d", 0, kScoreRows - 1))
        return 0;
    // The item's data is the area's key, put there by BuildAreaTree. A notification without an
    // item leaves the shown area as it is.
    m_pTreeArea->AddEventHandler(this, kPvpPageEventSelect, [this](CHUDMessage* message) {
        auto* item = static_cast<CHUDNotifyMessage*>(message)->GetObject<CHUDItem>(0);
        if (item)
            SelectArea(int32_t(item->GetData()));
    });
    // The score rows stay hidden until ShowScores has scores for them.
    for (int32_t row = 0; row < kScoreRows; ++row)
        for (CHUDWindow* label : {m_pLblPointCamp[row], m_pLblGoalCamp[row], m_pLblSignCamp[row]})
            label->Show(false);
    return 1;
}

// The first time the panel is really visible with its tree loaded, the first area is selected.
// Later calls keep the user's choice, until Reset sets m_bFirstShow again.
void PanelPVPContestInfo::Show(bool show)
{
    CHUDPanel::Show(show);
    if (m_bFirstShow && m_pTreeArea && IsVisible()) {
        m_bFirstShow = 0;
        if (CHUDTreeItem* first = m_pTreeArea->GetItem(0)) {
            m_pTreeArea->SelectItem(first);
            // Called directly, so the details are filled without relying on SelectItem to raise
            // the selection event.
            SelectArea(int32_t(first->GetData()));
        }
    }
}

void PanelPVPContestInfo::Reset()
{
    // These two are set before the check of the tree, so Reset also takes effect on a panel whose
    // controls are not loaded. With the area at 0, point updates are ignored until a new
    // selection.
    m_nSelectedArea = 0;
    m_bFirstShow = 1;
    if (!m_pTreeArea)
        return;
    m_pTreeArea->DeleteAllItems();
    m_pLvPoints->DeleteAllItems(true);
    for (int32_t row = 0; row < kScoreRows; ++row)
        for (CHUDWindow* label : {m_pLblPointCamp[row], m_pLblGoalCamp[row], m_pLblSignCamp[row]})
            label->Show(false);
}

// Rebuilds the tree from the base info in key order. The old items go first, so without a DAO the
// tree ends up empty. The selection is lost with them, and OnNotify restores it.
void PanelPVPContestInfo::BuildAreaTree()
{
    if (!m_pTreeArea)
        return;
    m_pTreeArea->DeleteAllItems();
    if (!g_pPVPContestDao)
        return;
    int32_t index = 0;
    for (const PvpContestBaseEntry* area : PvpPageSorted(g_pPVPContestDao->GetBaseInfoMap()))
        if (CHUDTreeItem* item = m_pTreeArea->InsertItem(PvpPageText(area->szText), index++))
            item->SetData(area->nKey);
}

// Each part looks the area up for itself and handles a missing one in its own way: the info labels
// keep their text, the point list is left empty and the score rows are hidden.
void PanelPVPContestInfo::SelectArea(int32_t areaId)
{
    ShowAreaInfo(areaId);
    BuildPointList(areaId);
    ShowScores(areaId);
    m_nSelectedArea = areaId;
}

void PanelPVPContestInfo::ShowAreaInfo(int32_t areaId)
{
    const PvpContestBaseEntry* area = g_pPVPContestDao ? g_pPVPContestDao->FindBaseInfo(uint32_t(areaId)) : nullptr;
    if (!area || !m_pLblAreaName)
        return;
    m_pLblAreaName->SetCaption(PvpPageText(area->szText));
    // State 0 is closed and shows the start time, state 1 is under way and shows none. Any other
    // state leaves both labels as they were.
    switch (area->nState) {
    case 0: {
        m_pLblOccupiedState->SetCaption(GetHUDString("IDS_PNL_PVP_CONTEST_AREASTATE_CLOSED"));
        const int32_t start = int32_t(area->nStartTime);
        std::tm local{};
        // A start time of 0 or one that cannot be converted is shown as unknown.
        if (start != 0 && win_localtime64(start, &local)) {
            std::u16string text;
            // tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 are printed
            // as 2000 and 1.
            FormatW(text, GetHUDString("IDS_DATE_YMDHM_FMT").c_str(), local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min);
            m_pLblStartTime->SetCaption(text);
        } else {
            m_pLblStartTime->SetCaption(GetHUDString("IDS_PNL_PVP_START_TIME_UNKNOWN"));
        }
        break;
    }
    case 1:
        m_pLblOccupiedState->SetCaption(GetHUDString("IDS_PNL_PVP_CONTEST_AREASTATE_GOING"));
        m_pLblStartTime->SetCaption(GetHUDString("IDS_NONE"));
        break;
    default:
        break;
    }
    // Cleared first, so that an area held by a camp with an empty name shows nothing instead of
    // the camp of the area shown before.
    m_pLblOccupiedCamp->SetCaption(std::u16string());
    if (area->nCampId == 0)
        m_pLblOccupiedCamp->SetCaption(GetHUDString("IDS_PNL_PVP_CONTEST_AREA_NEUTRALITY"));
    else if (area->szName[0])
        m_pLblOccupiedCamp->SetCaption(PvpPageText(area->szName));
}

void PanelPVPContestInfo::BuildPointList(int32_t areaId)
{
    if (!m_pLvPoints)
        return;
    // Emptied before the lookup, so an area without contest info does not keep the rows of the
    // last one.
    m_pLvPoints->DeleteAllItems(true);
    const CPVPContestDAO::ContestMap* points =
        g_pPVPContestDao ? g_pPVPContestDao->GetMapContestInfo(uint32_t(areaId)) : nullptr;
    if (!points)
        return;
    // Indexed by the point's state. State 0 has no text, and the test state < 5 below must follow
    // the length of this table.
    static const char* const kStateKeys[] = {nullptr, "IDS_PNL_PVP_CONTEST_POINTSTATE_UNABLE",
                                             "IDS_PNL_PVP_CONTEST_POINTSTATE_UNOCCUPY",
                                             "IDS_PNL_PVP_CONTEST_POINTSTATE_CONTESTING",
                                             "IDS_PNL_PVP_CONTEST_POINTSTATE_OCCUPIED"};
    // The server time is in milliseconds; dividing by 1000 brings it to the seconds of nEndTime.
    const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
    CHUDContainer* area = m_pLvPoints->GetRowsWindow();
    int32_t rowId = 0;
    for (const PvpContestEntry* point : PvpPageSorted(*points)) {
        const uint32_t state = point->nState;
        const std::u16string texts[3] = {
            PvpPageText(point->szText),
            state < 5 && kStateKeys[state] ? GetHUDString(kStateKeys[state]) : std::u16string(),
            PvpPageText(point->szName)};
        CHUDWindow* cells[kPointColumns] = {};
        for (int i = 0; i < 3; ++i) {
            auto* label = new CHUDLabel(area, -1, kPvpCellRect);
            label->SetCaption(texts[i]);
            cells[i] = label;
        }
        auto* timer = new CHUDTimerLabel(area, -1, kPvpCellRect);
        timer->SetFormatText(GetHUDString("IDS_NONE"));
        int64_t left = 0;
        // Only a contested point of mode 1 counts down. With an end time of 1000, a now of 940
        // leaves 60 seconds, and a now of 1010 gives 0, since without the max the negative value
        // would turn into a huge unsigned time.
        if (point->nMode == 1 && state == PvpContestEntry::kStateContesting)
            left = std::max<int64_t>(int64_t(int32_t(point->nEndTime)) - now, 0);
        timer->SetTime(uint32_t(std::min<int64_t>(left, UINT32_MAX)));
        cells[3] = timer;
        for (int32_t column = 0; column < kPointColumns; ++column) {
            CHUDWindow* cell = cells[column];
            // The width comes from the list's column, replacing the 40 of kPvpCellRect; the cell's
            // height is kept.
            cell->SetSize(HUD_SIZE(m_pLvPoints->GetColumn(column).width, cell->GetSize().height));
            m_pLvPoints->InsertItem(rowId, column, cell, 0, 0);
        }
        ++rowId;
    }
}

// Fills the score rows for one key and returns whether there is a score group for it. All rows are
// hidden first, so a false result, or fewer scores than before, leaves no old row standing. The
// array size of 4 is part of the parameter types, so kScoreRows must be 4 for ShowScores to
// compile.
bool ShowPvpScoreRows(CHUDWindow* const (&names)[4], CHUDWindow* const (&scores)[4], CHUDWindow* const (&signs)[4],
                      uint32_t key)
{
    constexpr size_t kRows = 4;
    for (size_t row = 0; row < kRows; ++row)
        for (CHUDWindow* label : {names[row], scores[row], signs[row]})
            if (label)
                label->Show(false);
    const PvpContestScoreGroup* table = g_pPVPContestDao ? g_pPVPContestDao->FindStandInfo(key) : nullptr;
    if (!table)
        return false;
    // Two scores show rows 0 and 1 and leave 2 and 3 hidden; of six scores only the first four are
    // shown, in the order of vScores.
    const size_t rows = std::min(table->vScores.size(), kRows);
    for (size_t row = 0; row < rows; ++row) {
        const PvpContestScore& camp = table->vScores[row];
        if (auto* name = dynamic_cast<CHUDLabel*>(names[row])) {
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLGSOCIAL_PVP_VAL_FMT").c_str(), PvpPageText(camp.szName));
            name->SetCaption(text);
        }
        if (auto* score = dynamic_cast<CHUDLabel*>(scores[row])) {
            std::u16string text;
            FormatW(text, u"%d", int32_t(camp.nScore));
            score->SetCaption(text);
        }
        // The sign labels are only shown or hidden here; their content is not touched.
        for (CHUDWindow* label : {names[row], scores[row], signs[row]})
            if (label)
                label->Show(true);
    }
    return true;
}

bool PanelPVPContestInfo::ShowScores(int32_t areaId)
{
    // The first label stands for all of them: while it is null the score labels are not loaded.
    if (!m_pLblPointCamp[0])
        return false;
    return ShowPvpScoreRows(m_pLblPointCamp, m_pLblGoalCamp, m_pLblSignCamp, uint32_t(areaId));
}

// Redraws what the event concerns and returns 1 for the events handled here, even when nothing
// needed redrawing, and 0 for others.
uint32_t PanelPVPContestInfo::OnNotify(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY:
        BuildAreaTree();
        if (m_nSelectedArea != 0 && m_pTreeArea) {
            SelectArea(m_nSelectedArea);
            // The rebuilt tree has new items, so the one with the selected area's key must be
            // searched for and marked again. If the area is gone, no item is marked.
            for (int32_t i = 0; i < m_pTreeArea->GetItemCount(); ++i)
                if (CHUDTreeItem* item = m_pTreeArea->GetItem(i); item && int32_t(item->GetData()) == m_nSelectedArea)
                    m_pTreeArea->SelectItem(item);
        }
        return 1;
    case INLMSG_MAP_PVP_POINT_UPDATE: {
        // Size and position are compared in bits, as the area id takes 32 of them. A shorter
        // message is dropped but still counts as handled.
        if (!reader || reader->Size() - reader->Tell() < 32)
            return 1;
        const int32_t areaId = int32_t(reader->ReadBits(32));
        // Updates of other areas need no redraw here, as SelectArea reads their points afresh when
        // they are chosen.
        if (m_nSelectedArea != 0 && areaId == m_nSelectedArea)
            BuildPointList(areaId);
        return 1;
    }
    case INLMSG_GS2C_PVP_CONTEST_SCORE:
        ShowScores(m_nSelectedArea);
        return 1;
    default:
        return 0;
    }
}
