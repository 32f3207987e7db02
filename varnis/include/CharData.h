// The data of one character as the server sends it and the client module
// reads it in place: 1328 bytes, 332 little-endian 32-bit words, word n at
// byte 4n. The server's masked updates address it by word, and a change of
// word k of the local player's record is the client event 768 + k, so every
// field keeps its word; the texts span several words.
//
// Every field a window reads is declared here by name. Words that no
// description of the record places keep a placeholder named after their
// first word (dwUnplacedN); a window never reads them. Fields that windows
// show but that no description places (and that therefore have no word
// here, so their windows show nothing) are:
//   the gang devotion and the time of leaving a gang or a clan; the clan
//   name; the personal shop id; the SP (and its regain), the maximum nimbus
//   and the talisman SP; the fatigue count and the stored (recoupable)
//   experience; the fighting state; which VIP title id is the game's and
//   which the partner platform's; the HP, MP and SP regain, the HP and MP
//   levels and every hit, dodge, critical and toughness level and base rate
//   of the fight block, the attack speed level; the extra teleport record
//   count. Each field has one name, used everywhere the record is read or
//   written: a word's number appears only here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// The look block: words 248 to 277, which the observation record carries on
// its own.
struct CharDataBlockC {
    uint32_t nHairStyle;  // word 248
    uint32_t nHairColour; // word 249
    uint32_t nFace;       // word 250
    // Word 251: the weapon's item template id; nonzero while a weapon is
    // equipped, which forbids a race change.
    uint32_t nWeaponItemId;
    // Words 252 to 270: the equipped items' template ids.
    std::array<uint32_t, 19> dwEquipItems;
    // Word 271: a change makes the player set its attachments up again.
    uint32_t nAttachmentState;
    std::array<uint32_t, 5> dwUnplaced272;
    // Word 277: nonzero shows the fashion item instead of the equipment; the
    // fitting room sets it on the models it shows (the GUI-model flag).
    uint32_t nFashionShown;

    static constexpr int kFirstWord = 248;
    static constexpr size_t kGarmentItem = 256 - 252;  // in dwEquipItems: the body's garment
    static constexpr size_t kTalismanItem = 266 - 252; // in dwEquipItems
    static constexpr size_t kFashionItem = 270 - 252;

    uint32_t GetTalismanItemId() const { return dwEquipItems[kTalismanItem]; }
    uint32_t GetFashionItemId() const { return dwEquipItems[kFashionItem]; }
};

struct CHAR_DATA {
    uint32_t nCharId;     // word 0; 999 in the object manager until a record arrives
    uint32_t nVerifyCode; // word 1: the "c" value of the picture-verification answer address
    uint32_t dwUnplaced2;
    int32_t nGmLevel;  // word 3: positive lets "@" texts go out as GM commands
    char szName[64];   // words 4-19
    uint32_t nRace;    // word 20, shown as the profession
    uint32_t nSex;     // word 21, 2 = female
    int32_t nChatValue; // word 22: the extra value the player's chat lines carry
    int32_t nTitleId;  // word 23; below 0 none
    uint32_t nOpenBagSlots;      // word 24
    uint32_t nStorageSize;       // word 25
    uint32_t nOpenTalismanSlots; // word 26
    uint32_t nProvinceId;        // word 27
    uint32_t nCityId;            // word 28
    std::array<uint32_t, 2> dwUnplaced29;
    uint32_t nClanPost;  // word 31, 1 = clan leader
    // Word 32: the gang (guild) id, 0 = none. The name plates also count a
    // player whose word 32 holds the same nonzero value as the own as one of
    // the own side.
    uint32_t nGangId;
    uint32_t nGangPost;  // word 33, 1 to 6 (1 leader, 2 deputy)
    uint32_t nLevel;     // word 34
    uint32_t nExperience; // word 35
    uint32_t nSin;       // word 36; 500 or more gives the hostile name colour
    uint32_t nHp;        // word 37
    uint32_t nMp;        // word 38
    uint32_t dwUnplaced39;
    uint32_t nNimbus;    // word 40, the spirit points
    // Words 41 and 42: the server line and the map id, which form the map key
    // (a line map's bare id, at most 1000: line x 1000000 + id; an instance:
    // its whole key).
    uint32_t nServerLine;
    uint32_t nMapId;
    float fPosX, fPosY, fPosZ; // words 43-45
    float fHeading;            // word 46, yaw in radians
    uint32_t nLifeState;       // word 47, 2 = dead
    uint32_t nListOrder; // word 48: the character list is sorted by it
    uint32_t dwUnplaced49;
    uint32_t nFamilyContribution; // word 50
    uint32_t nGuildContribution;  // word 51
    std::array<uint32_t, 2> dwUnplaced52;
    char szUnplaced54[36];
    char szGangName[36];   // words 63-71, empty when none
    char szSpouseName[64]; // words 72-87, empty when none
    uint32_t nSpouseId; // word 88, right after the spouse's name; 0 = none
    // Words 89 to 92: the arena (tussle) level, which goods requirements of
    // kind 3 compare with, the arena experience, the arena matches played and
    // those won.
    uint32_t nArenaLevel;
    uint32_t nArenaExperience;
    uint32_t nArenaMatches;
    uint32_t nArenaWins;
    uint32_t dwUnplaced93;
    uint32_t nPkMode;    // word 94, 0 to 3
    uint32_t dwFlags;    // word 95; 0x2 the flagged name colour
    uint32_t dwUnplaced96;
    uint32_t nPvpStatus; // word 97, 1 = PvP (the PK state)
    std::array<uint32_t, 16> dwUnplaced98;
    uint32_t nCCQL; // word 114, read by the formulas only
    std::array<uint32_t, 11> dwUnplaced115;
    uint32_t nTalismanExpPool; // word 126
    // Word 127: the talisman's cultivation seconds left, the system menu's
    // talisman tip.
    uint32_t nTalismanSeconds;
    std::array<uint32_t, 2> dwUnplaced128;
    char szPlaceName[36]; // words 130-138
    std::array<uint32_t, 9> dwUnplaced139;
    uint32_t nVipCardId; // word 148
    // Words 149 and 150: when the current VIP card started, and the server's
    // time of that record (seconds since 1970); a change of either redraws
    // the VIP card page.
    uint32_t nVipCardStart;
    uint32_t nVipCardNow;
    // Word 151: the partner currency (cost kind 9), the exercise.
    uint32_t nExercise;
    uint32_t nExercisePoints; // word 152, the talent exercise points
    std::array<uint32_t, 3> dwUnplaced153;
    // Words 156 and 157: the two VIP title ids (0 none), the titles A and B a
    // chat line of the player carries.
    uint32_t nVipTitleA;
    uint32_t nVipTitleB;
    std::array<uint32_t, 2> dwUnplaced158;
    uint32_t nDoubleExpSeconds; // word 160
    std::array<uint32_t, 5> dwUnplaced161;
    // Word 166, placed without a meaning: a change of it redraws the
    // experience bar. Whether it is the stored experience or the fatigue
    // count the bar shows, no description says, so it names neither.
    uint32_t dwWord166;
    // Words 167 and 168: the score, an unsigned 64-bit value (GetScore).
    uint32_t nScore;
    uint32_t nScoreHigh;
    std::array<uint32_t, 8> dwUnplaced169;
    uint32_t nAttack;     // word 177, the combat power
    uint32_t nNobleLevel; // word 178
    std::array<uint32_t, 2> dwUnplaced179;
    char szUnplaced181[256];
    // Word 245: set while a forced item-password reset is not allowed.
    uint32_t nPasswordResetLocked;
    // Word 246: the item-password restore deadline, seconds of the server
    // clock; 0 = not in that state.
    uint32_t nPasswordRestoreDeadline;
    uint32_t dwUnplaced247;
    CharDataBlockC stLook; // words 248-277
    uint32_t nMaxHp; // word 278
    uint32_t nMaxMp; // word 279
    // Words 280 to 282: read by the formulas as CHG, CMG and CSG.
    uint32_t nCHG, nCMG, nCSG;
    uint32_t nPhyAttackMin; // word 283
    uint32_t nPhyAttackMax;
    uint32_t nMgcAttackMin;
    uint32_t nMgcAttackMax;
    uint32_t nPhyDefence; // word 287
    uint32_t nMgcDefence; // word 288
    float fAttackSpeed; // word 289, a float (the cast-speed factor)
    std::array<uint32_t, 6> dwUnplaced290;
    uint32_t nCHL; // word 296, the formulas' CHL
    uint32_t dwUnplaced297;
    uint32_t nCPL, nCML; // words 298 and 299, the formulas' CPL and CML
    std::array<uint32_t, 10> dwUnplaced300;
    uint32_t nMoveSpeed; // word 310 (300 by default)
    uint32_t dwUnplaced311;
    // Word 312: the style (PersonalShopTemplate id) of the character's open
    // stall, 0 while none is open; nonzero, the character is shown to
    // everybody and its companion is hidden.
    uint32_t nStallOpen;
    char szStallName[64];       // words 313-328
    float fNobleExperience;     // word 329
    uint32_t nHighestNobleLevel; // word 330
    uint32_t nPvpRule;          // word 331, 1 = on

    static constexpr int kWordCount = 332;

    // The word of a field (its byte offset / 4), and the client event that
    // reports a change of it.
    static constexpr int WordOf(size_t offset) { return int(offset / 4); }
    static constexpr uint32_t UpdateEventOf(size_t offset) { return 768u + uint32_t(offset / 4); }

    // Fields that windows name but that no description places in the record:
    // no word holds them, so they read as nothing.
    static constexpr std::optional<uint32_t> GetGangDevotion() { return std::nullopt; }
    // When the character last left a gang or a clan (seconds of the server
    // clock).
    static constexpr std::optional<uint32_t> GetGangLeaveTime() { return std::nullopt; }
    static constexpr std::optional<uint32_t> GetClanLeaveTime() { return std::nullopt; }
    // The talisman SP (0 to 1000 while it charges) and the maximum nimbus.
    static constexpr std::optional<uint32_t> GetTalismanSp() { return std::nullopt; }
    static constexpr std::optional<uint32_t> GetMaxNimbus() { return std::nullopt; }
    // The teleport records opened beyond the base records.
    static constexpr std::optional<uint32_t> GetExtraTeleportRecords() { return std::nullopt; }
    // The stored (recoupable) experience and the fatigue count.
    static constexpr std::optional<uint32_t> GetStoredExperience() { return std::nullopt; }
    static constexpr std::optional<uint32_t> GetFatigue() { return std::nullopt; }
    // 1 while the character is fighting.
    static constexpr std::optional<uint32_t> GetFightingState() { return std::nullopt; }

    uint32_t GetCharId() const { return nCharId; }
    uint32_t GetServerLine() const { return nServerLine; }
    uint32_t GetMapId() const { return nMapId; }
    uint64_t GetScore() const { return uint64_t(nScore) | uint64_t(nScoreHigh) << 32; }
    // The open stall's style, nothing while no stall is open.
    std::optional<uint32_t> GetStallStyle() const
    {
        return nStallOpen ? std::optional<uint32_t>(nStallOpen) : std::nullopt;
    }

    // The 32-bit word at an index, for the masked updates and the per-field
    // callbacks that address the record by word; 0 for an index outside it.
    uint32_t GetWordAt(int index) const
    {
        uint32_t value = 0;
        if (index >= 0 && index < kWordCount)
            std::memcpy(&value, reinterpret_cast<const uint8_t*>(this) + size_t(index) * 4, 4);
        return value;
    }
    void SetWordAt(int index, uint32_t value)
    {
        if (index >= 0 && index < kWordCount)
            std::memcpy(reinterpret_cast<uint8_t*>(this) + size_t(index) * 4, &value, 4);
    }
};

// Every field at its word.
#define KYV_CHAR_WORD(field, word) static_assert(offsetof(CHAR_DATA, field) == (word) * 4, #field)
KYV_CHAR_WORD(nCharId, 0);
KYV_CHAR_WORD(nVerifyCode, 1);
KYV_CHAR_WORD(nGmLevel, 3);
KYV_CHAR_WORD(szName, 4);
KYV_CHAR_WORD(nRace, 20);
KYV_CHAR_WORD(nSex, 21);
KYV_CHAR_WORD(nChatValue, 22);
KYV_CHAR_WORD(nTitleId, 23);
KYV_CHAR_WORD(nOpenBagSlots, 24);
KYV_CHAR_WORD(nStorageSize, 25);
KYV_CHAR_WORD(nOpenTalismanSlots, 26);
KYV_CHAR_WORD(nProvinceId, 27);
KYV_CHAR_WORD(nCityId, 28);
KYV_CHAR_WORD(nClanPost, 31);
KYV_CHAR_WORD(nGangId, 32);
KYV_CHAR_WORD(nGangPost, 33);
KYV_CHAR_WORD(nLevel, 34);
KYV_CHAR_WORD(nExperience, 35);
KYV_CHAR_WORD(nSin, 36);
KYV_CHAR_WORD(nHp, 37);
KYV_CHAR_WORD(nMp, 38);
KYV_CHAR_WORD(nNimbus, 40);
KYV_CHAR_WORD(nServerLine, 41);
KYV_CHAR_WORD(nMapId, 42);
KYV_CHAR_WORD(fPosX, 43);
KYV_CHAR_WORD(fPosY, 44);
KYV_CHAR_WORD(fPosZ, 45);
KYV_CHAR_WORD(fHeading, 46);
KYV_CHAR_WORD(nLifeState, 47);
KYV_CHAR_WORD(nListOrder, 48);
KYV_CHAR_WORD(nFamilyContribution, 50);
KYV_CHAR_WORD(nGuildContribution, 51);
KYV_CHAR_WORD(szUnplaced54, 54);
KYV_CHAR_WORD(szGangName, 63);
KYV_CHAR_WORD(szSpouseName, 72);
KYV_CHAR_WORD(nSpouseId, 88);
KYV_CHAR_WORD(nArenaLevel, 89);
KYV_CHAR_WORD(nArenaExperience, 90);
KYV_CHAR_WORD(nArenaMatches, 91);
KYV_CHAR_WORD(nArenaWins, 92);
KYV_CHAR_WORD(nPkMode, 94);
KYV_CHAR_WORD(dwFlags, 95);
KYV_CHAR_WORD(nPvpStatus, 97);
KYV_CHAR_WORD(nCCQL, 114);
KYV_CHAR_WORD(nTalismanExpPool, 126);
KYV_CHAR_WORD(nTalismanSeconds, 127);
KYV_CHAR_WORD(szPlaceName, 130);
KYV_CHAR_WORD(nVipCardId, 148);
KYV_CHAR_WORD(nVipCardStart, 149);
KYV_CHAR_WORD(nVipCardNow, 150);
KYV_CHAR_WORD(nExercise, 151);
KYV_CHAR_WORD(nExercisePoints, 152);
KYV_CHAR_WORD(nVipTitleA, 156);
KYV_CHAR_WORD(nVipTitleB, 157);
KYV_CHAR_WORD(nDoubleExpSeconds, 160);
KYV_CHAR_WORD(dwWord166, 166);
KYV_CHAR_WORD(nScore, 167);
KYV_CHAR_WORD(nScoreHigh, 168);
KYV_CHAR_WORD(nAttack, 177);
KYV_CHAR_WORD(nNobleLevel, 178);
KYV_CHAR_WORD(szUnplaced181, 181);
KYV_CHAR_WORD(nPasswordResetLocked, 245);
KYV_CHAR_WORD(nPasswordRestoreDeadline, 246);
KYV_CHAR_WORD(stLook, 248);
KYV_CHAR_WORD(stLook.nHairStyle, 248);
KYV_CHAR_WORD(stLook.nHairColour, 249);
KYV_CHAR_WORD(stLook.nFace, 250);
KYV_CHAR_WORD(stLook.nWeaponItemId, 251);
KYV_CHAR_WORD(stLook.dwEquipItems, 252);
KYV_CHAR_WORD(stLook.nAttachmentState, 271);
KYV_CHAR_WORD(stLook.nFashionShown, 277);
KYV_CHAR_WORD(nMaxHp, 278);
KYV_CHAR_WORD(nMaxMp, 279);
KYV_CHAR_WORD(nCHG, 280);
KYV_CHAR_WORD(nCMG, 281);
KYV_CHAR_WORD(nCSG, 282);
KYV_CHAR_WORD(nPhyAttackMin, 283);
KYV_CHAR_WORD(nPhyAttackMax, 284);
KYV_CHAR_WORD(nMgcAttackMin, 285);
KYV_CHAR_WORD(nMgcAttackMax, 286);
KYV_CHAR_WORD(nPhyDefence, 287);
KYV_CHAR_WORD(nMgcDefence, 288);
KYV_CHAR_WORD(fAttackSpeed, 289);
KYV_CHAR_WORD(nCHL, 296);
KYV_CHAR_WORD(nCPL, 298);
KYV_CHAR_WORD(nCML, 299);
KYV_CHAR_WORD(nMoveSpeed, 310);
KYV_CHAR_WORD(nStallOpen, 312);
KYV_CHAR_WORD(szStallName, 313);
KYV_CHAR_WORD(fNobleExperience, 329);
KYV_CHAR_WORD(nHighestNobleLevel, 330);
KYV_CHAR_WORD(nPvpRule, 331);
#undef KYV_CHAR_WORD
static_assert(sizeof(CharDataBlockC) == 120);
static_assert(sizeof(CHAR_DATA) == 1328);
static_assert(CHAR_DATA::kWordCount * 4 == sizeof(CHAR_DATA));
static_assert(offsetof(CHAR_DATA, stLook) / 4 == CharDataBlockC::kFirstWord);
