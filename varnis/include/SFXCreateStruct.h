// Create records of the special effects that world objects hand to the
// client module: the world object fills one from its editor properties and
// writes it into its effect message; the client's effect reads it back.
// Both sides use the same bit order.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

class IMessageWriter;
class IMessageReader;

struct SFXCREATESTRUCT {
    SFXCREATESTRUCT() = default;
    virtual ~SFXCREATESTRUCT() = default;
    virtual void Write(IMessageWriter* writer) { (void)writer; }
    virtual void Read(IMessageReader* reader) { (void)reader; }
    void ReadFrom(IMessageReader* reader) { Read(reader); }
    void WriteTo(IMessageWriter* writer) { Write(writer); }
    virtual void ReadProps() {}

    SFXCREATESTRUCT(const SFXCREATESTRUCT&) = delete;
    SFXCREATESTRUCT& operator=(const SFXCREATESTRUCT&) = delete;

    // Set by the creating world object; not carried by Write/Read.
    uint32_t m_nServerValue = 0;
    // On the client: the engine object whose special-effect data the record
    // was read from; not carried by Write/Read.
    HOBJECT hServerObj = nullptr;
};

struct STEAMCREATESTRUCT : public SFXCREATESTRUCT {
    // Frees the two string handles it holds.
    ~STEAMCREATESTRUCT() override;
    void Write(IMessageWriter* writer) override;
    void Read(IMessageReader* reader) override;
    void ReadProps() override;

    float fRange = 0.0f;
    float fVel = 0.0f;
    float fSoundRadius = 0.0f;
    float fParticleRadius = 0.0f;
    float fStartAlpha = 0.0f;
    float fEndAlpha = 0.0f;
    float fStartScale = 0.0f;
    float fEndScale = 0.0f;
    float fCreateDelta = 0.0f;
    float fVolumeRadius = 0.0f;
    uint8_t nNumParticles = 0;
    HSTRING hstrSoundName = nullptr;
    HSTRING hstrParticle = nullptr;
    LTVector vColor1;
    LTVector vColor2;
    LTVector vMinDriftVel;
    LTVector vMaxDriftVel;
    bool bRelToCameraPos = false;
    float fInnerCamRadius = 0.0f;
    float fOuterCamRadius = 0.0f;
};

// One particle kind of a sprinkles effect. Its string handles belong to the
// sprinkles world object.
struct SPRINKLETYPECREATESTRUCT {
    virtual void Write(IMessageWriter* writer);
    virtual void Read(IMessageReader* reader);
    virtual ~SPRINKLETYPECREATESTRUCT() = default;

    HSTRING m_hFilename = nullptr;
    HSTRING m_hSkinName = nullptr;
    uint32_t m_Count = 0;
    float m_Speed = 0.0f;
    float m_Size = 0.0f;
    float m_SpawnRadius = 0.0f;
    LTVector m_AnglesVel;
    LTVector m_ColorMin;
    LTVector m_ColorMax;
};

enum : uint32_t { MAX_SPRINKLE_TYPES = 8 };

struct SPRINKLESCREATESTRUCT : public SFXCREATESTRUCT {
    void Write(IMessageWriter* writer) override;
    void Read(IMessageReader* reader) override;

    // At most MAX_SPRINKLE_TYPES in a valid record; a larger count read from
    // a message is kept with no type read (readers bound their loops).
    uint32_t m_nTypes = 0;
    SPRINKLETYPECREATESTRUCT m_Types[MAX_SPRINKLE_TYPES];
};

// The special-effect world object's record starts with no rotation.
void InitEffectRecordRotation(LTRotation* rotation);
