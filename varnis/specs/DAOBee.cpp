// The bee spec.
#include "DAOBee.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ClientNotify.h"
#include "CurrencyControlMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"

// Keeps the bee records received from the server and turns client requests into bee messages for
// the game connection. One table routes both directions: OnRequest leads to the handlers that
// send, and OnPacket to those that receive. Record lists are merged into m_Records by id and stay
// there until Reset, so GetBeeRecord answers from what has arrived so far. Responses to operations
// are passed on to the client without being stored.
std::span<const SpecRoute> CDAOBee::Routes()
{
    using S = CDAOBee;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(BeeRecordListNotify::kId, INLMSG_S2C_BEE_RECORD_LIST_NOTIFY, &S::OnRecordList),
        SpecRoute::Packet(BeeOperationResponse::kId, INLMSG_S2C_BEE_OPERATION_RESPONSE, &S::OnOperationResponse),
        SpecRoute::Request(INLMSG_C2S_BEE_OPERATION_REQUEST, &S::OnOperation),
        SpecRoute::Request(INLMSG_C2S_BEE_TITLE_CHANGE_REQUEST, &S::OnTitleChange),
        SpecRoute::Request(INLMSG_BEE_TRANS_TEAM, &S::OnTransportTeam),
        SpecRoute::Request(INLMSG_USE_BEE_FOR_QUEST, &S::OnQuestTransport),
    };
    return kRoutes;
}

CDAOBee::CDAOBee()
{
    RegisterRoutes(Routes());
}

int CDAOBee::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CDAOBee::Reset()
{
    m_Records.clear();
}

// Does nothing to the records; Reset is the call that drops them.
void CDAOBee::Clear() {}

int CDAOBee::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// The pointer refers into m_Records, so it should not be kept across Reset or another record list.
// An unknown id gives null.
const BeeRecord* CDAOBee::GetBeeRecord(uint32_t id)
{
    for (const BeeRecord& record : m_Records)
        if (record.nId == id)
            return &record;
    return nullptr;
}

// --- requests ------------------------------------------------------------------------

int CDAOBee::SendOperation(uint32_t operation, uint32_t value)
{
    BeeOperationRequest message(CSpecDispatcher::kSlotGame, operation, value);
    GetSpecDispatcher()->SendToGame(message);
    // The result is 1 whether or not the message could be sent, so callers learn the outcome only
    // from OnOperationResponse.
    return 1;
}

int CDAOBee::OnOperation(IMessageReader* reader)
{
    const uint32_t operation = ReadRequestU32(reader, 16);
    const uint32_t value = ReadRequestU32(reader);
    return SendOperation(operation, value);
}

int CDAOBee::OnTitleChange(IMessageReader* reader)
{
    const uint32_t recordId = ReadRequestU32(reader);
    std::string title = ReadRequestText(reader);
    // One byte is left for the terminating zero: if the buffer were 32 bytes, a 40-byte title
    // would be cut to 31.
    if (title.size() >= kTitleBufferSize)
        title.resize(kTitleBufferSize - 1);
    BeeTitleChangeRequest message(CSpecDispatcher::kSlotGame, recordId, title);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOBee::OnTransportTeam(IMessageReader* reader)
{
    // The team and quest requests use the same message as OnOperation, with the operation fixed
    // here and only the value read from the client.
    return SendOperation(kOperationTeam, ReadRequestU32(reader));
}

int CDAOBee::OnQuestTransport(IMessageReader* reader)
{
    return SendOperation(kOperationQuest, ReadRequestU32(reader));
}

// --- received messages -------------------------------------------------------------------

int CDAOBee::OnRecordList(CPacketBuffer* buffer)
{
    BeeRecordListNotify message(buffer);
    for (const BeeRecordEntry& entry : message.vRecords) {
        BeeRecord record;
        record.nId = entry.dwValues[0];
        record.nMapId = entry.dwValues[1];
        // The coordinates travel as raw float bits in 32-bit words, so they are copied and not
        // converted: 0x3F800000 becomes 1.0, where a cast would give 1065353216.0.
        std::memcpy(&record.fX, &entry.dwValues[2], sizeof(float));
        std::memcpy(&record.fY, &entry.dwValues[3], sizeof(float));
        // Equal sizes mean the copy below neither reads past the entry's text nor leaves part of
        // the title unset.
        static_assert(sizeof(record.szTitle) == sizeof(entry.szText));
        std::memcpy(record.szTitle, entry.szText, sizeof(record.szTitle));
        // A list adds and replaces but never removes: with records 4 and 7 kept, a list of 7 and 9
        // leaves 4, the new 7, and 9.
        auto it = std::find_if(m_Records.begin(), m_Records.end(),
                               [&](const BeeRecord& kept) { return kept.nId == record.nId; });
        if (it != m_Records.end())
            *it = record;
        else
            m_Records.push_back(record);
    }
    // Sent once after the whole list is merged and without data, so the client looks the records
    // up through GetBeeRecord.
    CSpecDispatcher::NotifyClient(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    return 1;
}

int CDAOBee::OnOperationResponse(CPacketBuffer* buffer)
{
    BeeOperationResponse message(buffer);
    // The operation goes out in 16 bits, so the mask keeps its low half: 0x20003 is reported as 3.
    CClientNotify(INLMSG_S2C_BEE_OPERATION_RESPONSE)
        .Bits(message.nOperation & 0xFFFF, 16)
        .U32(message.nValue1)
        .U32(message.nValue2)
        .Send();
    return 1;
}
