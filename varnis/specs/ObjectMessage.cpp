// Engine messages to game objects.
#include "ObjectMessage.h"

#include <cstring>

#include "ServerObjectMgr.h"
#include "iltmessage.h"

// Builds an engine message from 32-bit fields, the id first, and passes a read view of it to the
// server object manager, addressed by object id or by engine handle. The message is created before
// the first write, because a write without a writer is silently dropped.
CObjectMessage::CObjectMessage(uint32_t messageId)
{
    m_Message.Create();
    U32(messageId);
}

CObjectMessage& CObjectMessage::U32(uint32_t value)
{
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteBits(value, 32);
    return *this;
}

CObjectMessage& CObjectMessage::Float(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

void CObjectMessage::SendToObject(uint64_t id)
{
    CMessageRef read;
    m_Message.GetRead(read);
    if (read.Reader() && g_pServerObjectMgr)
        g_pServerObjectMgr->SendMessageToObject(id, read.Reader());
}

void CObjectMessage::SendToHandle(HOBJECT object)
{
    CMessageRef read;
    m_Message.GetRead(read);
    if (read.Reader() && g_pServerObjectMgr)
        g_pServerObjectMgr->SendMessageToHandle(read.Reader(), object);
}
