// The PvP revenge spec.
#include "DAOPVPRevenge.h"

#include <cstring>

#include "ClientNotify.h"
#include "GuildMemberMessages.h"
#include "GuildRefineMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"

namespace {

// Keeps the PvP revenge records received from the server, sends the client's transmit request and
// reports changes and results to the client. One helper turns wire entries into stored ones, for a
// single record as well as for a whole list. A single record is appended, while a list replaces
// what is held. The client is notified after the stored list has changed, so a window that reads
// it then sees the new state.
PvpRevengeEntry ToEntry(const PvpRevengeTeleportEntry& wire)
{
    PvpRevengeEntry entry{};
    entry.nRecordId = wire.dwValues[0];
    entry.dwUnplaced1 = wire.dwValues[1];
    entry.nFirstId = wire.dwValues[2];
    static_assert(sizeof(entry.szFirstName) == sizeof(wire.szName1));
    // The whole fixed-size array is copied, with no search for a terminator; the assert above
    // stops the build if the two sizes differ.
    std::memcpy(entry.szFirstName, wire.szName1, sizeof(entry.szFirstName));
    entry.nSecondId = wire.nValue1;
    std::memcpy(entry.szSecondName, wire.szName2, sizeof(entry.szSecondName));
    entry.nThirdId = wire.nValue2;
    std::memcpy(entry.szThirdName, wire.szName3, sizeof(entry.szThirdName));
    entry.nTime = wire.nValue3;
    entry.nLine = wire.nValue4;
    return entry;
}

} // namespace

std::span<const SpecRoute> CDAOPVPRevenge::Routes()
{
    using S = CDAOPVPRevenge;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(PvpRevengeTeleportNotify::kId, INLMSG_PVP_REVENGE_TELEPORT_NOTIFY, &S::OnTeleportNotify),
        SpecRoute::Packet(PvpRevengeTeleportList::kId, INLMSG_PVP_REVENGE_TELEPORT_LIST, &S::OnTeleportList),
        SpecRoute::Packet(PvpRevengeTeleportRes::kId, INLMSG_PVP_REVENGE_TELEPORT_RES, &S::OnTeleportResult),
        SpecRoute::Request(INLMSG_PVP_REVENGE_REQUEST_TRANSMIT, &S::OnTransmitRequest),
    };
    return kRoutes;
}

CDAOPVPRevenge::CDAOPVPRevenge()
{
    RegisterRoutes(Routes());
}

int CDAOPVPRevenge::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CDAOPVPRevenge::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CDAOPVPRevenge::Reset()
{
    // Swapping with an empty vector releases the storage as well, which clear() would keep.
    std::vector<PvpRevengeEntry>().swap(m_List);
}

// Handled even when the game connection does not take the message.
int CDAOPVPRevenge::OnTransmitRequest(IMessageReader* reader)
{
    PvpRevengeTeleportReq message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOPVPRevenge::OnTeleportNotify(CPacketBuffer* buffer)
{
    PvpRevengeTeleportNotify message(buffer);
    if (!message.IsValid())
        return 1;
    m_List.push_back(ToEntry(message.stRevenge));
    uint32_t dropped = 0;
    // The new record is already counted here. A list that was full loses its front entry and the
    // client is told 1; otherwise it is told 0.
    if (m_List.size() > kMaxEntries) {
        m_List.erase(m_List.begin());
        dropped = 1;
    }
    NotifyTeleport(dropped);
    return 1;
}

int CDAOPVPRevenge::OnTeleportList(CPacketBuffer* buffer)
{
    PvpRevengeTeleportList message(buffer);
    if (!message.IsValid())
        return 1;
    // Reached only with a valid message, so a bad one leaves the old records in place.
    m_List.clear();
    m_List.reserve(message.vEntries.size());
    for (const PvpRevengeTeleportEntry& wire : message.vEntries)
        m_List.push_back(ToEntry(wire));
    // Set before the notice, together with the entries, so both belong to the same message when
    // the client reacts.
    m_nListValue = message.nValue;
    NotifyTeleportList();
    return 1;
}

int CDAOPVPRevenge::OnTeleportResult(CPacketBuffer* buffer)
{
    PvpRevengeTeleportRes message(buffer);
    // The two values change places: nValue1 = 7 and nValue2 = 9 reach the client as 9, then 7.
    if (message.IsValid())
        NotifyTeleportResult(message.nValue2, message.nValue1);
    return 1;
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
