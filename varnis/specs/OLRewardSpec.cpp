// The online reward spec.
#include "OLRewardSpec.h"

#include <algorithm>

#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "PacketBuffer.h"
#include "ServerClock.h"
#include "SpecDispatcher.h"

namespace {

// Kinds from here on are the newcomer's rewards.
constexpr uint32_t kTyroKind = 100;

// Whole seconds the message waited since the network worker stamped its
// arrival into the header.
uint32_t SecondsWaited(CPacketBuffer* buffer)
{
    uint64_t received = 0;
    if (buffer->GetData() && buffer->GetLength() >= PACKET_HEADER_SIZE)
        received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    // Whole seconds are rounded down: 2999 ms gives 2.
    const uint32_t waitedMs = uint32_t(CServerClock::GetLocalTimeMs() - received);
    return uint32_t(double(waitedMs) * 0.001);
}

} // namespace

// The reward notice is a raw packet route, found by its message id without a client event id in
// the table.
std::span<const SpecRoute> COLRewardSpec::Routes()
{
    using S = COLRewardSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_ONLINE_REWARD_GAIN_REQUEST, &S::OnGain),
        SpecRoute::RawPacket(OnlineRewardNotify::kId, &S::OnRewardTimer),
    };
    return kRoutes;
}

COLRewardSpec::COLRewardSpec()
{
    RegisterRoutes(Routes());
}

int COLRewardSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int COLRewardSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int COLRewardSpec::OnGain(IMessageReader*)
{
    OnlineRewardGainRequest message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int COLRewardSpec::OnRewardTimer(CPacketBuffer* buffer)
{
    // Reads the arrival time from the raw header before the buffer is handed to the message.
    const uint32_t waited = SecondsWaited(buffer);
    OnlineRewardNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const uint8_t step = message.byValue;
    const uint32_t remaining = message.nValue1;
    const uint32_t kind = message.nValue2;
    // Lower kinds first end the newcomer's reward on the client, then report the remaining time as
    // it arrived, without taking off the wait.
    if (kind < kTyroKind) {
        CSpecDispatcher::NotifyClient(INLMSG_TYRO_REWARD_END);
        CClientNotify(INLMSG_ONLINE_REWARD_NOTIFY).Bits(step, 8).U32(remaining).Send();
        return 1;
    }
    // A message that waited longer than the time left reports none left.
    const int64_t left = std::max<int64_t>(int64_t(remaining) - int64_t(waited), 0);
    // With 60 seconds remaining and 5 waited the client gets 55; with 3 remaining and 5 waited it
    // gets 0. The signed 64-bit subtraction keeps 3 - 5 from wrapping to a huge number. Note that
    // nValue5 goes ahead of the time left.
    CClientNotify(INLMSG_TYRO_REWARD)
        .Bits(step, 8)
        .U32(message.nValue5)
        .U32(uint32_t(left))
        .U32(message.nValue3)
        .U32(message.nValue4)
        .Send();
    return 1;
}
