// The talisman floating beside its owner's shoulder: it follows the owner's
// "talisman" socket on a damped spring, turns with the owner, and shows by
// its size, effect and render style the grade and main attribute of the
// talisman the owner carries.
#pragma once

#include <cstdint>
#include <string>

#include "GameObjectBase.h"

class CPlayer;
struct ItemTemplate;

// Where a talisman reads the record of the talisman item its owner carries:
// the item store and the talisman records the specs keep. Only the five
// aptitudes that give the grade are read.
class ITrumpInfoSource {
public:
    static constexpr int kAptitudeCount = 5;

    virtual ~ITrumpInfoSource() = default;
    // The main player's item at a place of the item store.
    virtual bool GetOwnTrumpInfo(uint32_t container, uint32_t slot, int32_t (&aptitudes)[kAptitudeCount]) = 0;
    // Another player's item at a place, by that player's character id.
    virtual bool GetOtherTrumpInfo(uint32_t charId, uint32_t container, uint32_t slot,
                                   int32_t (&aptitudes)[kAptitudeCount]) = 0;
};

// The source the talismans read; null (the default) gives no records.
void SetTrumpInfoSource(ITrumpInfoSource* source);
ITrumpInfoSource* GetTrumpInfoSource();

// The talisman grade 1 to 9 of the five aptitudes.
int32_t ComputeTrumpGrade(const int32_t (&aptitudes)[ITrumpInfoSource::kAptitudeCount]);
// The index of the lowest of bits 0 to 4 set in the mask; -1 for none.
int32_t LowestAttributeBit(int32_t mask);

class CTrump : public CGameObjectBase {
public:
    // The place of the worn talisman in the item store.
    static constexpr uint32_t kTrumpContainer = 1;
    static constexpr uint32_t kTrumpSlot = 11;
    static constexpr int32_t kGlowOn = 3;
    static constexpr float kJumpDistance = 1000.0f;
    static constexpr float kRestRadius = 10.0f;

    uint32_t OnUpdate() override;
    uint32_t OnObjectInitialUpdate(float parameter) override;

    void SetGlow(int32_t state);
    void SetScaleFactor(float factor);
    bool GetSocketPosition(HOBJECT owner, LTVector& position);
    const ItemTemplate* GetItemTemplate(uint64_t ownerId);

    void FollowOwner(CPlayer* owner);
    void UpdateLook();
    void PlaySpecialEffect(int32_t attachId);
    void ApplyLook(int32_t grade, int32_t attribute);
    void ClearLook(int32_t grade, int32_t attribute);

    int32_t GetGlow() const { return m_nGlow; }
    float GetScaleFactor() const { return m_fScaleFactor; }
    int32_t GetGrade() const { return m_nGrade; }
    int32_t GetAttribute() const { return m_nAttribute; }
    const std::string& GetSpecialEffect() const { return m_SpecialEffect; }

private:
    bool GetTrumpInfo(int32_t (&aptitudes)[ITrumpInfoSource::kAptitudeCount]);

    float m_fScaleFactor = 1.0f;
    float m_fRestDistance = 12.0f;
    float m_fStiffness = 40.0f;
    float m_fDamping = 10.0f;
    int32_t m_nGlow = 0;
    std::string m_SpecialEffect;
    int32_t m_nGrade = -1;
    int32_t m_nAttribute = -1;
};
