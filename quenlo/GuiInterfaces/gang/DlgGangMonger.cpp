/*
 * Lets gang officers appoint, replace and dismiss mongers through a row of combo boxes, one for
 * each slot. Refill spreads the current mongers over the boxes, and a selection goes to
 * AssignMonger, which asks and then sends action 522. The boxes are not corrected by hand after a
 * request: member events trigger a new Refill. A choice that is not carried out is noted in the
 * shared revert entries and undone by Revert when the box closes. The selecting flag must be set
 * around every selection made by code, or it would be taken for the player's.
 */
#include "DlgGangMonger.h"

#include <algorithm>
#include <string>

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
#include "HUDListItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kMongerSource = "DlgGangMonger";
constexpr int32_t kMongerEventClick = 107;
constexpr int32_t kMongerEventClosed = 115;
constexpr int32_t kMongerEventSelect = 117;
// The same event number the gang management window uses for a change of the player's gang post;
// here it decides whether the boxes may be used.
constexpr uint32_t kMongerPostChanged = 801;
// Science results of other kinds arrive under the same event and are told apart by this first
// value.
constexpr uint32_t kMongerScience = 4;
constexpr int32_t kMongerSilver = 3;

const uint32_t kMongerEvents[] = {INLMSG_NOTIFY_BUDDY_INFO_UPDATE_GANG_ABILITY, kMongerPostChanged,
                                  INLMSG_GANG_PLAYER_MEMBER_NOTIFY, INLMSG_GUILDSCIENCE_RESULT,
                                  INLMSG_S2C_PLAYER_LOGOUT};

// The row each combo box returns to when a change is not carried out, by
// the member it names (a refill deletes the rows, and one runs while the
// question is up); emptied at every appointment attempt and at every refill.
gangwindows::CComboRevert g_MongerRevert[DlgGangMonger::kSlots];

void ClearMongerReverts()
{
    for (gangwindows::CComboRevert& revert : g_MongerRevert)
        revert = gangwindows::CComboRevert();
}

// The name as displayed. Requests to the server use the plain BuddyName text instead.
std::u16string MongerName(const BuddyInfoEntry& buddy)
{
    return gangwindows::Wide(std::string(BuddyName(buddy)));
}

} // namespace

DlgGangMonger::DlgGangMonger(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangMonger, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMongerEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangMonger::OnEvent));
}

DlgGangMonger::~DlgGangMonger()
{
    // The revert entries live at file level and outlast the window, so they are emptied here to
    // keep a later window from inheriting them.
    ClearMongerReverts();
    if (g_pDlgGangMonger == this)
        g_pDlgGangMonger = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMongerEvents)
            events->Unregister(eventId, this);
}

int DlgGangMonger::OnInitDialog()
{
    for (int32_t i = 0; i < kSlots; ++i) {
        std::string name;
        // The slot number is appended to a fixed 0, so slot 2 looks for DlgGang_Monger_Cbx_02.
        FormatA(name, "DlgGang_Monger_Cbx_0%d", i);
        if (!gangwindows::Bind(this, m_pCombos[i], name.c_str(), "m_ui.m_pCombBoxes[index]", kMongerSource,
                               __LINE__))
            return 0;
    }
    if (!gangwindows::Bind(this, m_pBtnHelp, "DlgGang_Monger_BtnHelp", "m_ui.m_pBtnHelp", kMongerSource, __LINE__) ||
        !gangwindows::Bind(this, m_pBtnClose, "DlgGang_Monger_BtnClose", "m_ui.m_pBtnClose", kMongerSource,
                           __LINE__) ||
        !gangwindows::Bind(this, m_pBtnClose2, "DlgGang_Monger_BtnClose2", "m_ui.m_pBtnClose2", kMongerSource,
                           __LINE__))
        return 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        // Object 0 of the notification is the newly chosen row and object 1 the one selected
        // before. The lambda captures the slot by value, since the loop variable is gone when the
        // event comes.
        m_pCombos[i]->AddEventHandler(this, kMongerEventSelect, [this, i](CHUDMessage* message) {
            if (m_bSelecting)
                return;
            auto* notify = static_cast<CHUDNotifyMessage*>(message);
            AssignMonger(notify->GetObject<CHUDListItem>(0), notify->GetObject<CHUDListItem>(1), i, 0, this);
        });
        // Undoing waits for the closing of the box; AssignMonger merely records which member to go
        // back to.
        m_pCombos[i]->AddEventHandler(this, kMongerEventClosed, [this, i](CHUDMessage*) { Revert(i); });
    }
    m_pBtnHelp->AddEventHandler(this, kMongerEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kMongerEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_pBtnClose2->AddEventHandler(this, kMongerEventClick, [this](CHUDMessage*) { OnCancel(); });
    return 1;
}

void DlgGangMonger::OnShow()
{
    EnableCombos();
    Refill();
}

bool DlgGangMonger::IsMonger(const BuddyInfoEntry& buddy)
{
    // Only the lowest bit counts: an ability of 3 makes a monger, 2 does not.
    return (buddy.nGangAbility & 1) != 0;
}

// A box is usable when the player is leader or deputy and its index lies below the allowed count.
// With a count of 2, boxes 0 and 1 are enabled; a negative count enables none, and one above the
// number of slots enables them all.
void DlgGangMonger::EnableCombos()
{
    if (!m_pCombos[0])
        return;
    const bool officer = IsGangLeader() || IsGangDeputy();
    const int32_t usable = std::clamp(m_nCount, 0, kSlots);
    for (int32_t i = 0; i < kSlots; ++i)
        m_pCombos[i]->Enable(officer && i < usable);
}

// Gives each box a "none" row, the members that are not mongers and at most one monger, which it
// selects. Say the sorted members are a monger, a plain member and another monger. Box 0 selects
// the first and lists the second; box 1 selects the third and lists the second; box 2 lists just
// the second.
void DlgGangMonger::Refill()
{
    if (!m_pCombos[0])
        return;
    ClearMongerReverts();
    m_bSelecting = true;
    // All boxes are emptied before any is filled, because the search below looks at every box and
    // would otherwise find old selections in those still to come.
    for (CHUDComboBox* combo : m_pCombos) {
        combo->ResetContent();
        AddComboNoneItem(combo);
    }
    const std::vector<const BuddyInfoEntry*> members = GetSortedGangMembers();
    auto selectedSomewhere = [this](uint32_t charId) {
        for (CHUDComboBox* combo : m_pCombos)
            if (CHUDListItem* item = combo->GetSelectedItem(); item && item->GetData() == charId)
                return true;
        return false;
    };
    for (CHUDComboBox* combo : m_pCombos) {
        bool hasMonger = false;
        for (const BuddyInfoEntry* buddy : members) {
            const uint32_t charId = BuddyCharId(*buddy);
            if (selectedSomewhere(charId))
                continue;
            const bool monger = IsMonger(*buddy);
            // A second monger is left out of this box and, being selected nowhere yet, is picked
            // up by a later one.
            if (monger && hasMonger)
                continue;
            CHUDListItem* item = combo->InsertItem(MongerName(*buddy), combo->GetItemCount());
            if (!item)
                continue;
            item->SetData(charId);
            if (monger) {
                combo->SelectItem(item);
                hasMonger = true;
            }
        }
    }
    m_bSelecting = false;
}

// Handles two kinds of call. With a member id of 0 and a valid index, the slot's rows decide: a
// chosen member is appointed or replaces the previous one, and the "none" row dismisses. With a
// member id, that member is appointed directly and no box or revert entry is touched. The asker is
// the window on whose behalf the question is put, and without one nothing happens.
void DlgGangMonger::AssignMonger(CHUDListItem* chosen, CHUDListItem* previous, int32_t index, uint32_t memberId,
                                 CHUDWindow* asker)
{
    if (!asker)
        return;
    ClearMongerReverts();
    if (chosen && chosen == previous)
        return;
    const bool fromCombo = memberId == 0 && index >= 0 && index < kSlots;
    // The chosen row is made the selection under the flag, so this call does not come back in here
    // as a new choice.
    if (fromCombo && chosen) {
        m_bSelecting = true;
        m_pCombos[index]->SelectItem(chosen);
        m_bSelecting = false;
    }
    const GuildDataEntry* guild = gangwindows::Guild();
    if (!guild)
        return;
    // Zero means that no member is wanted, which leads to the dismissal below.
    const uint32_t member = fromCombo ? (chosen ? chosen->GetData() : 0) : memberId;
    if (member) {
        const BuddyInfoEntry* buddy = g_pSocialitySpec ? g_pSocialitySpec->FindBuddy(member) : nullptr;
        if (!buddy || IsMonger(*buddy))
            return;
        const GuildLevelTemplate* level =
            g_pDataTemplate ? g_pDataTemplate->GetGuildLevelTemplate(int32_t(guild->nLevel)) : nullptr;
        // Without a level template the fee is 0, and the prompt then mentions no cost.
        const int32_t fee = level ? level->iFeeBusinessMan : 0;
        // The rows and the buddy records may go while the question is up (a
        // member update refills the combo boxes): what is needed after it is
        // kept by key.
        const gangwindows::CComboRevert revert(previous);
        // Compared in 64 bits so that differing integer types cannot distort the result. With a
        // fund of 500 and a fee of 800 the way back is noted before the question, so the box
        // returns to its previous member on closing.
        if (fromCombo && int64_t(guild->nFund) < int64_t(fee))
            g_MongerRevert[index] = revert;
        const std::u16string name = MongerName(*buddy);
        const std::u16string prompt =
            fee < 1 ? gangwindows::Format("IDS_DLG_GANGAPPOINT_ASSIGN_MONGER_PROMPT_FMT1", name)
                    : gangwindows::Format("IDS_DLG_GANGAPPOINT_ASSIGN_MONGER_PROMPT_FMT", name,
                                          FormatCost(kMongerSilver, fee, 0));
        // A copy, because the buddy record may be gone by the time the name is sent.
        const std::string target(BuddyName(*buddy));
        CHUDBoxOwner owner(asker);
        if (CHUDMessageBox::Show(prompt, u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK) {
            // Written after the box has returned, since a refill during the question would have
            // emptied an earlier entry.
            if (fromCombo)
                g_MongerRevert[index] = revert;
            return;
        }
        // Everything looked up before the question is checked again: the asking window, the buddy
        // data and the member.
        if (!owner.Shown() || !g_pSocialitySpec || !g_pSocialitySpec->FindBuddy(member))
            return;
        // A slot that already had a member is changed in one request, the new name in the second
        // argument and the replaced one in the last. If the replaced member can no longer be
        // found, nothing is sent.
        if (fromCombo && revert.HasMember()) {
            const BuddyInfoEntry* replaced = g_pSocialitySpec->FindBuddy(revert.Member());
            if (replaced)
                SendSocietyAction(522, target.c_str(), 0, std::string(BuddyName(*replaced)).c_str());
            return;
        }
        SendSocietyAction(522, target.c_str(), 0, "");
        return;
    }
    const BuddyInfoEntry* dismissed =
        previous && g_pSocialitySpec ? g_pSocialitySpec->FindBuddy(previous->GetData()) : nullptr;
    if (!dismissed)
        return;
    // Id and name are taken now, as a refill during the question deletes the row and the record
    // may go with a member update.
    const uint32_t dismissedId = previous->GetData();
    const std::string dismissedName(BuddyName(*dismissed));
    CHUDBoxOwner owner(asker);
    // The order of the conditions matters: the window and the member are checked only after the
    // player has answered OK. A dismissal is the same action 522 with the first name empty.
    if (CHUDMessageBox::Show(gangwindows::Format("IDS_DLG_GANGAPPOINT_DISMISS_MONGER_PROMPT_FMT",
                                                 MongerName(*dismissed)),
                             u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxOK &&
        owner.Shown() && g_pSocialitySpec && g_pSocialitySpec->FindBuddy(dismissedId))
        SendSocietyAction(522, "", 0, dismissedName.c_str());
}

// The row is searched anew by member, since the one remembered may have been deleted and rebuilt.
// With no entry, or no matching row, the selection stays as it is.
void DlgGangMonger::Revert(int32_t index)
{
    CHUDListItem* item = m_pCombos[index] ? g_MongerRevert[index].Find(m_pCombos[index]) : nullptr;
    if (!item)
        return;
    m_bSelecting = true;
    m_pCombos[index]->SelectItem(item);
    m_bSelecting = false;
}

uint32_t DlgGangMonger::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOTIFY_BUDDY_INFO_UPDATE_GANG_ABILITY:
    case kMongerPostChanged:
    case INLMSG_GANG_PLAYER_MEMBER_NOTIFY:
        EnableCombos();
        Refill();
        return 1;
    case INLMSG_GUILDSCIENCE_RESULT:
        // The reads follow the message's layout: the kind first, then the count, which is taken
        // only for the matching kind. The rows do not depend on the count, so enabling the boxes
        // is enough and no refill is needed.
        if (reader && reader->ReadBits(32) == kMongerScience) {
            m_nCount = int32_t(reader->ReadBits(32));
            EnableCombos();
        }
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        ResetMongerCount();
        return 1;
    default:
        return 0;
    }
}
