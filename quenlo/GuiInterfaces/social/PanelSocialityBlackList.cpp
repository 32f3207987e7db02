/*
 * Shows the blocked characters as a one-column list and lets the player add, remove, whisper to or
 * copy the name of an entry. Relation and status events lead to Rebuild, which refills the list
 * from the shared relation data; each row carries its character id as row data and its name only
 * as the cell's caption. Buttons and menu commands read the selected row back and send a society
 * action, but never touch the rows themselves. The events are registered on construction, before
 * OnInitPanel finds the controls, so the methods they reach must cope with null pointers.
 */
#include "PanelSocialityBlackList.h"

#include "ChatMgr.h"
#include "Datalayer.h"
#include "DlgTarget.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDInputBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "SocialityList.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kBlackListEventClick = 107;
constexpr int32_t kBlackListEventSelect = 117;
constexpr int32_t kBlackListNameLength = 12;
// The confirmation text is cut to 511 characters.
constexpr size_t kBlackListQuestionLength = 511;

// Constructor and destructor both walk this table, so an event added here is registered and
// unregistered together. It also needs a case in OnEvent, which otherwise returns 0 for it.
const uint32_t kBlackListEvents[] = {INLMSG_NOTIFY_CHAR_RELATION, INLMSG_NOTIFY_RELATION_REMOVE,
                                     INLMSG_NOTIFY_CHAR_STATUS};

// The name is read from the cell's label, the only place a row keeps it. A null row, or a cell
// that is not a label, gives an empty string.
std::u16string BlackListRowName(CHUDLVItem* row)
{
    auto* label = row ? dynamic_cast<CHUDLabel*>(row->GetWindow()) : nullptr;
    return label ? label->GetCaption() : std::u16string();
}

} // namespace

PanelSocialityBlackList::PanelSocialityBlackList(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kBlackListEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelSocialityBlackList::OnEvent));
}

PanelSocialityBlackList::~PanelSocialityBlackList()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBlackListEvents)
            events->Unregister(eventId, this);
    // The list still points at the menu, so it is detached before the menu is deleted.
    if (m_pList)
        m_pList->SetContextMenu(nullptr);
    delete m_pMenu;
}

int PanelSocialityBlackList::OnInitPanel()
{
    m_pList = dynamic_cast<CHUDListView*>(GetChildByName("DlgSocial_BlackList_LstvBlackList"));
    m_pBtnAdd = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_BlackList_BtnAdd"));
    m_pBtnDelete = dynamic_cast<CHUDButton*>(GetChildByName("DlgSocial_BlackList_BtnDelete"));
    m_pLblCount = dynamic_cast<CHUDLabel*>(GetChildByName("DlgSocial_BlackList_LblCount"));
    // All four controls must exist: returning here leaves the menu unloaded and no handler
    // attached, so the handlers below can use m_pList unchecked.
    if (!m_pList || !m_pBtnAdd || !m_pBtnDelete || !m_pLblCount)
        return 0;
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuSocietyBlacklist.xml");
    if (!m_pMenu)
        return 0;
    m_pOnline = GetHUDRes()->GetColorStyle(SocialityList::kOnlineColour);
    m_pOffline = GetHUDRes()->GetColorStyle(SocialityList::kOfflineColour);
    SetListOrders(m_pList, BlackListOrders);
    m_pList->SetContextMenu(m_pMenu);
    m_pList->AddEventHandler(this, kBlackListEventSelect, [this](CHUDMessage*) { OnRowChosen(); });
    m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        RunMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    m_pBtnAdd->AddEventHandler(this, kBlackListEventClick, [this](CHUDMessage*) { BlockByName(); });
    m_pBtnDelete->AddEventHandler(this, kBlackListEventClick, [this](CHUDMessage*) {
        if (CHUDLVItem* row = m_pList->GetSelectedRow())
            ConfirmRemove(BlackListRowName(row), row->GetData());
    });
    return 1;
}

// Empties the list and shows a count of 0 without consulting the relation data; the next Rebuild
// fills both again.
void PanelSocialityBlackList::Reset()
{
    if (m_pList)
        m_pList->DeleteAllItems(true);
    if (m_pLblCount)
        m_pLblCount->SetCaption(SocialityList::Format("IDS_DLG_SOCIAL_BLACKLIST_COUNT", 0, kBlackListLimit));
}

void PanelSocialityBlackList::SortByDefault()
{
    if (!m_pList)
        return;
    m_pList->ClearSort();
    m_pList->SortByColumn(0);
}

void PanelSocialityBlackList::Rebuild()
{
    if (!m_pList)
        return;
    // The scroll state is noted before the rows go and restored only after the new rows are
    // inserted and sorted, so a status change does not throw the player back to another place in
    // the list.
    const SocialityList::Scroll before = SocialityList::Note(m_pList);
    m_pList->DeleteAllItems(true);
    int32_t rowId = 0;
    SocialityList::ForEachRelated(kRelationBlocked, false, [this, &rowId](const BuddyInfoEntry& buddy,
                                                                           const SocialRelation&) {
        const HUDColorStyle* colour = IsBuddyOnline(buddy) ? m_pOnline : m_pOffline;
        // The character id becomes the row's data, which the removal paths later pass to
        // ConfirmRemove.
        m_pList->InsertItem(rowId++, 0, SocialityList::MakeCell(m_pList, 0, SocialityList::Name(buddy), colour), 0,
                            BuddyCharId(buddy));
    });
    SocialityList::Resort(m_pList, 0);
    SocialityList::Restore(m_pList, before);
    // The count comes from the relation data, not from the rows inserted above, and is 0 while
    // that data does not exist.
    if (m_pLblCount)
        m_pLblCount->SetCaption(SocialityList::Format(
            "IDS_DLG_SOCIAL_BLACKLIST_COUNT",
            g_pSocialitySpec ? int32_t(g_pSocialitySpec->CountRelations(kRelationBlocked, 0)) : 0, kBlackListLimit));
}

void PanelSocialityBlackList::OnRowChosen()
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    CHUDMenuItem* title = m_pMenu ? m_pMenu->GetItem(0) : nullptr;
    if (!row || !title)
        return;
    // The first menu item serves as a heading: it takes the chosen row's name and is disabled so
    // that it cannot be picked.
    m_pMenu->SetItemCaption(title, BlackListRowName(row));
    m_pMenu->EnableItem(title, false);
}

void PanelSocialityBlackList::BlockByName()
{
    std::u16string name;
    const std::u16string target =
        g_pDlgTarget ? SocialityList::Text(g_pDlgTarget->GetTargetName().c_str(), g_pDlgTarget->GetTargetName().size())
                     : std::u16string();
    // The box starts with the current target's name, or empty without a target. Any result other
    // than 1 sends nothing.
    if (CHUDInputBox::Show(name, u"", GetHUDString("IDS_DLG_SOCIALITY_INPUT_BLACKLIST_NAME"), 1 | 8, target,
                           kBlackListNameLength) != 1)
        return;
    SendSocietyAction(259, SocialityList::ToUtf8(name).c_str(), 0, "");
}

void PanelSocialityBlackList::ConfirmRemove(const std::u16string& name, uint32_t charId)
{
    std::u16string question;
    FormatW(question, GetHUDString("IDS_DLG_SOCIALITY_DELETE_BLACKLIST").c_str(), name);
    if (question.size() > kBlackListQuestionLength)
        question.resize(kBlackListQuestionLength);
    // The name the player is asked about is kept: the box runs server
    // messages, and the caller's text may change or go meanwhile.
    const std::string target = SocialityList::ToUtf8(name);
    // Only a Yes removes: a box that could not open asks nobody.
    if (CHUDMessageBox::Show(question, GetHUDString("IDS_PLEASE_CONFIRM"), kHUDMessageBoxYes | kHUDMessageBoxNo) !=
        kHUDMessageBoxYes)
        return;
    // The row stays until a relation event triggers Rebuild.
    SendSocietyAction(260, target.c_str(), int32_t(charId), "");
}

// Commands act on the row selected when the choice arrives; without one, nothing happens. The
// whisper target and clipboard take the UTF-16 name, while society actions take its UTF-8 form.
void PanelSocialityBlackList::RunMenuCommand(int32_t id)
{
    CHUDLVItem* row = m_pList ? m_pList->GetSelectedRow() : nullptr;
    if (!row)
        return;
    const std::u16string name = BlackListRowName(row);
    const std::string nameA = SocialityList::ToUtf8(name);
    switch (id) {
    case 1:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(name, 1);
        break;
    case 2: SendSocietyAction(1, nameA.c_str(), 0, ""); break;
    case 3: SendSocietyAction(257, nameA.c_str(), 0, ""); break;
    case 4: CopyTextToClipboard(name); break;
    case 5: ConfirmRemove(name, row->GetData()); break;
    default: break;
    }
}

uint32_t PanelSocialityBlackList::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_CHAR_RELATION:
    case INLMSG_NOTIFY_CHAR_STATUS:
        Rebuild();
        return 1;
    case INLMSG_NOTIFY_RELATION_REMOVE: {
        // The reads are sequential: the first 64 bits are skipped to reach the 32-bit relation
        // mask. A mask without the kRelationBlocked bit concerns another relation, so the list is
        // left alone, yet the event still returns 1.
        if (reader)
            reader->ReadBits64(64);
        if (reader && (reader->ReadBits(32) & kRelationBlocked))
            Rebuild();
        return 1;
    }
    default:
        return 0;
    }
}
