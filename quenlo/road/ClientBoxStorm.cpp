#include "ClientBoxStorm.h"

#include "ClientWorldRoadSteps.h"

#include <cstring>

#include "ClientChaosHand.h"
#include "ClientLoginRoad.h"
#include "GameObjectBase.h"
#include "InlMsg.h"
#include "ShellMessages.h"
#include "TKyvMessageBox.h"
#include "HUDEventSource.h"
#include "HUDMessageBox.h"
#include "ItemDAO.h"
#include "MiscSpec.h"
#include "MoveState.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "WorldDialogs.h"

using namespace RoadSteps;

// One box the road opens: the step that opens it and what the storm needs
// to play it.
struct BoxStormRow {
    const char* szWindow;  // the road's step that opens the box: its window
    const char* szAction;  // and its action
    const char* szOpener;  // the world window that asks; null when no window does (a key, the server)
    const char* szConfirm; // the button of the road's own answer; null: that answer ends the world
    bool bAsks;            // that answer sends a request the road expects
    bool bHideAsks;        // the opener's own hiding sends that request (its close ends what it runs)
    const char* szRefresh; // peer commands ('\n' between) sending the box's list or record again
    const char* szErase;   // peer commands taking the box's record away; null: nothing to take
    const char* szRestore; // peer commands bringing it back
    int32_t nBack;         // the walk again starts this many steps before the box's step
                           // (and after a new opener or the world's exit, nFreshBack if set)
    const char* szOthers;  // the other buttons ('|' between); null: every other button of the box
    const char* szAgain = nullptr; // peer commands that bring the box's opener back for the walk again
    int32_t nSettle = 0;           // ticks the answer's request may take (an animation first); 0: a few
    // Peer commands refusing the confirmed request the peer took quietly,
    // for a client that waits for the answer before it asks again.
    const char* szRefused = nullptr;
    // Steps back for the walk again after the opener was made anew or the
    // world left (what the client alone kept, cards dragged, is gone); 0:
    // nBack.
    int32_t nFreshBack = 0;
    // The world's exit (a kick, a logout) is played at this box. It is
    // sampled: the way back brings the server's side of the road and the
    // windows as they stood, not what the client alone keeps from earlier
    // steps (the bag the trade opened stays open for the stall's steps), so
    // it is played where the road after the box needs none of that, and the
    // storm stays short.
    bool bExit = false;
    // The opener is hidden, and made anew, in a pass of its own; not where
    // that loses what the client alone keeps and the walk again cannot
    // bring back by the road's own steps.
    bool bHide = true;
    bool bRemake = true;
};

namespace {

constexpr const char* kPeerCommand = "BoxStormPeer";
constexpr const char* kPeerAnswer = "BoxStormPeerAnswer";
// Ticks a disturbance is given to arrive and take effect, and ticks the
// answer's requests are given to reach the peer.
constexpr int32_t kDisturbTicks = 6;
constexpr int32_t kPassSettleTicks = 8;
// Steps the road's own answer may take past the box's step (a modal window
// answered by the step after the one that opened it).
constexpr size_t kAnswerSteps = 6;
// The second box: the server's play-time notice (a modal window), and the
// ticks it is given to come.
constexpr const char* kSecondBoxCommand = "game send NotifyPlayedTime nCharId=501 nTimeInfo=0x01000E10 nTime=1";
constexpr const char* kSecondBox = "DlgMessage_IDLink";
constexpr const char* kSecondBoxClose = "DlgMessage_IDLink_BtnClose";
constexpr int32_t kSecondBoxTicks = 60;
// The world's exit: the server's logout confirmation, or its kick; the
// ticks it is given to take the player out, and the ticks the server's
// side of the road, sent again, is given once the player is back.
constexpr const char* kLogoutCommands = "game send AuthWorldLogoutNotify nDelayMs=0\ngame send WorldLogoutConfirm";
constexpr const char* kKickCommand = "game send ServerKickOut nObjectId=501 nReason=1";
constexpr int32_t kExitTicks = 600;
constexpr int32_t kReplayTicks = 40;
// The host's command that walks the login again (the world road waits).
constexpr const char* kAgainCommand = "BoxStormAgain";
// Ticks a pass may stand still (neither its state nor the road's step
// moves) before the storm calls it stuck: more than a road's step waits.
constexpr int32_t kStuckTicks = int32_t(kStepTicks) + 500;

// A social window made anew lists its friends when the server tells a
// relation again (the road after the gang's boxes views Brenna from the
// list).
constexpr const char* kFriendListAgain = "game send NotifyCharRelation vRelations[0].dwValues[0]=502 "
                                         "vRelations[0].dwValues[1]=502 vRelations[0].dwValues[2]=2 "
                                         "vRelations[0].dwValues[3]=10";

// The player's hound, and the server taking it away.
#define KYV_HOUND_INFO                                                                                                 \
    "game send NpcInfo stNpc.nObjectId=0x6F00000000000010 stNpc.nTemplateId=2001 stNpc.nHp=120 stNpc.nMaxHp=120 "     \
    "stNpc.fPosX=60 stNpc.fPosZ=40 stNpc.szName=\"Hearth Hound\" stNpc.byFlag1=3 stNpc.nOwnerId=501 stNpc.byKind=6"
#define KYV_HOUND_GONE "game send NotifyDeleteObject nObjectId=0x6F00000000000010"
constexpr const char* kHoundInfo = KYV_HOUND_INFO;
constexpr const char* kHoundGone = KYV_HOUND_GONE;
constexpr const char* kHoundGoneAndBack = KYV_HOUND_GONE "\n" KYV_HOUND_INFO;
#undef KYV_HOUND_INFO
#undef KYV_HOUND_GONE

// The boxes the world road opens, in road order.
const BoxStormRow kRows[] = {
    // Lin's price for repairing everything: about the sword the way wore
    // down (the wear word carries the bits of the durability 20.0).
    {"DlgNPCShop", "repair everything with its repair-all button", "DlgNPCShop", "DlgRichMessageBox_BtnOK", true,
     false, "game send ItemFrayNotify nObjectId=501 nValue=1 vWear[0].nValue1=1 vWear[0].nValue2=0 vWear[0].nValue3=0x41a00000",
     nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, true},
    // The name of a friend to add: about the friend list.
    {"DlgSocial", "add Brenna as a friend with the friends tab's add button", "DlgSocial",
     "DlgInputBox_Button_YES_OK", true, false, "game send NotifyBuddyInfo", nullptr, nullptr, 0, nullptr, nullptr, 0,
     nullptr, 0, true},
    // The sum offered in the trade: about the trade, Brenna's potions on
    // her side. The trade window is not made anew: the trade is the
    // server's, and a new window offers its own empty sum as it shows.
    {"DlgP2PTrade", "offer 50 wen with the money button", "DlgP2PTrade", "DlgMoneyInputBox_BtnYesOk", true, false,
     "game send TradeItemAddedMessage byContainer=3 wSlot=0 nValue=3 stItem.nTemplateId=20001 stItem.nOwnerId=502 "
     "stItem.nStackCount=3 stItem.byContainer=3 stItem.bySlot=0 stItem.szGuid=\"potion-0502\"",
     nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, false, true, false},
    // The name of the gang to apply to: Aldric has none yet. The walk again
    // shows the gang tab first (a social window made anew shows friends).
    {"DlgSocial", "apply to Brenna's gang with the gang tab's apply button", "DlgSocial", "DlgInputBox_Button_YES_OK",
     true, false, nullptr, nullptr, nullptr, 1, nullptr, kFriendListAgain},
    // The clan's posts (a modal window): about the clan's members. A social
    // window made anew shows friends: the walk again shows the clan tab first.
    {"DlgClan_Possie", "open with the clan tab's posts button", "DlgSocial", "DlgClan_Possie_BtnClose", false, false,
     "game send ClanMemberNotify nOperation=0 vMembers[0]=501", nullptr, nullptr, 0, "DlgClan_Possie_BtnClose2",
     kFriendListAgain, 0, nullptr, 1},
    // The price of the potions dragged onto the stall (a modal window). The
    // stall window's own close ends the stall, in this row and the next
    // three. A stall window made anew is opened again with the bag's stall
    // button, as a player would.
    {"DlgStall_SetUniPrice", "open with a drag of the potions onto the stall", "DlgStallHost",
     "DlgStall_SetUniPrice_Btn", true, true, nullptr, nullptr, nullptr, 0, "DlgStall_SetUniPrice_Btn1", nullptr, 0,
     nullptr, 1},
    // The stall's style (a modal window). Here and in the next two rows the
    // stall window is not made anew: its goods are the stall's, and the
    // road's drag of the potions onto a new window would take the next
    // slot.
    {"DlgStallHost_Mode", "open with the stall's style button", "DlgStallHost", "DlgStallHost_Mode_BtnClose", false,
     true, nullptr, nullptr, nullptr, 0, "DlgStallHost_Mode_Btn1", nullptr, 0, nullptr, 0, false, true, false},
    // The stall's opening and its fee.
    {"DlgStallHost", "open the stall for business with its begin button", "DlgStallHost",
     "DlgMessageBox_Button_YES_OK", true, true, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, false,
     true, false},
    // The stall's closing: the stall window's own close ends the stall. A
    // close the peer took quietly leaves the stall open on the client's
    // side and its window hidden: the server tells it open again (the
    // walk's way back shows the window), and the walk again closes it.
    {"DlgStallHost", "close the stall with its close button", "DlgStallHost", "DlgMessageBox_Button_YES_OK", true,
     true, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, "game send NotifyShopState nState=1", 0, false, true,
     false},
    // The server's play-time notice (a modal window) the line brings; the
    // walk again opens the chat input and picks the wink first.
    {"DlgChat_Input", "say a line with the wink on the normal channel", nullptr, "DlgMessage_IDLink_BtnClose", false,
     false, "game send NotifyPlayedTime nCharId=501 nTimeInfo=0x01000E10 nTime=1", nullptr, nullptr, 3,
     "DlgMessage_IDLink_BtnLink"},
    // The sum deposited in the gang's bank: about the bank's 20 wen.
    {"DlgGangStorage", "deposit 50 wen with the deposit button and the money box", "DlgGangStorage",
     "DlgMoneyInputBox_BtnYesOk", true, false,
     "game send GuildStoreHouseHeaderNotify stHeader.nValue2=20 stHeader.nValue3=7 stHeader.stPairs[0].nValue=0xFFFFFFFF "
     "stHeader.stPairs[2].nValue=0xFFFFFFFF stHeader.stPairs[3].nValue=0xFFFFFFFF stHeader.stPairs[4].nValue=0xFFFFFFFF "
     "stHeader.stPairs[5].nValue=0xFFFFFFFF stHeader.stPairs[6].nValue=0xFFFFFFFF",
     nullptr, nullptr, 0, nullptr},
    // The gang battle's declaration: sent, it clears the enemy, which the
    // walk again chooses first.
    {"DlgGangBattle", "declare the battle for Sunday at 19 o'clock with its OK button", "DlgGangBattle",
     "DlgMessageBox_Button_YES_OK", true, false, nullptr, nullptr, nullptr, 2, nullptr},
    // The homing stone's first record set to this place. The window's
    // close tells the server. It is not made anew: its records are the
    // server's, sent only as the stone is used, and a new window would
    // stand over the stone in the bag.
    {"DlgTransport", "record the place in the first record with its record button", "DlgTransport",
     "DlgMessageBox_Button_YES_OK", true, true, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, false,
     true, false},
    // The hound dismissed from the portrait's pet menu: about the hound. A
    // portrait made anew shows the pet's plate when the hound comes: the
    // server takes it away and sends it again for the walk again.
    {"DlgPetShortcutBar", "close with the dismiss entry of the portrait's pet menu", "DlgChar_Head",
     "DlgMessageBox_Button_YES_OK", true, false, kHoundInfo, kHoundGone, kHoundInfo, 0, nullptr,
     kHoundGoneAndBack},
    // The system menu (a modal window): its return button is the other
    // answer that asks nothing.
    {"DlgSystem", "open again with the shortcut bar's system button", nullptr, "DlgSystem_BtnSystemSet", false, false,
     nullptr, nullptr, nullptr, 0, "DlgSystem_BtnReturn"},
    // The noble level's button asks whether to look at the noble page; the
    // server's noble level change brings the button back.
    {"DlgVip_MiniBtn", "open the noble page with its button and the box's OK button", "DlgVip_MiniBtn",
     "DlgMessageBox_Button_YES_OK", false, false, nullptr, nullptr, nullptr, 0, nullptr,
     "game send NobleLevelChangeNotify nOldLevel=0 nNewLevel=1"},
    // Signing up for the Wolf Den, and leaving its queue. The queue is the
    // window's own: one made anew is walked to from the sign-up.
    {"DlgInstanceTeam", "sign up for the Wolf Den in the mini map's instance menu", "DlgInstanceTeam",
     "DlgMessageBox_Button_YES_OK", true, false, nullptr, nullptr, nullptr, 0, nullptr},
    {"DlgInstanceTeam", "leave the queue with its close button and the box's OK", "DlgInstanceTeam",
     "DlgMessageBox_Button_YES_OK", true, false, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 4},
    // Leaving the arena's queue.
    {"DlgPVPWait", "leave the queue with its quit button and the box's OK", "DlgPVPWait",
     "DlgMessageBox_Button_YES_OK", true, false, nullptr, nullptr, nullptr, 0, nullptr},
    // The talisman mixes' question: about the two talismans on the cards.
    // The mixing window is not hidden: its hiding gives the cards back. One
    // made anew is walked to from the cards' drags (and the spell tab).
    {"DlgTrumpSynthesize_InnateCheck", "shows the innate synthesis' result after the mix button and Yes",
     "DlgTrumpSynthesize", "DlgMessageBox_Button_YES_OK", true, false,
     "game send TrumpDetailMessage nContainer=2 nSlot=8 stInfo.nOwnerId=501 stInfo.nLevel=50 "
     "stInfo.szKey=\"talisman-0002\"",
     nullptr, nullptr, 0, nullptr, nullptr, 300, "game send TrumpMixResponse nResult=1", 2, false, false},
    {"DlgTrumpSynthesize_SpellCheck", "shows the spell synthesis' result after the mix button and Yes",
     "DlgTrumpSynthesize", "DlgMessageBox_Button_YES_OK", true, false,
     "game send TrumpDetailMessage nContainer=2 nSlot=8 stInfo.nOwnerId=501 stInfo.nLevel=50 "
     "stInfo.szKey=\"talisman-0002\"",
     nullptr, nullptr, 0, nullptr, nullptr, 300, "game send TrumpMixResponse nResult=1", 3, false, false},
    {"DlgSystem", "open with the shortcut bar's system button", nullptr, "DlgSystem_BtnSystemSet", false, false,
     nullptr, nullptr, nullptr, 0, "DlgSystem_BtnReturn", nullptr, 0, nullptr, 0, true},
    {"DlgSystem", "open with the Escape key", nullptr, "DlgSystem_BtnChooseChar", false, false, nullptr, nullptr,
     nullptr, 0, "DlgSystem_BtnReturn", nullptr, 0, nullptr, 0, true},
    // The logout's countdown: the road's own answer waits it out and leaves
    // the world, which comes last. Its cancel button is played; the walk
    // again opens the system menu and the quit summary first.
    {"DlgQuit_Common", "go on with the logout", "DlgQuit_Common", nullptr, false, false, nullptr, nullptr, nullptr, 2,
     "TickMessageBox_Cancel"},
};

const BoxStormRow* FindRow(const std::string& window, const std::string& action)
{
    for (const BoxStormRow& row : kRows)
        if (window == row.szWindow && action == row.szAction)
            return &row;
    return nullptr;
}

const char* DisturbanceName(CClientBoxStorm::EDisturbance disturbance)
{
    using D = CClientBoxStorm::EDisturbance;
    switch (disturbance) {
    case D::None: return "none";
    case D::BagResize: return "bag resize";
    case D::EquipmentResize: return "equipment resize";
    case D::Refresh: return "refresh";
    case D::Erase: return "erase";
    case D::OpenerHidden: return "opener hidden";
    case D::OpenerDestroyed: return "opener destroyed";
    case D::SecondBox: return "second box";
    case D::Logout: return "logout";
    case D::Kick: return "kick";
    }
    return "?";
}

std::vector<std::string> Split(const char* text, char separator)
{
    std::vector<std::string> out;
    if (!text)
        return out;
    std::string part;
    for (const char* p = text;; ++p) {
        if (*p == separator || *p == '\0') {
            if (!part.empty())
                out.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part.push_back(*p);
        }
    }
    return out;
}

CHUDButton* FindButton(CHUDWindow* box, const std::string& name)
{
    for (CHUDButton* button : FindBoxButtons(box))
        if (button->GetWindowName() == name)
            return button;
    return nullptr;
}

// The world screen's row of the window (its layout is named after it).
const WorldDialogRow* FindDialogRow(const std::string& name)
{
    const std::string layout = name + ".xml";
    for (const WorldDialogRow& row : kWorldDialogRows)
        if (layout == row.szLayout)
            return &row;
    return nullptr;
}

} // namespace

CClientBoxStorm::CClientBoxStorm() = default;

CClientBoxStorm::~CClientBoxStorm() = default;

bool CClientBoxStorm::Peer(CClientWorldRoad& road, const std::string& command)
{
    if (!g_pLTClient)
        return false;
    g_pLTClient->RunConsoleCommand((std::string(kPeerAnswer) + " none").c_str());
    if (g_pLTClient->RunConsoleCommand((std::string(kPeerCommand) + " " + command).c_str()) != LT_OK) {
        Fail(road, "the host offers no protocol peer (" + std::string(kPeerCommand) + ")");
        return false;
    }
    HCONSOLEVAR answer = g_pLTClient->FindConsoleVariable(kPeerAnswer);
    const char* text = answer ? g_pLTClient->GetConsoleVariableString(answer) : nullptr;
    return text && std::strcmp(text, "ok") == 0;
}

bool CClientBoxStorm::PeerLines(CClientWorldRoad& road, const char* commands)
{
    for (const std::string& command : Split(commands, '\n'))
        if (!Peer(road, command))
            return Fail(road, m_Box.strKey + ": the peer refused \"" + command + "\"");
    return true;
}

bool CClientBoxStorm::Fail(CClientWorldRoad& road, const std::string& why)
{
    road.FailWith("box storm: failed: " + why);
    m_eState = EState::Watch;
    return true;
}

void CClientBoxStorm::OnStepStart(CClientWorldRoad& road)
{
    const std::string mark = "mark s" + std::to_string(road.GetStepIndex());
    if (!Peer(road, mark))
        Fail(road, "the peer refused \"" + mark + "\"");
}

std::string CClientBoxStorm::KeyOf(CClientWorldRoad& road, CHUDWindow* box) const
{
    const CClientWorldRoad::SStep& step = road.GetStep(road.GetStepIndex());
    return std::to_string(road.GetStepIndex() + 1) + " " + step.strWindow + ": " + step.strAction + ": " +
           box->GetWindowName();
}

bool CClientBoxStorm::BoxUp() const
{
    return m_pBoxWatch && m_pBoxWatch->Alive() && m_pBox->IsVisible();
}

bool CClientBoxStorm::Confirms(const SPass& pass) const
{
    if (!pass.strButton.empty())
        return false;
    switch (pass.eDisturbance) {
    case EDisturbance::None:
    case EDisturbance::BagResize:
    case EDisturbance::EquipmentResize:
    case EDisturbance::Refresh:
    case EDisturbance::SecondBox:
        return true;
    default:
        return false;
    }
}

CHUDWindow* CClientBoxStorm::Opener() const
{
    return m_Box.pRow && m_Box.pRow->szOpener ? Dlg(m_Box.pRow->szOpener) : nullptr;
}

void CClientBoxStorm::Note(const std::string& what)
{
    if (!m_strOutcome.empty())
        m_strOutcome += "; ";
    m_strOutcome += what;
}

// What the storm waits on, for a failure line: its state and the box
// that shows, with its buttons.
std::string CClientBoxStorm::Describe() const
{
    static const char* const kStates[] = {"watching", "disturbing", "waiting for the road's answer", "settling",
                                          "walking back to the box", "on the way back into the world"};
    std::string out = kStates[size_t(m_eState)];
    if (CHUDWindow* box = FindNewestBox()) {
        out += "; " + box->GetWindowName() + " shows";
        std::string buttons;
        for (CHUDButton* button : FindBoxButtons(box))
            buttons += (buttons.empty() ? "" : ", ") + button->GetWindowName() +
                       (RoadInput::Reaches(button) ? "" : " (out of reach)");
        out += buttons.empty() ? " without a button" : " with " + buttons;
    }
    return out;
}

bool CClientBoxStorm::Tick(CClientWorldRoad& road)
{
    // The watchdog: a pass that moves on neither its state nor the road's
    // step for this many ticks is stuck (a road's step fails on its own
    // before, after its own time).
    if (m_eState == EState::Watch) {
        m_nStuck = 0;
    } else {
        const size_t place = road.GetStepIndex() * 16 + size_t(m_eState);
        if (place != m_nStuckPlace || m_nPasses != m_nStuckPasses) {
            m_nStuckPlace = place;
            m_nStuckPasses = m_nPasses;
            m_nStuck = 0;
        } else if (++m_nStuck > kStuckTicks) {
            return Fail(road, m_Box.strKey + ": pass " + std::to_string(m_Box.nPass + 1) + " stuck for " +
                                  std::to_string(kStuckTicks) + " ticks, " + Describe());
        }
    }
    switch (m_eState) {
    case EState::Watch: {
        // The box handed to the road stays the road's while it shows (a
        // window shown modally again later is a box again).
        if (m_pReleased && (!m_pReleasedWatch->Alive() || !m_pReleased->IsVisible())) {
            m_pReleased = nullptr;
            m_pReleasedWatch.reset();
        }
        CHUDWindow* box = FindNewestBox();
        if (!box || road.GetStepIndex() >= road.GetStepCount())
            return false;
        if (m_Done.count(KeyOf(road, box)) || box == m_pReleased)
            return false;
        // Past the boxes the storm was asked to play the road answers them.
        if (const uint32_t limit = BoxLimit(); limit != 0 && m_Done.size() >= limit)
            return false;
        Begin(road, box);
        return m_eState != EState::Watch;
    }
    case EState::Disturb:
        return Disturb(road);
    case EState::RoadAnswers:
        if (!BoxUp()) {
            m_eState = EState::Settle;
            m_nWait = SettleTicks();
            return true;
        }
        if (road.GetStepIndex() > m_Box.nStep + kAnswerSteps)
            return Fail(road, m_Box.strKey + ": the road walked on and the box stayed");
        return false;
    case EState::Settle:
        return Settle(road);
    case EState::Return:
        return Replay(road);
    case EState::Reach: {
        // The same box, come again; one the server sends may come a step
        // later than the first time (the step's own answer came first).
        CHUDWindow* box = FindNewestBox();
        if (box && box->GetWindowName() == m_Box.strBoxName && road.GetStepIndex() >= m_Box.nStep &&
            road.GetStepIndex() <= m_Box.nStep + kAnswerSteps) {
            if (m_Box.nPass < m_Box.passes.size())
                return StartPass(road, box);
            // Every pass played: the road answers it its own way (a modal
            // window, perhaps, in a later step).
            m_Done.insert(m_Box.strKey);
            m_eState = EState::Watch;
            m_pBoxWatch.reset();
            m_pBox = nullptr;
            m_pReleased = box;
            m_pReleasedWatch = std::make_unique<CHUDSourceWatch>(box);
            return false;
        }
        if (road.GetStepIndex() > m_Box.nStep + kAnswerSteps)
            return Fail(road, m_Box.strKey + ": the box did not come again after the pass");
        return false;
    }
    }
    return false;
}

void CClientBoxStorm::Begin(CClientWorldRoad& road, CHUDWindow* box)
{
    m_Box = SBox{};
    m_Box.strKey = KeyOf(road, box);
    m_Box.strBoxName = box->GetWindowName();
    m_Box.nStep = road.GetStepIndex();
    const CClientWorldRoad::SStep& step = road.GetStep(m_Box.nStep);
    m_Box.pRow = FindRow(step.strWindow, step.strAction);
    if (!m_Box.pRow) {
        m_Unlisted.push_back(m_Box.strKey);
        Say("box storm: " + m_Box.strKey + ": no row in the storm's table");
    }
    std::vector<EDisturbance> kinds = {EDisturbance::None, EDisturbance::BagResize, EDisturbance::EquipmentResize};
    const BoxStormRow* row = m_Box.pRow;
    if (row && row->szRefresh)
        kinds.push_back(EDisturbance::Refresh);
    if (row && row->szErase)
        kinds.push_back(EDisturbance::Erase);
    CHUDWindow* opener = row && row->szOpener ? Dlg(row->szOpener) : nullptr;
    if (row && row->szOpener) {
        // Hiding an opener that does not show changes nothing.
        if (opener && opener->IsVisible() && row->bHide)
            kinds.push_back(EDisturbance::OpenerHidden);
        if (row->bRemake)
            kinds.push_back(EDisturbance::OpenerDestroyed);
    }
    // The second box is a modal window of its own: over itself it would
    // be the same box cancelled and shown again.
    if (m_Box.strBoxName != kSecondBox)
        kinds.push_back(EDisturbance::SecondBox);
    // The world's exit comes last: its passes walk back into the world. The
    // kick first: the client keeps the world's data over a kick and a new
    // login (the quest comes again as an update, and the quest tracker,
    // emptied, does not take it up); the logout after it releases them.
    const std::vector<EDisturbance> exits = {EDisturbance::Kick, EDisturbance::Logout};
    // The other buttons: those the row names, or every one of the box but
    // the road's own.
    std::vector<std::string> others;
    if (row && row->szOthers)
        others = Split(row->szOthers, '|');
    else if (row)
        for (CHUDButton* button : FindBoxButtons(box))
            if (!row->szConfirm || button->GetWindowName() != row->szConfirm)
                others.push_back(button->GetWindowName());
    for (EDisturbance kind : kinds) {
        if (kind == EDisturbance::Logout || kind == EDisturbance::Kick)
            continue;
        SPass confirm{kind, std::string()};
        // Without a row the storm does not know the confirming button: only
        // the road's own answer; a row without one plays only the others.
        if (row ? row->szConfirm != nullptr : Confirms(confirm))
            m_Box.passes.push_back(confirm);
        for (const std::string& button : others)
            m_Box.passes.push_back({kind, button});
    }
    // No button after the world's exit: the box is gone with the world.
    if (row && row->bExit)
        for (EDisturbance kind : exits)
            m_Box.passes.push_back({kind, std::string()});
    Say("box storm: " + m_Box.strKey + ": " + std::to_string(m_Box.passes.size()) + " passes");
    // The target and the world screen's windows as the road brought them to
    // the box the first time (the box and other boxes aside), for the way
    // back after the world's exit: a pass may lose some of them (a window
    // the world's exit closed), and the road after the box needs them.
    m_nTarget = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    if (DlgChatInput* input = ChatInput()) {
        m_nChatChannel = input->GetChannelFlag();
        m_bChatCollapsed = input->IsCollapsed();
    }
    m_bWalking = false;
    if (CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr) {
        const CMoveState* move = player->GetMoveState();
        m_bWalking = move && !move->IsIdle() && player->GetCurrentMoveType() == CPlayerController::kMoveToTarget;
        if (m_bWalking)
            m_WalkTo = move->m_Destination;
    }
    m_Shown.clear();
    m_ShownOrder.clear();
    if (CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld))
        for (CHUDWindow* window : world->GetTopWindows())
            if (window->IsVisible() && window != box && !world->IsModal(window) &&
                !dynamic_cast<TKyvMessageBox*>(window) && !dynamic_cast<CHUDMessageBox*>(window)) {
                m_Shown.insert(window->GetWindowName());
                m_ShownOrder.push_back({window->GetWindowName(), window->GetPos()});
            }
    StartPass(road, box);
}

bool CClientBoxStorm::StartPass(CClientWorldRoad& road, CHUDWindow* box)
{
    m_pBox = box;
    m_pBoxWatch = std::make_unique<CHUDSourceWatch>(box);
    m_strOutcome.clear();
    m_bRoadAnswered = false;
    m_bRestored = false;
    m_bClosedAgain = false;
    m_nSecondBox = 0;
    m_nPrelude = 0;
    m_bTargetLetGo = false;
    const SPass& pass = m_Box.passes[m_Box.nPass];
    ++m_nPasses;
    // No request of the road may come before the player confirms (nor
    // after an answer that confirms nothing); the requests the disturbance
    // itself brings (a window that closes tells the server) pass.
    // The opener's own close may end what the box asks about (a stall's
    // window ends the stall): what its hiding sends passes, taken by no
    // expectation, and the hold begins once it took effect.
    const bool openerGoes =
        pass.eDisturbance == EDisturbance::OpenerHidden || pass.eDisturbance == EDisturbance::OpenerDestroyed;
    m_bHoldLater = openerGoes && m_Box.pRow && m_Box.pRow->bHideAsks;
    CHUDWindow* opener = Opener();
    m_bOpenerShown = opener && opener->IsVisible();
    if (m_bOpenerShown)
        m_OpenerPlace = opener->GetPos();
    m_bLeaving = false;
    if (!Peer(road, "mark press") || !Peer(road, "loose on") || !Peer(road, m_bHoldLater ? "ignore on" : "hold on"))
        return Fail(road, m_Box.strKey + ": the peer refused the pass's modes");
    m_eState = EState::Disturb;
    m_nWait = -1;
    return Disturb(road);
}

bool CClientBoxStorm::Disturb(CClientWorldRoad& road)
{
    if (m_nPrelude > 0) {
        if (--m_nPrelude == 0 && (!Peer(road, "ignore off") || !Peer(road, "hold on")))
            return Fail(road, m_Box.strKey + ": the peer refused the pass's modes");
        return true;
    }
    if (m_nWait >= 0) {
        // The second box: the server's play-time notice, a modal window,
        // over the box played; its close button answers it first.
        if (m_nSecondBox == 1) {
            // Found by its name: a box the toolkit does not bring to the
            // front may stand behind the box played.
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            CHUDWindow* second = screen ? screen->FindTopWindowByName(kSecondBox) : nullptr;
            if (second && second != m_pBox && second->IsVisible() && screen->IsModal(second)) {
                if (CHUDButton* close = FindButton(second, kSecondBoxClose)) {
                    // A box opened and shown takes the mouse before a
                    // modal one: the second box is closed after the
                    // answer then, as a player must.
                    if (RoadInput::Reaches(close)) {
                        RoadInput::Click(close);
                        m_nSecondBox = 2;
                    } else {
                        Note("the second box stands behind it");
                        m_nSecondBox = 3;
                    }
                    m_nWait = kDisturbTicks;
                }
                return true;
            }
            if (--m_nWait > 0)
                return true;
            Note("the second box did not come");
            m_nSecondBox = 2;
        }
        if (m_bLeaving) {
            if (InWorld()) {
                if (--m_nWait > 0)
                    return true;
                return Fail(road, m_Box.strKey + ": the world's exit did not take the player out of the world");
            }
            m_bLeaving = false;
            m_nWait = kDisturbTicks;
        }
        if (--m_nWait > 0)
            return true;
        if (m_bHoldLater && (!Peer(road, "ignore off") || !Peer(road, "hold on")))
            return Fail(road, m_Box.strKey + ": the peer refused the pass's modes");
        return Answer(road);
    }
    const SPass& pass = m_Box.passes[m_Box.nPass];
    m_nWait = kDisturbTicks;
    switch (pass.eDisturbance) {
    case EDisturbance::None:
        break;
    case EDisturbance::BagResize:
    case EDisturbance::EquipmentResize: {
        const uint32_t container = pass.eDisturbance == EDisturbance::BagResize ? CItemDAO::kContainerBag
                                                                                 : CItemDAO::kContainerEquip;
        m_nOriginalSlots = g_pItemDAO ? uint32_t(g_pItemDAO->GetContainer(container).size()) : 0;
        if (!PeerLines(road, ("game send CharSlotsMaxNotify nContainer=" + std::to_string(container) +
                              " nSlotCount=" + std::to_string(m_nOriginalSlots * 2 + 8) + " nValue=0")
                                 .c_str()))
            return true;
        break;
    }
    case EDisturbance::Refresh:
        if (!PeerLines(road, m_Box.pRow->szRefresh))
            return true;
        break;
    case EDisturbance::Erase:
        if (!PeerLines(road, m_Box.pRow->szErase))
            return true;
        break;
    case EDisturbance::OpenerHidden:
        if (CHUDWindow* opener = Opener())
            opener->Show(false);
        break;
    case EDisturbance::OpenerDestroyed:
        if (CHUDWindow* opener = Opener())
            if (CHUDScreen* screen = opener->GetScreen())
                screen->RemoveWindow(opener, true);
        break;
    case EDisturbance::SecondBox:
        if (!PeerLines(road, kSecondBoxCommand))
            return true;
        m_nSecondBox = 1;
        m_nWait = kSecondBoxTicks;
        break;
    case EDisturbance::Logout:
    case EDisturbance::Kick:
        // The world's exit lets the target go, and tells the server: let go
        // first, the peer ignoring it, so that the held peer sees only what
        // the box's caller sends as the world goes.
        if (!m_bTargetLetGo && g_pMiscSpec && g_pMiscSpec->GetSelectedTargetId() != 0) {
            m_bTargetLetGo = true;
            if (!Peer(road, "ignore on"))
                return Fail(road, m_Box.strKey + ": the peer refused the pass's modes");
            CShellRequest(INLMSG_C2D_REQUEST_SELECTTARGET).U64(0).ToServer(0);
            m_nPrelude = kDisturbTicks;
            m_nWait = -1;
            return true;
        }
        if (!PeerLines(road, pass.eDisturbance == EDisturbance::Logout ? kLogoutCommands : kKickCommand))
            return true;
        m_bLeaving = true;
        m_nWait = kExitTicks;
        break;
    }
    return true;
}

bool CClientBoxStorm::Answer(CClientWorldRoad& road)
{
    const SPass& pass = m_Box.passes[m_Box.nPass];
    if (!BoxUp()) {
        Note(IsExit(pass) ? "the box went with the world" : "the box closed under it");
    } else if (Confirms(pass)) {
        // The road answers it its own way (it types what the box asks
        // for); its request is checked and left unanswered, so that the
        // box comes again.
        if (!Peer(road, "hold off") || !Peer(road, "quiet on"))
            return Fail(road, m_Box.strKey + ": the peer refused the pass's modes");
        Note("answered by the road");
        m_bRoadAnswered = true;
        m_eState = EState::RoadAnswers;
        return false;
    } else {
        const std::string name = pass.strButton.empty() ? m_Box.pRow->szConfirm : pass.strButton;
        // A box that does not block stays on the screen when its window is
        // hidden, its question whole: its confirming button, pressed, is
        // the player's yes, and its request may go out (taken quietly).
        CHUDScreen* screen = m_pBox->GetScreen();
        if (pass.eDisturbance == EDisturbance::OpenerHidden && pass.strButton.empty() &&
            dynamic_cast<TKyvMessageBox*>(m_pBox) && screen && !screen->IsModal(m_pBox)) {
            if (!Peer(road, "hold off") || !Peer(road, "quiet on"))
                return Fail(road, m_Box.strKey + ": the peer refused the pass's modes");
            Note("the box stayed without its window");
        }
        CHUDButton* button = FindButton(m_pBox, name);
        if (button && RoadInput::Reaches(button)) {
            Note("pressed " + name);
            RoadInput::Click(button);
        } else {
            Note("no " + name + " to press");
        }
    }
    m_eState = EState::Settle;
    m_nWait = SettleTicks();
    return true;
}

bool CClientBoxStorm::IsExit(const SPass& pass)
{
    return pass.eDisturbance == EDisturbance::Logout || pass.eDisturbance == EDisturbance::Kick;
}

bool CClientBoxStorm::InWorld()
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr;
    return screen && screen->GetKey() == kScreenWorld;
}

size_t CClientBoxStorm::SceneStep(const SPass& pass) const
{
    const bool fresh = IsExit(pass) || pass.eDisturbance == EDisturbance::OpenerDestroyed;
    const BoxStormRow* row = m_Box.pRow;
    const size_t back = !row ? 0 : fresh && row->nFreshBack > 0 ? size_t(row->nFreshBack) : size_t(row->nBack);
    return m_Box.nStep >= back ? m_Box.nStep - back : 0;
}

// After the world's exit: the peer expects the login again (and the road
// from the scene on), the player goes back to the login screen and walks
// in; the storm waits for him in the world.
bool CClientBoxStorm::GoBack(CClientWorldRoad& road, const SPass& pass)
{
    if (!Peer(road, "rearm login s0"))
        return Fail(road, m_Box.strKey + ": the peer cannot take the login again");
    // The kick took the player to the login screen; the logout to the
    // character selection, from which he goes there too.
    if (pass.eDisturbance == EDisturbance::Logout)
        CShellRequest(INLMSG_RETURN_TO_LOGIN).ToServer(0);
    m_pBoxWatch.reset();
    m_pBox = nullptr;
    m_eState = EState::Return;
    m_nWait = 0;
    m_bWalkedAgain = false;
    if (!g_pLTClient || g_pLTClient->RunConsoleCommand(kAgainCommand) != LT_OK)
        return Fail(road, "the host offers no way back into the world (" + std::string(kAgainCommand) + ")");
    return true;
}

// Back in the world: the server's side of the road up to the scene comes
// again at once; the boxes it brings are answered with the button that
// asks nothing, and the world screen's windows are shown as they were.
bool CClientBoxStorm::Replay(CClientWorldRoad& road)
{
    if (m_nWait == 0) {
        CClientLoginRoad* login = CClientLoginRoad::GetInstance();
        if (!login || !login->IsBackInWorld())
            return true;
        const std::string scene = "s" + std::to_string(SceneStep(m_Box.passes[m_Box.nPass - 1]));
        if (!Peer(road, "ignore on") || !Peer(road, "replay s0 " + scene))
            return Fail(road, m_Box.strKey + ": the peer cannot send the road again");
        m_nWait = 1;
        return true;
    }
    if (CHUDWindow* box = FindNewestBox()) {
        // The mouse goes to a dialog opened and shown before it goes to a
        // modal box: a window the server's side brought back that the
        // player had closed on the road (it holds the whole input) is
        // closed first, as he closed it; an opened box is answered first.
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        CHUDWindow* opened = screen ? screen->GetOpenedDialog() : nullptr;
        if (opened && opened != box) {
            if (dynamic_cast<TKyvMessageBox*>(opened) || dynamic_cast<CHUDMessageBox*>(opened)) {
                box = opened;
            } else if (auto* dialog = dynamic_cast<CHUDDialog*>(opened)) {
                dialog->Close();
                m_nWait = 1;
                return true;
            }
        }
        CHUDButton* answer = nullptr;
        for (CHUDButton* button : FindBoxButtons(box)) {
            const std::string& name = button->GetWindowName();
            if (!answer || name.find("Cancel") != std::string::npos || name.find("_NO") != std::string::npos ||
                name.find("Close") != std::string::npos)
                answer = button;
        }
        if (answer && RoadInput::Reaches(answer))
            RoadInput::Click(answer);
        m_nWait = 1;
        return true;
    }
    if (++m_nWait < kReplayTicks)
        return true;
    // The target chosen at the box is chosen again (the client's own
    // state, which no server message brings).
    if (m_nTarget != 0 && g_pMiscSpec && g_pMiscSpec->GetSelectedTargetId() != m_nTarget) {
        CShellRequest(INLMSG_C2D_REQUEST_SELECTTARGET).U64(m_nTarget).ToServer(0);
        m_nWait = 1;
        return true;
    }
    // The player walking at the box sets out again the way a click on the
    // map sets him out (the client's own doing: the server only takes the
    // walk); standing still, he would not tell the server that he stops
    // where the road after the box expects it.
    if (m_bWalking && !m_bWalkedAgain) {
        m_bWalkedAgain = true;
        CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
        const CMoveState* move = player ? player->GetMoveState() : nullptr;
        if (move && move->IsIdle()) {
            CPlayerController::GetInstance()->MoveTo(0, m_WalkTo, 0);
            m_nWait = 1;
            return true;
        }
    }
    // The chat channel the player picked on the road.
    if (DlgChatInput* input = ChatInput(); input && m_nChatChannel != 0 && input->GetChannelFlag() != m_nChatChannel) {
        input->SelectChannelByFlag(m_nChatChannel);
        input->SetCollapsed(m_bChatCollapsed);
        m_nWait = 1;
        return true;
    }
    // The windows as they were at the box, shown or hidden, where they
    // stood and one before the other as they stood (what the player's
    // clicks gave them). A window hidden tells the server so: the peer
    // still ignores what comes until those requests are through.
    if (m_nWait == kReplayTicks) {
        RestoreWindows();
        return true;
    }
    if (m_nWait < kReplayTicks + 2 * kPassSettleTicks)
        return true;
    const size_t scene = SceneStep(m_Box.passes[m_Box.nPass - 1]);
    if (!Peer(road, "ignore off") || !Peer(road, "goto s" + std::to_string(scene)))
        return Fail(road, m_Box.strKey + ": the peer refused the walk again");
    road.RestartAt(scene);
    m_eState = EState::Reach;
    return true;
}

void CClientBoxStorm::RestoreWindows()
{
    if (CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld)) {
        const std::vector<CHUDWindow*> windows = world->GetTopWindows();
        for (CHUDWindow* window : windows) {
            const bool shown = m_Shown.count(window->GetWindowName()) != 0;
            if (window->IsVisible() != shown && !dynamic_cast<TKyvMessageBox*>(window) &&
                !dynamic_cast<CHUDMessageBox*>(window))
                window->Show(shown);
        }
        for (const auto& [name, place] : m_ShownOrder)
            if (CHUDWindow* window = world->FindTopWindowByName(name.c_str())) {
                window->SetPos(place);
                world->MoveToFront(window);
            }
    }
}

int32_t CClientBoxStorm::SettleTicks() const
{
    return m_Box.pRow && m_Box.pRow->nSettle > 0 ? m_Box.pRow->nSettle : kPassSettleTicks;
}

bool CClientBoxStorm::Settle(CClientWorldRoad& road)
{
    const SPass& pass = m_Box.passes[m_Box.nPass];
    // The second box that stood behind the box answered: closed now.
    if (m_nSecondBox == 3) {
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        CHUDWindow* second = screen ? screen->FindTopWindowByName(kSecondBox) : nullptr;
        CHUDButton* close = second && second->IsVisible() ? FindButton(second, kSecondBoxClose) : nullptr;
        if (!close) {
            m_nSecondBox = 2;
        } else if (RoadInput::Reaches(close)) {
            Note("closed the second box");
            RoadInput::Click(close);
            m_nSecondBox = 2;
            return true;
        }
    }
    // A confirmed answer's request is awaited; any other answer is given
    // the time such a request may take.
    const bool awaited = m_bRoadAnswered && m_Box.pRow && m_Box.pRow->bAsks;
    if (--m_nWait > 0 && !(awaited && Peer(road, "since press")))
        return true;
    if (!m_bRestored) {
        // The road's confirming button, pressed without what the road types
        // first (a price), may leave the box asking: another of its buttons
        // must close it then.
        if (BoxUp() && !m_bRoadAnswered && !m_bClosedAgain && pass.strButton.empty()) {
            m_bClosedAgain = true;
            for (CHUDButton* button : FindBoxButtons(m_pBox)) {
                const std::string& name = button->GetWindowName();
                if (m_Box.pRow && m_Box.pRow->szConfirm && name == m_Box.pRow->szConfirm)
                    continue;
                if (RoadInput::Reaches(button)) {
                    Note("the box stayed; pressed " + name);
                    RoadInput::Click(button);
                    m_nWait = SettleTicks();
                    return true;
                }
            }
        }
        if (BoxUp())
            return Fail(road, m_Box.strKey + ": " + DisturbanceName(pass.eDisturbance) + ": the box stayed up");
        if (awaited && !Peer(road, "since press"))
            return Fail(road, m_Box.strKey + ": " + DisturbanceName(pass.eDisturbance) +
                                  ": the confirmed request did not go out (" + m_strOutcome + ")");
        m_bRestoreActed = false;
        if (m_bRoadAnswered && m_Box.pRow && m_Box.pRow->szRefused) {
            if (!PeerLines(road, m_Box.pRow->szRefused))
                return true;
            m_bRestoreActed = true;
        }
        // What the disturbance took is put back, still under the pass's
        // modes: an answer that waited for its window to show again sends
        // its request now. With nothing put back, nothing more can come.
        if (!Restore(road))
            return true;
        m_bRestored = true;
        m_nWait = m_bRestoreActed ? SettleTicks() : 1;
        return true;
    }
    if (!Peer(road, "hold off") || !Peer(road, "quiet off") || !Peer(road, "loose off"))
        return Fail(road, m_Box.strKey + ": the peer refused to end the pass");
    Say("box storm: " + m_Box.strKey + ": " + DisturbanceName(pass.eDisturbance) +
        (pass.strButton.empty() ? std::string() : ", " + pass.strButton) + ": " + m_strOutcome);
    ++m_Box.nPass;
    const size_t scene = SceneStep(pass);
    if (!Peer(road, "goto s" + std::to_string(scene)))
        return Fail(road, m_Box.strKey + ": the peer has no mark of step " + std::to_string(scene));
    if (IsExit(pass))
        return GoBack(road, pass);
    if (m_Box.pRow && m_Box.pRow->szAgain && !PeerLines(road, m_Box.pRow->szAgain))
        return true;
    road.RestartAt(scene);
    m_eState = EState::Reach;
    m_pBoxWatch.reset();
    m_pBox = nullptr;
    return true;
}

bool CClientBoxStorm::Restore(CClientWorldRoad& road)
{
    const SPass& pass = m_Box.passes[m_Box.nPass];
    CHUDScreen* remade = nullptr; // the opener's screen, when it was made anew
    switch (pass.eDisturbance) {
    case EDisturbance::BagResize:
    case EDisturbance::EquipmentResize: {
        const uint32_t container = pass.eDisturbance == EDisturbance::BagResize ? CItemDAO::kContainerBag
                                                                                 : CItemDAO::kContainerEquip;
        if (!PeerLines(road, ("game send CharSlotsMaxNotify nContainer=" + std::to_string(container) +
                              " nSlotCount=" + std::to_string(m_nOriginalSlots) + " nValue=0")
                                 .c_str()))
            return false;
        m_bRestoreActed = true;
        break;
    }
    case EDisturbance::Erase:
        if (!PeerLines(road, m_Box.pRow->szRestore))
            return false;
        m_bRestoreActed = true;
        break;
    case EDisturbance::OpenerHidden:
        break;
    case EDisturbance::OpenerDestroyed:
        if (!Opener()) {
            const WorldDialogRow* row = FindDialogRow(m_Box.pRow->szOpener);
            CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
            if (!row || !screen || !row->pLoad(row->szLayout, screen)) {
                Fail(road, m_Box.strKey + ": the opener cannot be made anew");
                return false;
            }
            remade = screen;
            m_bRestoreActed = true;
        }
        break;
    default:
        break;
    }
    // The opener shows again for the walk back to the box (the pass may
    // have closed it: a hiding, or an answer that closes it); after the
    // world's exit the way back shows it.
    CHUDWindow* opener = Opener();
    if (opener && m_bOpenerShown && !opener->IsVisible() && InWorld()) {
        opener->Show(true);
        m_bRestoreActed = true;
    }
    // One made anew stands where the old one stood, in front (the place the
    // player gave it), once its showing has placed it its own way.
    if (remade && opener && m_bOpenerShown) {
        opener->SetPos(m_OpenerPlace);
        remade->MoveToFront(opener);
    }
    return true;
}

uint32_t CClientBoxStorm::BoxLimit()
{
    HCONSOLEVAR limit = g_pLTClient ? g_pLTClient->FindConsoleVariable("BoxStormBoxes") : nullptr;
    const float value = limit ? g_pLTClient->GetConsoleVariableFloat(limit) : 0.0f;
    return value >= 1.0f && value < 1000000.0f ? uint32_t(value) : 0u;
}

bool CClientBoxStorm::Report()
{
    Say("box storm: " + std::to_string(m_Done.size()) + " distinct boxes reached, " + std::to_string(m_nPasses) +
        " passes");
    if (m_Unlisted.empty())
        return true;
    std::string list;
    for (const std::string& key : m_Unlisted)
        list += (list.empty() ? "" : "; ") + key;
    Say("box storm: failed: boxes without a row of the storm's table: " + list);
    return false;
}
