/*
 * Lists the member clans of the player's gang and sends the leave, dismiss and kick requests after
 * a typed confirmation. Refresh rebuilds the list and sets the buttons from the player's post,
 * both on showing and when a clan or post event arrives. Such an event can come while a
 * confirmation box is open, so the actions copy what they need beforehand and check the window
 * afterwards. The typed text travels with the request; nothing here judges whether it is right.
 */
#include "DlgGangManage.h"

#include "CharData.h"
#include "ClanSpec.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GameActions.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDInputBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

constexpr const char* kManageSource = "DlgGangManage";
constexpr int32_t kManageEventClick = 107;
constexpr int32_t kManageEventSelect = 117;
constexpr int32_t kManageConfirmLength = 6;
constexpr uint32_t kManageCellFormat = 0x908;
// The character-data change of the gang post word (768 + 33).
constexpr uint32_t kManagePostChanged = 801;
// Character data: the gang id.

const uint32_t kManageEvents[] = {INLMSG_GANG_CLAN_MEMBER_NOTIFY, kManagePostChanged};

// The typed confirmation; false when the box was not answered with OK.
bool ManageConfirm(const std::u16string& prompt, std::string& typed)
{
    std::u16string text;
    // The typed text is limited to six characters. On any answer other than 1 the caller's string
    // is left untouched.
    if (CHUDInputBox::Show(text, prompt, GetHUDString("IDS_INPUTBOX"), 1 | 8, u"", kManageConfirmLength) != 1)
        return false;
    typed = gangwindows::Utf8(text);
    return true;
}

} // namespace

DlgGangManage::DlgGangManage(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangManage, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kManageEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangManage::OnEvent));
}

DlgGangManage::~DlgGangManage()
{
    // A newer window may have claimed the global; then it is not this one's to clear.
    if (g_pDlgGangManage == this)
        g_pDlgGangManage = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kManageEvents)
            events->Unregister(eventId, this);
    // The list is still null if binding failed before reaching it, so it is tested first.
    if (m_pListView)
        m_pListView->DeleteAllItems(true);
}

int DlgGangManage::OnInitDialog()
{
    using gangwindows::Bind;
    if (!Bind(this, m_pFrm, "DlgGangManage_Frm", "m_ui.m_pFrm", kManageSource, __LINE__) ||
        !Bind(this, m_pFrm1, "DlgGangManage_Frm1", "m_ui.m_pFrm1", kManageSource, __LINE__) ||
        !Bind(this, m_pPicBlazon, "DlgGangManage_PicBlazon", "m_ui.m_pPicBlazon", kManageSource, __LINE__) ||
        !Bind(this, m_pBtnLeave, "DlgGangManage_BtnLeave", "m_ui.m_pBtnLeave", kManageSource, __LINE__) ||
        !Bind(this, m_pBtnDismiss, "DlgGangManage_BtnDismiss", "m_ui.m_pBtnDismiss", kManageSource, __LINE__) ||
        !Bind(this, m_pBtnKick, "DlgGangManage_BtnKick", "m_ui.m_pBtnKick", kManageSource, __LINE__) ||
        !Bind(this, m_pBtnHelp, "DlgGangManage_BtnHelp", "m_ui.m_pBtnHelp", kManageSource, __LINE__) ||
        !Bind(this, m_pBtnClose, "DlgGangManage_BtnClose", "m_ui.m_pBtnClose", kManageSource, __LINE__) ||
        !Bind(this, m_pListView, "DlgGangManage_Lstv", "m_ui.m_pListView", kManageSource, __LINE__))
        return 0;
    // Handlers are attached only once every control is bound; a failed start returns above with
    // none attached.
    m_pBtnLeave->AddEventHandler(this, kManageEventClick, [this](CHUDMessage*) { Leave(); });
    m_pBtnDismiss->AddEventHandler(this, kManageEventClick, [this](CHUDMessage*) { Dismiss(); });
    m_pBtnKick->AddEventHandler(this, kManageEventClick, [this](CHUDMessage*) { Kick(); });
    m_pBtnHelp->AddEventHandler(this, kManageEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kManageEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_pListView->AddEventHandler(this, kManageEventSelect, [this](CHUDMessage*) { OnRowChosen(); });
    return 1;
}

void DlgGangManage::OnShow()
{
    Refresh();
}

// Rebuilds everything from the current gang and clan data, so it can be called at any time after
// binding; before that it does nothing. Missing data reads as "no rights" and leaves the list
// empty.
void DlgGangManage::Refresh()
{
    if (!m_pListView)
        return;
    const bool leader = g_pGangSpec && g_pGangSpec->IsPlayerGuildPost(1);
    // Dismiss is hidden altogether from anyone but the holder of post 1, while Leave and Kick stay
    // visible and are merely disabled.
    m_pBtnDismiss->Show(leader);
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const bool clanLeader = g_pClanSpec && g_pClanSpec->IsPlayerClanLeader();
    // Leaving takes the whole clan out, so it needs a clan leader whose player is in a gang and
    // does not lead it. A gang leader who also leads a clan gets Dismiss instead.
    m_pBtnLeave->Enable(own && own->nGangId != 0 && !leader && clanLeader);
    // Emptying the list below loses the selection, and Kick needs a selected row; OnRowChosen
    // enables it again.
    m_pBtnKick->Enable(false);
    m_pListView->DeleteAllItems(true);
    if (!g_pGangSpec)
        return;
    int32_t rowId = 0;
    for (const auto& [clanId, clan] : g_pGangSpec->GetMemberClanMap()) {
        // The clan id is stored with the first column and is what Kick reads back from the
        // selected row. The names are fixed-size arrays, hence the size passed along.
        m_pListView->InsertItem(rowId, 0,
                                m_pListView->CreateCellLabel(0, gangwindows::Wide(clan.szName, sizeof(clan.szName)),
                                                             kManageCellFormat),
                                0, clanId);
        m_pListView->InsertItem(rowId, 1,
                                m_pListView->CreateCellLabel(1, gangwindows::Number(int32_t(clan.nValue3)),
                                                             kManageCellFormat),
                                0, 0);
        ++rowId;
    }
}

// Kick is open to the gang's leader and deputy, a wider circle than Dismiss, which is for the
// leader alone.
void DlgGangManage::OnRowChosen()
{
    m_pBtnKick->Enable(IsGangLeader() || IsGangDeputy());
}

// Asks, then sends action 517 if the box was confirmed with some text. The window closes after a
// refusal or an empty text too, and stays as it is only when it was no longer shown once the box
// returned.
void DlgGangManage::Leave()
{
    const GuildDataEntry* guild = gangwindows::Guild();
    const std::u16string name = guild ? gangwindows::Wide(guild->szName, sizeof(guild->szName)) : std::u16string();
    std::string typed;
    // Created before the question so that it can tell afterwards whether this window is still
    // shown. If not, the method returns without touching its members.
    CHUDBoxOwner owner(this);
    const bool confirmed = ManageConfirm(gangwindows::Format("IDS_DLG_GANGMANAGE_CONFIRM_LEAVE", name), typed);
    if (!owner.Shown())
        return;
    if (confirmed && !typed.empty())
        SendSocietyAction(517, "", 0, typed.c_str());
    OnCancel();
}

// Follows the same course as Leave with action 514. No name goes into the prompt, since the gang
// concerned is the player's own.
void DlgGangManage::Dismiss()
{
    std::string typed;
    CHUDBoxOwner owner(this);
    const bool confirmed = ManageConfirm(GetHUDString("IDS_DLG_GANGMANAGE_CONFIRM_DISMISS"), typed);
    if (!owner.Shown())
        return;
    if (confirmed)
        SendSocietyAction(514, "", 0, typed.c_str());
    OnCancel();
}

void DlgGangManage::Kick()
{
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    if (!row)
        return;
    // The id is copied before the question, because a Refresh during it deletes the rows and would
    // leave the row pointer dangling.
    const uint32_t clanId = row->GetData();
    const GuildClanMemberEntry* clan = g_pGangSpec ? g_pGangSpec->GetMemberClan(clanId) : nullptr;
    const std::u16string name = clan ? gangwindows::Wide(clan->szName, sizeof(clan->szName)) : std::u16string();
    std::string typed;
    // After the box only local values are used, so no check of the window is needed here. Unlike
    // the other two actions, the window stays open, and the list changes when the server's clan
    // event arrives.
    if (ManageConfirm(gangwindows::Format("IDS_DLG_GANGMANAGE_CONFIRM_KICK", name), typed) && !typed.empty())
        SendSocietyAction(518, "", int32_t(clanId), typed.c_str());
}

uint32_t DlgGangManage::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_GANG_CLAN_MEMBER_NOTIFY:
    case kManagePostChanged:
        Refresh();
        return 1;
    default:
        return 0;
    }
}
