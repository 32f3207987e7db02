// The automatic battle engine: once started it picks monsters around the
// spot where it started, casts the chosen skills on them in a rotation,
// activates the talisman XP state, walks to and picks up dropped items that
// pass the filter and repairs worn equipment with a repair tool. No window
// of its own: the assistant tab owns it, edits its settings and forwards
// the notifications it needs; the property dialog runs Update every frame
// while automatic battle runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ClientObjectRegistry.h"
#include "ltbasedefs.h"

class UserProfile;

// The battle settings as the profile and the game server keep them: one
// 44-byte little-endian image, sent to the server byte for byte.
struct AssistBattleSetting {
    uint32_t nStamp;            // timeGetTime of the last edit, 0 = not edited since entering the game
    uint32_t nRadius;           // fight radius in world units
    uint8_t byAutoTrump;        // activate the talisman XP state automatically
    uint8_t byFirstXpSpell;     // cast XP skills first while the XP state is active
    uint8_t byAutoRepair;       // repair equipment automatically
    uint8_t byPickUp;           // pick up dropped items
    uint32_t nPickupFilter;     // filter bits by item type
    int32_t nSpellNode[3];      // skill node id of each rotation slot, -1 = empty
    int32_t nFrequency[3];      // cast interval of each slot in seconds
    uint8_t byAllAlong[3];      // 1 = cast whenever possible, 0 = at most once per interval
    uint8_t byReserved;

    static constexpr size_t kSlots = 3;
    static constexpr uint32_t kDefaultRadius = 1500;
    static constexpr uint32_t kAllPickupBits = 63;
};
static_assert(sizeof(AssistBattleSetting) == 44);
static_assert(offsetof(AssistBattleSetting, nStamp) == 0);
static_assert(offsetof(AssistBattleSetting, nRadius) == 4);
static_assert(offsetof(AssistBattleSetting, byAutoTrump) == 8);
static_assert(offsetof(AssistBattleSetting, byFirstXpSpell) == 9);
static_assert(offsetof(AssistBattleSetting, byAutoRepair) == 10);
static_assert(offsetof(AssistBattleSetting, byPickUp) == 11);
static_assert(offsetof(AssistBattleSetting, nPickupFilter) == 12);
static_assert(offsetof(AssistBattleSetting, nSpellNode) == 16);
static_assert(offsetof(AssistBattleSetting, nFrequency) == 28);
static_assert(offsetof(AssistBattleSetting, byAllAlong) == 40);
static_assert(offsetof(AssistBattleSetting, byReserved) == 43);

// The pick-up filter bit of an item type.
uint32_t GetPickupFilterBit(uint32_t itemType);

class CAssistBattle {
public:
    // Seconds a failed path test parks an item or a monster, and the
    // resend period of the pick-up request.
    static constexpr float kRetrySeconds = 3.0f;
    // The pick-up result that only means "too far": walk again.
    static constexpr uint32_t kPickTooFar = 802;

    CAssistBattle();

    // Reads the profile's settings into 'out' (missing keys give their
    // defaults; the stamp stays 0). The second skill slot's default depends
    // on the character's profession.
    static void LoadSettings(UserProfile& profile, AssistBattleSetting& out);
    // The defaults alone, as LoadSettings gives them for an empty profile.
    static void GetDefaultSettings(AssistBattleSetting& out);
    // Writes the fifteen values and saves the profile file.
    void SaveSettings(UserProfile& profile) const;
    void SetSetting(const AssistBattleSetting& setting) { m_Setting = setting; }
    const AssistBattleSetting& GetSetting() const { return m_Setting; }

    void Start();
    void Stop();
    void Update();
    // A skill cast by hand while automatic battle runs.
    void CastManual(int32_t spellId);
    void SetCastState(bool waiting) { m_bWaiting = waiting; }
    void OnAttacked(uint64_t attackerId);
    void OnPickResult(uint64_t itemId, uint32_t result);
    void Unblacklist(const std::string& key);
    void AutoRepair();

    uint64_t GetTargetMonster() const { return m_nTargetMonster; }
    uint64_t GetPickTarget() const { return m_nPickTarget; }
    bool IsWaiting() const { return m_bWaiting; }
    bool IsBlacklisted(const std::string& key) const;

private:
    bool PickUpStep();
    uint64_t SearchItem(float now);
    void FightStep(float now);
    bool Rotation(float now, bool xpOnly);
    uint64_t SearchMonster(float now);
    bool PassesMonsterTest(uint64_t id) const;
    bool IsQuestItemDone(uint32_t templateId) const;

    AssistBattleSetting m_Setting;
    uint64_t m_nTargetMonster = 0;
    uint64_t m_nPickTarget = 0;
    float m_fPickTimer = 0.0f;
    float m_fLastAction = 0.0f;
    uint32_t m_nNextSlot = 0;
    bool m_bWaiting = false;
    float m_fLastCast[AssistBattleSetting::kSlots] = {};
    LTVector m_vCentre;
    LTVector m_vCastPos;
    std::vector<std::string> m_Blacklist;
    std::unordered_map<std::string, float> m_FailedItems;
    std::unordered_map<uint64_t, float> m_FailedMonsters;
    // The registry entries of one search, kept so that a frame's search
    // allocates nothing once the list has grown.
    std::vector<CClientObjectRegistry::Entry> m_Entries;
};
