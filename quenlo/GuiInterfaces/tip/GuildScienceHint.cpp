/*
 * Writes the tooltip of one guild science from its record and the player's guild data.
 * BuildGuildScienceText makes a CGuildScienceHint and wraps what its Build returns;
 * CreateGuildScienceTip puts that document in a tip. For a science not yet learned, Build runs the
 * requirement methods in a fixed order, and they share two fields: m_pGuild, which Build fills
 * first, and m_bCanStudy, which an unmet requirement clears. The closing verdict reads that flag,
 * so it must come after the requirements.
 */
#include "GuildScienceHint.h"

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "HintBase.h"
#include "ItemDAO.h"
#include "SpecPointers.h"

namespace {

constexpr uint32_t kScienceBag = 2;

// The lines of one science, written in the order of Build.
class CGuildScienceHint : public CHintBase {
public:
    explicit CGuildScienceHint(const GuildScienceTemplate& science) : m_Science(science) {}

    std::string Build() override
    {
        // A missing value and a value of 0 both count as not learned. The first call tests that
        // there is a value before the second reads it.
        m_bLearned = g_pGangSpec && g_pGangSpec->GetScienceValue(m_Science.nScienceId) &&
                     *g_pGangSpec->GetScienceValue(m_Science.nScienceId) != 0;
        // Set again at the start, so a second Build does not inherit a refusal from the first.
        m_bCanStudy = true;
        // Must be set before the requirement methods run; null when there is no gang data.
        m_pGuild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
        std::string markup = MakeWideLine(FormatKey("IDS_DLG_GANGTECHNOLOGY_NAME_TIPS", RecordTextWide(m_Science.szName)),
                                          kHintWhite, kHintFontTitle);
        if (!m_bLearned) {
            using Line = std::string (CGuildScienceHint::*)();
            // The order of this table is the order of the lines in the tooltip. A new requirement
            // needs a method that returns empty when it does not apply and clears m_bCanStudy when
            // it is not met.
            static constexpr Line kRequirements[] = {
                &CGuildScienceHint::GuildLevelLine, &CGuildScienceHint::LayerPointsLine,
                &CGuildScienceHint::TotalPointsLine, &CGuildScienceHint::PreScienceLine,
                &CGuildScienceHint::BuildingLine,   &CGuildScienceHint::ItemLine,
                &CGuildScienceHint::FundsLine,      &CGuildScienceHint::BoomLine};
            for (Line line : kRequirements)
                markup += (this->*line)();
        }
        // The gains are shown for learned and unlearned sciences alike; a gain of 0 or less gives
        // no line.
        if (m_Science.iGiveCost > 0)
            markup += MakeWideLine(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT8_TIPS", Money(m_Science.iGiveCost)),
                                   kHintWhite);
        if (m_Science.iGiveBoom > 0)
            markup += MakeIntLine("IDS_DLG_GANGTECHNOLOGY_LIMIT9_TIPS", m_Science.iGiveBoom, kHintWhite);
        markup += MakeRecordLine(RecordText(m_Science.szDesc), kHintGold);
        // Learned is tested first: a learned science skips the requirements, so m_bCanStudy is
        // still true and says nothing about it.
        if (m_bLearned)
            markup += MakeLine("IDS_DLG_GANGTECHNOLOGY_MASTER_TIPS", kHintWhite);
        else if (m_bCanStudy)
            markup += MakeLine("IDS_DLG_GANGTECHNOLOGY_USAGE_TIPS", kHintGreen);
        else
            markup += MakeLine("IDS_DLG_GANGTECHNOLOGY_CANTSTUDY_TIPS", kHintRed);
        return markup;
    }

private:
    static std::u16string Money(int32_t amount) { return FormatMoney(amount, false, 0); }

    // The line of an unmet requirement; can-study is cleared.
    std::string Unmet(const std::u16string& text)
    {
        m_bCanStudy = false;
        return MakeWideLine(text, kHintRed);
    }
    // One paragraph of (text, colour) parts.
    std::string Parts(std::initializer_list<std::pair<std::u16string, uint32_t>> parts)
    {
        // The parts are appended without closing the paragraph between them, so differently
        // coloured pieces stand on one line.
        for (const auto& part : parts)
            m_builder.AppendWideString(part.first, part.second, kHintFontDefault);
        return m_builder.TakeParagraph();
    }

    // Compares the guild's level with the required one. A requirement of 0 or less gives no line;
    // without guild data it counts as unmet.
    std::string GuildLevelLine()
    {
        if (m_Science.iReqGuildLevel <= 0)
            return {};
        const std::u16string text = FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS", m_Science.iReqGuildLevel);
        if (m_pGuild && int64_t(m_pGuild->nLevel) >= m_Science.iReqGuildLevel)
            return MakeWideLine(text, kHintWhite);
        return Unmet(text);
    }

    // Needs both a layer and a number of points; if either is 0 or less there is no requirement.
    std::string LayerPointsLine()
    {
        if (m_Science.iPreLayers <= 0 || m_Science.iPreLayerPoints <= 0)
            return {};
        // Without gang data the count is 0, and as at least 1 point is required here, the
        // requirement is unmet.
        const int64_t learned = g_pGangSpec ? g_pGangSpec->GetScienceCountInLayer(m_Science.iPreLayers) : 0;
        if (learned < m_Science.iPreLayerPoints)
            return Unmet(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT1_TIPS", m_Science.iPreLayers,
                                   m_Science.iPreLayerPoints));
        // The met form is split over four keys, so that the layer and the points can be yellow
        // within white text.
        return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT1A_TIPS"), kHintWhite},
                      {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT1B_TIPS", m_Science.iPreLayers), kHintYellow},
                      {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT1C_TIPS"), kHintWhite},
                      {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT1D_TIPS", m_Science.iPreLayerPoints), kHintYellow}});
    }

    // Works like LayerPointsLine but counts over the whole tree: with 10 points required, 9
    // learned is refused and 10 passes.
    std::string TotalPointsLine()
    {
        if (m_Science.iPrePoints <= 0)
            return {};
        const int64_t learned = g_pGangSpec ? g_pGangSpec->GetScienceCount() : 0;
        if (learned < m_Science.iPrePoints)
            return Unmet(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT2_TIPS", m_Science.iPrePoints));
        return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT2A_TIPS"), kHintWhite},
                      {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT2B_TIPS", m_Science.iPrePoints), kHintYellow}});
    }

    std::string PreScienceLine()
    {
        if (!m_Science.iPreScienceId || !g_pDataTemplate)
            return {};
        const GuildScienceTemplate* before = g_pDataTemplate->GetGuildScienceTemplate(uint32_t(m_Science.iPreScienceId));
        // An id without a record gives no line and does not block studying, since there is no name
        // to show.
        if (!before)
            return {};
        const std::u16string name = RecordTextWide(before->szName);
        // Without gang data the preceding science counts as not learned.
        if (g_pGangSpec && g_pGangSpec->HasScience(uint32_t(m_Science.iPreScienceId)))
            return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT3A_TIPS"), kHintWhite},
                          {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT3B_TIPS", name), kHintYellow}});
        return Unmet(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT3_TIPS", name));
    }

    std::string BuildingLine()
    {
        // Without guild data there is no building line and no refusal from here; other
        // requirements can still refuse.
        if (!m_pGuild || !m_Science.iPreBuildingId || m_Science.iPreBuildingLevel <= 0)
            return {};
        const GuildBuildingTemplate* building =
            g_pDataTemplate ? g_pDataTemplate->GetGuildBuildingTemplate(uint32_t(m_Science.iPreBuildingId)) : nullptr;
        // g_pGangSpec is used without a test because m_pGuild can be set only when Build found
        // g_pGangSpec present.
        const GuildBuildingEntry* entry =
            g_pGangSpec->GetBuilding(m_pGuild->nGuildId, uint32_t(m_Science.iPreBuildingId));
        // Without the building's record its name stays empty.
        const std::u16string name = building ? RecordTextWide(building->szName) : std::u16string();
        // The building's record, the guild's entry and a sufficient level are all needed. With
        // level 3 required, a tested level of 2 fails and 3 passes, while an unknown building
        // fails whatever its level.
        const bool met = building && entry &&
                         int64_t(GangBuilding::From(*entry).nTestedLevel) >= m_Science.iPreBuildingLevel;
        // Both outcomes use the same two-part text and differ in colour, so the flag is cleared
        // here instead of through Unmet.
        if (!met)
            m_bCanStudy = false;
        return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT10A_TIPS"), met ? kHintWhite : kHintRed},
                      {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT10B_TIPS", name, m_Science.iPreBuildingLevel),
                       met ? kHintYellow : kHintRed}});
    }

    std::string ItemLine()
    {
        if (!m_Science.iItemId || !g_pDataTemplate)
            return {};
        const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(uint32_t(m_Science.iItemId));
        if (!item)
            return {};
        const std::u16string name = RecordTextWide(item->szName);
        // Counts the item in kScienceBag alone; without the item DAO nothing is held.
        const int64_t held = g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(kScienceBag, uint32_t(m_Science.iItemId), 0) : 0;
        // The required count itself is enough: of 5 needed, 4 held is refused and 5 passes. A
        // count of 0 is met with nothing held.
        if (held < m_Science.iItemCount)
            return Unmet(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT4_TIPS", name, m_Science.iItemCount));
        return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT4A_TIPS"), kHintWhite},
                      {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT4B_TIPS", name, m_Science.iItemCount), kHintYellow}});
    }

    std::string FundsLine()
    {
        if (m_Science.iCost <= 0)
            return {};
        const std::u16string money = Money(m_Science.iCost);
        // The comparison is made in 64 bits, so a large fund is not cut or turned negative.
        // Without guild data the cost counts as unmet.
        if (m_pGuild && int64_t(m_pGuild->nFund) >= m_Science.iCost)
            return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT5A_TIPS"), kHintWhite},
                          {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT5B_TIPS", money), kHintYellow}});
        return Unmet(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT5_TIPS", money));
    }

    std::string BoomLine()
    {
        if (m_Science.iBoom <= 0)
            return {};
        // With the guild's record but no prosperity in it, the line would be
        // a guess either way: nothing is shown and nothing refused.
        const std::optional<uint32_t> boom = m_pGuild ? guild::Boom(*m_pGuild) : std::nullopt;
        // Without guild data the value is empty too, but this test lets it through and the
        // requirement is then refused below.
        if (m_pGuild && !boom)
            return {};
        if (boom && int64_t(*boom) >= m_Science.iBoom)
            return Parts({{FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT6A_TIPS"), kHintWhite},
                          {FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT6B_TIPS", m_Science.iBoom), kHintYellow}});
        return Unmet(FormatKey("IDS_DLG_GANGTECHNOLOGY_LIMIT6_TIPS", m_Science.iBoom));
    }

    // A reference, not a copy: the record must outlive the hint.
    const GuildScienceTemplate& m_Science;
    // Borrowed from g_pGangSpec for the length of a Build and not owned.
    const GuildDataEntry* m_pGuild = nullptr;
    bool m_bLearned = false;
    bool m_bCanStudy = true;
};

} // namespace

int BuildGuildScienceText(std::string& out, const GuildScienceTemplate* science)
{
    if (!science)
        return 0;
    CGuildScienceHint hint(*science);
    // Appended, so text already in out is kept; for a null record out is left untouched.
    out += WrapHintDocument(hint.Build());
    return 1;
}

CHUDRichTips* CreateGuildScienceTip(const GuildScienceTemplate* science)
{
    std::string document;
    // A null record returns here, before a tip is taken from the object bank.
    if (!BuildGuildScienceText(document, science))
        return nullptr;
    // Icon id 0 makes AssembleHintTip skip the icon.
    return AssembleHintTip(document, 0);
}
