// The sociality spec.
#include "SocialitySpec.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>
#include <string>

#include "BuddyMessages.h"
#include "ClanSpec.h"
#include "ClientNotify.h"
#include "DAOPartner.h"
#include "GangSpec.h"
#include "GuildMemberMessages.h"
#include "GuildRefineMessages.h"
#include "InlMsg.h"
#include "KyvNarrowText.h"
#include "LocalPlayer.h"
#include "ServerUtilities.h"
#include "SocietyActionResultDAO.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "TeamMessages.h"
#include "TradeMessages.h"
#include "iltmessage.h"

namespace {

// The client's text parameters arrive in buffers of these sizes.
constexpr uint32_t kInviteTextSize = 128;
constexpr uint32_t kActionTextSize = 512;
// Answering yes to these invitation kinds stops the player's cast.
constexpr uint8_t kFirstCastStoppingKind = 11;
constexpr uint8_t kLastCastStoppingKind = 15;
// The society action that carries a recruit number in its third text.
constexpr uint32_t kActionRecruit = 14;

// The duel marks: on the opponent and on the local player.
constexpr const char* kOpponentMark = "PVP_futou";
constexpr const char* kPlayerMark = "PVP_jian";
constexpr uint32_t kMarkFlags = 3;
constexpr uint32_t kMarkEnd = 1;

// The buddy fields a field update can set.
enum BuddyField : uint8_t {
    // These numbers are compared with byField of the received UpdateBuddyInfo, so they must not be
    // renumbered. A value outside the list falls to the default branch of OnBuddyField.
    kFieldThread = 0,
    kFieldLevel = 1,
    kFieldChatChannel = 2,
    kFieldGangAbility = 3,
    kFieldPartner = 4,
    kFieldPartnerNaza = 5,
    kFieldVipGame = 6,
    kFieldVipPlatform = 7,
    kFieldOnline = 8,
};

// A text read into a buffer of the given size: cut to size - 1 bytes.
std::string ReadBoundedText(IMessageReader* reader, uint32_t size)
{
    // Filled with zeros first, so a null reader yields an empty text.
    std::string buffer(size, '\0');
    if (reader)
        reader->ReadString(buffer.data(), size);
    // Cuts the buffer at its first zero byte: with size 128 and the text "abc" the result has
    // length 3, not 128. Without this the padding would stay part of the string.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// The decimal number a text starts with; 0 for none or one beyond 32 bits.
uint32_t LeadingNumber(const std::string& text)
{
    uint32_t value = 0;
    // from_chars skips no blanks and takes no sign here: "12ab" gives 12, while "abc", " 12", "-5"
    // and "4294967296" all give 0. A result of 0 therefore does not tell a real zero from a
    // failure.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

CGameObjectBase* OtherPlayer(uint32_t charId)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayer(uint64_t(charId)) : nullptr;
}

} // namespace

std::span<const SpecRoute> CSocialitySpec::Routes()
{
    using S = CSocialitySpec;
    // Registered in the constructor and searched again by OnRequest and OnPacket, so a handler is
    // reachable only through its line here.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NotifyBuddyInfo::kId, INLMSG_NOTIFY_BUDDY_INFO, &S::OnBuddyInfo),
        SpecRoute::Packet(UpdateBuddyInfo::kId, INLMSG_NOTIFY_BUDDY_INFO_UPDATE, &S::OnBuddyField),
        SpecRoute::Packet(NotifyCharRelation::kId, INLMSG_NOTIFY_CHAR_RELATION, &S::OnCharRelation),
        SpecRoute::Packet(NotifyRelationRemove::kId, INLMSG_NOTIFY_RELATION_REMOVE, &S::OnRelationRemove),
        SpecRoute::Packet(UpdateRelationalNum::kId, INLMSG_UPDATE_FRIEND_INFO, &S::OnRelationValue),
        SpecRoute::Packet(NotifyCharStatus::kId, INLMSG_NOTIFY_CHAR_STATUS, &S::OnCharStatus),
        // The start of a duel has no class: its arrival is the whole notice.
        SpecRoute::Packet(1397, INLMSG_S2C_PEACEDUEL_START, &S::OnDuelStart),
        SpecRoute::Packet(PeaceDuelFinish::kId, INLMSG_S2C_PEACEDUEL_FINISH, &S::OnDuelFinish),
        SpecRoute::Packet(GuildTitleNameList::kId, INLMSG_S2C_GUILD_TITLE_NAME_LIST, &S::OnGuildTitleList),
        SpecRoute::Packet(NotifyGuildTitleName::kId, INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME, &S::OnGuildTitleName),
        SpecRoute::Request(INLMSG_C2D_REQUEST_TRADE, &S::OnTradeInvite),
        SpecRoute::Request(INLMSG_C2D_RESPONSE_INVITE, &S::OnInviteResponse),
        SpecRoute::Request(INLMSG_C2D_REQUEST_SOCIETY_ACTION, &S::OnSocietyAction),
        SpecRoute::Request(INLMSG_C2S_RENAME_GUILD_TITLE_REQ, &S::OnRenameGuildTitle),
    };
    return kRoutes;
}

CSocialitySpec::CSocialitySpec()
{
    RegisterRoutes(Routes());
}

int CSocialitySpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CSocialitySpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// --- the client's operations ------------------------------------------------------------------

const BuddyInfoEntry* CSocialitySpec::FindBuddy(uint32_t charId)
{
    auto it = m_Buddies.find(charId);
    return it == m_Buddies.end() ? nullptr : &it->second;
}

const CSocialitySpec::BuddyMap& CSocialitySpec::GetBuddyMap()
{
    return m_Buddies;
}

const CSocialitySpec::RelationMap& CSocialitySpec::GetRelationMap()
{
    return m_Relations;
}

const BuddyInfoEntry* CSocialitySpec::GetBuddy(uint32_t charId)
{
    return FindBuddy(charId);
}

// Walks the whole map, as buddies are keyed by id. The comparison is exact, and the first match in
// map order wins.
const BuddyInfoEntry* CSocialitySpec::FindBuddyByName(std::string_view name)
{
    for (const auto& [id, buddy] : m_Buddies)
        if (BuddyName(buddy) == name)
            return &buddy;
    return nullptr;
}

// Adds up only the relations that carry the kRelationValued flag; for the others nValue is
// ignored.
uint32_t CSocialitySpec::SumRelationValues()
{
    uint32_t sum = 0;
    for (const auto& [id, relation] : m_Relations)
        if (relation.nFlags & kRelationValued)
            sum += relation.nValue;
    return sum;
}

// A relation counts once if it has at least one of the mask's bits: flags 2 match mask 3. A mask
// of 0 counts nothing.
uint32_t CSocialitySpec::CountRelations(uint32_t mask, uint8_t onlineOnly)
{
    uint32_t count = 0;
    for (const auto& [id, relation] : m_Relations) {
        if (!(relation.nFlags & mask))
            continue;
        if (onlineOnly) {
            const BuddyInfoEntry* buddy = FindBuddy(relation.nFirst);
            // With onlineOnly set, a relation whose buddy record has not arrived counts as
            // offline.
            if (!buddy || !IsBuddyOnline(*buddy))
                continue;
        }
        ++count;
    }
    return count;
}

void CSocialitySpec::ClearAll()
{
    m_Buddies.clear();
    m_Relations.clear();
    // The serial rises whenever buddy or relation records are added, replaced or dropped, so a
    // reader can compare it with a remembered value. The size of the step means nothing:
    // OnBuddyInfo raises it once per record, so three buddies add three.
    ++m_nChangeSerial;
    // Gang and clan data are dropped along with the buddies and relations. The guild titles are
    // not touched; ClearGuildTitleNames does that. No client notice is sent from here.
    if (g_pGangSpec)
        g_pGangSpec->ResetGuildData();
    if (g_pClanSpec)
        g_pClanSpec->ClearClan();
}

bool CSocialitySpec::IsFriend(uint32_t charId)
{
    return HasRelation(charId, kRelationFriendCheck);
}

// Works only for names with a buddy record, since relations hold ids and no names. A relation
// whose buddy is unknown gives false.
bool CSocialitySpec::HasRelationByName(std::string_view name, uint32_t mask)
{
    const BuddyInfoEntry* buddy = FindBuddyByName(name);
    return buddy && HasRelation(BuddyCharId(*buddy), mask);
}

bool CSocialitySpec::HasRelation(uint32_t charId, uint32_t mask)
{
    auto it = m_Relations.find(charId);
    // One shared bit is enough; callers that need all bits of a mask must ask for each separately.
    return it != m_Relations.end() && (it->second.nFlags & mask) != 0;
}

// Moves the duel marks to a new pair. m_DuelOpponent remembers who bears the opponent mark, so
// that a later call can take it off again before marking someone else.
void CSocialitySpec::ApplyDuelEffects(uint32_t opponentId)
{
    if (CGameObjectBase* previous = OtherPlayer(m_DuelOpponent)) {
        SendObjectFxMessage(kOpponentMark, previous->GetHandle(), nullptr, kMarkEnd);
        m_DuelOpponent = 0;
    }
    // The id is remembered only if the opponent's object was found, since otherwise no mark was
    // played on it.
    if (CGameObjectBase* opponent = OtherPlayer(opponentId)) {
        m_DuelOpponent = opponentId;
        PlayClientFXSimple(kOpponentMark, opponent->GetHandle(), nullptr, kMarkFlags);
    }
    if (CGameObjectBase* player = GetLocalPlayerObject()) {
        // The player's mark is ended before it is played again, so that a second duel does not
        // stack a second effect on the same object.
        SendObjectFxMessage(kPlayerMark, player->GetHandle(), nullptr, kMarkEnd);
        PlayClientFXSimple(kPlayerMark, player->GetHandle(), nullptr, kMarkFlags);
    }
}

// Ends the marks on whichever of the two objects is present; one that is missing is skipped
// without affecting the other.
void CSocialitySpec::EndDuelEffects(uint32_t opponentId)
{
    if (CGameObjectBase* opponent = OtherPlayer(opponentId))
        SendObjectFxMessage(kOpponentMark, opponent->GetHandle(), nullptr, kMarkEnd);
    if (CGameObjectBase* player = GetLocalPlayerObject())
        SendObjectFxMessage(kPlayerMark, player->GetHandle(), nullptr, kMarkEnd);
}

const std::vector<GuildTitleNameEntry>& CSocialitySpec::GetGuildTitleNames()
{
    return m_GuildTitles;
}

void CSocialitySpec::ClearGuildTitleNames()
{
    m_GuildTitles.clear();
}

// Drops a relation entirely if it has the kRelationSwept bit, even when other flags are set,
// whereas OnRelationRemove clears single bits. CSocietyActionResultDAO calls this for result 272.
// The client is notified even if nothing matched.
void CSocialitySpec::RemoveFlag16Relations()
{
    std::erase_if(m_Relations, [](const auto& entry) { return (entry.second.nFlags & kRelationSwept) != 0; });
    ++m_nChangeSerial;
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_CHAR_RELATION);
}

// --- requests ----------------------------------------------------------------------------------

int CSocialitySpec::OnInviteResponse(IMessageReader* reader)
{
    // Answer, kind and text are read in the order the client wrote them; the text must come last,
    // after both bytes.
    const uint8_t answer = uint8_t(ReadRequestU32(reader, 8));
    const uint8_t kind = uint8_t(ReadRequestU32(reader, 8));
    const std::string text = ReadBoundedText(reader, kInviteTextSize);
    // Both ends of the range are included. Answer 1 to kind 11 or 15 cancels the cast, answer 1 to
    // kind 10 does not, and neither does any other answer to kind 11. The cancel comes before the
    // reply is sent.
    if (answer == 1 && kind >= kFirstCastStoppingKind && kind <= kLastCastStoppingKind) {
        if (CPlayer* player = GetLocalPlayer())
            player->CancelSpellCast(0);
    }
    InviteClientResponse message(CSpecDispatcher::kSlotGame, answer, kind, text);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CSocialitySpec::OnSocietyAction(IMessageReader* reader)
{
    SocietyActionEntry action;
    // The order of the reads is the layout of the request: two texts, two numbers, a third text.
    // The numbers land in nValue2 and nValue3.
    action.strText1 = ReadBoundedText(reader, kActionTextSize);
    action.strText2 = ReadBoundedText(reader, kActionTextSize);
    action.nValue2 = ReadRequestU32(reader);
    action.nValue3 = ReadRequestU32(reader);
    action.strText3 = ReadBoundedText(reader, kActionTextSize);
    // The request carries nothing for the first word.
    action.nValue1 = 0;
    // The number is stored before the action goes out, because the result handler needs a recruit
    // number for its failure notice and the result it receives is not read for one. A third text
    // of "12 x" stores 12; one without a leading number stores 0.
    if (action.nValue2 == kActionRecruit && g_pSocietyActionResultDAO)
        g_pSocietyActionResultDAO->SetRecruitNumber(LeadingNumber(action.strText3));
    RequestSocietyAction message(CSpecDispatcher::kSlotGame, action);
    return GetSpecDispatcher()->SendToGame(message);
}

// Reads nothing from the request and sends the invitation with a fixed 0.
int CSocialitySpec::OnTradeInvite(IMessageReader*)
{
    TradeInviteMessage message(CSpecDispatcher::kSlotGame, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

// Sends the wish only. m_GuildTitles keeps the old name until the server's title message reaches
// OnGuildTitleName or a new list arrives.
int CSocialitySpec::OnRenameGuildTitle(IMessageReader* reader)
{
    GuildTitleNameEntry title;
    title.nValue1 = ReadRequestU32(reader);
    title.nValue2 = ReadRequestU32(reader);
    const std::string name = ReadBoundedText(reader, kActionTextSize);
    // The name may be far longer than the title field, so the copy is given the field's size as
    // its limit.
    CopyAnsiField(title.szTitle, sizeof(title.szTitle), name);
    RenameGuildTitleReq message(CSpecDispatcher::kSlotGame, title);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- messages ----------------------------------------------------------------------------------

int CSocialitySpec::OnDuelStart(CPacketBuffer* buffer)
{
    // The other packet handlers hand the buffer to a message object. None is built here, so the
    // handler has to free it itself.
    CPacketBuffer::Free(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_PEACEDUEL_START);
    return 1;
}

int CSocialitySpec::OnDuelFinish(CPacketBuffer* buffer)
{
    PeaceDuelFinish message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_S2C_PEACEDUEL_FINISH).U32(message.nResult).Send(0);
    return 1;
}

int CSocialitySpec::OnBuddyInfo(CPacketBuffer* buffer)
{
    NotifyBuddyInfo message(buffer);
    if (!message.IsValid())
        return 1;
    bool gangMember = false;
    // Stays null without a gang spec; the buddies are then stored all the same and only the gang
    // notice is skipped.
    const std::set<uint32_t>* members = g_pGangSpec ? &g_pGangSpec->GetPlayerMemberSet() : nullptr;
    for (const BuddyInfoEntry& buddy : message.vBuddies) {
        const uint32_t charId = BuddyCharId(buddy);
        // A known buddy is overwritten whole, so fields set earlier by OnBuddyField or
        // OnCharStatus give way to those of the new record.
        m_Buddies[charId] = buddy;
        ++m_nChangeSerial;
        if (members && members->count(charId))
            gangMember = true;
    }
    // Sent once after the loop, however many gang members were in the message, so the client
    // refreshes when all records are in place.
    if (gangMember)
        CSpecDispatcher::NotifyClient(INLMSG_GANG_BUDDY_UPDATE);
    return 1;
}

int CSocialitySpec::OnCharRelation(CPacketBuffer* buffer)
{
    NotifyCharRelation message(buffer);
    if (!message.IsValid())
        return 1;
    for (const CharRelationEntry& entry : message.vRelations) {
        const SocialRelation relation{entry.dwValues[0], entry.dwValues[1], entry.dwValues[2], entry.dwValues[3],
                                      entry.byValue};
        // Replaces the stored relation, flags included; bits from an earlier message are not
        // merged in.
        m_Relations[relation.nCharId] = relation;
    }
    ++m_nChangeSerial;
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_CHAR_RELATION);
    return 1;
}

int CSocialitySpec::OnRelationRemove(CPacketBuffer* buffer)
{
    NotifyRelationRemove message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t charId = uint32_t(message.nObjectId);
    auto it = m_Relations.find(charId);
    if (it != m_Relations.end()) {
        // Clears only the named bits. Flags 6 with mask 2 leave 4 and the relation stays; with
        // mask 6 nothing is left and the entry is erased, so that lookups do not find a relation
        // without flags.
        it->second.nFlags &= ~message.nRelationMask;
        if (it->second.nFlags == 0)
            m_Relations.erase(it);
        ++m_nChangeSerial;
    }
    // Sent even if no relation was stored for the id. It uses the copied charId, since the map
    // entry may be gone by now.
    CClientNotify(INLMSG_NOTIFY_RELATION_REMOVE).U64(charId).U32(message.nRelationMask).Send();
    return 1;
}

int CSocialitySpec::OnRelationValue(CPacketBuffer* buffer)
{
    UpdateRelationalNum message(buffer);
    if (!message.IsValid())
        return 1;
    auto it = m_Relations.find(message.nCharId);
    if (it == m_Relations.end())
        return 1;
    // The difference must be taken before the old value is overwritten. It is unsigned: going from
    // 100 to 130 sends 30, and from 100 to 90 sends 4294967286, which is -10 when read as a signed
    // 32-bit number.
    const uint32_t change = message.nValue - it->second.nValue;
    it->second.nValue = message.nValue;
    CClientNotify(INLMSG_UPDATE_FRIEND_INFO).U32(message.nCharId).U32(change).Send(0);
    return 1;
}

int CSocialitySpec::OnCharStatus(CPacketBuffer* buffer)
{
    NotifyCharStatus message(buffer);
    if (!message.IsValid())
        return 1;
    // Only the online state is kept, and only for a known buddy. The notice goes out for unknown
    // ids too and carries the status word, which is not stored here.
    auto it = m_Buddies.find(uint32_t(message.nObjectId));
    if (it != m_Buddies.end())
        it->second.byOnline = uint8_t(message.nOnline);
    CClientNotify(INLMSG_NOTIFY_CHAR_STATUS)
        .U64(message.nObjectId)
        .U32(message.nStatus)
        .Bits(message.nOnline != 0 ? 1 : 0, 1)
        .Send();
    return 1;
}

// Changes one field of a known buddy and sends up to two notices: a general one with the field
// number, then one specific to that field. An unknown buddy is ignored without a notice, so the
// full record has to come first.
int CSocialitySpec::OnBuddyField(CPacketBuffer* buffer)
{
    UpdateBuddyInfo message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t charId = uint32_t(message.nObjectId);
    auto it = m_Buddies.find(charId);
    if (it == m_Buddies.end())
        return 1;
    BuddyInfoEntry& buddy = it->second;
    const uint32_t value = message.nValue;
    uint32_t second = 0; // the field's own notice; 0 for none
    switch (message.byField) {
    case kFieldThread:
        buddy.nLine = value;
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_THREAD;
        break;
    case kFieldLevel:
        // The value arrives as 32 bits and is cut to the 16 that the level holds.
        buddy.wLevel = uint16_t(value);
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_LEVEL;
        break;
    case kFieldChatChannel:
        buddy.nChatFlags = value;
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_CHATCHANNEL;
        break;
    case kFieldGangAbility:
        buddy.nGangAbility = value;
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_GANG_ABILITY;
        break;
    // The buddy record itself is not changed here. A value of 0 makes the partner data forget this
    // character; any other value only reaches the client through the general notice.
    case kFieldPartner:
        if (value == 0 && g_pDaoFellow)
            g_pDaoFellow->ForgetCharacterPartner(charId);
        break;
    case kFieldPartnerNaza:
        buddy.nPartnerNaza = value;
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_PARTNER_NAZA;
        break;
    case kFieldVipGame:
        buddy.nGameVipTitleId = value;
        // Both VIP fields share one specific notice, which does not say which of them changed; the
        // field number in the general notice does.
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_VIPINFO;
        break;
    case kFieldVipPlatform:
        buddy.nPlatformVipTitleId = value;
        second = INLMSG_NOTIFY_BUDDY_INFO_UPDATE_VIPINFO;
        break;
    case kFieldOnline:
        buddy.byOnline = uint8_t(value);
        break;
    default:
        break;
    }
    // Sent for every field number, unknown ones included, and after the record was changed, so the
    // client can read the new value from the buddy map.
    CClientNotify(INLMSG_BUFFYFRIEF_FIELD_UPDATE).U32(charId).U32(message.byField).U32(value).Send();
    if (second)
        CClientNotify(second).U64(charId).U32(value).Send(0);
    return 1;
}

int CSocialitySpec::OnGuildTitleList(CPacketBuffer* buffer)
{
    GuildTitleNameList message(buffer);
    if (!message.IsValid())
        return 1;
    // The old list is replaced, not merged. Moving is enough because the message is not used
    // again.
    m_GuildTitles = std::move(message.vTitles);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_GUILD_TITLE_NAME_LIST);
    CSpecDispatcher::NotifyClient(INLMSG_C2C_NOTIFY_GUILD_TITLE_NAME_REFRESH);
    return 1;
}

int CSocialitySpec::OnGuildTitleName(CPacketBuffer* buffer)
{
    NotifyGuildTitleName message(buffer);
    if (!message.IsValid())
        return 1;
    const GuildTitleNameEntry& named = message.stTitle;
    bool found = false;
    for (GuildTitleNameEntry& entry : m_GuildTitles) {
        // A title is identified by both values together; matching only one of them would rename
        // the wrong entry.
        if (entry.nValue1 == named.nValue1 && entry.nValue2 == named.nValue2) {
            std::memcpy(entry.szTitle, named.szTitle, sizeof(entry.szTitle));
            found = true;
        }
    }
    // A title that is not in the list yet is appended, so a name that arrives before the full list
    // is not lost.
    if (!found)
        m_GuildTitles.push_back(named);
    // The title is a fixed-size field, so its text is copied into a string that gives Text a
    // terminated pointer.
    const std::string name(Codec::FieldText(named.szTitle));
    CClientNotify(INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME)
        .U32(named.nValue1)
        .U32(named.nValue2)
        .Text(name.c_str())
        .Send();
    // The refresh follows the specific notice, as in OnGuildTitleList, and comes after the list
    // was updated.
    CSpecDispatcher::NotifyClient(INLMSG_C2C_NOTIFY_GUILD_TITLE_NAME_REFRESH);
    return 1;
}
