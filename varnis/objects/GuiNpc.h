// The NPC models that windows show (an NPC's portrait, a partner's view):
// the NPC's look built from its record in the window model tables and an
// animator, without buffs, spells or movement. A partner's model also shows
// its partner's mood.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AnimationKeys.h"
#include "GameObjectBase.h"

class CGuiNpcComponent;
class CNpcAnimator;
class IAnimator;

// The partner spec sits above this layer: it answers the mood value and the
// bad state of the partner of an owner's character id while it lives; false
// without a partner record. The server shell binds it; unbound, no partner
// is known.
struct GuiNpcSpecHooks {
    bool (*pGetPartnerMood)(uint64_t ownerId, int32_t& moodValue, int32_t& badState) = nullptr;
};
void SetGuiNpcSpecHooks(const GuiNpcSpecHooks& hooks);
const GuiNpcSpecHooks& GetGuiNpcSpecHooks();

class CGuiNpc : public CGameObjectBase {
public:
    // Window NPCs are refreshed once a second.
    static constexpr float kUpdateDelay = 1.0f;
    static constexpr uint32_t kMessageRefresh = 104;
    static constexpr uint32_t kMessagePlayKey = 112;

    CGuiNpc();
    ~CGuiNpc() override;

    uint32_t GetObjectKind() override { return kObjectKindGuiNpc; }
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    uint32_t OnObjectInitialUpdate(float parameter) override;
    uint32_t OnObjectUpdate() override;

    // Restarts the animator with the first key and queues the others; 1.
    int32_t PlayAnimationKeys(const std::vector<AnimationKeyRecord>& keys);
    IAnimator* GetAnimator() const;

private:
    CGuiNpcComponent* m_pNpcComponent;
    CNpcAnimator* m_pAnimator;
};

class CGuiNpcPartner : public CGuiNpc {
public:
    ~CGuiNpcPartner() override = default;

    void SetVisible(bool visible) override;
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;

    // The effect of the owner's partner's mood or bad state; 0 without the
    // partner.
    int32_t RefreshPartnerEffect();
    // Ends the effect playing and plays the new one looped, unless the name
    // is the same.
    void SetPartnerEffect(const std::string& name);

    const std::string& GetPartnerEffect() const { return m_PartnerEffect; }

private:
    void StopPartnerEffect();

    std::string m_PartnerEffect;
};
