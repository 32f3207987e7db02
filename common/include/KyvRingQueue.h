// A first-in, first-out queue over one ring that only grows. A popped
// element is not destroyed: the next push that comes round to its place
// assigns over it, so elements that hold strings or arrays keep their
// capacity, and a queue that has reached its usual length takes no memory
// for a push (a deque takes and frees a block as its window moves along).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class CKyvRingQueue {
public:
    bool empty() const { return m_nCount == 0; }
    size_t size() const { return m_nCount; }
    T& front() { return m_Ring[m_nHead]; }
    const T& front() const { return m_Ring[m_nHead]; }
    void push_back(const T& value)
    {
        if (m_nCount == m_Ring.size())
            Grow();
        m_Ring[(m_nHead + m_nCount) % m_Ring.size()] = value;
        ++m_nCount;
    }
    // The slot the next entry goes into, kept from an earlier one so its
    // memory is reused; it joins the queue only with commit_back(), so a
    // slot filled halfway (a short message) is simply filled again later.
    T& back_slot()
    {
        if (m_nCount == m_Ring.size())
            Grow();
        return m_Ring[(m_nHead + m_nCount) % m_Ring.size()];
    }
    void commit_back()
    {
        if (m_nCount < m_Ring.size())
            ++m_nCount;
    }
    void pop_front()
    {
        if (m_nCount == 0)
            return;
        m_nHead = (m_nHead + 1) % m_Ring.size();
        --m_nCount;
    }
    void clear()
    {
        m_nHead = 0;
        m_nCount = 0;
    }

private:
    void Grow()
    {
        std::vector<T> ring(m_Ring.empty() ? 16 : m_Ring.size() * 2);
        for (size_t i = 0; i < m_nCount; ++i)
            ring[i] = std::move(m_Ring[(m_nHead + i) % m_Ring.size()]);
        m_Ring.swap(ring);
        m_nHead = 0;
    }

    std::vector<T> m_Ring;
    size_t m_nHead = 0;
    size_t m_nCount = 0;
};
