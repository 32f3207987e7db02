// The invitation spec.
#include "InviteDAO.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "PacketBuffer.h"
#include "TeamMessages.h"

namespace {

// The cancel message has no layout of its own; nothing of it is read.
constexpr uint32_t kInviteCancelId = 1057;

} // namespace

// Only packets are routed here. The handlers keep nothing: an invitation or a response is passed
// on to the client as an event.
std::span<const SpecRoute> CInviteDAO::Routes()
{
    using S = CInviteDAO;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(InviteRequestMessage::kId, INLMSG_GS2C_INVITE_REQUEST, &S::OnInvite),
        SpecRoute::Packet(InviteResponseMessage::kId, INLMSG_GS2C_INVITE_RESPONSE, &S::OnResponse),
        SpecRoute::Packet(kInviteCancelId, INLMSG_GS2C_INVITE_CANCEL, &S::OnCancel),
    };
    return kRoutes;
}

CInviteDAO::CInviteDAO()
{
    RegisterRoutes(Routes());
}

// There are no request routes, so the reader is left unread and the answer is 1.
int CInviteDAO::OnRequest(uint32_t, IMessageReader*)
{
    return 1;
}

int CInviteDAO::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CInviteDAO::OnInvite(CPacketBuffer* buffer)
{
    InviteRequestMessage message(buffer);
    if (!message.IsValid())
        return 1;
    const InviteInfoEntry& info = message.stInfo;
    // The client gets this under its own event, not the one the packet is routed by. The order of
    // the calls is the layout of the event: the two texts stand between the fourth and fifth
    // values, so moving a line shifts what the receiver reads.
    CClientNotify(INLMSG_GS2C_INVITE_ME)
        .U32(message.byInviteType)
        .TextHandle(message.strInviter.c_str())
        .U32(info.dwValues[0])
        .U32(info.dwValues[1])
        .U32(info.dwValues[2])
        .U32(info.dwValues[3])
        .Text(info.strText1.c_str())
        .Text(info.strText2.c_str())
        .U32(info.dwValues[4])
        .U32(info.dwValues[5])
        .Send();
    return 1;
}

// Passes the outcome on with the type ahead of the result and both names after them. An invalid
// message sends nothing.
int CInviteDAO::OnResponse(CPacketBuffer* buffer)
{
    InviteResponseMessage message(buffer);
    if (!message.IsValid())
        return 1;
    // The second byte goes first.
    CClientNotify(INLMSG_GS2C_INVITE_RESPONSE)
        .U32(message.byInviteType)
        .U32(message.byResult)
        .TextHandle(message.strName1.c_str())
        .TextHandle(message.strName2.c_str())
        .Send();
    return 1;
}

int CInviteDAO::OnCancel(CPacketBuffer* buffer)
{
    // No message object is built from this packet, so the handler gives the buffer back itself.
    CPacketBuffer::Free(buffer);
    return 1;
}
