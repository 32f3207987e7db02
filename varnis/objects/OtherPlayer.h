// Every player but the main one: driven by the server's movement commands,
// showing combat feedback only where the main player is involved, and
// reporting nothing.
#pragma once

#include <cstdint>

#include "Player.h"

class COtherPlayer : public CPlayer {
public:
    COtherPlayer();

    uint32_t GetObjectKind() override { return kObjectKindOtherPlayer; }
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    int32_t OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag4(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    void OnMoveStateChanged(uint32_t code) override;
    int32_t StartMove(const CMoveCommand& command) override;
    int32_t ApplyMoveCommand(const CMoveCommand& command) override;
    void OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;

    // Who an attacker is to the main player: 1 the main player, 2 the
    // second object, 3 the third object, 0 anybody else.
    static int32_t GetInvolvement(uint64_t attackerId);

private:
    int32_t OnDamageShown(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage, const uint32_t styles[3]);
    void OnBattleEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, const char* const effects[3]);
};
