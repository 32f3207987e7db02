#include "MessageQueue.h"

#include "KyvTime.h"
#include "NetWipe.h"
#include "PacketBuffer.h"

MessageQueue::MessageQueue() : m_pLock(CreateLock()), m_hEvent(WSACreateEvent()) {}

MessageQueue::~MessageQueue()
{
    // An unsent login request may still be among them.
    for (CPacketBuffer* buffer : m_Queue) {
        WipeBuffer(buffer);
        CPacketBuffer::Free(buffer);
    }
    m_Queue.clear();
    if (m_hEvent != WSA_INVALID_EVENT)
        WSACloseEvent(m_hEvent);
    DestroyLock(m_pLock);
}

void MessageQueue::Push(CPacketBuffer* buffer)
{
    if (!buffer)
        return;
    Lock(m_pLock);
    m_Queue.push_back(buffer);
    Unlock(m_pLock);
}

CPacketBuffer* MessageQueue::Pop()
{
    CPacketBuffer* buffer = nullptr;
    Lock(m_pLock);
    if (!m_Queue.empty()) {
        buffer = m_Queue.front();
        m_Queue.pop_front();
    }
    Unlock(m_pLock);
    return buffer;
}

bool MessageQueue::IsEmpty()
{
    Lock(m_pLock);
    const bool empty = m_Queue.empty();
    Unlock(m_pLock);
    return empty;
}

void MessageQueue::TakeAll(std::vector<CPacketBuffer*>& out)
{
    Lock(m_pLock);
    out.insert(out.end(), m_Queue.begin(), m_Queue.end());
    m_Queue.clear();
    Unlock(m_pLock);
}

void MessageQueue::Signal()
{
    if (m_hEvent != WSA_INVALID_EVENT)
        WSASetEvent(m_hEvent);
}
