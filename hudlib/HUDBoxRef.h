// THUDBoxRef: what a window keeps to reach the modal box it waits on. The
// box's show call fills it before the box runs; the box's end empties it
// (the box clears the watch it holds). Nothing writes into it once the box
// returns, so the window that keeps it may go while its box runs: a box runs
// frames and server messages meanwhile.
#pragma once

#include <memory>

#include "HUDEventSource.h"

template <typename T>
class THUDBoxRef {
public:
    THUDBoxRef() = default;
    THUDBoxRef(const THUDBoxRef&) = delete;
    THUDBoxRef& operator=(const THUDBoxRef&) = delete;

    // The running box, or null.
    T* Get() const { return m_pWatch && m_pWatch->Alive() ? m_pBox : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }

    // For the show calls: the box about to run.
    void Set(T* box)
    {
        m_pBox = box;
        m_pWatch.reset(box ? new CHUDSourceWatch(box) : nullptr);
    }
    // Forgets the box (a window that closes it itself).
    void Reset() { Set(nullptr); }

private:
    T* m_pBox = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pWatch;
};
