// The spell spec: the local player's spell book and running cool-downs, and
// the fight road: casts, failures, dodges and misses, chants and damage
// reported by the server, handed to the game objects; the client's spell
// requests (learn, forget, cancel a chant, auto-fight, transfer) to the
// server.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

class CPacketBuffer;
class NotifyChantStatus;
struct CoolInfoEntry;

// One running cool-down.
struct SpellCooldown {
    float fTotal = 0.0f;      // seconds
    uint32_t nRemaining = 0;  // milliseconds left when the entry was made
    uint32_t nStartTick = 0;  // timeGetTime then
};

// One spell of the book (the five values of the spell book messages).
struct SpellBookRecord {
    uint32_t nSpellId = 0;
    uint32_t nNodeId = 0;
    uint32_t nProficiency = 0;
    uint32_t dwUnplaced4 = 0;
    uint32_t nDiggingTime = 0; // of a gathering spell
};
static_assert(offsetof(SpellBookRecord, nNodeId) == 4);
static_assert(offsetof(SpellBookRecord, nProficiency) == 8);
static_assert(offsetof(SpellBookRecord, dwUnplaced4) == 12);
static_assert(offsetof(SpellBookRecord, nDiggingTime) == 16);
static_assert(sizeof(SpellBookRecord) == 20);

// What a game object's battle side is handed for a cast or a chant.
struct SpellCastInfo {
    uint32_t nKind = 0; // the chant kind (1 a spell chant); 0 otherwise
    uint32_t nReserved = 0;
    uint64_t nTargetId = 0;
    uint32_t nSpellId = 0;
    uint32_t nActionId = 0; // the chant's animation
    uint32_t nTime = 0;     // the chant time
};

using SpellCooldownMap = std::unordered_map<uint32_t, SpellCooldown>;
using SpellBookMap = std::unordered_map<uint32_t, SpellBookRecord>;

class CSpellSpec : public CDataObject {
public:
    CSpellSpec();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the cool-downs and the book; the last hostile hit stays.
    void Reset() override;
    void Clear() override { Reset(); }

    // --- getters ------------------------------------------------------------------
    // 1 while the spell cools down, with the total and the seconds left; an
    // expired entry is erased. Nothing is written for an unknown spell.
    virtual int32_t GetCooldown(uint32_t spellId, float* total, float* remaining);
    // Milliseconds left; 0 (and the entry erased) once run out.
    virtual uint32_t GetCooldownRemaining(uint32_t spellId);
    virtual int32_t IsSpellLearned(uint32_t spellId);
    virtual int32_t HasSpellNode(int32_t node);
    virtual int32_t HasSpellNodeLevel(int32_t node, int32_t level);
    virtual const SpellBookMap& GetSpellBook();
    // The record of the node whose template has the highest level; null.
    virtual const SpellBookRecord* FindSpellByNode(uint32_t nodeId);
    virtual const SpellBookRecord* FindSpell(uint32_t spellId, uint32_t nodeId);

    // The highest spell level the book holds of the node; 0 for none.
    int32_t GetNodeLevel(int32_t node);
    // A cool-down from the server, aged by the message's wait.
    void StartCooldown(const CoolInfoEntry& record, uint32_t ageMs);

    // The chant handlers by chant kind: 1 spells, 2 items, 3 active models,
    // 5 and 6 gathering. OnSpellChant answers 0 without the chanter.
    int32_t OnSpellChant(const NotifyChantStatus& message);
    void OnItemChant(const NotifyChantStatus& message);
    void OnModelChant(const NotifyChantStatus& message);
    void OnCollectChant(const NotifyChantStatus& message);

private:
    static std::span<const SpecRoute> Routes();

    int OnTransferRequest(IMessageReader* reader);
    int OnStudyRequest(IMessageReader* reader);
    int OnForgetRequest(IMessageReader* reader);
    int OnAutoFightRequest(IMessageReader* reader);
    int OnCancelChantRequest(IMessageReader* reader);

    int OnSpellAction(CPacketBuffer* buffer);
    int OnSpellDamage(CPacketBuffer* buffer);
    int OnChantStatus(CPacketBuffer* buffer);
    int OnSpellBook(CPacketBuffer* buffer);
    int OnSpellBookChange(CPacketBuffer* buffer);
    int OnTrumpSpells(CPacketBuffer* buffer);
    int OnArtisanEffect(CPacketBuffer* buffer);
    int OnAutoFightResponse(CPacketBuffer* buffer);
    int OnTransferNotify(CPacketBuffer* buffer);
    int OnChangePose(CPacketBuffer* buffer);

    bool IsHostileCaster(uint64_t casterId);
    void OnHostileSpell(uint32_t spellId);
    void CheckHostile(uint64_t casterId, uint64_t targetId, uint32_t spellId);
    void AddTrumpSpell(uint32_t spellId);
    // The entry's milliseconds left, erasing an expired entry.
    uint32_t CooldownLeft(SpellCooldownMap::iterator entry);
    void ItemChant(const NotifyChantStatus& message, uint32_t itemId);

    SpellCooldownMap m_Cooldowns;
    SpellBookMap m_SpellBook;
    uint32_t m_nLastHostileHit = 0;
};
