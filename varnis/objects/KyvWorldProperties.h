// The world-properties object of a level: world type, far plane, background,
// fog, sky fog, sky scale and caustics, sent once to every client as engine
// message 14. The server shell reads the far plane of the latest one.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

// The record as message 14 carries it, 76 bytes.
struct WorldPropertiesRecord {
    int32_t m_nWorldType = 1;
    int32_t m_nFarZ = 50000;
    LTVector m_vBackgroundColor{255.0f, 255.0f, 255.0f};
    uint32_t m_bFogEnable = 0;
    LTVector m_vFogColor;
    int32_t m_nFogNearZ = 0;
    int32_t m_nFogFarZ = 0;
    uint32_t m_bSkyFogEnable = 0;
    int32_t m_nSkyFogNearZ = 0;
    int32_t m_nSkyFogFarZ = 0;
    float m_fSkyScale = 1.0f;
    float m_fCaustScale = 0.0f;
    LTVector m_vCaustColor;

    static constexpr uint32_t kSize = 76;
    // The record's bytes in field order, little-endian.
    void ToBytes(uint8_t (&bytes)[kSize]) const;
};

class KyvWorldProperties : public BaseClass {
public:
    static constexpr uint32_t kMessageId = 14;

    KyvWorldProperties();
    ~KyvWorldProperties() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    const WorldPropertiesRecord& GetRecord() const { return m_Record; }

private:
    void ReadProps();
    void Send();

    WorldPropertiesRecord m_Record;
    uint8_t m_bSendPending = 1;
};

// The latest world-properties object made (null when it went).
KyvWorldProperties* GetWorldProperties();
