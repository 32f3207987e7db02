/*
 * Fills the clan tab and turns its controls into requests. Server messages, control events and
 * opening the tab all lead to the same refresh methods, which redraw from shared data: g_pClanSpec
 * holds the clan record and the set of member ids, g_pSocialitySpec the record behind each id.
 * Rebuild goes before RefreshLabels and RefreshButtons where they run together, because it counts
 * the online members that a label prints and replaces the rows whose selection the buttons depend
 * on. Player actions change no list here; they leave through SendSocietyAction or g_pDlgSociality.
 */
#include "PanelSocialityClan.h"

#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "ChatMgr.h"
#include "ClanSpec.h"
#include "Datalayer.h"
#include "DataTemplate.h"
#include "DlgClanEasyJoin.h"
#include "DlgMoneyInputBox.h"
#include "DlgPlayerHint.h"
#include "DlgSociality.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDInputBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDMultilineInputBox.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ListSortOrders.h"
#include "ServerObjectMgr.h"
#include "SocialityList.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kClanSetting = "HideOfflineClans";
constexpr int32_t kClanEventClick = 107;
constexpr int32_t kClanEventCheck = 109;
constexpr int32_t kClanEventSelect = 117;
// Shared by the member name box in AddMember and the clan name box in PromptClanName, so a new
// value changes both.
constexpr int32_t kClanNameLength = 12;
constexpr int32_t kClanNoticeLength = 200;
constexpr uint32_t kClanBulletinFormat = 12;
// Stands for having no clan. RefreshButtons takes posts 0 to 5 as membership, so this value has to
// stay above 5.
constexpr uint32_t kClanNoPost = 6;
// Character data: the clan post, and the time the player last left a clan.
constexpr uint32_t kClanTitleArgumentFirst = 100;
constexpr uint32_t kClanTitleArgumentLast = 101;

// The constructor registers and the destructor unregisters from this one list, which keeps the two
// in step. An id added here also needs a case in OnEvent, whose default answers 0.
const uint32_t kClanEvents[] = {INLMSG_CLAN_NOTIFY_INPUT_STRING, INLMSG_S2C_PLAYER_DEAD,     INLMSG_CLAN_MEMBER_NOTIFY,
                                INLMSG_CLAN_UPDATE,              INLMSG_CLAN_UPDATE_TITLE,   INLMSG_CLAN_LEAVE,
                                INLMSG_NETLAGINFO,               INLMSG_BUFFYFRIEF_FIELD_UPDATE};

// The result can be null, at the least while there is no object manager, so callers test it before
// use.
const CHAR_DATA* ClanOwnData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::u16string ClanNumber(int64_t value)
{
    std::u16string text;
    FormatW(text, u"%d", int32_t(value));
    return text;
}

// The title cell: titles 100 and 101 put the member's title argument into
// their own text (the first "%s" only: the other '%' stay as they are).
std::u16string ClanTitle(const BuddyInfoEntry& buddy)
{
    // A title id without a template shows the "none" text instead of an empty cell.
    const uint32_t titleId = buddy.wTitleId;
    const TitleTemplate* title = g_pDataTemplate ? g_pDataTemplate->GetTitleTemplate(titleId) : nullptr;
    if (!title)
        return GetHUDString("IDS_NONE");
    // strnlen stops at the array's size, so a name that fills the whole array without a
    // terminating zero is still read within bounds.
    std::string text(title->szName, strnlen(title->szName, sizeof(title->szName)));
    if (titleId == kClanTitleArgumentFirst || titleId == kClanTitleArgumentLast) {
        // With the text "Heir of %s" and the argument "Ann", the find gives 8, and the two
        // characters there are replaced to make "Heir of Ann". A text without "%s" stays as it is.
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, std::string(buddy.szTitleArg, strnlen(buddy.szTitleArg, sizeof(buddy.szTitleArg))));
    }
    // Template text and argument are both narrow strings, so they are joined first and converted
    // once.
    std::u16string out;
    MultiByteToWide(text.c_str(), out, true);
    return out;
}

std::u16string ClanFormat(const std::u16string& format, const std::u16string& text)
{
    std::u16string out;
    FormatW(out, format.c_str(), text);
    return out;
}

std::u16string ClanFormat(const std::u16string& format, int32_t a)
{
    std::u16string out;
    FormatW(out, format.c_str(), a);
    return out;
}

template <typename T>
bool ClanBind(CHUDPanel* panel, T*& member, const char* name)
{
    // The cast gives null both for a missing control and for one of another type, so OnInitPanel
    // treats the two alike. Its chain of binds stops at the first failure, which leaves the later
    // members null.
    member = dynamic_cast<T*>(panel->GetChildByName(name));
    return member != nullptr;
}

} // namespace

PanelSocialityClan::PanelSocialityClan(CHUDContainer* parent) : CHUDPanel(parent)
{
    // The formats are looked up once here and reused by RefreshLabels and RefreshRejoinTimer on
    // every update.
    m_FmtName = GetHUDString("IDS_DLG_SOCIAL_CLAN_NAME");
    m_FmtLevel = GetHUDString("IDS_DLG_SOCIAL_CLAN_LEVEL");
    m_FmtMemberAmount = GetHUDString("IDS_DLG_SOCIAL_CLAN_MEMBERAMOUNT");
    m_FmtValue = GetHUDString("IDS_DLG_SOCIAL_VALUE");
    m_FmtBoom = GetHUDString("IDS_DLG_SOCIAL_BOOM");
    m_FmtBoomUpper = GetHUDString("IDS_DLG_SOCIAL_BOOM_UPPER");
    m_FmtCount = GetHUDString("IDS_DLG_SOCIAL_COUNT");
    m_FmtTimer = GetHUDString("IDS_DLG_SOCIAL_TIMER");
    Datalayer* events = Datalayer::GetInstance();
    // From here on OnEvent can run, even before OnInitPanel has bound a control. That is why
    // Rebuild tests m_pList and m_pBtnDelete, RefreshRejoinTimer tests m_pLblTimer, and the label
    // and button refreshes wait for m_bLoaded.
    for (uint32_t eventId : kClanEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelSocialityClan::OnEvent));
}

PanelSocialityClan::~PanelSocialityClan()
{
    // The callbacks hold a pointer to this panel, so they have to go before it does. Without a
    // datalayer there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kClanEvents)
            events->Unregister(eventId, this);
    if (m_pList) {
        // The list was given the menu in OnInitPanel, so it has to let go of it before the menu is
        // deleted below.
        m_pList->SetContextMenu(nullptr);
        m_pList->DeleteAllItems(true);
    }
    // The panel owns the menu it loaded. The pointer is null when OnInitPanel failed before
    // loading it, and deleting null does nothing.
    delete m_pMenu;
}

int PanelSocialityClan::OnInitPanel()
{
    // A missing control fails the tab silently.
    if (!ClanBind(this, m_pList, "DlgSocial_Clan_LstvClan") ||
        !ClanBind(this, m_pChkHideOffline, "DlgSocial_Clan_ChkHideOffLine") ||
        !ClanBind(this, m_pLblCount, "DlgSocial_Clan_LblCount") || !ClanBind(this, m_pLblValue, "DlgSocial_Clan_LblValue") ||
        !ClanBind(this, m_pLblBoom, "DlgSocial_Clan_LblBoom") || !ClanBind(this, m_pBtnAdd, "DlgSocial_Clan_BtnAdd") ||
        !ClanBind(this, m_pBtnTechnology, "DlgSocial_Clan_BtnTechnology") ||
        !ClanBind(this, m_pBtnPossieList, "DlgSocial_Clan_BtnPossieList") ||
        !ClanBind(this, m_pBtnDonate, "DlgSocial_Clan_BtnDonate") ||
        !ClanBind(this, m_pBtnUpdateBulletin, "DlgSocial_Clan_BtnUpdateBulletin") ||
        !ClanBind(this, m_pBtnDelete, "DlgSocial_Clan_BtnDelete") ||
        !ClanBind(this, m_pBtnHistory, "DlgSocial_Clan_BtnHistory") ||
        !ClanBind(this, m_pBtnQuit, "DlgSocial_Clan_BtnQuit") || !ClanBind(this, m_pBtnRank, "DlgSocial_Clan_BtnRank") ||
        !ClanBind(this, m_pRadNotice, "DlgSocial_Clan_RadNotice") ||
        !ClanBind(this, m_pLblTimer, "DlgSocial_Clan_LblTimer") || !ClanBind(this, m_pLblName, "DlgSocial_Clan_LblName") ||
        !ClanBind(this, m_pChkFreeInto, "DlgSocial_Clan_ChkFreeInto") ||
        !ClanBind(this, m_pLblLevel, "DlgSocial_Clan_LblLevel") ||
        !ClanBind(this, m_pLblMemberAmount, "DlgSocial_Clan_LblMemberAmount") ||
        !ClanBind(this, m_pLblBulletin, "DlgSocial_Clan_LblBulletin"))
        return 0;
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuSocietyClan.xml");
    if (!m_pMenu)
        return 0;
    m_pLblBulletin->SetTextAlign(kClanBulletinFormat);
    m_pOnline = GetHUDRes()->GetColorStyle(SocialityList::kOnlineColour);
    m_pOffline = GetHUDRes()->GetColorStyle(SocialityList::kOfflineColour);
    SetListOrders(m_pList, ClanMemberOrders);
    m_pList->SetContextMenu(m_pMenu);
    m_pList->AddEventHandler(this, kClanEventSelect, [this](CHUDMessage*) { PrepareRow(); });
    m_pChkHideOffline->AddEventHandler(this, kClanEventCheck, [this](CHUDMessage*) { Rebuild(); });
    // The new state travels as the number argument: 1 when ticked, 0 when not.
    m_pChkFreeInto->AddEventHandler(this, kClanEventCheck, [this](CHUDMessage*) {
        SendSocietyAction(776, "", m_pChkFreeInto->GetCheck() != 0 ? 1 : 0, "");
    });
    m_pBtnAdd->AddEventHandler(this, kClanEventClick, [this](CHUDMessage*) { AddMember(); });
    m_pBtnPossieList->AddEventHandler(this, kClanEventClick, [this](CHUDMessage*) { OpenPosts(); });
    m_pBtnDonate->AddEventHandler(this, kClanEventClick, [this](CHUDMessage*) { Donate(); });
    m_pBtnUpdateBulletin->AddEventHandler(this, kClanEventClick, [this](CHUDMessage*) { EditNotice(); });
    m_pBtnDelete->AddEventHandler(this, kClanEventClick, [this](CHUDMessage*) { DeleteSelected(); });
    m_pBtnQuit->AddEventHandler(this, kClanEventClick, [this](CHUDMessage*) { Quit(); });
    // Word 1 of the notification is the id of the chosen item, the value RunMenuCommand switches
    // on.
    m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        RunMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    // Set last, once controls, menu and handlers are all in place. After any earlier return it
    // stays false, and Show, RefreshLabels and RefreshButtons then leave the controls alone.
    m_bLoaded = true;
    return 1;
}

CHUDLabel* PanelSocialityClan::GetLabel(const char* name) const
{
    // The const_cast is there to call GetChildByName from a const method. The result is null for
    // an unknown name or a control that is not a label.
    return dynamic_cast<CHUDLabel*>(const_cast<PanelSocialityClan*>(this)->GetChildByName(name));
}

CHUDButton* PanelSocialityClan::GetButton(const char* name) const
{
    return dynamic_cast<CHUDButton*>(const_cast<PanelSocialityClan*>(this)->GetChildByName(name));
}

void PanelSocialityClan::Show(bool show)
{
    CHUDPanel::Show(show);
    // Hiding needs no refresh, because the next opening redraws everything from the current data.
    if (!show || !m_bLoaded)
        return;
    Rebuild();
    m_pList->SortByColumn(0);
    RefreshLabels();
    RefreshButtons();
}

void PanelSocialityClan::Reset()
{
    // This empties the shared clan data, not just the tab. It comes first so that the refreshes
    // below draw an empty list, blank labels and disabled buttons.
    if (g_pClanSpec)
        g_pClanSpec->ClearClan();
    m_onlineCount = 0;
    Rebuild();
    RefreshLabels();
    RefreshButtons();
}

void PanelSocialityClan::LoadHideOffline()
{
    SocialityList::LoadSwitch(kClanSetting, m_pChkHideOffline);
}

bool PanelSocialityClan::StoreHideOffline()
{
    return SocialityList::StoreSwitch(kClanSetting, m_pChkHideOffline);
}

uint32_t PanelSocialityClan::GetPlayerClanPost()
{
    const CHAR_DATA* own = ClanOwnData();
    if (!own || !g_pClanSpec || !g_pClanSpec->GetMemberSet().count(own->GetCharId()))
        return kClanNoPost;
    // A member whose buddy record is not there also counts as having no post, so the buttons stay
    // disabled until the record exists and they are refreshed.
    const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(own->GetCharId()) : nullptr;
    return buddy ? buddy->nClanPost : kClanNoPost;
}

void PanelSocialityClan::AddMemberRow(int32_t rowId, const BuddyInfoEntry& buddy)
{
    const HUDColorStyle* colour = IsBuddyOnline(buddy) ? m_pOnline : m_pOffline;
    const uint32_t charId = BuddyCharId(buddy);
    const uint32_t level = BuddyLevel(buddy);
    const uint32_t profession = buddy.nProfession;
    // Only 2 selects the female text below; any other value gives the male one.
    const uint32_t sex = buddy.nSex;
    const uint32_t post = buddy.nClanPost;
    const uint32_t line = buddy.nLine;
    const uint32_t value = buddy.nClanValue;
    // A post without a template leaves its cell empty, but the row still carries the post number
    // for sorting.
    const ClanPossieTemplate* possie = g_pDataTemplate ? g_pDataTemplate->GetClanPossie(post) : nullptr;
    // The position in this array is the column index, so the order has to match the columns of the
    // list. Each cell pairs its text with a number to sort by: as text "10" would come before "9",
    // as numbers it does not. The name cell carries the character id, which RefreshButtons and
    // PrepareRow compare with the player's own through the row's data.
    const struct {
        std::u16string text;
        uint32_t sort;
    } cells[] = {
        {SocialityList::Name(buddy), charId},
        {ClanNumber(level), level},
        {GetProfessionName(int32_t(profession)), profession},
        {GetHUDString(sex == 2 ? "IDS_DLG_CHARCREATE_FEMALE" : "IDS_DLG_CHARCREATE_MALE"), sex},
        {ClanTitle(buddy), buddy.wTitleId},
        {possie ? SocialityList::Text(possie->szName, sizeof(possie->szName)) : std::u16string(), post},
        {SocialityList::Format("IDS_DLG_SOCIALITY_LINE", int32_t(line)), line},
        {ClanNumber(int32_t(value)), value},
    };
    int32_t column = 0;
    for (const auto& cell : cells) {
        m_pList->InsertItem(rowId, column, SocialityList::MakeCell(m_pList, column, cell.text, colour, cell.sort), 0,
                            cell.sort);
        ++column;
    }
}

void PanelSocialityClan::Rebuild()
{
    // Cleared before the early return, so that no old count survives when there is no list yet.
    m_onlineCount = 0;
    if (!m_pList)
        return;
    // Emptying the list loses the scroll position, so it is noted first and restored once the rows
    // are back and sorted.
    const SocialityList::Scroll before = SocialityList::Note(m_pList);
    m_pList->DeleteAllItems(true);
    const bool hideOffline = m_pChkHideOffline && m_pChkHideOffline->GetCheck() != 0;
    int32_t rowId = 0;
    if (g_pClanSpec && g_pSocialitySpec) {
        const CSocialitySpec::BuddyMap& buddies = g_pSocialitySpec->GetBuddyMap();
        for (uint32_t charId : g_pClanSpec->GetMemberSet()) {
            // A member without a buddy record gets no row and is not counted as online, though
            // RefreshLabels still includes him in the total.
            auto it = buddies.find(charId);
            if (it == buddies.end())
                continue;
            // Counting comes before the filter, so hiding offline members does not change the
            // count. With 5 members of whom 2 are online and the box ticked, the list gets rows 0
            // and 1, and the label is given 2 and 5. Row ids advance only for rows that are added,
            // which leaves no gaps.
            const bool online = IsBuddyOnline(it->second);
            if (online)
                ++m_onlineCount;
            if (!hideOffline || online)
                AddMemberRow(rowId++, it->second);
        }
    }
    SocialityList::Resort(m_pList, 0);
    SocialityList::Restore(m_pList, before);
    // The selected row went with the old rows, so deleting has to wait until PrepareRow sees a new
    // selection.
    if (m_pBtnDelete)
        m_pBtnDelete->Enable(false);
}

void PanelSocialityClan::RefreshLabels()
{
    if (!m_bLoaded)
        return;
    // A zeroed record takes the place of a missing clan, so the same code below clears the
    // controls and no branch is needed for each.
    static const ClanDataEntry kNoClan{};
    const ClanDataEntry* found = g_pClanSpec ? g_pClanSpec->GetClanInfo() : nullptr;
    const ClanDataEntry& clan = found ? *found : kNoClan;
    const size_t members = g_pClanSpec ? g_pClanSpec->GetMemberSet().size() : 0;
    m_pLblName->SetCaption(ClanFormat(m_FmtName, SocialityList::Text(clan.szName, sizeof(clan.szName))));
    m_pChkFreeInto->SetCheck(clan.nFreeJoin != 0 ? 1 : 0);
    // Only post 1 may switch free joining; others see the state but cannot change it.
    m_pChkFreeInto->Enable(GetPlayerClanPost() == 1);
    m_pLblLevel->SetCaption(ClanFormat(m_FmtLevel, int32_t(clan.nLevel)));
    // This is the limit, not the current size: 15 as soon as the set has a member, 0 when it is
    // empty. The size goes into the count label below.
    m_pLblMemberAmount->SetCaption(ClanFormat(m_FmtMemberAmount, members ? int32_t(kClanMemberLimit) : 0));
    // The clan value is an unsigned amount: it is widened without its sign.
    m_pLblValue->SetCaption(ClanFormat(m_FmtValue, FormatMoney(int64_t(uint64_t(clan.nValue)), false, 0)));
    m_pLblBoom->SetCaption(ClanFormat(m_FmtBoom, int32_t(clan.nBoom)));
    const ClanLevelTemplate* level = g_pDataTemplate ? g_pDataTemplate->GetClanLevelTemplate(int32_t(clan.nLevel))
                                                     : nullptr;
    // Without a template for this level the tip is removed, or the upper bound of an earlier level
    // would stay on show.
    if (level)
        m_pLblBoom->SetTipsText(ClanFormat(m_FmtBoomUpper, level->iMaxBoom), true);
    else
        m_pLblBoom->SetTips(nullptr, false);
    std::u16string count;
    // The online number is the one the last Rebuild counted; the total is the size of the member
    // set.
    FormatW(count, m_FmtCount.c_str(), int32_t(m_onlineCount), int32_t(members));
    m_pLblCount->SetCaption(count);
    m_pLblBulletin->SetCaption(SocialityList::Text(clan.szNotice, sizeof(clan.szNotice)));
    // The posts dialog gets the same record, the zeroed one included, so after leaving a clan it
    // is not left with the old data.
    if (g_pDlgClanPossie) {
        g_pDlgClanPossie->SetServerTime(m_serverTime);
        g_pDlgClanPossie->SetClanData(clan);
    }
}

void PanelSocialityClan::RefreshButtons()
{
    if (!m_bLoaded)
        return;
    // The post decides nearly everything. Post 0 is a plain member, 1 the leader, 2 to 5 officers
    // who may also add members, and 6 has no clan, which disables every button set here.
    const uint32_t post = GetPlayerClanPost();
    const bool member = post <= 5;
    const bool officer = post >= 1 && post <= 5;
    const bool leader = post == 1;
    CHUDLVItem* row = m_pList->GetSelectedRow();
    const CHAR_DATA* own = ClanOwnData();
    // Without a selected row or the player's own data this is false, so the leader can never
    // delete himself or an unknown row.
    const bool otherRow = row && own && row->GetData() != own->GetCharId();
    const size_t members = g_pClanSpec ? g_pClanSpec->GetMemberSet().size() : 0;
    m_pBtnAdd->Enable(officer);
    m_pBtnTechnology->Enable(member);
    m_pBtnPossieList->Enable(member);
    m_pBtnDonate->Enable(member);
    m_pBtnUpdateBulletin->Enable(leader);
    m_pBtnDelete->Enable(leader && otherRow);
    m_pBtnHistory->Enable(member);
    // A leader may leave only as the last member: with 4 members the button is off, with 1 it is
    // on.
    m_pBtnQuit->Enable(member && (!leader || members == 1));
    m_pBtnRank->Enable(member);
}

void PanelSocialityClan::RefreshRejoinTimer()
{
    if (!m_pLblTimer)
        return;
    // A zero in either time means it is not known, and the wait then counts as over. Left at
    // 1000000 with the server at 1003600, 3600 seconds have passed and 82800 remain. The
    // subtraction is unsigned, so a leave time later than the server time wraps to a huge number
    // and the label stays hidden.
    const uint32_t elapsed = m_serverTime && m_leaveTime ? m_serverTime - m_leaveTime : kRejoinWait;
    const bool inClan = g_pClanSpec && !g_pClanSpec->GetMemberSet().empty();
    if (inClan || elapsed >= kRejoinWait) {
        m_pLblTimer->Show(false);
        return;
    }
    std::u16string duration;
    // The return above guarantees that elapsed is below kRejoinWait here, so the remainder is at
    // least 1.
    FormatDurationByFlags(duration, int64_t(kRejoinWait - elapsed), 2);
    m_pLblTimer->SetCaption(ClanFormat(m_FmtTimer, duration));
    m_pLblTimer->Show(true);
}

std::u16string PanelSocialityClan::SelectedName() const
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    // An empty string means no selection, and callers take it as nothing to do.
    return row ? GetCellCaption(row) : std::u16string();
}

void PanelSocialityClan::PrepareRow()
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    const CHAR_DATA* own = ClanOwnData();
    if (!row)
        return;
    const bool other = !own || row->GetData() != own->GetCharId();
    // The post is read from the character record here, while GetPlayerClanPost goes through the
    // member set and the buddy record. Without own data the leader flag is false, so the button
    // stays off although the row counts as another player's.
    const bool leader = own && own->nClanPost == 1;
    m_pBtnDelete->Enable(leader && other);
    // Item 6 is the command that asks to view the player; its data is 0 on the player's own row
    // and 1 on others.
    if (CHUDMenuItem* view = m_pMenu->FindItem(6))
        view->SetData(other ? 1 : 0);
    // The first item serves as a heading: it shows the name of the selected member and is disabled
    // so that it cannot be chosen.
    if (CHUDMenuItem* title = m_pMenu->GetItem(0)) {
        m_pMenu->SetItemCaption(title, GetCellCaption(row));
        m_pMenu->EnableItem(title, false);
    }
}

void PanelSocialityClan::RunMenuCommand(int32_t id)
{
    const std::u16string name = SelectedName();
    if (name.empty())
        return;
    // The requests take the name as UTF-8, while the whisper target and the clipboard get the wide
    // original.
    const std::string nameA = SocialityList::ToUtf8(name);
    // These ids have to agree with the items in MenuSocietyClan.xml. An id without a case does
    // nothing.
    switch (id) {
    case 1:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(name, 1);
        break;
    case 2: SendSocietyAction(1, nameA.c_str(), 0, ""); break;
    case 3: SendSocietyAction(257, nameA.c_str(), 0, ""); break;
    case 4: SendSocietyAction(1617, nameA.c_str(), 0, ""); break;
    case 5: CopyTextToClipboard(name); break;
    case 6: RequestViewPlayer(nameA.c_str()); break;
    case 7: SendSocietyAction(259, nameA.c_str(), 0, ""); break;
    default: break;
    }
}

void PanelSocialityClan::AddMember()
{
    // Checked before asking for a name: with 14 members the box opens, with 15 only the message
    // appears.
    if (g_pClanSpec && g_pClanSpec->GetMemberSet().size() >= kClanMemberLimit) {
        CHUDMessageBox::Show(GetHUDString("IDS_DLG_SOCIAL_CLAN_MAXMEMBER"), u"", 1);
        return;
    }
    std::u16string name;
    // The clan page may close (a logout, the window hidden) while the name
    // is typed: a request goes only from the page the player still sees.
    CHUDBoxOwner owner(this);
    if (CHUDInputBox::Show(name, GetHUDString("IDS_DLG_SOCIAL_CLAN_ADDMEMBERMSG"), u"", 1 | 8, u"",
                           kClanNameLength) != 1 ||
        !owner.Shown())
        return;
    if (g_pDlgSociality)
        g_pDlgSociality->RequestAddClanMember(SocialityList::ToUtf8(name).c_str());
}

void PanelSocialityClan::OpenPosts()
{
    if (!g_pDlgClanPossie)
        return;
    // The argument is 1 for the leader and 0 for others. The dialog is brought up to date before
    // it opens, as ShowModal comes after.
    g_pDlgClanPossie->Refresh(GetPlayerClanPost() == 1 ? 1 : 0);
    g_pDlgClanPossie->ShowModal();
}

void PanelSocialityClan::Donate()
{
    int32_t amount = 0;
    // Created before the box opens and asked after it closes, so an amount confirmed once the page
    // is gone is not sent.
    CHUDBoxOwner owner(this);
    if (DlgMoneyInputBox::DoModal(&amount, DlgMoneyInputBox::kHideWen | DlgMoneyInputBox::kFocusLiang,
                                  GetHUDString("IDS_DLG_SOCIAL_CLAN_DONATE"), GetHUDString("IDS_CURRENCY_SILVER")) !=
            DlgMoneyInputBox::kConfirmed ||
        !owner.Shown())
        return;
    SendSocietyAction(775, "", amount, "");
}

void PanelSocialityClan::EditNotice()
{
    const ClanDataEntry* clan = g_pClanSpec ? g_pClanSpec->GetClanInfo() : nullptr;
    if (!clan)
        return;
    auto* box = new CHUDMultilineInputBox();
    box->SetCaption(GetHUDString("IDS_DLG_SOCIAL_UPDATENOTICE_LABEL"));
    // The clan record is read only before the box opens. Messages handled while it is open may
    // clear the clan, so the pointer must not be used after ShowModal.
    box->SetText(SocialityList::Text(clan->szNotice, sizeof(clan->szNotice)));
    box->SetMaxLength(kClanNoticeLength);
    CHUDBoxOwner owner(this);
    box->ShowModal();
    // Result and text are copied out here because the box is deleted before they are used.
    const bool accepted = box->GetResult() == 1;
    const std::string text = SocialityList::ToUtf8(box->GetText());
    delete box;
    if (accepted && owner.Shown() && g_pDlgSociality)
        g_pDlgSociality->RequestClanNotice(text.c_str());
}

void PanelSocialityClan::DeleteSelected()
{
    // The name is copied before the question is asked, so a Rebuild while the box is open cannot
    // change who gets removed.
    const std::u16string name = SelectedName();
    if (name.empty())
        return;
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(ClanFormat(GetHUDString("IDS_DLG_SOCIAL_CLAN_CONFIRMDELETE"), name), u"",
                             kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes ||
        !owner.Shown())
        return;
    if (g_pDlgSociality)
        g_pDlgSociality->RequestRemoveClanMember(SocialityList::ToUtf8(name).c_str());
}

void PanelSocialityClan::Quit()
{
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_SOCIAL_CLAN_LEAVECLAN"), u"",
                             kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes ||
        !owner.Shown())
        return;
    if (g_pDlgSociality)
        g_pDlgSociality->RequestLeaveClan();
}

void PanelSocialityClan::PromptClanName(uint64_t amount, uint32_t currency)
{
    std::u16string prompt;
    FormatW(prompt, GetHUDString("IDS_DLG_SOCIAL_CLAN_INPUT").c_str(), FormatMoney(int64_t(amount), false, 0),
            GetCurrencyName(int32_t(currency)));
    std::u16string name;
    // The box is not tied to the page being shown, since the server starts this prompt and the tab
    // may be hidden. Passing m_Prompt lets OnEvent reach the open box and cancel it; a result
    // other than 1 or an empty name sends nothing.
    const int32_t result = CHUDInputBox::Show(name, prompt, u"", 1 | 8, u"", kClanNameLength, &m_Prompt);
    if (result == 1 && !name.empty() && g_pDlgSociality)
        g_pDlgSociality->RequestCreateClan(SocialityList::ToUtf8(name).c_str());
}

uint32_t PanelSocialityClan::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    // Death cancels an open clan name prompt; the reference gives null when none is open.
    case INLMSG_S2C_PLAYER_DEAD:
        if (CHUDInputBox* box = m_Prompt.Get())
            box->OnCancel();
        return 1;
    case INLMSG_BUFFYFRIEF_FIELD_UPDATE: {
        if (reader)
            reader->ReadBits(32);
        // The word before this one is read only to move the reader on. The second word decides,
        // and values other than 8 leave the list as it is.
        if (reader && reader->ReadBits(32) == 8)
            Rebuild();
        return 1;
    }
    case INLMSG_NETLAGINFO: {
        if (reader)
            reader->ReadBits(32);
        // The only place that sets the server time, so the countdown moves on only when this
        // message arrives.
        m_serverTime = reader ? reader->ReadBits(32) : 0;
        const CHAR_DATA* own = ClanOwnData();
        // The record does not hold the time of leaving: the one the leave
        // notice brought stays.
        if (!own)
            m_leaveTime = 0;
        else if (const std::optional<uint32_t> left = own->GetClanLeaveTime())
            m_leaveTime = *left;
        RefreshRejoinTimer();
        return 1;
    }
    case INLMSG_CLAN_NOTIFY_INPUT_STRING: {
        if (reader)
            reader->ReadBits(32);
        // The message holds the currency before the amount, the reverse of PromptClanName's
        // parameters, and the reads have to follow the message.
        const uint32_t currency = reader ? reader->ReadBits(32) : 0;
        const uint64_t amount = reader ? reader->ReadBits64(64) : 0;
        PromptClanName(amount, currency);
        return 1;
    }
    case INLMSG_CLAN_MEMBER_NOTIFY:
        Rebuild();
        RefreshLabels();
        RefreshButtons();
        return 1;
    case INLMSG_CLAN_UPDATE:
        // The rows are built from buddy records, not from the clan record, so this update needs no
        // Rebuild.
        RefreshLabels();
        RefreshRejoinTimer();
        RefreshButtons();
        return 1;
    case INLMSG_CLAN_UPDATE_TITLE:
        Rebuild();
        RefreshLabels();
        RefreshButtons();
        // A change of title can come with a change of post, so the posts dialog is told again
        // whether the player is the leader.
        if (g_pDlgClanPossie)
            g_pDlgClanPossie->Refresh(GetPlayerClanPost() == 1 ? 1 : 0);
        return 1;
    case INLMSG_CLAN_LEAVE:
        m_leaveTime = reader ? reader->ReadBits(32) : 0;
        // The clan has to be cleared before RefreshRejoinTimer runs, because that method hides the
        // label while the member set is not empty.
        if (g_pClanSpec)
            g_pClanSpec->ClearClan();
        m_onlineCount = 0;
        Rebuild();
        RefreshLabels();
        RefreshRejoinTimer();
        RefreshButtons();
        return 1;
    default:
        return 0;
    }
}
