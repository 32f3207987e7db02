// The level-loading controller: follows the engine's map load. The map's
// pre-loading notification prepares the loading screen and switches to it,
// the first load-progress report starts a thread that draws that screen ten
// times a second while the main thread is busy loading, the world entry
// stops the thread, and the switch notification goes to the world screen.
// One instance, made by GetInstance and removed by DestroyInstance; the
// destructor stops a running thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "kyvwin.h"

class IMessageReader;

// The client shell's render lock held for a scope, so that the loading
// thread never draws a screen half laid out; nothing without a client shell.
class CRenderSection {
public:
    CRenderSection();
    ~CRenderSection();
    CRenderSection(const CRenderSection&) = delete;
    CRenderSection& operator=(const CRenderSection&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};

class CLevelLoadingCtrl {
public:
    // The map id before the first pre-loading notification.
    static constexpr uint32_t kNoMap = 999;

    static CLevelLoadingCtrl* GetInstance();
    static void DestroyInstance();
    static bool HasInstance();

    CLevelLoadingCtrl();
    ~CLevelLoadingCtrl();
    CLevelLoadingCtrl(const CLevelLoadingCtrl&) = delete;
    CLevelLoadingCtrl& operator=(const CLevelLoadingCtrl&) = delete;

    // 1 for the pre-loading, post-loading and switch-into-world events.
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    // A map was announced and no thread runs.
    bool ShouldStartThread() const;
    void StartThread();
    void SetLoadingProgress(int32_t value);
    // Tells the server the load ended, stops the thread and waits for it;
    // nothing while no thread runs.
    void Stop();

    uint32_t GetMapId() const { return m_nMapId; }
    bool IsRunning() const { return m_bRunning; }
    // Frames the thread drew (skipped ones not counted).
    uint32_t GetFramesDrawn() const { return m_nFramesDrawn.load(std::memory_order_relaxed); }

private:
    static DWORD ThreadMain(LPVOID parameter);
    void DrawFrame();
    // Popups closed, modal dialogs cancelled and the focus cleared on the
    // active screen, then the screen of the key made active.
    static void SwitchScreen(int32_t key);

    uint32_t m_nMapId = kNoMap;
    HANDLE m_hThread = nullptr;
    HANDLE m_hStopEvent = nullptr;
    bool m_bRunning = false;
    std::atomic<uint32_t> m_nFramesDrawn{0};
};
