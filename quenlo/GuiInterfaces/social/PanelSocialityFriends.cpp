/*
 * Shows the player's friends in a sortable list and keeps it current from server messages. The
 * constructor subscribes to them, and OnInitPanel finds the controls and attaches the handlers.
 * Rebuild walks the friend relations and reuses existing rows through m_KeptRows, with AddRow
 * placing each row and FillRow writing its cells. Smaller changes, such as level, line, VIP or
 * friend value, are written straight into the cells without a rebuild. Adding, deleting and the
 * menu commands send society actions by name and leave the rows alone until a message answers.
 */
#include "PanelSocialityFriends.h"

#include <string>

#include "ChatMgr.h"
#include "Datalayer.h"
#include "DlgPlayerHint.h"
#include "DlgServerList.h"
#include "DlgTarget.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDBoxOwner.h"
#include "HUDInputBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "PanelFriendName.h"
#include "SocialitySpec.h"
#include "SocialityList.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kFriendsEventClick = 107;
constexpr int32_t kFriendsEventCheck = 109;
constexpr int32_t kFriendsEventSelect = 117;
constexpr int32_t kFriendsEventDoubleClick = 120;
constexpr int32_t kFriendsNameLength = 12;
constexpr const char* kFriendsSetting = "HideOfflineFriends";

// Both the constructor and the destructor walk this table. A new event needs an entry here and a
// case in OnEvent.
const uint32_t kFriendsEvents[] = {INLMSG_NOTIFY_CHAR_RELATION,
                                   INLMSG_NOTIFY_RELATION_REMOVE,
                                   INLMSG_UPDATE_FRIEND_INFO,
                                   INLMSG_NOTIFY_CHAR_STATUS,
                                   INLMSG_NOTIFY_BUDDY_INFO_UPDATE_THREAD,
                                   INLMSG_NOTIFY_BUDDY_INFO_UPDATE_LEVEL,
                                   INLMSG_NOTIFY_BUDDY_INFO_UPDATE_VIPINFO};

// True only when the server list exists and has a server selected. The ServerInfo is just room for
// the call to write into; its contents are not used.
bool FriendsHaveServer(int32_t& line)
{
    (void)line;
    DlgServerList* servers = DlgServerList::GetInstance();
    ServerInfo server;
    return servers && servers->GetSelectedServer(server);
}

// The format is either a plain u"%d" or a table string with one place for the number.
std::u16string FriendsNumber(const char16_t* format, uint32_t value)
{
    std::u16string text;
    FormatW(text, format, value);
    return text;
}

// FillRow builds the same text into its own buffer, so both places must keep using the same table
// string, or a line would look different after an update than after a rebuild.
std::u16string FriendsLine(uint32_t line)
{
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_SOCIALITY_LINE").c_str(), int32_t(line));
    return text;
}

// Only 2 gives the female text; any other value, 0 included, gives the male one.
const std::u16string& FriendsSex(uint32_t sex)
{
    return GetHUDString(sex == 2 ? "IDS_DLG_CHARCREATE_FEMALE" : "IDS_DLG_CHARCREATE_MALE");
}

} // namespace

// Messages can arrive from here on, before OnInitPanel has set the pointers, which is why the
// event paths test the list and the labels for null.
PanelSocialityFriends::PanelSocialityFriends(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kFriendsEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelSocialityFriends::OnEvent));
}

PanelSocialityFriends::~PanelSocialityFriends()
{
    // The callbacks point at this object and have to be removed before it is gone.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kFriendsEvents)
            events->Unregister(eventId, this);
    // The menu is detached before it is deleted below, so the list never holds a dead pointer. The
    // rows go here as well, while the panel's own members still exist.
    if (m_pList) {
        m_pList->SetContextMenu(nullptr);
        m_pList->DeleteAllItems(true);
    }
    // The panel owns the menu it loaded; when loading never happened the pointer is null and
    // delete does nothing.
    delete m_pMenu;
}

// Controls and menu are all checked before the first handler is attached, so a result of 0 leaves
// a panel that reacts to no clicks.
int PanelSocialityFriends::OnInitPanel()
{
    m_pList = dynamic_cast<CHUDListView*>(GetChildByName("DlgSocial_Friends_LstvFriend"));
    m_pBtnAdd = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_Friends_BtnAdd"));
    m_pBtnDelete = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_Friends_BtnDelete"));
    m_pChkHideOffline = dynamic_cast<CHUDCheckBox*>(GetChildByName("DlgSocial_Friends_ChkHideOffline"));
    m_pLblCount = dynamic_cast<CHUDLabel*>(GetChildByName("DlgSocial_Friends_LblCount"));
    m_pLblValue = dynamic_cast<CHUDLabel*>(GetChildByName("DlgSocial_Friends_LblValue"));
    if (!m_pList || !m_pBtnAdd || !m_pBtnDelete || !m_pChkHideOffline || !m_pLblCount || !m_pLblValue)
        return 0;
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuSocietyFriend.xml");
    if (!m_pMenu)
        return 0;
    m_pOnline = GetHUDRes()->GetColorStyle(SocialityList::kOnlineColour);
    m_pOffline = GetHUDRes()->GetColorStyle(SocialityList::kOfflineColour);
    SetListOrders(m_pList, FriendListOrders);
    m_pList->SetContextMenu(m_pMenu);
    m_pList->AddEventHandler(this, kFriendsEventSelect, [this](CHUDMessage*) { OnRowChosen(); });
    // A double click sends the same action, 1617, as item 3 of the context menu.
    m_pList->AddEventHandler(this, kFriendsEventDoubleClick, [this](CHUDMessage*) {
        if (CHUDLVItem* row = m_pList->GetSelectedRow())
            SendSocietyAction(1617, SocialityList::ToUtf8(RowName(row)).c_str(), 0, "");
    });
    m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        RunMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    m_pBtnAdd->AddEventHandler(this, kFriendsEventClick, [this](CHUDMessage*) { AddByName(); });
    m_pBtnDelete->AddEventHandler(this, kFriendsEventClick, [this](CHUDMessage*) { DeleteSelected(); });
    // Rebuild reads the box itself, so the new state need not be passed to it.
    m_pChkHideOffline->AddEventHandler(this, kFriendsEventCheck, [this](CHUDMessage*) {
        StoreHideOffline();
        Rebuild();
    });
    return 1;
}

// The name sits in a label inside the row's own window and not in a plain cell. A null row,
// another kind of window or a missing label gives an empty name.
std::u16string PanelSocialityFriends::RowName(CHUDLVItem* row)
{
    auto* cell = row ? dynamic_cast<PanelFriendName*>(row->GetWindow()) : nullptr;
    return cell && cell->GetNameLabel() ? cell->GetNameLabel()->GetCaption() : std::u16string();
}

// The row is its column 0 item, and FillRow stores the character id as its data. A null row gives
// 0.
uint32_t PanelSocialityFriends::RowId(CHUDLVItem* row)
{
    return row ? row->GetData() : 0;
}

// Forgetting the name matters as much as dropping the rows: a later Rebuild would otherwise select
// a friend of that name again.
void PanelSocialityFriends::Reset()
{
    m_RememberedName.clear();
    if (m_pList)
        m_pList->DeleteAllItems(true);
    if (m_pLblCount)
        m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_FRIENDS_COUNT", 0, kFriendLimit));
    if (m_pLblValue)
        m_pLblValue->SetCaption(FriendsNumber(GetHUDString("IDS_DLG_SOCIAL_FRIENDS_VALUE").c_str(), 0));
}

void PanelSocialityFriends::LoadHideOffline()
{
    SocialityList::LoadSwitch(kFriendsSetting, m_pChkHideOffline);
}

void PanelSocialityFriends::StoreHideOffline()
{
    SocialityList::StoreSwitch(kFriendsSetting, m_pChkHideOffline);
}

void PanelSocialityFriends::SortByDefault()
{
    if (!m_pList)
        return;
    m_pList->ClearSort();
    m_pList->SortByColumn(0);
}

// Puts one friend at the given position, in a kept row if there is one and in a new row otherwise.
// Without a selected server no row is made, so the list stays empty while the labels still show
// their totals.
void PanelSocialityFriends::AddRow(int32_t rowId, const BuddyInfoEntry& buddy, uint32_t value, bool hasServer,
                                   int32_t line)
{
    (void)line;
    if (!hasServer)
        return;
    const HUDColorStyle* colour = IsBuddyOnline(buddy) ? m_pOnline : m_pOffline;
    const uint32_t charId = BuddyCharId(buddy);
    // A kept row is found by character id and filled again before it goes back, so its windows
    // need not be built anew. If a cell turns out to be missing the row is deleted, and the code
    // below makes a fresh one.
    if (CHUDLVItem* row = m_KeptRows.Take(charId)) {
        if (FillRow(row, buddy, value, colour)) {
            m_pList->PutRow(row, rowId);
            return;
        }
        m_pList->DeleteTakenRow(row);
    }
    auto* name = new PanelFriendName(m_pList->GetRowsWindow());
    if (!GetFactoryMgr()->LoadPanelLayout(name, "DlgFriendName.xml") || !name->GetNameLabel()) {
        // The name panel was created as a child of the rows window, so it is removed through that
        // parent and not with delete.
        m_pList->GetRowsWindow()->DeleteChild(name);
        return;
    }
    // A row filled again in a colour that is missing shows the layout's.
    m_pNameColour = name->GetNameLabel()->GetColorStyle();
    CHUDLVItem* row = m_pList->InsertItem(rowId, 0, name, 0, charId);
    if (!row)
        return;
    // The other five cells start empty and without a colour, and FillRow then writes them as it
    // does for a kept row. New and reused rows thus share one path.
    for (int32_t column = 1; column < kColumns; ++column)
        m_pList->InsertItem(rowId, column, SocialityList::MakeCell(m_pList, column, u"", nullptr), 0, 0);
    FillRow(row, buddy, value, colour);
}

// Walks the cells from left to right in the order level, profession, sex, line, value, which must
// match the column numbers used by RefreshValues and OnEvent.
bool PanelSocialityFriends::FillRow(CHUDLVItem* row, const BuddyInfoEntry& buddy, uint32_t value,
                                    const HUDColorStyle* colour)
{
    auto* name = dynamic_cast<PanelFriendName*>(row->GetWindow());
    CHUDLabel* label = name ? name->GetNameLabel() : nullptr;
    if (!label)
        return false;
    // m_Text is used over again for the name, level, line and value, so each text has to be handed
    // on before the next one is written.
    SocialityList::NameInto(buddy, m_Text);
    label->SetCaption(m_Text);
    label->SetColorStyle(colour ? colour : m_pNameColour);
    // The name panel takes the present width of column 0 and keeps its own height, so a kept row
    // follows a column that was resized.
    name->SetSize(HUD_SIZE(m_pList->GetColumn(0).width, name->GetSize().height));
    name->SetVip(buddy);
    const uint32_t level = BuddyLevel(buddy);
    CHUDLVItem* cell = row->GetNextCell();
    FormatW(m_Text, u"%d", level);
    // Once one cell fails, the && skips the remaining refills and the result stays false. The
    // steps to the next cell allow for null, so a row that is too short ends in false without a
    // null being followed.
    bool filled = SocialityList::RefillCell(m_pList, cell, m_Text, colour, level, level);
    cell = cell ? cell->GetNextCell() : nullptr;
    filled = filled && SocialityList::RefillCell(m_pList, cell, GetProfessionName(int32_t(buddy.nProfession)),
                                                 colour, 0, 0);
    cell = cell ? cell->GetNextCell() : nullptr;
    filled = filled && SocialityList::RefillCell(m_pList, cell, FriendsSex(buddy.nSex), colour, 0, 0);
    cell = cell ? cell->GetNextCell() : nullptr;
    FormatW(m_Text, GetHUDString("IDS_DLG_SOCIALITY_LINE").c_str(), int32_t(buddy.nLine));
    filled = filled && SocialityList::RefillCell(m_pList, cell, m_Text, colour, 0, 0);
    cell = cell ? cell->GetNextCell() : nullptr;
    FormatW(m_Text, u"%d", value);
    filled = filled && SocialityList::RefillCell(m_pList, cell, m_Text, colour, value, value);
    row->SetData(BuddyCharId(buddy));
    return filled;
}

// Reuses rows between Begin and End, then sorts, selects and scrolls. AddRow can take kept rows
// only within that pair, so the walk has to stay inside it.
void PanelSocialityFriends::Rebuild()
{
    if (!m_pList)
        return;
    const SocialityList::Scroll before = SocialityList::Note(m_pList);
    m_KeptRows.Begin(m_pList);
    if (g_pSocialitySpec) {
        int32_t line = 0;
        const bool hasServer = FriendsHaveServer(line);
        const bool hideOffline = m_pChkHideOffline && m_pChkHideOffline->GetCheck() != 0;
        int32_t rowId = 0;
        SocialityList::ForEachRelated(kRelationFriend, hideOffline,
                                      [&](const BuddyInfoEntry& buddy, const SocialRelation& relation) {
                                          AddRow(rowId++, buddy, relation.nValue, hasServer, line);
                                      });
    }
    m_KeptRows.End();
    SocialityList::Resort(m_pList, 0);
    // The selection is found again by name, not by position, since sorting or a new friend may
    // have moved the row. The first match wins; when the friend is hidden or gone, nothing is
    // selected here.
    if (!m_RememberedName.empty())
        for (int32_t i = 0; i < m_pList->GetRowCount(); ++i) {
            CHUDLVItem* row = m_pList->GetItemAt(i, 0);
            if (row && RowName(row) == m_RememberedName) {
                m_pList->SetSelectedRow(row);
                break;
            }
        }
    // Scrolling back comes after the sort and the selection, so the noted position has the last
    // word.
    SocialityList::Restore(m_pList, before);
    RefreshLabels();
}

// Count and total come from the relations and not from the rows: with 30 friends of whom 10 are
// online, the label says 30 against 200 even while offline friends are hidden. Without
// g_pSocialitySpec the old captions stay.
void PanelSocialityFriends::RefreshLabels()
{
    if (!g_pSocialitySpec)
        return;
    if (m_pLblCount)
        m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_FRIENDS_COUNT",
                                                      int32_t(g_pSocialitySpec->CountRelations(kRelationFriend, 0)),
                                                      kFriendLimit));
    if (m_pLblValue)
        m_pLblValue->SetCaption(FriendsNumber(GetHUDString("IDS_DLG_SOCIAL_FRIENDS_VALUE").c_str(),
                                              g_pSocialitySpec->SumRelationValues()));
}

// Writes new friend values into column 5 of the existing rows, which keeps selection and scroll as
// they are. The rows are not sorted again here.
void PanelSocialityFriends::RefreshValues()
{
    if (!m_pList || !g_pSocialitySpec)
        return;
    const CSocialitySpec::RelationMap& relations = g_pSocialitySpec->GetRelationMap();
    for (int32_t i = 0; i < m_pList->GetRowCount(); ++i) {
        CHUDLVItem* row = m_pList->GetItemAt(i, 0);
        CHUDLVItem* cell = m_pList->GetItemAt(i, 5);
        auto it = row ? relations.find(RowId(row)) : relations.end();
        auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
        // A row whose relation has gone is passed over and keeps its old value; the other rows are
        // still updated.
        if (it == relations.end() || !label)
            continue;
        label->SetCaption(FriendsNumber(u"%d", it->second.nValue));
        // The number is stored beside the text in both the label and the cell, so the two must
        // change together with the caption.
        label->SetWindowData(it->second.nValue);
        cell->SetData(it->second.nValue);
    }
    RefreshLabels();
}

// Searches row by row and gives null when the list is not there yet or the friend has no row, for
// example because offline friends are hidden.
CHUDLVItem* PanelSocialityFriends::FindRow(uint32_t charId) const
{
    for (int32_t i = 0; m_pList && i < m_pList->GetRowCount(); ++i)
        if (CHUDLVItem* row = m_pList->GetItemAt(i, 0); row && RowId(row) == charId)
            return row;
    return nullptr;
}

PanelFriendName* PanelSocialityFriends::NameCell(uint32_t charId) const
{
    CHUDLVItem* row = FindRow(charId);
    return row ? dynamic_cast<PanelFriendName*>(row->GetWindow()) : nullptr;
}

// Remembers the name for the next Rebuild and makes it the menu's heading, which is disabled so
// that it can't be chosen.
void PanelSocialityFriends::OnRowChosen()
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row)
        return;
    m_RememberedName = RowName(row);
    if (CHUDMenuItem* title = m_pMenu ? m_pMenu->GetItem(0) : nullptr) {
        m_pMenu->SetItemCaption(title, m_RememberedName);
        m_pMenu->EnableItem(title, false);
    }
}

// Asks for a name, offering the current target's name when there is a target window, and sends it
// as action 257. The enemy tab's menu item 3 sends the same action.
void PanelSocialityFriends::AddByName()
{
    std::u16string name;
    const std::u16string target =
        g_pDlgTarget ? SocialityList::Text(g_pDlgTarget->GetTargetName().c_str(), g_pDlgTarget->GetTargetName().size())
                     : std::u16string();
    // The owner is set up before the box opens and asked afterwards, because messages run while
    // the box is up. Show must be the first operand, since || works from left to right and Shown
    // has meaning only after it.
    CHUDBoxOwner owner(this);
    if (CHUDInputBox::Show(name, u"", GetHUDString("IDS_DLG_SOCIALITY_INPUT_FRIEND_NAME"), 1 | 8, target,
                           kFriendsNameLength) != 1 ||
        !owner.Shown())
        return;
    SendSocietyAction(257, SocialityList::ToUtf8(name).c_str(), 0, "");
}

// Sends the action at once, without the question that the enemy tab asks. Item 7 of the menu sends
// the same name, id and number.
void PanelSocialityFriends::DeleteSelected()
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row)
        return;
    SendSocietyAction(258, SocialityList::ToUtf8(RowName(row)).c_str(), int32_t(RowId(row)), "");
}

// The name is copied out of the row once and serves all commands, in UTF-16 for chat and clipboard
// and in UTF-8 for the society actions. Ids not listed do nothing.
void PanelSocialityFriends::RunMenuCommand(int32_t id)
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row)
        return;
    const std::u16string name = RowName(row);
    const std::string nameA = SocialityList::ToUtf8(name);
    switch (id) {
    case 1:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(name, 1);
        break;
    case 2: SendSocietyAction(1, nameA.c_str(), 0, ""); break;
    case 3: SendSocietyAction(1617, nameA.c_str(), 0, ""); break;
    case 4: CopyTextToClipboard(name); break;
    case 5: RequestViewPlayer(nameA.c_str()); break;
    case 6: SendSocietyAction(259, nameA.c_str(), 0, ""); break;
    case 7: SendSocietyAction(258, nameA.c_str(), int32_t(RowId(row)), ""); break;
    default: break;
    }
}

// Picks the cheapest update that fits each message: a full Rebuild when the set of friends may
// differ, single cells otherwise. Known events give 1 even if nothing was changed.
uint32_t PanelSocialityFriends::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_CHAR_RELATION:
        Rebuild();
        return 1;
    case INLMSG_NOTIFY_RELATION_REMOVE: {
        if (reader)
            reader->ReadBits64(64);
        // The flags follow the 64 bits skipped above. Flags of 2 match and rebuild the list; flags
        // of 16 or 64 concern the enemy tab, and 16 & 2 is 0.
        const uint32_t flags = reader ? reader->ReadBits(32) : 0;
        if (flags & kRelationFriend)
            Rebuild();
        return 1;
    }
    case INLMSG_UPDATE_FRIEND_INFO: {
        const uint32_t charId = reader ? reader->ReadBits(32) : 0;
        // The change is read as a signed number, so the bits 0xFFFFFFFF mean -1 and no gain is
        // announced. A change of 0 or more is.
        const int32_t change = reader ? int32_t(reader->ReadBits(32)) : 0;
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(charId) : nullptr;
        if (buddy && change >= 0) {
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLG_SOCIALITY_FRIEND_VALUE_INC").c_str(), SocialityList::Name(*buddy),
                    change);
            // The text contains a player's name, so it goes in as an argument to "%s"; as the
            // format itself, a percent sign in it would be misread.
            CSystemMessage::GetInstance()->ShowText("%s", SocialityList::ToUtf8(text).c_str());
        }
        // Values are refreshed whether or not a message was shown, so losses reach the list too.
        RefreshValues();
        return 1;
    }
    case INLMSG_NOTIFY_CHAR_STATUS: {
        if (reader)
            reader->ReadBits64(64);
        if (reader && reader->ReadBits(32) == 1)
            Rebuild();
        return 1;
    }
    case INLMSG_NOTIFY_BUDDY_INFO_UPDATE_THREAD: {
        // The id comes in 64 bits, but rows and buddies are looked up with its low 32.
        const uint32_t charId = reader ? uint32_t(reader->ReadBits64(64)) : 0;
        int32_t line = 0;
        CHUDLVItem* row = FindRow(charId);
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(charId) : nullptr;
        // Column 4 is the line. The text is changed only when the friend has a row, a buddy entry
        // and a server is selected, the same server test that AddRow needs for making rows.
        if (row && buddy && FriendsHaveServer(line))
            if (CHUDLVItem* cell = GetRowCell(row, 4))
                if (auto* label = dynamic_cast<CHUDLabel*>(cell->GetWindow()))
                    label->SetCaption(FriendsLine(buddy->nLine));
        return 1;
    }
    // Reads nothing from the message and goes through the rows from the top, taking each level
    // from g_pSocialitySpec. Caption, label data and cell data are set together so that text and
    // number agree.
    case INLMSG_NOTIFY_BUDDY_INFO_UPDATE_LEVEL:
        for (int32_t i = 0; m_pList && i < m_pList->GetRowCount(); ++i) {
            CHUDLVItem* row = m_pList->GetItemAt(i, 0);
            CHUDLVItem* cell = m_pList->GetItemAt(i, 1);
            const BuddyInfoEntry* buddy = row && g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(RowId(row)) : nullptr;
            auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
            if (!label || !buddy)
                break;
            label->SetCaption(FriendsNumber(u"%d", BuddyLevel(*buddy)));
            label->SetWindowData(BuddyLevel(*buddy));
            cell->SetData(BuddyLevel(*buddy));
        }
        return 1;
    // Only the name panel shows the VIP state, so SetVip on that one cell is enough and no other
    // column is touched.
    case INLMSG_NOTIFY_BUDDY_INFO_UPDATE_VIPINFO: {
        const uint32_t charId = reader ? uint32_t(reader->ReadBits64(64)) : 0;
        int32_t line = 0;
        PanelFriendName* cell = NameCell(charId);
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->GetBuddy(charId) : nullptr;
        if (cell && buddy && FriendsHaveServer(line))
            cell->SetVip(*buddy);
        return 1;
    }
    default:
        return 0;
    }
}
