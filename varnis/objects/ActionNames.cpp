/*
 * Looks up animation names and key records by weapon kind, move state or state number. The tables
 * hold plain text. Move and state rows become key records with interned names on the first call of
 * the getter that uses them, and later calls return pointers into the same records. Weapon names
 * are string literals handed out as they are. An index outside its table gives null, except in the
 * state mapping, which falls back to 0.
 */
#include "ActionNames.h"

#include <array>

#include "KyvText.h"
#include "SkillButeMgr.h"

namespace {

constexpr int32_t kWeaponKinds = 5;
constexpr int32_t kMoveStates = 14;
constexpr uint32_t kGenericAttackTrack = 3;

struct WeaponNames {
    const char* stand;
    const char* ready;
    const char* wound;
    const char* pattern;
    const char* attack[2];
};

// Indexed by weapon kind. Each pattern takes a string first and then an integer: "%s1h%d" with "x"
// and 2 gives "x1h2". Too few rows would still compile, and the missing ones would hold null
// names.
constexpr std::array<WeaponNames, kWeaponKinds> kWeaponNames = {{
    {"stand", "readyunarm", "wound", "%sunarm%d", {"attackunarm", "attackunarmc"}},
    {"standby1h", "ready1h", "wound1h", "%s1h%d", {"attack1h", "attack1hc"}},
    {"standby1h", "ready1h", "wound1h", "%s1h%d", {"attack1h", "attack1hc"}},
    {"standby2h", "ready2h", "wound2h", "%s2h%d", {"attack2h", "attack2hc"}},
    {"standbycb", "readyunarm", "wound", "%scb%d", {"attackunarm", "attackunarm"}},
}};

struct KeyRow {
    uint32_t flags;
    const char* name;
    int32_t duration;
};

// Position is the move state, so inserting a row shifts all the later states.
constexpr std::array<KeyRow, kMoveStates> kPlayerMoveRows = {{
    {0, nullptr, 0},
    {5, "run", 0},
    {5, "run", 0},
    {21, "stand", 0},
    {4, "jump", 800},
    {4, "jump", 800},
    {5, "jump", 800},
    {4, "fall", 500},
    {4, "jumpland", 700},
    {4, "jumprun", 700},
    {21, "stand", 0},
    {5, "fly", 0},
    {5, "fly", 0},
    {5, "stand", 0},
}};

constexpr std::array<KeyRow, kMoveStates> kNpcMoveRows = {{
    {0, "stand", 0},
    {5, "run", 0},
    {5, "run", 0},
    {21, "stand", 0},
    {0, nullptr, 0},
    {0, nullptr, 0},
    {0, nullptr, 0},
    {0, nullptr, 0},
    {0, nullptr, 0},
    {0, nullptr, 0},
    {21, "stand", 0},
    {21, "stand", 0},
    {21, "stand", 0},
    {21, "stand", 0},
}};

// Has one row for each result of MapNpcState, 0 to 4; the two must change together.
constexpr std::array<KeyRow, 5> kNpcStateRows = {{
    {5, "stand", 0},
    {21, "stand", 0},
    {5, "walk", 0},
    {5, "run", 0},
    {4, "death", 0},
}};

template <size_t N>
std::array<AnimationKeyRecord, N> BuildKeys(const std::array<KeyRow, N>& rows)
{
    std::array<AnimationKeyRecord, N> keys{};
    for (size_t i = 0; i < N; ++i)
        keys[i] = AnimationKeyRecord{rows[i].flags, InternAnimationName(rows[i].name), 0, rows[i].duration};
    return keys;
}

template <size_t N>
const AnimationKeyRecord* Pick(const std::array<AnimationKeyRecord, N>& keys, int32_t index)
{
    // The sign test comes first because a negative index cast to size_t would turn into a huge
    // number.
    return index >= 0 && size_t(index) < N ? &keys[size_t(index)] : nullptr;
}

const WeaponNames* Weapon(int32_t kind)
{
    return kind >= 0 && kind < kWeaponKinds ? &kWeaponNames[size_t(kind)] : nullptr;
}

} // namespace

const AnimationKeyRecord* GetNpcStateKey(int32_t index)
{
    // Built once, so the returned pointer stays valid between calls and must not be freed.
    static const auto keys = BuildKeys(kNpcStateRows);
    return Pick(keys, index);
}

const AnimationKeyRecord* GetNpcMoveKey(int32_t index)
{
    static const auto keys = BuildKeys(kNpcMoveRows);
    return Pick(keys, index);
}

std::vector<AnimationKeyRecord> GetActionKeys(uint32_t code)
{
    // A code above the int32_t range turns negative and is rejected like any other bad index:
    // 0xFFFFFFFF becomes -1 and gives an empty list.
    const AnimationKeyRecord* key = GetNpcMoveKey(int32_t(code));
    if (!key || key->nFirstName == 0)
        return {};
    return {*key};
}

const AnimationKeyRecord* GetPlayerMoveKey(int32_t index, bool riding)
{
    // Riding bypasses the table here, so the index reaches GetRideKey unchecked.
    if (riding)
        return GetRideKey(index);
    static const auto keys = BuildKeys(kPlayerMoveRows);
    return Pick(keys, index);
}

const char* GetNpcStandName(int32_t weaponKind)
{
    const WeaponNames* names = Weapon(weaponKind);
    return names ? names->stand : nullptr;
}

const char* GetNpcReadyName(int32_t weaponKind)
{
    return GetReadyName(weaponKind);
}

const char* GetNpcWoundName(int32_t weaponKind)
{
    return GetWoundName(weaponKind);
}

const char* GetReadyName(int32_t weaponKind)
{
    const WeaponNames* names = Weapon(weaponKind);
    return names ? names->ready : nullptr;
}

const char* GetWoundName(int32_t weaponKind)
{
    const WeaponNames* names = Weapon(weaponKind);
    return names ? names->wound : nullptr;
}

const char* GetAttackNamePattern(int32_t weaponKind)
{
    const WeaponNames* names = Weapon(weaponKind);
    return names ? names->pattern : nullptr;
}

const char* GetNpcFireAction(int32_t actionId, int32_t weaponKind)
{
    CSkillButeMgr& skills = SkillButeFile::GetSkillButeMgr();
    // The weapon kind matters only for skills on the generic track; the others bring their own
    // action name.
    if (skills.GetFlyTrack(actionId) != kGenericAttackTrack)
        return skills.GetFireAction(actionId);
    const WeaponNames* names = Weapon(weaponKind);
    if (!names)
        return nullptr;
    // A draw of 0 takes the first attack name and 1 the second; for kind 4 both are the same.
    return names->attack[RandomRangeReseeded(0, 1, true) == 0 ? 0 : 1];
}

int32_t MapNpcState(int32_t value)
{
    // Inputs 4 and 6 share result 0 with unknown values, while 5 gives 4, the "death" row of the
    // NPC states.
    static constexpr std::array<int32_t, 7> kStates = {0, 1, 2, 3, 0, 4, 0};
    return value >= 0 && value < int32_t(kStates.size()) ? kStates[size_t(value)] : 0;
}
