// A dropped item lying in the world: it shows the looped effect of its
// item's model and asks the game server to pick it up when the player
// clicks it within reach.
#pragma once

#include <cstdint>
#include <string>

#include "GameObjectBase.h"

class CItem : public CGameObjectBase {
public:
    // How far from the main player an item may be picked up.
    static constexpr float kPickUpReach = 400.0f;
    static constexpr uint32_t kMessagePickUp = 102;

    ~CItem() override;

    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;

    // Plays the effect of the item's model unless it plays already: 1 then,
    // else the play's result; 0 without the record, template or Attachment.
    virtual int32_t RefreshEffect();
    // Refreshes the effect and drops the item onto the ground below it (the
    // object manager calls it when it adds the item).
    virtual void PlaceOnGround();
    void OnPickUpRequest();

    const std::string& GetEffect() const { return m_Effect; }

private:
    std::string m_Effect;
};
