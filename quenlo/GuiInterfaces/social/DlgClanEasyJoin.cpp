/*
 * Runs two clan dialogs: a paged list of clans to join, read from a web query, and a set of combo
 * boxes that hand out clan posts. In the first, showing the window or turning a page calls
 * StartQuery, and Render polls the worker, parses the reply into m_Reply and fills the list;
 * m_bQuerying and m_bReady link these steps. In the second, Refresh fills the boxes from the
 * clan's members and OnPostChosen confirms a choice before requesting it. SetClanData has to
 * precede SetServerTime, which reads the lock time from the stored clan.
 */
#include "DlgClanEasyJoin.h"

#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClanSpec.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgSociality.h"
#include "GameActions.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "SocialityList.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "WebReplyFields.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kEasyJoinSource = "DlgClanEasyJoin";
constexpr int32_t kClanDialogsEventClick = 107;
constexpr int32_t kClanDialogsEventSelect = 117;
constexpr int32_t kClanDialogsKeyEscape = 27;
constexpr uint32_t kEasyJoinLabelFormat = 0x908;
constexpr size_t kEasyJoinOrderLength = 63;

const uint32_t kEasyJoinEvents[] = {INLMSG_CLAN_EASYJOIN_SHOW, INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT,
                                    INLMSG_C2C_ENTER_WORLD};

const char* const kPossieCombos[DlgClan_Possie::kPosts] = {"DlgClan_Possie_CbxGenearch", "DlgClan_Possie_CbxPersonnel",
                                                           "DlgClan_Possie_CbxFight", "DlgClan_Possie_CbxPlant",
                                                           "DlgClan_Possie_CbxBuild"};

// Finds a child control and casts it to the member's type. A missing control and one of the wrong
// type both end as null, are logged under the caller's line and return false, which stops the
// caller's chain of binds.
template <typename T>
bool EasyJoinBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kEasyJoinSource, line);
    return member != nullptr;
}

std::u16string EasyJoinWide(const std::string& utf8)
{
    std::u16string out;
    MultiByteToWide(utf8.c_str(), out, true);
    return out;
}

// Does nothing for a dialog whose layout has no HelpID property.
void ShowClanHelp(CHUDDialog* dialog)
{
    int32_t topic = 0;
    if (dialog->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

std::u16string PossieName(int32_t post)
{
    const ClanPossieTemplate* possie = g_pDataTemplate ? g_pDataTemplate->GetClanPossie(uint32_t(post)) : nullptr;
    return possie ? SocialityList::Text(possie->szName, sizeof(possie->szName)) : std::u16string();
}

} // namespace

// --- quick join ---------------------------------------------------------------------------

DlgClanEasyJoin::DlgClanEasyJoin() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgClanEasyJoin, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kEasyJoinEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgClanEasyJoin::OnEvent));
}

DlgClanEasyJoin::~DlgClanEasyJoin()
{
    // The worker is cancelled and joined before what it writes goes away.
    m_Worker.Stop();
    // Cleared only while it still points here, so the global of another instance survives.
    if (g_pDlgClanEasyJoin == this)
        g_pDlgClanEasyJoin = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kEasyJoinEvents)
            events->Unregister(eventId, this);
    // The list is null when the dialog goes away before its controls were bound.
    if (m_pLstv)
        m_pLstv->DeleteAllItems(true);
}

int DlgClanEasyJoin::OnInitDialog()
{
    if (!EasyJoinBind(this, m_pLstv, "DlgClan_Join_Lstv", "m_ui.m_pLstv", __LINE__) ||
        !EasyJoinBind(this, m_pBtnPrev, "DlgClan_Join_BtnPrev", "m_ui.m_pBtnPrev", __LINE__) ||
        !EasyJoinBind(this, m_pBtnNext, "DlgClan_Join_BtnNext", "m_ui.m_pBtnNext", __LINE__) ||
        !EasyJoinBind(this, m_pBtnJoin, "DlgClan_Join_BtnJoin", "m_ui.m_pBtnJoin", __LINE__) ||
        !EasyJoinBind(this, m_pBtnClose2, "DlgClan_Join_BtnClose2", "m_ui.m_pBtnClose2", __LINE__) ||
        !EasyJoinBind(this, m_pBtnClose, "DlgClan_Join_BtnClose", "m_ui.m_pBtnClose", __LINE__) ||
        !EasyJoinBind(this, m_pLbl, "DlgClan_Join_Lbl", "m_ui.m_pLbl", __LINE__) ||
        !EasyJoinBind(this, m_pBtnHelp, "DlgClan_Join_BtnHelp", "m_ui.m_pBtnHelp", __LINE__))
        return 0;
    // Join opens only with a selection; StartQuery closes it again when it empties the list.
    m_pLstv->AddEventHandler(this, kClanDialogsEventSelect, [this](CHUDMessage*) { m_pBtnJoin->Enable(true); });
    m_pBtnPrev->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { PreviousPage(); });
    m_pBtnNext->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { NextPage(); });
    m_pBtnJoin->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { Join(); });
    m_pBtnClose2->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnClose->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { ShowClanHelp(this); });
    return 1;
}

void DlgClanEasyJoin::OnShow()
{
    // The base show's sound and event are not raised for this dialog.
    m_pBtnPrev->Enable(false);
    m_pBtnNext->Enable(false);
    // Each show starts over at the first page. Pages count from 0 inside and from 1 in the label.
    m_nPage = 0;
    m_pLbl->SetCaption(u"1");
    StartQuery();
}

void DlgClanEasyJoin::OnHide()
{
    CHUDDialog::OnHide();
    SendGUIControl(2, kGuiControlFlag);
}

void DlgClanEasyJoin::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kClanDialogsKeyEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The worker's result is collected while drawing, so the worker itself never touches the list or
// the buttons. While it is still running, the default case leaves everything as it is until the
// next call.
int DlgClanEasyJoin::Render(CHUDRenderMessage* message)
{
    if (m_bQuerying) {
        switch (m_Worker.Poll()) {
        case CWebQueryThread::kSucceeded:
            ParseReply(m_Worker.TakeResult(), m_Reply);
            m_bReady = true;
            break;
        case CWebQueryThread::kFailed:
        // An idle worker ends the query just as a failed one does. Otherwise m_bQuerying would
        // stay set and StartQuery would return early from then on.
        case CWebQueryThread::kIdle:
            m_Worker.TakeResult();
            m_bReady = true;
            break;
        default: break;
        }
    }
    // FillRows clears the flag, so the rows of one query are added once.
    if (m_bReady)
        FillRows();
    return CHUDDialog::Render(message);
}

// Empties the list and asks for page m_nPage. The old rows go before the reply comes, so the
// player can't join a clan from the previous page while waiting.
void DlgClanEasyJoin::StartQuery()
{
    m_pBtnJoin->Enable(false);
    m_Reply.rows.clear();
    m_pLstv->DeleteAllItems(true);
    m_strAddress.clear();
    if (g_pServerObjectMgr && g_pServerObjectMgr->GetPlayerCharData()) {
        const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
        // The address carries the page counted from 0: the page labelled 3 is asked for as p=2.
        FormatA(m_strAddress, "%s/clandataquery.php?c=%d&p=%d", base ? base : "", 0, m_nPage);
    }
    // A running query delivers for the page asked last.
    if (m_bQuerying)
        return;
    // Set before the worker starts, and cleared in FillRows whether or not rows arrived.
    m_bQuerying = true;
    // Without an address (no character data) the query ends at once with no
    // rows, so that later queries can start.
    if (m_strAddress.empty() || !m_Worker.Start(m_strAddress, -1))
        m_bReady = true;
    // The reply is taken and its rows filled while the window is hidden too.
    SetHiddenWork(true);
}

// Both page buttons go dark first and stay so until FillRows reopens them from the reply, so a
// second click can't turn the page while a query is out.
void DlgClanEasyJoin::NextPage()
{
    m_pBtnPrev->Enable(false);
    m_pBtnNext->Enable(false);
    ++m_nPage;
    std::u16string text;
    // The label is one higher than the index: m_nPage 1 shows "2".
    FormatW(text, u"%d", m_nPage + 1);
    m_pLbl->SetCaption(text);
    StartQuery();
}

void DlgClanEasyJoin::PreviousPage()
{
    // Closed during the query for the same reason as in NextPage.
    m_pBtnPrev->Enable(false);
    m_pBtnNext->Enable(false);
    --m_nPage;
    std::u16string text;
    FormatW(text, u"%d", m_nPage + 1);
    m_pLbl->SetCaption(text);
    StartQuery();
}

void DlgClanEasyJoin::Join()
{
    CHUDLVItem* row = m_pLstv ? m_pLstv->GetSelectedRow() : nullptr;
    if (!row)
        return;
    // The row's data is the clan id that AddClanRow stored with the first column.
    SendSocietyAction(777, "", int32_t(row->GetData()), "");
}

void DlgClanEasyJoin::ParseReply(const std::string& body, FreeClanReply& reply)
{
    TiXmlDocument document;
    const TiXmlElement* query = ParseWebReplyQuery(document, body);
    if (!query)
        return;
    ReadWebReplyInt(query, "page", reply.page);
    ReadWebReplyInt(query, "amount", reply.pageCount);
    // The order text is cut at 63 bytes; strnlen also stops at the end of a shorter one.
    if (const char* order = query->Attribute("order"))
        reply.order.assign(order, strnlen(order, kEasyJoinOrderLength));
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        FreeClanRecord record;
        // A row without a readable clan_id is dropped, because Join would have no id to send for
        // it. The results of the other reads are not checked, so a missing level or name doesn't
        // drop the row.
        if (!ReadWebReplyInt(row, "clan_id", record.clanId))
            continue;
        ReadWebReplyInt(row, "level", record.level);
        ReadWebReplyInt(row, "man_num", record.memberCount);
        record.clanName = ReadWebReplyText(row, "name");
        record.gangName = ReadWebReplyText(row, "guild_name");
        record.leaderName = ReadWebReplyText(row, "leader_name");
        reply.rows.push_back(std::move(record));
    }
}

// Builds one row of five cells under the same row id. Only column 0 carries the clan id as data,
// the other columns carry 0. Names arrive as UTF-8 and are widened for the labels.
void DlgClanEasyJoin::AddClanRow(int32_t rowId, const FreeClanRecord& record)
{
    std::u16string level, members;
    FormatW(level, u"%d", record.level);
    FormatW(members, u"%d", record.memberCount);
    m_pLstv->InsertItem(rowId, 0, m_pLstv->CreateCellLabel(0, EasyJoinWide(record.clanName), kEasyJoinLabelFormat), 0,
                        uint32_t(record.clanId));
    m_pLstv->InsertItem(rowId, 1, m_pLstv->CreateCellLabel(1, level, kEasyJoinLabelFormat), 0, 0);
    m_pLstv->InsertItem(rowId, 2, m_pLstv->CreateCellLabel(2, EasyJoinWide(record.gangName), kEasyJoinLabelFormat), 0,
                        0);
    m_pLstv->InsertItem(rowId, 3, m_pLstv->CreateCellLabel(3, EasyJoinWide(record.leaderName), kEasyJoinLabelFormat),
                        0, 0);
    m_pLstv->InsertItem(rowId, 4, m_pLstv->CreateCellLabel(4, members, kEasyJoinLabelFormat), 0, 0);
}

// Ends a query, successful or not. After a failed one there are no rows to add, but the flags must
// still be reset here so that the next StartQuery can start the worker.
void DlgClanEasyJoin::FillRows()
{
    int32_t rowId = 0;
    for (const FreeClanRecord& record : m_Reply.rows)
        AddClanRow(rowId++, record);
    // The rows are dropped once shown, while page and pageCount are kept for the button tests
    // below.
    m_Reply.rows.clear();
    m_bReady = false;
    m_bQuerying = false;
    SetHiddenWork(false);
    // The reply's page counts from 0. With a pageCount of 4, Next opens on pages 0 to 2 and stays
    // closed on page 3; a pageCount of 0 keeps it closed too.
    if (m_Reply.pageCount != 0 && m_Reply.page != m_Reply.pageCount - 1)
        m_pBtnNext->Enable(true);
    if (m_Reply.page != 0)
        m_pBtnPrev->Enable(true);
}

uint32_t DlgClanEasyJoin::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_CLAN_EASYJOIN_SHOW:
        // The message's 32-bit value decides between show and hide; without a reader the window is
        // hidden.
        Show(reader && reader->ReadBits(32) != 0);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
    case INLMSG_C2C_ENTER_WORLD:
        Show(false);
        return 1;
    // Accepted as handled, though a login changes nothing here.
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    default:
        return 0;
    }
}

// --- posts ------------------------------------------------------------------------------------

DlgClan_Possie::DlgClan_Possie() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgClanPossie, this);
}

DlgClan_Possie::~DlgClan_Possie()
{
    if (g_pDlgClanPossie == this)
        g_pDlgClanPossie = nullptr;
}

int DlgClan_Possie::OnInitDialog()
{
    for (int32_t i = 0; i < kPosts; ++i) {
        m_pCombos[i] = dynamic_cast<CHUDComboBox*>(FindChildByName(kPossieCombos[i]));
        if (!m_pCombos[i])
            return 0;
    }
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgClan_Possie_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgClan_Possie_BtnClose"));
    m_pBtnClose2 = dynamic_cast<CHUDButton*>(FindChildByName("DlgClan_Possie_BtnClose2"));
    if (!m_pBtnHelp || !m_pBtnClose || !m_pBtnClose2)
        return 0;
    for (int32_t i = 0; i < kPosts; ++i) {
        // Window data holds the post number, which is the box index plus one: the leader's box has
        // index 0 and post 1. The handler captures the index instead.
        m_pCombos[i]->SetWindowData(uint32_t(i + 1));
        m_pCombos[i]->AddEventHandler(this, kClanDialogsEventSelect, [this, i](CHUDMessage* message) {
            // The select message carries the new item first and the one it replaces second.
            auto* notify = static_cast<CHUDNotifyMessage*>(message);
            OnPostChosen(i, notify->GetObject<CHUDListItem>(0), notify->GetObject<CHUDListItem>(1));
        });
    }
    m_pBtnHelp->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { ShowClanHelp(this); });
    m_pBtnClose->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_pBtnClose2->AddEventHandler(this, kClanDialogsEventClick, [this](CHUDMessage*) { OnCancel(); });
    return 1;
}

void DlgClan_Possie::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kClanDialogsKeyEscape) {
        OnCancel();
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgClan_Possie::SetClanData(const ClanDataEntry& clan)
{
    // Kept as a copy, so the caller's entry isn't needed afterwards.
    m_Clan = clan;
}

// Works out whether the leader's box is locked. The lock holds only if the player has post 1, both
// times are non-zero and fewer than kLockSeconds have passed. With a lock time of 1000 and a
// server time of 1500, 500 seconds have passed and are compared with that limit.
void DlgClan_Possie::SetServerTime(uint32_t seconds)
{
    m_ServerTime = seconds;
    m_bLeaderUnlocked = true;
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const uint32_t lockTime = m_Clan.nLeaderLockTime;
    if (own && own->nClanPost == 1 && m_ServerTime && lockTime &&
        m_ServerTime - lockTime < kLockSeconds)
        m_bLeaderUnlocked = false;
    // Only closes the box. When the lock has ended, it takes a call of EnableCombos to open it
    // again.
    if (!m_bLeaderUnlocked && m_pCombos[0])
        m_pCombos[0]->Enable(false);
}

void DlgClan_Possie::EnableCombos(int32_t enable)
{
    for (CHUDComboBox* combo : m_pCombos)
        if (combo)
            combo->Enable(enable != 0);
    // Applied after the loop, so enabling all boxes can't reopen a locked leader's box.
    if (!m_bLeaderUnlocked && m_pCombos[0])
        m_pCombos[0]->Enable(false);
}

// Rebuilds all boxes from the member set, then selects the current holders. Members without a
// buddy record are left out, as there is no name or post to show for them.
void DlgClan_Possie::Refresh(int32_t enable)
{
    if (!m_pCombos[0])
        return;
    // Selecting items below may raise the select event; the flag makes OnPostChosen ignore it, so
    // a refill doesn't ask the player anything.
    m_bRestoring = true;
    // The holder's item for each post, remembered while the members are listed and selected once
    // the boxes are full.
    CHUDListItem* held[kPosts] = {};
    for (int32_t i = 0; i < kPosts; ++i) {
        m_pCombos[i]->ResetContent();
        // The leader's box gets no "none" entry: that post can be passed on but not left empty. In
        // the others the entry has data 0, which OnPostChosen reads as removal.
        if (i > 0)
            if (CHUDListItem* none = m_pCombos[i]->InsertItem(GetHUDString("IDS_NONE"), m_pCombos[i]->GetItemCount()))
                none->SetData(0);
    }
    if (g_pClanSpec && g_pSocialitySpec)
        for (uint32_t charId : g_pClanSpec->GetMemberSet()) {
            const BuddyInfoEntry* buddy = g_pSocialitySpec->GetBuddy(charId);
            if (!buddy)
                continue;
            const std::u16string name = SocialityList::Name(*buddy);
            const uint32_t post = buddy->nClanPost;
            // A member without a post is a candidate in every box, while a holder is listed only
            // in the box of that post: post 3 goes into index 2. A post beyond kPosts appears
            // nowhere.
            if (post == 0) {
                for (CHUDComboBox* combo : m_pCombos)
                    if (CHUDListItem* item = combo->InsertItem(name, combo->GetItemCount()))
                        item->SetData(charId);
            } else if (post >= 1 && post <= uint32_t(kPosts)) {
                CHUDComboBox* combo = m_pCombos[post - 1];
                if (CHUDListItem* item = combo->InsertItem(name, combo->GetItemCount())) {
                    item->SetData(charId);
                    held[post - 1] = item;
                }
            }
        }
    // A post without a holder falls back to row 0, the "none" entry inserted first. The leader's
    // box has no such row and is left without a selection.
    for (int32_t i = 0; i < kPosts; ++i) {
        if (held[i])
            m_pCombos[i]->SelectItem(held[i]);
        else if (i > 0)
            m_pCombos[i]->SetCurSel(0);
    }
    m_bRestoring = false;
    EnableCombos(enable);
}

// Asks the player to confirm an appointment or a removal, then sends the request or puts the old
// selection back. A member whose buddy record can't be found ends it without a question.
void DlgClan_Possie::OnPostChosen(int32_t index, CHUDListItem* chosen, CHUDListItem* previous)
{
    // Skips selections made by Refresh or by the restoring step at the end.
    if (m_bRestoring || index < 0 || index >= kPosts)
        return;
    const int32_t post = index + 1;
    const uint32_t member = chosen ? chosen->GetData() : 0;
    // The former holder's id, or 0 if the post was empty. It names the person in the removal
    // question and finds the old row again after a refusal.
    const uint32_t before = previous ? previous->GetData() : 0;
    const BuddyInfoEntry* buddy = nullptr;
    std::u16string text;
    if (member != 0) {
        buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(member) : nullptr;
        if (!buddy)
            return;
        FormatW(text, GetHUDString("IDS_DLG_CLAN_POSSIE_MSG1").c_str(), SocialityList::Name(*buddy), PossieName(post));
        if (post == 1)
            text = GetHUDString("IDS_DLG_CLAN_POSSIE_LEADER") + text;
    } else {
        // Going from "none" to "none" leaves no buddy, so nothing is asked.
        buddy = before && g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(before) : nullptr;
        if (!buddy)
            return;
        FormatW(text, GetHUDString("IDS_DLG_CLAN_POSSIE_MSG2").c_str(), SocialityList::Name(*buddy), PossieName(post));
    }
    // The box runs server messages: a logout empties the buddy list and a
    // member update refills the combo boxes meanwhile. What is needed after
    // it is kept by key.
    const std::string name = member ? SocialityList::NameA(*buddy) : std::string();
    const bool restore = previous != nullptr;
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDMessageBox::Show(text, u"", kHUDMessageBoxYes | kHUDMessageBoxNo);
    // No member of the dialog is used between the box and this test, since the dialog may have
    // been closed while the box was open.
    if (!owner.Shown())
        return;
    if (answer == kHUDMessageBoxYes) {
        // Looked up again by id, because the record found before the box may be gone by now.
        if (member && (!g_pSocialitySpec || !g_pSocialitySpec->GetBuddy(member)))
            return;
        // A null name stands for removing the holder.
        if (g_pDlgSociality)
            g_pDlgSociality->RequestClanPost(post, member ? name.c_str() : nullptr);
        // All boxes stay closed after a request until Refresh or EnableCombos is called with a
        // non-zero flag.
        EnableCombos(0);
        return;
    }
    CHUDComboBox* combo = m_pCombos[index];
    if (!restore || !combo)
        return;
    // The old row is searched by its data, not through the previous pointer, because a refill
    // during the box replaces the items. If no row matches, the selection stays as it is.
    for (int32_t i = 0; i < combo->GetItemCount(); ++i)
        if (CHUDListItem* row = combo->GetItem(i); row && row->GetData() == before) {
            // Keeps the restored selection from being taken for a new choice and opening the
            // question again.
            m_bRestoring = true;
            combo->SelectItem(row);
            m_bRestoring = false;
            break;
        }
}
