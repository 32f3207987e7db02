// Special effect 29: small drifting things around the local player, up to
// 8 kinds, each either models (one engine object per sprinkle) or sprites
// (one particle per sprinkle in the kind's particle system). A sprinkle
// appears at a random place near the player, drifts, spins (models), fades
// with its distance and waits to appear again once it has faded out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SFXCreateStruct.h"
#include "SpecialFXBase.h"

class SprinklesFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 29;
    // Sprinkles made of one kind at most; the data's count is cut to it.
    static constexpr uint32_t kMaxSprinklesPerKind = 4096;

    struct Sprinkle {
        HOBJECT m_hObject = nullptr;
        LTParticle* m_pParticle = nullptr;
        LTVector m_vAngles;
        LTVector m_vSpin;
        LTVector m_vVelocity;
        bool m_bShown = false;
    };
    struct Kind {
        bool m_bModel = false;
        std::string m_strFile;
        std::string m_strSkin;
        uint32_t m_nCount = 0;
        float m_fSpeed = 0.0f;
        float m_fSize = 0.0f;
        float m_fRadius = 0.0f;
        LTVector m_vSpinRange;
        LTVector m_vColourMin;
        LTVector m_vColourMax;
        HOBJECT m_hSystem = nullptr;
        std::vector<Sprinkle> m_Sprinkles;
        // Indices into m_Sprinkles, in list order.
        std::vector<uint32_t> m_Shown;
        std::vector<uint32_t> m_Waiting;
    };

    // Removes the sprinkles' models and the kinds' particle systems.
    ~SprinklesFX() override;
    // Reads the kinds, makes the effect from them, then frees the data's
    // strings.
    bool InitFromMessage(HOBJECT serverObject, IMessageReader* message) override;
    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Update() override;
    uint32_t GetTypeId() const override { return kTypeId; }

    uint32_t GetKindCount() const { return m_nKinds; }
    const Kind& GetKind(uint32_t index) const { return m_Kinds[index]; }
    // A sprinkle's world position (a sprite's is its system's plus its own).
    LTVector GetWorldPos(const Kind& kind, const Sprinkle& sprinkle) const;
    // Prints a sprite sprinkle's place, colour and alpha to the console.
    void Describe(const Kind& kind, const Sprinkle& sprinkle) const;

private:
    LTVector GetPos(const Kind& kind, const Sprinkle& sprinkle) const;
    void SetPos(const Kind& kind, Sprinkle& sprinkle, const LTVector& position);
    void SetAlpha(const Kind& kind, Sprinkle& sprinkle, float alpha);
    void SetColour(const Kind& kind, Sprinkle& sprinkle, const LTVector& colour);
    void Show(const Kind& kind, Sprinkle& sprinkle);
    void Hide(const Kind& kind, Sprinkle& sprinkle);
    void MakeKind(Kind& kind, const SPRINKLETYPECREATESTRUCT& data, const LTVector& at, uint32_t screenWidth);
    void UpdateKind(Kind& kind, const LTVector& player, float frameTime);

    uint32_t m_nKinds = 0;
    Kind m_Kinds[MAX_SPRINKLE_TYPES];
};
