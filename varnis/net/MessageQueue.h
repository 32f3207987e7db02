// The hand-over of packet buffers between the engine's main thread and the
// network worker thread: a locked first-in first-out queue that owns the
// buffers it holds, with a socket event that wakes the worker.
#pragma once

#include "kyvsock.h"

#include <cstddef>
#include <vector>

class CPacketBuffer;

class MessageQueue {
public:
    MessageQueue();
    virtual ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Ownership passes to the queue.
    void Push(CPacketBuffer* buffer);
    // The oldest buffer, or null; ownership passes to the caller.
    CPacketBuffer* Pop();
    bool IsEmpty();
    // Moves every queued buffer, oldest first, to the end of `out` under one
    // lock; the queue is empty afterwards.
    void TakeAll(std::vector<CPacketBuffer*>& out);
    void Signal();
    WSAEVENT GetEvent() const { return m_hEvent; }

private:
    void Grow();

    // A ring that grows when full and never shrinks, so that a steady stream
    // of messages passes without touching the heap.
    std::vector<CPacketBuffer*> m_Ring;
    size_t m_nHead = 0;
    size_t m_nCount = 0;
    CRITICAL_SECTION* m_pLock;
    WSAEVENT m_hEvent;
};
