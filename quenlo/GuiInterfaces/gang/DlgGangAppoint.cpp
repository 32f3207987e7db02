/*
 * Shows who holds which gang post and turns a pick in a combo box, or a call from the gang tab,
 * into an appointment or dismissal request once the player confirms it. The code does not alter
 * the member list itself: it waits for events, and Refresh rebuilds the combo boxes from that
 * list. The select handler leads to AssignPost, which may record a row in g_AppointRevert; the
 * closed handler leads to Revert, which puts that row back. Code that selects rows itself sets
 * m_bSelecting first, or the select handler would take it for the player's choice.
 */
#include "DlgGangAppoint.h"

#include <cstring>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GameActions.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDEditBox.h"
#include "HUDListItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ShellMessages.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kAppointSource = "DlgGangAppoint";
constexpr int32_t kAppointEventClick = 107;
constexpr int32_t kAppointEventClosed = 115;
constexpr int32_t kAppointEventSelect = 117;
constexpr int32_t kAppointKeyEnter = 13;
constexpr int32_t kAppointKeyEscape = 27;
constexpr uint32_t kAppointPostChanged = 801;
constexpr uint32_t kAppointEliteScience = 13;
constexpr uint32_t kAppointTitleBytes = 512;
constexpr int32_t kAppointSilver = 3;

// The constructor registers and the destructor unregisters from this one list, so the two stay
// matched. An event added here also needs a case in OnEvent, whose default answers 0.
const uint32_t kAppointEvents[] = {kAppointPostChanged,
                                   INLMSG_GANG_TITLE_CHANGE_SUCCESS,
                                   INLMSG_GANG_BUDDY_UPDATE,
                                   INLMSG_GANG_PLAYER_MEMBER_NOTIFY,
                                   INLMSG_GUILDSCIENCE_RESULT,
                                   INLMSG_S2C_PLAYER_LOGOUT,
                                   INLMSG_GANG_LEAVE,
                                   INLMSG_S2C_GUILD_TITLE_NAME_LIST,
                                   INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME};

// Indexed by post number, in the same order as kAppointComboMembers and GangPostTable. The
// ordinary posts are split: Member1 is post 0, while Member2 to Member4 are posts 15 to 17.
const char* const kAppointCombos[DlgGangAppoint::kPosts] = {
    "DlgGangAppoint_CbxMember1",   "DlgGangAppoint_CbxLeader",    "DlgGangAppoint_CbxVice",
    "DlgGangAppoint_CbxForger",    "DlgGangAppoint_CbxNeedleman", "DlgGangAppoint_CbxWorkman",
    "DlgGangAppoint_CbxChemist",   "DlgGangAppoint_CbxEssence1",  "DlgGangAppoint_CbxEssence2",
    "DlgGangAppoint_CbxEssence3",  "DlgGangAppoint_CbxEssence4",  "DlgGangAppoint_CbxEssence5",
    "DlgGangAppoint_CbxEssence6",  "DlgGangAppoint_CbxEssence7",  "DlgGangAppoint_CbxEssence8",
    "DlgGangAppoint_CbxMember2",   "DlgGangAppoint_CbxMember3",   "DlgGangAppoint_CbxMember4"};

const char* const kAppointComboMembers[DlgGangAppoint::kPosts] = {
    "m_ui.m_pCbxMember1",  "m_ui.m_pCbxLeader",   "m_ui.m_pCbxVice",     "m_ui.m_pCbxForger",
    "m_ui.m_pCbxNeedleman", "m_ui.m_pCbxWorkman", "m_ui.m_pCbxChemist",  "m_ui.m_pCbxEssence1",
    "m_ui.m_pCbxEssence2", "m_ui.m_pCbxEssence3", "m_ui.m_pCbxEssence4", "m_ui.m_pCbxEssence5",
    "m_ui.m_pCbxEssence6", "m_ui.m_pCbxEssence7", "m_ui.m_pCbxEssence8", "m_ui.m_pCbxMember2",
    "m_ui.m_pCbxMember3",  "m_ui.m_pCbxMember4"};

// The row each combo box returns to when a change is not carried out, by
// the member it names (a refill deletes the rows, and one may run while the
// question is up); emptied at every appointment attempt and whenever the
// combo boxes are refilled.
gangwindows::CComboRevert g_AppointRevert[DlgGangAppoint::kPosts];

void ClearAppointReverts()
{
    for (gangwindows::CComboRevert& revert : g_AppointRevert)
        revert = gangwindows::CComboRevert();
}

} // namespace

// Indexed by post, so a row's place must equal its nPost. The deputy column is 0 for posts 1 and
// 2, which keeps a deputy from changing the Leader and Vice boxes. The flags are a starting point:
// ApplyEliteRule overrides them for posts 7 to 14 and shuts 0, 15, 16 and 17 whatever stands here.
const GangPostRow DlgGangAppoint::GangPostTable[kPosts] = {
    {1, 1, 0, 0, &GuildLevelTemplate::iFeeLeader},
    {1, 0, 0, 1, &GuildLevelTemplate::iFeeLeader},
    {1, 0, 0, 2, &GuildLevelTemplate::iFeeViceLeader},
    {1, 1, 0, 3, &GuildLevelTemplate::iFeeCaptain1},
    {1, 1, 0, 4, &GuildLevelTemplate::iFeeCaptain2},
    {1, 1, 0, 5, &GuildLevelTemplate::iFeeCaptain3},
    {1, 1, 0, 6, &GuildLevelTemplate::iFeeCaptain4},
    {1, 1, 0, 7, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 8, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 9, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 10, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 11, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 12, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 13, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 14, &GuildLevelTemplate::iFeeElite},
    {1, 1, 0, 15, nullptr},
    {1, 1, 0, 16, nullptr},
    {1, 1, 0, 17, nullptr},
};

DlgGangAppoint::DlgGangAppoint(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    // Events are registered before OnInitDialog has bound the controls, hence the null checks in
    // Refresh, ApplyEliteRule and ShowTitles.
    ClaimWindowGlobal(g_pDlgGangAppoint, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kAppointEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangAppoint::OnEvent));
}

DlgGangAppoint::~DlgGangAppoint()
{
    // The reverts live at file level and would otherwise outlast the combo boxes they belong to.
    ClearAppointReverts();
    // Another instance may have taken over the global by now, and its pointer must stay.
    if (g_pDlgGangAppoint == this)
        g_pDlgGangAppoint = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kAppointEvents)
            events->Unregister(eventId, this);
}

// Binds the controls first and adds the handlers last, so a layout that lacks a control fails with
// 0 before a handler is installed.
int DlgGangAppoint::OnInitDialog()
{
    using gangwindows::Bind;
    for (int32_t post = 0; post < kPosts; ++post)
        if (!Bind(this, m_pCombos[post], kAppointCombos[post], kAppointComboMembers[post], kAppointSource, __LINE__))
            return 0;
    if (!Bind(this, m_pBtnHelp, "DlgGangAppoint_BtnHelp", "m_ui.m_pBtnHelp", kAppointSource, __LINE__) ||
        !Bind(this, m_pBtnClose, "DlgGangAppoint_BtnClose", "m_ui.m_pBtnClose", kAppointSource, __LINE__) ||
        !Bind(this, m_pBtnClose2, "DlgGangAppoint_BtnClose2", "m_ui.m_pBtnClose2", kAppointSource, __LINE__) ||
        !Bind(this, m_pBtnApplyLeader, "DlgGangAppoint_BtnApplyLeader", "m_ui.m_pBtnApplyLeader", kAppointSource,
              __LINE__))
        return 0;
    for (int32_t post = 0; post < kPosts; ++post) {
        // The title boxes are found by consecutive ids, not by name: post 0 is 40001 and post 17
        // is 40018, so the layout must number them in post order.
        m_pEdits[post] = dynamic_cast<CHUDEditBox*>(GetChildByID(kFirstTitleEditId + post));
        if (!m_pEdits[post]) {
            gangwindows::LogMissing("m_ui.m_pEditBoxTitle[nIndex]", kAppointSource, __LINE__);
            return 0;
        }
        m_pEdits[post]->SetMaxLength(kTitleLength);
    }
    if (!Bind(this, m_pBtnEnsureChange, "DlgGangAppoint_BtnEnsureChange", "m_ui.m_pBtnEnsureChange", kAppointSource,
              __LINE__))
        return 0;
    for (int32_t post = 0; post < kPosts; ++post) {
        // The message carries the newly chosen row as object 0 and the row selected before it as
        // object 1. Member id 0 tells AssignPost that the call comes from a combo box.
        m_pCombos[post]->AddEventHandler(this, kAppointEventSelect, [this, post](CHUDMessage* message) {
            if (m_bSelecting)
                return;
            auto* notify = static_cast<CHUDNotifyMessage*>(message);
            AssignPost(notify->GetObject<CHUDListItem>(0), notify->GetObject<CHUDListItem>(1), post, 0, this);
        });
        // A change that was not carried out is undone here, when the box reports that it closed,
        // and not inside AssignPost.
        m_pCombos[post]->AddEventHandler(this, kAppointEventClosed, [this, post](CHUDMessage*) { Revert(post); });
    }
    m_pBtnHelp->AddEventHandler(this, kAppointEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kAppointEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_pBtnClose2->AddEventHandler(this, kAppointEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_pBtnApplyLeader->AddEventHandler(this, kAppointEventClick, [this](CHUDMessage*) { ApplyForLeader(); });
    m_pBtnEnsureChange->AddEventHandler(this, kAppointEventClick, [this](CHUDMessage*) { SendTitleChanges(); });
    return 1;
}

void DlgGangAppoint::OnShow()
{
    Refresh();
}

// Enter drops the keyboard focus, so it leaves a title box without sending the text; Escape hides
// the window. Neither reaches the base class, while other keys and a null message do.
void DlgGangAppoint::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kAppointKeyEnter) {
        SetFocusWindow(nullptr);
        return;
    }
    if (message && message->m_Key == kAppointKeyEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// An index outside 0 to 17 skips m_Titles but is still looked up in the data tables. The result is
// empty when neither source has a name, and AssignPost stops on that.
std::u16string DlgGangAppoint::GetPostTitleName(int32_t post) const
{
    if (post >= 0 && post < kPosts && !m_Titles[size_t(post)].empty())
        return gangwindows::Wide(m_Titles[size_t(post)]);
    const GangPossieTemplate* possie = g_pDataTemplate ? g_pDataTemplate->GetGangPossie(uint32_t(post)) : nullptr;
    return possie ? gangwindows::Wide(possie->szName, sizeof(possie->szName)) : std::u16string();
}

bool DlgGangAppoint::IsOfficer() const
{
    return IsGangLeader() || IsGangDeputy();
}

// Opens as many elite boxes as m_nEliteCount allows, for the leader or deputy alone. With the
// default of 4, posts 7 to 10 open and 11 to 14 stay shut; a count above 8 opens no more than the
// eight boxes of the loop. It runs within Refresh and also by itself when a new count arrives.
void DlgGangAppoint::ApplyEliteRule()
{
    if (!m_pCombos[0])
        return;
    const bool officer = IsOfficer();
    for (int32_t post = kFirstElite; post < kFirstElite + 8; ++post)
        m_pCombos[post]->Enable(post < kFirstElite + m_nEliteCount && officer);
    // The boxes of the ordinary posts stay shut even for the leader, against the 1 they have in
    // GangPostTable.
    for (int32_t post : {0, 15, 16, 17})
        m_pCombos[post]->Enable(false);
}

// Rebuilds the window in the order rights, rows, titles. The old rows are deleted, so a list item
// pointer taken before a refresh must not be used after it.
void DlgGangAppoint::Refresh()
{
    if (!m_pCombos[0])
        return;
    const int column = IsGangLeader() ? 0 : IsGangDeputy() ? 1 : 2;
    for (int32_t post = 0; post < kPosts; ++post) {
        const GangPostRow& row = GangPostTable[post];
        const uint8_t flag = column == 0 ? row.byLeader : column == 1 ? row.byDeputy : row.byOthers;
        m_pCombos[post]->Enable(flag != 0);
    }
    ApplyEliteRule();

    ClearAppointReverts();
    // Selecting the post holders below would otherwise reach AssignPost and ask the player about
    // each of them.
    m_bSelecting = true;
    for (int32_t post = 0; post < kPosts; ++post) {
        CHUDComboBox* combo = m_pCombos[post];
        combo->ResetContent();
        // Post 1 gets no empty row, so its box can hand the leadership to someone but not vacate
        // it.
        if (IsOrdinaryPost(post))
            AddComboNoLimitItem(combo);
        else if (post != 1)
            AddComboNoneItem(combo);
    }
    // A member with an ordinary post becomes a candidate in all 18 boxes, unselected; a holder of
    // another post appears just in that post's box, selected. So a member at post 15 can be picked
    // for post 8, while one at post 7 has to be dismissed first.
    for (const BuddyInfoEntry* buddy : GetSortedGangMembers()) {
        const uint32_t memberPost = gangwindows::BuddyPost(*buddy);
        for (int32_t post = 0; post < kPosts; ++post) {
            CHUDComboBox* combo = m_pCombos[post];
            const bool ordinary = IsOrdinaryPost(int32_t(memberPost));
            if (!ordinary && memberPost != uint32_t(post))
                continue;
            CHUDListItem* item = AddComboItemForBuddy(combo, buddy);
            if (!item)
                continue;
            if (!ordinary)
                combo->SelectItem(item);
        }
    }
    m_bSelecting = false;

    const bool officer = IsOfficer();
    for (CHUDEditBox* edit : m_pEdits)
        edit->Enable(officer);
    m_pBtnEnsureChange->Enable(officer);
    for (int32_t post : {0, 15, 16, 17})
        m_pCombos[post]->Enable(false);
    ShowTitles();
}

void DlgGangAppoint::ShowTitles()
{
    for (int32_t post = 0; post < kPosts; ++post)
        if (m_pEdits[post])
            m_pEdits[post]->SetText(gangwindows::Wide(m_Titles[size_t(post)]));
}

// Works out whom the change concerns, asks the player, then sends action 520 with the member's
// name and the post; an empty name vacates the post. A member id, from the argument or from the
// chosen row, means an appointment, and 0 means dismissing the member of the previous row. Events
// may refill or hide the window while the question is up.
void DlgGangAppoint::AssignPost(CHUDListItem* chosen, CHUDListItem* previous, int32_t post, uint32_t memberId,
                                CHUDWindow* asker)
{
    // The gang tab's menus name the member and no items; without either
    // there is nothing to do.
    if ((!chosen && !previous && memberId == 0) || post < 0 || post >= kPosts || !asker)
        return;
    ClearAppointReverts();
    const bool fromCombo = memberId == 0;
    // Keeps the box on the chosen row while the question is open. The flag stops this selection
    // from entering AssignPost a second time.
    if (fromCombo && chosen && m_pCombos[post]) {
        m_bSelecting = true;
        m_pCombos[post]->SelectItem(chosen);
        m_bSelecting = false;
    }
    const std::u16string title = GetPostTitleName(post);
    if (title.empty())
        return;
    // A chosen row whose data is 0 names no member and so leads to the dismissal branch.
    const uint32_t member = memberId ? memberId : chosen ? chosen->GetData() : 0;
    int32_t current = -1;
    bool enough = true;
    std::u16string prompt;
    std::string memberName;
    if (member) {
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->FindBuddy(member) : nullptr;
        if (!buddy)
            return;
        // Only the menu path looks up the member's present post. A combo box offers ordinary
        // members besides the post's own holder, so there is no other special post to vacate
        // first.
        if (!fromCombo) {
            current = int32_t(gangwindows::BuddyPost(*buddy));
            if (current == post)
                return;
        }
        const GuildDataEntry* guild = gangwindows::Guild();
        if (!guild)
            return;
        const GuildLevelTemplate* level =
            g_pDataTemplate ? g_pDataTemplate->GetGuildLevelTemplate(int32_t(guild->nLevel)) : nullptr;
        // A null pFee, as for posts 15 to 17, or a missing level record counts as free, and a fee
        // below 1 picks the prompt without a cost.
        const int32_t fee = level && GangPostTable[post].pFee ? level->*(GangPostTable[post].pFee) : 0;
        // A fund equal to the fee is enough. A shortfall stops neither the question nor the
        // request: it marks a combo box to go back to its old row, and on the menu path it keeps
        // the member's present post from being vacated.
        enough = int64_t(guild->nFund) >= int64_t(fee);
        memberName = std::string(BuddyName(*buddy));
        const std::u16string name = gangwindows::Wide(memberName);
        prompt = fee < 1 ? gangwindows::Format("IDS_DLG_GANGAPPOINT_ASSIGN_PROMPT_FMT1", name, title)
                         : gangwindows::Format("IDS_DLG_GANGAPPOINT_ASSIGN_PROMPT_FMT", name, title,
                                               FormatCost(kAppointSilver, fee, 0));
    } else {
        // The member is looked up for the prompt alone. memberName stays empty, and that empty
        // name is what asks for the dismissal.
        const BuddyInfoEntry* buddy =
            previous && g_pSocialitySpec ? g_pSocialitySpec->FindBuddy(previous->GetData()) : nullptr;
        if (!buddy)
            return;
        prompt = gangwindows::Format("IDS_DLG_GANGAPPOINT_DISMISS_PROMPT_FMT",
                                     gangwindows::Wide(std::string(BuddyName(*buddy))), title);
    }
    // Taken before the question opens, because a refill in the meantime may delete the row that
    // previous points to.
    const gangwindows::CComboRevert revert(previous);
    CHUDBoxOwner owner(asker);
    const int32_t result = CHUDMessageBox::Show(prompt, u"", kHUDMessageBoxOK | kHUDMessageBoxCancel);
    if ((!enough && fromCombo) || result != kHUDMessageBoxOK)
        g_AppointRevert[post] = revert;
    // An OK counts only while the asking window is still shown. From here on the code uses locals
    // and no members of this window.
    if (result != kHUDMessageBoxOK || !owner.Shown())
        return;
    // Vacating comes before appointing: moving a member from post 3 to post 7 sends an empty name
    // for 3, then the name for 7. From post 15 just the second request goes out, and for a combo
    // box current is still -1.
    if (current >= 0 && !IsOrdinaryPost(current) && enough)
        SendSocietyAction(520, "", current, "");
    SendSocietyAction(520, memberName.c_str(), post, "");
}

// Leaves the box alone when Find gives no row. The record survives this call, so closing the box
// again selects the same row until an attempt or a refill empties it.
void DlgGangAppoint::Revert(int32_t post)
{
    CHUDListItem* item = m_pCombos[post] ? g_AppointRevert[post].Find(m_pCombos[post]) : nullptr;
    if (!item)
        return;
    m_bSelecting = true;
    m_pCombos[post]->SelectItem(item);
    m_bSelecting = false;
}

// Sends one request for each edit box whose text differs from m_Titles, compared as UTF-8.
// m_Titles keeps the old text until an event brings the new one. Emptying a box counts as a change
// and sends an empty text.
void DlgGangAppoint::SendTitleChanges()
{
    const GuildDataEntry* guild = gangwindows::Guild();
    if (!guild)
        return;
    for (int32_t post = 0; post < kPosts; ++post) {
        if (!m_pEdits[post])
            continue;
        const std::string text = gangwindows::Utf8(m_pEdits[post]->GetText());
        if (text == m_Titles[size_t(post)])
            continue;
        CShellRequest(INLMSG_C2S_RENAME_GUILD_TITLE_REQ)
            .U32(guild->nGuildId)
            .U32(uint32_t(post))
            .Text(text.c_str())
            .ToServer(0);
    }
}

void DlgGangAppoint::ApplyForLeader()
{
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_GANGAPPOINT_APPLY_LEADER_PROMPT"), u"",
                             kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxOK)
        SendSocietyAction(521, "", 0, "");
}

// Runs on logout and on leaving the gang, so that the next gang does not start with old titles.
// The names held by g_pSocialitySpec have to go too, because the title list event copies from
// there.
void DlgGangAppoint::Reset()
{
    m_nEliteCount = kDefaultEliteCount;
    for (std::string& title : m_Titles)
        title.clear();
    for (CHUDEditBox* edit : m_pEdits)
        if (edit)
            edit->SetText(u"");
    if (g_pSocialitySpec)
        g_pSocialitySpec->ClearGuildTitleNames();
    Show(false);
}

uint32_t DlgGangAppoint::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case kAppointPostChanged:
    case INLMSG_GANG_TITLE_CHANGE_SUCCESS:
    case INLMSG_GANG_BUDDY_UPDATE:
    case INLMSG_GANG_PLAYER_MEMBER_NOTIFY:
        Refresh();
        return 1;
    case INLMSG_GUILDSCIENCE_RESULT:
        // The first value names the science; the second, read only when the first is 13, is the
        // new elite count. The reader advances with each read, so the order matters.
        if (reader && reader->ReadBits(32) == kAppointEliteScience) {
            m_nEliteCount = int32_t(reader->ReadBits(32));
            ApplyEliteRule();
        }
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
    case INLMSG_GANG_LEAVE:
        Reset();
        return 1;
    case INLMSG_S2C_GUILD_TITLE_NAME_LIST:
        // Entries for a post outside the table are skipped, and strnlen copes with a title that
        // fills its field without a terminator. A post missing from the list keeps the title it
        // had.
        if (g_pSocialitySpec)
            for (const GuildTitleNameEntry& entry : g_pSocialitySpec->GetGuildTitleNames())
                if (entry.nValue2 < uint32_t(kPosts))
                    m_Titles[entry.nValue2] = std::string(entry.szTitle, strnlen(entry.szTitle, sizeof(entry.szTitle)));
        ShowTitles();
        return 1;
    case INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME: {
        if (!reader)
            return 1;
        // Gang id, post and text have to be read in this order. A notice for another gang or for a
        // post outside the table is then dropped.
        const uint32_t gangId = reader->ReadBits(32);
        const uint32_t post = reader->ReadBits(32);
        char text[kAppointTitleBytes + 1] = {};
        reader->ReadString(text, sizeof(text));
        const GuildDataEntry* guild = gangwindows::Guild();
        if (!guild || guild->nGuildId != gangId || post >= uint32_t(kPosts))
            return 1;
        m_Titles[post] = std::string(text, strnlen(text, kAppointTitleBytes));
        // Rewrites this one edit box, so text being typed for other posts is kept.
        if (m_pEdits[post])
            m_pEdits[post]->SetText(gangwindows::Wide(m_Titles[post]));
        return 1;
    }
    default:
        return 0;
    }
}
