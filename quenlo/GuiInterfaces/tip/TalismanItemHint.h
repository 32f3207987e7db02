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
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;
struct TrumpTemplate;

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
    // Else the talisman template (of the entry, so SetEntry comes first),
    // the grade and its colour, rate and bonus.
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
    const TrumpTemplate* m_pTrump = nullptr;
    const TrumpDetail* m_pTalisman = nullptr;
    int32_t m_nGrade = 0;
    uint32_t m_nGradeColor = kHintWhite;
    float m_fGradeRate = 0.0f;
    int32_t m_nGradeBonus = 0;
};
