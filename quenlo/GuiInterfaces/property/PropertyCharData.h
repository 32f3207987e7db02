// Where the property window's tabs read the local player's character record
// (CHAR_DATA words; a change of word k is event 768 + k). Words that the
// character record's own description does not place are our reading of the
// fight block and of the record's free words; they are named here once.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "CharData.h"

namespace property_words {

constexpr int kName = 4;        // 64 bytes, UTF-8
constexpr int kProfession = 20; // the race
constexpr int kProvince = 22;   // our reading
constexpr int kOpenTrumpSlots = 26;
constexpr int kLevel = 34;
constexpr int kExperience = 35;
constexpr int kSin = 36;
constexpr int kHp = 37;
constexpr int kMp = 38;
constexpr int kSp = 39;
constexpr int kNimbus = 40;
constexpr int kMaxNimbus = 41;    // our reading
constexpr int kTrumpStoredExp = 126; // byte 504
constexpr int kNazariteSeconds = 127; // our reading: the cultivation time left
constexpr int kClanName = 54; // 36 bytes, UTF-8
constexpr int kGangName = 63; // 36 bytes, UTF-8
constexpr int kSpouseName = 72; // 64 bytes, UTF-8
constexpr int kGameVip = 156;
constexpr int kPellixVip = 157;
constexpr int kFatigue = 165;
constexpr int kCombatPower = 177;
constexpr int kNobleLevel = 178;
constexpr int kFashionShown = 277;
// The fight block.
constexpr int kMaxHp = 278;
constexpr int kMaxMp = 279;
constexpr int kHpRegain = 280;
constexpr int kMpRegain = 281;
constexpr int kSpRegain = 282;
constexpr int kPhyAttackMin = 283;
constexpr int kPhyAttackMax = 284;
constexpr int kMgcAttackMin = 285;
constexpr int kMgcAttackMax = 286;
constexpr int kPhyDefence = 287;
constexpr int kMgcDefence = 288;
constexpr int kAttackSpeed = 289; // real
constexpr int kPhyHitRate = 290;  // reals, 290 to 295
constexpr int kMgcHitRate = 291;
constexpr int kPhyDodgeRate = 292;
constexpr int kMgcDodgeRate = 293;
constexpr int kPhyKnockRate = 294;
constexpr int kMgcKnockRate = 295;
constexpr int kHpLevel = 296;
constexpr int kMpLevel = 297;
constexpr int kPhyAttackLevel = 298;
constexpr int kMgcAttackLevel = 299;
constexpr int kPhyHitLevel = 300;
constexpr int kMgcHitLevel = 301;
constexpr int kPhyDodgeLevel = 302;
constexpr int kMgcDodgeLevel = 303;
constexpr int kPhyKnockLevel = 304;
constexpr int kMgcKnockLevel = 305;
constexpr int kPhyToughLevel = 306;
constexpr int kMgcToughLevel = 307;
constexpr int kAttackSpeedLevel = 308;
constexpr int kMoveSpeed = 310;

inline int32_t Int(const CHAR_DATA& data, int word)
{
    return int32_t(data.GetWord(word));
}
inline float Real(const CHAR_DATA& data, int word)
{
    const uint32_t bits = data.GetWord(word);
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
// A text field of the given byte size, cut at its first NUL.
inline std::string Text(const CHAR_DATA& data, int word, size_t bytes)
{
    if (word < 0 || size_t(word) * 4 + bytes > sizeof(CHAR_DATA))
        return std::string();
    const char* text = reinterpret_cast<const char*>(&data) + size_t(word) * 4;
    return std::string(text, strnlen(text, bytes));
}

} // namespace property_words
