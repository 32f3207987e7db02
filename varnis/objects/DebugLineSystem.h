// A named holder of debug lines: it attaches its effect type to its engine
// object and looks for lines to send every 0.1 s. Nothing of the module
// queues lines, so none is ever sent.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

class DebugLineSystem : public BaseClass {
public:
    static constexpr uint8_t kEffectType = 46;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    int32_t GetMaxLines() const { return m_nMaxLines; }

private:
    int32_t m_nMaxLines = 0;
};
