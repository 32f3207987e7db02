// CTalismanItemHint: the tooltip of a talisman item. It is the item
// instance's tooltip with the talisman record on top: the name in the colour
// of the talisman's grade, grade stars, the talisman's own values under the
// property window's talisman texts, its spells, and those instance lines
// that apply to talismans, in an order of its own (kept as a table of line
// makers, like every item tooltip's). The tip creators build it
// (AppendTalismanItemHint, TipWindows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ItemInstanceHint.h"
#include "SlotRecords.h"

struct SpellTemplate;
struct TrumpDetail;
struct TrumpTemplate;

// The talisman record (132 bytes) as its tooltip reads it, word by word
// after the owner's character id: the talisman template, the level (the
// character level needed, byte 8 as for every reader), the look item, the
// five aptitudes (which the grade is computed from: physical
// attack, magic attack, physical defence, magic defence, hit points), the
// attack and genius values, the five values (physical attack, magic attack,
// physical defence, magic defence, hit-point regeneration), three spells and
// the two composition counts. Reads are bounded by the record's size.
struct TalismanHintView {
    static constexpr size_t kSize = 132;
    static constexpr int kAptitudes = 5;
    static constexpr int kValues = 5;
    static constexpr int kSpells = 3;

    const uint8_t* record;
    int32_t Word(size_t index) const { return index * 4 + 4 <= kSize ? RecordInt(record, index * 4) : 0; }
    uint32_t TemplateId() const { return uint32_t(Word(1)); }
    int32_t Level() const { return Word(2); }
    uint32_t LookItemId() const { return uint32_t(Word(3)); }
    int32_t Aptitude(int i) const { return Word(4 + size_t(i)); }
    int32_t Attack() const { return Word(9); }
    int32_t Genius() const { return Word(10); }
    int32_t Value(int i) const { return Word(11 + size_t(i)); }
    uint32_t SpellId(int i) const { return uint32_t(Word(16 + size_t(i))); }
    int32_t ComposeTimes() const { return Word(19); }
    int32_t RemainComposeTimes() const { return Word(20); }
};

// The grade stars' sprite.
inline constexpr const char* kTalismanStarSprite = "hud\\Sprite\\ItemLevelSpr\\TrumpStarSpr.spr";

class CTalismanItemHint : public CItemInstanceHint {
public:
    using TalismanLineMaker = std::string (CTalismanItemHint::*)();

    CTalismanItemHint() = default;
    ~CTalismanItemHint() override = default;

    // The empty string unless the template, the item entry and the talisman
    // record are all set.
    std::string Build() override;
    std::vector<std::string> BuildLines() override;

    // The template's name in the grade colour, title font.
    std::string NameLine() override;

    // Stores the talisman record (not owned); null leaves the rest unset.
    // Else the talisman template, the grade and its colour, rate and bonus.
    void SetTalisman(const TrumpDetail* record);

    std::string StarsLine();
    std::string LevelLine();
    std::string TypeLine();
    std::string MixLimitLine();
    std::string SpiritLine();
    std::string ComposeTimesLine();
    std::string RemainComposeTimesLine();
    std::string AttackLine();
    std::string GeniusLine();
    // The five aptitude lines, and the five value lines, each in record
    // order.
    std::string AptitudeLines();
    std::string ValueLines();
    std::string ValueLine(const char* key, int32_t value);
    std::string SpellLines();
    std::string SpellLine(const SpellTemplate* spell);

    int32_t GetGrade() const { return m_nGrade; }

protected:
    // The record's bytes, which the view reads.
    const uint8_t* Image() const { return reinterpret_cast<const uint8_t*>(m_pTalisman); }

    const TrumpTemplate* m_pTrump = nullptr;
    const TrumpDetail* m_pTalisman = nullptr;
    int32_t m_nGrade = 0;
    uint32_t m_nGradeColor = kHintWhite;
    float m_fGradeRate = 0.0f;
    int32_t m_nGradeBonus = 0;
};
