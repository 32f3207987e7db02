// The system info spec.
#include "SystemInfoSpec.h"

#include "SpecDispatcher.h"
#include "SpecNotify.h"
#include "ServerClock.h"
#include "PacketBuffer.h"
#include "WorldMessages.h"

namespace {
enum : uint32_t {
    INLMSG_NETLAGINFO = 343,
    INLMSG_HEARTBEAT = 695,
};
} // namespace

CSystemInfoSpec::CSystemInfoSpec()
{
    GetSpecDispatcher()->RegisterPacketHandler(SystemHeartBeat::kId, INLMSG_HEARTBEAT, this);
}

int CSystemInfoSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

int CSystemInfoSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    if (eventId != INLMSG_HEARTBEAT)
        return 0;
    OnHeartBeat(buffer);
    return 1;
}

uint64_t CSystemInfoSpec::GetServerTime()
{
    return g_pServerClock ? g_pServerClock->GetServerTimeMs() : CServerClock::GetLocalTimeMs();
}

void CSystemInfoSpec::OnHeartBeat(CPacketBuffer* buffer)
{
    uint64_t received = 0;
    if (buffer && buffer->GetLength() >= PACKET_HEADER_SIZE)
        received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    SystemHeartBeat answer(buffer);
    if (!answer.IsValid() || !g_pServerClock)
        return;
    // Both stamps come from the same local clock; their low words are enough
    // for a round trip and wrap together.
    const int32_t roundTrip = int32_t(uint32_t(received) - uint32_t(answer.nClientTime));
    g_pServerClock->AddRoundTripSample(roundTrip);
    g_pServerClock->SetServerTime(answer.nServerTime);
    CSpecNotify(INLMSG_NETLAGINFO)
        .U32(uint32_t(g_pServerClock->GetRoundTrip()))
        .U32(uint32_t(g_pServerClock->GetServerTimeMs() / 1000))
        .Send();
}
