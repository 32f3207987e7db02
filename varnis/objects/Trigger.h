// The trigger brush, which switches effect objects on and off when the
// player walks into it, and the start point, a named box of the level.
#pragma once

#include <cstdint>
#include <string>

#include "ltserverobj.h"

class Trigger : public BaseClass {
public:
    static constexpr uint32_t kTargetNameSize = 32;
    static constexpr int kEndTargets = 3;
    static constexpr int kRearmedTriggers = 4;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

private:
    uint32_t OnTouched(HOBJECT toucher);
    void SendTo(const char* name, uint8_t id);

    char m_szTarget[kTargetNameSize] = {};
    char m_szEndTargets[kEndTargets][kTargetNameSize] = {};
    int32_t m_nIntensity = 0;
    uint8_t m_bMainRoleOnly = 1;
};

class GameStartPoint : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    const std::string& GetName() const { return m_Name; }
    const LTVector& GetDims() const { return m_vDims; }

private:
    std::string m_Name;
    LTVector m_vDims;
};
