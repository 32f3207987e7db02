// Sprinkles: up to eight kinds of drifting sprites or models around the
// viewer, whose parameters the client module gets as effect data of type 29.
#pragma once

#include <cstdint>

#include "SFXCreateStruct.h"
#include "ltserverobj.h"

class Sprinkles : public BaseClass {
public:
    static constexpr uint8_t kEffectType = 29;
    static constexpr uint32_t kMaxCount = 255;

    ~Sprinkles() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    const SPRINKLESCREATESTRUCT& GetRecord() const { return m_Sprinkles; }

private:
    void ReadProps();

    SPRINKLESCREATESTRUCT m_Sprinkles;
};
