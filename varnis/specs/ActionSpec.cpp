// The action spec.
#include "ActionSpec.h"

#include "AnimationKeys.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "GuideEmotionMessages.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "MiscSpec.h"
#include "ObjectMessage.h"
#include "SpecDispatcher.h"
#include "SpecObjectCalls.h"
#include "SpecPointers.h"
#include "SystemMessageSink.h"
#include "iltmessage.h"

#include <cstring>
#include <string>
#include "iltmodel.h"
#include "iltserver.h"

namespace {

// The object message that plays a key list.
constexpr uint32_t kObjectPlayKeys = 111;
// Key types: once for the animation's length, or without end.
constexpr uint32_t kKeyOnce = 8;
// The value of an endless key is set to 0 instead of a length.
constexpr uint32_t kKeyEndless = 10;
// The standard key of the stand animation.
constexpr uint32_t kStandKey = 3;
// SendEmotionKeys plays nothing on a character in this life state.
constexpr uint32_t kLifeDead = 2;
constexpr uint32_t kMessageMayNotAct = 59;

// Allows a small tolerance on each axis; PlayEmotion takes such a point to mean that there is
// nothing to turn towards.
bool IsZeroPoint(const LTVector& point)
{
    constexpr float kEpsilon = 0.00001f;
    auto zero = [](float v) { return v <= kEpsilon && v >= -kEpsilon; };
    return zero(point.x) && zero(point.y) && zero(point.z);
}

// Answers 0 for each failure: no server, object or model interface, an unknown animation, or a
// failed length query. Callers cannot tell these from a real length of 0.
uint32_t AnimationLength(HOBJECT object, const char* name)
{
    if (!g_pLTServer || !object)
        return 0;
    const HMODELANIM animation = g_pLTServer->GetAnimationIndex(object, name);
    if (animation == HMODELANIM(-1) || !g_pLTModel)
        return 0;
    uint32_t length = 0;
    if (g_pLTModel->GetAnimationLength(object, animation, &length) != LT_OK)
        return 0;
    return length;
}

} // namespace

std::span<const SpecRoute> CActionSpec::Routes()
{
    using S = CActionSpec;
    // The constructor, OnRequest and OnPacket all use this one table, so a new message needs its
    // row here and nowhere else. It is static because the returned span only points at it.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(CommandCharUseEmotionMessage::kId, INLMSG_COMMAND_CHAR_USE_EMOTION, &S::OnCommandUseEmotion),
        SpecRoute::Packet(CurrentEmotionMessage::kId, INLMSG_CHAR_CURRENT_EMOTION, &S::OnCurrentEmotion),
        SpecRoute::Packet(CharNotifyActEmotion::kId, INLMSG_NOTIFY_CHAREMOTION, &S::OnNotifyEmotion),
        SpecRoute::Request(INLMSG_CAHR_REQUEST_EMOTION, &S::OnRequestEmotion),
        SpecRoute::Request(INLMSG_STOP_EMOTION, &S::OnRequestStop),
    };
    return kRoutes;
}

CActionSpec::CActionSpec()
{
    RegisterRoutes(Routes());
}

int CActionSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CActionSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CActionSpec::OnRequestEmotion(IMessageReader* reader)
{
    // The fields are read in the order they were written, low half of the target id first: low 2
    // and high 1 give 0x100000002.
    const uint32_t low = ReadRequestU32(reader);
    const uint32_t high = ReadRequestU32(reader);
    const uint32_t emotionId = ReadRequestU32(reader);
    const uint8_t flag = uint8_t(ReadRequestU32(reader, 1));
    // Remembered before the checks below, so it changes even when no request is sent.
    // OnCurrentEmotion later turns the player towards this target.
    m_nEmotionTarget = uint64_t(high) << 32 | low;
    CGameObjectBase* player = GetLocalPlayerObject();
    if (!player)
        return 1;
    if (!SpecObjectCalls().CanAct(player)) {
        // The request counts as handled, though nothing goes to the game server.
        ShowSystemMessage(kMessageMayNotAct);
        return 1;
    }
    CharRequestActEmotion message(0, m_nEmotionTarget, emotionId, flag);
    return GetSpecDispatcher()->SendToGame(message);
}

int CActionSpec::OnRequestStop(IMessageReader*)
{
    SendStopEmotion();
    return 1;
}

// A stop is an emotion request with every field 0. The remembered target is left alone.
int CActionSpec::SendStopEmotion()
{
    CharRequestActEmotion message(0, 0, 0, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

int CActionSpec::OnCommandUseEmotion(CPacketBuffer* buffer)
{
    CommandCharUseEmotionMessage message(buffer);
    // Replaces the remembered target with the current selection, or with 0 without a misc spec, so
    // that OnCurrentEmotion faces the right object.
    m_nEmotionTarget = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    CharRequestActEmotion request(0, m_nEmotionTarget, message.nEmotionId, 0);
    GetSpecDispatcher()->SendToGame(request);
    return 1;
}

int CActionSpec::OnCurrentEmotion(CPacketBuffer* buffer)
{
    CurrentEmotionMessage message(buffer);
    // The handler takes only the emotion id from the packet; the target is the one stored by the
    // last request or command.
    CGameObjectBase* target = g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(m_nEmotionTarget) : nullptr;
    PlayEmotionAt(GetLocalPlayerObject(), message.nEmotionId, target);
    // Stored even when PlayEmotionAt could not play anything.
    m_nCurrentEmotion = int32_t(message.nEmotionId);
    return 1;
}

int CActionSpec::OnNotifyEmotion(CPacketBuffer* buffer)
{
    CharNotifyActEmotion message(buffer);
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetAnyPlayer(message.nObjectId) : nullptr;
    PlayEmotion(player, message.nEmotionId, LTVector(message.fX, message.fY, message.fZ));
    return 1;
}

// Emotion 0 builds no keys, so SendEmotionKeys is left with just the stand key, which ends a
// running emotion. An unknown emotion answers 0 and sends nothing, but the turn towards the point
// has already been made by then.
int CActionSpec::PlayEmotion(CGameObjectBase* player, uint32_t emotionId, const LTVector& point)
{
    if (!player)
        return 0;
    std::vector<AnimationKeyRecord> keys;
    if (emotionId != 0) {
        if (!IsZeroPoint(point)) {
            LTVector position;
            player->GetPosition(position);
            // The height difference is dropped so that the character stays upright. From (10, 5,
            // 10) to (13, 9, 14) the direction is (3, 0, 4), which normalizes to (0.6, 0, 0.8).
            LTVector direction(point.x - position.x, 0.0f, point.z - position.z);
            // A point straight above or below gives no horizontal direction;
            // the heading stays.
            if (direction.x != 0.0f || direction.z != 0.0f) {
                NormalizeVector(direction);
                player->SetRotation(BuildRotation(direction, LTVector(0.0f, 1.0f, 0.0f)));
            }
        }
        BuildEmotionKeys(keys, emotionId, player->GetHandle());
        if (keys.empty())
            return 0;
    }
    SendEmotionKeys(player, keys);
    return 1;
}

// Works like PlayEmotion but turns towards an object instead of a point; emotion 0 leaves the
// heading alone.
int CActionSpec::PlayEmotionAt(CGameObjectBase* player, uint32_t emotionId, CGameObjectBase* target)
{
    if (!player)
        return 0;
    std::vector<AnimationKeyRecord> keys;
    if (emotionId != 0) {
        player->FaceObject(target);
        BuildEmotionKeys(keys, emotionId, player->GetHandle());
        if (keys.empty())
            return 0;
    }
    SendEmotionKeys(player, keys);
    return 1;
}

// Makes one key for each named act, in the order begin, going, end. The list is emptied first, so
// an unknown emotion or one without names leaves it empty, which both play methods take as
// failure.
void BuildEmotionKeys(std::vector<AnimationKeyRecord>& keys, uint32_t emotionId, HOBJECT object)
{
    keys.clear();
    const EmotionTemplate* emotion = g_pDataTemplate ? g_pDataTemplate->GetEmotionTemplate(emotionId) : nullptr;
    if (!emotion)
        return;
    for (const auto* field : {&emotion->szBeginAct, &emotion->szGoingAct, &emotion->szEndAct}) {
        // The fields come from a data file: read within their size.
        const std::string name(*field, strnlen(*field, sizeof(*field)));
        if (name.empty())
            continue;
        // Types 8 and 10 play their second name; the first stays empty.
        AnimationKeyRecord key;
        key.nMode = kKeyOnce;
        key.nSecondName = InternAnimationName(name.c_str());
        // An animation the model lacks still gets a key, with a length of 0.
        key.nValue = int32_t(AnimationLength(object, name.c_str()));
        keys.push_back(key);
    }
    // The flag makes the last key that was really added endless: with a begin and a going act but
    // no end act, the going act repeats.
    if (emotion->iFlag != 0 && !keys.empty()) {
        keys.back().nMode = kKeyEndless;
        keys.back().nValue = 0;
    }
}

void SendEmotionKeys(CGameObjectBase* player, std::vector<AnimationKeyRecord>& keys)
{
    if (!player)
        return;
    // Only a character known to be dead is skipped; without a record the keys are still sent. The
    // play methods answer 1 in both cases.
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(player->GetObjectId()) : nullptr;
    if (data && data->nLifeState == kLifeDead)
        return;
    CPlayer* asPlayer = dynamic_cast<CPlayer*>(player);
    const bool riding = asPlayer && asPlayer->IsRiding();
    // Added last, so the character returns to standing after the emotion, with the riding variant
    // when mounted. This extends the caller's own list.
    if (const AnimationKeyRecord* stand = GetStandardAnimKey(kStandKey, riding))
        keys.push_back(*stand);
    CObjectMessage message(kObjectPlayKeys);
    // The count goes before the keys and must be taken after the stand key was added, or the
    // reader would miss the last one.
    message.U32(uint32_t(keys.size()));
    if (IMessageWriter* writer = message.Writer())
        for (const AnimationKeyRecord& key : keys)
            key.WriteTo(*writer);
    message.SendToHandle(player->GetHandle());
}
