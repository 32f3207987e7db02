// The misc spec: its registrations, the client's requests and the small
// operations. Target selection and visibility are in MiscSpecTarget.cpp, the
// server's notices in MiscSpecNotices.cpp.
#include "MiscSpec.h"

#include <algorithm>
#include <cmath>

#include "AStarTools.h"
#include "AnimationKeys.h"
#include "CharMiscMessages.h"
#include "CharNoticeMessages.h"
#include "CurrencyControlMessages.h"
#include "DataTemplate.h"
#include "GuildRefineMessages.h"
#include "InlMsg.h"
#include "ItemUseMessages.h"
#include "KyvNarrowText.h"
#include "KyvTime.h"
#include "LocalPlayer.h"
#include "MoveState.h"
#include "MovementMessages.h"
#include "NavMeshPathFinder.h"
#include "NpcQuestMessages.h"
#include "ObjectMessage.h"
#include "SpecDispatcher.h"
#include "SpellMessages.h"
#include "SystemMessages.h"
#include "SystemReportMessages.h"
#include "TitleRouletteMessages.h"
#include "iltmessage.h"

namespace {

// The server's notice that the player's death dropped items; it has no body.
constexpr uint16_t kDeathDropItemId = 1395;

// The object message that plays a list of animation keys.
constexpr uint32_t kObjectPlayAnimationKeys = 111;
constexpr uint32_t kAnimationModeOnce = 8;
constexpr uint32_t kStandKeyIndex = 3;

// The character settings: the first block of the request is of kind 1.
constexpr uint8_t kSettingKinds[] = {1, 0};

// A null reader gives 0, so the handlers can call this without a check of their own.
uint64_t ReadRequestU64(IMessageReader* reader)
{
    return reader ? reader->ReadBits64(64) : 0;
}

// A text the client wrote for a buffer of 'size' bytes: what fits with its
// terminator.
std::string ReadSizedText(IMessageReader* reader, uint32_t size)
{
    std::string text = ReadRequestText(reader);
    // A size of 5 leaves room for 4 bytes. A size of 0 gives 0, where a plain subtraction would
    // wrap to 4294967295 and let the whole text through.
    const size_t room = size > 0 ? size - 1 : 0;
    text.resize(AnsiFitLength(text.data(), text.size(), room));
    return text;
}

} // namespace

std::span<const SpecRoute> CMiscSpec::Routes()
{
    using S = CMiscSpec;
    // Every packet here is a raw route, found by its message id in OnRawPacket. That is why
    // OnPacket has nothing to look up and answers 0. The array is static because the returned span
    // points into it.
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(SystemErrorMessage::kId, &S::OnSystemError),
        SpecRoute::RawPacket(RebirthConfirm::kId, &S::OnRebirthConfirm),
        SpecRoute::RawPacket(RebirthTimePacket::kId, &S::OnRebirthTime),
        SpecRoute::RawPacket(GUIServerControlMessage::kId, &S::OnGuiServerControl),
        SpecRoute::RawPacket(TriggerMessage::kId, &S::OnTrigger),
        SpecRoute::RawPacket(CoolInfoNotify::kId, &S::OnCoolInfo),
        SpecRoute::RawPacket(SystemLatencyRecord::kId, &S::OnLatencyRecord),
        SpecRoute::RawPacket(ItemOperateNotify::kId, &S::OnItemOperate),
        SpecRoute::RawPacket(ClientParamModify::kId, &S::OnClientParam),
        SpecRoute::RawPacket(ConsumeCardOpenNotify::kId, &S::OnConsumeCardOpen),
        SpecRoute::RawPacket(NotifyDrawLine::kId, &S::OnDrawLine),
        SpecRoute::RawPacket(SyncSpousePos::kId, &S::OnSpousePosition),
        SpecRoute::RawPacket(GlobalVarListNotify::kId, &S::OnGlobalVarList),
        SpecRoute::RawPacket(kDeathDropItemId, &S::OnDeathDropItem),
        SpecRoute::RawPacket(RewardItemSpriteNotify::kId, &S::OnRewardItemSprite),
        SpecRoute::RawPacket(NotifyEquipRidePet::kId, &S::OnFastRide),
        SpecRoute::RawPacket(RebirthInfoPacket::kId, &S::OnRebirthInfo),
        SpecRoute::RawPacket(NotifyOfflineExp::kId, &S::OnOfflineExp),
        SpecRoute::RawPacket(ResponseOfflineExp::kId, &S::OnOfflineExpResult),
        SpecRoute::RawPacket(NearPlayerList::kId, &S::OnNearPlayers),
        SpecRoute::RawPacket(CharSettingNotify::kId, &S::OnCharSettings),
        SpecRoute::Request(INLMSG_C2D_REQUEST_REBIRTH, &S::OnRebirthRequest),
        SpecRoute::Request(INLMSG_C2D_REQUEST_GUICONTROL, &S::OnGuiControlRequest),
        SpecRoute::Request(INLMSG_C2D_REQUEST_SELECTTARGET, &S::OnSelectTargetRequest),
        SpecRoute::Request(INLMSG_CHAT_GMCOMMAND, &S::OnGmCommandRequest),
        SpecRoute::Request(INLMSG_AUTOPATH_MAP, &S::OnAutoPathMapRequest),
        SpecRoute::Request(INLMSG_ENTER_GUILD_BASE_REQ, &S::OnEnterGuildBaseRequest),
        SpecRoute::Request(INLMSG_NOBLE_PRIVILEGE_USE, &S::OnNoblePrivilegeRequest),
        SpecRoute::Request(INLMSG_REQ_EXP_RECOUP, &S::OnOfflineExpRequest),
        SpecRoute::Request(INLMSG_SEND_UICLICK_STAT, &S::OnUiClickRequest),
        SpecRoute::Request(INLMSG_START_UICLICK_STAT, &S::OnStartUiClickStatRequest),
        SpecRoute::Request(INLMSG_REQ_CLOSE_PLAYER, &S::OnNearPlayersRequest),
        SpecRoute::Request(INLMSG_SAVE_CHAR_SETTING, &S::OnSaveCharSettingRequest),
        SpecRoute::Request(INLMSG_REQ_RANK_REWARD, &S::OnRankRewardRequest),
        SpecRoute::Request(INLMSG_CHAR_OP_REQ, &S::OnCharOperateRequest),
    };
    return kRoutes;
}

CMiscSpec::CMiscSpec()
{
    // The callback is bound to this object, so the timer must not outlive it; the destructor takes
    // care of that.
    m_pStatTimer = new CTimer(NewTimerCallback(this, &CMiscSpec::FlushClickStats), kStatPeriodMs);
    // The timer has to fire again after each period, because a flush that finds the game
    // connection closed relies on the next one.
    m_pStatTimer->SetOneShot(false);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pStatTimer);
    RegisterRoutes(Routes());
}

CMiscSpec::~CMiscSpec()
{
    // The timer leaves the list before it is deleted; otherwise the list would hold a dangling
    // pointer. The list itself may be absent, hence the check.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pStatTimer);
    delete m_pStatTimer;
}

int CMiscSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CMiscSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CMiscSpec::Reset()
{
    // Only the timer stops. Clicks counted so far stay in m_ClickStats and go out with a later
    // flush.
    m_pStatTimer->Stop();
}

void CMiscSpec::Clear() {}

int CMiscSpec::OnPacket(uint32_t, CPacketBuffer*)
{
    return 0;
}

// ---- the client's operations -------------------------------------------------------------

uint64_t CMiscSpec::GetSelectedTargetId()
{
    return m_SelectedTargetId;
}

// Plays the named animation once and then a standard stand key, both sent in one object message to
// the local player's own handle. Without a local player nothing happens.
void CMiscSpec::PlayAnimation(const char* name)
{
    CGameObjectBase* player = GetLocalPlayerObject();
    if (!player)
        return;
    HOBJECT handle = player->GetHandle();
    AnimationKeyRecord once;
    once.nMode = kAnimationModeOnce;
    once.nSecondName = InternAnimationName(name);
    once.nValue = GetAnimationIndex(handle, name);
    CPlayer* rider = GetLocalPlayer();
    // The riding flag selects which stand key follows, so a mounted player gets the one for
    // riding.
    const AnimationKeyRecord* stand = GetStandardAnimKey(kStandKeyIndex, rider && rider->IsRiding());
    CObjectMessage play(kObjectPlayAnimationKeys);
    // The count must match the number of key records written below. If no stand key is found, an
    // empty record takes its place so that there are still two.
    play.U32(2);
    if (IMessageWriter* writer = play.Writer()) {
        once.WriteTo(*writer);
        (stand ? *stand : AnimationKeyRecord()).WriteTo(*writer);
    }
    play.SendToHandle(handle);
}

uint64_t CMiscSpec::GetOwnGfId()
{
    return m_OwnGfId;
}

uint64_t CMiscSpec::GetOwnKind12NpcId()
{
    return m_Kind12NpcId;
}

int CMiscSpec::AlwaysFalse()
{
    return 0;
}

uint32_t CMiscSpec::GetDisplayModeBits(uint32_t mask)
{
    // Gives the masked bits themselves, not 0 or 1: mode 6 with mask 4 gives 4.
    return m_ShadowMode & mask;
}

const std::vector<LTVector>& CMiscSpec::GetPlayerPath()
{
    // Gives the function something to refer to when there is no player or move state; a local
    // vector would dangle. Otherwise the result is the live path of the move state, so a caller
    // that needs it later should copy it.
    static const std::vector<LTVector> kNoPath;
    CGameObjectBase* player = GetLocalPlayerObject();
    const CMoveState* state = player ? player->GetMoveState() : nullptr;
    return state ? state->m_Path : kNoPath;
}

uint32_t CMiscSpec::GetMoveMode()
{
    return m_MoveMode;
}

void CMiscSpec::SetMoveMode(uint32_t mode)
{
    m_MoveMode = mode;
}

const LTVector* CMiscSpec::GetMoveDirection()
{
    return &m_MoveDirection;
}

void CMiscSpec::SetMoveDirection(const LTVector& direction)
{
    // Stored as given first, so a zero vector is kept and ends the function at the length check.
    // That check is written as a negation so that a NaN length, which fails every comparison, also
    // returns there.
    m_MoveDirection = direction;
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0.0f))
        return;
    // Height is dropped and the rest scaled to length 1: (3, 5, 4) has a flat length of 5 and
    // becomes (0.6, 0, 0.8).
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // Straight up or down has no horizontal direction.
    m_MoveDirection = flat > 0.0f ? LTVector(direction.x / flat, 0.0f, direction.z / flat) : LTVector();
}

bool CMiscSpec::GetGlobalVar(uint8_t key, uint32_t& value)
{
    // The first entry with the key wins. Without a match, value keeps what the caller put in it,
    // so the result has to be checked.
    for (const GlobalVar& var : m_GlobalVars) {
        if (var.byKey == key) {
            value = var.nValue;
            return true;
        }
    }
    return false;
}

const SpousePosition* CMiscSpec::GetSpousePosition()
{
    return &m_SpousePosition;
}

int32_t CMiscSpec::CancelPlayerCast(int32_t reason)
{
    CPlayer* player = GetLocalPlayer();
    // Without a local player there is no cast to cancel, and the result is 0.
    return player ? player->CancelSpellCast(reason) : 0;
}

bool CMiscSpec::TestPath(const LTVector& from, const LTVector& to)
{
    int32_t code = 0;
    CAStarTools::GetInstance().FindPath(from, to, code);
    // The path itself is not used. Only the code -1 counts as failure; any other code, including
    // the 0 set above, passes.
    return code != -1;
}

// ---- the console's requests ------------------------------------------------------------------

int CMiscSpec::SendLatencyProbe(uint32_t requestId, uint32_t destServer)
{
    SystemLatencyRecord message(0, requestId, destServer, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

void CMiscSpec::SetStatPeriod(uint32_t seconds)
{
    // The timer counts in milliseconds, so 60 seconds become 60000. The product is 32 bits wide
    // and is exact up to 4294967 seconds.
    if (m_pStatTimer)
        m_pStatTimer->Restart(seconds * 1000u);
}

int CMiscSpec::SendGmCommand(const char* text)
{
    // A std::string must not be built from a null pointer, so null becomes an empty command.
    GmCommand message(0, 0, text ? text : "", std::string());
    return GetSpecDispatcher()->SendToGame(message);
}

int CMiscSpec::SendRebirthRequest(uint32_t choice)
{
    RebirthRequest message(0, 0, choice);
    return GetSpecDispatcher()->SendToGame(message);
}

// ---- click statistics ------------------------------------------------------------------------

void CMiscSpec::CountUiClick(const std::string& name)
{
    // Keeps one entry per name, in the order of the first clicks: clicks on a, b and a give a with
    // 2 and b with 1.
    for (ClickStat& stat : m_ClickStats) {
        if (stat.strName == name) {
            ++stat.nCount;
            return;
        }
    }
    m_ClickStats.push_back({name, 1});
}

void CMiscSpec::FlushClickStats(CTimer*)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    // While the game connection is closed the clicks wait for the next period.
    if (!dispatcher->IsGameOpen() || m_ClickStats.empty())
        return;
    // The counts are copied into the entry type of the message, so m_ClickStats stays untouched
    // until the send is done.
    std::vector<ClickStatEntry> entries;
    entries.reserve(m_ClickStats.size());
    for (const ClickStat& stat : m_ClickStats)
        entries.push_back({stat.strName, stat.nCount});
    ControlClickStat message(0, entries);
    dispatcher->SendToGame(message);
    // Each message carries only the clicks since the last flush; without this, the same clicks
    // would be sent again every period. The list is emptied whatever the send returns.
    m_ClickStats.clear();
}

// ---- requests ----------------------------------------------------------------------------------

int CMiscSpec::OnRebirthRequest(IMessageReader* reader)
{
    SendRebirthRequest(ReadRequestU32(reader, 8));
    return 1;
}

int CMiscSpec::OnGuiControlRequest(IMessageReader* reader)
{
    // The windows come first in the client's message although the outgoing message takes the state
    // first, so the reads must keep this order.
    const uint64_t windows = ReadRequestU64(reader);
    const uint8_t state = uint8_t(ReadRequestU32(reader, 8));
    GUIControlMessage message(0, state, windows);
    return GetSpecDispatcher()->SendToGame(message);
}

int CMiscSpec::OnSelectTargetRequest(IMessageReader* reader)
{
    SelectTarget(ReadRequestU64(reader));
    return 1;
}

int CMiscSpec::OnGmCommandRequest(IMessageReader* reader)
{
    // The temporary string lives until the end of this statement, so the pointer stays valid for
    // the whole call.
    SendGmCommand(ReadRequestText(reader).c_str());
    return 1;
}

int CMiscSpec::OnAutoPathMapRequest(IMessageReader* reader)
{
    const uint32_t mapId = ReadRequestU32(reader);
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
    // Both path finders are given the same map, so that neither goes on searching the previous
    // one. An unknown map id leaves both as they were, and the request still answers 1.
    if (map) {
        CAStarTools::GetInstance().SetMap(*map);
        NavMeshPathFinder::GetInstance().LoadMap(*map);
    }
    return 1;
}

int CMiscSpec::OnEnterGuildBaseRequest(IMessageReader* reader)
{
    EnterGuildBaseRequest message(0, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CMiscSpec::OnNoblePrivilegeRequest(IMessageReader* reader)
{
    NoblePrivilegeUseRequest message(0, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMiscSpec::OnOfflineExpRequest(IMessageReader*)
{
    RequestOfflineExp message(0);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMiscSpec::OnUiClickRequest(IMessageReader* reader)
{
    // The buffer size stands before the text in the message and limits it: with a size of 32, at
    // most 31 bytes of the name are counted.
    const uint32_t size = ReadRequestU32(reader);
    CountUiClick(ReadSizedText(reader, size));
    return 1;
}

int CMiscSpec::OnStartUiClickStatRequest(IMessageReader*)
{
    // Reset stops this timer, so the client has to send the request again afterwards to have its
    // clicks flushed.
    m_pStatTimer->Start(true);
    return 1;
}

int CMiscSpec::OnNearPlayersRequest(IMessageReader* reader)
{
    RequestNearPlayerList message(0, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMiscSpec::OnSaveCharSettingRequest(IMessageReader* reader)
{
    // Each setting below carries this id; without an object manager it is 0.
    const uint32_t charId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    std::vector<CharSettingEntry> settings;
    for (uint8_t kind : kSettingKinds) {
        // One bit tells whether a block follows. For an absent block the message holds no size or
        // text, so reading them anyway would shift everything after it. Bits 0 and then 1 give a
        // single entry, of kind 0.
        if (ReadRequestU32(reader, 1) == 0)
            continue;
        const uint32_t size = ReadRequestU32(reader);
        const std::string text = ReadSizedText(reader, size);
        // The reference points into the vector and would be lost if it grew; that is fine here,
        // because the next entry is added only in the next round.
        CharSettingEntry& setting = settings.emplace_back();
        setting.nValue = charId;
        setting.byValue = kind;
        // szText is a fixed array inside the entry, so its sizeof is the limit for the copy, in
        // addition to the size the client gave.
        CopyAnsiField(setting.szText, sizeof(setting.szText), text);
    }
    // Built after both blocks are read, so one request carries them together. With both bits at 0
    // it goes out with an empty list.
    CharSettingRequest message(0, settings);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMiscSpec::OnRankRewardRequest(IMessageReader* reader)
{
    // Read in separate statements because the order in which call arguments are evaluated is
    // unspecified; two reads inside the call could swap a and b.
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    ReqRankReward message(0, a, b);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CMiscSpec::OnCharOperateRequest(IMessageReader* reader)
{
    // All three values are taken from the message in order before it is built; only the operation
    // is narrowed to 8 bits for sending.
    const uint32_t operation = ReadRequestU32(reader);
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    CharOperateRequest message(0, uint8_t(operation), a, b);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}
