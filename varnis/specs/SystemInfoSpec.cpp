// The system info spec.
#include "SystemInfoSpec.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "ServerClock.h"
#include "PacketBuffer.h"
#include "WorldMessages.h"

std::span<const SpecRoute> CSystemInfoSpec::Routes()
{
    // Static, since the returned span does not own the row and is used again for every dispatch.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(SystemHeartBeat::kId, INLMSG_HEARTBEAT, &CSystemInfoSpec::OnHeartBeat),
    };
    return kRoutes;
}

CSystemInfoSpec::CSystemInfoSpec()
{
    RegisterRoutes(Routes());
}

int CSystemInfoSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CSystemInfoSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

uint64_t CSystemInfoSpec::GetServerTime()
{
    // Without the server clock the local time stands in, so callers get a running time and not 0.
    return g_pServerClock ? g_pServerClock->GetServerTimeMs() : CServerClock::GetLocalTimeMs();
}

int CSystemInfoSpec::OnHeartBeat(CPacketBuffer* buffer)
{
    uint64_t received = 0;
    // The receive stamp is read before SystemHeartBeat takes the buffer over. A missing or short
    // buffer leaves it at 0.
    if (buffer && buffer->GetLength() >= PACKET_HEADER_SIZE)
        received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    SystemHeartBeat answer(buffer);
    if (!answer.IsValid() || !g_pServerClock)
        return 1;
    // Both stamps come from the same local clock; their low words are enough
    // for a round trip and wrap together.
    const int32_t roundTrip = int32_t(uint32_t(received) - uint32_t(answer.nClientTime));
    g_pServerClock->AddRoundTripSample(roundTrip);
    g_pServerClock->SetServerTime(answer.nServerTime);
    CClientNotify(INLMSG_NETLAGINFO)
        .U32(uint32_t(g_pServerClock->GetRoundTrip()))
        .U32(uint32_t(g_pServerClock->GetServerTimeMs() / 1000))
        .Send();
    return 1;
}
