/*
 * Fills and shows a quit window that lists what the player could still do: open activities and
 * instances, ones a few levels away, tomorrow's login awards and unclaimed salary. A server answer
 * of kind 1 or 2 drives it: the confirm flag is stored, Fill rebuilds the contents for the
 * player's current level, and the window shows. Showing it requests the salary data, whose answer
 * refills just the salary labels. Layout depends on rectangles that OnInitDialog remembers and on
 * the row counts and surprise flag set by the fill steps, so it runs after them. Continue passes
 * the stored flag to the system dialog, while Resume and Escape just hide the window.
 */
#include "DlgQuitCommon.h"

#include <cstring>
#include <set>
#include <string>

#include <DataRecords.h>

#include "ActivityDAO.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgFriendLargess.h"
#include "DlgSystem.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDLVItem.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "LaborageSpec.h"
#include "ListSortOrders.h"
#include "PlayerStatus.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kQuitCommonEventClick = 107;
constexpr int32_t kQuitCommonKeyEscape = 27;
constexpr uint32_t kQuitCommonCellFormat = 0x88;
// The two kinds are the second key of GetActivityType and of the text tips, so an activity and an
// instance with the same id are looked up apart.
constexpr uint32_t kQuitCommonActivityType = 1;
constexpr uint32_t kQuitCommonInstanceType = 2;
// A template whose nPriority equals this goes to the commend list; other values go to the today
// list.
constexpr uint32_t kQuitCommonRecommended = 99;
constexpr uint32_t kQuitCommonSurpriseGuide = 4;
constexpr uint32_t kQuitCommonTipColour = 0xFFFFFFFFu;
constexpr int32_t kQuitCommonTipFont = 10000;
// Character data words read here.
// Salary: the daily points that earn the full salary, the points of one
// salary unit, and the weekly salary's level and points.
constexpr int64_t kQuitCommonDailyPoints = 2000;
// Divides the missing points into salary units in FillSalary.
constexpr int64_t kQuitCommonPointsPerUnit = 100;
// Compared with "greater than", so the daily salary line starts at level 20. FillComing uses the
// same bound to narrow its level range.
constexpr int32_t kQuitCommonDailyLevel = 19;
// Compared with "at least", unlike the daily level: level 30 itself qualifies.
constexpr int32_t kQuitCommonWeeklyLevel = 30;
// Last week's points must exceed this, so 3000 is the lowest count that qualifies.
constexpr uint32_t kQuitCommonWeeklyPoints = 2999;

// The constructor and the destructor both walk this table, so an event added here is registered
// and unregistered together.
const uint32_t kQuitCommonEvents[] = {INLMSG_QUIT_DLG_RESPONSE, INLMSG_CLIENT_LABORAGE_INFO_RESPONSE};

// Stores the named child in the slot and tells whether it fits. A missing child and one of another
// control type both leave the slot null and are logged under the member's name.
template <typename T>
bool QuitCommonBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "GuiInterfaces\\DlgQuitCommon", line);
    return slot != nullptr;
}

// Reads a fixed-size text field. The length is capped at the field's size because a text that
// fills the field may have no terminating zero.
std::string QuitCommonText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

std::u16string QuitCommonWide(const std::string& utf8)
{
    std::u16string wide;
    KyvUtf8ToWide(utf8.data(), utf8.size(), wide);
    return wide;
}

// "name：extra", or the name alone without an extra text.
std::u16string QuitCommonName(const std::string& name, const std::string& extra)
{
    return QuitCommonWide(extra.empty() ? name : name + "\xEF\xBC\x9A" + extra);
}

// Null when there is no object manager or it has no player yet, so callers test the result before
// reading it.
const CHAR_DATA* QuitCommonPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// A row of two cells: the template's icon and the name, both carrying the
// template (the lists' order reads it) and the same table text tip.
void AddQuitActivityRow(CHUDListView* list, const ActivityTypeTemplate& type, uint32_t id,
                        const std::u16string& name, IHUDTips* tip)
{
    // The row count is read once, before the first insert, so that both cells land in the same new
    // row.
    const int32_t rowId = list->GetRowCount();
    // The cells carry the template's address and not a copy, so the template must outlive the row.
    const auto data = reinterpret_cast<uintptr_t>(&type);
    CHUDPicture* icon = list->CreateCellPicture(int32_t(type.nIconID));
    CHUDLabel* label = list->CreateCellLabel(1, name, kQuitCommonCellFormat);
    if (tip) {
        icon->SetTips(tip, true);
        label->SetTips(tip, true);
    }
    list->InsertItem(rowId, 0, icon, data, id);
    list->InsertItem(rowId, 1, label, data, id);
}

// Both sides are widened to 64 bits. In a plain signed and unsigned comparison a level of -1 would
// turn into 4294967295 and pass any limit. A level equal to the limit is high enough.
bool QuitCommonLevelTooLow(int32_t level, uint32_t limitLevel)
{
    return int64_t(level) < int64_t(limitLevel);
}

} // namespace

DlgQuitCommon::DlgQuitCommon() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgQuitCommon, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kQuitCommonEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgQuitCommon::OnGameEvent));
}

DlgQuitCommon::~DlgQuitCommon()
{
    // The global is cleared only while it still points here, so a window that has claimed it since
    // keeps it.
    if (g_pDlgQuitCommon == this)
        g_pDlgQuitCommon = nullptr;
    // The callbacks hold this object, so they must go before it does. The event layer may already
    // be gone, hence the null test.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kQuitCommonEvents)
            events->Unregister(eventId, this);
}

int DlgQuitCommon::OnInitDialog()
{
// A macro, because the log needs the member's name as text and the line of the failing bind. The
// chain below stops at the first control that fails, and the dialog then reports failure.
#define QUIT_COMMON_BIND(member, name) QuitCommonBind(this, member, name, #member, __LINE__)
    if (!QUIT_COMMON_BIND(m_ui.m_pFrmOnlineSurprise, "DlgQuit_Common_Frm1") ||
        !QUIT_COMMON_BIND(m_ui.m_pFrmDailyWonder, "DlgQuit_Common_Frm2") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblDailyWonder, "DlgQuit_Common_LblAc") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblOnlineSurprise, "DlgQuit_Common_LblSur") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblCommend, "DlgQuit_Common_LblS") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblToday, "DlgQuit_Common_LblT") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblMore, "DlgQuit_Common_LblM") ||
        !QUIT_COMMON_BIND(m_ui.m_pLstvCommend, "DlgQuit_Common_LstvS") ||
        !QUIT_COMMON_BIND(m_ui.m_pLstvToday, "DlgQuit_Common_Lstv") ||
        !QUIT_COMMON_BIND(m_ui.m_pLstvMore, "DlgQuit_Common_LstvM") ||
        !QUIT_COMMON_BIND(m_ui.m_pBtnContinue, "DlgQuit_Common_Btn") ||
        !QUIT_COMMON_BIND(m_ui.m_pBtnResume, "DlgQuit_Common_Btn1") ||
        !QUIT_COMMON_BIND(m_ui.m_pRblTrump, "DlgQuit_Common_RblTrump") ||
        !QUIT_COMMON_BIND(m_ui.m_pRblSurprise, "DlgQuit_Common_RblSurprise") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblCommend1, "DlgQuit_Common_Lbl") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblCommend2, "DlgQuit_Common_Lbl1") ||
        !QUIT_COMMON_BIND(m_ui.m_pLblCommend3, "DlgQuit_Common_Lbl2"))
        return 0;
#undef QUIT_COMMON_BIND
    // OnMouseWheel asks the scrollers in this order, the surprise text first.
    m_Scrollers[0].Create(this, m_ui.m_pRblSurprise);
    m_Scrollers[1].Create(this, m_ui.m_pRblTrump);
    // Sets the order that Fill later applies with SortByColumn(0).
    for (CHUDListView* list : {m_ui.m_pLstvCommend, m_ui.m_pLstvToday, m_ui.m_pLstvMore})
        list->SetColumnSortFunc(0, QuitActivityOrder);
    m_ui.m_pBtnContinue->AddEventHandler(this, kQuitCommonEventClick, [this](CHUDMessage*) { OnContinue(); });
    m_ui.m_pBtnResume->AddEventHandler(this, kQuitCommonEventClick, [this](CHUDMessage*) { Show(false); });

    // The layout as the file placed it: the lists share what the titles
    // leave between the top of a section and the bottom of the last list.
    m_LayoutOrder = {m_ui.m_pLblOnlineSurprise, m_ui.m_pRblSurprise, m_ui.m_pLblDailyWonder,
                     m_ui.m_pLblCommend,        m_ui.m_pLstvCommend, m_ui.m_pLblToday,
                     m_ui.m_pLstvToday,         m_ui.m_pLblMore,     m_ui.m_pLstvMore};
    // Layout moves and resizes these controls, so their first places are kept here and each run
    // starts from them instead of from the last result. The key is the control's id; two controls
    // sharing an id would overwrite each other's entry.
    for (CHUDWindow* control : m_LayoutOrder)
        m_LayoutRects[control->GetID()] = control->GetRect();
    for (CHUDWindow* frame : {static_cast<CHUDWindow*>(m_ui.m_pFrmOnlineSurprise),
                              static_cast<CHUDWindow*>(m_ui.m_pFrmDailyWonder)})
        m_LayoutRects[frame->GetID()] = frame->GetRect();
    const HUD_RECT& more = m_ui.m_pLstvMore->GetRect();
    const int32_t bottom = more.y + more.height;
    // The height runs from the activity title down, or from the surprise title when there is no
    // surprise. With a bottom of 500 and the titles at 200 and 60, the heights are 300 and 440.
    m_nHeightWithSurprise = bottom - m_ui.m_pLblDailyWonder->GetRect().y;
    m_nHeightWithoutSurprise = bottom - m_ui.m_pLblOnlineSurprise->GetRect().y;
    // Sums all four activity titles, including those Layout may hide; Layout gives the hidden
    // ones' height back to the lists.
    m_nTitlesHeight = 0;
    for (CHUDLabel* title : {m_ui.m_pLblDailyWonder, m_ui.m_pLblCommend, m_ui.m_pLblToday, m_ui.m_pLblMore})
        m_nTitlesHeight += title->GetRect().height;
    Show(false);
    return 1;
}

uint32_t DlgQuitCommon::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_QUIT_DLG_RESPONSE: {
        // An 8-bit kind and, for kinds 1 and 2, the confirm flag; kind 0 is
        // the first-quit window's.
        const uint32_t left = reader ? reader->Size() - reader->Tell() : 0;
        // Nine bits are the 8-bit kind and the 1-bit flag. A missing reader counts as zero bits,
        // so it is dropped here before any read.
        if (left < 9 || !m_ui.m_pBtnContinue)
            return 1;
        const uint32_t kind = uint32_t(reader->ReadBits(8));
        if (kind != 1 && kind != 2)
            return 1;
        // Kept until OnContinue hands it to the system dialog.
        m_bConfirm = reader->ReadBits(1) != 0;
        Fill();
        if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
            screen->CancelModalDialogs();
        Show(true);
        return 1;
    }
    // Answers the request sent by OnShow. Only the salary labels change, so the lists keep their
    // rows and places.
    case INLMSG_CLIENT_LABORAGE_INFO_RESPONSE:
        if (m_ui.m_pLblCommend1)
            FillSalary();
        return 1;
    default:
        return 0;
    }
}

// Rebuilds the whole window from current data. Everything is emptied first because the fill steps
// only append, and a second answer would otherwise double the rows and texts.
void DlgQuitCommon::Fill()
{
    m_ui.m_pRblTrump->Clear();
    m_ui.m_pRblSurprise->Clear();
    for (CHUDListView* list : {m_ui.m_pLstvCommend, m_ui.m_pLstvToday, m_ui.m_pLstvMore})
        list->DeleteAllItems(true);
    // Reset here because FillSurprise can return early without touching it.
    m_bHasSurprise = false;
    const CHAR_DATA* player = QuitCommonPlayer();
    if (!player)
        return;
    // The three list fills compare against this level, so it is set before them.
    m_nLevel = int32_t(player->nLevel);
    FillActivities();
    FillInstances();
    FillComing();
    FillTrumpTip();
    FillSurprise();
    FillSalary();
    // Needs the row counts and the surprise flag, so it follows the fill steps.
    Layout();
    for (CHUDListView* list : {m_ui.m_pLstvCommend, m_ui.m_pLstvToday, m_ui.m_pLstvMore})
        list->SortByColumn(0);
    for (CQuitLabelScroller& scroller : m_Scrollers)
        scroller.Fit();
}

// Lists the activities that still have tries left, have not ended and are open at the player's
// level, each name once.
void DlgQuitCommon::FillActivities()
{
    if (!g_pActivityDao || !g_pDataTemplate)
        return;
    // Server time is in milliseconds and is cut to seconds to match the entries.
    const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
    std::set<std::string> listed;
    for (const ActivityEntry& entry : g_pActivityDao->GetActivityList()) {
        // By position: times done, times allowed (-1: no limit), the info
        // id and the duration.
        const int32_t done = int32_t(entry.nCounterA);
        const int32_t allowed = int32_t(entry.nCounterB);
        const uint32_t infoId = entry.nStatePresent;
        const uint32_t duration = entry.nValue2;
        if (allowed != -1 && done >= allowed)
            continue;
        // The end is summed in 64 bits so that a late start with a long duration can't wrap. An
        // entry ending exactly now is still listed.
        if (int64_t(entry.nStartTime) + int64_t(duration) < now)
            continue;
        const ActivityTypeTemplate* type = g_pDataTemplate->GetActivityType(infoId, kQuitCommonActivityType);
        if (!type)
            continue;
        const std::string name = QuitCommonText(type->szName, sizeof(type->szName));
        if (listed.count(name) || QuitCommonLevelTooLow(m_nLevel, type->nLimitLevel))
            continue;
        // The name is noted only after all tests passed, so an entry refused for its level doesn't
        // block a later one of the same name.
        listed.insert(name);
        CHUDListView* list = type->nPriority == kQuitCommonRecommended ? m_ui.m_pLstvCommend : m_ui.m_pLstvToday;
        AddQuitActivityRow(list, *type, entry.nActId,
                           QuitCommonName(name, QuitCommonText(entry.szText, sizeof(entry.szText))),
                           CreateTableTextTip(infoId, kQuitCommonActivityType, float(done), float(allowed)));
    }
}

void DlgQuitCommon::FillInstances()
{
    if (!g_pActivityDao || !g_pDataTemplate)
        return;
    // Each instance entry: the help id, the times used and the times
    // allowed (all bits set: no limit, which the unsigned test keeps open).
    for (const InstanceCountEntry& entry : g_pActivityDao->GetInstanceList()) {
        const uint32_t used = entry.nValue1;
        const uint32_t allowed = entry.nValue2;
        if (used >= allowed)
            continue;
        const InstanceHelpTemplate* help = g_pDataTemplate->GetInstanceHelp(entry.nInstanceId);
        const ActivityTypeTemplate* type =
            g_pDataTemplate->GetActivityType(entry.nInstanceId, kQuitCommonInstanceType);
        if (!help || !type || QuitCommonLevelTooLow(m_nLevel, type->nLimitLevel))
            continue;
        CHUDListView* list = type->nPriority == kQuitCommonRecommended ? m_ui.m_pLstvCommend : m_ui.m_pLstvToday;
        // The counts pass through int32_t so that "no limit", all bits set, reaches the tip as -1,
        // the same mark activities use, and not as about 4.29 billion.
        AddQuitActivityRow(list, *type, entry.nInstanceId,
                           QuitCommonName(QuitCommonText(help->szName, sizeof(help->szName)),
                                          QuitCommonText(help->szDesc, sizeof(help->szDesc))),
                           CreateTableTextTip(help->nHelpId, kQuitCommonInstanceType, float(int32_t(used)),
                                              float(int32_t(allowed))));
    }
}

// Lists what the player will reach soon. Limits start one above the player's level, so a template
// shown here is one the level test of the other two fills would refuse.
void DlgQuitCommon::FillComing()
{
    if (!g_pDataTemplate)
        return;
    const int64_t lowest = int64_t(m_nLevel) + 1;
    // At level 19 the range is 20 to 39; at level 20 it narrows to 21 to 30.
    const int64_t highest = int64_t(m_nLevel) + (m_nLevel > kQuitCommonDailyLevel ? 10 : 20);
    std::set<std::string> listed;
    for (const ActivityTypeTemplate* record : g_pDataTemplate->GetActivityTypeList()) {
        if (!record)
            continue;
        const ActivityTypeTemplate& type = *record;
        const int64_t limit = type.nLimitLevel;
        if (limit < lowest || limit > highest)
            continue;
        const std::string name = QuitCommonText(type.szName, sizeof(type.szName));
        // The first record of a name within the range wins. Records outside it were skipped before
        // and don't use up the name.
        if (!listed.insert(name).second)
            continue;
        std::u16string need;
        FormatW(need, GetHUDString("IDS_DLGCOMMONQUIT_NEED_LEVEL_FMT").c_str(), type.nLimitLevel);
        AddQuitActivityRow(m_ui.m_pLstvMore, type, type.nInfoID, QuitCommonWide(name) + need,
                           CreateTableTextTip(type.nInfoID, type.nTypeID, 0.0f, 0.0f));
    }
}

void DlgQuitCommon::FillTrumpTip()
{
    const CHAR_DATA* player = QuitCommonPlayer();
    // No player and no time left are shown alike, as zero hours.
    const uint32_t seconds = player ? player->nTalismanSeconds : 0;
    std::u16string duration;
    if (seconds != 0)
        FormatDurationByFlags(duration, int64_t(seconds), 10);
    else
        duration = u"0" + GetHUDString("IDS_TIME_HOUR");
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_SYSTEM_TIP_TRUMP").c_str(), duration);
    // Escaped before the text is wrapped in markup, so that only the markup added below is meant
    // as such.
    EscapeRichText(text);
    std::string utf8, element;
    KyvWideToUtf8(text.data(), text.size(), utf8);
    WriteRichString(element, 0, utf8.c_str(), kQuitCommonTipColour, kQuitCommonTipFont);
    m_ui.m_pRblTrump->AppendContent(GetRichMarkupOpen(3) + element + GetRichMarkupClose(3));
}

// Collects the awards of the guides triggered on the next day since the character's creation.
// After 6 days, guides with a first trigger value of 7 match.
void DlgQuitCommon::FillSurprise()
{
    if (!g_pGuideManage || !g_pDataTemplate)
        return;
    const int32_t days = g_pGuideManage->GetCreateDays();
    // The upper bound keeps the addition below from overflowing.
    if (days < 0 || days >= 2147483647)
        return;
    const int32_t tomorrow = days + 1;
    const CHAR_DATA* player = QuitCommonPlayer();
    const uint32_t race = player ? player->nRace : 0;
    // The race indexes the six flags as race - 1, so values outside 1 to 6 must stop here.
    if (race < 1 || race > 6)
        return;
    std::string awards;
    for (const GuideTemplate* guide : g_pDataTemplate->GetGuideTemplateList()) {
        const int8_t races[6] = {guide->isRace1, guide->isRace2, guide->isRace3,
                                 guide->isRace4, guide->isRace5, guide->isRace6};
        if (uint32_t(guide->iType) == kQuitCommonSurpriseGuide && guide->iTriggerParam1 == tomorrow &&
            races[race - 1] == 1)
            WriteCommonQuitAwards(awards, *guide);
    }
    // Layout reads this flag to choose between its two arrangements; no matching award means no
    // surprise section.
    m_bHasSurprise = !awards.empty();
    if (m_bHasSurprise)
        m_ui.m_pRblSurprise->AppendContent(GetRichMarkupOpen(1) + awards + GetRichMarkupClose(1));
}

// Runs from Fill with the data already at hand and again when the server's salary answer arrives.
void DlgQuitCommon::FillSalary()
{
    // Cleared first, so that each early return or unmet condition leaves an empty label and not an
    // old amount.
    for (CHUDLabel* label : {m_ui.m_pLblCommend1, m_ui.m_pLblCommend2, m_ui.m_pLblCommend3})
        label->SetCaption(std::u16string());
    CLaborageSpec* spec = g_pLaborageSpec;
    const CHAR_DATA* player = QuitCommonPlayer();
    if (!spec || spec->m_fDailyFactor == 0.0f || spec->m_fWeeklyFactor == 0.0f || !player)
        return;
    // Read from the player and not from m_nLevel, since the salary answer can arrive without a new
    // Fill.
    const int32_t level = int32_t(player->nLevel);
    // Signed 64-bit arithmetic: a player with more than 2000 points gets a negative rest, which
    // the next test rejects.
    const int64_t missing = kQuitCommonDailyPoints - int64_t(spec->m_nTodayPoints);
    if (level > kQuitCommonDailyLevel && missing > 0) {
        // The division drops the begun unit and the 1 adds it back: 350 missing points give 3 + 1
        // = 4 units.
        const int32_t units = int32_t(missing / kQuitCommonPointsPerUnit + 1);
        // Each may stand at the end of the range (the server's level and rate).
        const int64_t amount = SaturateAdd(spec->GetDailySalaryWithBonus(player, units), spec->GetDailySalary(player, units));
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLGQUITCOMMON_DAY_KEEP").c_str(), int32_t(missing),
                FormatMoney(amount, true, 0));
        m_ui.m_pLblCommend1->SetCaption(text);
    }
    if (level >= kQuitCommonWeeklyLevel && spec->m_nLastWeekPoints > kQuitCommonWeeklyPoints && spec->m_nWeeklyOpen)
        m_ui.m_pLblCommend3->SetCaption(
            GetHUDString("IDS_DLGQUITCOMMOM_WEEK_MONEY") +
            FormatMoney(spec->GetWeeklySalaryWithNoble() + spec->GetWeeklySalary(), true, 0));
}

// Decides what shows, sizes the lists, then stacks the visible controls. Sizes must be final
// before the stacking, which adds up the controls' current heights.
void DlgQuitCommon::Layout()
{
    // 1. What shows.
    const bool anyRows = m_ui.m_pLstvCommend->GetRowCount() > 0 || m_ui.m_pLstvToday->GetRowCount() > 0 ||
                         m_ui.m_pLstvMore->GetRowCount() > 0;
    for (CHUDWindow* control : {static_cast<CHUDWindow*>(m_ui.m_pFrmOnlineSurprise),
                                static_cast<CHUDWindow*>(m_ui.m_pLblOnlineSurprise),
                                static_cast<CHUDWindow*>(m_ui.m_pRblSurprise)})
        control->Show(m_bHasSurprise);
    m_ui.m_pLblDailyWonder->Show(anyRows);
    m_ui.m_pFrmDailyWonder->Show(anyRows);
    const std::pair<CHUDLabel*, CHUDListView*> sections[] = {
        {m_ui.m_pLblCommend, m_ui.m_pLstvCommend}, {m_ui.m_pLblToday, m_ui.m_pLstvToday}, {m_ui.m_pLblMore, m_ui.m_pLstvMore}};
    int32_t shownLists = 0;
    for (const auto& [title, list] : sections) {
        const bool rows = list->GetRowCount() > 0;
        title->Show(rows);
        list->Show(rows);
        shownLists += rows ? 1 : 0;
    }

    // 2-3. The shown lists share the height the titles leave.
    if (shownLists > 0) {
        // Guarded by the count above, which is the divisor below.
        const int32_t room = m_bHasSurprise ? m_nHeightWithSurprise : m_nHeightWithoutSurprise;
        const int32_t titleHeight = m_LayoutRects[m_ui.m_pLblCommend->GetID()].height;
        // Each hidden section frees one title's height, taking the commend title's height for all
        // three. With a room of 400, four titles of 20 and two lists shown, each list gets (20 +
        // 400 - 80) / 2 = 170; three visible titles and two lists then fill 60 + 340 = 400.
        const int32_t height = ((3 - shownLists) * titleHeight + room - m_nTitlesHeight) / shownLists;
        for (const auto& [title, list] : sections)
            if (list->IsVisible()) {
                list->SetSize(HUD_SIZE(list->GetRect().width, height));
                list->UpdateLayout();
            }
    }

    // 4. One under the other from the surprise title's place; after the
    // surprise the activity section starts at its own place.
    const HUD_RECT& start = m_LayoutRects[m_ui.m_pLblOnlineSurprise->GetID()];
    HUD_POSITION at(start.x, start.y);
    for (CHUDWindow* control : m_LayoutOrder) {
        // Hidden controls take no height, so the next visible one moves up into their place.
        if (!control->IsVisible())
            continue;
        control->SetPos(at);
        at.y += control->GetRect().height;
        // The jump matches m_nHeightWithSurprise, which is measured from the activity title's
        // first place, whatever height the surprise text has.
        if (control == m_ui.m_pRblSurprise) {
            const HUD_RECT& section = m_LayoutRects[m_ui.m_pLblDailyWonder->GetID()];
            at = HUD_POSITION(section.x, section.y);
        }
    }

    // 5. Without the surprise the activity frame takes the surprise frame's
    // place and keeps its bottom edge.
    const HUD_RECT& frame = m_LayoutRects[m_ui.m_pFrmDailyWonder->GetID()];
    // The first size is restored too, because an earlier run without a surprise may have stretched
    // the frame.
    if (m_bHasSurprise) {
        m_ui.m_pFrmDailyWonder->SetPos(HUD_POSITION(frame.x, frame.y));
        m_ui.m_pFrmDailyWonder->SetSize(HUD_SIZE(frame.width, frame.height));
    } else {
        const HUD_RECT& top = m_LayoutRects[m_ui.m_pFrmOnlineSurprise->GetID()];
        m_ui.m_pFrmDailyWonder->SetPos(HUD_POSITION(top.x, top.y));
        // With the activity frame at 200, 300 high, and the surprise frame at 50, the height
        // becomes 300 + 200 - 50 = 450, so the bottom stays at 500.
        m_ui.m_pFrmDailyWonder->SetSize(HUD_SIZE(frame.width, frame.height + frame.y - top.y));
    }
}

void DlgQuitCommon::OnContinue()
{
    Show(false);
    if (g_pDlgSystem)
        g_pDlgSystem->ConfirmQuit(m_bConfirm);
}

// The first scroller that takes the wheel ends the search and the message is marked as handled;
// otherwise the base dialog gets it.
void DlgQuitCommon::OnMouseWheel(CHUDMouseMessage* message)
{
    for (CQuitLabelScroller& scroller : m_Scrollers)
        if (scroller.OnWheel(message)) {
            message->m_pHandler = this;
            return;
        }
    CHUDDialog::OnMouseWheel(message);
}

// Escape only closes the window, as Resume does, and never confirms the quit. A null message goes
// on to the base class.
void DlgQuitCommon::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kQuitCommonKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// Sets the player status and the GUI flag that OnHide takes back, so a change to one needs its
// counterpart in the other.
void DlgQuitCommon::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
    if (g_pDlgFriendLargess)
        g_pDlgFriendLargess->CloseAllNotices();
    SendGUIControl(1, kGuiFlag);
    // The answer comes back through OnGameEvent and refreshes the salary labels while the window
    // is already open.
    CShellRequest(INLMSG_CLIENT_LABORAGE_INFO_REQUEST).Bits(0, 1).ToServer(0);
}

void DlgQuitCommon::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
    SendGUIControl(2, kGuiFlag);
}
