// The mount under a rider: it carries the rider's engine object at its
// "ride" socket, runs its own movements (a transmit until the first other
// command), plays the riding keys of its movement events and hands every
// event on to its rider, and shows the looped effect of its model.
// CServerPlayerHorse and COtherPlayerHorse derive from it.
#pragma once

#include <cstdint>
#include <string>

#include "GameObjectBase.h"

class CNpcAnimator;
class IAnimator;

class CHorse : public CGameObjectBase {
public:
    static constexpr float kFirstUpdateDelay = 0.06f;
    static constexpr float kUpdateDelay = 0.1f;
    // Object messages it answers.
    static constexpr uint32_t kMessageRefresh = 104;
    static constexpr uint32_t kMessageMoveSpeed = 110;

    CHorse();
    ~CHorse() override;

    uint32_t OnUpdate() override;
    uint32_t GetObjectKind() override { return kObjectKindMount; }
    LTRESULT SetShadow(bool shadow) override;
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    void OnMoveStateChanged(uint32_t code) override;
    // Jumps never reach a horse's movement; 0 without the rider's record.
    int32_t ApplyMoveCommand(const CMoveCommand& command) override;
    uint32_t OnObjectInitialUpdate(float parameter) override;
    uint32_t OnModelStringKey(void* data, int32_t tracker) override;
    void SetDisplayed(bool displayed) override;

    // The looped effect of the horse's model (its Attachment record's
    // szSpecialFx), started when it differs from the one playing.
    virtual void OnMountEffect();
    void StopMountEffect();
    // A transmit to where the horse stands, with the given flag word; 1.
    int32_t TransmitInPlace(uint32_t flags);

    const std::string& GetMountEffect() const { return m_MountEffect; }
    IAnimator* GetAnimator() const;

private:
    CNpcAnimator* m_pAnimator;
    std::string m_MountEffect;
};
