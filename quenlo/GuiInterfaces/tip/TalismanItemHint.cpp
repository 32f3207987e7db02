/*
 * Builds the tooltip of a talisman by running a fixed table of line makers, some inherited from
 * the item hints and some its own, and joining their paragraphs. SetTalisman must come after the
 * item entry is set, because it looks up the talisman template from that entry; it also derives
 * the grade's colour, rate and bonus, which the line makers then share. A maker with nothing to
 * show returns an empty string, so the table needs no conditions of its own.
 */
#include "TalismanItemHint.h"

#include <iterator>

#include "CharData.h"
#include "DataTemplate.h"
#include "GuiServices.h"
#include "KyvText.h"
#include "RecordFields.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TrumpSpec.h"

namespace {


const CHAR_DATA* TalismanPlayerData()
{
    // Null without the object manager; the level and spirit lines are then left out, since they
    // have nothing to compare with.
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

int32_t TalismanPlayerAttr(const CHAR_DATA& data, uint32_t CHAR_DATA::*field)
{
    // The player's fields are unsigned; converting them here lets the callers compare them with
    // signed levels and costs without a mixed-sign comparison.
    return int32_t(data.*field);
}

// The key's display text converted to UTF-8.
std::string TalismanUtf8Text(const char* key)
{
    // Needed where the text serves as a format for the 8-bit FormatA, as in SpellLine.
    std::string out;
    WideToMultiByte(GetHintText(key).c_str(), out, true);
    return out;
}

// The type texts by the bits of the talisman template's main capacity,
// lowest bit first.
constexpr const char* kTalismanTypeKeys[] = {
    "IDS_DLG_PROPERTY_TALISMAN_TYPE_PHYSICAL_ATTACK", "IDS_DLG_PROPERTY_TALISMAN_TYPE_MAGIC_ATTACK",
    "IDS_DLG_PROPERTY_TALISMAN_TYPE_PHYSICAL_DEF",    "IDS_DLG_PROPERTY_TALISMAN_TYPE_MAGIC_DEF",
    "IDS_DLG_PROPERTY_TALISMAN_TYPE_HP",
};
// The position in the table is the index given to TalismanView::Aptitude, so the order must match
// the record's. If kAptitudes grows without a new key here, the added places hold null pointers.
constexpr const char* kTalismanAptitudeKeys[talisman::kAptitudes] = {
    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_ATTACK", "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_ATTACK",
    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_DEF",    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_DEF",
    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_HP",
};
// The same pairing by index, here with TalismanView::Value and kValues.
constexpr const char* kTalismanValueKeys[talisman::kValues] = {
    "IDS_DLG_PROPERTY_TALISMAN_PHYSICAL_ATTACK", "IDS_DLG_PROPERTY_TALISMAN_MAGIC_ATTACK",
    "IDS_DLG_PROPERTY_TALISMAN_PHYSICAL_DEF",    "IDS_DLG_PROPERTY_TALISMAN_MAGIC_DEF",
    "IDS_DLG_PROPERTY_TALISMAN_HP_REGAIN",
};

// The talisman tooltip's order: the instance lines that apply to a
// talisman, and the talisman's own.
constexpr CTalismanItemHint::TalismanLineMaker kTalismanOrder[] = {
    &CItemInstanceHint::EquippedLine,
    &CItemHint::NameLine,
    &CTalismanItemHint::StarsLine,
    &CTalismanItemHint::LevelLine,
    &CItemInstanceHint::UpgradeStarsLine,
    &CItemHint::ExistTimeLine,
    &CItemHint::BindLine,
    &CTalismanItemHint::AttackLine,
    &CTalismanItemHint::GeniusLine,
    &CItemInstanceHint::TicketLine,
    &CItemHint::OwnLimitLine,
    &CItemHint::ReqProfessionLine,
    &CItemHint::ReqSexLine,
    &CItemHint::ReqLevelLine,
    &CItemHint::ReqRenownLine,
    &CItemHint::ReqTitleLine,
    &CItemHint::ReqSpellLine,
    &CTalismanItemHint::TypeLine,
    &CTalismanItemHint::MixLimitLine,
    &CTalismanItemHint::SpiritLine,
    &CTalismanItemHint::ComposeTimesLine,
    &CTalismanItemHint::RemainComposeTimesLine,
    &CTalismanItemHint::AptitudeLines,
    &CTalismanItemHint::ValueLines,
    &CTalismanItemHint::SpellLines,
    &CItemHint::EquipPosLine,
    &CItemHint::FrayLine,
    &CItemHint::PhyAttackLine,
    &CItemHint::MagAttackLine,
    &CItemHint::PhyDefLine,
    &CItemHint::MagDefLine,
    &CItemHint::FightLine,
    &CItemHint::HpLevelLine,
    &CItemHint::HpRegenLine,
    &CItemHint::MpLevelLine,
    &CItemHint::MpRegenLine,
    &CItemHint::SpRegenLine,
    &CItemHint::PhyAttackLevelLine,
    &CItemHint::MagAttackLevelLine,
    &CItemHint::PhyHitLine,
    &CItemHint::MagHitLine,
    &CItemHint::PhyDodgeLine,
    &CItemHint::MagDodgeLine,
    &CItemHint::PhyBigHitLine,
    &CItemHint::MagBigHitLine,
    &CItemHint::AttackSpeedLine,
    &CItemHint::MoveSpeedLine,
    &CItemHint::ImmuneLine,
    &CItemHint::RenownGainLine,
    &CItemHint::SuitLines,
    &CItemHint::UsageLines,
    &CItemHint::CooldownLine,
    &CItemHint::UseCountLine,
    &CItemHint::StackLine,
    &CItemInstanceHint::ForgerLine,
    &CItemHint::ItemLevelLine,
    &CItemHint::JudgeFeeLine,
    &CItemHint::PriceLine,
    &CItemHint::DescriptionLines,
    &CItemHint::SpellStudyLines,
    &CItemHint::RecipeLines,
    &CItemHint::GoodsLines,
};

} // namespace

void CTalismanItemHint::SetTalisman(const TrumpDetail* record)
{
    // A null record changes nothing: a talisman set earlier stays in place with its grade values.
    if (!record)
        return;
    m_pTalisman = record;
    // The talisman template comes from the item (set first, by SetEntry).
    m_pTrump = GetTalismanTemplate(m_pEntry);
    // Without its aptitudes the talisman has no grade (-1): no stars, the
    // plain colour, no rate and no bonus.
    const int32_t grade = GetTalismanGrade(record);
    // The grade is held at 0 or above, so the unsigned casts below cannot turn -1 into a huge
    // grade and the star loop runs zero times.
    m_nGrade = grade > 0 ? grade : 0;
    m_nGradeColor = grade > 0 ? tips::GetGradeColor(grade) : kHintWhite;
    m_fGradeRate = GetTalismanGradeRate(uint32_t(m_nGrade));
    m_nGradeBonus = GetTalismanGradeBonus(uint32_t(m_nGrade));
}

std::vector<std::string> CTalismanItemHint::BuildLines()
{
    std::vector<std::string> lines;
    // The template, the entry and the talisman record are all required; without one of them the
    // list is empty rather than partly filled.
    if (!m_pTemplate || !m_pEntry || !m_pTalisman)
        return lines;
    lines.reserve(std::size(kTalismanOrder));
    // The result has one string per table row, empty ones included, so a line's index matches its
    // row. A call through a pointer to a virtual member runs the most derived override, even where
    // the table names the base class.
    for (TalismanLineMaker maker : kTalismanOrder)
        lines.push_back((this->*maker)());
    return lines;
}

std::string CTalismanItemHint::Build()
{
    std::string markup;
    // Lines are joined without separators, as each one is already complete markup; empty ones
    // leave no trace.
    for (const std::string& line : BuildLines())
        markup += line;
    return markup;
}

std::string CTalismanItemHint::NameLine()
{
    if (!m_pTemplate || !m_pTalisman)
        return {};
    // The name takes the grade's colour, which is plain white for a talisman without a grade.
    return MakeRecordLine(RecordText(m_pTemplate->szName), m_nGradeColor, kHintFontTitle);
}

std::string CTalismanItemHint::StarsLine()
{
    // One star for each grade: grade 3 appends three sprites to the same paragraph.
    for (int32_t i = 0; i < m_nGrade; ++i)
        m_builder.AppendSprite(kTalismanStarSprite);
    return m_builder.TakeParagraph();
}

std::string CTalismanItemHint::LevelLine()
{
    const CHAR_DATA* player = TalismanPlayerData();
    if (!m_pTalisman || !player)
        return {};
    const int32_t level = TalismanView{m_pTalisman}.Level();
    // Red only if the player is strictly below the talisman's level: 40 against 45 is red, 45
    // against 45 is white.
    const bool below = TalismanPlayerAttr(*player, &CHAR_DATA::nLevel) < level;
    return MakeIntLine("IDS_DLG_PROPERTY_TALISMAN_LEVEL", level, below ? kHintRed : kHintWhite);
}

std::string CTalismanItemHint::AttackLine()
{
    const std::optional<int32_t> known = m_pTalisman ? TalismanView{m_pTalisman}.Attack() : std::nullopt;
    // An absent value means that the record does not give the attack, and the line is dropped; a
    // known 0 is still shown.
    if (!known)
        return {};
    const int32_t attack = *known;
    m_builder.AppendWideString(GetHintText("IDS_DLG_PROPERTY_TALISMAN_ATTACK"), kHintWhite, kHintFontDefault);
    // With a grade bonus the format takes the attack, the grade and the bonus in that order and
    // uses the grade's colour; without one a separate format takes the attack alone, in white. The
    // label stays white in both cases.
    if (m_nGradeBonus != 0)
        m_builder.AppendWideString(FormatKey("IDS_DLG_PROPERTY_TALISMAN_ATTACK_VAL", attack, m_nGrade, m_nGradeBonus),
                                   m_nGradeColor, kHintFontDefault);
    else
        m_builder.AppendWideString(FormatKey("IDS_DLG_PROPERTY_TALISMAN_ATTACK_VAL1", attack), kHintWhite,
                                   kHintFontDefault);
    return m_builder.TakeParagraph();
}

std::string CTalismanItemHint::GeniusLine()
{
    // The shown value is the record's Savvy; an absent one drops the line.
    const std::optional<int32_t> genius = m_pTalisman ? TalismanView{m_pTalisman}.Savvy() : std::nullopt;
    if (!genius)
        return {};
    return MakeIntLine("IDS_DLG_PROPERTY_TALISMAN_GENIUS", *genius, kHintWhite);
}

std::string CTalismanItemHint::TypeLine()
{
    if (!m_pTrump)
        return {};
    for (size_t bit = 0; bit < std::size(kTalismanTypeKeys); ++bit) {
        // Only the lowest set bit counts: a capacity of 6 (bits 1 and 2) shows the magic attack
        // type and not the physical defence. If none of the five bits is set there is no line.
        if (m_pTrump->iMainCapacity & (1 << bit))
            return MakeWideLine(
                FormatKey("IDS_DLG_PROPERTY_TALISMAN_TYPE", GetHintText(kTalismanTypeKeys[bit]).c_str()), kHintWhite);
    }
    return {};
}

std::string CTalismanItemHint::MixLimitLine()
{
    if (!m_pTrump)
        return {};
    std::string key;
    // The limit's number is part of the text key, so 2 asks for IDS_HINT_TRUMP_MIXLIMIT_2; a new
    // limit value needs its own entry in the string table.
    FormatA(key, "IDS_HINT_TRUMP_MIXLIMIT_%d", m_pTrump->iMixLimit);
    return MakeLine(key.c_str(), kHintWhite);
}

std::string CTalismanItemHint::SpiritLine()
{
    const CHAR_DATA* player = TalismanPlayerData();
    // The cost is the grade's: without a grade there is none to show.
    if (!m_pTrump || !player || m_nGrade <= 0)
        return {};
    // Without the data templates the cost counts as 0 and the line still appears. With a cost of
    // 50, a player holding 30 sees it in red and one holding 50 in white.
    const int32_t cost = g_pDataTemplate ? g_pDataTemplate->GetNimbusConsume(uint32_t(m_nGrade)) : 0;
    const bool short_ = TalismanPlayerAttr(*player, &CHAR_DATA::nNimbus) < cost;
    return MakeIntLine("IDS_DLG_PROPERTY_TALISMAN_SPIRIT_CONSUME", cost, short_ ? kHintRed : kHintWhite);
}

std::string CTalismanItemHint::ComposeTimesLine()
{
    // The count is optional in the record, as is the remaining count in RemainComposeTimesLine;
    // each line drops out separately.
    const std::optional<int32_t> times = m_pTalisman ? TalismanView{m_pTalisman}.ComposeTimes() : std::nullopt;
    if (!times)
        return {};
    return MakeIntLine("IDS_DLG_PROPERTY_TALISMAN_COMPOSE_TIMES", *times, kHintWhite);
}

std::string CTalismanItemHint::RemainComposeTimesLine()
{
    const std::optional<int32_t> times = m_pTalisman ? TalismanView{m_pTalisman}.RemainComposeTimes() : std::nullopt;
    if (!times)
        return {};
    return MakeIntLine("IDS_DLG_PROPERTY_TALISMAN_REMAIN_COMPOSE_TIMES", *times, kHintWhite);
}

std::string CTalismanItemHint::AptitudeLines()
{
    if (!m_pTalisman)
        return {};
    const TalismanView view{m_pTalisman};
    std::string lines;
    // Unknown aptitudes are skipped one by one; the key goes by the index, so a gap does not shift
    // the labels of those that follow.
    for (int i = 0; i < talisman::kAptitudes; ++i)
        if (const std::optional<int32_t> aptitude = view.Aptitude(i))
            lines += MakeIntLine(kTalismanAptitudeKeys[i], *aptitude, kHintWhite);
    return lines;
}

std::string CTalismanItemHint::ValueLine(const char* key, int32_t value)
{
    if (!m_pTalisman)
        return {};
    m_builder.AppendWideString(GetHintText(key), kHintWhite, kHintFontDefault);
    // With a grade rate the line adds it as a percentage in the grade's colour: 0.15 is passed on
    // as about 15. The value itself is shown as given and is not multiplied here.
    if (m_fGradeRate > 0.0f)
        m_builder.AppendWideString(
            FormatKey("IDS_DLG_PROPERTY_TALISMAN_VAL_FMT1", value, double(m_fGradeRate * 100.0f)), m_nGradeColor,
            kHintFontDefault);
    else
        m_builder.AppendWideString(FormatKey("IDS_DLG_PROPERTY_TALISMAN_VAL_FMT2", value), kHintWhite,
                                   kHintFontDefault);
    return m_builder.TakeParagraph();
}

std::string CTalismanItemHint::ValueLines()
{
    if (!m_pTalisman)
        return {};
    const TalismanView view{m_pTalisman};
    std::string lines;
    // Each known value becomes its own paragraph, so the one table row for this maker can yield up
    // to kValues lines.
    for (int i = 0; i < talisman::kValues; ++i)
        if (const std::optional<int32_t> value = view.Value(i))
            lines += ValueLine(kTalismanValueKeys[i], *value);
    return lines;
}

std::string CTalismanItemHint::SpellLine(const SpellTemplate* spell)
{
    // A spell id without a template arrives here as null and adds nothing to the list.
    if (!spell)
        return {};
    // A builder of its own keeps this paragraph apart from the shared m_builder. The icon, the
    // name and the level form one line, and the spaces around the name separate it from its
    // neighbours.
    CRichTextBuilder builder;
    builder.AppendImageDefaultSize(spell->iIconId);
    std::string name(1, ' ');
    name += RecordText(spell->szName);
    name += ' ';
    builder.AppendString(name.c_str(), kHintWhite, kHintFontDefault);
    std::string level;
    // The level text is used as the format, so its one placeholder must take an integer.
    FormatA(level, TalismanUtf8Text("IDS_DLG_PROPERTY_TALISMAN_SPELL_LEVEL").c_str(), spell->iSpellLevel);
    builder.AppendString(level.c_str(), kHintWhite, kHintFontDefault);
    return builder.TakeParagraph();
}

std::string CTalismanItemHint::SpellLines()
{
    if (!m_pTalisman || !g_pDataTemplate)
        return {};
    const TalismanView view{m_pTalisman};
    std::string lines;
    for (int i = 0; i < talisman::kSpells; ++i) {
        const uint32_t id = view.Spell(i);
        // An id of 0 marks an empty spell slot; the filled slots keep their order.
        if (id != 0)
            lines += SpellLine(g_pDataTemplate->GetSpellTemplate(id));
    }
    return lines;
}
