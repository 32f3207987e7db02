/*
 * Keeps the buffers in a ring: m_nHead is the oldest one's index and m_nCount the number held,
 * both changed under the lock. Push does not wake the worker; that takes a separate Signal.
 */
#include "MessageQueue.h"

#include "KyvTime.h"
#include "NetWipe.h"
#include "PacketBuffer.h"

MessageQueue::MessageQueue() : m_pLock(CreateLock()), m_hEvent(WSACreateEvent()) {}

// Takes no lock, so both threads must be done with the queue by now.
MessageQueue::~MessageQueue()
{
    // An unsent login request may still be among them.
    for (size_t i = 0; i < m_nCount; ++i) {
        CPacketBuffer* buffer = m_Ring[(m_nHead + i) % m_Ring.size()];
        WipeBuffer(buffer);
        CPacketBuffer::Free(buffer);
    }
    m_nCount = 0;
    if (m_hEvent != WSA_INVALID_EVENT)
        WSACloseEvent(m_hEvent);
    DestroyLock(m_pLock);
}

// Call with the lock held. Doubles the ring, 64 slots at first, and lays the buffers out from
// index 0, since their wrapped positions do not fit the new size.
void MessageQueue::Grow()
{
    std::vector<CPacketBuffer*> ring(m_Ring.empty() ? 64 : 2 * m_Ring.size());
    for (size_t i = 0; i < m_nCount; ++i)
        ring[i] = m_Ring[(m_nHead + i) % m_Ring.size()];
    m_Ring.swap(ring);
    m_nHead = 0;
}

void MessageQueue::Push(CPacketBuffer* buffer)
{
    if (!buffer)
        return;
    Lock(m_pLock);
    if (m_nCount == m_Ring.size())
        Grow();
    // With 64 slots, head 62 and 5 held, the new buffer lands at 67 % 64 = 3.
    m_Ring[(m_nHead + m_nCount) % m_Ring.size()] = buffer;
    ++m_nCount;
    Unlock(m_pLock);
}

CPacketBuffer* MessageQueue::Pop()
{
    CPacketBuffer* buffer = nullptr;
    Lock(m_pLock);
    if (m_nCount > 0) {
        buffer = m_Ring[m_nHead];
        m_nHead = (m_nHead + 1) % m_Ring.size();
        --m_nCount;
    }
    Unlock(m_pLock);
    return buffer;
}

bool MessageQueue::IsEmpty()
{
    Lock(m_pLock);
    const bool empty = m_nCount == 0;
    Unlock(m_pLock);
    return empty;
}

void MessageQueue::TakeAll(std::vector<CPacketBuffer*>& out)
{
    Lock(m_pLock);
    for (size_t i = 0; i < m_nCount; ++i)
        out.push_back(m_Ring[(m_nHead + i) % m_Ring.size()]);
    m_nHead = 0;
    m_nCount = 0;
    Unlock(m_pLock);
}

void MessageQueue::Signal()
{
    if (m_hEvent != WSA_INVALID_EVENT)
        WSASetEvent(m_hEvent);
}
