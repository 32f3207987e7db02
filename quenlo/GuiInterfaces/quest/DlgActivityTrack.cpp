/*
 * Keeps a tree of the activities that are running or coming, taken from the player's list and the
 * guild's list. Activity messages lead to Reload, which collects and sorts m_Records and then has
 * RebuildTree make a title and a time line for each record with a type record. A record's key ties
 * the parts together: it is the title label's id, and the event handlers carry it to Join. m_Items
 * and m_JoinModes point at windows in the tree, so DeleteItems empties them together with it. Join
 * either enrolls at once or asks first through a message box.
 */
#include "DlgActivityTrack.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include <DataRecords.h>

#include "ActivityDAO.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgActivityInfo.h"
#include "DlgDaylyAssistant.h"
#include "GangSpec.h"
#include "GuiServices.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFont.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "RichLabelElements.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kActivityTrackType = 1;
constexpr int32_t kActivityTrackMinWidth = 100;
constexpr int32_t kActivityTrackMinHeight = 100;
constexpr int32_t kActivityTrackLineMargin = 43;
constexpr int32_t kActivityTrackTitleMargin = 3;
constexpr int32_t kActivityTrackDefaultFont = 10000;
constexpr int32_t kActivityTrackResultFull = 13;
// Character data: the combat mark, 1 while fighting.
const char kActivityTrackDocOpen[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph>";
const char kActivityTrackDocClose[] = "</Paragraph></Content>";

// The constructor and the destructor both walk this list, so registering and unregistering stay
// matched. A level change has an event of its own, worked out from the field's offset in
// CHAR_DATA.
const uint32_t kActivityTrackEvents[] = {INLMSG_S2C_PLAYER_LOGIN,        INLMSG_S2C_PLAYER_LOGOUT,
                                         INLMSG_CHAR_DATA,               CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel)),
                                         INLMSG_ACTIVITY_NOTIFY,         INLMSG_ACTIVITY_STATE_UPDATE,
                                         INLMSG_NOTIFY_GUILD_ACT_LIST,   INLMSG_ACTIVITY_ENROLL_REPONSE};

const ActivityTypeTemplate* ActivityTrackType(const ActivityEntry& entry)
{
    // Null when the templates are not there or hold no record for the info id; callers then make
    // no row or leave the button alone.
    return g_pDataTemplate ? g_pDataTemplate->GetActivityType(ActivityField::InfoId(entry), kActivityTrackType)
                           : nullptr;
}

const CHAR_DATA* ActivityTrackPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

uint32_t ActivityTrackColor(int32_t style)
{
    const HUDColorStyle* found = GetHUDRes()->GetColorStyle(style);
    // An unknown style falls back to opaque white, so the text still shows.
    return found ? found->colors[0][0] : 0xFFFFFFFFu;
}

std::string ActivityTrackName(const ActivityTypeTemplate& type)
{
    std::string name(type.szName, strnlen(type.szName, sizeof(type.szName)));
    // The name is placed inside XML markup, where a character such as < or & would otherwise be
    // read as part of the markup.
    EscapeRichText(name);
    return name;
}

// "%d:%02d" of the local time of a time stamp.
std::string ActivityTrackClock(int64_t stamp)
{
    std::tm local{};
    // A stamp that cannot be converted gives an empty text, so the time line still gets its dash.
    if (!win_localtime64(stamp, &local))
        return std::string();
    std::string text;
    FormatA(text, "%d:%02d", local.tm_hour, local.tm_min);
    return text;
}

// Reaching the limit already counts as full: 30 enrolled of 30 is full, 29 is not. A limit of 0 is
// full from the start.
bool ActivityTrackFull(const ActivityEntry& entry) { return entry.nEnrolled >= entry.nEnrollLimit; }

} // namespace

DlgActivityTrack::DlgActivityTrack()
    : CHUDDialog(nullptr, -1, HUD_RECT()),
      m_Frame(kActivityTrackMinWidth, kActivityTrackMinHeight, CTrackWindowFrame::kUnbounded,
              CTrackWindowFrame::kUnbounded)
{
    ClaimWindowGlobal(g_pDlgActivityTrack, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kActivityTrackEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgActivityTrack::OnGameEvent));
}

DlgActivityTrack::~DlgActivityTrack()
{
    if (g_pDlgActivityTrack == this)
        g_pDlgActivityTrack = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kActivityTrackEvents)
            events->Unregister(eventId, this);
}

int DlgActivityTrack::OnInitDialog()
{
    m_ui.m_pBtnTop = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityTrack_Button"));
    if (!m_ui.m_pBtnTop) {
        LogLoadControlFailed("m_ui.m_pBtnTop", "DlgActivityTrack", __LINE__);
        return 0;
    }
    m_ui.m_pChkShow = dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgActivityTrack_ChkShow"));
    if (!m_ui.m_pChkShow) {
        LogLoadControlFailed("m_ui.m_pChkShow", "DlgActivityTrack", __LINE__);
        return 0;
    }
    m_ui.m_pBtnSize = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityTrack_Size"));
    if (!m_ui.m_pBtnSize) {
        LogLoadControlFailed("m_ui.m_pBtnSize", "DlgActivityTrack", __LINE__);
        return 0;
    }
    m_ui.m_pTreeView = dynamic_cast<CHUDTreeView*>(FindChildByName("DlgActivityTrack_Trev"));
    if (!m_ui.m_pTreeView) {
        LogLoadControlFailed("m_ui.m_pTreeView", "DlgActivityTrack", __LINE__);
        return 0;
    }
    m_ui.m_pBtnTemplate = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityTrack_Btn"));
    if (!m_ui.m_pBtnTemplate) {
        LogLoadControlFailed("m_ui.m_pBtnTemplate", "DlgActivityTrack", __LINE__);
        return 0;
    }
    // This button is never shown itself; RestyleJoinButtons copies its look and size to the join
    // buttons in the rows.
    m_ui.m_pBtnTemplate->Show(false);
    // The frame gets LayoutTree as a callback to lay the rows out again. It comes after the
    // lookups because it is handed the controls they found.
    m_Frame.Bind(this, m_ui.m_pBtnTop, m_ui.m_pChkShow, m_ui.m_pBtnSize, m_ui.m_pTreeView, [this] { LayoutTree(); });
    ToggleList();
    SetSplitStyle(m_Frame.GetIdleSplitStyle());
    return 1;
}

void DlgActivityTrack::ToggleList() { m_Frame.ToggleList(); }

void DlgActivityTrack::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseEnter(message);
    m_Frame.OnPointerEnter(!m_Items.empty());
}

void DlgActivityTrack::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    m_Frame.OnPointerLeave();
}

int DlgActivityTrack::LoadPosition()
{
    const int loaded = CHUDDialog::LoadPosition();
    m_Frame.LoadExtra();
    return loaded;
}

int DlgActivityTrack::SavePosition()
{
    const int saved = CHUDDialog::SavePosition();
    // The frame's extra settings are saved only when the dialog's own position was, while loading
    // reads them whatever the dialog reports.
    if (saved)
        m_Frame.SaveExtra();
    return saved;
}

void DlgActivityTrack::SetTrackVisible(bool visible)
{
    // This stores the wish alone; ApplyVisibility joins it with the level test and runs again on
    // character data, so the window can appear later without another call here.
    m_bVisible = visible;
    ApplyVisibility();
}

void DlgActivityTrack::ApplyVisibility()
{
    const CHAR_DATA* player = ActivityTrackPlayer();
    // With no player data the level counts as 0.
    const int32_t level = player ? int32_t(GetCharLevel(*player)) : 0;
    Show(m_bVisible && level >= kMinLevel);
}

bool DlgActivityTrack::IsCurrent(const ActivityEntry& entry) const
{
    // With the assistant window present the activity's time state decides; otherwise the kind sent
    // with the entry does. In both cases 1 and 2 are the values that count as current.
    if (g_pDlgDaylyAssistant) {
        const int32_t state = DlgDaylyAssistant::GetActivityTimeState(entry);
        return state == 1 || state == 2;
    }
    const uint32_t kind = ActivityField::Kind(entry);
    return kind == 1 || kind == 2;
}

void DlgActivityTrack::AddRecord(int32_t source, const ActivityEntry& entry)
{
    // A repeated id from the same source replaces the entry and keeps its key and place. The same
    // id from the other source becomes a record of its own, so an activity in both lists gets two
    // rows.
    for (TrackedActivity& record : m_Records)
        if (record.entry.nActId == entry.nActId && record.source == source) {
            record.entry = entry;
            return;
        }
    TrackedActivity record;
    // The key is the record's place when added, unique because m_Records is emptied before each
    // refill. Sorting moves the records but not their keys, so a key must be looked up with
    // FindRecord and never used as an index.
    record.key = int32_t(m_Records.size());
    record.source = source;
    record.entry = entry;
    m_Records.push_back(record);
}

void DlgActivityTrack::Reload()
{
    m_Records.clear();
    if (g_pActivityDao)
        for (const ActivityEntry& entry : g_pActivityDao->GetActivityList())
            if (ActivityField::Hidden(entry) != 1 && IsCurrent(entry))
                AddRecord(kPlayerList, entry);
    if (g_pGangSpec)
        for (const ActivityEntry& entry : g_pGangSpec->GetActivityStates())
            if (IsCurrent(entry))
                AddRecord(kGuildList, entry);
    // Rows are ordered by time of day, not by date, so 09:00 tomorrow comes before 20:00 today;
    // equal times go by id. The sort is stable, so for one id at the same time the player's row
    // stays ahead of the guild's. Without the assistant the order of the lists is kept.
    if (g_pDlgDaylyAssistant)
        std::stable_sort(m_Records.begin(), m_Records.end(), [](const TrackedActivity& a, const TrackedActivity& b) {
            const int32_t startA = DlgDaylyAssistant::SecondsOfDay(int64_t(a.entry.nStartTime));
            const int32_t startB = DlgDaylyAssistant::SecondsOfDay(int64_t(b.entry.nStartTime));
            if (startA != startB)
                return startA < startB;
            return a.entry.nActId < b.entry.nActId;
        });
    RebuildTree();
}

void DlgActivityTrack::DeleteItems()
{
    // The labels in m_Items and m_JoinModes belong to the tree, so both lists have to be emptied
    // once it has deleted its items, or later lookups would use dead pointers.
    if (m_ui.m_pTreeView)
        m_ui.m_pTreeView->DeleteAllItems();
    m_Items.clear();
    m_JoinModes.clear();
}

void DlgActivityTrack::RebuildTree()
{
    DeleteItems();
    if (!m_ui.m_pTreeView)
        return;
    for (const TrackedActivity& record : m_Records) {
        AddRecordItems(record);
        m_ui.m_pTreeView->ExpandAll();
        // Restyling changes the size of the join buttons, so it runs before LayoutTree measures
        // the titles that contain them.
        RestyleJoinButtons();
        LayoutTree();
    }
}

void DlgActivityTrack::AddRecordItems(const TrackedActivity& record)
{
    const ActivityTypeTemplate* type = ActivityTrackType(record.entry);
    // The record stays in m_Records without a row, so FindTitleLabel can return null for a valid
    // key.
    if (!type)
        return;
    CHUDTreeViewWindow* items = m_ui.m_pTreeView->GetTreeWindow();
    const HUD_SIZE treeSize = m_ui.m_pTreeView->GetSize();
    const bool assistant = g_pDlgDaylyAssistant != nullptr;
    // Without the assistant the state is -1, which matches no case below: the row gets the normal
    // colour and no way to join.
    const int32_t state = assistant ? DlgDaylyAssistant::GetActivityTimeState(record.entry) : -1;
    const uint32_t colour = ActivityTrackColor(assistant && state == 1 ? kColorRunning : kColorNormal);

    // Joining needs a running activity, state 1. A keyword is tested first and leads to the
    // confirmed join; the direct one needs keyword 0 and a join flag of 1. A coming activity,
    // state 2, stays at kJoinNone.
    int32_t mode = kJoinNone;
    if (state == 1 && type->nKeywordID != 0)
        mode = kJoinTeleport;
    else if (state == 1 && ActivityField::JoinFlag(record.entry) == 1)
        mode = kJoinDirect;

    // Each writer sets its string to one element; the document joins them.
    std::string markup = kActivityTrackDocOpen;
    std::string element;
    // The button is written even when there is nothing to join; RestyleJoinButtons hides it in
    // that case.
    WriteRichRadioBtn(element, 0, mode, 0, kButtonStyle, 0, 0, "", "");
    markup += element;
    const std::string name = ActivityTrackName(*type);
    // Only a name that can be joined becomes a link, so a click on a plain name sends no join.
    if (mode != kJoinNone) {
        std::string id;
        FormatA(id, "%d", mode);
        WriteRichLink(element, 0, name.c_str(), id.c_str(), colour, kFontLink, int32_t(record.entry.nActId));
    } else {
        WriteRichString(element, 0, name.c_str(), colour, kActivityTrackDefaultFont);
    }
    markup += element;
    markup += kActivityTrackDocClose;

    // The label is made as a child of the tree window with the key as its id. If the tree refuses
    // the item, that parent still holds the label, so it is deleted there.
    auto* title = new CHUDRichLabel(items, record.key, HUD_RECT(0, 0, treeSize.width, treeSize.height));
    CHUDItem* item = m_ui.m_pTreeView->InsertItem(title, m_ui.m_pTreeView->GetItemCount());
    if (!item) {
        items->DeleteChild(title);
        return;
    }
    title->AppendContent(markup);
    title->SetSize(title->MeasureContent(treeSize.width));
    // The handlers keep a copy of the key rather than the record's address, because Reload empties
    // and refills m_Records.
    const int32_t key = record.key;
    title->AddEventHandler(this, kRichEventLinkClick, [this, key](CHUDMessage*) { OnTitleEvent(key); });
    title->AddEventHandler(this, kRichEventCheck, [this, key](CHUDMessage* message) {
        // Only the join button (type 0) of the line joins.
        if (static_cast<CHUDTripleMessage*>(message)->m_Words[2] == 0)
            OnTitleEvent(key);
    });
    if (IHUDTips* tip = CreateTableTextTip(ActivityField::InfoId(record.entry), kActivityTrackType,
                                           float(ActivityField::TimesDone(record.entry)),
                                           float(ActivityField::TimesAllowed(record.entry))))
        title->SetTips(tip, false);
    // The two lists are filled after the insertion succeeded, so they name no label that was
    // deleted above.
    m_Items.emplace_back(record.key, item);
    m_JoinModes.emplace_back(title, mode);

    // The time line: the day's span of the activity.
    const int64_t start = int64_t(record.entry.nStartTime);
    const uint32_t duration = ActivityField::Duration(record.entry);
    // Read as signed, a duration below 1 ends the span where it starts. Otherwise a start at 20:00
    // with 5400 seconds gives "20:00-21:30".
    const int64_t end = int32_t(duration) < 1 ? start : start + int64_t(duration);
    std::string span;
    FormatA(span, "%s-%s", ActivityTrackClock(start).c_str(), ActivityTrackClock(end).c_str());
    auto* line = new CHUDLabel(items, -1, HUD_RECT(0, 0, treeSize.width, treeSize.height));
    line->SetCaption(span.c_str());
    // The time line tells a coming activity apart by colour, which the title does not.
    int32_t lineStyle = kColorNormal;
    if (assistant && state == 1)
        lineStyle = kColorRunning;
    else if (assistant && state == 2)
        lineStyle = kColorComing;
    line->SetColorStyle(GetHUDRes()->GetColorStyle(lineStyle));
    // A refused time line is deleted from its parent; the title row stays.
    if (!m_ui.m_pTreeView->InsertChildItem(item, line, 0))
        items->DeleteChild(line);
}

void DlgActivityTrack::RestyleJoinButtons()
{
    CHUDButton* model = m_ui.m_pBtnTemplate;
    for (const auto& [label, mode] : m_JoinModes) {
        // The label's id is the record key, which leads back from the window to its data.
        const TrackedActivity* record = FindRecord(label->GetID());
        for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements()) {
                auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element);
                if (!radio)
                    continue;
                CHUDRadioButton* button = radio->GetButton();
                // The template's look is put on first; UpdateJoinButton below may then change the
                // colour or hide the button, so it has to run last.
                button->SetSplitStyle(model->GetSplitStyle());
                button->SetBGStyle(model->GetBGStyle());
                button->SetFontStyle(model->GetFontStyle());
                button->SetColorStyle(model->GetColorStyle());
                button->SetSize(model->GetSize());
                if (mode == kJoinNone || !record) {
                    button->Show(false);
                    continue;
                }
                button->Show(true);
                button->SetCaption(GetHUDString("IDS_DLG_GUIDE_DAILY_LSTV_INSTANCE_COLUMN_BTNJOIN"));
            }
        if (record && mode != kJoinNone)
            UpdateJoinButton(*record, label);
    }
}

void DlgActivityTrack::UpdateJoinButton(const TrackedActivity& record, CHUDRichLabel* label)
{
    const ActivityTypeTemplate* type = ActivityTrackType(record.entry);
    const CHAR_DATA* player = ActivityTrackPlayer();
    // A null label is expected here: the enroll reply passes whatever FindTitleLabel returns.
    if (!type || !player || !label)
        return;
    for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements()) {
            auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element);
            if (!radio)
                continue;
            CHUDRadioButton* button = radio->GetButton();
            // A player below the needed level sees no button at all, rather than a disabled one.
            if (GetCharLevel(*player) < type->nNeedLevel) {
                button->Show(false);
                continue;
            }
            button->Show(true);
            // Being full matters only for activities with a keyword: at 30 of 30 such a button is
            // disabled, while one with keyword 0 stays enabled. Both branches set colour and tip,
            // so a button can go from one state to the other and back.
            const bool enabled = type->nKeywordID == 0 || !ActivityTrackFull(record.entry);
            button->Enable(enabled);
            if (enabled) {
                button->SetColorStyle(m_ui.m_pBtnTemplate->GetColorStyle());
                button->SetTipsText(GetHUDString("IDS_DLGDAILYASSISTANT_HIT_JOIN_TIPS"), false);
            } else {
                button->SetColorStyle(GetHUDRes()->GetColorStyle(kColorJoinDisabled));
                button->SetTips(nullptr, false);
            }
        }
}

void DlgActivityTrack::LayoutTree()
{
    CHUDTreeView* tree = m_ui.m_pTreeView;
    if (!tree)
        return;
    CHUDTreeViewWindow* items = tree->GetTreeWindow();
    const HUD_SIZE window = GetSize();
    const HUDFontStyle* font = GetHUDRes()->GetFontStyle(kFontLink);
    // Without the link font the margin for it is simply 0.
    const int32_t fontSize = font && font->font ? font->font->GetSize() : 0;
    for (int32_t i = 0; i < tree->GetItemCount(); ++i) {
        CHUDTreeViewItem* item = tree->GetItem(i);
        if (!item)
            continue;
        HUD_POSITION at;
        items->GetItemPos(at, item);
        // Titles wrap, so their height is measured again for the new width: a window of 250, an
        // item at 20 and a font of 12 leave 250 - 20 - 12 - 3 = 215.
        if (auto* title = dynamic_cast<CHUDRichLabel*>(item->GetContentWindow()))
            title->SetSize(title->MeasureContent(window.width - at.x - fontSize - kActivityTrackTitleMargin));
        for (CHUDTreeViewItem* child : item->GetChildren())
            if (auto* line = dynamic_cast<CHUDLabel*>(child->GetContentWindow()))
                line->SetSize(HUD_SIZE(window.width - at.x - kActivityTrackLineMargin, line->GetTextExtent().height));
    }
    // The tree gets the height below the top button. OnInitDialog finds that button before the
    // tree, so a bound tree means a bound button.
    tree->SetSize(HUD_SIZE(window.width, window.height - m_ui.m_pBtnTop->GetSize().height));
}

const DlgActivityTrack::TrackedActivity* DlgActivityTrack::FindRecord(int32_t key) const
{
    for (const TrackedActivity& record : m_Records)
        if (record.key == key)
            return &record;
    // A found record's address is good only until m_Records next changes; callers use it at once
    // and do not store it.
    return nullptr;
}

CHUDRichLabel* DlgActivityTrack::FindTitleLabel(int32_t key) const
{
    for (const auto& [label, mode] : m_JoinModes)
        if (label->GetID() == key)
            return label;
    return nullptr;
}

void DlgActivityTrack::OnTitleEvent(int32_t key) { Join(key); }

void DlgActivityTrack::Join(int32_t key)
{
    const TrackedActivity* record = FindRecord(key);
    CHUDRichLabel* label = FindTitleLabel(key);
    if (!record || !label)
        return;
    int32_t mode = kJoinNone;
    // The mode is taken from when the row was built, so the click does what the row offered.
    for (const auto& [title, joinMode] : m_JoinModes)
        if (title == label)
            mode = joinMode;
    if (mode == kJoinDirect) {
        CShellRequest(INLMSG_ACTIVITY_ENROLL).U32(record->entry.nActId).ToServer(0);
        return;
    }
    if (mode != kJoinTeleport)
        return;
    const CHAR_DATA* player = ActivityTrackPlayer();
    // A fighting player is told why nothing happens; a full activity is passed over without a
    // message.
    if (player && player->GetFightingState() == 1u) {
        CSystemMessage::GetInstance()->ShowById(kFightingMessage);
        return;
    }
    if (ActivityTrackFull(record->entry))
        return;
    // The box's callbacks capture nothing and receive just the owner window, so the id travels in
    // this member. It is a copy, so a Reload while the box is open does not disturb it.
    m_nPendingActivity = record->entry.nActId;
    m_pPendingBox = ShowMessageBoxOKCancel(
        this,
        [](CHUDWindow* owner, TKyvMessageBox*) {
            auto* self = static_cast<DlgActivityTrack*>(owner);
            // 0 means nothing is pending. Clearing the id after sending keeps a second call from
            // enrolling again.
            if (self->m_nPendingActivity != 0)
                CShellRequest(INLMSG_ACTIVITY_ENROLL).U32(self->m_nPendingActivity).ToServer(0);
            self->m_nPendingActivity = 0;
        },
        [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<DlgActivityTrack*>(owner)->m_nPendingActivity = 0; },
        GetEmptyHUDText(), GetHUDString("IDS_DLGDAILYASSISTANT_HIT_JOIN_FMT"),
        GetWindowManager()->FindScreen(kScreenWorld));
    // Closing the box drops both the pointer and the id, so neither outlives it.
    if (m_pPendingBox)
        m_pPendingBox->SetCloseHandler(this, [](CHUDWindow* owner, TKyvMessageBox*) {
            auto* self = static_cast<DlgActivityTrack*>(owner);
            self->m_pPendingBox = nullptr;
            self->m_nPendingActivity = 0;
        });
}

uint32_t DlgActivityTrack::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Records and rows go together, so no row is left whose key finds nothing.
        m_Records.clear();
        DeleteItems();
        return 1;
    case INLMSG_CHAR_DATA:
    case CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel)):
        ApplyVisibility();
        return 1;
    case INLMSG_ACTIVITY_NOTIFY:
    case INLMSG_ACTIVITY_STATE_UPDATE:
    case INLMSG_NOTIFY_GUILD_ACT_LIST:
        // Any change to either list rebuilds everything; rows are not patched one by one.
        Reload();
        return 1;
    case INLMSG_ACTIVITY_ENROLL_REPONSE: {
        // A short payload names no activity.
        if (!reader || reader->Size() < reader->Tell() + 64)
            return 1;
        // The id comes first and the result second, 32 bits each, which is the 64 bits tested
        // above.
        const uint32_t activityId = reader->ReadBits(32);
        const uint32_t result = reader->ReadBits(32);
        if (result != uint32_t(kActivityTrackResultFull))
            return 1;
        // The loop does not stop at the first match, because the player's and the guild's record
        // can share the id.
        for (const TrackedActivity& record : m_Records)
            if (record.entry.nActId == activityId)
                UpdateJoinButton(record, FindTitleLabel(record.key));
        return 1;
    }
    default:
        return 1;
    }
}
