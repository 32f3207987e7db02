// The NPC kinds: talking NPCs with quest markers, monsters (their death),
// fighters that face the player when addressed, owned fighters whose numbers
// show only to their owner, guild buildings and partners with their looped
// mood effect.
#pragma once

#include <cstdint>
#include <string>

#include "Npc.h"

class CGBNpcComponent;

// Effects of the quest markers 0 to 5 (0: none).
const char* GetQuestMarkerEffect(int32_t marker);

class CNpcNormal : public CNpc {
public:
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    int32_t RefreshFromData() override;
    // Talks when the main player is near enough, else walks it up first.
    int32_t OnTalk();
    int32_t SetQuestMarker(int32_t marker);
    int32_t GetQuestMarker() const { return m_nQuestMarker; }

private:
    int32_t m_nQuestMarker = 0;
};

class CNpcMonster : public CNpc {
public:
    uint32_t OnObjectUpdate() override;
    int32_t PlayStateAnimation(int32_t state) override;
    int32_t RefreshFromData() override;
};

class CNpcFight : public CNpcMonster {
public:
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
};

class CNpcGF : public CNpc {
public:
    int32_t OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag4(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    void OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoAction(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    // The attacker (or, for a registered NPC, its owner) or this NPC's owner
    // is the main player, by the low 32 bits.
    bool IsOwnerInvolved(uint32_t attackerIdLow, uint32_t attackerIdHigh);

private:
    int32_t ShowOwnedDamage(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount, uint32_t style);
    void PlayOwnedReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, const char* name);
};

class CNpcGuildBuild : public CNpc {
public:
    CNpcGuildBuild();
    ~CNpcGuildBuild() override;
    // Only the building component is attached; the building never asks for
    // updates.
    uint32_t OnObjectInitialUpdate(float parameter) override;
    CGBNpcComponent* GetBuildingComponent() const { return m_pBuilding; }

private:
    CGBNpcComponent* m_pBuilding = nullptr;
};

class CNpcPartner : public CNpc {
public:
    void SetVisible(bool visible) override;
    LTRESULT SetShadow(bool shadow) override;
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    int32_t RefreshPartnerEffect();
    // Ends the old effect and plays the new one looped; an unchanged name
    // does nothing.
    void SetPartnerEffect(HOBJECT object, const char* name);
    const std::string& GetPartnerEffect() const { return m_PartnerEffect; }

private:
    std::string m_PartnerEffect;
};
