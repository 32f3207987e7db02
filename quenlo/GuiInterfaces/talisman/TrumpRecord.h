// How the talisman windows read a talisman record (TrumpDetail, 22 words
// after which the key follows) and the character record's talisman words.
// The record's words, the owner's character id first: template id, level,
// experience, attack value, savvy, tao value, physical and magic attack,
// physical and magic defence, the five aptitudes (physical attack, magic
// attack, physical defence, magic defence, HP), three spells (active,
// passive, XP), the remaining synthesis count and the avatar template id.
#pragma once

#include <cstdint>

#include "SlotRecords.h"
#include "TrumpSpec.h"

struct TrumpRecord {
    static constexpr int kAptitudes = 5;

    const TrumpDetail* record;

    int32_t Word(int index) const
    {
        return index >= 0 && index < 22 ? int32_t(record->dwValues[index]) : 0;
    }
    uint32_t TemplateId() const { return uint32_t(Word(1)); }
    int32_t Level() const { return Word(2); }
    int32_t Experience() const { return Word(3); }
    int32_t Attack() const { return Word(4); }
    int32_t Savvy() const { return Word(5); }
    int32_t Aptitude(int i) const { return i >= 0 && i < kAptitudes ? Word(11 + i) : 0; }
    uint32_t ActiveSpell() const { return uint32_t(Word(16)); }
    uint32_t Spell(int i) const { return i >= 0 && i < 3 ? uint32_t(Word(16 + i)) : 0; }
    uint32_t XpSpell() const { return uint32_t(Word(18)); }
    int32_t RemainingSynthesis() const { return Word(19); }
    uint32_t AvatarTemplateId() const { return uint32_t(Word(20)); }
};
