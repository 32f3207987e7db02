/*
 * Keeps a list of the player's enemies and feuds in step with g_pSocialitySpec and turns clicks
 * into society actions. The constructor subscribes to relation and status messages; OnInitPanel
 * later finds the controls and attaches the handlers. Rebuild deletes the rows and makes them
 * again, on those messages and when the hide-offline box changes. Commands read the name and id
 * back from the selected row, and deletions and feud changes go through ConfirmAction first. No
 * command edits the rows itself: the list changes when a message brings on the next Rebuild.
 */
#include "PanelSocialityEnemy.h"

#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "Datalayer.h"
#include "DlgPlayerHint.h"
#include "DlgSystemPrompt.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "SocialityList.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr const char* kEnemySource = "PanelSocialityEnemy";
constexpr const char* kEnemySetting = "HideOfflineEnemy";
constexpr int32_t kEnemyEventClick = 107;
constexpr int32_t kEnemyEventCheck = 109;
constexpr int32_t kEnemyEventSelect = 117;
constexpr uint32_t kEnemyOnlyFeudsMessage = 7044;
// The value is 16 | 64 = 80, so a test against it passes when either bit is set; flags of 2 give 0
// and do not belong on this tab.
constexpr uint32_t kEnemyMask = PanelSocialityEnemy::kRelationEnemy | PanelSocialityEnemy::kRelationFeud;

// The constructor and the destructor both walk this table, so an event added here is registered
// and unregistered alike, but it also needs its own case in OnEvent.
const uint32_t kEnemyEvents[] = {INLMSG_NOTIFY_CHAR_RELATION, INLMSG_NOTIFY_RELATION_REMOVE,
                                 INLMSG_NOTIFY_CHAR_STATUS};

// The table string is itself the format, and the name fills its placeholder.
std::u16string EnemyText(const char* key, const std::u16string& name)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), name);
    return text;
}

} // namespace

// Registration comes before OnInitPanel has looked up a control, so a message can arrive while
// m_pList is still null; Rebuild tests for that.
PanelSocialityEnemy::PanelSocialityEnemy(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kEnemyEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelSocialityEnemy::OnEvent));
}

PanelSocialityEnemy::~PanelSocialityEnemy()
{
    // The callbacks point at this panel, so they are taken out before it goes. When FindInstance
    // gives null there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kEnemyEvents)
            events->Unregister(eventId, this);
    // The list has to let go of the menu before the menu is deleted, or it would be left with a
    // pointer to freed memory. The list is null when OnInitPanel did not find it or never ran.
    if (m_pList)
        m_pList->SetContextMenu(nullptr);
    delete m_pMenu;
}

// Gives 1 only when every control and the menu were found; the first group with something missing
// ends it with 0. Handlers are attached last, so a panel that failed here has none of them.
int PanelSocialityEnemy::OnInitPanel()
{
    m_pList = dynamic_cast<CHUDListView*>(GetChildByName("DlgSocial_Enemy_LstvEnemy"));
    m_pBtnDel = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_Enemy_BtnDel"));
    if (!m_pList || !m_pBtnDel)
        return 0;
    m_pBtnDelAll = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_Enemy_BtnDelAll"));
    if (!m_pBtnDelAll) {
        LogLoadControlFailed("m_pBtnDelAll", kEnemySource, __LINE__);
        return 0;
    }
    m_pChkHideOffline = dynamic_cast<CHUDCheckBox*>(GetChildByName("DlgSocial_Enemy_ChkHideOffline"));
    m_pLblCount = dynamic_cast<CHUDLabel*>(GetChildByName("DlgSocial_Enemy_LblCount"));
    if (!m_pChkHideOffline || !m_pLblCount)
        return 0;
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuSocietyEnemy.xml");
    if (!m_pMenu)
        return 0;
    m_pBtnObserver = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_Enemy_Btn"));
    if (!m_pBtnObserver) {
        LogLoadControlFailed("m_pBtnObserver", kEnemySource, __LINE__);
        return 0;
    }
    // This picture and the observer button above serve as patterns: AddRow copies their size and
    // styles to the new controls of each row.
    m_pPicFeud = dynamic_cast<CHUDPicture*>(GetChildByName("DlgSocial_Enemy_PicLockEnemy"));
    if (!m_pPicFeud) {
        LogLoadControlFailed("m_pPicFeud", kEnemySource, __LINE__);
        return 0;
    }
    m_pOnline = GetHUDRes()->GetColorStyle(SocialityList::kOnlineColour);
    m_pOffline = GetHUDRes()->GetColorStyle(SocialityList::kOfflineColour);
    SetListOrders(m_pList, EnemyListOrders);
    m_pList->SetContextMenu(m_pMenu);
    m_pList->AddEventHandler(this, kEnemyEventSelect, [this](CHUDMessage*) { OnRowChosen(); });
    // The chosen item's id is word 1 of the message, and RunMenuCommand switches on it.
    m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        RunMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    m_pBtnDel->AddEventHandler(this, kEnemyEventClick, [this](CHUDMessage*) { DeleteSelected(); });
    m_pBtnDelAll->AddEventHandler(this, kEnemyEventClick, [this](CHUDMessage*) { DeleteAll(); });
    m_pChkHideOffline->AddEventHandler(this, kEnemyEventCheck, [this](CHUDMessage*) {
        StoreHideOffline();
        Rebuild();
    });
    return 1;
}

std::u16string PanelSocialityEnemy::RowName(CHUDLVItem* row)
{
    return GetCellCaption(GetRowCell(row, 2));
}

// An id of 0 stands for a row without a name cell.
uint32_t PanelSocialityEnemy::RowId(CHUDLVItem* row)
{
    CHUDLVItem* cell = GetRowCell(row, 2);
    return cell ? cell->GetData() : 0;
}

// Empties the tab without asking g_pSocialitySpec, so the label shows 0 against 50 until the next
// Rebuild. The null tests let it run before the controls are found.
void PanelSocialityEnemy::Reset()
{
    m_RememberedName.clear();
    if (m_pLblCount)
        m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_ENEMY_COUNT", 0, kEnemyLimit));
    if (m_pList)
        m_pList->DeleteAllItems(true);
}

void PanelSocialityEnemy::LoadHideOffline()
{
    SocialityList::LoadSwitch(kEnemySetting, m_pChkHideOffline);
}

void PanelSocialityEnemy::StoreHideOffline()
{
    SocialityList::StoreSwitch(kEnemySetting, m_pChkHideOffline);
}

// Column 2 holds the name, and Rebuild hands the same column to Resort.
void PanelSocialityEnemy::SortByDefault()
{
    if (!m_pList)
        return;
    m_pList->ClearSort();
    m_pList->SortByColumn(2);
}

// Makes five cells for one person, in columns 0 to 4: observe button, lock, name, profession and
// the szText3 text. The list and both pattern controls must already be set, as they are used here
// without a test.
void PanelSocialityEnemy::AddRow(int32_t rowId, const BuddyInfoEntry& buddy, bool feud)
{
    const HUDColorStyle* colour = IsBuddyOnline(buddy) ? m_pOnline : m_pOffline;
    const uint32_t charId = BuddyCharId(buddy);
    CHUDContainer* rows = m_pList->GetRowsWindow();

    auto* observe = new CHUDButton(rows, -1, HUD_RECT(HUD_POSITION(0, 0), m_pBtnObserver->GetSize()));
    observe->SetFontStyle(m_pBtnObserver->GetFontStyle());
    observe->SetBGStyle(m_pBtnObserver->GetBGStyle());
    observe->SetSplitStyle(m_pBtnObserver->GetSplitStyle());
    observe->SetColorStyle(m_pBtnObserver->GetColorStyle());
    std::u16string caption;
    // The table text goes in as an argument, so a percent sign in it is not read as a format.
    FormatW(caption, u"%s", GetHUDString("IDS_DLG_RANK_OBSERVER"));
    observe->SetCaption(caption);
    observe->SetWindowData(charId);
    // The id is captured by value because the button outlives this call and the buddy reference
    // with it.
    observe->AddEventHandler(this, kEnemyEventClick, [this, charId](CHUDMessage*) { Observe(charId); });

    auto* lock = new CHUDPicture(rows, -1, HUD_RECT(HUD_POSITION(0, 0), m_pPicFeud->GetSize()));
    lock->SetBGStyle(m_pPicFeud->GetBGStyle());
    lock->Show(feud);

    m_pList->InsertItem(rowId, 0, observe, 0, charId);
    m_pList->InsertItem(rowId, 1, lock, 0, 0);
    // RowName and RowId read this cell, so its data must be the character id. Moving the name to
    // another column means changing both of them and the two sort calls.
    m_pList->InsertItem(rowId, 2, SocialityList::MakeCell(m_pList, 2, SocialityList::Name(buddy), colour, charId), 0,
                        charId);
    m_pList->InsertItem(rowId, 3,
                        SocialityList::MakeCell(m_pList, 3, GetProfessionName(int32_t(buddy.nProfession)), colour),
                        0, 0);
    m_pList->InsertItem(rowId, 4,
                        SocialityList::MakeCell(m_pList, 4, SocialityList::Text(buddy.szText3, sizeof(buddy.szText3)),
                                                colour),
                        0, 0);
}

void PanelSocialityEnemy::Rebuild()
{
    if (!m_pList)
        return;
    // The scroll position is noted before the rows go and put back only after they are filled and
    // sorted again.
    const SocialityList::Scroll before = SocialityList::Note(m_pList);
    m_pList->DeleteAllItems(true);
    const bool hideOffline = m_pChkHideOffline && m_pChkHideOffline->GetCheck() != 0;
    int32_t rowId = 0;
    SocialityList::ForEachRelated(kEnemyMask, hideOffline,
                                  [this, &rowId](const BuddyInfoEntry& buddy, const SocialRelation& relation) {
                                      // The walk is asked only for relations within kEnemyMask, so
                                      // one without the enemy bit is a feud: 64 & 16 is 0 and the
                                      // lock shows, while 16 & 16 is 16 and it stays hidden.
                                      AddRow(rowId++, buddy, (relation.nFlags & kRelationEnemy) == 0);
                                  });
    SocialityList::Resort(m_pList, 2);
    SocialityList::Restore(m_pList, before);
    // The count comes from the relations and not from the rows, so hiding offline people does not
    // lower it. With 12 enemies and 3 feuds the label gets 15 against 50, even if only four rows
    // are shown.
    const int32_t count = g_pSocialitySpec ? int32_t(g_pSocialitySpec->CountRelations(kRelationFeud, 0) +
                                                     g_pSocialitySpec->CountRelations(kRelationEnemy, 0))
                                           : 0;
    if (m_pLblCount)
        m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_ENEMY_COUNT", count, kEnemyLimit));
}

// Turns the id back into a name at the time of the click by walking the relations, and stops at
// the first match. Nothing is requested when the person has left the relations or has no buddy
// entry.
void PanelSocialityEnemy::Observe(uint32_t charId)
{
    if (!g_pSocialitySpec)
        return;
    for (const auto& [id, relation] : g_pSocialitySpec->GetRelationMap()) {
        if ((relation.nFlags & kEnemyMask) == 0)
            continue;
        const BuddyInfoEntry* buddy = g_pSocialitySpec->GetBuddy(id);
        if (buddy && BuddyCharId(*buddy) == charId) {
            RequestViewPlayer(SocialityList::NameA(*buddy).c_str());
            return;
        }
    }
}

void PanelSocialityEnemy::OnRowChosen()
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row || !m_pMenu)
        return;
    m_RememberedName = RowName(row);
    // Item 0 serves as the menu's heading: it carries the person's name and is disabled so that it
    // can't be chosen.
    if (CHUDMenuItem* title = m_pMenu->GetItem(0)) {
        m_pMenu->SetItemCaption(title, m_RememberedName);
        m_pMenu->EnableItem(title, false);
    }
    // Items 9 and 10 are opposites, so just one of them is enabled: a feud can only be cancelled,
    // and someone who is not a feud can only be made one.
    const bool feud = g_pSocialitySpec && g_pSocialitySpec->HasRelation(RowId(row), kRelationFeud);
    m_pMenu->EnableItemByID(9, !feud);
    m_pMenu->EnableItemByID(10, feud);
}

// The type is passed on unchanged as the action number. DeleteAll gives an empty name and id 0, as
// its action is about no single person.
void PanelSocialityEnemy::ConfirmAction(int32_t type, const std::u16string& question, const std::u16string& name,
                                        uint32_t charId)
{
    // The name asked about is kept: the box runs server messages, and the
    // caller's text may change or go meanwhile.
    const std::string target = SocialityList::ToUtf8(name);
    // Only a Yes acts: a box that could not open asks nobody.
    if (CHUDMessageBox::Show(question, GetHUDString("IDS_PLEASE_CONFIRM"), kHUDMessageBoxYes | kHUDMessageBoxNo) !=
        kHUDMessageBoxYes)
        return;
    SendSocietyAction(type, target.c_str(), int32_t(charId), "");
}

void PanelSocialityEnemy::DeleteSelected()
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row)
        return;
    // Name and id are both read before the box opens. A Rebuild during the box deletes the rows,
    // so the row pointer must not be used after this call.
    const std::u16string name = RowName(row);
    ConfirmAction(263, EnemyText("IDS_DLG_SOCIALITY_DELETE_ENEMY", name), name, RowId(row));
}

void PanelSocialityEnemy::DeleteAll()
{
    if (!g_pSocialitySpec)
        return;
    // Feuds alone never lead to a question. With 0 enemies and 2 feuds message 7044 is shown, with
    // none of either a prompt says so, and with 3 enemies and 2 feuds the question is the one that
    // excepts feuds.
    const bool feuds = g_pSocialitySpec->CountRelations(kRelationFeud, 0) != 0;
    if (g_pSocialitySpec->CountRelations(kRelationEnemy, 0) == 0) {
        if (feuds)
            CSystemMessage::GetInstance()->ShowById(kEnemyOnlyFeudsMessage);
        else if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString("IDS_DLG_SOCIALITY_DELALL_NOENEMY"), uint32_t(-1));
        return;
    }
    ConfirmAction(264,
                  GetHUDString(feuds ? "IDS_DLG_SOCIALITY_DELALL_ENEMY_EXCEPTFEUD" : "IDS_DLG_SOCIALITY_DELALL_ENEMY"),
                  u"", 0);
}

// Acts on the row selected at this moment and does nothing without one. The ids belong to this
// tab's menu; the friends tab gives the same numbers other meanings, so the two switches can't be
// shared.
void PanelSocialityEnemy::RunMenuCommand(int32_t id)
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row)
        return;
    const std::u16string name = RowName(row);
    const std::string nameA = SocialityList::ToUtf8(name);
    const uint32_t charId = RowId(row);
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
    case 7: RequestViewPlayer(nameA.c_str()); break;
    // The same question and action as DeleteSelected, so a change to one belongs in the other too.
    case 8: ConfirmAction(263, EnemyText("IDS_DLG_SOCIALITY_DELETE_ENEMY", name), name, charId); break;
    case 9: ConfirmAction(265, GetHUDString("IDS_DLG_SOCIALITY_SET_FEUD"), name, charId); break;
    case 10: ConfirmAction(266, GetHUDString("IDS_DLG_SOCIALITY_CANCEL_FEUD"), name, charId); break;
    default: break;
    }
}

// Gives 1 for each event it knows, even when no rebuild was needed, and 0 for others.
uint32_t PanelSocialityEnemy::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_CHAR_RELATION:
        Rebuild();
        return 1;
    case INLMSG_NOTIFY_RELATION_REMOVE: {
        // These 64 bits are read only to get past them; the relation flags are the next 32, and
        // without this step the test would look at the wrong bits.
        if (reader)
            reader->ReadBits64(64);
        if (reader && (reader->ReadBits(32) & kEnemyMask))
            Rebuild();
        return 1;
    }
    case INLMSG_NOTIFY_CHAR_STATUS: {
        if (reader)
            reader->ReadBits64(64);
        // Only a status value of 4 rebuilds this list; the friends tab waits for 1 in the same
        // message.
        if (reader && reader->ReadBits(32) == 4)
            Rebuild();
        return 1;
    }
    default:
        return 0;
    }
}
