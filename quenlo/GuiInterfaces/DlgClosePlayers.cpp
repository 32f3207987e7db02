/*
 * Lists players near the local player, one page at a time, and runs actions on the selected one.
 * RequestList asks the server; the answer reaches OnListAnswer, which rebuilds m_Rows from ids and
 * the character data the client holds, sorts the rows by distance and redraws page 0. The row ids
 * in the list view are indices into m_Rows, so a change to its contents or order has to be
 * followed by ShowPage. Buttons and context menu share DoMenuAction, which finds its player
 * through GetSelectedRow. The data layer callbacks are registered in the constructor, before
 * OnInitDialog binds the controls, so several methods test control pointers for null.
 */
#include "DlgClosePlayers.h"

#include "ChatMgr.h"

#include <algorithm>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPlayerHint.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "ListSortOrders.h"
#include "PlayerController.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

// Event numbers of the controls; for the header click, word 0 of the message is the id of the
// header.
constexpr int32_t kNearbyEventClick = 107;
constexpr int32_t kNearbyEventRowSelected = 117;
constexpr int32_t kNearbyEventHeaderClick = 121;
constexpr uint32_t kNearbyCellFormat = 0x908;
// Has to agree with the size of m_bDescending, the orders in NearbyPlayerOrders and the columns 0
// to 5 that ShowPage fills.
constexpr int32_t kNearbyColumns = 6;
constexpr uint32_t kNearbyQuestRed = 0xFFFF0000u;
constexpr uint32_t kNearbyQuestYellow = 0xFFFFFF00u;
constexpr int32_t kNearbyQuestFontStyle = 10000;
// The answer's count is bounded by what the message can hold (64 bits an
// entry), so a forged count allocates nothing.
constexpr uint32_t kNearbyEntryBits = 64;

// Converts a fixed-size character field. strnlen stops at the field's size, so a field filled to
// its last byte without a terminator is not read past its end; the std::string copy then supplies
// the terminator.
std::u16string NearbyWideField(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

// The squared horizontal distance of the row's player from the point; false
// when the player is not in view.
bool HorizontalDistance(const ClosePlayerRow& row, const LTVector& reference, float& distance)
{
    // Looked up by id on every call, since a player may leave view between the answer and a later
    // sort.
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayer(row.nCharId) : nullptr;
    if (!player)
        return false;
    LTVector position;
    player->GetPosition(position);
    // Height is left out and no root is taken: offsets of 3 and 4 give 25, which orders distances
    // just as 5 would.
    const float dx = position.x - reference.x, dz = position.z - reference.z;
    distance = dx * dx + dz * dz;
    return true;
}

} // namespace

std::u16string FormatHUDString(const char* key, int32_t value)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), value);
    return text;
}

std::u16string FormatHUDString(const char* key, uint32_t value)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), value);
    return text;
}

DlgClosePlayers::DlgClosePlayers() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgClosePlayers, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_NTFY_CLOSE_PLAYER, NewDatalayerCallback(this, &DlgClosePlayers::OnListAnswer));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgClosePlayers::OnPlayerLogout));
}

DlgClosePlayers::~DlgClosePlayers()
{
    // Cleared only while it still points here, so another instance that has taken the global keeps
    // it.
    if (g_pDlgClosePlayers == this)
        g_pDlgClosePlayers = nullptr;
    // The callbacks point at this dialog and must go with it, or a later message would call into a
    // destroyed object.
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_NTFY_CLOSE_PLAYER, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
    // Null unless Refresh has run. The timer leaves the list before it is deleted, so the list
    // keeps no dangling pointer.
    if (m_pRefreshTimer) {
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pRefreshTimer);
        delete m_pRefreshTimer;
    }
    // The list view must let go of the menu before the menu is deleted below.
    if (m_pLstv)
        m_pLstv->SetContextMenu(nullptr);
    delete m_pMenu;
}

// Binds the controls, then attaches the handlers. dynamic_cast gives null for a missing name and
// for a control of another type alike; either one ends the setup with 0 before a handler is
// attached.
int DlgClosePlayers::OnInitDialog()
{
    m_pLstv = dynamic_cast<CHUDListView*>(GetChildByName("DlgClosePlayers_Lstv"));
    m_pBtnTeam = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnTeam"));
    m_pBtnWatch = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnWatch"));
    m_pBtnChat = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnChat"));
    m_pBtnFriend = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnFriend"));
    m_pBtnNext = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnNext"));
    m_pBtnPrev = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnPrev"));
    m_pBtnRe = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnRe"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgClosePlayers_BtnClose"));
    m_pLbl = dynamic_cast<CHUDLabel*>(GetChildByName("DlgClosePlayers_Lbl"));
    m_pPicClose = dynamic_cast<CHUDPicture*>(GetChildByName("DlgClosePlayers_PicClose"));
    m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgClosePlayers_Rbl"));
    // Two entries share a source line, so the logged line number alone does not tell which control
    // failed; the member name does.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pLstv, "m_ui.m_pLstv", __LINE__},         {m_pBtnTeam, "m_ui.m_pBtnTeam", __LINE__},
                 {m_pBtnWatch, "m_ui.m_pBtnWatch", __LINE__},   {m_pBtnChat, "m_ui.m_pBtnChat", __LINE__},
                 {m_pBtnFriend, "m_ui.m_pBtnFriend", __LINE__}, {m_pBtnNext, "m_ui.m_pBtnNext", __LINE__},
                 {m_pBtnPrev, "m_ui.m_pBtnPrev", __LINE__},     {m_pBtnRe, "m_ui.m_pBtnRe", __LINE__},
                 {m_pBtnClose, "m_ui.m_pBtnClose", __LINE__},   {m_pLbl, "m_ui.m_pLbl", __LINE__},
                 {m_pPicClose, "m_ui.m_pPicClose", __LINE__},   {m_pRbl, "m_ui.m_pRbl", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgClosePlayers", bind.line);
            return 0;
        }
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuClosePlayers.xml");
    // The menu is optional: without it the buttons still offer the same actions.
    if (m_pMenu) {
        m_pLstv->SetContextMenu(m_pMenu);
        m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
            // Word 1 carries the chosen item's code, so the codes in the menu's layout must match
            // EMenuAction.
            DoMenuAction(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
        });
    }
    const struct {
        CHUDButton* button;
        int32_t action;
    } actions[] = {{m_pBtnChat, kWhisper}, {m_pBtnTeam, kTeamInvite}, {m_pBtnFriend, kAddFriend},
                   {m_pBtnWatch, kViewPlayer}};
    for (const auto& action : actions) {
        // Copied into a local that the lambda captures by value, because the handler runs long
        // after this loop and its table are gone.
        const int32_t code = action.action;
        action.button->AddEventHandler(this, kNearbyEventClick, [this, code](CHUDMessage*) { DoMenuAction(code); });
    }
    // Stepping past either end is harmless here, as ShowPage clamps the page.
    m_pBtnNext->AddEventHandler(this, kNearbyEventClick, [this](CHUDMessage*) { ShowPage(m_nPage + 1); });
    m_pBtnPrev->AddEventHandler(this, kNearbyEventClick, [this](CHUDMessage*) { ShowPage(m_nPage - 1); });
    m_pBtnRe->AddEventHandler(this, kNearbyEventClick, [this](CHUDMessage*) { Refresh(); });
    m_pBtnClose->AddEventHandler(this, kNearbyEventClick, [this](CHUDMessage*) { Show(false); });
    // Counterpart of ShowPage, which disables the action buttons on each redraw.
    m_pLstv->AddEventHandler(this, kNearbyEventRowSelected, [this](CHUDMessage*) { EnableActions(true); });
    m_pLstv->AddEventHandler(this, kNearbyEventHeaderClick, [this](CHUDMessage* message) {
        SortByHeader(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
    });
    Show(false);
    return 1;
}

// Puts the plain caption back and hides the quest line, so a quest's text from an earlier showing
// does not stay.
void DlgClosePlayers::OnShow()
{
    CHUDDialog::OnShow();
    SetCaption(GetHUDString("IDS_DLGCLOSEPLAYERS_CAPTION"));
    if (m_pRbl)
        m_pRbl->Show(false);
    m_bSortByDistance = true;
}

void DlgClosePlayers::RequestList(int32_t value)
{
    // Only sends; the rows change when OnListAnswer runs. A value of -1 travels as 0xFFFFFFFF.
    CShellRequest(INLMSG_REQ_CLOSE_PLAYER).U32(uint32_t(value)).ToServer(0);
}

// Show comes first because OnShow resets the caption and hides the quest line that WriteQuestLine
// then fills. The id is kept so that Refresh can repeat the same request.
void DlgClosePlayers::ShowForQuest(int32_t questId)
{
    Show(true);
    WriteQuestLine(questId);
    RequestList(questId);
    m_nQuestId = questId;
}

void DlgClosePlayers::WriteQuestLine(int32_t questId)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295. An unknown quest
    // leaves caption and quest line as they are.
    const QuestData* quest =
        g_pDataTemplate && questId >= 0 ? g_pDataTemplate->GetQuestData(uint32_t(questId)) : nullptr;
    if (!quest || !m_pRbl)
        return;
    const std::u16string title = NearbyWideField(quest->szTitle, sizeof(quest->szTitle));
    // The caption takes the title unescaped; only the rich label's copy below goes through
    // XmlEscape, which works on narrow text and so needs the conversion there and back.
    SetCaption(title);
    // The title comes from the data tables: escaped before it joins markup.
    std::string escapedTitle;
    WideToMultiByte(title.c_str(), escapedTitle, true);
    XmlEscape(escapedTitle);
    std::u16string escapedWide;
    MultiByteToWide(escapedTitle.c_str(), escapedWide, true);
    CRichTextBuilder builder;
    builder.AppendWideString(GetHUDString("IDS_DLGCLOSEPLAYERS_QUEST_LBL_HEAD"), kNearbyQuestRed, kNearbyQuestFontStyle);
    builder.AppendWideString(escapedWide, kNearbyQuestYellow, kNearbyQuestFontStyle);
    builder.AppendWideString(GetHUDString("IDS_DLGCLOSEPLAYERS_QUEST_LBL_TAIL"), kNearbyQuestRed, kNearbyQuestFontStyle);
    // Without the clear, the new line would be added to the one of the previous quest.
    m_pRbl->Clear();
    m_pRbl->AppendContent(builder.TakeDocument());
    m_pRbl->Show(true);
}

bool DlgClosePlayers::IsNearer(const ClosePlayerRow& a, const ClosePlayerRow& b, const LTVector& reference)
{
    float da = 0.0f, db = 0.0f;
    const bool hasA = HorizontalDistance(a, reference, da);
    const bool hasB = HorizontalDistance(b, reference, db);
    // With one player absent, the present one comes first. With both absent the result is false in
    // either order, so they count as equal and the stable sort keeps their order.
    if (!hasA || !hasB)
        return hasA && !hasB;
    return da < db;
}

// The local position is read once, so all comparisons of one sort use the same reference point.
// Nothing is redrawn here; the caller follows with ShowPage.
void DlgClosePlayers::SortRows()
{
    const LTVector reference = CPlayerController::GetInstance()->GetPosition();
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [&reference](const ClosePlayerRow& a, const ClosePlayerRow& b) {
        return IsNearer(a, b, reference);
    });
}

void DlgClosePlayers::SortByHeader(int32_t headerId)
{
    // Header 5100 gives column 0 and 5103 column 3; ids outside 5100 to 5105 are ignored.
    const int32_t column = headerId - kFirstHeaderId;
    if (column < 0 || column >= kNearbyColumns)
        return;
    std::stable_sort(m_Rows.begin(), m_Rows.end(), NearbyPlayerOrders[column]);
    // Despite its name, the flag tells how the next click on the column sorts. The first click
    // finds false, keeps the ascending order and stores true; the second finds true, reverses the
    // rows and stores false.
    const bool wasDescending = m_bDescending[column];
    if (wasDescending)
        std::reverse(m_Rows.begin(), m_Rows.end());
    // Clearing all flags makes a column start ascending again once another one has been sorted in
    // between.
    std::fill(std::begin(m_bDescending), std::end(m_bDescending), false);
    m_bDescending[column] = !wasDescending;
    ShowPage(0);
}

CHUDButton* DlgClosePlayers::GetButton(const char* name) const
{
    // The const_cast is there because this method is const while the lookup is called on a
    // non-const dialog. The result is null when the name is missing or is not a button.
    return dynamic_cast<CHUDButton*>(const_cast<DlgClosePlayers*>(this)->GetChildByName(name));
}

int32_t DlgClosePlayers::GetPageCount() const
{
    // Rounds up: 0 rows give 0 pages, 13 give 25 / 13 = 1, and 14 give 26 / 13 = 2.
    return int32_t((m_Rows.size() + kRowsPerPage - 1) / kRowsPerPage);
}

void DlgClosePlayers::EnableActions(bool enable)
{
    // The buttons can still be null here, since a logout message may arrive before the controls
    // are bound.
    for (CHUDButton* button : {m_pBtnTeam, m_pBtnWatch, m_pBtnChat, m_pBtnFriend})
        if (button)
            button->Enable(enable);
}

void DlgClosePlayers::ShowPage(int32_t page)
{
    if (!m_pLstv)
        return;
    const int32_t pages = GetPageCount();
    // The lower bound is applied last: an empty list has pages - 1 = -1, which then becomes page
    // 0. With 30 rows, a request for page 3 ends at page 2, the last.
    page = std::max(0, std::min(page, pages - 1));
    m_nPage = page;
    m_pLstv->DeleteAllItems(true);
    for (int32_t i = 0; i < kRowsPerPage; ++i) {
        // Page 1 starts at entry 13 and runs to 25 at most. The entry, not the position on the
        // page, becomes the row id that GetSelectedRow reads back.
        const int32_t entry = page * kRowsPerPage + i;
        if (entry >= int32_t(m_Rows.size()))
            break;
        const ClosePlayerRow& row = m_Rows[size_t(entry)];
        m_pLstv->InsertItem(entry, 0, m_pLstv->CreateCellLabel(0, row.strName, kNearbyCellFormat), 0, uint32_t(entry));
        const int32_t profession = int32_t(row.nProfession);
        CHUDPicture* picture = m_pLstv->CreateCellPicture(GetProfessionMiniPictureId(profession));
        picture->SetTipsText(GetProfessionName(profession), false);
        m_pLstv->InsertItem(entry, 1, picture, 0, 0);
        m_pLstv->InsertItem(entry, 2,
                            m_pLstv->CreateCellLabel(2, FormatHUDString("IDS_INTVAL_FMT", int32_t(row.nAttack)),
                                                     kNearbyCellFormat),
                            0, 0);
        m_pLstv->InsertItem(entry, 3,
                            m_pLstv->CreateCellLabel(3, FormatHUDString("IDS_INTVAL_FMT", int32_t(row.nLevel)),
                                                     kNearbyCellFormat),
                            0, 0);
        // Kept as uint32_t to pick the unsigned overload of FormatHUDString; 0 shows the no-team
        // text instead of a number.
        const uint32_t team = row.nTeam;
        m_pLstv->InsertItem(entry, 4,
                            m_pLstv->CreateCellLabel(4,
                                                     team ? FormatHUDString("IDS_INTVAL_FMT", team)
                                                          : GetHUDString("IDS_DLGCLOSEPLAYERS_NOTEAM"),
                                                     kNearbyCellFormat),
                            0, 0);
        m_pLstv->InsertItem(entry, 5, m_pLstv->CreateCellLabel(5, row.strText, kNearbyCellFormat), 0, 0);
    }
    // The redraw removed the selected row, so the actions wait for a new selection.
    EnableActions(false);
    // Pages count from 0 inside and from 1 on screen; an empty list therefore shows 1.
    m_pLbl->SetCaption(FormatHUDString("IDS_INTVAL_FMT", page + 1));
    const bool any = pages > 0;
    m_pBtnPrev->Enable(any && page > 0);
    m_pBtnNext->Enable(any && page < pages - 1);
}

int32_t DlgClosePlayers::GetSelectedRow() const
{
    CHUDLVItem* row = m_pLstv ? m_pLstv->GetSelectedRow() : nullptr;
    if (!row)
        return -1;
    const int32_t entry = row->GetRowID();
    // m_Rows can be emptied while the view still shows old rows, so the id is checked against the
    // current size before it serves as an index.
    return entry >= 0 && entry < int32_t(m_Rows.size()) ? entry : -1;
}

void DlgClosePlayers::DoMenuAction(int32_t type)
{
    // Needed although the buttons are disabled without a selection, because EnableActions does not
    // touch the context menu.
    const int32_t selected = GetSelectedRow();
    if (selected < 0)
        return;
    std::string name;
    // The actions identify the player by name, not by nCharId. Codes outside EMenuAction, such as
    // 4, fall through to the default and do nothing.
    WideToMultiByte(m_Rows[size_t(selected)].strName.c_str(), name, true);
    switch (type) {
    case kWhisper:
        CChatMgr::GetInstance()->SetWhisperTarget(name.c_str(), true);
        break;
    case kTeamInvite:
        SendSocietyAction(1, name.c_str(), 0, "");
        break;
    case kAddFriend:
        SendSocietyAction(257, name.c_str(), 0, "");
        break;
    case kViewPlayer:
        RequestViewPlayer(name.c_str());
        break;
    default:
        break;
    }
}

// Asks again for the list last requested by ShowForQuest, or with -1 if there was none. The button
// stays disabled for the timer's 10000 ms, which spaces out the requests; the timer is created on
// first use and then reused.
void DlgClosePlayers::Refresh()
{
    if (!m_pRefreshTimer) {
        m_pRefreshTimer = new CTimer(NewTimerCallback(this, &DlgClosePlayers::OnRefreshTimer), kRefreshMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pRefreshTimer);
    }
    m_pRefreshTimer->Start(true);
    if (m_pBtnRe)
        m_pBtnRe->Enable(false);
    RequestList(m_nQuestId);
}

// Runs on time alone, so the button comes back even if the server sent no answer.
void DlgClosePlayers::OnRefreshTimer(CTimer*)
{
    if (m_pBtnRe)
        m_pBtnRe->Enable(true);
}

uint32_t DlgClosePlayers::OnListAnswer(uint32_t, IMessageReader* reader)
{
    // Each answer replaces the whole list; nothing is merged with earlier rows.
    m_Rows.clear();
    if (!reader)
        return 1;
    uint32_t count = uint32_t(reader->ReadBits(32));
    // Size is compared with Tell first because the subtraction is unsigned and would wrap. With
    // 200 bits left, a count of 1000 becomes 200 / 64 = 3.
    count = std::min(count, reader->Size() > reader->Tell() ? (reader->Size() - reader->Tell()) / kNearbyEntryBits : 0u);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t value = reader->ReadBits64(64);
        // The low 32 bits are the id, the high 32 the team: 0x0000000700000064 is player 100 in
        // team 7.
        const uint32_t id = uint32_t(value);
        const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayerCharData(id) : nullptr;
        // Players without character data on this client are skipped, so the list can be shorter
        // than the count.
        if (!record)
            continue;
        ClosePlayerRow row;
        row.nCharId = id;
        row.nTeam = uint32_t(value >> 32);
        row.nProfession = record->nRace;
        row.nLevel = record->nLevel;
        row.nAttack = record->nAttack;
        row.strName = NearbyWideField(record->szName, sizeof(record->szName));
        row.strText = NearbyWideField(record->szGangName, sizeof(record->szGangName));
        m_Rows.push_back(std::move(row));
    }
    // Has to precede ShowPage, which ties the row ids to the order of m_Rows.
    if (m_bSortByDistance)
        SortRows();
    ShowPage(0);
    return 1;
}

// Ignores the message's content and empties view and rows together, so no visible row refers to a
// removed entry. The quest id is kept.
uint32_t DlgClosePlayers::OnPlayerLogout(uint32_t, IMessageReader*)
{
    if (m_pLstv)
        m_pLstv->DeleteAllItems(true);
    m_Rows.clear();
    EnableActions(false);
    Show(false);
    return 1;
}
