// The friend-present spec.
#include "DAOFriendPresent.h"

#include <algorithm>

#include "ClientNotify.h"
#include "FriendLargessRequest.h"
#include "InlMsg.h"
#include "MailActivityMessages.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

namespace {

// Keeps the friend presents announced by the server in a queue and sends the client's own present
// requests on to the game connection. A spring notification appends one entry and then tells the
// client the sender's id, with which the entry can be looked up. Entries leave the queue from the
// front, by sender, or all at once on Reset, and several may share a sender.
constexpr uint32_t kRequestTextSize = 260;

} // namespace

std::span<const SpecRoute> CDAOFriendPresent::Routes()
{
    using S = CDAOFriendPresent;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2GS_FRIEND_LARGESS_REQUEST, &S::OnPresentRequest),
        SpecRoute::Packet(FriendLargessSpringNotify::kId, INLMSG_GS2C_FRIEND_LARGESS_SPRING_NOTIFY,
                          &S::OnSpringNotify),
    };
    return kRoutes;
}

CDAOFriendPresent::CDAOFriendPresent()
{
    RegisterRoutes(Routes());
}

int CDAOFriendPresent::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    // Other event ids return 1 here and never reach the route table.
    if (eventId != INLMSG_C2GS_FRIEND_LARGESS_REQUEST)
        return 1;
    return RouteRequest(Routes(), eventId, reader);
}

int CDAOFriendPresent::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CDAOFriendPresent::Reset()
{
    m_Presents.clear();
}

void CDAOFriendPresent::PopFirstPresent()
{
    if (!m_Presents.empty())
        m_Presents.pop_front();
}

bool CDAOFriendPresent::IsEmpty()
{
    return m_Presents.empty();
}

const FRIEND_PRESENT* CDAOFriendPresent::GetPresentSender(uint32_t senderId)
{
    // Searches from the front, so the oldest present of the sender is found. The pointer leads
    // into the queue and must not be used once that entry is removed.
    auto it = std::find_if(m_Presents.begin(), m_Presents.end(),
                           [senderId](const FRIEND_PRESENT& present) { return present.nSenderId == senderId; });
    return it == m_Presents.end() ? nullptr : &*it;
}

void CDAOFriendPresent::RemovePresent(uint32_t senderId)
{
    // Removes all entries of the sender, not just the one GetPresentSender finds: senders 3, 4, 3
    // become 4 after a call with 3.
    std::erase_if(m_Presents, [senderId](const FRIEND_PRESENT& present) { return present.nSenderId == senderId; });
}

void CDAOFriendPresent::RunTest()
{
    constexpr uint32_t kSampleType = 1;
    const struct {
        uint32_t senderId;
        uint32_t param;
    } samples[] = {{1, 30}, {3, 40}, {4, 50}};
    // The samples go behind entries already queued; only sender 1 is announced afterwards.
    for (const auto& sample : samples)
        m_Presents.push_back({"", sample.senderId, kSampleType, sample.param, 0});
    NotifyNotice(1);
}

void CDAOFriendPresent::NotifyNotice(uint32_t senderId)
{
    CClientNotify(INLMSG_S2C_FRIEND_LARGESS_SPRING_NOTIFY).U32(senderId).Send();
}

int CDAOFriendPresent::OnPresentRequest(IMessageReader* reader)
{
    char textA[kRequestTextSize] = {};
    char textB[kRequestTextSize] = {};
    if (reader) {
        reader->ReadString(textA, sizeof(textA));
        reader->ReadString(textB, sizeof(textB));
    }
    // Each read takes the next field, so these statements must keep their order. Locals are used
    // because C++ does not fix the order in which call arguments are evaluated.
    const uint32_t triggerType = ReadRequestU32(reader);
    const uint32_t triggerParam = ReadRequestU32(reader);
    const uint32_t choice = ReadRequestU32(reader);
    const uint32_t senderId = ReadRequestU32(reader);
    const uint32_t noticeValue = ReadRequestU32(reader);
    FriendLargessRequest message(CSpecDispatcher::kSlotGame, textA, textB, triggerType, triggerParam, choice, senderId,
                                 noticeValue);
    return GetSpecDispatcher()->SendToGame(message);
}

int CDAOFriendPresent::OnSpringNotify(CPacketBuffer* buffer)
{
    FriendLargessSpringNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const IntQuad& values = message.stPresent;
    // Stored before the notice, so a window that asks for this sender at once finds the entry.
    m_Presents.push_back({message.strName, values.nValue1, values.nValue2, values.nValue3, values.nValue4});
    NotifyNotice(values.nValue1);
    return 1;
}
