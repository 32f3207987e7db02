/*
 * Shows the player's team mates as a column of frames with health, mana, level, buffs, near or far
 * look and chat bubbles, and offers a menu of actions on a member. Server events enter through
 * OnEvent, which rebuilds the frames from the team manager's list or refreshes parts of them. A
 * frame is tied to its member by nMemberId, where 0 means empty, and lookups by id go through
 * FrameOf. Mouse clicks store the hit frame in m_nSelected, which the menu code reads later.
 * Controls must be bound in OnInitDialog before frames can be filled.
 */
#include "TeamGuiProxy.h"

#include <cstdio>
#include <initializer_list>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ChatLineFormat.h"
#include "ChatMgr.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgCharHead.h"
#include "DlgPlayerHint.h"
#include "DlgTeamPop.h"
#include "DlgMiniMap.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDBlank.h"
#include "HUDDrawBatcher.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvSystem.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "MouseInput.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "TeamManage.h"
#include "TeamMemberHint.h"
#include "TeamWindowService.h"
#include "WindowHook.h"
#include "iltclient.h"
#include "kyvwin.h"
#include "iltmessage.h"

namespace {

constexpr const char* kTeamSource = "TeamGuiProxy";
constexpr const char* kTeamSlotInUse = "SLOT_IN_USED";
constexpr uint32_t kTeamBuffSlotFlags = 1;
// Map keys: line x 1000000 + map id; an instance's remainder is above 1000.
constexpr uint32_t kTeamLineFactor = 1000000;
constexpr uint32_t kTeamOpenMapLimit = 1000;
constexpr uint32_t kTeamChatChannel = 8;
constexpr int32_t kTeamColourFar = 1306;
constexpr uint32_t kTeamActionTransport = 127;
constexpr uint32_t kTeamMessageBlocked = 18817;
constexpr uint32_t kTeamMessageInInstance = 17805;

// The constructor registers and the destructor unregisters from this one table, so both always
// cover the same events. An id added here also needs a case in OnEvent, which otherwise returns 0
// for it.
const uint32_t kTeamEvents[] = {INLMSG_S2C_TEAM_UPDATE,          INLMSG_TEAM_MBR_FIELD_UPDATE,
                                INLMSG_S2C_TEAM_BUFF_UPDATE,     INLMSG_NOTIFY_TEAMMATE_OL_STATE,
                                INLMSG_FULL_CHAT_MSG,            INLMSG_TEAM_FULL,
                                INLMSG_NOTIFY_TEAMMATE_POS,      INLMSG_S2C_PLAYER_LOGOUT};

bool TeamIsInstanceKey(uint32_t key)
{
    return key % kTeamLineFactor > kTeamOpenMapLimit;
}

const CHAR_DATA* TeamPlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

uint32_t TeamPlayerLine()
{
    const CHAR_DATA* data = TeamPlayerData();
    return data ? data->GetServerLine() : 0;
}

bool TeamHasBits(IMessageReader* reader, uint32_t bits)
{
    // Size is compared with Tell first, so that the subtraction cannot go below zero and wrap to a
    // huge count when the reader stands past its end.
    return reader && reader->Size() >= reader->Tell() && reader->Size() - reader->Tell() >= bits;
}

std::u16string TeamWide(const std::string& text)
{
    std::u16string wide;
    MultiByteToWide(text.c_str(), wide, true);
    return wide;
}

// The key's text with the name for its first "%s" only: the string table is
// data, the name is another player's.
std::u16string TeamFormatWithName(const char* key, const std::u16string& name)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), name.c_str());
    return out;
}

CHUDScreen* TeamWorldScreen()
{
    CHUDWindowManager* windows = GetWindowManager();
    return windows ? windows->FindScreen(kScreenWorld) : nullptr;
}

// Gives other windows a way to reach the team frames without holding the dialog. Calls are passed
// to the current proxy and dropped while there is none, so the service object may outlive the
// dialog.
class CTeamWindowService final : public ITeamWindowService {
public:
    void UpdateAllNearStates() override
    {
        if (g_pTeamGuiProxy)
            g_pTeamGuiProxy->UpdateAllNearStates();
    }
    void ResetTeamFrames() override
    {
        if (g_pTeamGuiProxy)
            g_pTeamGuiProxy->Reset();
    }
};

CTeamWindowService g_TeamWindowService;

// Hands the leadership over or kicks the member (action 8 or 7) once the
// player says yes; the box runs server messages, so only the name, copied
// when asked, is used after it.
void ConfirmTeamAction(int32_t action, const char* key, const std::string& name)
{
    const std::string target = name;
    const int32_t answer = CHUDMessageBox::Show(TeamFormatWithName(key, TeamWide(target)),
                                                GetHUDString("IDS_PLEASE_CONFIRM"), kHUDMessageBoxYes | kHUDMessageBoxNo);
    if (answer == kHUDMessageBoxYes)
        SendSocietyAction(action, target.c_str(), 0, "");
}

} // namespace

bool IsBuffWithoutIcon(const BuffTemplate* buff)
{
    // A missing template counts as having no icon, so a caller that skips on true may use the
    // pointer afterwards.
    return !buff || buff->nIconPath == 0;
}

// Near means within the distance limit and in the same place. The height difference is ignored,
// and the squared distance is compared so that no root is needed.
bool IsTeamMemberNear(const TEAM_MEMBER& member)
{
    const LTVector at = CPlayerController::GetInstance()->GetPosition();
    const float dx = at.x - member.fPosX;
    const float dz = at.z - member.fPosZ;
    // Written as a negated "less than", so a distance that is not a number ends up as far.
    if (!(dx * dx + dz * dz < TeamGuiProxy::kNearDistanceSquared))
        return false;
    const CHAR_DATA* data = TeamPlayerData();
    if (TeamIsInstanceKey(member.nLocation))
        return data && member.nLocation == data->GetMapId();
    return member.nLocation / kTeamLineFactor == TeamPlayerLine();
}

void SetTeamBubbles(bool on)
{
    if (g_pTeamGuiProxy)
        g_pTeamGuiProxy->SetShowBubble(on);
}

void BindTeamWindows()
{
    SetTeamWindowService(&g_TeamWindowService);
}

void UnbindTeamWindows()
{
    // Withdraws the service only if it is still the one in place, so a service set by someone else
    // since then is kept.
    if (GetTeamWindowService() == &g_TeamWindowService)
        SetTeamWindowService(nullptr);
}

TeamGuiProxy::TeamGuiProxy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pTeamGuiProxy, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTeamEvents)
        events->Register(eventId, NewDatalayerCallback(this, &TeamGuiProxy::OnEvent));
}

TeamGuiProxy::~TeamGuiProxy()
{
    // The global is cleared only while it still points to this dialog; a newer proxy that has
    // taken it over is left alone.
    if (g_pTeamGuiProxy == this)
        g_pTeamGuiProxy = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTeamEvents)
            events->Unregister(eventId, this);
    // The menu is detached from the dialog before it is deleted, so the dialog is not left with a
    // pointer to a freed menu.
    SetContextMenu(nullptr);
    delete m_pMenu;
}

// Finds the controls of frame i by names built from its number, for example "HP_2" or "Buff_2_0".
// The first control that is missing or of the wrong type is logged and ends the binding with
// false, which makes OnInitDialog fail. The other methods use most of these pointers without a
// check.
bool TeamGuiProxy::BindFrame(int32_t i)
{
    MemberCtrl& frame = m_Members[i];
    char name[64];
    // Formats with a single %d simply ignore the extra argument b. The name buffer is shared, so
    // each call overwrites the name before it.
    auto find = [this, &name](const char* format, int32_t a, int32_t b = 0) {
        std::snprintf(name, sizeof(name), format, a, b);
        return FindChildByName(name);
    };
    auto fail = [](const char* member, int line) {
        LogLoadControlFailed(member, kTeamSource, line);
        return false;
    };
    if (!(frame.pCtlRbtnMember = dynamic_cast<CHUDRadioButton*>(find("Member_%d", i))))
        return fail("rMbrCtrl.pCtlRbtnMember", __LINE__);
    if (!(frame.pCtlSltIcon = find("Icon_%d", i)))
        return fail("rMbrCtrl.pCtlSltIcon", __LINE__);
    if (!(frame.m_pPicOffline = dynamic_cast<CHUDPicture*>(find("DlgTeammate_Pic%d", i))))
        return fail("rMbrCtrl.m_pPicOffline", __LINE__);
    if (!(frame.m_pPicInstancQueue = dynamic_cast<CHUDPicture*>(find("DlgTeammate_Pic_IQ_%d", i))))
        return fail("rMbrCtrl.m_pPicInstancQueue", __LINE__);
    frame.m_pPicInstancQueue->SetTipsText(GetHUDString("IDS_TEAMGUI_IN_INSTANCE_QUEUE"), true);
    if (!(frame.pCtlPrgBarHP = dynamic_cast<CHUDProgressBar*>(find("HP_%d", i))))
        return fail("rMbrCtrl.pCtlPrgBarHP", __LINE__);
    if (!(frame.pCtlPrgBarMP = dynamic_cast<CHUDProgressBar*>(find("MP_%d", i))))
        return fail("rMbrCtrl.pCtlPrgBarMP", __LINE__);
    CHUDWindow* blank = find("MemberName_%d", i);
    if (!blank)
        return fail("pHUDNameBlank", __LINE__);
    frame.pNamePanel = LoadPanelUi<DlgTeamMemberName>("DlgTeamMemberName.xml", this);
    if (!frame.pNamePanel)
        return fail("rMbrCtrl.pNamePanel", __LINE__);
    // The name panel comes from its own layout file; the blank control in the dialog only marks
    // where it goes.
    frame.pNamePanel->SetPos(blank->GetPos());
    if (!(frame.pCtlRbtnNameBack = dynamic_cast<CHUDRadioButton*>(find("DlgTeammate_RadioButton_Name_%d", i))))
        return fail("rMbrCtrl.pCtlRbtnNameBack", __LINE__);
    for (int32_t j = 0; j < kBuffSlots; ++j) {
        if (!(frame.pDBuff[j] = dynamic_cast<CHUDSlot*>(find("DBuff_%d_%d", i, j))))
            return fail("rMbrCtrl.pDBuff[j]", __LINE__);
        frame.pDBuff[j]->SetDragEnable(false);
        if (!(frame.pBuff[j] = dynamic_cast<CHUDSlot*>(find("Buff_%d_%d", i, j))))
            return fail("rMbrCtrl.pBuff[j]", __LINE__);
        frame.pBuff[j]->SetDragEnable(false);
    }
    if (!(frame.pCtlLblLevel = dynamic_cast<CHUDLabel*>(find("DlgTeammate_LblLevel%d", i))))
        return fail("rMbrCtrl.pCtlLblLevel", __LINE__);
    if (!(frame.m_pBnkChatPos = find("DlgTeammate_Bnk%d", i)))
        return fail("rMbrCtrl.m_pBnkChatPos", __LINE__);
    return true;
}

// Returns 1 when the dialog is ready and 0 when a control or the menu is missing. All frames are
// bound before Reset, which hides their controls and empties them.
int TeamGuiProxy::OnInitDialog()
{
    for (int32_t i = 0; i < kFrameCount; ++i)
        if (!BindFrame(i))
            return 0;
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuTeamLeader.xml");
    if (!m_pMenu) {
        LogLoadControlFailed("m_pMenuTeam", kTeamSource, __LINE__);
        return 0;
    }
    // Item 0 serves as the menu's heading: it is disabled here, and PrepareMenu writes the
    // member's name into it.
    if (CHUDMenuItem* title = m_pMenu->GetItem(0)) {
        m_pMenu->EnableItem(title, false);
        title->SetData(0);
    }
    SetContextMenu(m_pMenu);
    // Word 1 of the notification carries the chosen item's id. The handler captures this dialog,
    // which also owns the menu and deletes it.
    m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        OnMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    m_pPicLeaderFlag = dynamic_cast<CHUDPicture*>(FindChildByName("DlgTeammate_PicLeader_0"));
    if (!m_pPicLeaderFlag) {
        LogLoadControlFailed("m_pPicLeaderFlag", kTeamSource, __LINE__);
        return 0;
    }
    Reset();
    // Without the colour style in the resources, an opaque grey is used to cover far members'
    // icons.
    m_clrFar = GetHUDRes()->GetColorStyle(kTeamColourFar) ? GetHUDRes()->GetColor(kTeamColourFar) : 0xFF777777u;
    return 1;
}

// Returns 1 for the events it knows, even when a message was too short to act on, and 0 for
// others. The remaining size is checked before each read here, so a short message changes nothing.
uint32_t TeamGuiProxy::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_TEAM_UPDATE:
        Rebuild();
        return 1;
    case INLMSG_TEAM_MBR_FIELD_UPDATE:
        if (TeamHasBits(reader, 32)) {
            const uint32_t id = reader->ReadBits(32);
            // The values of all frames are refreshed, but the near or far look only for the member
            // named in the message.
            RefreshValues();
            UpdateNearState(id);
        }
        return 1;
    case INLMSG_S2C_TEAM_BUFF_UPDATE:
        if (TeamHasBits(reader, 64))
            UpdateBuffs(uint32_t(reader->ReadBits64(64)));
        return 1;
    case INLMSG_NOTIFY_TEAMMATE_OL_STATE:
        if (TeamHasBits(reader, 32))
            UpdateNearState(reader->ReadBits(32));
        return 1;
    case INLMSG_FULL_CHAT_MSG:
        OnTeamChat(reader);
        return 1;
    case INLMSG_TEAM_FULL: {
        HWND main = MainWindowHandle();
        // The window flashes only while another window is in front; a player already looking at
        // the game gets no signal.
        if (main && GetForegroundWindow() != main)
            FlashGameWindow(main);
        return 1;
    }
    case INLMSG_NOTIFY_TEAMMATE_POS:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Reset();
        return 1;
    default:
        return 0;
    }
}

// Undoes what UpdateBuffs does to a slot: hides it, drops the in-use mark and removes the object.
// The mark has to go together with the object, or an empty slot would still count as taken.
void TeamGuiProxy::ClearBuffSlots(MemberCtrl& frame)
{
    for (int32_t j = 0; j < kBuffSlots; ++j)
        for (CHUDSlot* slot : {frame.pDBuff[j], frame.pBuff[j]}) {
            if (!slot)
                continue;
            slot->Show(false);
            slot->GetProperties().SetBool(kTeamSlotInUse, 0);
            slot->SetObject(nullptr);
        }
}

// Empties the frames without asking the team manager, as on logout. The stored chat lines are left
// in place.
void TeamGuiProxy::Reset()
{
    for (int32_t i = 0; i < kFrameCount; ++i) {
        ShowFrame(i, false);
        ClearBuffSlots(m_Members[i]);
        m_Members[i].nMemberId = 0;
    }
}

// Shows or hides a frame's controls. The bubble is always hidden first and comes back only if the
// member's last chat line is still fresh, so nMemberId must be set before the frame is shown.
void TeamGuiProxy::ShowFrame(int32_t i, bool show)
{
    MemberCtrl& frame = m_Members[i];
    // The member button is the first control BindFrame looks up, so without it the frame is not
    // bound and there is nothing to show. This matters because events are registered in the
    // constructor, before the controls are found.
    if (!frame.pCtlRbtnMember)
        return;
    if (frame.pBubble)
        frame.pBubble->Show(false);
    for (CHUDWindow* control : std::initializer_list<CHUDWindow*>{
             frame.pCtlRbtnMember, frame.pCtlSltIcon, frame.m_pPicOffline, frame.m_pPicInstancQueue,
             frame.pCtlPrgBarHP, frame.pCtlPrgBarMP, frame.pNamePanel, frame.pCtlRbtnNameBack, frame.pCtlLblLevel})
        control->Show(show);
    if (!show || !m_bShowBubble || frame.nMemberId == 0)
        return;
    const uint32_t now = timeGetTime();
    for (const ChatLogEntry& entry : m_vecChatLog)
        if (entry.nMemberId == frame.nMemberId) {
            // Wrap-safe: the age is a difference of two clock readings.
            const uint32_t age = now - entry.nArrival;
            // The bubble gets only the time it has left: a line that came 2000 ms ago is shown for
            // kBubbleMs - 2000, not for the full time again.
            if (age < kBubbleMs)
                ShowBubble(i, entry.strText, kBubbleMs - age);
            // OnTeamChat keeps one entry per speaker, so the first match is the only one.
            break;
        }
}

// Writes the member's id and numbers into a bound frame. The range is set before the progress, so
// the new value is measured against the new maximum.
void TeamGuiProxy::FillFrameValues(MemberCtrl& frame, const TEAM_MEMBER& member)
{
    frame.nMemberId = member.nCharId;
    frame.pCtlPrgBarHP->SetProgressRange(0, int32_t(member.nMaxHP), 1);
    frame.pCtlPrgBarHP->SetProgress(int32_t(member.nHP));
    frame.pCtlPrgBarMP->SetProgressRange(0, int32_t(member.nMaxMP), 1);
    frame.pCtlPrgBarMP->SetProgress(int32_t(member.nMP));
    std::u16string level;
    FormatW(level, u"lv%d", int32_t(member.wLevel));
    frame.pCtlLblLevel->SetCaption(level);
    frame.pCtlRbtnNameBack->SetTips(tips::CreateTeamMemberHpMpTip(&member), true);
}

// Fills the frames again from the member list, in list order and without gaps. Everything is
// emptied first, so when the team shrinks, the frames past the end of the list stay hidden;
// members beyond kFrameCount get no frame.
void TeamGuiProxy::Rebuild()
{
    for (int32_t i = 0; i < kFrameCount; ++i) {
        ShowFrame(i, false);
        ClearBuffSlots(m_Members[i]);
        m_Members[i].nMemberId = 0;
    }
    if (!g_pTeamManage)
        return;
    const std::vector<TEAM_MEMBER>& members = g_pTeamManage->GetMembers();
    // With no members the whole dialog is hidden, not just its frames.
    Show(!members.empty());
    for (size_t i = 0; i < members.size() && i < size_t(kFrameCount); ++i) {
        const TEAM_MEMBER& member = members[i];
        MemberCtrl& frame = m_Members[i];
        // Set before the calls below: ShowFrame looks for the chat line by this id, and
        // UpdateBuffs finds the frame through it.
        frame.nMemberId = member.nCharId;
        if (CHUDLabel* name = frame.pNamePanel->GetNameLabel())
            name->SetCaption(TeamWide(member.strName));
        frame.pNamePanel->SetVipTitles(&member);
        // The profession's picture; the member keeps its old look without one.
        const int32_t picture = GetProfessionPictureId(member.wProfession);
        if (picture != 0) {
            frame.pCtlSltIcon->SetBGStyle(GetHUDRes()->GetBGStyle(picture));
            CHUDRichTips* where = tips::CreateTeamMemberTip(&member);
            if (CHUDLabel* name = frame.pNamePanel->GetNameLabel())
                name->SetTips(where, true);
            frame.pCtlRbtnMember->SetTips(where, true);
        }
        FillFrameValues(frame, member);
        // This also shows the offline and queue pictures. The near-state update and the queue line
        // below must therefore come after it, to hide them again where they do not apply.
        ShowFrame(int32_t(i), true);
        UpdateBuffs(member.nCharId);
        UpdateNearState(member, frame);
        frame.m_pPicInstancQueue->Show(member.byInQueue != 0 && member.byOffline == 0);
    }
    // A menu that is open during the rebuild is refilled, so its entries follow the new member
    // data.
    if (m_pMenu && m_pMenu->IsVisible())
        PrepareMenu(m_nSelected);
    if (g_pDlgCharHead)
        g_pDlgCharHead->RefreshTeam();
    g_pTeamManage->SetTeamFlag(0);
    UpdateLeaderFlag();
}

// The flag marks a leader other than the player, so it is hidden and loses its tip when the player
// leads. Otherwise the tip joins the name shown in frame 0 with a fixed text, which relies on the
// leader being first in the member list.
void TeamGuiProxy::UpdateLeaderFlag()
{
    if (!m_pPicLeaderFlag || !g_pTeamManage)
        return;
    if (g_pTeamManage->IsPlayerLeader()) {
        m_pPicLeaderFlag->Show(false);
        m_pPicLeaderFlag->SetTips(nullptr, false);
        return;
    }
    std::u16string text;
    if (m_Members[0].nMemberId != 0 && m_Members[0].pNamePanel->GetNameLabel())
        text = m_Members[0].pNamePanel->GetNameLabel()->GetCaption();
    text += GetHUDString("IDS_HINT_TEAMLEADER_NAME");
    m_pPicLeaderFlag->SetTipsText(text, true);
    m_pPicLeaderFlag->Show(true);
}

// The lighter update for changed numbers: values, tips, titles and the queue picture are
// rewritten. Names, profession pictures, buffs and the visibility of the frames are left to
// Rebuild.
void TeamGuiProxy::RefreshValues()
{
    if (!g_pTeamManage || !m_Members[0].pCtlRbtnMember)
        return;
    const std::vector<TEAM_MEMBER>& members = g_pTeamManage->GetMembers();
    for (size_t i = 0; i < members.size() && i < size_t(kFrameCount); ++i) {
        const TEAM_MEMBER& member = members[i];
        MemberCtrl& frame = m_Members[i];
        FillFrameValues(frame, member);
        CHUDRichTips* where = tips::CreateTeamMemberTip(&member);
        if (CHUDLabel* name = frame.pNamePanel->GetNameLabel())
            name->SetTips(where, true);
        frame.pNamePanel->SetVipTitles(&member);
        frame.pCtlRbtnMember->SetTips(where, true);
        frame.m_pPicInstancQueue->Show(member.byInQueue != 0 && member.byOffline == 0);
    }
}

int32_t TeamGuiProxy::FrameOf(uint32_t memberId) const
{
    // Empty frames hold id 0, so a search for 0 would otherwise return the first empty frame as if
    // it were a member.
    if (memberId == 0)
        return -1;
    for (int32_t i = 0; i < kFrameCount; ++i)
        if (m_Members[i].nMemberId == memberId)
            return i;
    return -1;
}

// Clears the member's buff slots and fills them again from the team manager. An unknown id changes
// nothing, while an offline member or one without a buff list is left with empty slots.
void TeamGuiProxy::UpdateBuffs(uint32_t memberId)
{
    const int32_t index = FrameOf(memberId);
    if (index < 0)
        return;
    MemberCtrl& frame = m_Members[index];
    ClearBuffSlots(frame);
    const TEAM_MEMBER* member = g_pTeamManage ? g_pTeamManage->FindMember(memberId) : nullptr;
    if (!member || member->byOffline)
        return;
    const std::vector<CBuffInfo>* buffs = g_pTeamManage->GetMemberBuffs(memberId);
    if (!buffs)
        return;
    for (const CBuffInfo& buff : *buffs) {
        const BuffTemplate* data = buff.GetBuffTemplate();
        if (IsBuffWithoutIcon(data))
            continue;
        // Buffs of type 1 go to the pDBuff row, all other types to the pBuff row; each row has
        // kBuffSlots places.
        CHUDSlot* const* row = data->iBuffType == 1 ? frame.pDBuff : frame.pBuff;
        // An array of CHUDSlot pointers cannot be passed as an array of CHUDWindow pointers, so
        // the row is copied. The cast back below is valid because the entries all come from slots.
        CHUDWindow* slots[kBuffSlots];
        for (int32_t j = 0; j < kBuffSlots; ++j)
            slots[j] = row[j];
        auto* slot = static_cast<CHUDSlot*>(PickFreeSlot(slots, kBuffSlots));
        if (!slot) {
            if (g_pLTClient)
                g_pLTClient->PrintToConsole("Team Slot Valid");
            return;
        }
        CBuffSlotObject* object = CreateBuffSlotObject(&buff, kTeamBuffSlotFlags);
        // Without an object the slot has not been marked yet, so it stays free for the next buff.
        if (!object)
            continue;
        object->SetTeamMember(memberId);
        object->SetSize(slot->GetSize());
        slot->SetObject(object);
        // The slot's own value is 1 for an effect range of zero or less and 0 for a positive
        // range.
        slot->SetWindowData(data->iEffectRange <= 0 ? 1 : 0);
        // The mark must be set before the next buff looks for a free slot, or two buffs could land
        // in the same one.
        slot->GetProperties().SetBool(kTeamSlotInUse, 1);
        slot->Show(true);
    }
}

void TeamGuiProxy::UpdateNearState(const TEAM_MEMBER& member, MemberCtrl& frame)
{
    frame.m_pPicOffline->Show(false);
    // Being offline goes before near or far: only the offline picture is shown, and the position
    // is not looked at.
    if (member.byOffline) {
        frame.m_pPicOffline->Show(true);
        return;
    }
    const bool near = IsTeamMemberNear(member);
    // Render reads this flag to cover the icon, so the button's style and the icon change
    // together.
    frame.bIconCovered = !near;
    const HUDSplitStyle* style = GetHUDRes()->GetSplitStyle(near ? kStyleNear : kStyleFar);
    frame.pCtlRbtnMember->SetSplitStyle(style);
    frame.pCtlRbtnMember->SetStylePlus(style);
}

void TeamGuiProxy::UpdateNearState(uint32_t memberId)
{
    const int32_t index = FrameOf(memberId);
    const TEAM_MEMBER* member = g_pTeamManage ? g_pTeamManage->FindMember(memberId) : nullptr;
    // Both the frame and the member must be found. A message about a player who has just left, or
    // who has no frame, is ignored.
    if (index >= 0 && member)
        UpdateNearState(*member, m_Members[index]);
}

void TeamGuiProxy::UpdateAllNearStates()
{
    // Rebuild fills the frames from 0 without gaps, so the first empty one ends the list.
    for (int32_t i = 0; i < kFrameCount && m_Members[i].nMemberId != 0; ++i)
        UpdateNearState(m_Members[i].nMemberId);
}

int TeamGuiProxy::Render(CHUDRenderMessage* message)
{
    // The dialog is drawn first, so that the covering quads are added after the icons they lie on.
    const int result = CHUDDialog::Render(message);
    if (!IsVisible())
        return result;
    // A far member's icon is covered in the far colour.
    for (const MemberCtrl& frame : m_Members) {
        if (!frame.bIconCovered || !frame.pCtlSltIcon || !frame.pCtlSltIcon->IsVisible())
            continue;
        HUD_RECT rect = frame.pCtlSltIcon->GetScreenRect();
        // The quad is built from the rectangle after the clip test; one that is empty or fails the
        // test adds nothing.
        if (rect.width <= 0 || rect.height <= 0 || !CHUDDrawBatcher::IntersectClip(rect, message->m_Clip))
            continue;
        const HUDFlatQuad quad{rect.x, rect.y, rect.width, rect.height, m_clrFar};
        GetDrawBatcher()->AddOverlayQuads(&quad, 1);
    }
    return result;
}

void TeamGuiProxy::ShowBubble(int32_t index, const std::string& text, uint32_t durationMs)
{
    MemberCtrl& frame = m_Members[index];
    // The bubble is made on first use and kept for later lines. It belongs to the world screen,
    // not to this dialog; while that screen is missing the text is not shown, and the next call
    // tries again.
    if (!frame.pBubble) {
        CHUDScreen* world = TeamWorldScreen();
        frame.pBubble = world ? LoadUi<DlgTeamPop>("DlgChat_Party.xml", world) : nullptr;
        if (!frame.pBubble)
            return;
    }
    // Placed anew each time, so a bubble shown after the dialog has moved appears beside the
    // frame's present position.
    frame.pBubble->SetPos(frame.m_pBnkChatPos->GetScreenPos());
    frame.pBubble->SetText(text, durationMs);
}

// Shows a team mate's line as a bubble and remembers it, so that ShowFrame can bring it back after
// a rebuild. Lines that arrive while bubbles are off, or whose speaker has no frame, are not
// remembered.
void TeamGuiProxy::OnTeamChat(IMessageReader* reader)
{
    if (!m_bShowBubble || !g_pTeamManage || !TeamHasBits(reader, 64))
        return;
    const uint32_t start = reader->Tell();
    const uint32_t channel = reader->ReadBits(32);
    const uint32_t speaker = reader->ReadBits(32);
    if (channel != kTeamChatChannel || !g_pTeamManage->IsOtherMember(speaker))
        return;
    const int32_t index = FrameOf(speaker);
    if (index < 0)
        return;
    // The channel and speaker were read only to decide whether the line matters. ReadChatLine
    // needs the message from its start, so the reader goes back to where it stood.
    reader->SeekTo(start);
    ChatLine line;
    if (!ReadChatLine(line, reader))
        return;
    ShowBubble(index, line.strContent, kBubbleMs);
    const uint32_t now = timeGetTime();
    for (ChatLogEntry& entry : m_vecChatLog)
        if (entry.nMemberId == speaker) {
            // A new line replaces the speaker's old one and restarts its time, so the log grows
            // only with the number of different speakers.
            entry.nArrival = now;
            entry.strText = line.strContent;
            return;
        }
    m_vecChatLog.push_back(ChatLogEntry{speaker, now, line.strContent});
}

// Returns the frame whose icon, button or name panel lies under a screen point, or -1. 'hitRect'
// receives the rectangle of the control that was hit and is left untouched on a miss.
int32_t TeamGuiProxy::HitTest(const HUD_POSITION& point, HUD_RECT* hitRect)
{
    for (int32_t i = 0; i < kFrameCount; ++i) {
        const MemberCtrl& frame = m_Members[i];
        for (CHUDWindow* control :
             std::initializer_list<CHUDWindow*>{frame.pCtlSltIcon, frame.pCtlRbtnMember, frame.pNamePanel}) {
            if (!control || !control->IsVisible())
                continue;
            const HUD_RECT rect = control->GetScreenRect();
            // The right and bottom edges do not belong to the control: with x 10 and width 50, the
            // points 10 to 59 hit and 60 misses.
            if (point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.width &&
                point.y < rect.y + rect.height) {
                if (hitRect)
                    *hitRect = rect;
                return i;
            }
        }
    }
    return -1;
}

void TeamGuiProxy::OnLButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnLButtonDown(message);
    const HUD_POSITION origin = GetScreenPos();
    // The message position is relative to the dialog while HitTest works in screen coordinates.
    // With the dialog at x 200, a click at 15 is tested at 215.
    const HUD_POSITION at(origin.x + message->m_Pos.x, origin.y + message->m_Pos.y);
    m_nSelected = HitTest(at, nullptr);
    if (m_nSelected < 0 || !g_pClientObjectRegistry)
        return;
    // The member may have no object on this client, for instance when far away; the click then
    // only selects the frame.
    if (HOBJECT object = g_pClientObjectRegistry->GetObject(m_Members[m_nSelected].nMemberId))
        HandleObjectClick(object);
}

void TeamGuiProxy::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnRButtonDown(message);
    const HUD_POSITION origin = GetScreenPos();
    const HUD_POSITION at(origin.x + message->m_Pos.x, origin.y + message->m_Pos.y);
    HUD_RECT rect;
    m_nSelected = HitTest(at, &rect);
    // The index is checked before the frame or 'rect' is used, since a miss sets neither. An empty
    // frame gets no menu.
    if (m_nSelected < 0 || !m_pMenu || m_Members[m_nSelected].nMemberId == 0)
        return;
    PrepareMenu(m_nSelected);
    // The menu opens at the centre of the control that was hit: x 100 with width 40 gives 120.
    m_pMenu->Popup(HUD_POSITION(rect.x + rect.width / 2, rect.y + rect.height / 2), this);
}

// Sets the menu items' values for the member in the frame, 1 for available and 0 for not. It does
// nothing for an empty or out-of-range frame, so Rebuild can call it with whatever m_nSelected
// holds.
void TeamGuiProxy::PrepareMenu(int32_t index)
{
    if (index < 0 || index >= kFrameCount || m_Members[index].nMemberId == 0 || !m_pMenu || !g_pTeamManage)
        return;
    auto setValue = [this](int32_t id, uint32_t value) {
        if (CHUDMenuItem* item = m_pMenu->FindItem(id))
            item->SetData(value);
    };
    const bool leader = g_pTeamManage->IsPlayerLeader();
    setValue(kMenuHandOver, leader ? 1 : 0);
    setValue(kMenuKick, leader ? 1 : 0);
    if (const TEAM_MEMBER* member = g_pTeamManage->FindMember(m_Members[index].nMemberId)) {
        const uint32_t online = member->byOffline == 0 ? 1 : 0;
        const bool inInstance = TeamIsInstanceKey(member->nLocation);
        // The general online rule is written first. The calls after it have narrower conditions
        // and must stay behind it, so that theirs is the last value where an id is set twice.
        for (int32_t id : {3, 4, 5, 6, 7, 8, 10, 11, 12})
            setValue(id, online);
        if (leader)
            setValue(kMenuHandOver, online);
        setValue(kMenuTransport, online && !inInstance ? 1 : 0);
        m_pMenu->EnableItemByID(kMenuSwitchLine, member->nLocation / kTeamLineFactor != TeamPlayerLine());
        setValue(kMenuSwitchLine, online && !inInstance ? 1 : 0);
    }
    if (CHUDMenuItem* title = m_pMenu->GetItem(0))
        if (CHUDLabel* name = m_Members[index].pNamePanel->GetNameLabel())
            m_pMenu->SetItemCaption(title, name->GetCaption());
}

// Reads the name back from the frame's label, so an action goes to the name the player sees. The
// result is empty when nothing valid is selected.
std::string TeamGuiProxy::SelectedName() const
{
    if (m_nSelected < 0 || m_nSelected >= kFrameCount || m_Members[m_nSelected].nMemberId == 0)
        return std::string();
    const DlgTeamMemberName* panel = m_Members[m_nSelected].pNamePanel;
    const CHUDLabel* label = panel ? panel->GetNameLabel() : nullptr;
    if (!label)
        return std::string();
    std::string name;
    WStringToMultiByte(label->GetCaption(), name, true);
    return name;
}

// Looks the selected member up anew in the team manager. The result can be null although a frame
// is selected, because the member may have left since.
const TEAM_MEMBER* TeamGuiProxy::SelectedMember() const
{
    if (m_nSelected < 0 || m_nSelected >= kFrameCount || !g_pTeamManage)
        return nullptr;
    return g_pTeamManage->FindMember(m_Members[m_nSelected].nMemberId);
}

void TeamGuiProxy::OnMenuCommand(int32_t itemId)
{
    const std::string name = SelectedName();
    // Also guards the index: SelectedName returns text only for a selection within range and a
    // filled frame, so m_Members[m_nSelected] below is valid.
    if (name.empty())
        return;
    const std::u16string wideName = TeamWide(name);
    const uint32_t memberId = m_Members[m_nSelected].nMemberId;
    switch (itemId) {
    case kMenuHandOver:
    case kMenuKick:
        // Handing over is action 8 and kicking is action 7; each has its own question text, and
        // nothing is sent before the player says yes.
        ConfirmTeamAction(itemId == kMenuHandOver ? 8 : 7,
                          itemId == kMenuHandOver ? "IDS_TEAM_HANDOVER_LEADER" : "IDS_TEAM_KICKOUT", name);
        break;
    case kMenuWhisper:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(name.c_str(), false);
        break;
    case kMenuAddFriend:
        SendSocietyAction(257, name.c_str(), 0, "");
        break;
    case kMenuTrade:
        SendTradeInvite(memberId);
        break;
    case kMenuSocietyChat:
        SendSocietyAction(1617, name.c_str(), 0, "");
        break;
    case kMenuView:
        RequestViewPlayer(name.c_str());
        break;
    case kMenuCopyName:
        CopyTextToClipboard(wideName);
        break;
    case kMenuBlock:
        SendSocietyAction(259, name.c_str(), 0, "");
        break;
    case kMenuSwitchLine: {
        const TEAM_MEMBER* member = SelectedMember();
        if (!member)
            break;
        // A line switch cannot reach an instance, so the player gets a message instead. The test
        // is repeated here on the member's present location, which may have changed since the menu
        // was filled.
        if (TeamIsInstanceKey(member->nLocation)) {
            CSystemMessage::GetInstance()->ShowById(kTeamMessageInInstance);
            break;
        }
        // The mini map asks the player and switches to the member's line.
        if (g_pDlgMiniMap) {
            g_pDlgMiniMap->SetTargetMember(int32_t(memberId));
            g_pDlgMiniMap->OnLineMenuItem(int32_t(member->nLocation / kTeamLineFactor) - 1);
        }
        break;
    }
    case kMenuTransport: {
        // Checked before the question is asked, so the player is not made to confirm a transport
        // that is blocked.
        if (IsActionBlocked(kTeamActionTransport, true)) {
            CSystemMessage::GetInstance()->ShowById(kTeamMessageBlocked);
            break;
        }
        // The callback holds its own copy of the member's id. If the frames are rebuilt while the
        // box is open, OK still sends the request for the member chosen from the menu.
        ShowMessageBoxOKCancel(
            this,
            [memberId](CHUDWindow*, TKyvMessageBox*) {
                CShellRequest(INLMSG_BEE_TRANS_TEAM).U32(memberId).ToServer(0);
            },
            nullptr, GetEmptyHUDText(), GetHUDString("IDS_TEAM_TRANS_CONFIRM"), TeamWorldScreen());
        break;
    }
    default:
        break;
    }
}
