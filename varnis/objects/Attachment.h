// A model hung on a socket of a player's or NPC's model (helmet, shoulder
// parts, weapons, decorations). It shows the glow of the equipment
// attributes the owner's data names for its socket.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"

class CAttachment : public CGameObjectBase {
public:
    // Flag kind 0 bit that hides the model.
    static constexpr uint32_t kFlagHidden = 0x1000000;

    ~CAttachment() override;

    uint32_t GetObjectKind() override { return kObjectKindAttachment; }
    void SetVisible(bool visible) override;
    // An attachment's added effect is its add glow.
    void SetAddedEffect(uint32_t attributeId) override { SetAddGlow(attributeId); }
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;

    void SetSocketIndex(int32_t index) { m_nSocketIndex = index; }
    int32_t GetSocketIndex() const { return m_nSocketIndex; }
    // Takes the owner data's attributes for the socket.
    void RefreshGlow();
    // A nonzero attribute id becomes the add glow.
    void SetAddGlow(uint32_t attributeId);

    uint32_t GetAddGlow() const { return m_nAddGlow; }
    uint32_t GetLevelGlow() const { return m_nLevelGlow; }

private:
    void SwitchGlow(uint32_t oldId, uint32_t newId, const char* prefix);

    int32_t m_nSocketIndex = -1;
    uint32_t m_nAddGlow = 0;
    uint32_t m_nLevelGlow = 0;
};
