// The honour spec and the reputation spec.
#include "HonorSpec.h"
#include "ReputationSpec.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <type_traits>

#include "CharNoticeMessages.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "SpecDispatcher.h"

// --- honour ----------------------------------------------------------------------

std::span<const SpecRoute> CHonorSpec::Routes()
{
    using S = CHonorSpec;
    // Static, so the span returned from here outlives the call.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NotifyCharGloryInfo::kId, INLMSG_NOTIFY_CHAR_GLORY, &S::OnGloryInfo),
    };
    return kRoutes;
}

CHonorSpec::CHonorSpec()
{
    RegisterRoutes(Routes());
}

// The honour spec has no request routes, so whatever is asked gets 0.
int CHonorSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

int CHonorSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Works out the honour gained before storing the new record, because the gain is the difference
// from the record still kept. Storing first would make it zero each time.
int CHonorSpec::OnGloryInfo(CPacketBuffer* buffer)
{
    NotifyCharGloryInfo message(buffer);
    const auto& values = message.stGlory.dwValues;
    if (message.byShowGain == 1) {
        // Both honours are the server's: their difference is worked out wide
        // (it spans at most 32 bits once positive).
        const int64_t gain = int64_t(int32_t(values[1])) - m_Glory.nTodayHonor;
        CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
        // A loss, an unchanged value or a missing player just skips the floating number; the
        // record below is stored all the same. With 120 kept and 150 received, the number shown is
        // 30.
        if (gain > 0 && player) {
            LTRotation rotation;
            LTVector position;
            player->GetRotation(rotation);
            player->GetPosition(position);
            // The rotation's first column: where the player faces.
            const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2],
                        w = rotation.m_Quat[3];
            // With the identity rotation (0, 0, 0, 1) this gives (1, 0, 0). A quarter turn about
            // z, roughly (0, 0, 0.707, 0.707), gives (0, 1, 0). A unit quaternion yields a vector
            // of length one, so kGainDistance below is the real distance.
            const LTVector forward(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
            const LTVector point(position.x + kGainDistance * forward.x, position.y + kGainDistance * forward.y,
                                 position.z + kGainDistance * forward.z);
            // The cast loses nothing: the largest possible gain, 2147483647 less -2147483648, is
            // 4294967295 and just fits.
            SendNumberFxMessage(point, uint32_t(gain), 1);
        }
    }
    m_nCharId = message.nObjectId;
    // The order is that of the message's values: value i lands in field i. Value 1 must stay
    // nTodayHonor, since the gain above is taken from the same pair.
    int32_t* fields[] = {&m_Glory.nTodayKill,     &m_Glory.nTodayHonor,     &m_Glory.nYesterdayKill,
                         &m_Glory.nYesterdayHonor, &m_Glory.nThisWeekKill,   &m_Glory.nThisWeekHonor,
                         &m_Glory.nLastWeekKill,   &m_Glory.nLastWeekHonor,  &m_Glory.nLastWeekRank,
                         &m_Glory.nTotalKill,      &m_Glory.nHonorUsable};
    // Stops the build if the message and this table ever differ in length, which would otherwise
    // make the loop below run past the table or leave fields unset.
    static_assert(std::size(fields) == std::tuple_size_v<std::decay_t<decltype(values)>>);
    for (size_t i = 0; i < values.size(); ++i)
        *fields[i] = int32_t(values[i]);
    // Sent after the record is filled, so a client that reads it in answer sees the new values.
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_CHAR_GLORY);
    return 1;
}

// --- reputation ------------------------------------------------------------------

std::span<const SpecRoute> CReputationSpec::Routes()
{
    using S = CReputationSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NotifyCharRenownInfo::kId, INLMSG_CHAR_RENOWN, &S::OnRenownInfo),
    };
    return kRoutes;
}

CReputationSpec::CReputationSpec()
{
    RegisterRoutes(Routes());
}

int CReputationSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

int CReputationSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// The pointer leads into the kept list, so do not hold it across OnRenownInfo, where an append may
// move the entries. An unknown id gives null.
const RenownEntry* CReputationSpec::GetRenown(uint32_t renownId)
{
    for (const RenownEntry& entry : m_Renown)
        if (entry.nRenownId == renownId)
            return &entry;
    return nullptr;
}

// Hands out the live list, not a copy; later messages change what the reference shows.
const std::vector<RenownEntry>& CReputationSpec::GetRenownList()
{
    return m_Renown;
}

// Updates known ids and appends new ones; ids absent from the message keep their value. With 5 at
// 100 kept, a message of 5 at 120 and 8 at 10 leaves both ids, at 120 and 10.
int CReputationSpec::OnRenownInfo(CPacketBuffer* buffer)
{
    NotifyCharRenownInfo message(buffer);
    for (const IdValuePair& pair : message.vRenown) {
        auto it = std::find_if(m_Renown.begin(), m_Renown.end(),
                               [&](const RenownEntry& entry) { return entry.nRenownId == pair.nId; });
        if (it != m_Renown.end())
            it->nValue = int32_t(pair.nValue);
        else
            m_Renown.push_back({pair.nId, int32_t(pair.nValue)});
    }
    CSpecDispatcher::NotifyClient(INLMSG_CHAR_RENOWN);
    return 1;
}
