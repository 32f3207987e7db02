/*
 * Runs the gang page: a member list, the gang's labels, its buttons and a member menu with
 * sub-menus. Server events reach OnEvent, which refreshes the parts they concern from g_pGangSpec
 * and g_pSocialitySpec, so the panel keeps no copy of the members. Choosing a row stores the
 * member's id in m_nSelected, which the post menus and the mute and kick commands use later.
 * Player actions leave through SendSocietyAction or a shell request. Methods that open a modal box
 * check afterwards that the panel is still shown, since events keep running meanwhile.
 */
#include "PanelGang.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "DialogFactory.h"
#include "DlgGangAppoint.h"
#include "DlgGangMonger.h"
#include "DlgGang_Activity.h"
#include "DlgGang_Technology.h"
#include "Datalayer.h"
#include "DlgGuildBattle.h"
#include "DlgMoneyInputBox.h"
#include "DlgPlayerHint.h"
#include "DlgPVPRevenge.h"
#include "DlgTarget.h"
#include "GameActions.h"
#include "GangSpec.h"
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
#include "HUDMultilineInputBox.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SocialityList.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr const char* kGangSource = "PanelGang";
constexpr const char* kGangSetting = "HideOfflineGangMember";
constexpr int32_t kGangEventClick = 107;
constexpr int32_t kGangEventCheck = 109;
constexpr int32_t kGangEventSelect = 117;
// The three lengths limit what can be typed into the name, confirmation and notice boxes.
constexpr int32_t kGangNameLength = 12;
constexpr int32_t kGangConfirmLength = 6;
constexpr int32_t kGangNoticeLength = 200;
// The event id is computed from the field's offset in CHAR_DATA, so it follows the record's
// layout. It must stay a compile-time constant because OnEvent uses it as a case label.
constexpr uint32_t kGangPostChanged = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost));
// The science result that carries the clan limit.
constexpr uint32_t kGangScienceClanLimit = 5;
// The sub-menu counts while the monger and appointment windows report
// their defaults.
constexpr int32_t kGangMongerCount = 5;
constexpr int32_t kGangEliteCount = 4;
// Each ranking entry is 16 bytes.
constexpr uint32_t kGangRankEntryBits = 128;

// The gang's notice; empty while the record holds none.
std::u16string GangNotice(const GuildDataEntry& gang)
{
    const std::optional<std::string_view> notice = guild::Notice(gang);
    return notice ? SocialityList::Text(notice->data(), notice->size()) : std::u16string();
}

// The constructor and the destructor both walk this list, which keeps registering and
// unregistering in step. Each entry needs a case in OnEvent.
const uint32_t kGangEvents[] = {INLMSG_S2C_PLAYER_LOGIN,
                                INLMSG_S2C_PLAYER_LOGOUT,
                                INLMSG_S2C_PLAYER_DEAD,
                                INLMSG_NOTIFY_BUDDY_INFO_UPDATE_CHATCHANNEL,
                                INLMSG_BUFFYFRIEF_FIELD_UPDATE,
                                INLMSG_C2C_NOTIFY_GUILD_TITLE_NAME_REFRESH,
                                INLMSG_GANG_PLAYER_MEMBER_NOTIFY,
                                INLMSG_GANG_CLAN_MEMBER_NOTIFY,
                                kGangPostChanged,
                                INLMSG_NETLAGINFO,
                                INLMSG_GANG_NAME_REQUIRED,
                                INLMSG_GANG_DATA_NOTIFY,
                                INLMSG_GANG_LEAVE,
                                INLMSG_GUILDSCIENCE_RESULT,
                                INLMSG_D2C_GUILDBATTLE_SHOWSPR,
                                INLMSG_GANG_TRUMP_TAO};

// Finds a child by name and stores it. The member becomes null both when the child is missing and
// when it is of another class. With logged false the failure is not written to the log, but the
// result is still false.
template <typename T>
bool GangBind(CHUDPanel* panel, T*& member, const char* name, const char* memberName, int line, bool logged = true)
{
    member = dynamic_cast<T*>(panel->GetChildByName(name));
    if (!member && logged)
        LogLoadControlFailed(memberName, kGangSource, line);
    return member != nullptr;
}

// Null while there is no object manager or no player record; callers test for it.
const CHAR_DATA* GangOwnData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::u16string GangFormat(const char* key, const std::u16string& text)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), text);
    return out;
}

std::u16string GangNumber(const char16_t* format, uint32_t value)
{
    std::u16string out;
    FormatW(out, format, value);
    return out;
}

// Used to prefill the name box of the add and apply buttons; empty when the target window does not
// exist.
std::u16string GangTargetName()
{
    return g_pDlgTarget ? SocialityList::Text(g_pDlgTarget->GetTargetName().c_str(), g_pDlgTarget->GetTargetName().size())
                        : std::u16string();
}

void ToggleGangWindow(const char* name)
{
    if (CHUDWindow* window = FindWorldDialog(name))
        window->Show(!window->IsVisible());
}

// Grows the menu with entries whose key is the pattern formatted with the
// entry's index (each id one above the last) up to the count, or cuts it from 'highest' down.
void FitGangMenu(CHUDMenu* menu, const char* key, int32_t count, int32_t highest)
{
    if (!menu)
        return;
    // With three entries, the last of id 2, and a count of 5, this adds the keys for index 3 and 4
    // with ids 3 and 4. The first entry of an empty menu gets id 0.
    while (menu->GetItemCount() < count) {
        const int32_t index = menu->GetItemCount();
        CHUDMenuItem* last = index > 0 ? menu->GetItem(index - 1) : nullptr;
        std::string entryKey;
        FormatA(entryKey, key, index);
        menu->InsertItem(GetHUDString(entryKey.c_str()), last ? last->GetID() + 1 : 0, index);
    }
    // Runs from the end so that removing one entry does not shift those still to be removed. With
    // five entries and a count of 3, indexes 4 and 3 go.
    for (int32_t index = std::min(highest, menu->GetItemCount() - 1); index >= count; --index)
        menu->RemoveItem(index);
}

} // namespace

// Events are registered before OnInitPanel binds the controls, so a handler can run while they are
// still null. This is why RebuildMembers, UpdateInfo and UpdateButtons start with a null test.
PanelGang::PanelGang(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGangEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelGang::OnEvent));
}

PanelGang::~PanelGang()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGangEvents)
            events->Unregister(eventId, this);
    // The list is told to drop its context menu before that menu is deleted below, so it is not
    // left pointing at freed memory.
    if (m_pListView) {
        m_pListView->SetContextMenu(nullptr);
        m_pListView->DeleteAllItems(true);
    }
    // The sub-menus belong to their items.
    delete m_pMenuGangList;
    // These sub-menus were not taken by an item in OnInitPanel, so deleting the main menu does not
    // free them.
    for (CHUDMenu* menu : m_LooseMenus)
        delete menu;
}

// Binds the list, loads and joins the menus, binds the other controls and only then attaches
// handlers. A failure at any step returns 0, so no handler is attached to a half-bound panel.
int PanelGang::OnInitPanel()
{
    if (!GangBind(this, m_pListView, "DlgSocial_Gang_LstvClan", "m_ui.m_pListView", __LINE__))
        return 0;
    m_pMenuGangList = GetFactoryMgr()->LoadMenu("MenuSocietyGang.xml");
    m_pMenuPossie = GetFactoryMgr()->LoadMenu("MenuSocietyGangPossie.xml");
    m_pMenuElite = GetFactoryMgr()->LoadMenu("MenuSocietyGangPossieElite.xml");
    m_pMenuMember = GetFactoryMgr()->LoadMenu("MenuSocietyGangPossieMember.xml");
    m_pMenuMonger = GetFactoryMgr()->LoadMenu("MenuSocietyGangPossieMonger.xml");
    const struct {
        CHUDMenu* menu;
        const char* member;
    } menus[] = {{m_pMenuGangList, "m_pMenuGangList"},
                 {m_pMenuPossie, "m_pMenuPossie"},
                 {m_pMenuElite, "m_pMenuElite"},
                 {m_pMenuMember, "m_pMenuMember"},
                 {m_pMenuMonger, "m_pMenuMonger"}};
    // Only the first menu that failed to load is logged.
    bool menusLoaded = true;
    for (const auto& menu : menus)
        if (!menu.menu) {
            LogLoadControlFailed(menu.member, kGangSource, __LINE__);
            menusLoaded = false;
            break;
        }
    // No menu has been attached to another yet, so each is deleted on its own; deleting a null one
    // does nothing. The members are then cleared, or the destructor would delete the main menu a
    // second time.
    if (!menusLoaded) {
        for (const auto& menu : menus)
            delete menu.menu;
        m_pMenuGangList = m_pMenuPossie = m_pMenuElite = m_pMenuMember = m_pMenuMonger = nullptr;
        return 0;
    }
    // The items (by id) own their sub-menus; one without its item stays
    // the panel's.
    const struct {
        CHUDMenu* menu;
        int32_t item;
        CHUDMenu* sub;
    } subs[] = {{m_pMenuGangList, 10, m_pMenuPossie},
                {m_pMenuPossie, 6, m_pMenuMonger},
                {m_pMenuPossie, 7, m_pMenuElite},
                {m_pMenuPossie, 8, m_pMenuMember}};
    for (const auto& sub : subs) {
        // SetItemSubmenu takes a position while the table names an id, so the position is searched
        // first. An id that is not found leaves -1 and the sub-menu goes to m_LooseMenus.
        int32_t index = -1;
        for (int32_t i = 0; i < sub.menu->GetItemCount(); ++i)
            if (sub.menu->GetItem(i)->GetID() == sub.item)
                index = i;
        if (index < 0 || !sub.menu->SetItemSubmenu(index, sub.sub))
            m_LooseMenus.push_back(sub.sub);
    }
    // The chain stops at the first control that fails, and the members after it keep their initial
    // values. The building and revenge buttons are bound without a log entry but are still
    // required.
    if (!GangBind(this, m_pChkHideOffline, "DlgSocial_Gang_ChkHideOffLine", "m_ui.m_pChkHideOffLine", __LINE__) ||
        !GangBind(this, m_pLblCount, "DlgSocial_Gang_LblCount", "m_ui.m_pLblCount", __LINE__) ||
        !GangBind(this, m_pLblValue, "DlgSocial_Gang_LblValue", "m_ui.m_pLblValue", __LINE__) ||
        !GangBind(this, m_pLblBoom, "DlgSocial_Gang_LblBoom", "m_ui.m_pLblBoom", __LINE__) ||
        !GangBind(this, m_pLblName, "DlgSocial_Gang_LblName", "m_ui.m_pLblName", __LINE__) ||
        !GangBind(this, m_pLblLevel, "DlgSocial_Gang_LblLevel", "m_ui.m_pLblLevel", __LINE__) ||
        !GangBind(this, m_pLblMemberAmount, "DlgSocial_Gang_LblMemberAmount", "m_ui.m_pLblMemberAmount", __LINE__) ||
        !GangBind(this, m_pLblBusinessQuota, "DlgSocial_Gang_LblBusinessQuota", "m_ui.m_pLblBusinessQuota",
                  __LINE__) ||
        !GangBind(this, m_pLblTest, "DlgSocial_Gang_LblTest", "m_ui.m_pLblTest", __LINE__) ||
        !GangBind(this, m_pBtnAction, "DlgSocial_Gang_BtnAction", "m_ui.m_pBtnAction", __LINE__) ||
        !GangBind(this, m_pBtnAdd, "DlgSocial_Gang_BtnAdd", "m_ui.m_pBtnAdd", __LINE__) ||
        !GangBind(this, m_pBtnApply, "DlgSocial_Gang_BtnApply", "m_ui.m_pBtnApply", __LINE__) ||
        !GangBind(this, m_pBtnDismiss, "DlgSocial_Gang_BtnDismiss", "m_ui.m_pBtnDismiss", __LINE__) ||
        !GangBind(this, m_pBtnNotice, "DlgSocial_Gang_BtnNotice", "m_ui.m_pBtnNotice", __LINE__) ||
        !GangBind(this, m_pBtnPossie, "DlgSocial_Gang_BtnPossie", "m_ui.m_pBtnPossie", __LINE__) ||
        !GangBind(this, m_pBtnMonger, "DlgSocial_Gang_BtnMonger", "m_ui.m_pBtnMonger", __LINE__) ||
        !GangBind(this, m_pBtnTechnology, "DlgSocial_Gang_BtnTechnology", "m_ui.m_pBtnTechnology", __LINE__) ||
        !GangBind(this, m_pBtnDonate, "DlgSocial_Gang_BtnDonate", "m_ui.m_pBtnDonate", __LINE__) ||
        !GangBind(this, m_pBtnBuilding, "DlgSocial_Gang_BtnBuilding", "m_ui.m_pBtnBuilding", __LINE__, false) ||
        !GangBind(this, m_pBtnRevenge, "DlgSocial_Gang_BtnRevenge", "m_ui.m_pBtnRevenge", __LINE__, false) ||
        !GangBind(this, m_pBtnAchievement, "DlgSocial_Gang_BtnAchievement", "m_ui.m_pBtnAchievement", __LINE__) ||
        !GangBind(this, m_pBtnChallenge, "DlgSocial_Gang_BtnChallenge", "m_ui.m_pBtnChallenge", __LINE__) ||
        !GangBind(this, m_pBtnLeave, "DlgSocial_Gang_BtnLeave", "m_ui.m_pBtnLeave", __LINE__) ||
        !GangBind(this, m_pBtnKickPlayer, "DlgSocial_Gang_BtnKickPlayer", "m_ui.m_pBtnKickPlayer", __LINE__) ||
        !GangBind(this, m_pRadHistory, "DlgSocial_Gang_RadHistory", "m_ui.m_pRadHistory", __LINE__) ||
        !GangBind(this, m_pRadNotice, "DlgSocial_Gang_RadNotice", "m_ui.m_pRadNotice", __LINE__) ||
        !GangBind(this, m_pRadTrumpRank, "DlgSocial_Gang_RadTrumpRank", "m_ui.m_pRadTrumpRank", __LINE__) ||
        !GangBind(this, m_pLblLeaveCoolDown, "DlgSocial_Gang_LblLeaveCoolDown", "m_ui.m_pLblLeaveCoolDown",
                  __LINE__) ||
        !GangBind(this, m_pLstvTrumpRank, "DlgSocial_Gang_LstvTrumpRank", "m_ui.m_pLstvTrumpRank", __LINE__))
        return 0;

    // The two styles are looked up once here and reused for every row in FillMemberRow.
    m_pOnline = GetHUDRes()->GetColorStyle(SocialityList::kOnlineColour);
    m_pOffline = GetHUDRes()->GetColorStyle(SocialityList::kOfflineColour);
    SetListOrders(m_pListView, GangMemberOrders);
    m_pListView->SetContextMenu(m_pMenuGangList);
    m_pBtnAction->Enable(true);
    m_pBtnChallenge->SetSprite("hud\\Sprite\\Gang\\BtnGangBattle.spr");
    m_pBtnChallenge->SetSpriteLoop(true);

    // All buttons share OnButton. The button pointer is captured by value, because the loop
    // variable is gone by the time of a click.
    for (CHUDButton* button : {m_pBtnAction, m_pBtnAdd, m_pBtnApply, m_pBtnDismiss, m_pBtnNotice, m_pBtnPossie,
                               m_pBtnMonger, m_pBtnTechnology, m_pBtnDonate, m_pBtnBuilding, m_pBtnRevenge,
                               m_pBtnAchievement, m_pBtnChallenge, m_pBtnLeave, m_pBtnKickPlayer})
        button->AddEventHandler(this, kGangEventClick, [this, button](CHUDMessage*) { OnButton(button); });
    m_pLblTest->AddEventHandler(this, kGangEventClick, [this](CHUDMessage*) { EditNotice(); });
    // The check box has no state of its own elsewhere: RebuildMembers reads it while it fills the
    // list.
    m_pChkHideOffline->AddEventHandler(this, kGangEventCheck, [this](CHUDMessage*) { RebuildMembers(); });
    for (CHUDRadioButton* radio : {m_pRadHistory, m_pRadNotice, m_pRadTrumpRank})
        radio->AddEventHandler(this, kGangEventCheck, [this](CHUDMessage*) { SwitchNotice(); });
    m_pMenuGangList->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        RunMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    // The post sub-menus appoint the chosen member through the appointment
    // window: posts 1 to 6, the elites from post 7, the ordinary posts.
    m_pMenuPossie->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        const int32_t item = int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1));
        // The item is one below the post: item 0 gives post 1 and item 5 gives post 6. Higher ids
        // belong to the entries that open sub-menus and are ignored.
        if (item >= 0 && item <= 5 && g_pDlgGangAppoint && m_nSelected)
            g_pDlgGangAppoint->AssignPost(nullptr, nullptr, item + 1, m_nSelected, this);
    });
    m_pMenuElite->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        const int32_t item = int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1));
        // Items 0 to 7 become posts 7 to 14, directly after the six posts above.
        if (item >= 0 && item <= 7 && g_pDlgGangAppoint && m_nSelected)
            g_pDlgGangAppoint->AssignPost(nullptr, nullptr, item + 7, m_nSelected, this);
    });
    m_pMenuMonger->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage*) {
        if (g_pDlgGangMonger && m_nSelected)
            g_pDlgGangMonger->AssignMonger(nullptr, nullptr, -1, m_nSelected, this);
    });
    m_pMenuMember->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        const int32_t item = int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1));
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(m_nSelected) : nullptr;
        // The member is looked up again by id, as the record may have gone since the row was
        // chosen.
        if (item < 0 || !buddy)
            return;
        const int32_t current = int32_t(buddy->nGangPost);
        // A member whose current post is not an ordinary one needs two requests: this one names
        // the current post with an empty name, and the next gives the member the new post. Without
        // the appointment window the post cannot be told, so the first request is sent too.
        if (!g_pDlgGangAppoint || !DlgGangAppoint::IsOrdinaryPost(current))
            SendSocietyAction(520, "", current, "");
        // Item 0 sends post 0. The others follow the elite posts, which end at 14: item 1 sends 15
        // and item 3 sends 17.
        SendSocietyAction(520, SocialityList::NameA(*buddy).c_str(), item == 0 ? 0 : item + 14, "");
    });
    m_pListView->AddEventHandler(this, kGangEventSelect, [this](CHUDMessage*) { OnRowChosen(); });
    // Gives the labels their zero texts until gang data arrives.
    ResetInfo();
    return 1;
}

CHUDLabel* PanelGang::GetLabel(const char* name) const
{
    // The cast lets this const method call GetChildByName; nothing is changed. The result is null
    // for a missing child or one that is not a label.
    return dynamic_cast<CHUDLabel*>(const_cast<PanelGang*>(this)->GetChildByName(name));
}

CHUDButton* PanelGang::GetButton(const char* name) const
{
    return dynamic_cast<CHUDButton*>(const_cast<PanelGang*>(this)->GetChildByName(name));
}

// False as well while the player's own record is missing, so every member then counts as someone
// else.
bool PanelGang::IsOwnId(uint32_t charId) const
{
    const CHAR_DATA* own = GangOwnData();
    return own && own->GetCharId() == charId;
}

// Posts and members are read afresh on each showing, so the page does not depend on what it
// displayed before.
void PanelGang::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    UpdateButtons();
    RebuildMembers();
}

// The activity window is opened from this panel and is closed along with it.
void PanelGang::OnPanelHide()
{
    CHUDPanel::OnPanelHide();
    if (CHUDWindow* activity = FindWorldDialog("DlgGang_Activity"); activity && activity->IsVisible())
        activity->Show(false);
}

void PanelGang::OnRButtonUp(CHUDMouseMessage* message)
{
    // The menu is updated before the base class handles the click, so it shows the member's
    // present mute state and the player's present rights.
    PrepareMemberMenu();
    CHUDPanel::OnRButtonUp(message);
}

// The notice and the ranking are each tied to their own radio button. With the history button
// checked and the others clear, both are hidden.
void PanelGang::SwitchNotice()
{
    m_pLblTest->Show(m_pRadNotice->GetCheck() != 0);
    m_pLstvTrumpRank->Show(m_pRadTrumpRank->GetCheck() != 0);
}

// Reuses the row kept for the same character id when there is one. A row that cannot be refilled
// is deleted and a fresh one is built below.
void PanelGang::AddMemberRow(int32_t rowId, const BuddyInfoEntry& buddy)
{
    const uint32_t charId = BuddyCharId(buddy);
    if (CHUDLVItem* row = m_KeptRows.Take(charId)) {
        if (FillMemberRow(row, buddy)) {
            m_pListView->PutRow(row, rowId);
            return;
        }
        m_pListView->DeleteTakenRow(row);
    }
    // A new row is first made of empty cells and then filled by FillMemberRow, so new and reused
    // rows get their contents in one place. The cell of column 0 stands for the row.
    CHUDLVItem* row = nullptr;
    for (int32_t column = 0; column < kMemberColumns; ++column) {
        CHUDLVItem* cell =
            m_pListView->InsertItem(rowId, column, SocialityList::MakeCell(m_pListView, column, u"", nullptr), 0, 0);
        if (column == 0)
            row = cell;
    }
    if (row)
        FillMemberRow(row, buddy);
}

// Writes the cells from left to right by following GetNextCell, so the calls to next must stay in
// column order. The result is false as soon as one cell could not be refilled, and the remaining
// cells are then left alone.
bool PanelGang::FillMemberRow(CHUDLVItem* row, const BuddyInfoEntry& buddy)
{
    const HUDColorStyle* colour = IsBuddyOnline(buddy) ? m_pOnline : m_pOffline;
    const uint32_t charId = BuddyCharId(buddy);
    const uint32_t level = BuddyLevel(buddy);
    const uint32_t post = buddy.nGangPost;
    const uint32_t line = buddy.nLine;
    const uint32_t first = buddy.nGangCounter1;
    const uint32_t second = buddy.nGangCounter2;
    bool filled = true;
    CHUDLVItem* cell = row;
    // Each column's text into the kept string, then into the next cell.
    auto next = [&](const std::u16string& text, uint32_t data) {
        filled = filled && SocialityList::RefillCell(m_pListView, cell, text, colour, data, data);
        cell = cell ? cell->GetNextCell() : nullptr;
    };
    SocialityList::NameInto(buddy, m_Text);
    // The first cell carries the character id. OnRowChosen and the kick button read it back from
    // the row, so it must not be replaced by a display value.
    next(m_Text, charId);
    // m_Text is overwritten for each column, which is possible because next has already handed the
    // previous text on.
    FormatW(m_Text, u"%d", level);
    next(m_Text, level);
    next(GetProfessionName(int32_t(buddy.nProfession)), 0);
    next(GetHUDString(buddy.nSex == 2 ? "IDS_DLG_CHARCREATE_FEMALE" : "IDS_DLG_CHARCREATE_MALE"), 0);
    // Without the appointment window the post has no name to show, but its number is still stored
    // with the cell.
    if (g_pDlgGangAppoint)
        next(g_pDlgGangAppoint->GetPostTitleName(int32_t(post)), post);
    else
        next(kHUDNoText, post);
    FormatW(m_Text, GetHUDString("IDS_DLG_SOCIALITY_LINE").c_str(), int32_t(line));
    next(m_Text, line);
    FormatW(m_Text, u"%d", first);
    next(m_Text, first);
    FormatW(m_Text, u"%u", second);
    next(m_Text, second);
    return filled;
}

// Refills the list while keeping existing rows and the scroll position. The count label covers the
// whole member set: with ten members of whom four are online, hiding the offline ones leaves four
// rows but still counts 4 and 10.
void PanelGang::RebuildMembers()
{
    if (!m_pListView)
        return;
    // Taken before the rows are lifted out; afterwards the position would be lost.
    const SocialityList::Scroll before = SocialityList::Note(m_pListView);
    m_KeptRows.Begin(m_pListView);
    const bool hideOffline = m_pChkHideOffline->GetCheck() != 0;
    uint32_t online = 0;
    uint32_t members = 0;
    int32_t rowId = 0;
    if (g_pGangSpec && g_pSocialitySpec) {
        const std::set<uint32_t>& set = g_pGangSpec->GetPlayerMemberSet();
        members = uint32_t(set.size());
        for (uint32_t charId : set) {
            const BuddyInfoEntry* buddy = g_pSocialitySpec->GetBuddy(charId);
            // A member without a buddy record gets no row and is not counted as online, but
            // remains in the total.
            if (!buddy)
                continue;
            const bool isOnline = IsBuddyOnline(*buddy);
            if (isOnline)
                ++online;
            // The row number advances only for rows that are added, so hidden members leave no
            // gaps.
            if (isOnline || !hideOffline)
                AddMemberRow(rowId++, *buddy);
        }
    }
    // Ends the reuse that Begin opened, so it has to come after the last AddMemberRow.
    m_KeptRows.End();
    m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_COUNT", int32_t(online), int32_t(members)));
    // Rows were added in the order of the ids. They are sorted first and the scroll position is
    // restored last, since sorting moves the rows.
    SocialityList::Resort(m_pListView, 0);
    SocialityList::Restore(m_pListView, before);
    UpdateInfo();
    // The button stays off until OnRowChosen has checked the newly chosen member.
    m_pBtnKickPlayer->Enable(false);
}

// The number of clans comes from the gang data, but the limit comes from a separate science result
// kept in m_nClanLimit. Either can arrive first, so both handlers lead here. Without a gang both
// numbers are 0.
void PanelGang::RefreshClanLabel()
{
    const GuildDataEntry* guild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
    const int32_t clans = guild ? int32_t(g_pGangSpec->GetMemberClanMap().size()) : 0;
    m_pLblMemberAmount->SetCaption(
        SocialityList::Format("IDS_PNL_GANG_CLANAMOUNT", clans, guild ? int32_t(m_nClanLimit) : 0));
}

void PanelGang::UpdateInfo()
{
    if (!m_pLblName)
        return;
    const GuildDataEntry* guild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
    // Having no gang record is a normal state: the labels fall back to their zero texts, and the
    // technology and activity windows are closed if they are open.
    if (!guild) {
        ResetInfo();
        if (g_pDlgGangTechnology) {
            g_pDlgGangTechnology->ArmTreeRequest();
            if (g_pDlgGangTechnology->IsVisible())
                g_pDlgGangTechnology->Show(false);
        }
        if (CHUDWindow* activity = FindWorldDialog("DlgGang_Activity"); activity && activity->IsVisible())
            activity->Show(false);
        return;
    }
    RefreshClanLabel();
    m_pLblName->SetCaption(GangFormat("IDS_PNL_GANG_NAME", SocialityList::Text(guild->szName, sizeof(guild->szName))));
    m_pLblLevel->SetCaption(SocialityList::Format("IDS_PNL_GANG_LEVEL", int32_t(guild->nLevel)));
    // What the record does not hold shows nothing.
    const std::optional<uint32_t> boom = guild::Boom(*guild);
    m_pLblBoom->SetCaption(boom ? SocialityList::Format("IDS_PNL_GANG_BOOM", int32_t(*boom)) : u"");
    m_pLblValue->SetCaption(GangFormat("IDS_PNL_GANG_VALUE", FormatMoney(int64_t(guild->nFund), false, 0)));
    ShowNotice(GangNotice(*guild));
    const std::optional<uint32_t> quota = guild::BusinessQuota(*guild);
    m_pLblBusinessQuota->SetCaption(quota ? SocialityList::Format("IDS_PNL_GANG_BUSINESSQUOTA", int32_t(*quota)) : u"");
}

void PanelGang::ShowNotice(const std::u16string& text)
{
    // A notice is announced once, although UpdateInfo runs on every rebuild. An empty text clears
    // the label but not m_LastNotice, so the same notice coming back is not announced again.
    if (!text.empty() && text != m_LastNotice) {
        // The notice is passed as an argument, so a percent sign in it is not read as a format.
        CSystemMessage::GetInstance()->ShowText("%s", SocialityList::ToUtf8(text).c_str());
        m_LastNotice = text;
    }
    m_pLblTest->SetCaption(text);
}

void PanelGang::ResetInfo()
{
    if (!m_pLblName)
        return;
    m_pLblBoom->SetCaption(SocialityList::Format("IDS_PNL_GANG_BOOM", 0));
    RefreshClanLabel();
    m_pLblLevel->SetCaption(SocialityList::Format("IDS_PNL_GANG_LEVEL", 0));
    m_pLblName->SetCaption(GangFormat("IDS_PNL_GANG_NAME", u""));
    m_pLblValue->SetCaption(GangFormat("IDS_PNL_GANG_VALUE", FormatMoney(0, false, 0)));
    m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_COUNT", 0, 0));
    m_pLblBusinessQuota->SetCaption(SocialityList::Format("IDS_PNL_GANG_BUSINESSQUOTA", 0));
    m_pLblTest->SetCaption(u"");
    // Forgetting the last notice lets it be announced again when gang data returns.
    m_LastNotice.clear();
}

void PanelGang::UpdateButtons()
{
    if (!m_pBtnAdd)
        return;
    const bool hasGang = g_pGangSpec && g_pGangSpec->GetGuildInfo();
    const bool leader = IsGangLeader();
    // The leader cannot leave; for the leader the dismiss button is enabled instead.
    const bool mayLeave = hasGang && !leader;
    const CHAR_DATA* own = GangOwnData();
    const uint32_t position = own ? own->nGangPost : 0;
    // This tests for posts 1 to 6, not for membership. A member with post 7 sees the apply button
    // where an officer with post 3 sees the add button.
    const bool inGang = position >= 1 && position <= 6;
    m_pBtnAdd->Show(inGang);
    m_pBtnAdd->Enable(inGang);
    m_pBtnApply->Show(!inGang);
    m_pBtnApply->Enable(!inGang);
    m_pBtnNotice->Enable(leader);
    m_pBtnDismiss->Enable(leader);
    m_pBtnLeave->Enable(mayLeave);
    // True for the leader and for any other member; false for a player without a gang.
    m_pBtnTechnology->Enable(leader || mayLeave);
    m_pBtnRevenge->Enable(leader || mayLeave);
}

void PanelGang::UpdateLeaveTimer()
{
    if (!m_pLblLeaveCoolDown)
        return;
    const CHAR_DATA* own = GangOwnData();
    const uint32_t leaveTime = own ? own->GetGangLeaveTime().value_or(0) : 0;
    const bool hasGang = g_pGangSpec && g_pGangSpec->GetGuildInfo();
    // Wrap-safe: the difference of two 32-bit second counts.
    const uint32_t elapsed = uint32_t(m_nServerTime) - leaveTime;
    // No countdown is shown inside a gang, without a leave time, before a server time is known
    // (negative), or once the wait is over. The last test also keeps the subtraction below from
    // wrapping.
    if (hasGang || leaveTime == 0 || m_nServerTime < 0 || elapsed >= kLeaveWait) {
        m_pLblLeaveCoolDown->Show(false);
        return;
    }
    m_pLblLeaveCoolDown->SetTimeFormat(GetHUDString("IDS_DLG_GANG_TIMER"));
    // After 600 elapsed seconds the label starts at kLeaveWait less 600.
    m_pLblLeaveCoolDown->SetTime(kLeaveWait - elapsed);
    m_pLblLeaveCoolDown->Show(true);
}

std::u16string PanelGang::SelectedName() const
{
    // The row is also its first cell, and FillMemberRow puts the name there.
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    return row ? GetCellCaption(row) : std::u16string();
}

void PanelGang::OnRowChosen()
{
    CHUDLVItem* row = m_pListView->GetSelectedRow();
    if (!row)
        return;
    // The id is kept rather than the row, because RebuildMembers may delete rows while a menu or
    // box is open.
    m_nSelected = row->GetData();
    // Item 0 serves as the menu's heading: it shows the member's name and cannot be chosen.
    if (CHUDMenuItem* title = m_pMenuGangList->GetItem(0)) {
        m_pMenuGangList->SetItemCaption(title, GetCellCaption(row));
        m_pMenuGangList->EnableItem(title, false);
    }
    const bool other = !IsOwnId(m_nSelected);
    // Only the leader or a deputy may kick, and not themselves.
    m_pBtnKickPlayer->Enable((IsGangLeader() || IsGangDeputy()) && other);
    m_pMenuGangList->EnableItemByID(9, other);
    PrepareMemberMenu();
}

// Runs both when a row is chosen and at each right click, because mute state, posts and sub-menu
// counts can change in between.
void PanelGang::PrepareMemberMenu()
{
    if (!m_pListView || !m_pListView->GetSelectedRow())
        return;
    const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(m_nSelected) : nullptr;
    // A missing record counts as not muted, so the item then offers to mute.
    const bool muted = buddy && (buddy->nChatFlags & kMutedInGang) != 0;
    if (CHUDMenuItem* mute = m_pMenuGangList->FindItem(7)) {
        m_pMenuGangList->EnableItem(mute, true);
        m_pMenuGangList->SetItemCaption(mute, GetHUDString(muted ? "IDS_MENU_GANG_FREEDUMB" : "IDS_MENU_GANG_DUMB"));
    }
    const bool officer = IsGangLeader() || IsGangDeputy();
    m_pMenuGangList->EnableItemByID(8, officer && !IsOwnId(m_nSelected));
    CHUDMenuItem* possie = m_pMenuGangList->FindItem(10);
    if (!possie)
        return;
    if (!officer) {
        m_pMenuGangList->EnableItem(possie, false);
        return;
    }
    m_pMenuGangList->EnableItem(possie, true);
    if (IsGangLeader()) {
        // Six entries mean that the two top posts were cut earlier for a player who was not the
        // leader. Both are inserted at position 0, the second post first, so that the first post
        // ends up on top.
        if (m_pMenuPossie->GetItemCount() == 6) {
            m_pMenuPossie->InsertItem(GetHUDString("IDS_GANG_TITLE_2"), 1, 0);
            m_pMenuPossie->InsertItem(GetHUDString("IDS_GANG_TITLE_1"), 0, 0);
        }
    } else {
        // A deputy does not get the two top posts, which stand at the head of the menu.
        while (m_pMenuPossie->GetItemCount() > 6)
            m_pMenuPossie->RemoveItem(0);
    }
    // The windows know the current counts; the constants stand in while a window does not exist.
    FitGangMenu(m_pMenuMonger, "IDS_DLG_GANG_MONGER_MONGER_%d",
                g_pDlgGangMonger ? g_pDlgGangMonger->GetMongerCount() : kGangMongerCount, 9);
    FitGangMenu(m_pMenuElite, "IDS_GANG_TITLE_ELITE_%d",
                g_pDlgGangAppoint ? g_pDlgGangAppoint->GetEliteCount() : kGangEliteCount, 7);
}

void PanelGang::ConfirmKick(uint32_t memberId)
{
    const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(memberId) : nullptr;
    if (!buddy)
        return;
    // The box runs server messages: a logout empties the buddy list
    // meanwhile. The member is found again by id afterwards.
    const std::string name = SocialityList::NameA(*buddy);
    std::u16string text;
    CHUDBoxOwner owner(this);
    // Nothing is sent if the box was cancelled, the text is empty, the panel is no longer shown,
    // or the member has left the buddy list.
    if (CHUDInputBox::Show(text, GangFormat("IDS_DLG_GANGMANAGE_CONFIRM_KICK", SocialityList::Name(*buddy)),
                           GetHUDString("IDS_INPUTBOX"), 1 | 8, u"", kGangConfirmLength) != 1 ||
        text.empty() || !owner.Shown() || !g_pSocialitySpec || !g_pSocialitySpec->GetBuddy(memberId))
        return;
    SendSocietyAction(518, name.c_str(), int32_t(memberId), SocialityList::ToUtf8(text).c_str());
}

void PanelGang::EditNotice()
{
    const GuildDataEntry* guild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
    if (!guild)
        return;
    auto* box = new CHUDMultilineInputBox();
    box->SetCaption(GetHUDString("IDS_DLG_SOCIAL_UPDATENOTICE_LABEL"));
    // Editing starts from the current notice. It is copied into the box, so the gang record is not
    // used after the box has run.
    box->SetText(GangNotice(*guild));
    box->SetMaxLength(kGangNoticeLength);
    CHUDBoxOwner owner(this);
    box->ShowModal();
    const bool accepted = box->GetResult() == 1 && owner.Shown();
    // The text has to be read before the box is deleted.
    const std::string text = SocialityList::ToUtf8(box->GetText());
    delete box;
    if (accepted)
        SendSocietyAction(519, "", 0, text.c_str());
}

void PanelGang::PromptGangName()
{
    std::u16string name;
    CHUDBoxOwner owner(this);
    // The box is noted in m_NameBox so that OnEvent can cancel it if the player dies while it is
    // open.
    const int32_t result = CHUDInputBox::Show(name, GetHUDString("IDS_PNL_GANG_INPUTNAME_PROMPT"),
                                              GetHUDString("IDS_INPUTBOX"), 1 | 8, u"", kGangNameLength, &m_NameBox);
    if (result == 1 && !name.empty() && owner.Shown())
        SendSocietyAction(513, "", 0, SocialityList::ToUtf8(name).c_str());
}

void PanelGang::OnButton(CHUDButton* button)
{
    // The button is recognised by its pointer, as all fifteen share this handler.
    if (button == m_pBtnAction) {
        // The list is asked for anew each time, not only at login.
        if (g_pDlgGangActivity)
            g_pDlgGangActivity->RequestActivityList();
        ShowWorldDialog("DlgGang_Activity", true);
    } else if (button == m_pBtnPossie) {
        ShowWorldDialog("DlgGangAppoint", true);
    } else if (button == m_pBtnMonger) {
        ShowWorldDialog("DlgGang_Monger", true);
    } else if (button == m_pBtnTechnology) {
        ShowWorldDialog("DlgGang_Technology", true);
    } else if (button == m_pBtnBuilding) {
        ShowWorldDialog("DlgGangBuilding", true);
    } else if (button == m_pBtnRevenge) {
        if (g_pDlgPVPRevenge)
            g_pDlgPVPRevenge->Show(!g_pDlgPVPRevenge->IsVisible());
    } else if (button == m_pBtnAchievement) {
        ToggleGangWindow("DlgGangAchievement");
    } else if (button == m_pBtnChallenge) {
        if (g_pDlgGuildBattle)
            g_pDlgGuildBattle->Show(!g_pDlgGuildBattle->IsVisible());
    } else if (button == m_pBtnAdd || button == m_pBtnApply) {
        // Both buttons ask for a name in the same way, and UpdateButtons shows one of them at a
        // time; only the action code differs.
        const int32_t action = button == m_pBtnAdd ? 515 : 516;
        std::u16string name;
        CHUDBoxOwner owner(this);
        if (CHUDInputBox::Show(name, u"", GetHUDString("IDS_DLG_SOCIALITY_INPUT_FRIEND_NAME"), 1 | 8, GangTargetName(),
                               kGangNameLength) == 1 &&
            owner.Shown())
            SendSocietyAction(action, SocialityList::ToUtf8(name).c_str(), 0, "");
    } else if (button == m_pBtnDismiss) {
        std::u16string text;
        CHUDBoxOwner owner(this);
        if (CHUDInputBox::Show(text, GetHUDString("IDS_DLG_GANGMANAGE_CONFIRM_DISMISS"), GetHUDString("IDS_INPUTBOX"),
                               1 | 8, u"", kGangConfirmLength) == 1 &&
            owner.Shown())
            SendSocietyAction(514, "", 0, SocialityList::ToUtf8(text).c_str());
    } else if (button == m_pBtnLeave) {
        const GuildDataEntry* guild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
        // The name is copied for the prompt, so the guild pointer is not needed once the box is
        // running.
        const std::u16string gangName = guild ? SocialityList::Text(guild->szName, sizeof(guild->szName)) : u"";
        std::u16string text;
        CHUDBoxOwner owner(this);
        if (CHUDInputBox::Show(text, GangFormat("IDS_DLG_GANGMANAGE_CONFIRM_LEAVE", gangName), u"", 1 | 8, u"",
                               kGangConfirmLength) != 1 ||
            text.empty() || !owner.Shown())
            return;
        // Fetched after the box has closed, since the player's record can change or vanish while
        // it is open.
        const CHAR_DATA* own = GangOwnData();
        const std::string ownName =
            own ? std::string(own->szName, strnlen(own->szName, sizeof(own->szName))) : std::string();
        SendSocietyAction(517, ownName.c_str(), 0, SocialityList::ToUtf8(text).c_str());
    } else if (button == m_pBtnKickPlayer) {
        // Reads the id from the row that is selected now, so a click without a selection does
        // nothing.
        if (m_pListView->GetSelectedRow())
            ConfirmKick(m_pListView->GetSelectedRow()->GetData());
    } else if (button == m_pBtnNotice) {
        EditNotice();
    } else if (button == m_pBtnDonate) {
        int32_t amount = 0;
        // Nothing is sent unless the box reports a confirmation.
        if (DlgMoneyInputBox::DoModal(&amount, DlgMoneyInputBox::kHideWen | DlgMoneyInputBox::kFocusLiang,
                                      GetHUDString("IDS_DLG_SOCIAL_CLAN_DONATE"),
                                      GetHUDString("IDS_CURRENCY_SILVER")) == DlgMoneyInputBox::kConfirmed)
            SendSocietyAction(525, "", amount, "");
    }
}

void PanelGang::RunMenuCommand(int32_t id)
{
    // Most commands go by name, taken from the selected row. Without a selection no command runs,
    // not even those that use m_nSelected.
    const std::u16string name = SelectedName();
    if (name.empty())
        return;
    const std::string nameA = SocialityList::ToUtf8(name);
    switch (id) {
    case 1:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(name, 1);
        break;
    case 2: SendSocietyAction(1, nameA.c_str(), 0, ""); break;
    case 3: SendSocietyAction(257, nameA.c_str(), 0, ""); break;
    case 4: SendSocietyAction(1617, nameA.c_str(), 0, ""); break;
    case 5: CopyTextToClipboard(name); break;
    case 6: SendSocietyAction(259, nameA.c_str(), 0, ""); break;
    case 7: {
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(m_nSelected) : nullptr;
        const bool muted = buddy && (buddy->nChatFlags & kMutedInGang) != 0;
        // The bit reports the present state, so one item serves both ways: 1 for a muted member, 0
        // for one who is not.
        CShellRequest(INLMSG_CHAT_CHANNEL_DUMB).Text(nameA.c_str()).U32(kGangChannel).Bits(muted ? 1 : 0, 1).ToServer(0);
        break;
    }
    case 8: ConfirmKick(m_nSelected); break;
    case 9: RequestViewPlayer(nameA.c_str()); break;
    default: break;
    }
}

void PanelGang::ReadTrumpRank(IMessageReader* reader)
{
    struct Entry {
        uint32_t score;
        uint32_t charId;
    };
    std::vector<Entry> entries;
    uint32_t count = reader ? reader->ReadBits(32) : 0;
    const uint32_t left = reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
    // The count from the message is cut to what the remaining bits can hold, before memory is
    // reserved. With 640 bits left, at most five entries are read.
    count = std::min(count, left / kGangRankEntryBits);
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry{};
        entry.score = reader->ReadBits(32);
        // The second and fourth words of an entry are read only to reach the next field.
        reader->ReadBits(32);
        entry.charId = reader->ReadBits(32);
        reader->ReadBits(32);
        entries.push_back(entry);
    }
    m_pLstvTrumpRank->DeleteAllItems(true);
    // Highest score first; entries with equal scores keep the order of the message.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    int32_t rowId = 0;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(entries[i].charId) : nullptr;
        if (!buddy)
            continue;
        // The rank follows the sorted position, not the row. If the second entry has no buddy
        // record, the rows show ranks 1 and 3.
        const uint32_t rank = i + 1;
        m_pLstvTrumpRank->InsertItem(rowId, 0,
                                     SocialityList::MakeCell(m_pLstvTrumpRank, 0, GangNumber(u"%d", rank), nullptr),
                                     0, rank);
        m_pLstvTrumpRank->InsertItem(rowId, 1,
                                     SocialityList::MakeCell(m_pLstvTrumpRank, 1, SocialityList::Name(*buddy), nullptr),
                                     0, 0);
        m_pLstvTrumpRank->InsertItem(
            rowId, 2, SocialityList::MakeCell(m_pLstvTrumpRank, 2, GangNumber(u"%d", entries[i].score), nullptr), 0, 0);
        ++rowId;
    }
}

// Returns 1 for the events in kGangEvents and 0 for others. Fields must be read in the order of
// the message, including those that are not used.
uint32_t PanelGang::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        SocialityList::LoadSwitch(kGangSetting, m_pChkHideOffline);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Cleared before ResetInfo, which writes the clan label from this value.
        m_nClanLimit = 0;
        ResetInfo();
        // The check box is stored at logout and loaded again at login.
        SocialityList::StoreSwitch(kGangSetting, m_pChkHideOffline);
        if (m_pLstvTrumpRank)
            m_pLstvTrumpRank->DeleteAllItems(true);
        return 1;
    case INLMSG_S2C_PLAYER_DEAD:
        if (CHUDInputBox* box = m_NameBox.Get())
            box->OnCancel();
        return 1;
    case INLMSG_NOTIFY_BUDDY_INFO_UPDATE_CHATCHANNEL:
        return 1;
    case INLMSG_BUFFYFRIEF_FIELD_UPDATE: {
        if (reader)
            reader->ReadBits(32);
        // The first word is skipped, and only the value 8 in the second rebuilds the list, so
        // other field updates cost nothing here.
        if (reader && reader->ReadBits(32) == 8)
            RebuildMembers();
        return 1;
    }
    case INLMSG_C2C_NOTIFY_GUILD_TITLE_NAME_REFRESH:
    case INLMSG_GANG_PLAYER_MEMBER_NOTIFY:
    case INLMSG_GANG_CLAN_MEMBER_NOTIFY:
    case kGangPostChanged:
        // Any of these can change the player's rights as well as the list, so buttons and rows are
        // refreshed together.
        UpdateButtons();
        RebuildMembers();
        return 1;
    case INLMSG_NETLAGINFO:
        if (reader)
            reader->ReadBits(32);
        // The 32-bit time is widened to 64 bits, which leaves -1 free to mean that no time is
        // known.
        m_nServerTime = reader ? int64_t(reader->ReadBits(32)) : -1;
        UpdateLeaveTimer();
        return 1;
    case INLMSG_GANG_NAME_REQUIRED:
        PromptGangName();
        return 1;
    case INLMSG_GANG_DATA_NOTIFY:
        if (g_pDlgGangTechnology)
            g_pDlgGangTechnology->RequestTree();
        UpdateInfo();
        return 1;
    case INLMSG_GANG_LEAVE:
        // The counts go back to their defaults; the sub-menus are fitted to them the next time
        // PrepareMemberMenu runs for an officer.
        if (g_pDlgGangMonger)
            g_pDlgGangMonger->ResetMongerCount();
        if (g_pDlgGangAppoint)
            g_pDlgGangAppoint->ResetEliteCount();
        UpdateLeaveTimer();
        if (m_pLstvTrumpRank)
            m_pLstvTrumpRank->DeleteAllItems(true);
        return 1;
    case INLMSG_GUILDSCIENCE_RESULT:
        if (reader && reader->ReadBits(32) == kGangScienceClanLimit) {
            // Stored even while the label is not bound yet, so a later refresh still shows the
            // right limit.
            m_nClanLimit = reader->ReadBits(32);
            if (m_pLblMemberAmount)
                RefreshClanLabel();
        }
        return 1;
    case INLMSG_D2C_GUILDBATTLE_SHOWSPR:
        // An event without a message hides the sprite.
        if (m_pBtnChallenge)
            m_pBtnChallenge->ShowSprite(reader && reader->ReadBits(1) != 0);
        return 1;
    case INLMSG_GANG_TRUMP_TAO:
        if (m_pLstvTrumpRank)
            ReadTrumpRank(reader);
        return 1;
    default:
        return 0;
    }
}
