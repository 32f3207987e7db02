/*
 * Turns invitation messages into an automatic reply or a pop-up. OnEvent decodes the message and
 * passes it to HandleInvite, which tries the automatic answers in a fixed order and otherwise
 * fetches, fills, shows and restacks a pop-up. A response goes through HandleResponse, where the
 * result decides both the system message and whether the pop-up closes. Closed pop-ups are only
 * hidden and stay in m_vecPopups for reuse until logout. The world screen owns the windows; the
 * list holds plain pointers.
 */
#include "InviteMgr.h"

#include <algorithm>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgInvite.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvSystem.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TeamManage.h"
#include "WindowHook.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kInviteScreenWorld = 2;
constexpr uint32_t kInviteBlacklist = 1;
// Text fields of an invitation are read into buffers of this size.
constexpr uint32_t kInviteTextBuffer = 256;
// Init and the destructor both walk this list, so an event added here is registered and
// unregistered together. It also needs a case in OnEvent.
const uint32_t kInviteMgrEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_GS2C_INVITE_ME,
                                     INLMSG_GS2C_INVITE_RESPONSE};

// Size and Tell count bits. The first comparison keeps the subtraction from wrapping when the read
// position is already past the end.
bool InviteHasBits(IMessageReader* reader, uint32_t bits)
{
    return reader && reader->Size() >= reader->Tell() && reader->Size() - reader->Tell() >= bits;
}

// This set is wider than the types 2 and 61 that the player's options cover: 71 and 101 are
// accepted at once only by a leader with free joining open.
bool IsTeamJoinType(int32_t type)
{
    return type == 2 || type == 61 || type == 71 || type == 101;
}

// The text of a string handle in the message; the handle is freed.
std::string ReadHandleText(IMessageReader* reader)
{
    HSTRING handle = reader->ReadStringHandle();
    std::string text;
    if (handle && g_pLTClient) {
        // The characters are copied into the string before the handle is freed, as the pointer is
        // of no use afterwards.
        if (const char* data = g_pLTClient->GetStringData(handle))
            text = data;
        g_pLTClient->FreeString(handle);
    }
    return text;
}

std::string ReadBoundedText(IMessageReader* reader)
{
    // The buffer starts zeroed and strnlen stops at its size, so a text that fills it without a
    // terminator still gives at most 256 characters.
    char buffer[kInviteTextBuffer] = {};
    reader->ReadString(buffer, sizeof(buffer));
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
}

CHUDScreen* InviteWorldScreen()
{
    CHUDWindowManager* windows = GetWindowManager();
    return windows ? windows->FindScreen(kInviteScreenWorld) : nullptr;
}

} // namespace

CInviteMgr* CInviteMgr::GetInstance()
{
    static CInviteMgr instance;
    return &instance;
}

CInviteMgr::~CInviteMgr()
{
    // FindInstance may return null, in which case there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kInviteMgrEvents)
            events->Unregister(eventId, this);
}

int CInviteMgr::Init()
{
    Datalayer* events = Datalayer::GetInstance();
    // A second registration of the manager is refused by the Datalayer.
    for (uint32_t eventId : kInviteMgrEvents)
        events->Register(eventId, NewDatalayerCallback(this, &CInviteMgr::OnEvent));
    return 1;
}

uint32_t CInviteMgr::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        RemoveAllPopups();
        return 1;
    case INLMSG_GS2C_INVITE_ME: {
        // This covers only the type. The remaining fields vary in length, so they are checked
        // together after the last read.
        if (!InviteHasBits(reader, 32))
            return 1;
        const int32_t type = int32_t(reader->ReadBits(32));
        const std::string name = ReadHandleText(reader);
        InviteRecord record;
        record.value1 = reader->ReadBits(32);
        record.value2 = reader->ReadBits(32);
        record.value3 = int32_t(reader->ReadBits(32));
        record.value4 = reader->ReadBits(32);
        record.text1 = ReadBoundedText(reader);
        record.text2 = ReadBoundedText(reader);
        record.activityInfoId = reader->ReadBits(32);
        record.activityTypeId = reader->ReadBits(32);
        // A message cut short is dropped, not shown with made-up fields.
        if (reader->Tell() > reader->Size())
            return 1;
        HandleInvite(type, name.c_str(), record);
        return 1;
    }
    case INLMSG_GS2C_INVITE_RESPONSE: {
        if (!InviteHasBits(reader, 64))
            return 1;
        const int32_t type = int32_t(reader->ReadBits(32));
        const int32_t result = int32_t(reader->ReadBits(32));
        // The message carries the responder before the inviter, while HandleResponse takes the
        // inviter first.
        const std::string responder = ReadHandleText(reader);
        const std::string inviter = ReadHandleText(reader);
        if (reader->Tell() > reader->Size())
            return 1;
        HandleResponse(type, result, inviter.c_str(), responder.c_str());
        return 1;
    }
    default:
        return 0;
    }
}

// Both values travel as 8 bits. Type 101 fits; a type of 257 would arrive as 1.
void CInviteMgr::SendAutoReply(uint8_t answer, int32_t type)
{
    CShellRequest(INLMSG_C2D_RESPONSE_INVITE).Bits(answer, 8).Bits(uint32_t(type) & 0xFF, 8).ToServer(0);
}

void CInviteMgr::HandleInvite(int32_t type, const char* name, const InviteRecord& record)
{
    // The order of the tests matters: a leader with free joining open accepts team types even when
    // the reject option is set, and the reject option in turn wins over automatic acceptance.
    const bool leader = g_pTeamManage && g_pTeamManage->IsPlayerLeader();
    if (leader && g_pTeamManage->IsFreeJoinOpen() && IsTeamJoinType(type)) {
        SendAutoReply(DlgInvite::kAnswerAccept, type);
        return;
    }
    if ((type == 1 && m_bRejectTrade) || ((type == 2 || type == 61) && m_bRejectTeam)) {
        SendAutoReply(DlgInvite::kAnswerRefuse, type);
        return;
    }
    // The relation only holds back the automatic accept here; such an invitation goes on to the
    // pop-up.
    const bool blacklisted = g_pSocialitySpec && g_pSocialitySpec->HasRelationByName(name ? name : "", kInviteBlacklist);
    if (!leader && !blacklisted && (type == 2 || type == 61) && m_bAutoAcceptTeam) {
        SendAutoReply(DlgInvite::kAnswerAccept, type);
        return;
    }
    DlgInvite* popup = GetOrCreatePopup(type, name, HasActivityReward(record.activityInfoId, record.activityTypeId));
    if (!popup)
        return;
    // The stamp is renewed for a reused pop-up too, so ArrangePopups puts it at the bottom as the
    // newest.
    popup->StampNow();
    popup->SetInvite(type, name, record);
    popup->Show(true);
    if (!popup->IsAutoRefused())
        FlashGameWindow(MainWindowHandle());
    ArrangePopups();
}

// A false from ShowResponseMessage leaves the pop-up open. Type 91 gets its message but also keeps
// its pop-up.
void CInviteMgr::HandleResponse(int32_t type, int32_t result, const char* inviter, const char* responder)
{
    if (!ShowResponseMessage(type, result, inviter, responder) || type == 91)
        return;
    if (DlgInvite* popup = FindPopup(type, inviter, true)) {
        popup->Show(false);
        ArrangePopups();
    }
}

bool CInviteMgr::ShowResponseMessage(int32_t type, int32_t result, const char* inviter, const char* responder)
{
    (void)type;
    // The responder's name decides the wording: the player's own answer and another player's
    // answer have different message ids.
    const bool mine = IsMyName(responder);
    const char* who = responder ? responder : "";
    const char* from = inviter ? inviter : "";
    CSystemMessage* messages = CSystemMessage::GetInstance();
    switch (result) {
    case 1:
        mine ? messages->ShowById(15100) : messages->ShowById(15101, who);
        return true;
    case 2:
        mine ? messages->ShowById(15102) : messages->ShowById(15103, who);
        return true;
    case 3:
        messages->ShowById(15104);
        return true;
    case 4:
        mine ? messages->ShowById(15105, who) : messages->ShowById(15106);
        return true;
    case 5:
        messages->ShowById(15107);
        return true;
    case 6:
        messages->ShowById(15115);
        return true;
    case 7:
        mine ? messages->ShowById(15108) : messages->ShowById(15109, from);
        return true;
    case 8:
        messages->ShowById(15110);
        return true;
    case 9:
        messages->ShowById(15111);
        return true;
    case 10:
        messages->ShowById(15112, mine ? who : from);
        return true;
    // Result 12 shows no message, and when the player is the responder it also keeps the pop-up
    // open.
    case 12:
        return !mine;
    // An unknown result is silent but still closes the pop-up.
    default:
        return true;
    }
}

DlgInvite* CInviteMgr::GetOrCreatePopup(int32_t type, const char* name, bool hasReward)
{
    // Type 41 shares one pop-up whoever the inviter is. Hidden pop-ups are found as well, so a
    // second invitation from the same player loads no new window.
    DlgInvite* reused = type == 41 ? FindPopup(41, name, false) : FindPopup(type, name, true);
    if (reused) {
        reused->ResetReminder();
        return reused;
    }
    CHUDScreen* world = InviteWorldScreen();
    if (!world)
        return nullptr;
    DlgInvite* popup = nullptr;
    switch (type) {
    case 1:
        popup = LoadUi<DlgInviteTrade>("DlgInvite.xml", world);
        break;
    case 31:
    case 32:
    case 33:
        popup = LoadUi<DlgInviteActivity>("DlgInviteReward.xml", world);
        break;
    case 41:
        popup = LoadUi<DlgInviteInstance>(hasReward ? "DlgInviteReward.xml" : "DlgInvite.xml", world);
        break;
    case 51:
    case 52:
    case 95:
    case 96:
        popup = LoadUi<DlgInviteTransport>("DlgInviteReward.xml", world);
        break;
    case 91:
        popup = LoadUi<DlgInviteTussle>("DlgInvite.xml", world);
        break;
    default:
        popup = LoadUi<DlgInvite>("DlgInvite.xml", world);
        break;
    }
    // Only a pop-up that loaded enters the list, so the other methods need no null test on its
    // entries.
    if (popup)
        m_vecPopups.push_back(popup);
    return popup;
}

// A null name is compared as an empty one. The first match in list order is returned.
DlgInvite* CInviteMgr::FindPopup(int32_t type, const char* name, bool matchName) const
{
    for (DlgInvite* popup : m_vecPopups)
        if (popup->GetType() == type && (!matchName || popup->GetInviter() == (name ? name : "")))
            return popup;
    return nullptr;
}

void CInviteMgr::ArrangePopups()
{
    if (m_vecPopups.empty())
        return;
    // Oldest first: with stamps 0xFFFFFFF0 and 0x10 the difference is -32, so the first counts as
    // older although its number is larger.
    std::sort(m_vecPopups.begin(), m_vecPopups.end(), [](const DlgInvite* a, const DlgInvite* b) {
        // Stamps are timeGetTime values: compared by their wrap-safe difference.
        return int32_t(a->GetStamp() - b->GetStamp()) < 0;
    });
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    const int32_t x = screen.width - m_vecPopups.front()->GetSize().width;
    int32_t y = screen.height;
    // Walks from the newest upwards. On a 1024 by 768 screen with pop-ups of 200 by 100, the
    // newest lands at (824, 668) and the next at (824, 568). Hidden ones take no space.
    for (auto it = m_vecPopups.rbegin(); it != m_vecPopups.rend(); ++it) {
        if (!(*it)->IsVisible())
            continue;
        y -= (*it)->GetSize().height;
        (*it)->SetPos(HUD_POSITION(x, y));
    }
}

void CInviteMgr::RemoveAllPopups()
{
    CHUDScreen* world = InviteWorldScreen();
    if (!world)
        return;
    std::vector<DlgInvite*> popups;
    // The list is emptied before the windows go, because a pop-up going away calls for Forget,
    // which would erase from the vector being walked.
    popups.swap(m_vecPopups);
    for (DlgInvite* popup : popups)
        world->RemoveWindow(popup, true);
}

bool CInviteMgr::HasActivityReward(uint32_t infoId, uint32_t typeId)
{
    const ActivityTypeTemplate* activity = g_pDataTemplate ? g_pDataTemplate->GetActivityType(infoId, typeId) : nullptr;
    if (!activity)
        return false;
    const uint32_t items[] = {activity->nRewardItemId1, activity->nRewardItemId2, activity->nRewardItemId3,
                              activity->nRewardItemId4, activity->nRewardItemId5, activity->nRewardItemId6,
                              activity->nRewardItemId7, activity->nRewardItemId8, activity->nRewardItemId9,
                              activity->nRewardItemId10};
    return std::any_of(std::begin(items), std::end(items), [](uint32_t id) { return id != 0; });
}

// The match is exact. Without the player's own record the answer is false, so ShowResponseMessage
// then words every response as another player's.
bool CInviteMgr::IsMyName(const char* name)
{
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!own || !name)
        return false;
    return std::string(own->szName, strnlen(own->szName, sizeof(own->szName))) == name;
}

// The switches are read when an invitation arrives; pop-ups already on screen are not touched.
void CInviteMgr::SetOptions(bool rejectTeam, bool rejectTrade, bool autoAcceptTeam)
{
    m_bRejectTeam = rejectTeam;
    m_bRejectTrade = rejectTrade;
    m_bAutoAcceptTeam = autoAcceptTeam;
}

// Drops the pointer without deleting the window. A pop-up that is not in the list changes nothing.
void CInviteMgr::Forget(DlgInvite* popup)
{
    m_vecPopups.erase(std::remove(m_vecPopups.begin(), m_vecPopups.end(), popup), m_vecPopups.end());
}
