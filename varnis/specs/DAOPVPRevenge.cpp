// The PvP revenge spec's reports to the client.
#include "DAOPVPRevenge.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"

int CDAOPVPRevenge::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

void CDAOPVPRevenge::NotifyTeleportList()
{
    CSpecDispatcher::NotifyClient(INLMSG_PVP_REVENGE_TELEPORT_LIST);
}

void CDAOPVPRevenge::NotifyTeleport(uint32_t value)
{
    CClientNotify(INLMSG_PVP_REVENGE_TELEPORT_NOTIFY).U32(value).Send();
}

void CDAOPVPRevenge::NotifyTeleportResult(uint32_t first, uint32_t second)
{
    CClientNotify(INLMSG_PVP_REVENGE_TELEPORT_RES).U32(first).U32(second).Send();
}
