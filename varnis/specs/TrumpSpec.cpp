// The trump spec.
#include "TrumpSpec.h"

#include <cstring>

#include "CharData.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "TrumpMessages.h"

namespace {

// A state message is for the local player only when its id is the local
// character's id with a high word of 0.
bool IsLocalPlayerId(uint64_t id)
{
    // Without an object manager or character data there is no local id to compare with, so every
    // message counts as someone else's.
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // The high word is tested first because the cast drops it: with character id 5, an id of
    // 0x100000005 would otherwise match too.
    return data && (id >> 32) == 0 && uint32_t(id) == data->GetCharId();
}

// The key need not be terminated, since strnlen stops at kKeySize. Null gives an empty view. The
// view points into the caller's buffer and must not outlive it.
std::string_view BoundedKey(const char* key)
{
    return key ? std::string_view(key, strnlen(key, talisman::kKeySize)) : std::string_view();
}

} // namespace

std::span<const SpecRoute> CTrumpSpec::Routes()
{
    using S = CTrumpSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(TrumpDetailMessage::kId, &S::OnDetail),
        SpecRoute::RawPacket(TrumpCurrentSpState::kId, &S::OnSpState),
        SpecRoute::RawPacket(CurrentTrumpState::kId, &S::OnTrumpState),
        SpecRoute::RawPacket(NazariteStateNotify::kId, &S::OnNazariteState),
        SpecRoute::RawPacket(TrumpMixResponse::kId, &S::OnMixResponse),
        SpecRoute::Request(INLMSG_TRUMP_REQUESTDETAIL, &S::OnRequestDetail),
        SpecRoute::Request(INLMSG_TRUMP_REQUESTACTIVEXP, &S::OnActivateXp),
        SpecRoute::Request(INLMSG_TRUMP_REQUESTNAZARITE, &S::OnNazarite),
        SpecRoute::Request(INLMSG_TRUMP_REQUESTABANDBON, &S::OnForgetSpell),
        SpecRoute::Request(INLMSG_TRUMP_REQUESTSYNTHESIZE, &S::OnSynthesize),
        SpecRoute::Request(INLMSG_TRUMP_INJECTEXP_FROMPOOL, &S::OnInjectFromPool),
        SpecRoute::Request(INLMSG_TRUMP_INJECTEXP_FROMTRUMPITEM, &S::OnInjectFromItem),
    };
    return kRoutes;
}

CTrumpSpec::CTrumpSpec()
{
    RegisterRoutes(Routes());
}

int CTrumpSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CTrumpSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

// Empties both stores, which ends the life of every pointer handed out by GetTrumpInfo,
// FindTrumpAt and GetTrumpDetail.
void CTrumpSpec::Reset()
{
    m_Carried.clear();
    m_Mail.clear();
}

void CTrumpSpec::Clear() {}

// --- getters ---------------------------------------------------------------------------

const TrumpDetail* CTrumpSpec::GetTrumpInfo(const char* key)
{
    const std::string_view wanted = BoundedKey(key);
    // An empty key names no single trump: OnDetail can store several carried entries with empty
    // keys, and a search would return whichever came first.
    if (wanted.empty())
        return nullptr;
    // The result points into m_Carried, so a later OnDetail can overwrite it. Use it at once or
    // copy it.
    for (const TrumpEntry& entry : m_Carried)
        if (talisman::Key(entry.stDetail) == wanted)
            return &entry.stDetail;
    return nullptr;
}

const TrumpDetail* CTrumpSpec::FindTrumpAt(uint32_t ownerId, uint32_t container, uint32_t slot)
{
    // The owner is part of the match because m_Carried also holds details of other players'
    // trumps, which can have the same container and slot numbers.
    for (const TrumpEntry& entry : m_Carried)
        if (entry.stDetail.nOwnerId == ownerId && entry.nContainer == container && entry.nSlot == slot)
            return &entry.stDetail;
    return nullptr;
}

const TrumpDetail* CTrumpSpec::GetTrumpDetail(const char* key)
{
    // Looks only at entries from the mail container, which OnDetail keeps apart from the carried
    // ones. The bounded key is copied into a string to match the map's key type.
    auto it = m_Mail.find(std::string(BoundedKey(key)));
    return it == m_Mail.end() ? nullptr : &it->second;
}

// The message class has the same name as this method, so the leading :: is needed to reach it. The
// owner goes last in the message, though it comes first here.
int CTrumpSpec::RequestTrumpDetail(uint32_t ownerId, uint32_t container, uint32_t slot)
{
    ::RequestTrumpDetail message(CSpecDispatcher::kSlotGame, container, slot, ownerId);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- requests ------------------------------------------------------------------------------

int CTrumpSpec::OnRequestDetail(IMessageReader*)
{
    // Accepts the request without reading its argument or sending anything to the game.
    return 1;
}

int CTrumpSpec::OnActivateXp(IMessageReader*)
{
    TrumpActiveXp message(CSpecDispatcher::kSlotGame);
    return GetSpecDispatcher()->SendToGame(message);
}

int CTrumpSpec::OnNazarite(IMessageReader* reader)
{
    // The cast keeps the low 8 bits, so 0x105 would be sent as 5.
    NazariteRequest message(CSpecDispatcher::kSlotGame, uint8_t(ReadRequestU32(reader, 8)));
    return GetSpecDispatcher()->SendToGame(message);
}

int CTrumpSpec::OnForgetSpell(IMessageReader* reader)
{
    // Each value is read in its own statement to fix the order. Reading them inside the
    // constructor's argument list would leave the order to the compiler and could swap them. The
    // other request handlers here do the same.
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    TrumpForgetSpell message(CSpecDispatcher::kSlotGame, a, b);
    return GetSpecDispatcher()->SendToGame(message);
}

int CTrumpSpec::OnSynthesize(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    const uint32_t c = ReadRequestU32(reader);
    TrumpMixRequest message(CSpecDispatcher::kSlotGame, a, b, c);
    // Kept for OnMixResponse, which reports this value to the client next to the result. It holds
    // the value of the latest request only.
    m_nMixTarget = c;
    return GetSpecDispatcher()->SendToGame(message);
}

int CTrumpSpec::OnInjectFromPool(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    const uint32_t c = ReadRequestU32(reader);
    InjectExpFromPoolRequest message(CSpecDispatcher::kSlotGame, uint8_t(a), b, c);
    return GetSpecDispatcher()->SendToGame(message);
}

int CTrumpSpec::OnInjectFromItem(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    InjectExpFromItemRequest message(CSpecDispatcher::kSlotGame, uint8_t(a), b);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- received messages -------------------------------------------------------------------

int CTrumpSpec::OnDetail(CPacketBuffer* buffer)
{
    TrumpDetailMessage message(buffer);
    const TrumpDetail& detail = message.stInfo;
    const uint32_t container = message.nContainer;
    const uint32_t slot = message.nSlot;

    // Mail details go into their own map and return early, so they never reach the carried list or
    // its notifications. A repeated key replaces the stored detail.
    if (container == kMailContainer) {
        m_Mail[std::string(talisman::Key(detail))] = detail;
        CClientNotify(INLMSG_MAIL_TRUMP_INFO_UPDATE).U32(container).U32(slot).Send();
        return 1;
    }
    bool added = true;
    // Details with an empty key skip the search and are always appended, as matching on an empty
    // key would merge unrelated trumps into one entry.
    if (!talisman::Key(detail).empty()) {
        for (TrumpEntry& entry : m_Carried) {
            if (talisman::Key(entry.stDetail) == talisman::Key(detail)) {
                // Replaces container and slot along with the detail, so a trump that moves keeps a
                // single entry. If a known key goes from slot 3 to slot 7, the entry now says 7
                // and the client gets an added flag of 0.
                entry = {container, slot, detail};
                added = false;
                break;
            }
        }
    }
    if (added)
        m_Carried.push_back({container, slot, detail});

    // Only the local player's own trumps report the added flag. Without an object manager
    // ownership can't be checked, and the detail is announced as another player's.
    if (g_pServerObjectMgr && detail.nOwnerId == g_pServerObjectMgr->GetPlayerId()) {
        CClientNotify(INLMSG_TRUMP_INFO_UPDATE).U32(container).U32(slot).U32(added ? 1 : 0).Send();
    } else {
        // The named copy supplies terminated text and stays alive until Send has run.
        const std::string key(talisman::Key(detail));
        CClientNotify(INLMSG_OTHER_PLAYER_TRUMP_UPD).TextHandle(key.c_str()).U32(container).U32(slot).Send();
    }
    return 1;
}

int CTrumpSpec::OnSpState(CPacketBuffer* buffer)
{
    TrumpCurrentSpState message(buffer);
    // States of other objects are dropped without a notification, yet the message still counts as
    // handled. The next two handlers follow the same rule.
    if (IsLocalPlayerId(message.nObjectId))
        CClientNotify(INLMSG_TRUMP_SP_VALUE).U32(message.nValue1).U32(message.nValue2).Send();
    return 1;
}

int CTrumpSpec::OnTrumpState(CPacketBuffer* buffer)
{
    CurrentTrumpState message(buffer);
    if (IsLocalPlayerId(message.nObjectId))
        CClientNotify(INLMSG_TRUMP_STATE).U32(message.nState).Bits(message.byValue, 8).Send();
    return 1;
}

int CTrumpSpec::OnNazariteState(CPacketBuffer* buffer)
{
    NazariteStateNotify message(buffer);
    // Only the low byte goes to the client: a state of 0x1FF arrives as 0xFF.
    if (IsLocalPlayerId(message.nObjectId))
        CClientNotify(INLMSG_NAZARITE_STATE).Bits(message.nState & 0xFF, 8).Send();
    return 1;
}

int CTrumpSpec::OnMixResponse(CPacketBuffer* buffer)
{
    TrumpMixResponse message(buffer);
    // The result is turned round for the client: 0 from the server becomes 1, and any other value
    // becomes 0. The target comes from the last OnSynthesize, not from this message.
    CClientNotify(INLMSG_TRUMP_SYNTH_RESULT).U32(m_nMixTarget).Bits(message.nResult == 0 ? 1 : 0, 1).Send();
    return 1;
}
