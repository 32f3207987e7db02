// The spell spec.
#include "SpellSpec.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ClientNotify.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "GuideEmotionMessages.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "MovementMessages.h"
#include "NewSpellCast.h"
#include "WorldRecords.h"
#include "SpecDispatcher.h"
#include "SpecObjectCalls.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "SpellMessages.h"
#include "SystemMessageSink.h"
#include "TrumpMessages.h"
#include "kyvwin.h"

namespace {

// A spell of the book from the five words the spell book messages carry.
SpellBookRecord BookRecord(const TalentEntry& wire)
{
    // The positions follow the message layout. Both the full book and the single change come
    // through here and are keyed by nSpellId, so a swapped index would file spells under wrong
    // ids.
    SpellBookRecord record;
    record.nSpellId = wire.dwValues[0];
    record.nNodeId = wire.dwValues[1];
    record.nProficiency = wire.dwValues[2];
    record.dwUnplaced4 = wire.dwValues[3];
    record.nDiggingTime = wire.dwValues[4];
    return record;
}

// Outcomes of SpellActionNotify.
enum : uint8_t {
    kActionCast = 0,
    kActionDodged = 1,
    kActionFailed = 3,
    kActionImmune = 4,
    kActionMissed = 5,
    kActionNoAction = 6,
    kActionOrdered = 7,
    kActionFailed20 = 20,
    kActionFailed21 = 21,
};
// Values of the message's nKind. Any other status neither starts nor ends a chant and sends the
// client nothing.
enum : uint32_t { kChantStart = 0, kChantInterrupted = 1, kChantStopped = 2 };
// Values of the message's nChantState. The value 4 has no handler, so such a chant reaches no
// object, though the local player's client is still told of it.
enum : uint32_t { kChantSpell = 1, kChantItem = 2, kChantModel = 3, kChantCollect5 = 5, kChantCollect6 = 6 };
enum : uint8_t { kBookForgetNode = 4 };
// How long the local player must go without a hostile spell before the client is told of the next
// one.
constexpr uint32_t kQuietHostileMs = 10000;
constexpr uint32_t kItemInterruptedMessage = 3200;
// The item whose chant animation gathering plays.
constexpr uint32_t kCollectItem = 94288;
// NPCs of this kind belong to a player.
constexpr uint8_t kOwnedNpcKind = 6;

bool IsLocalPlayer(uint64_t id)
{
    // Without an object manager no id counts as the local player.
    return g_pServerObjectMgr && id == uint64_t(g_pServerObjectMgr->GetPlayerId());
}

CGameObjectBase* FindObject(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(id) : nullptr;
}

const SpellTemplate* FindSpellTemplate(uint32_t spellId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
}

// The objects' fight callbacks take an id as two 32-bit halves. For 0x0000000500000007 Low gives 7
// and High gives 5.
uint32_t Low(uint64_t id)
{
    return uint32_t(id);
}

uint32_t High(uint64_t id)
{
    return uint32_t(id >> 32);
}

// What the objects' chant side takes of a cast record: the chant's
// animation and its time.
IntonateRecord ToIntonate(const SpellCastInfo& cast)
{
    IntonateRecord record;
    record.nSpellEffectId = cast.nActionId;
    record.nDuration = cast.nTime;
    record.nKind = cast.nKind;
    record.nTargetId = cast.nTargetId;
    record.nSpellId = cast.nSpellId;
    return record;
}

void ChantStart(CGameObjectBase* chanter, const SpellCastInfo& cast)
{
    // The item and model chants pass on their lookup result unchecked, so an unknown chanter has
    // to be caught here and in ChantEnd.
    if (chanter)
        chanter->OnIntonateBegin(ToIntonate(cast));
}

void ChantEnd(CGameObjectBase* chanter, const SpellCastInfo& cast)
{
    if (chanter)
        chanter->OnIntonateEnd(ToIntonate(cast));
}

} // namespace

std::span<const SpecRoute> CSpellSpec::Routes()
{
    using S = CSpellSpec;
    // Static, so the returned span stays valid after the call. The same table serves the
    // registration in the constructor and the routing in OnRawPacket and OnRequest, so a new
    // handler needs only one entry here.
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(SpellActionNotify::kId, &S::OnSpellAction),
        SpecRoute::RawPacket(SpellDamageNotify::kId, &S::OnSpellDamage),
        SpecRoute::RawPacket(NotifyChantStatus::kId, &S::OnChantStatus),
        SpecRoute::RawPacket(CharSpellBookMessage::kId, &S::OnSpellBook),
        SpecRoute::RawPacket(SpellBookChangeMessage::kId, &S::OnSpellBookChange),
        SpecRoute::RawPacket(TrumpSpellMessage::kId, &S::OnTrumpSpells),
        SpecRoute::RawPacket(ArtisanSpellEffect::kId, &S::OnArtisanEffect),
        SpecRoute::RawPacket(AutoFightOperationResponse::kId, &S::OnAutoFightResponse),
        SpecRoute::RawPacket(TransferNotifyPacket::kId, &S::OnTransferNotify),
        SpecRoute::RawPacket(ChangePoseNotify::kId, &S::OnChangePose),
        SpecRoute::Request(INLMSG_C2S_CANCEL_CHANT, &S::OnCancelChantRequest),
        SpecRoute::Request(INLMSG_REQUEST_FORGET_SPELL, &S::OnForgetRequest),
        SpecRoute::Request(INLMSG_AUTOFIGHT_REQUEST, &S::OnAutoFightRequest),
        SpecRoute::Request(INLMSG_NOTIFY_TRANSFER_CLI, &S::OnTransferRequest),
        SpecRoute::Request(INLMSG_C2S_SPELL_STUDY, &S::OnStudyRequest),
    };
    return kRoutes;
}

CSpellSpec::CSpellSpec()
{
    RegisterRoutes(Routes());
}

int CSpellSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CSpellSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CSpellSpec::Reset()
{
    // Drops the cool-downs and the book without notifying the client. The time of the last hostile
    // spell is not touched.
    m_Cooldowns.clear();
    m_SpellBook.clear();
}

// ---- client requests -------------------------------------------------------------------

int CSpellSpec::OnTransferRequest(IMessageReader* reader)
{
    // The reads must follow the order in which the request was written: one value, then x, y and
    // z, 32 bits each.
    const uint32_t value = ReadRequestU32(reader);
    float position[3] = {};
    for (float& coordinate : position) {
        const uint32_t bits = ReadRequestU32(reader);
        // The coordinates arrive as the bits of a float, so they are copied and not converted:
        // 0x3F800000 becomes 1.0, where a cast would give about a billion.
        std::memcpy(&coordinate, &bits, sizeof(bits));
    }
    RequestMoveTo message(0, value, position[0], position[1], position[2]);
    GetSpecDispatcher()->SendToGame(message);
    // As in the other request handlers, 1 says that the request was taken. SendToGame sends
    // nothing while the game connection is not open, and its answer is not passed on.
    return 1;
}

int CSpellSpec::OnStudyRequest(IMessageReader* reader)
{
    // Without a reader the id is read as 0, and the message is sent all the same.
    ConsumeToLearnSpell message(0, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CSpellSpec::OnForgetRequest(IMessageReader* reader)
{
    RequestForgetSpell message(0, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CSpellSpec::OnAutoFightRequest(IMessageReader* reader)
{
    AutoFightOperationRequest message(0, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CSpellSpec::OnCancelChantRequest(IMessageReader* reader)
{
    // This parameter is only 8 bits wide, unlike the 32-bit ones of the other requests; reading
    // more would run past it in the message.
    RequestChantAction message(0, 1, uint8_t(ReadRequestU32(reader, 8)));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// ---- hostile spells -----------------------------------------------------------------------

bool CSpellSpec::IsHostileCaster(uint64_t casterId)
{
    // Tested first, because the player's own id could otherwise pass the range test below.
    if (IsLocalPlayer(casterId))
        return false;
    // True when the top byte of the id is 0. An id such as 0x5F00000000000001 has the high half
    // 0x5F000000 and goes on to the next test, where its top byte, 95, leads to the NPC lookup.
    if (High(casterId) < 0x1000000)
        return true;
    if ((casterId >> 56) != 95 || !g_pServerObjectMgr)
        return false;
    const NpcInfoEntry* npc = g_pServerObjectMgr->GetNpcData(casterId);
    // An NPC counts only when its record is known and its kind marks it as belonging to a player.
    return npc && npc->byKind == kOwnedNpcKind;
}

void CSpellSpec::OnHostileSpell(uint32_t spellId)
{
    const SpellTemplate* spell = FindSpellTemplate(spellId);
    // Unknown spells and those with another effect flag end here, so they do not restart the quiet
    // period either.
    if (!spell || spell->iEffectFlagTypeA != 1)
        return;
    const uint32_t now = timeGetTime();
    if (now - m_nLastHostileHit >= kQuietHostileMs)
        CSpecDispatcher::NotifyClient(INLMSG_ON_NEGETIVE_SPELL);
    // Moved on by every hostile spell, also by those the client is not told of, so a steady fight
    // gives one notification. After a long quiet, spells at 20, 26, 34 and 45 seconds notify at 20
    // and again at 45, as only the last gap exceeds ten seconds.
    m_nLastHostileHit = now;
}

void CSpellSpec::CheckHostile(uint64_t casterId, uint64_t targetId, uint32_t spellId)
{
    // Only spells aimed at the local player matter, whoever else is being hit nearby.
    if (IsLocalPlayer(targetId) && IsHostileCaster(casterId))
        OnHostileSpell(spellId);
}

// ---- the fight messages -------------------------------------------------------------------

int CSpellSpec::OnSpellAction(CPacketBuffer* buffer)
{
    SpellActionNotify message(buffer);
    // Runs before the outcome is looked at, so a hostile spell that was dodged or missed counts as
    // well.
    CheckHostile(message.nCasterId, message.nTargetId, message.nSpellId);
    // Either object may be unknown here and come back null. Each case tests the two separately, so
    // one side still reacts when the other is missing.
    CGameObjectBase* caster = FindObject(message.nCasterId);
    CGameObjectBase* target = FindObject(message.nTargetId);
    SpellCastInfo cast;
    cast.nTargetId = message.nTargetId;
    cast.nSpellId = message.nSpellId;
    const uint32_t targetLow = Low(message.nTargetId);
    const uint32_t targetHigh = High(message.nTargetId);
    const uint32_t casterLow = Low(message.nCasterId);
    const uint32_t casterHigh = High(message.nCasterId);
    const uint32_t spellId = message.nSpellId;
    switch (message.byAction) {
    case kActionCast:
        if (caster) {
            SpellActionRecord record;
            record.nTargetId = cast.nTargetId;
            record.nSpellId = cast.nSpellId;
            caster->OnSpellStart(record);
        }
        break;
    case kActionDodged:
        // Each side is told the other's id: the caster gets the target's halves and the target
        // gets the caster's.
        if (caster)
            caster->OnTargetDodged(targetLow, targetHigh, spellId);
        if (target)
            target->OnDodge(casterLow, casterHigh, spellId);
        break;
    case kActionFailed:
    case kActionFailed20:
    case kActionFailed21:
        // Three outcomes share this callback; the action code goes along so that the object can
        // tell 3, 20 and 21 apart.
        if (caster)
            caster->OnSpellCastFailed(targetLow, targetHigh, spellId, message.byAction);
        break;
    case kActionImmune:
        if (caster)
            caster->OnTargetUnaffected(targetLow, targetHigh, spellId);
        if (target)
            target->OnNoEffect(casterLow, casterHigh, spellId);
        break;
    case kActionMissed:
        if (caster)
            caster->OnTargetMissed(targetLow, targetHigh, spellId);
        if (target)
            target->OnMiss(casterLow, casterHigh, spellId);
        break;
    case kActionNoAction:
        if (caster)
            caster->OnTargetNoAction(targetLow, targetHigh, spellId);
        if (target)
            target->OnNoAction(casterLow, casterHigh, spellId);
        break;
    case kActionOrdered:
        // The order is carried out only for the local player; for other casters the message has no
        // effect on the object.
        if (caster && IsLocalPlayer(message.nCasterId))
            SpecObjectCalls().StartOrderedCast(caster, cast);
        break;
    default:
        break;
    }
    // Handlers of received messages answer 1 on each path, even when they ignore the content.
    // PumpPackets frees a buffer itself only when the answer is 0.
    return 1;
}

int CSpellSpec::OnSpellDamage(CPacketBuffer* buffer)
{
    SpellDamageNotify message(buffer);
    CheckHostile(message.nAttackerId, message.nTargetId, message.nSpellId);
    uint32_t kind = 0;
    // Several bits may be set at once, and the order of the tests decides: 0x02 wins over 0x01,
    // which wins over 0x04. Flags 0x03 give kind 2, 0x05 give kind 1 and 0x04 alone gives kind 3.
    if (message.byHitFlags & 0x02)
        kind = 2;
    else if (message.byHitFlags & 0x01)
        kind = 1;
    else if (message.byHitFlags & 0x04)
        kind = 3;
    CGameObjectBase* target = FindObject(message.nTargetId);
    // With none of the three bits set there is no damage to show, but the hostile check above has
    // already been made.
    if (!target || kind == 0)
        return 1;
    DamageRecord damage;
    // The record lives on this stack frame, so the pointer handed to the callbacks is good only
    // during the call.
    damage.nKind = kind;
    damage.nValue = int32_t(message.nDamage);
    const uint32_t low = Low(message.nAttackerId);
    const uint32_t high = High(message.nAttackerId);
    const int32_t amount = int32_t(message.nDamage);
    // The callbacks are named after the flag bit, not the kind, so kind 3 goes to OnDamageFlag4.
    if (kind == 1)
        target->OnDamageFlag1(low, high, amount, &damage);
    else if (kind == 2)
        target->OnDamageFlag2(low, high, amount, &damage);
    else
        target->OnDamageFlag4(low, high, amount, &damage);
    return 1;
}

// ---- chants -------------------------------------------------------------------------------
// NotifyChantStatus carries, after the chanter and the target, the status
// (nKind), the spell or item id (nValue), the chant kind (nChantState) and
// the chant time (nParam).

int CSpellSpec::OnChantStatus(CPacketBuffer* buffer)
{
    NotifyChantStatus message(buffer);
    switch (message.nChantState) {
    case kChantSpell:
        OnSpellChant(message);
        break;
    case kChantItem:
        OnItemChant(message);
        break;
    case kChantModel:
        OnModelChant(message);
        break;
    case kChantCollect5:
    case kChantCollect6:
        OnCollectChant(message);
        break;
    default:
        break;
    }
    // Comes after the object has been handled and does not depend on the result: the client hears
    // of its own chant even when the chanter or the template was not found. Only the start carries
    // data, the chant kind and then its time.
    if (IsLocalPlayer(message.nObjectId)) {
        if (message.nKind == kChantStart)
            CClientNotify(INLMSG_S2C_CHANT_START).U32(message.nChantState).U32(message.nParam).Send();
        else if (message.nKind == kChantInterrupted)
            CClientNotify(INLMSG_S2C_CHANT_INTERRUPT).Send();
        else if (message.nKind == kChantStopped)
            CClientNotify(INLMSG_S2C_CHANT_STOP).Send();
    }
    return 1;
}

int32_t CSpellSpec::OnSpellChant(const NotifyChantStatus& message)
{
    CGameObjectBase* chanter = FindObject(message.nObjectId);
    // OnChantStatus does not use this 0; it only marks that there was no object to act on.
    if (!chanter)
        return 0;
    SpellCastInfo cast;
    cast.nKind = message.nChantState;
    cast.nTargetId = message.nValue64;
    cast.nSpellId = message.nValue;
    if (message.nKind == kChantStart) {
        const SpellTemplate* spell = FindSpellTemplate(message.nValue);
        // The animation comes from the template, so without one the object starts no chant.
        if (!spell)
            return 1;
        cast.nActionId = uint32_t(spell->iChantActionId);
        cast.nTime = message.nParam;
        ChantStart(chanter, cast);
    } else if (message.nKind == kChantInterrupted || message.nKind == kChantStopped) {
        // Ending needs no template: the record names the target, the spell and the chant kind,
        // while the action and the time keep the defaults of SpellCastInfo.
        ChantEnd(chanter, cast);
    }
    return 1;
}

// Shared by item use and gathering, which differ only in the item whose animation is played. Hence
// the id is a parameter and is not read from the message.
void CSpellSpec::ItemChant(const NotifyChantStatus& message, uint32_t itemId)
{
    CGameObjectBase* chanter = FindObject(message.nObjectId);
    SpellCastInfo cast;
    cast.nTargetId = message.nValue64;
    if (message.nKind == kChantStart) {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
        // An action id of 0 means the item has no chant animation, so none is started.
        if (!item || item->iChantActionId == 0)
            return;
        cast.nActionId = uint32_t(item->iChantActionId);
        cast.nTime = message.nParam;
        ChantStart(chanter, cast);
    } else if (message.nKind == kChantInterrupted) {
        // The text is for the player whose own chant was broken; other chanters only end their
        // animation.
        if (IsLocalPlayer(message.nObjectId))
            ShowSystemMessage(kItemInterruptedMessage);
        ChantEnd(chanter, cast);
    } else if (message.nKind == kChantStopped) {
        ChantEnd(chanter, cast);
    }
}

void CSpellSpec::OnItemChant(const NotifyChantStatus& message)
{
    ItemChant(message, message.nValue);
}

void CSpellSpec::OnCollectChant(const NotifyChantStatus& message)
{
    // Gathering names no item of its own to animate, so the message's nValue is passed over and
    // the fixed item stands in for it.
    ItemChant(message, kCollectItem);
}

void CSpellSpec::OnModelChant(const NotifyChantStatus& message)
{
    CGameObjectBase* chanter = FindObject(message.nObjectId);
    SpellCastInfo cast;
    if (message.nKind == kChantStart) {
        // The animation is found in steps: the target id gives the active model's record, its
        // nValue3 gives the model template, and the template's text gives the action number. If
        // any step fails, no chant is started.
        const ModelInfoEntry* model = SpecObjectCalls().FindActiveModelEntry(message.nValue64);
        const ModelTemplate* modelTemplate =
            model && g_pDataTemplate ? g_pDataTemplate->GetModelTemplate(model->nValue3) : nullptr;
        if (!modelTemplate)
            return;
        // A data-file text: read within its field.
        const std::string action(modelTemplate->szOptAction,
                                 strnlen(modelTemplate->szOptAction, sizeof(modelTemplate->szOptAction)));
        cast.nTargetId = message.nValue64;
        // strtoul reads the leading digits and stops at the first other character, so "120" and
        // "120;5" both give 120. A text that does not begin with a number gives 0.
        cast.nActionId = uint32_t(std::strtoul(action.c_str(), nullptr, 10));
        cast.nTime = message.nParam;
        ChantStart(chanter, cast);
    } else if (message.nKind == kChantInterrupted || message.nKind == kChantStopped) {
        ChantEnd(chanter, cast);
    }
}

// ---- the spell book -----------------------------------------------------------------------

int CSpellSpec::OnSpellBook(CPacketBuffer* buffer)
{
    CharSpellBookMessage message(buffer);
    // The message holds the whole book, so spells it does not list are gone afterwards. Pointers
    // obtained earlier from FindSpell or FindSpellByNode do not survive this.
    m_SpellBook.clear();
    for (const TalentEntry& entry : message.vSpells) {
        const SpellBookRecord record = BookRecord(entry);
        // If the message lists a spell id twice, the later entry wins.
        m_SpellBook[record.nSpellId] = record;
    }
    CSpecDispatcher::NotifyClient(INLMSG_SPELL_BOOK);
    return 1;
}

int CSpellSpec::OnSpellBookChange(CPacketBuffer* buffer)
{
    SpellBookChangeMessage message(buffer);
    const SpellBookRecord record = BookRecord(message.stSpell);
    // Changes 1 to 3 are stored alike, adding the spell or overwriting its record; the client
    // learns which one it was from the second notification.
    if (message.byChange >= 1 && message.byChange <= 3) {
        m_SpellBook[record.nSpellId] = record;
    } else if (message.byChange == kBookForgetNode) {
        // Forgetting works on the node, not the spell id: every spell of that node leaves the
        // book, so a node held at three levels loses all three records.
        std::erase_if(m_SpellBook, [&](const auto& entry) { return entry.second.nNodeId == record.nNodeId; });
    }
    // Both notifications follow the change to the book, so a client that asks for it in response
    // gets the new content. They are sent for unknown change values too.
    CSpecDispatcher::NotifyClient(INLMSG_SPELL_BOOKCHANGE);
    CClientNotify(INLMSG_UPDATE_NEW_SPELL).Bits(message.byChange, 8).U32(record.nSpellId).U32(record.nNodeId).Send();
    return 1;
}

int CSpellSpec::OnTrumpSpells(CPacketBuffer* buffer)
{
    TrumpSpellMessage message(buffer);
    // These spells are added to the book without clearing it first, so they must arrive after the
    // full book, which would wipe them.
    AddTrumpSpell(message.nSpellId1);
    AddTrumpSpell(message.nSpellId2);
    AddTrumpSpell(message.nSpellId3);
    CSpecDispatcher::NotifyClient(INLMSG_SPELL_BOOK);
    return 1;
}

void CSpellSpec::AddTrumpSpell(uint32_t spellId)
{
    // An id of 0 or one without a template adds nothing, so a message may fill fewer than three
    // places.
    const SpellTemplate* spell = spellId ? FindSpellTemplate(spellId) : nullptr;
    if (!spell)
        return;
    SpellBookRecord record;
    record.nSpellId = spellId;
    record.nNodeId = uint32_t(spell->iNodeId);
    // Replaces the whole record if the spell was there already. Only the spell and the node are
    // set, so its proficiency and other values go back to the record's defaults.
    m_SpellBook[spellId] = record;
}

// ---- the small notices --------------------------------------------------------------------

int CSpellSpec::OnArtisanEffect(CPacketBuffer* buffer)
{
    ArtisanSpellEffect message(buffer);
    // The kind goes to both crafting specs, and each is tested separately because either may be
    // absent.
    if (g_pMakeItemSpec)
        g_pMakeItemSpec->SetArtisanKind(message.nArtisanKind);
    if (g_pMakeMaterialSpec)
        g_pMakeMaterialSpec->SetArtisanKind(message.nArtisanKind);
    return 1;
}

int CSpellSpec::OnAutoFightResponse(CPacketBuffer* buffer)
{
    AutoFightOperationResponse message(buffer);
    CClientNotify(INLMSG_AUTOFIGHT_RESPONSE).U32(message.nResult).Send();
    return 1;
}

int CSpellSpec::OnTransferNotify(CPacketBuffer* buffer)
{
    TransferNotifyPacket message(buffer);
    const float position[3] = {message.fX, message.fY, message.fZ};
    // The size is given in bits: three floats of 32 bits make 96.
    CClientNotify(INLMSG_NOTIFY_TRANSFER_SER).U32(message.nMapId).Data(position, 96).Send();
    return 1;
}

int CSpellSpec::OnChangePose(CPacketBuffer* buffer)
{
    ChangePoseNotify message(buffer);
    CClientNotify(INLMSG_S2C_SPELL_CHANGEPOSE).U32(message.nPose).Send();
    return 1;
}

// ---- cool-downs ---------------------------------------------------------------------------

void CSpellSpec::StartCooldown(const CoolInfoEntry& record, uint32_t ageMs)
{
    const uint64_t total = record.nTimes[1];
    const uint64_t remaining64 = record.nTimes[2];
    const uint32_t low = uint32_t(remaining64);
    uint32_t remaining = 0;
    if ((remaining64 >> 32) != 0)
        remaining = low - ageMs;
    else
        remaining = ageMs > low ? 0 : low - ageMs;
    // Creates the entry or restarts a running one; only one cool-down is kept for each id.
    SpellCooldown& entry = m_Cooldowns[record.nValue];
    // Held in seconds, while the time left stays in milliseconds: a total of 8000 is stored as
    // 8.0.
    entry.fTotal = float(double(int64_t(total)) * 0.001);
    entry.nRemaining = remaining;
    // The time left is counted from this tick, so the two must be set together.
    entry.nStartTick = timeGetTime();
    CClientNotify(INLMSG_S2C_COOL_SPELL).U32(record.nValue).Send();
}

uint32_t CSpellSpec::CooldownLeft(SpellCooldownMap::iterator entry)
{
    // Unsigned 32-bit arithmetic keeps this right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 512 ms.
    const uint32_t elapsed = timeGetTime() - entry->second.nStartTick;
    // Stops at 0 once the time is over; a plain subtraction would wrap to a huge value.
    return elapsed > entry->second.nRemaining ? 0 : entry->second.nRemaining - elapsed;
}

int32_t CSpellSpec::GetCooldown(uint32_t spellId, float* total, float* remaining)
{
    auto it = m_Cooldowns.find(spellId);
    // Neither output is written here, so a caller must give them values of its own beforehand or
    // look at the answer first.
    if (it == m_Cooldowns.end())
        return 0;
    if (total)
        *total = it->second.fTotal;
    const float seconds = float(CooldownLeft(it)) * 0.001f;
    if (remaining)
        *remaining = seconds;
    if (seconds > 0.0f)
        return 1;
    // An ended cool-down is dropped on the query that notices it. That query has still written the
    // total and a remaining time of 0; the next one finds no entry. The erase comes last because
    // it invalidates the iterator.
    m_Cooldowns.erase(it);
    return 0;
}

uint32_t CSpellSpec::GetCooldownRemaining(uint32_t spellId)
{
    auto it = m_Cooldowns.find(spellId);
    if (it == m_Cooldowns.end())
        return 0;
    // Answers in milliseconds, where GetCooldown gives seconds. The value is taken before the
    // erase, and an ended entry is removed here in the same way.
    const uint32_t left = CooldownLeft(it);
    if (left == 0)
        m_Cooldowns.erase(it);
    return left;
}

// ---- book getters -------------------------------------------------------------------------

int32_t CSpellSpec::IsSpellLearned(uint32_t spellId)
{
    const SpellTemplate* spell = FindSpellTemplate(spellId);
    // Learned means that the book holds this spell's node at its level or higher, not this very
    // id. With level 3 of a node in the book, asking for the level 2 spell of that node answers 1.
    return spell ? HasSpellNodeLevel(spell->iNodeId, spell->iSpellLevel) : 0;
}

int32_t CSpellSpec::HasSpellNode(int32_t node)
{
    for (const auto& [id, record] : m_SpellBook) {
        // The node is taken from the spell's template, not from the stored record, so a spell
        // without a template is never counted here.
        const SpellTemplate* spell = record.nSpellId ? FindSpellTemplate(record.nSpellId) : nullptr;
        if (spell && spell->iNodeId == node)
            return 1;
    }
    return 0;
}

int32_t CSpellSpec::HasSpellNodeLevel(int32_t node, int32_t level)
{
    for (const auto& [id, record] : m_SpellBook) {
        const SpellTemplate* spell = record.nSpellId ? FindSpellTemplate(record.nSpellId) : nullptr;
        // A higher level includes the lower ones, so any spell of the node at or above the asked
        // level is enough.
        if (spell && spell->iNodeId == node && spell->iSpellLevel >= level)
            return 1;
    }
    return 0;
}

const SpellBookMap& CSpellSpec::GetSpellBook()
{
    // A reference to the live book and not a copy: it shows later changes, and a loop over it must
    // not run across a message that alters the book.
    return m_SpellBook;
}

// Finds the node's highest spell by scanning the whole book, and answers null if the node has
// none. The pointer leads into the book, so it should not be kept across changes to it.
const SpellBookRecord* CSpellSpec::FindSpellByNode(uint32_t nodeId)
{
    const SpellBookRecord* best = nullptr;
    for (const auto& [id, record] : m_SpellBook) {
        if (record.nNodeId != nodeId)
            continue;
        if (!best) {
            // The first match is taken even without a template, so a node that is present always
            // gives a record.
            best = &record;
            continue;
        }
        const SpellTemplate* candidate = FindSpellTemplate(record.nSpellId);
        const SpellTemplate* kept = FindSpellTemplate(best->nSpellId);
        // Replaced only by a strictly higher level, so equal levels keep the earlier record. Both
        // templates are needed to compare; if one is missing, the record already held stays.
        if (candidate && kept && candidate->iSpellLevel > kept->iSpellLevel)
            best = &record;
    }
    return best;
}

const SpellBookRecord* CSpellSpec::FindSpell(uint32_t spellId, uint32_t nodeId)
{
    auto it = m_SpellBook.find(spellId);
    // Both ids must agree; a spell stored under another node counts as not found.
    return it != m_SpellBook.end() && it->second.nNodeId == nodeId ? &it->second : nullptr;
}

int32_t CSpellSpec::GetNodeLevel(int32_t node)
{
    // Starts at 0, which is also the answer when the node is not in the book or none of its spells
    // has a template.
    int32_t level = 0;
    for (const auto& [id, record] : m_SpellBook) {
        // Matches by the record's own node, as FindSpellByNode does, whereas HasSpellNode goes by
        // the template's. The cast is needed because the record holds the node unsigned.
        if (int32_t(record.nNodeId) != node)
            continue;
        if (const SpellTemplate* spell = FindSpellTemplate(record.nSpellId); spell && spell->iSpellLevel > level)
            level = spell->iSpellLevel;
    }
    return level;
}
