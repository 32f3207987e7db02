// The double-experience spec.
#include "DaoDoubleExpTime.h"

#include "CharNoticeMessages.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"

// Switches double experience on or off at the client's request and follows the server's answers. A
// window request goes through OnSwitch and RequestDoubleExpTime to the game server; the reply
// reaches OnState, which tells the client and sets m_bRunning. The flag changes on a reply or a
// reset, not on the request.
std::span<const SpecRoute> CDaoDoubleExpTime::Routes()
{
    using S = CDaoDoubleExpTime;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_DOUBLEEXPTIME_REQUEST, &S::OnSwitch),
        SpecRoute::RawPacket(DoubleExpTimeResponse::kId, &S::OnState),
    };
    return kRoutes;
}

CDaoDoubleExpTime::CDaoDoubleExpTime()
{
    RegisterRoutes(Routes());
}

int CDaoDoubleExpTime::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CDaoDoubleExpTime::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CDaoDoubleExpTime::Reset()
{
    m_bRunning = 0;
}

// The parameter is inverted on the way out: 0 sends 1, and any other value sends 0.
int CDaoDoubleExpTime::RequestDoubleExpTime(uint8_t off)
{
    DoubleExpTimeOperation message(CSpecDispatcher::kSlotGame, off == 0 ? 1 : 0);
    return GetSpecDispatcher()->SendToGame(message);
}

// The window asks with a non-zero value to switch it on.
int CDaoDoubleExpTime::OnSwitch(IMessageReader* reader)
{
    RequestDoubleExpTime(ReadRequestU32(reader) != 0 ? 0 : 1);
    return 1;
}

// 0 means it runs.
int CDaoDoubleExpTime::OnState(CPacketBuffer* buffer)
{
    DoubleExpTimeResponse message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify(INLMSG_DOUBLEEXPTIME_RESPONSE).U32(message.byState).Send();
    // The client gets the raw byte, while m_bRunning holds its inverse.
    m_bRunning = message.byState == 0 ? 1 : 0;
    return 1;
}
