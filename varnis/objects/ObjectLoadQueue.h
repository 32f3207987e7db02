// PLACEHOLDER. The deferred object loader, with the operations the server
// shell calls.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

// Its level sets the per-frame
// budgets of its three queues; nothing is queued yet.
class CObjectLoadQueue {
public:
    static CObjectLoadQueue& Instance();

    void SetLevel(uint32_t level);
    uint32_t GetLevel() const { return m_Level; }
    const int32_t* GetBudgets() const { return m_Budgets; }
    void SetCameraRotation(const LTRotation& rotation) { m_CameraRotation = rotation; }
    void SetCameraPosition(const LTVector& position) { m_CameraPosition = position; }
    void OnWorldEntered() {}
    void Reset() {}
    void Update() { ++m_FrameCount; }
    uint32_t GetFrameCount() const { return m_FrameCount; }

private:
    uint32_t m_Level = 0;
    int32_t m_Budgets[3] = {20, 20, 5};
    LTRotation m_CameraRotation;
    LTVector m_CameraPosition;
    uint32_t m_FrameCount = 0;
};

