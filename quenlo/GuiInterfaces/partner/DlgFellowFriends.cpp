/*
 * Fills a paged list with the player and the friends whose partner data is known, showing level,
 * name, partner status and furnace activity. RebuildMembers picks the character ids, RefreshRows
 * sorts a copy of them and builds the rows of the current page, and GetSummary merges the two
 * sources the sorting and icons draw on. Server messages drive this through OnEvent: some rebuild
 * the ids, others just redraw. The page number and the selected id outlive a redraw. The window
 * moves together with the partner window and passes a selected row on to the refining panels.
 */
#include "DlgFellowFriends.h"

#include <string>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DAOPartner.h"
#include "DAORefine.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DirectMallPanels.h"
#include "DlgFellow.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "PlayerStatus.h"
#include "PnlFellowRefining.h"
#include "PnlFellowRefiningCnt.h"
#include "PnlFellowRefiningPet.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kFriendsEventClick = 107;
constexpr int32_t kFriendsEventRow = 119;
constexpr uint32_t kFriendsCellAlign = 0x808;
constexpr int32_t kFriendsEmptyIcon = 2220;
constexpr uint32_t kFriendsRelationPartner = 0x2;

// The constructor registers these ids and the destructor drops them from the same table. Each has
// a case in OnEvent, and an id added here needs one too.
const uint32_t kFriendsEvents[] = {
    INLMSG_S2C_PLAYER_LOGOUT,        INLMSG_NOTIFY_RELATION_REMOVE,         INLMSG_NOTIFY_CHAR_RELATION,
    INLMSG_NOTIFY_CHAR_STATUS,       INLMSG_S2C_REFINE_FURNACE_NOTIFY,      INLMSG_S2C_REFINE_REFINE_STATE_UPDATE,
    INLMSG_S2C_REFINE_PRODUCT_NOTIFY, INLMSG_O2C_PARTNER_UPDATE,            INLMSG_FRIEND_PARTNER_BRIEF,
};

uint32_t FriendsPlayerId()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
}

const BuddyInfoEntry* FriendsBuddy(uint32_t charId)
{
    return g_pSocialitySpec ? g_pSocialitySpec->FindBuddy(charId) : nullptr;
}

const PartnerRecord* FriendsDetail(uint32_t charId)
{
    return g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(charId) : nullptr;
}

const FriendPartnerBrief* FriendsBrief(uint32_t charId)
{
    return g_pDaoFellow ? g_pDaoFellow->GetFriendPartnerBrief(charId) : nullptr;
}

// The false flag reads the text in the local code page, unlike the player's own name in
// RefreshRows, which is converted as UTF-8.
std::u16string FriendsWide(const std::string& text)
{
    std::u16string wide;
    MultiByteToWide(text.c_str(), wide, false);
    return wide;
}

// Whether a goes before b: the higher partner level first, then the buddy
// names in the user's order. An id without summary or buddy record goes
// neither before nor after anything.
bool FriendsLess(uint32_t a, uint32_t b)
{
    FellowSummary first, second;
    if (!DlgFellowFriends::GetSummary(a, first) || !DlgFellowFriends::GetSummary(b, second))
        return false;
    // Level 30 goes before level 20; names matter only between equal levels.
    if (first.nLevel != second.nLevel)
        return first.nLevel > second.nLevel;
    const BuddyInfoEntry* buddyA = FriendsBuddy(a);
    const BuddyInfoEntry* buddyB = FriendsBuddy(b);
    if (!buddyA || !buddyB)
        return false;
    const std::string nameA(BuddyName(*buddyA));
    const std::string nameB(BuddyName(*buddyB));
    return CompareTextA(nameA.c_str(), nameB.c_str()) == 0;
}

// Sorts the half-open range from..to; scratch must be at least as long as ids. FriendsLess is no
// strict weak ordering, which std::sort requires: an id without a summary ties with both a level
// 30 and a level 20 partner, though those two are ordered. This merge stays in bounds and ends
// whatever the comparison answers.
void FriendsMergeSort(std::vector<uint32_t>& ids, std::vector<uint32_t>& scratch, size_t from, size_t to)
{
    if (to - from < 2)
        return;
    // Five ids split into 0..2 and 2..5; halving the distance instead of the sum avoids overflow.
    const size_t middle = from + (to - from) / 2;
    FriendsMergeSort(ids, scratch, from, middle);
    FriendsMergeSort(ids, scratch, middle, to);
    size_t left = from, right = middle, out = from;
    // The right one goes first only when it is strictly before the left one,
    // so equal and incomparable ids keep their order.
    while (left < middle && right < to)
        scratch[out++] = FriendsLess(ids[right], ids[left]) ? ids[right++] : ids[left++];
    // One of the halves is used up by now, so at most one of these two loops copies anything.
    while (left < middle)
        scratch[out++] = ids[left++];
    while (right < to)
        scratch[out++] = ids[right++];
    // Copied back because the calling level merges from ids, not from scratch.
    for (size_t i = from; i < to; ++i)
        ids[i] = scratch[i];
}

// The icon style of a summary value, 0 for a hidden picture.
int32_t FriendsStatusIcon(int32_t status)
{
    if (status == 0)
        return 0;
    // Values 1 to 4 give styles 2221 to 2224; a value such as 5 or -1 falls back to the empty
    // icon.
    return status >= 1 && status <= 4 ? 2220 + status : kFriendsEmptyIcon;
}

// Takes the values of GetFurnaceActivity: 0 hides the picture, 1 is a furnace at work and 2 a
// finished one. A brief from the server can carry other numbers, which show the empty icon.
int32_t FriendsFurnaceIcon(int32_t activity)
{
    switch (activity) {
    case 0:
        return 0;
    case 1:
        return 2227;
    case 2:
        return 2228;
    default:
        return kFriendsEmptyIcon;
    }
}

void FriendsSetIcon(CHUDWindow* cell, int32_t style)
{
    auto* picture = dynamic_cast<CHUDPicture*>(cell);
    if (!picture)
        return;
    // Style 0, missing resources and an unknown style all end in a hidden picture, so a stale icon
    // is never left showing.
    const HUDBGStyle* look = style && GetHUDRes() ? GetHUDRes()->GetBGStyle(style) : nullptr;
    if (!look) {
        picture->Show(false);
        return;
    }
    picture->SetBGStyle(look);
    picture->Show(true);
}

bool FriendsReadU32(IMessageReader* reader, uint32_t& out)
{
    // Size and Tell count bits, so a full 32 must remain. On failure out keeps its old value.
    if (!reader || reader->Size() - reader->Tell() < 32)
        return false;
    out = reader->ReadBits(32);
    return true;
}

// Nothing changes locally at this point; the list is rebuilt when INLMSG_FRIEND_PARTNER_BRIEF
// reaches OnEvent.
void SendFriendsBriefRequest()
{
    CShellRequest(INLMSG_C2S_REQUEST_FRIEND_PARTNER_BRIEF).ToServer(0);
}

} // namespace

DlgFellowFriends::DlgFellowFriends() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgFellowFriends, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kFriendsEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgFellowFriends::OnEvent));
    // Times the pause of the refresh button. The window owns the timer; it is listed here and
    // started in Refresh.
    m_pRefreshTimer = new CTimer(NewTimerCallback(this, &DlgFellowFriends::OnRefreshTimer), kRefreshCooldownMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pRefreshTimer);
}

DlgFellowFriends::~DlgFellowFriends()
{
    if (g_pDlgFellowFriends == this)
        g_pDlgFellowFriends = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kFriendsEvents)
            events->Unregister(eventId, this);
    // Taken off the list before it is deleted, or the list would keep a dangling pointer whose
    // callback leads to this window.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pRefreshTimer);
    delete m_pRefreshTimer;
}

// Every control is required. The first one missing or of the wrong type is logged and fails the
// dialog before any handler is attached.
int DlgFellowFriends::OnInitDialog()
{
    const char* const kFile = "GuiInterfaces\\DlgFellowFriends";
    m_pLstv = dynamic_cast<CHUDListView*>(FindChildByName("DlgFellow_List_Lstv"));
    if (!m_pLstv) {
        LogLoadControlFailed("m_pLstv", kFile, __LINE__);
        return 0;
    }
    m_pBtnNextPage = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_List_BtnPageDown"));
    if (!m_pBtnNextPage) {
        LogLoadControlFailed("m_pBtnNextPage", kFile, __LINE__);
        return 0;
    }
    m_pBtnPrevPage = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_List_BtnPageUp"));
    if (!m_pBtnPrevPage) {
        LogLoadControlFailed("m_pBtnPrevPage", kFile, __LINE__);
        return 0;
    }
    m_pLblPage = dynamic_cast<CHUDLabel*>(FindChildByName("DlgFellow_List_LblPage"));
    if (!m_pLblPage) {
        LogLoadControlFailed("m_pLblPage", kFile, __LINE__);
        return 0;
    }
    m_pBtnRefresh = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_List_BtnRefresh"));
    if (!m_pBtnRefresh) {
        LogLoadControlFailed("m_pBtnRefresh", kFile, __LINE__);
        return 0;
    }
    m_pLstv->AddEventHandler(this, kFriendsEventRow, [this](CHUDMessage*) { OnRowSelected(); });
    // Moves on only if members remain past the current page: were a page 10 rows, 10 members would
    // allow no second page and 11 would.
    m_pBtnNextPage->AddEventHandler(this, kFriendsEventClick, [this](CHUDMessage*) {
        if ((m_nPage + 1) * kRowsPerPage < int32_t(m_MemberIds.size()))
            SetPage(m_nPage + 1);
    });
    m_pBtnPrevPage->AddEventHandler(this, kFriendsEventClick, [this](CHUDMessage*) {
        if (m_nPage > 0)
            SetPage(m_nPage - 1);
    });
    m_pBtnRefresh->AddEventHandler(this, kFriendsEventClick, [this](CHUDMessage*) { Refresh(); });
    return 1;
}

void DlgFellowFriends::OnShow()
{
    // Placed before the base class shows it, so the list does not appear at its old position
    // first.
    if (g_pDlgFellow)
        SetPos(HUD_POSITION(g_pDlgFellow->GetPos().x + g_pDlgFellow->GetSize().width, g_pDlgFellow->GetPos().y));
    CHUDDialog::OnShow();
    // Paired with the removal in OnHide, so the status lasts as long as the window is shown.
    AddPlayerStatus(kPlayerStatus);
    SendFriendsBriefRequest();
}

void DlgFellowFriends::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
}

void DlgFellowFriends::SetPos(const HUD_POSITION& position)
{
    CHUDDialog::SetPos(position);
    // Dragged by the player: the partner window stays joined on the left.
    if (!m_bFollowing && IsLButtonPressed() && g_pDlgFellow && g_pDlgFellow->IsVisible()) {
        // Moving the partner window runs its own SetPos, which may dock this list again while the
        // button is down; the flag keeps that call from moving the partner window once more. With
        // the list at x 400 and a partner window 300 wide, the partner window goes to x 100, whose
        // docking point is 400 again.
        m_bFollowing = true;
        g_pDlgFellow->SetPos(HUD_POSITION(position.x - g_pDlgFellow->GetSize().width, position.y));
        // The partner window's side panel stays docked to it.
        if (g_pDirectMallPanels)
            g_pDirectMallPanels->FollowDialog(g_pDlgFellow);
        m_bFollowing = false;
    }
}

void DlgFellowFriends::OnLButtonDown(CHUDMouseMessage* message)
{
    if (g_pDlgFellow) {
        g_pDlgFellow->SetFocus(true);
        if (CHUDScreen* screen = GetScreen())
            screen->BringToFront(g_pDlgFellow);
    }
    CHUDDialog::OnLButtonDown(message);
}

void DlgFellowFriends::SelectCharacter(int32_t charId)
{
    // Stored before the list is looked at, so the choice survives a missing list or a row on
    // another page.
    m_nSelected = charId;
    if (!m_pLstv)
        return;
    // Searches column 0, where RefreshRows stores the character id as item data.
    CHUDLVItem* row = m_pLstv->FindItem(0, uint32_t(charId));
    m_pLstv->SetSelectedRow(row);
}

void DlgFellowFriends::SetPage(int32_t page)
{
    // Pages count from 0 while the label counts from 1. The range is not checked here; the two
    // page buttons test it before they call.
    m_nPage = page;
    if (m_pLblPage)
        m_pLblPage->SetCaption(FriendsWide(std::to_string(page + 1)));
    RefreshRows();
}

// The detailed record overrides the brief when both exist, since it is applied second. With
// neither, the result is false and out is left untouched.
bool DlgFellowFriends::GetSummary(uint32_t charId, FellowSummary& out)
{
    const FriendPartnerBrief* brief = FriendsBrief(charId);
    const PartnerRecord* detail = FriendsDetail(charId);
    if (!brief && !detail)
        return false;
    out = FellowSummary();
    if (brief) {
        out.nLevel = int32_t(brief->nLevel);
        out.nStatus = int32_t(brief->nStatus);
        out.nFurnace = int32_t(brief->nValue3);
    }
    if (detail) {
        out.nLevel = int32_t(detail->nLevel);
        out.nStatus = int32_t(detail->nStatus);
        // With a detailed record the furnace value is worked out from the refine states; the brief
        // brings its own ready-made value.
        out.nFurnace = GetFurnaceActivity(charId);
    }
    return true;
}

int32_t DlgFellowFriends::GetFurnaceActivity(uint32_t charId)
{
    std::vector<CRefineState>* states = g_pDaoFellowRefine ? g_pDaoFellowRefine->GetRefineState(charId) : nullptr;
    if (!states)
        return 0;
    // A finished furnace outranks a working one, so busy is only noted while the loop goes on: one
    // furnace in a work phase with flags set and a later finished one give 2, not 1.
    bool busy = false;
    for (const CRefineState& state : *states) {
        const uint32_t phase = state.GetState();
        // A work phase counts only with nonzero flags. A finished state counts at once for the
        // player, but for others only when a product is recorded.
        if (phase >= CRefineState::kPhase1 && phase <= CRefineState::kPhase3 && state.GetFlags() != 0)
            busy = true;
        else if (phase == CRefineState::kFinished &&
                 (charId == FriendsPlayerId() || g_pDaoFellowRefine->HasRefineProduct(charId)))
            return 2;
    }
    return busy ? 1 : 0;
}

void DlgFellowFriends::SortMembers(std::vector<uint32_t>& ids)
{
    std::vector<uint32_t> scratch(ids.size());
    FriendsMergeSort(ids, scratch, 0, ids.size());
}

void DlgFellowFriends::RebuildMembers()
{
    // Emptied first, so without player data the list ends up empty instead of keeping old ids.
    m_MemberIds.clear();
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!player)
        return;
    m_MemberIds.push_back(FriendsPlayerId());
    if (!g_pSocialitySpec)
        return;
    // A friend needs both the partner flag and a brief, so friends appear only once their brief
    // has arrived.
    for (const auto& [charId, relation] : g_pSocialitySpec->GetRelationMap())
        if ((relation.nFlags & kFriendsRelationPartner) && FriendsBrief(charId))
            m_MemberIds.push_back(charId);
}

void DlgFellowFriends::ClearRows()
{
    if (m_pLstv)
        m_pLstv->DeleteAllItems(true);
}

void DlgFellowFriends::RefreshRows()
{
    if (!m_pLstv)
        return;
    ClearRows();
    // Sorting a copy leaves m_MemberIds in the order it was built. Sorting comes before paging, so
    // the highest levels fill the first page.
    std::vector<uint32_t> sorted = m_MemberIds;
    SortMembers(sorted);
    const uint32_t playerId = FriendsPlayerId();
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    int32_t rowId = 0;
    const size_t first = size_t(m_nPage) * kRowsPerPage;
    // An id whose data is missing is skipped without taking one from the next page, so a page can
    // come out shorter.
    for (size_t i = first; i < sorted.size() && i < first + kRowsPerPage; ++i) {
        const uint32_t charId = sorted[i];
        int32_t level = 0;
        std::u16string name;
        if (charId == playerId) {
            // The player is not looked up as a buddy: level and name come from the own partner
            // record and character data, and without both there is no row.
            const PartnerRecord* detail = FriendsDetail(charId);
            if (!detail || !player)
                continue;
            level = int32_t(detail->nLevel);
            // The character record keeps its name in UTF-8.
            MultiByteToWide(property_words::Text(player->szName).c_str(), name, true);
        } else {
            const BuddyInfoEntry* buddy = FriendsBuddy(charId);
            if (!buddy)
                continue;
            const FriendPartnerBrief* brief = FriendsBrief(charId);
            const PartnerRecord* detail = FriendsDetail(charId);
            if (brief)
                level = int32_t(brief->nLevel);
            else if (detail)
                level = int32_t(detail->nLevel);
            else
                continue;
            name = FriendsWide(std::string(BuddyName(*buddy)));
        }
        // Counted apart from i so that row numbers have no gaps: if the second of three ids is
        // skipped, the others become rows 0 and 1.
        const int32_t row = rowId++;
        // The character id travels as the data of the column 0 item; the icon pass,
        // SelectCharacter and OnRowSelected all read it from there.
        m_pLstv->InsertItem(row, 0, m_pLstv->CreateCellLabel(0, FriendsWide(std::to_string(level)), kFriendsCellAlign),
                            0, charId);
        m_pLstv->InsertItem(row, 1, m_pLstv->CreateCellLabel(1, name, kFriendsCellAlign), 0, 0);
        // Both icon cells start with the empty icon, which stays if the pass below finds no
        // summary for the row.
        m_pLstv->InsertItem(row, 2, m_pLstv->CreateCellPicture(kFriendsEmptyIcon), 0, 0);
        m_pLstv->InsertItem(row, 3, m_pLstv->CreateCellPicture(kFriendsEmptyIcon), 0, 0);
    }
    m_pBtnPrevPage->Enable(true);
    m_pBtnNextPage->Enable(true);
    if (m_nPage == 0)
        m_pBtnPrevPage->Enable(false);
    // Uses the same bound as the next button's handler, counted in members rather than in rows
    // shown.
    if ((m_nPage + 1) * kRowsPerPage >= int32_t(m_MemberIds.size()))
        m_pBtnNextPage->Enable(false);
    for (int32_t row = 0; row < rowId; ++row) {
        CHUDLVItem* head = m_pLstv->GetItem(row, 0);
        FellowSummary summary;
        if (!head || !GetSummary(head->GetData(), summary))
            continue;
        if (CHUDLVItem* cell = m_pLstv->GetItem(row, 2))
            FriendsSetIcon(cell->GetWindow(), FriendsStatusIcon(summary.nStatus));
        if (CHUDLVItem* cell = m_pLstv->GetItem(row, 3))
            FriendsSetIcon(cell->GetWindow(), FriendsFurnaceIcon(summary.nFurnace));
    }
    // The rows were made anew, so the remembered character has to be selected again.
    SelectCharacter(m_nSelected);
}

void DlgFellowFriends::Refresh()
{
    if (!m_pBtnRefresh)
        return;
    // The button stays disabled until OnRefreshTimer enables it, which spaces out the requests a
    // player can send by clicking.
    m_pBtnRefresh->Enable(false);
    m_pRefreshTimer->Start(true);
    SendFriendsBriefRequest();
}

void DlgFellowFriends::OnRefreshTimer(CTimer*)
{
    if (m_pBtnRefresh)
        m_pBtnRefresh->Enable(true);
}

void DlgFellowFriends::OnRowSelected()
{
    CHUDLVItem* row = m_pLstv ? m_pLstv->GetSelectedRow() : nullptr;
    // A row without a name item is not treated as a character.
    if (!row || !m_pLstv->GetItem(row->GetRowID(), 1))
        return;
    m_nSelected = int32_t(row->GetData());
    const uint32_t charId = row->GetData();
    // The refining panels switch only while they can be seen; the visit request below goes out
    // either way.
    if (g_pDlgFellow && g_pDlgFellow->IsVisible() && g_pPnlFellowRefining && g_pPnlFellowRefining->IsVisible()) {
        g_pPnlFellowRefining->ShowCharacter(int32_t(charId));
        if (g_pPnlFellowRefiningPet)
            g_pPnlFellowRefiningPet->ShowCharacter(charId);
    }
    CShellRequest(INLMSG_C2S_FRIEND_VISIT_REQUEST).U32(charId).ToServer(0);
}

uint32_t DlgFellowFriends::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Page, rows and ids are dropped together, so nothing of this character shows after the
        // next login.
        m_nPage = 0;
        ClearRows();
        m_MemberIds.clear();
        m_MemberIds.shrink_to_fit();
        return 1;
    case INLMSG_NOTIFY_RELATION_REMOVE: {
        uint32_t flags = 0;
        // The message must still hold 96 bits: 64 that are skipped and 32 of relation flags. A
        // shorter one counts as handled but changes nothing.
        if (!reader || reader->Size() - reader->Tell() < 96)
            return 1;
        reader->ReadBits64(64);
        if (FriendsReadU32(reader, flags) && (flags & kFriendsRelationPartner))
            RefreshRows();
        return 1;
    }
    case INLMSG_NOTIFY_CHAR_RELATION:
    case INLMSG_NOTIFY_CHAR_STATUS:
    case INLMSG_S2C_REFINE_FURNACE_NOTIFY:
    case INLMSG_S2C_REFINE_REFINE_STATE_UPDATE:
    case INLMSG_S2C_REFINE_PRODUCT_NOTIFY:
        // These messages redraw from the ids already held; they do not change who is in the list.
        RefreshRows();
        return 1;
    case INLMSG_O2C_PARTNER_UPDATE:
    case INLMSG_FRIEND_PARTNER_BRIEF:
        // Must run before RefreshRows, which takes its ids from the list built here.
        RebuildMembers();
        RefreshRows();
        return 1;
    default:
        return 0;
    }
}
