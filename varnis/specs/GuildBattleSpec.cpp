// The guild battle spec.
#include "GuildBattleSpec.h"

#include <ctime>
#include <optional>
#include <utility>

#include "ClientNotify.h"
#include "GangSpec.h"
#include "GuildStoreMessages.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "ServerUtilities.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "kyvwin.h"

namespace {

// Battle states.
constexpr uint32_t kStateAnnounced = 0;
// CountGuildBattles counts battles in this state when another guild asked for them.
constexpr uint32_t kStateRequested = 1;
constexpr uint32_t kStateAccepted = 2;
constexpr uint32_t kStateFighting = 6;
constexpr uint32_t kStateDecided = 8;
// In an update, this state takes the matching battle out of the kept list; see Merge.
constexpr uint32_t kStateRemoved = 9;

// GuildBattleInfoNotify operations.
constexpr uint8_t kOperationFullList = 0;
// Merges entries one by one instead of replacing the list. An operation other than these two
// leaves the list as it is.
constexpr uint8_t kOperationUpdate = 1;

// Every notification of the battle spec goes out with no flags.
constexpr uint32_t kNotifyFlags = 0;

// The player's guild id; none while the guild spec keeps no guild.
std::optional<uint32_t> PlayerGuildId()
{
    // A missing guild spec and a player without a guild look the same to callers: both give no id.
    const GuildDataEntry* guild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
    if (!guild)
        return std::nullopt;
    return guild->nGuildId;
}

// The first six words together name a battle.
bool SameBattle(const GuildBattleInfoEntry& a, const GuildBattleInfoEntry& b)
{
    // State, winner and text are left out of the comparison because they may change during a
    // battle's life; an update must still find the entry it replaces.
    const GuildBattleData& x = a.stBattle;
    const GuildBattleData& y = b.stBattle;
    return x.nRequesterId == y.nRequesterId && x.nTargetId == y.nTargetId && x.nRequestTime == y.nRequestTime &&
           x.nBattleTime == y.nBattleTime && x.nMode == y.nMode && x.nDefenderId == y.nDefenderId;
}

// A state in which a battle is set for its day.
bool IsScheduled(uint32_t state)
{
    // Includes accepted (2) and fighting (6); state 4 is not among them.
    return state == 2 || state == 3 || state == 5 || state == 6;
}

// Does nothing while there is no local player object.
void PlayOnPlayer(const char* effect)
{
    if (CGameObjectBase* player = GetLocalPlayerObject())
        PlayClientFXSimple(effect, player->GetHandle(), nullptr, 0);
}

} // namespace

// One table serves the registration and both dispatchers, so a new message needs its route added
// here and nowhere else in this class. The table is static, which keeps the returned span valid
// after the call.
std::span<const SpecRoute> CGuildBattleSpec::Routes()
{
    using S = CGuildBattleSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(GuildBattleInfoNotify::kId, INLMSG_D2C_GUILDBATTLE_UPDATE, &S::OnBattleUpdate),
        SpecRoute::Packet(GuildListResponse::kId, INLMSG_D2C_GUILDBATTLE_NOTIFY_GUILDLIST, &S::OnGuildList),
        SpecRoute::Packet(GuildBattleScoreNotify::kId, INLMSG_D2C_GUILDBATTLE_SCORE, &S::OnScore),
        SpecRoute::Request(INLMSG_C2D_GUILDBATTLE_REQUEST_GUILDLIST, &S::OnGuildListRequest),
        SpecRoute::Request(INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION, &S::OnBattleAction),
        SpecRoute::Request(INLMSG_C2D_GUILDBATTLE_JOIN, &S::OnJoin),
    };
    return kRoutes;
}

CGuildBattleSpec::CGuildBattleSpec()
{
    RegisterRoutes(Routes());
}

int CGuildBattleSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CGuildBattleSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Empties the guild list, the battles and the score together, then sends the client a 0 bit under
// the same event Report uses for an open challenge.
void CGuildBattleSpec::ClearBattleInfo()
{
    m_Guilds.clear();
    m_Battles.clear();
    m_Score = GuildBattleScore{};
    CClientNotify(INLMSG_D2C_GUILDBATTLE_SHOWSPR).Bits(0, 1).Send(kNotifyFlags);
}

// Weekdays count from Sunday as 0, as in tm_wday, and in local time: 3 asks for Wednesday. The
// date itself is not compared, so a scheduled battle on whichever Wednesday answers true. A time
// that cannot be converted counts as no match.
bool CGuildBattleSpec::HasBattleOnWeekday(uint32_t weekday)
{
    for (const GuildBattleInfoEntry& entry : m_Battles) {
        if (!IsScheduled(entry.stBattle.nState))
            continue;
        struct tm local {};
        if (win_localtime64(int64_t(entry.stBattle.nBattleTime), &local) && uint32_t(local.tm_wday) == weekday)
            return true;
    }
    return false;
}

// Counts the requests made by other guilds. With three battles in the requested state, one of them
// asked for by the player's own guild, the result is 2. Without a guild it is 0.
uint32_t CGuildBattleSpec::CountGuildBattles()
{
    const std::optional<uint32_t> guild = PlayerGuildId();
    if (!guild)
        return 0;
    uint32_t count = 0;
    for (const GuildBattleInfoEntry& entry : m_Battles)
        if (entry.stBattle.nState == kStateRequested && entry.stBattle.nRequesterId != *guild)
            ++count;
    return count;
}

// --- requests --------------------------------------------------------------------------

int CGuildBattleSpec::OnGuildListRequest(IMessageReader* reader)
{
    const uint32_t value = ReadRequestU32(reader, 16);
    GuildListRequest message(CSpecDispatcher::kSlotGame, value);
    return GetSpecDispatcher()->SendToGame(message);
}

int CGuildBattleSpec::OnBattleAction(IMessageReader* reader)
{
    // The values come off the reader one after another, so each read has its own statement; as
    // arguments of a single call, their order would not be fixed by the language.
    const auto action = uint8_t(ReadRequestU32(reader, 8));
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    // A signed 16-bit value widened to 32 bits: 0xFFFF is read as -1 and sent as 0xFFFFFFFF, while
    // 5 stays 5.
    const auto third = uint32_t(int32_t(int16_t(ReadRequestU32(reader, 16))));
    const uint32_t fourth = ReadRequestU32(reader);
    GuildBattleActionRequest message(CSpecDispatcher::kSlotGame, action, first, second, third, fourth);
    return GetSpecDispatcher()->SendToGame(message);
}

int CGuildBattleSpec::OnJoin(IMessageReader*)
{
    JoinGuildBattleRequest message(CSpecDispatcher::kSlotGame);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- messages --------------------------------------------------------------------------

int CGuildBattleSpec::OnGuildList(CPacketBuffer* buffer)
{
    GuildListResponse message(buffer);
    // An invalid message leaves the kept list alone and sends the client nothing.
    if (!message.IsValid())
        return 1;
    // The message is local and not used for its guilds again, so the list can be moved out instead
    // of copied. It replaces the former list whole.
    m_Guilds = std::move(message.vGuilds);
    CClientNotify(INLMSG_D2C_GUILDBATTLE_NOTIFY_GUILDLIST).Send(kNotifyFlags);
    return 1;
}

// A full list replaces the kept battles and an update is merged into them. Entries are reported
// one at a time on the way, and a general update event closes the handling.
int CGuildBattleSpec::OnBattleUpdate(CPacketBuffer* buffer)
{
    GuildBattleInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    if (message.nOperation == kOperationFullList) {
        m_Battles = message.vEntries;
        for (const GuildBattleInfoEntry& entry : m_Battles)
            Report(entry, false);
    } else if (message.nOperation == kOperationUpdate) {
        for (const GuildBattleInfoEntry& entry : message.vEntries) {
            // Report is given the message's entry, not the kept one, so it still has valid data
            // when Merge has just erased the battle.
            Merge(entry);
            Report(entry, true);
        }
    }
    // Goes out after the list has settled, and also when the operation was neither of the two
    // known ones.
    CClientNotify(INLMSG_D2C_GUILDBATTLE_UPDATE).Send(kNotifyFlags);
    return 1;
}

int CGuildBattleSpec::OnScore(CPacketBuffer* buffer)
{
    GuildBattleScoreNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Both scores and both names are overwritten together before the client is told, so it does
    // not find a mix of two messages.
    m_Score.nScore1 = message.nValue1;
    m_Score.nScore2 = message.nValue2;
    m_Score.strName1 = std::move(message.strText1);
    m_Score.strName2 = std::move(message.strText2);
    CClientNotify(INLMSG_D2C_GUILDBATTLE_SCORE).Send(kNotifyFlags);
    return 1;
}

// Replaces the kept battle with the same six identifying words, or removes it if the new state
// says so. A replaced battle keeps its place in the list.
void CGuildBattleSpec::Merge(const GuildBattleInfoEntry& entry)
{
    for (auto it = m_Battles.begin(); it != m_Battles.end(); ++it) {
        if (!SameBattle(*it, entry))
            continue;
        // Erasing invalidates the iterator, which is why the loop is left right after this and not
        // continued.
        if (entry.stBattle.nState == kStateRemoved)
            m_Battles.erase(it);
        else
            *it = entry;
        return;
    }
    // Unknown battles join the list whatever their state, removed ones too.
    m_Battles.push_back(entry);
}

// Turns one entry into client events. A full list tells just of battles being fought, while an
// update tells of acceptance and outcome, so that reloading the list does not repeat old results.
void CGuildBattleSpec::Report(const GuildBattleInfoEntry& entry, bool update)
{
    const std::optional<uint32_t> guild = PlayerGuildId();
    const uint32_t state = entry.stBattle.nState;
    if (!update) {
        if (state == kStateFighting)
            CClientNotify(INLMSG_D2C_GUILDBATTLE_PROCESS).Send(kNotifyFlags);
    } else {
        // Acceptance and outcome are told from the player's side, so an update says nothing
        // without a guild. The full-list branch needs no guild for its event.
        if (!guild)
            return;
        // The bit is 1 when the player's own guild made the request and 0 when another guild did.
        if (state == kStateAccepted)
            CClientNotify(INLMSG_D2C_GUILDBATTLE_ACCEPT)
                .Bits(entry.stBattle.nRequesterId == *guild ? 1 : 0, 1)
                .Text(entry.strText.c_str())
                .Send(kNotifyFlags);
        if (state == kStateDecided) {
            // A winner of 0 sends no result and plays no effect. Otherwise the winner is compared
            // with the player's guild: for guild 9, a winner of 9 sends 1 and a winner of 7 sends
            // 0, each with its own effect.
            const uint32_t winner = entry.stBattle.nWinnerId;
            if (winner == *guild) {
                CClientNotify(INLMSG_D2C_GUILDBATTLE_RESULT).Bits(1, 1).Send(kNotifyFlags);
                PlayOnPlayer("BPZZ_shengli");
            } else if (winner != 0) {
                CClientNotify(INLMSG_D2C_GUILDBATTLE_RESULT).Bits(0, 1).Send(kNotifyFlags);
                PlayOnPlayer("BPZZ_shibai");
            }
        }
    }
    if (guild) {
        // Judged from this entry alone: for a player in guild 9, an announced battle requested by
        // guild 7 sends 1, and one requested by guild 9 itself sends 0.
        const bool challenged = state == kStateAnnounced && entry.stBattle.nRequesterId != *guild;
        CClientNotify(INLMSG_D2C_GUILDBATTLE_SHOWSPR).Bits(challenged ? 1 : 0, 1).Send(kNotifyFlags);
    }
}
