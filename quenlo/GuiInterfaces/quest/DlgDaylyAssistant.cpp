/*
 * Runs the daily activity window: a star-ranked list of activities and instances, a detail pane
 * for the selected row, and two options. Game events arrive in OnGameEvent, which refreshes
 * m_Activities and m_InstanceIds; RefillList turns these into rows for the chosen module, sorts
 * them and hands out medals. Row buttons are known by window id: m_Buttons maps an id to a kind
 * and a value, and the click handlers look the button up again before acting. OnInitDialog
 * registers for the events last, so the handlers can rely on the bound controls.
 */
#include "DlgDaylyAssistant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ActivityDAO.h"
#include "CharData.h"
#include "ClientHUDBinding.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgActivityTrack.h"
#include "DlgGuideSystem.h"
#include "DlgInstanceQueue.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDScrollBar.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "LoginProfiles.h"
#include "ObjectBankMgr.h"
#include "PanelDaylyAssistantStarLevel.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "UserProfile.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kDailyEventClick = 107;
constexpr int32_t kDailyEventChanged = 109;
constexpr int32_t kDailyEventSelect = 117;
constexpr int32_t kDailyEventScroll = 122;
constexpr int32_t kDailyEventLink = 1006;
constexpr int32_t kDailyKeyEscape = 27;
constexpr int32_t kDailyScrollStep = 5;
constexpr int32_t kDailyScrollWidth = 12;
// Base of the window ids given to row buttons; MakeRowButton adds a running counter to it. The ids
// are the keys of m_Buttons, so two live buttons must not share one.
constexpr int32_t kDailyFirstButtonId = 50000;
constexpr uint32_t kDailyTimeAlign = 2316;
constexpr uint32_t kDailyTextAlign = 2312;
constexpr int32_t kDailyJoinWidth = 22;
constexpr int32_t kDailyJoinHeight = 16;
constexpr int32_t kDailyDisabledColour = 1281;
constexpr int32_t kDailyTipWidth = 200;
constexpr int32_t kDailyTipFrame = 1010;
constexpr uint32_t kDailyFightingMessage = 19563;
constexpr uint32_t kDailyWhite = 0xFFFFFFFFu;
constexpr uint32_t kDailyLinkColour = 0xFF8080FFu;
constexpr uint32_t kDailyTipHighlight = 0xFF00FF00u;
constexpr int32_t kDailyFont = 10000;
// Activities with an info id from 1000 to 1004, both ends included, show the time span of their
// entry instead of the table's szTime text.
constexpr uint32_t kDailyFixedTimeFirst = 1000;
constexpr uint32_t kDailyFixedTimeLast = 1004;
// The event id is derived from the position of nLevel in CHAR_DATA, so it follows the field if the
// struct changes. It reloads the list because the join buttons depend on the player's level.
constexpr uint32_t kDailyEvent802 = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));

// Used both to register and to unregister. An event added here also needs a case in OnGameEvent,
// which otherwise answers 0 for it.
const uint32_t kDailyEvents[] = {INLMSG_S2C_PLAYER_LOGIN,        INLMSG_S2C_PLAYER_LOGOUT,
                                 INLMSG_ACTIVITY_NOTIFY,         INLMSG_ACTIVITY_STATE_UPDATE,
                                 INLMSG_NOTIFY_GUILD_ACT_LIST,   kDailyEvent802,
                                 INLMSG_ACTIVITY_ENROLL_REPONSE, INLMSG_INSTANCE_LIST_NOTIFY,
                                 INLMSG_INSTANCE_INFO_FIELD_UP,  INLMSG_NTFY_TIME_ZERO};

void DailyBindFailed(const char* member, int line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member, "DlgDaylyAssistant", line);
}

// Binds a control by name; logs the member and the line when it is missing.
template <typename T>
bool DailyBind(CHUDDialog& dialog, const char* name, T*& out, const char* member, int line)
{
    // A control of another type fails the cast and counts as missing, which leaves the member
    // null.
    out = dynamic_cast<T*>(dialog.GetChildByName(name));
    if (!out)
        DailyBindFailed(member, line);
    return out != nullptr;
}

// Size and position are counted in bits. A null reader or one with fewer than 32 bits left gives
// 0, which the caller cannot tell from a 0 that was sent.
uint32_t DailyRead32(IMessageReader* reader)
{
    return reader && reader->Size() - reader->Tell() >= 32 ? reader->ReadBits(32) : 0;
}

// The length is bounded by the field's size, so a table text that fills its array without a
// terminator is not read past the end.
std::u16string DailyWide(const char* utf8, size_t size)
{
    std::u16string wide;
    KyvUtf8ToWide(utf8, strnlen(utf8, size), wide);
    return wide;
}

// Table text that goes into rich markup has to pass through here; otherwise a markup character in
// a name would be read as part of the document.
std::string DailyEscaped(const char* text, size_t size)
{
    std::string escaped(text, strnlen(text, size));
    EscapeRichText(escaped);
    return escaped;
}

const CHAR_DATA* DailyPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

int32_t DailyPlayerLevel()
{
    const CHAR_DATA* player = DailyPlayer();
    return player ? int32_t(player->nLevel) : 0;
}

const HUDColorStyle* DailyColour(int32_t id)
{
    return GetHUDRes()->GetColorStyle(id);
}

// The row's record, kept in its time cell (column 1).
const ActivityTypeTemplate* DailyRowRecord(CHUDLVItem* head)
{
    CHUDLVItem* time = head ? head->GetNextCell() : nullptr;
    return time ? time->GetUserObject<const ActivityTypeTemplate>() : nullptr;
}

// The start hour of szTime (its first two characters); an all-day text
// counts as 0.
int32_t DailyStartHour(const ActivityTypeTemplate& record)
{
    const std::u16string time = DailyWide(record.szTime, sizeof(record.szTime));
    if (time == GetHUDString("IDS_DLGGUIDEDAILY_ALL_DAY"))
        return 0;
    // Two characters are enough: "19:30" gives "19" and 19, while "9:30" gives "9:" and strtol
    // stops at the colon with 9. The second character is read only if the first is not the
    // terminator. Text that does not start with a number gives 0.
    char digits[3] = {record.szTime[0], record.szTime[0] ? record.szTime[1] : '\0', '\0'};
    return int32_t(std::strtol(digits, nullptr, 10));
}

// More stars first; equal sums by the start hour; rows without a record last.
bool DailyRowOrder(CHUDLVItem* a, CHUDLVItem* b)
{
    const ActivityTypeTemplate* left = DailyRowRecord(a);
    const ActivityTypeTemplate* right = DailyRowRecord(b);
    // With both records missing this is false in either direction, which a sort needs to treat the
    // rows as equal.
    if (!left || !right)
        return left && !right;
    // The two star counts weigh the same: 3 and 2 rank level with 4 and 1, and then a start at 9
    // comes before one at 19.
    const int32_t leftStars = left->iExperienceStar + left->iItemStar;
    const int32_t rightStars = right->iExperienceStar + right->iItemStar;
    if (leftStars != rightStars)
        return leftStars > rightStars;
    return DailyStartHour(*left) < DailyStartHour(*right);
}

} // namespace

DlgDaylyAssistant::DlgDaylyAssistant() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgDaylyAssistant, this);
}

DlgDaylyAssistant::~DlgDaylyAssistant()
{
    // The global is cleared only while it still points here, so a dialog that has taken it over
    // since is left in place.
    if (g_pDlgDaylyAssistant == this)
        g_pDlgDaylyAssistant = nullptr;
    // FindInstance may give null, in which case there is nothing to unregister from. The loop also
    // runs for a dialog whose setup failed before it registered.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kDailyEvents)
            events->Unregister(eventId, this);
}

// Returns 0 at the first control that cannot be bound, 1 when the window is ready. Many later
// methods use the controls without a null check, so a new control that they need should be bound
// here and fail the setup in the same way.
int DlgDaylyAssistant::OnInitDialog()
{
    for (int32_t i = 0; i < kModules; ++i) {
        m_ui.m_pRadModule[i] = dynamic_cast<CHUDRadioButton*>(GetChildByID(kFirstModuleId + i));
        if (!m_ui.m_pRadModule[i]) {
            DailyBindFailed("m_ui.m_pRadModule[index]", __LINE__);
            return 0;
        }
        m_ui.m_pRadModule[i]->AddEventHandler(this, kDailyEventChanged, [this, i](CHUDMessage*) { SelectModule(i); });
    }
    if (!DailyBind(*this, "DlgGuideDaily_Lstv", m_ui.m_pLstv, "m_ui.m_pLstv", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_RblTip", m_ui.m_pRblTip, "m_ui.m_pRblTip", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_LblName", m_ui.m_pLblName, "m_ui.m_pLblName", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_RblReward", m_ui.m_pRblReward, "m_ui.m_pRblReward", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_LblLv", m_ui.m_pLblLv, "m_ui.m_pLblLv", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_LblTime", m_ui.m_pLblTime, "m_ui.m_pLblTime", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_RblNPC", m_ui.m_pRblNpc, "m_ui.m_pRblNpc", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_BtnHelp", m_ui.m_pBtnHelp, "m_ui.m_pBtnHelp", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_Btn", m_ui.m_pBtnClose, "m_ui.m_pBtnClose", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_Btn1", m_ui.m_pBtnStyle, "m_ui.m_pBtnStyle", __LINE__))
        return 0;
    // The order hangs on column 1, the time column, but ranks by stars first. SortRows sorts by
    // that same column, so the two numbers must change together.
    m_ui.m_pLstv->SetColumnSortFunc(1, &DailyRowOrder);
    m_ui.m_pLstv->AddEventHandler(this, kDailyEventSelect, [this](CHUDMessage*) { FillDetail(); });
    // The value carried by the link is the keyword id that MakePlaceText wrote into it; -1 is
    // passed over.
    m_ui.m_pRblNpc->AddEventHandler(this, kDailyEventLink, [](CHUDMessage* message) {
        auto* link = dynamic_cast<CHUDStringMessage*>(message);
        if (link && link->m_Value != -1)
            TrackFunctionNpc(uint32_t(link->m_Value));
    });
    // The help topic comes from the button's HelpID property, so without that property a click
    // does nothing.
    m_ui.m_pBtnHelp->AddEventHandler(this, kDailyEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (m_ui.m_pBtnHelp->GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_ui.m_pBtnClose->AddEventHandler(this, kDailyEventClick, [this](CHUDMessage*) { Show(false); });

    // The bar is not part of the dialog's resource but created here as a child. If the dialog did
    // not take it, the pointer is dropped and the setup fails.
    m_pTipScroll = new CHUDScrollBar(this, -1, HUD_RECT(), true);
    if (!HasChild(m_pTipScroll)) {
        m_pTipScroll = nullptr;
        return 0;
    }
    const HUD_RECT& tipRect = m_ui.m_pRblTip->GetRect();
    // The bar keeps its own width if it has one and falls back to 12. It stands directly to the
    // right of the description and is as tall as it; UpdateTipScroll shows it when the text is too
    // long.
    const int32_t width = m_pTipScroll->GetRect().width > 0 ? m_pTipScroll->GetRect().width : kDailyScrollWidth;
    m_pTipScroll->SetPos(HUD_POSITION(tipRect.x + tipRect.width, tipRect.y));
    m_pTipScroll->SetSize(HUD_SIZE(width, tipRect.height));
    m_pTipScroll->Show(false);
    m_pTipScroll->AddEventHandler(this, kDailyEventScroll, [this](CHUDMessage* message) {
        // The text moves against the bar: position 15 becomes a client offset of -15, which pushes
        // the text up.
        const int32_t position = static_cast<CHUDNotifyMessage*>(message)->GetInt(0);
        m_ui.m_pRblTip->SetClientOffset(HUD_POSITION(m_ui.m_pRblTip->GetClientOffset().x, -position));
    });

    if (!DailyBind(*this, "DlgGuideDaily_ChkAct", m_ui.m_pChkAct, "m_ui.m_pChkAct", __LINE__) ||
        !DailyBind(*this, "DlgGuideDaily_ChkTransport", m_ui.m_pChkTransport, "m_ui.m_pChkTransport", __LINE__))
        return 0;
    for (CHUDCheckBox* box : {m_ui.m_pChkAct, m_ui.m_pChkTransport})
        box->AddEventHandler(this, kDailyEventChanged, [this](CHUDMessage*) { SaveOptions(); });

    // Registration comes last, after the last return of 0. An event that arrived earlier would
    // reach OnGameEvent with unbound controls, and the login case uses the module buttons
    // unchecked.
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kDailyEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgDaylyAssistant::OnGameEvent));
    Show(false);
    return 1;
}

// The base class is not called. The list shows the rows it already holds; new counts reach it
// through OnGameEvent.
void DlgDaylyAssistant::OnShow()
{
    // No show sound and no show event: only the instance counts are asked for.
    CShellRequest(INLMSG_REQ_INST_INFO_FIELD_UP).ToServer(0);
}

// Deliberately leaves the base class's hide handling out. Rows and detail text stay as they are
// while the window is hidden.
void DlgDaylyAssistant::OnHide() {}

void DlgDaylyAssistant::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kDailyKeyEscape) {
        // Naming a handler marks the key as taken. The base class does not see Escape, but gets
        // the other keys.
        message->m_pHandler = this;
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgDaylyAssistant::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseWheel(message);
    if (!message || !m_pTipScroll || !m_pTipScroll->IsVisible() || !m_ui.m_pRblTip)
        return;
    // The wheel scrolls the description only while the pointer is over it. Origin plus position
    // gives the point in screen coordinates, to match GetScreenRect; the right and bottom edges
    // already lie outside.
    const HUD_POSITION point(message->m_Origin.x + message->m_Pos.x, message->m_Origin.y + message->m_Pos.y);
    const HUD_RECT label = m_ui.m_pRblTip->GetScreenRect();
    if (point.x < label.x || point.y < label.y || point.x >= label.x + label.width ||
        point.y >= label.y + label.height)
        return;
    // The position is read back from the bar after it is set, so that the text follows the value
    // the bar accepted and not the raw sum.
    m_pTipScroll->SetScrollPos(m_pTipScroll->GetScrollPos() - message->m_WheelDelta);
    m_ui.m_pRblTip->SetClientOffset(
        HUD_POSITION(m_ui.m_pRblTip->GetClientOffset().x, -m_pTipScroll->GetScrollPos()));
}

// Seconds since local midnight, so 20:10:00 gives 72600. A stamp that cannot be converted gives
// -1, which GetActivityTimeState checks for.
int32_t DlgDaylyAssistant::SecondsOfDay(int64_t stamp)
{
    std::tm t{};
    if (!win_localtime64(stamp, &t))
        return -1;
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

// Gives 2 before the start, 1 while running, 0 once over and -1 if a time cannot be converted.
// Only the times of day are compared, not the dates. The server time is divided by 1000 to get
// seconds like the entry's start.
int32_t DlgDaylyAssistant::GetActivityTimeState(const ActivityEntry& entry)
{
    const int64_t serverNow = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
    const int32_t now = SecondsOfDay(serverNow);
    const int32_t start = SecondsOfDay(int64_t(entry.nStartTime));
    if (now < 0 || start < 0)
        return -1;
    if (start > now)
        return 2;
    // A duration below 1 counts as 0, so such an activity goes straight from 2 to 0. The end is
    // exclusive: a start at 72000 with 1800 seconds runs at 73799 and is over at 73800. The sum is
    // made in 64 bits so that a huge duration cannot overflow.
    const int32_t duration = int32_t(entry.nValue2) < 1 ? 0 : int32_t(entry.nValue2);
    return int64_t(now) < int64_t(start) + duration ? 1 : 0;
}

// An index outside the modules changes nothing. The detail is cleared because the row it described
// is deleted by the refill.
void DlgDaylyAssistant::SelectModule(int32_t index)
{
    if (index < 0 || index >= kModules)
        return;
    m_nModule = index;
    RefillList();
    ClearDetail();
}

// Builds the records anew from the player's and the guild's lists. Source and nActId together
// identify a record, so one id may stand once in each list; a repeat within a list replaces the
// earlier entry but keeps its place. Player entries with nOwnerKind 1 are left out.
void DlgDaylyAssistant::ReloadActivities()
{
    m_Activities.clear();
    auto add = [this](int32_t source, const ActivityEntry& entry) {
        for (ActivityRecord& record : m_Activities)
            if (record.source == source && record.entry.nActId == entry.nActId) {
                record.entry = entry;
                return;
            }
        m_Activities.push_back({source, entry});
    };
    if (g_pActivityDao)
        for (const ActivityEntry& entry : g_pActivityDao->GetActivityList())
            if (entry.nOwnerKind != 1)
                add(kPlayerList, entry);
    if (g_pGangSpec)
        for (const ActivityEntry& entry : g_pGangSpec->GetActivityStates())
            add(kGuildList, entry);
    RefillList();
}

// The button map has to be emptied with the rows, since its keys are ids of the deleted buttons.
// Row ids start again at 0, but the button counter runs on, so an old button id does not come to
// mean a new button.
void DlgDaylyAssistant::DeleteRows()
{
    if (m_ui.m_pLstv)
        m_ui.m_pLstv->DeleteAllItems(true);
    m_Buttons.clear();
    m_nNextRowId = 0;
}

// The instance ids are remembered apart from the rows, because a change of module drops rows that
// another module may need again. Sorting must come before the medals, which go by position.
void DlgDaylyAssistant::RefillList()
{
    DeleteRows();
    for (const ActivityRecord& record : m_Activities)
        AddActivityRow(record);
    for (uint32_t helpId : m_InstanceIds) {
        const InstanceCountEntry* entry = g_pActivityDao ? g_pActivityDao->FindInstance(helpId) : nullptr;
        // An id without an entry is skipped; the later rows are still listed.
        if (!entry)
            continue;
        AddInstanceRow(*entry);
    }
    SortRows();
    SetMedals();
}

// The button becomes a child of the list's rows window, so the list must exist. The look is copied
// from a template button in the dialog. A null key leaves the caption empty for the caller to fill
// in.
CHUDButton* DlgDaylyAssistant::MakeRowButton(const char* captionKey)
{
    auto* button = new CHUDButton(m_ui.m_pLstv->GetRowsWindow(), kDailyFirstButtonId + m_nNextButtonId++,
                                  HUD_RECT(0, 0, kDailyJoinWidth, kDailyJoinHeight));
    if (CHUDButton* style = m_ui.m_pBtnStyle) {
        button->SetSplitStyle(style->GetSplitStyle());
        button->SetBGStyle(style->GetBGStyle());
        button->SetFontStyle(style->GetFontStyle());
        button->SetColorStyle(style->GetColorStyle());
    }
    // Set again after the styles, so that the size holds whatever they did to it.
    button->SetSize(HUD_SIZE(kDailyJoinWidth, kDailyJoinHeight));
    if (captionKey)
        button->SetCaption(GetHUDString(captionKey));
    return button;
}

// Changes the colour and the tip but not whether the button can be clicked; callers call Enable
// with the same value beside it.
void DlgDaylyAssistant::SetJoinLook(CHUDButton* button, bool enabled)
{
    if (enabled) {
        button->SetColorStyle(m_ui.m_pBtnStyle ? m_ui.m_pBtnStyle->GetColorStyle() : nullptr);
        button->SetTipsText(GetHUDString("IDS_DLGDAILYASSISTANT_HIT_JOIN_TIPS"), true);
    } else {
        button->SetColorStyle(DailyColour(kDailyDisabledColour));
        button->SetTips(nullptr, false);
    }
}

// Adds one row of eight cells, or none if the activity has no template or belongs to another
// module. Other methods find things by column: 0 holds the row kind as data, 1 the template
// pointer, 3 the info id and 7 the join button.
void DlgDaylyAssistant::AddActivityRow(const ActivityRecord& record)
{
    if (!g_pDataTemplate)
        return;
    const ActivityEntry& entry = record.entry;
    const ActivityTypeTemplate* type = g_pDataTemplate->GetActivityType(entry.nStatePresent, kActivityRow);
    // iModule is a bit mask, one bit for each module. A value of 5 has bits 0 and 2 set and is
    // listed under modules 0 and 2, but not under 1.
    if (!type || !(type->iModule & (1 << m_nModule)))
        return;
    CHUDLVWindow* parent = m_ui.m_pLstv ? m_ui.m_pLstv->GetRowsWindow() : nullptr;
    if (!parent) {
        DailyBindFailed("pParentWnd", __LINE__);
        return;
    }
    const int32_t state = GetActivityTimeState(entry);
    // Over is 1203, running 1200, still to come 1300; an unknown state gets 10000.
    const int32_t colour = state == 0 ? 1203 : state == 1 ? 1200 : state == 2 ? 1300 : 10000;

    PanelDaylyAssistantStarLevel* stars = LoadDaylyAssistantStarLevel(parent);
    if (!stars)
        return;
    stars->SetExpStars(type->iExperienceStar);
    stars->SetItemStars(type->iItemStar);
    // The row id is taken only once the star panel exists, so a row that fails to load uses up no
    // id.
    const int32_t row = m_nNextRowId++;
    m_ui.m_pLstv->InsertItem(row, 0, stars, 0, kActivityRow);

    std::u16string timeText;
    if (type->nInfoID >= kDailyFixedTimeFirst && type->nInfoID <= kDailyFixedTimeLast) {
        std::u16string from, to;
        FormatTimeHM(from, int32_t(entry.nStartTime));
        // nValue2 is the duration in seconds, as in GetActivityTimeState, so start plus duration
        // is the end shown.
        FormatTimeHM(to, int32_t(entry.nStartTime + entry.nValue2));
        FormatW(timeText, GetHUDString("IDS_DLG_GUIDE_ACTIVITY_TIME_FMT").c_str(), from, to);
    } else {
        timeText = DailyWide(type->szTime, sizeof(type->szTime));
    }
    CHUDLabel* time = m_ui.m_pLstv->CreateCellLabel(1, timeText, kDailyTimeAlign);
    time->SetColorStyle(DailyColour(colour));
    m_ui.m_pLstv->InsertItem(row, 1, time, reinterpret_cast<uintptr_t>(type), 0);

    CHUDPicture* icon = m_ui.m_pLstv->CreateCellPicture(int32_t(type->nIconID));
    m_ui.m_pLstv->InsertItem(row, 2, icon, 0, 0);

    CHUDLabel* name = m_ui.m_pLstv->CreateCellLabel(3, DailyWide(type->szName, sizeof(type->szName)), kDailyTextAlign);
    name->SetColorStyle(DailyColour(colour));
    m_ui.m_pLstv->InsertItem(row, 3, name, 0, type->nInfoID);

    std::u16string countText;
    FormatW(countText, u"%d/%d", int32_t(entry.nCounterA), int32_t(entry.nCounterB));
    CHUDLabel* count = m_ui.m_pLstv->CreateCellLabel(4, countText, kDailyTextAlign);
    count->SetColorStyle(DailyColour(colour));
    // Guild activities show no count, nor do those whose second counter is -1.
    count->Show(record.source != kGuildList && int32_t(entry.nCounterB) != -1);
    m_ui.m_pLstv->InsertItem(row, 4, count, 0, 0);

    // Columns 5 and 6 have no use for an activity but are still filled, so that the rows have the
    // same cells as instance rows and the join button stays in column 7.
    m_ui.m_pLstv->InsertItem(row, 5, m_ui.m_pLstv->CreateCellLabel(5, std::u16string(), kDailyTextAlign), 0, 0);
    CHUDButton* unused = MakeRowButton(nullptr);
    unused->Show(false);
    m_ui.m_pLstv->InsertItem(row, 6, unused, 0, 0);

    CHUDButton* join = MakeRowButton(nullptr);
    join->Show(false);
    // Joining is offered only while the activity runs. A keyword id makes it a teleport join with
    // a confirmation; without one, an all-day activity is joined directly. In the remaining cases
    // the button stays hidden and gets no entry in m_Buttons.
    if (state == 1) {
        int32_t kind = -1;
        if (type->nKeywordID != 0)
            kind = kTeleportJoin;
        else if (entry.nAllDay == 1)
            kind = kDirectJoin;
        if (kind >= 0) {
            join->SetCaption(GetHUDString("IDS_DLG_GUIDE_DAILY_LSTV_INSTANCE_COLUMN_BTNJOIN"));
            m_Buttons[join->GetID()] = {kind, int32_t(entry.nActId)};
            join->Show(DailyPlayerLevel() >= int32_t(type->nNeedLevel));
            // The enrolment limit applies to teleport joins only: 29 of 30 leaves the button
            // enabled, 30 of 30 disables it.
            const bool enabled = type->nKeywordID == 0 || entry.nEnrolled < entry.nEnrollLimit;
            join->Enable(enabled);
            SetJoinLook(join, enabled);
            // The handlers capture the window id and not the pointer, because a refill can delete
            // the button. FindCellWindow then finds nothing and the click is dropped.
            const int32_t id = join->GetID();
            if (kind == kTeleportJoin)
                join->AddEventHandler(this, kDailyEventClick, [this, id](CHUDMessage*) { OnTeleportJoin(id); });
            else
                join->AddEventHandler(this, kDailyEventClick, [this, id](CHUDMessage*) { OnDirectJoin(id); });
        }
    }
    m_ui.m_pLstv->InsertItem(row, 7, join, 0, 0);
}

// Fills columns 3 to 7 of an instance row from its entry, for new rows and for updates alike. It
// walks from the name cell to its right-hand neighbours, so it depends on the order in which
// AddInstanceRow inserts them.
void DlgDaylyAssistant::SetInstanceCells(CHUDLVItem* nameCell, const InstanceCountEntry& entry)
{
    const InstanceHelpTemplate* help = g_pDataTemplate ? g_pDataTemplate->GetInstanceHelp(entry.nInstanceId) : nullptr;
    if (!help || !nameCell)
        return;
    const int32_t used = int32_t(entry.nValue1);
    const int32_t allowed = int32_t(entry.nValue2);
    const int32_t level = DailyPlayerLevel();
    // The row takes 1203 when the player's level is too low or the entries are used up, such as 2
    // of 2; with 1 of 2 it takes 1300.
    const int32_t colour = level < int32_t(help->nReqLevel) || used == allowed ? 1203 : 1300;
    CHUDLVItem* countCell = nameCell->GetNextCell();
    CHUDLVItem* tipCell = countCell ? countCell->GetNextCell() : nullptr;
    CHUDLVItem* teamCell = tipCell ? tipCell->GetNextCell() : nullptr;
    CHUDLVItem* findCell = teamCell ? teamCell->GetNextCell() : nullptr;

    // The time cell of the same row takes the row's colour too.
    CHUDLVItem* timeCell = m_ui.m_pLstv ? m_ui.m_pLstv->GetItem(nameCell->GetRowID(), 1) : nullptr;
    if (auto* time = timeCell ? dynamic_cast<CHUDLabel*>(timeCell->GetWindow()) : nullptr)
        time->SetColorStyle(DailyColour(colour));
    if (auto* name = dynamic_cast<CHUDLabel*>(nameCell->GetWindow())) {
        name->SetCaption(DailyWide(help->szName, sizeof(help->szName)));
        name->SetColorStyle(DailyColour(colour));
    }
    if (auto* count = countCell ? dynamic_cast<CHUDLabel*>(countCell->GetWindow()) : nullptr) {
        std::u16string text;
        FormatW(text, u"%d/%d", used, allowed);
        count->SetCaption(text);
        count->SetColorStyle(DailyColour(colour));
        count->Show(allowed != -1);
    }
    if (auto* tip = tipCell ? dynamic_cast<CHUDLabel*>(tipCell->GetWindow()) : nullptr) {
        std::u16string text;
        FormatW(text, u"%d", int32_t(entry.nValue3));
        tip->SetCaption(text);
        tip->SetColorStyle(DailyColour(colour));
        // The old tip goes first, so that a value outside the range below does not keep the tip of
        // an earlier update.
        tip->SetTips(nullptr, false);
        const int32_t index = int32_t(entry.nValue3);
        if (index >= 0 && index <= 4) {
            // The four texts are loaded on first use and kept for later rows. The tip lists them
            // all, and the one whose index equals the value is highlighted: a value of 1 marks the
            // second line.
            if (m_EnterNumTips.empty())
                for (int32_t i = 0; i < 4; ++i) {
                    std::string key;
                    FormatA(key, "IDS_DLGDAILYASSISTANT_ENTER_NUM_TIPS_%d", i);
                    m_EnterNumTips.push_back(GetHUDString(key.c_str()));
                }
            std::string document = GetRichMarkupOpen(1);
            for (int32_t i = 0; i < int32_t(m_EnterNumTips.size()); ++i) {
                std::string text;
                KyvWideToUtf8(m_EnterNumTips[size_t(i)].data(), m_EnterNumTips[size_t(i)].size(), text);
                EscapeRichText(text);
                std::string element;
                WriteRichString(element, 0, text.c_str(), i == index ? kDailyTipHighlight : kDailyWhite, kDailyFont);
                document += GetRichMarkupOpen(2) + element + GetRichMarkupClose(2);
            }
            document += GetRichMarkupClose(1);
            if (CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips()) {
                // This reference keeps the tip alive during the setup; it is given back once the
                // label has been handed the tip.
                tips->AddRef();
                tips->Init(kDailyTipWidth);
                tips->SetFrameStyle(GetHUDRes()->GetSplitStyle(kDailyTipFrame));
                tips->SetContent(document);
                tip->SetTips(tips, true);
                tips->Release();
            }
        }
    }
    if (auto* team = teamCell ? dynamic_cast<CHUDButton*>(teamCell->GetWindow()) : nullptr) {
        team->Show(help->nTeamIntentId != 0 && used < allowed && level >= int32_t(help->nReqLevel));
        m_Buttons[team->GetID()] = {kTeamButton, int32_t(help->nHelpId)};
    }
    if (auto* find = findCell ? dynamic_cast<CHUDButton*>(findCell->GetWindow()) : nullptr) {
        // Needs a path id and entries that are not used up. The map entry follows the visibility:
        // it is written when shown and erased when hidden.
        const bool shown = help->iPathId != 0 && used != allowed;
        find->Show(shown);
        if (shown) {
            find->SetCaption(GetHUDString("IDS_DLG_GUIDE_DAILY_LSTV_INSTANCE_COLUMN_BTNFIND"));
            m_Buttons[find->GetID()] = {kFindButton, help->iPathId};
        } else {
            m_Buttons.erase(find->GetID());
        }
    }
}

// Returns false without adding a row if the list, a template or the star panel is missing, or if
// the instance is not in the current module. The text cells start out empty and SetInstanceCells
// fills them, so new and updated rows are formatted in one place.
bool DlgDaylyAssistant::AddInstanceRow(const InstanceCountEntry& entry)
{
    CHUDLVWindow* parent = m_ui.m_pLstv ? m_ui.m_pLstv->GetRowsWindow() : nullptr;
    const InstanceHelpTemplate* help =
        g_pDataTemplate ? g_pDataTemplate->GetInstanceHelp(entry.nInstanceId) : nullptr;
    const ActivityTypeTemplate* type =
        g_pDataTemplate ? g_pDataTemplate->GetActivityType(entry.nInstanceId, kInstanceRow) : nullptr;
    if (!parent || !help || !type || !(type->iModule & (1 << m_nModule)))
        return false;
    PanelDaylyAssistantStarLevel* stars = LoadDaylyAssistantStarLevel(parent);
    if (!stars)
        return false;
    stars->SetExpStars(type->iExperienceStar);
    stars->SetItemStars(type->iItemStar);
    const int32_t row = m_nNextRowId++;
    m_ui.m_pLstv->InsertItem(row, 0, stars, 0, kInstanceRow);
    CHUDLabel* time =
        m_ui.m_pLstv->CreateCellLabel(1, DailyWide(type->szTime, sizeof(type->szTime)), kDailyTimeAlign);
    m_ui.m_pLstv->InsertItem(row, 1, time, reinterpret_cast<uintptr_t>(type), 0);
    m_ui.m_pLstv->InsertItem(row, 2, m_ui.m_pLstv->CreateCellPicture(int32_t(type->nIconID)), 0, 0);
    // The help id stored with this cell is what UpdateInstanceRow searches for and what FillDetail
    // uses to find the template.
    CHUDLVItem* nameCell = m_ui.m_pLstv->InsertItem(
        row, 3, m_ui.m_pLstv->CreateCellLabel(3, std::u16string(), kDailyTextAlign), 0, help->nHelpId);
    m_ui.m_pLstv->InsertItem(row, 4, m_ui.m_pLstv->CreateCellLabel(4, std::u16string(), kDailyTextAlign), 0, 0);
    m_ui.m_pLstv->InsertItem(row, 5, m_ui.m_pLstv->CreateCellLabel(5, std::u16string(), kDailyTextAlign), 0,
                             help->nHelpId);
    CHUDButton* team = MakeRowButton("IDS_DAILY_ASSIST_TEAM");
    team->SetTipsText(GetHUDString("IDS_TEAMFIND_INST_HINT"), true);
    std::string windowName;
    FormatA(windowName, "GuideDaily_%s", std::string(help->szName, strnlen(help->szName, sizeof(help->szName))));
    team->SetWindowName(windowName.c_str());
    team->GetProperties().SetBool("LGS", 1);
    const int32_t teamId = team->GetID();
    team->AddEventHandler(this, kDailyEventClick, [this, teamId](CHUDMessage*) { OnTeam(teamId); });
    m_ui.m_pLstv->InsertItem(row, 6, team, 0, help->nTeamIntentId);
    CHUDButton* find = MakeRowButton(nullptr);
    const int32_t findId = find->GetID();
    find->AddEventHandler(this, kDailyEventClick, [this, findId](CHUDMessage*) { OnFind(findId); });
    m_ui.m_pLstv->InsertItem(row, 7, find, 0, 0);
    SetInstanceCells(nameCell, entry);
    return true;
}

void DlgDaylyAssistant::UpdateInstanceRow(uint32_t helpId)
{
    const InstanceCountEntry* entry = g_pActivityDao ? g_pActivityDao->FindInstance(helpId) : nullptr;
    if (!entry || !m_ui.m_pLstv)
        return;
    CHUDLVItem* found = nullptr;
    for (int32_t i = 0; i < m_ui.m_pLstv->GetRowCount() && !found; ++i) {
        CHUDLVItem* head = m_ui.m_pLstv->GetItemAt(i, 0);
        CHUDLVItem* name = m_ui.m_pLstv->GetItemAt(i, 3);
        // Both tests are needed: activity rows keep their info id in the same column, and it could
        // equal a help id.
        if (head && name && head->GetData() == uint32_t(kInstanceRow) && name->GetData() == helpId)
            found = name;
    }
    // A row not found may be new or belong to another module; AddInstanceRow sorts that out. The
    // order and the medals are then redone for the list as it now stands.
    if (found)
        SetInstanceCells(found, *entry);
    else
        AddInstanceRow(*entry);
    SortRows();
    SetMedals();
}

// Refreshes the join buttons of one activity without rebuilding the rows. The kind is checked as
// well as the value, since a team or find button may hold the same number. The loop goes on after
// a match because the player's and the guild's list may both contain the activity.
void DlgDaylyAssistant::UpdateJoinState(uint32_t activityId)
{
    if (!m_ui.m_pLstv || !g_pActivityDao)
        return;
    const bool enabled = g_pActivityDao->CanEnroll(activityId) != 0;
    for (int32_t i = 0; i < m_ui.m_pLstv->GetRowCount(); ++i) {
        CHUDLVItem* cell = m_ui.m_pLstv->GetItemAt(i, 7);
        auto* button = cell ? dynamic_cast<CHUDButton*>(cell->GetWindow()) : nullptr;
        if (!button)
            break;
        const auto it = m_Buttons.find(button->GetID());
        if (it == m_Buttons.end() || (it->second.kind != kTeleportJoin && it->second.kind != kDirectJoin) ||
            uint32_t(it->second.value) != activityId)
            continue;
        button->Enable(enabled);
        SetJoinLook(button, enabled);
    }
}

void DlgDaylyAssistant::SortRows()
{
    if (m_ui.m_pLstv && m_ui.m_pLstv->GetRowCount() > 0)
        m_ui.m_pLstv->SortByColumn(1);
}

// The first three rows get a medal by position and the rest are set to 0, so a row that has
// dropped down loses its old one. Modules with an index above 2 have no medals.
void DlgDaylyAssistant::SetMedals()
{
    if (!m_ui.m_pLstv || m_nModule > 2)
        return;
    for (int32_t i = 0; i < m_ui.m_pLstv->GetRowCount(); ++i) {
        CHUDLVItem* head = m_ui.m_pLstv->GetItemAt(i, 0);
        auto* stars = head ? dynamic_cast<PanelDaylyAssistantStarLevel*>(head->GetWindow()) : nullptr;
        if (stars)
            stars->SetMedal(i < 3 ? kMedalStyles[i] : 0);
    }
}

// Searches the cells of the rows for a window id. Null means that the button has gone since its
// handler was set up, which callers take as a reason to do nothing.
CHUDWindow* DlgDaylyAssistant::FindCellWindow(int32_t windowId) const
{
    if (!m_ui.m_pLstv)
        return nullptr;
    for (int32_t i = 0; i < m_ui.m_pLstv->GetRowCount(); ++i)
        for (CHUDLVItem* cell = m_ui.m_pLstv->GetItemAt(i, 0); cell; cell = cell->GetNextCell())
            if (cell->GetWindow() && cell->GetWindow()->GetID() == windowId)
                return cell->GetWindow();
    return nullptr;
}

// Gives 0 for a null or unknown button. What the value means depends on the kind: an activity id,
// a help id or a path id.
int32_t DlgDaylyAssistant::GetButtonValue(const CHUDWindow* button) const
{
    if (!button)
        return 0;
    const auto it = m_Buttons.find(button->GetID());
    return it == m_Buttons.end() ? 0 : it->second.value;
}

// Changes nothing locally. The reply comes back as an event, and OnGameEvent then updates the
// list.
void DlgDaylyAssistant::SendEnroll(uint32_t activityId)
{
    CShellRequest(INLMSG_ACTIVITY_ENROLL).U32(activityId).ToServer(0);
}

void DlgDaylyAssistant::OnTeleportJoin(int32_t windowId)
{
    CHUDWindow* button = FindCellWindow(windowId);
    if (!button)
        return;
    const CHAR_DATA* player = DailyPlayer();
    if (player && player->GetFightingState() == 1u) {
        CSystemMessage::GetInstance()->ShowById(kDailyFightingMessage);
        return;
    }
    // One confirmation at a time: the box and the pending activity id are single members, so a
    // second click is ignored until a callback has cleared them.
    if (m_pJoinBox)
        return;
    // The id is stored before the box opens, because the callbacks read it from the member. The
    // list may be refilled meanwhile without affecting the pending join. If no box could be
    // opened, the id is taken back below.
    m_nJoinActivity = uint32_t(GetButtonValue(button));
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    m_pJoinBox = ShowMessageBoxOKCancel(this, BoxCallback(&DlgDaylyAssistant::OnJoinConfirmed),
                                        BoxCallback(&DlgDaylyAssistant::OnJoinClosed), GetEmptyHUDText(),
                                        GetHUDString("IDS_DLGDAILYASSISTANT_HIT_JOIN_FMT"), world);
    if (!m_pJoinBox)
        m_nJoinActivity = 0;
}

// An id of 0 means there is nothing to join and is not sent. Both members are reset so that the
// next click can open a box again.
void DlgDaylyAssistant::OnJoinConfirmed(TKyvMessageBox*)
{
    if (m_nJoinActivity != 0)
        SendEnroll(m_nJoinActivity);
    m_nJoinActivity = 0;
    m_pJoinBox = nullptr;
}

void DlgDaylyAssistant::OnJoinClosed(TKyvMessageBox*)
{
    m_nJoinActivity = 0;
    m_pJoinBox = nullptr;
}

// Enrols at once, without the confirmation and the fighting check of the teleport join.
void DlgDaylyAssistant::OnDirectJoin(int32_t windowId)
{
    if (CHUDWindow* button = FindCellWindow(windowId))
        SendEnroll(uint32_t(GetButtonValue(button)));
}

// The button's value is the instance's help id; without the queue dialog the click does nothing.
void DlgDaylyAssistant::OnTeam(int32_t windowId)
{
    if (CHUDWindow* button = FindCellWindow(windowId))
        if (g_pDlgInstanceQueue)
            g_pDlgInstanceQueue->RequestSignUp(uint32_t(GetButtonValue(button)));
}

void DlgDaylyAssistant::OnFind(int32_t windowId)
{
    if (CHUDWindow* button = FindCellWindow(windowId))
        TrackFunctionNpc(uint32_t(GetButtonValue(button)));
}

// Builds the place line of the detail: a fixed text for keyword 0, otherwise the name as a
// clickable link followed by the map name in brackets. An unknown keyword or map gives an empty
// string, and FillDetail then leaves the label blank.
std::string DlgDaylyAssistant::MakePlaceText(uint32_t keywordId)
{
    std::string document = GetRichMarkupOpen(3);
    if (keywordId == 0) {
        std::string text;
        const std::u16string issue = GetHUDString("IDS_DLGGUIDEDAILY_SYSTEM_ISSUE");
        KyvWideToUtf8(issue.data(), issue.size(), text);
        EscapeRichText(text);
        std::string element;
        WriteRichString(element, 0, text.c_str(), kDailyWhite, kDailyFont);
        return document + element + GetRichMarkupClose(3);
    }
    const KeyWord* keyword = g_pDataTemplate ? g_pDataTemplate->GetKeyWord(keywordId) : nullptr;
    const MapData* map = keyword ? g_pDataTemplate->GetMapData(keyword->nCamp1MapID) : nullptr;
    if (!map)
        return std::string();
    std::string hint;
    const std::u16string canPath = GetHUDString("IDS_DLGDAILYASSISTANT_NPC_HIT_CAN_PATH");
    KyvWideToUtf8(canPath.data(), canPath.size(), hint);
    std::string linkText = DailyEscaped(keyword->szName, sizeof(keyword->szName));
    EscapeRichText(hint);
    linkText += hint;
    std::string link;
    // The hint is part of the link text, so a click on it works like one on the name. The keyword
    // id is the link's value, which the handler set up in OnInitDialog reads.
    WriteRichLink(link, 0, linkText.c_str(), "", kDailyLinkColour, kDailyFont, int32_t(keywordId));
    std::string mapText;
    FormatA(mapText, "(%s)", DailyEscaped(map->szName, sizeof(map->szName)));
    std::string where;
    WriteRichString(where, 0, mapText.c_str(), kDailyWhite, kDailyFont);
    return document + link + GetRichMarkupClose(2) + GetRichMarkupOpen(2) + where + GetRichMarkupClose(3);
}

void DlgDaylyAssistant::ClearDetail()
{
    for (CHUDLabel* label : {m_ui.m_pLblName, m_ui.m_pLblLv, m_ui.m_pLblTime})
        if (label)
            label->SetCaption(std::u16string());
    for (CHUDRichLabel* label : {m_ui.m_pRblNpc, m_ui.m_pRblTip, m_ui.m_pRblReward})
        if (label)
            label->Clear();
}

void DlgDaylyAssistant::FillDetail()
{
    CHUDLVItem* head = m_ui.m_pLstv ? m_ui.m_pLstv->GetSelectedRow() : nullptr;
    if (!head || !g_pDataTemplate)
        return;
    CHUDLVItem* info = m_ui.m_pLstv->GetItem(head->GetRowID(), 3);
    if (!info)
        return;
    // Info or help id and row kind are needed together to find the template, since activities and
    // instances are looked up by kind.
    const ActivityTypeTemplate* type = g_pDataTemplate->GetActivityType(info->GetData(), head->GetData());
    if (!type)
        return;
    m_ui.m_pLblName->SetCaption(DailyWide(type->szName, sizeof(type->szName)));
    std::u16string level;
    FormatW(level, u"%d", int32_t(type->nNeedLevel));
    m_ui.m_pLblLv->SetCaption(level);
    m_ui.m_pLblTime->SetCaption(DailyWide(type->szTime, sizeof(type->szTime)));
    m_ui.m_pRblNpc->Clear();
    const std::string place = MakePlaceText(type->nKeywordID);
    if (!place.empty())
        m_ui.m_pRblNpc->AppendContent(place);
    m_ui.m_pRblTip->Clear();
    // The description is data-table markup: one document of its own.
    const std::string tips(type->szTips, strnlen(type->szTips, sizeof(type->szTips)));
    m_ui.m_pRblTip->AppendContent(GetRichMarkupOpen(1) + tips + GetRichMarkupClose(1));
    m_ui.m_pRblReward->Clear();
    const std::string rewards = MakeActivityRewardIcons(*type);
    if (!rewards.empty())
        m_ui.m_pRblReward->AppendContent(rewards);
    // Comes after the description has been filled in, because it measures the height of that
    // content.
    UpdateTipScroll();
}

// The bar appears only if the content is taller than the label: 300 against 200 shows it, 200
// against 200 does not. Bar and text both go back to the top for the newly selected row.
void DlgDaylyAssistant::UpdateTipScroll()
{
    if (!m_pTipScroll || !m_ui.m_pRblTip)
        return;
    const int32_t height = m_ui.m_pRblTip->GetRect().height;
    const int32_t content = m_ui.m_pRblTip->GetContentSize()->height;
    m_pTipScroll->SetScrollRange(0, content, height, kDailyScrollStep);
    m_pTipScroll->Show(content > height);
    m_pTipScroll->SetScrollPos(0);
    m_ui.m_pRblTip->SetClientOffset(HUD_POSITION(0, 0));
}

// Passes the options on to the activity tracker and to the transport switch. A missing check box
// counts as off.
void DlgDaylyAssistant::ApplyOptions()
{
    if (g_pDlgActivityTrack)
        g_pDlgActivityTrack->SetTrackVisible(m_ui.m_pChkAct && m_ui.m_pChkAct->GetCheck() != 0);
    InstanceTransportEnable() = m_ui.m_pChkTransport && m_ui.m_pChkTransport->GetCheck() != 0;
}

// Both options start at 1, which stands if the profile call writes nothing. They are read before
// either box is set, because the boxes' change handler, SaveOptions, writes both settings at once.
void DlgDaylyAssistant::LoadOptions()
{
    int32_t track = 1;
    int32_t transport = 1;
    g_ProfileAccount.GetSetting("ActiveTrackVisible", track);
    g_ProfileAccount.GetSetting("InstanceTransportEnable", transport);
    if (m_ui.m_pChkAct)
        m_ui.m_pChkAct->SetCheck(track != 0);
    if (m_ui.m_pChkTransport)
        m_ui.m_pChkTransport->SetCheck(transport != 0);
    ApplyOptions();
}

void DlgDaylyAssistant::SaveOptions()
{
    if (m_ui.m_pChkAct)
        g_ProfileAccount.SetSetting("ActiveTrackVisible", m_ui.m_pChkAct->GetCheck());
    if (m_ui.m_pChkTransport)
        g_ProfileAccount.SetSetting("InstanceTransportEnable", m_ui.m_pChkTransport->GetCheck());
    g_ProfileAccount.Save();
    ApplyOptions();
}

// Returns 1 for the events this window handles, even where there is nothing to do, and 0 for
// others.
uint32_t DlgDaylyAssistant::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        // Matches m_nModule, which logout sets back to 0. No rows are built here; they come with
        // the list events.
        for (int32_t i = 0; i < kModules; ++i)
            m_ui.m_pRadModule[i]->SetCheck(i == 0);
        LoadOptions();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        ClearDetail();
        if (m_pTipScroll)
            m_pTipScroll->Show(false);
        // The records and instance ids go along with the rows, or the next character's first
        // refill would list those of the last one.
        m_Activities.clear();
        m_InstanceIds.clear();
        DeleteRows();
        m_nModule = 0;
        SaveOptions();
        return 1;
    case INLMSG_ACTIVITY_NOTIFY:
    case INLMSG_ACTIVITY_STATE_UPDATE:
    case INLMSG_NOTIFY_GUILD_ACT_LIST:
    case kDailyEvent802:
        ReloadActivities();
        return 1;
    case INLMSG_ACTIVITY_ENROLL_REPONSE: {
        // The order of the two reads is the order in the message: activity first, then result.
        // Result 0 reloads the list, 13 refreshes that activity's buttons, and other results
        // change nothing.
        const uint32_t activity = DailyRead32(reader);
        const uint32_t result = DailyRead32(reader);
        if (result == 0)
            ReloadActivities();
        else if (result == 13)
            UpdateJoinState(activity);
        return 1;
    }
    case INLMSG_INSTANCE_LIST_NOTIFY:
        return 1;
    case INLMSG_INSTANCE_INFO_FIELD_UP: {
        const uint32_t helpId = DailyRead32(reader);
        // Remembered once, and before the row is updated. An instance outside the current module
        // gets no row now, but RefillList lists it when its module is chosen.
        if (std::find(m_InstanceIds.begin(), m_InstanceIds.end(), helpId) == m_InstanceIds.end())
            m_InstanceIds.push_back(helpId);
        UpdateInstanceRow(helpId);
        return 1;
    }
    case INLMSG_NTFY_TIME_ZERO:
        // Nothing to do at midnight, but the event is the window's own.
        return 1;
    default:
        return 0;
    }
}
