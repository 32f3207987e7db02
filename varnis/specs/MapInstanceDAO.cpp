// The map instance spec.
#include "MapInstanceDAO.h"

#include "CharData.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "MailActivityMessages.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

// Keeps the latest data about the player's map instance and sends instance actions to the game
// server. OnClientInfo fills m_Info from a packet and then sends a notice without data, on which
// the client can fetch the record through GetInstanceInfo. OnAction puts the stored instance key
// into its request, so it builds on an earlier packet. Reset empties the record and sends the same
// notice.
std::span<const SpecRoute> CMapInstanceDAO::Routes()
{
    using S = CMapInstanceDAO;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2D_MAPINST_RQACTION, &S::OnAction),
        SpecRoute::Packet(InstanceClientInfo::kId, INLMSG_INSTANCE_CLIENT_INFO, &S::OnClientInfo),
    };
    return kRoutes;
}

CMapInstanceDAO::CMapInstanceDAO()
{
    RegisterRoutes(Routes());
}

int CMapInstanceDAO::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    if (eventId != INLMSG_C2D_MAPINST_RQACTION)
        return 1;
    return RouteRequest(Routes(), eventId, reader);
}

int CMapInstanceDAO::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CMapInstanceDAO::Reset()
{
    ClearInstanceInfo(1);
}

int CMapInstanceDAO::ClearInstanceInfo(uint8_t notify)
{
    // Emptied before the notice goes out, so whoever asks on that notice gets null and not the old
    // instance.
    m_Info = MapInstanceInfo{};
    if (!notify)
        return 0;
    CClientNotify(INLMSG_INSTANCE_CLIENT_INFO).Send();
    return 1;
}

const MapInstanceInfo* CMapInstanceDAO::GetInstanceInfo()
{
    // A key of 0 means there is no instance. The pointer leads to the member itself, so a later
    // packet or Reset changes what its holder sees.
    return m_Info.nInstanceKey != 0 ? &m_Info : nullptr;
}

int CMapInstanceDAO::OnAction(IMessageReader* reader)
{
    const uint32_t action = ReadRequestU32(reader);
    const uint32_t parameter = ReadRequestU32(reader);
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!player)
        return 0;
    RequestInstanceAction message(CSpecDispatcher::kSlotGame, player->GetCharId(), m_Info.nInstanceKey,
                                  uint8_t(action), parameter);
    return GetSpecDispatcher()->SendToGame(message);
}

int CMapInstanceDAO::OnClientInfo(CPacketBuffer* buffer)
{
    InstanceClientInfo message(buffer);
    if (!message.IsValid())
        return 1;
    m_Info.nInstanceKey = message.nInstanceId;
    m_Info.nMapId = message.nValue1;
    m_Info.nSecondsLeft = message.nValue2;
    m_Info.nLevel = message.nValue3;
    CClientNotify(INLMSG_INSTANCE_CLIENT_INFO).Send();
    return 1;
}
