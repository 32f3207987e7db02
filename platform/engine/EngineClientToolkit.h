// Inside the engine: the client-side state behind the widget toolkit's calls
// of ILTClient (screen, modal loops, game input).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "iltclient.h"

struct LTSurfaceHandle {
    uint32_t m_Width = 1024;
    uint32_t m_Height = 768;
};

struct CEngineToolkitState {
    mutable std::mutex m_Lock;
    LTSurfaceHandle m_Screen;
    std::function<bool()> m_ShutdownPoll;
    bool m_bShutdown = false;
    uint32_t m_RefreshCount = 0;
    bool m_bGameInput = true;
};
