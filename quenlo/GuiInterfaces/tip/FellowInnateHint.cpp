/*
 * Describes one level of a partner talent: its requirements, its progress and its effect, with
 * unmet requirements in red. CFellowInnateHint must be given a talent and a level record through
 * Set before Build yields any text. BuildTalentTipText joins the hints of the current and the next
 * level into a whole document, which CreateTalentTip puts into a tip, while BuildTalentLevelTip
 * returns the paragraphs of a single level without the enclosing markup. The player's level,
 * points and talents are read afresh on each build.
 */
#include "FellowInnateHint.h"

#include <DataRecords.h>

#include "CharData.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "GuiServices.h"
#include "HUDRichTips.h"
#include "KyvText.h"
#include "PartnerTips.h"
#include "PnlFellowInnateTree.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {


const CHAR_DATA* InnateHintPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::string InnateHintUtf8(const char* key)
{
    std::string utf8;
    WStringToMultiByte(GetHintText(key), utf8, true);
    return utf8;
}

} // namespace

void CFellowInnateHint::Set(const TalentTemplate* talent, const TalentLevelTemplate* level, int32_t levelNumber)
{
    // Both pointers are only stored and either may be null, as happens when a level has no record;
    // Build then returns an empty string.
    m_pTalent = talent;
    m_pLevel = level;
    m_nLevel = levelNumber;
}

std::string CFellowInnateHint::PrecedingLine()
{
    // Dereferenced without a test because Build, the caller, has already checked m_pLevel.
    const TalentLevelTemplate& level = *m_pLevel;
    // The sign is tested before the cast, since a negative id would turn into a large unsigned
    // one.
    if (level.iPrevLevel <= 0 || level.nPrevId < 0 || !g_pDataTemplate ||
        !g_pDataTemplate->GetTalentTemplate(uint32_t(level.nPrevId)))
        return {};
    bool met = false;
    if (const TalentRecord* record = FindPartnerRecord(uint32_t(level.nPrevId))) {
        const uint32_t player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
        // A record counts only when it belongs to the player and has reached the level: a talent
        // at level 2 leaves a requirement of 3 unmet.
        met = record->nOwner == player && int64_t(record->nLevel) >= level.iPrevLevel;
    }
    const uint32_t colour = met ? kHintWhite : kHintRed;
    // The sentence is put together from text pieces around the number, all in one colour and taken
    // as a single paragraph.
    m_builder.AppendString(InnateHintUtf8("IDS_HINT_FELLOWINNATE_NEEDPRELEVELA").c_str(), colour, kHintFontDefault);
    m_builder.AppendString(InnateHintUtf8("IDS_HINT_FELLOWINNATE_NEEDPRELEVELB").c_str(), colour, kHintFontDefault);
    m_builder.AppendString(std::to_string(level.iPrevLevel).c_str(), colour, kHintFontDefault);
    m_builder.AppendString(InnateHintUtf8("IDS_HINT_FELLOWINNATE_NEEDPRELEVELC").c_str(), colour, kHintFontDefault);
    return m_builder.TakeParagraph();
}

std::string CFellowInnateHint::Build()
{
    if (!m_pTalent || !m_pLevel)
        return {};
    const TalentLevelTemplate& level = *m_pLevel;
    std::string markup = MakeRecordLine(RecordText(m_pTalent->szName), kHintWhite, kHintFontTitle);
    const CHAR_DATA* player = InnateHintPlayer();
    // Without player data the level and point requirements are left out, not shown as unmet.
    if (player) {
        const bool low = int32_t(player->nLevel) < level.iReqCharLevel;
        markup += MakeIntLine("IDS_HINT_FELLOWINNATE_NEEDCHARLEVEL", level.iReqCharLevel, low ? kHintRed : kHintWhite);
    }
    // Layer points come from the talent tree panel, so this line needs the panel to exist.
    if (level.iPrevLayerPoints > 0 && g_pPnlFellowInnateTree) {
        const bool low = g_pPnlFellowInnateTree->GetLayerPoints(level.iPrevLayerNo) < level.iPrevLayerPoints;
        // Layers count from 0 in the record and from 1 on screen, so layer 0 is shown as 1.
        markup += MakeInt2Line("IDS_HINT_FELLOWINNATE_NEEDLAYERPOINT", level.iPrevLayerNo + 1, level.iPrevLayerPoints,
                               low ? kHintRed : kHintWhite);
    }
    if (player && level.iReqTotalPoints > 0) {
        const bool low = int32_t(player->nExercisePoints) < level.iReqTotalPoints;
        markup += MakeIntLine("IDS_HINT_FELLOWINNATE_NEEDPOINTCOUNT", level.iReqTotalPoints,
                              low ? kHintRed : kHintWhite);
    }
    markup += PrecedingLine();
    std::u16string counts;
    FormatW(counts, u"%d/%d", level.iTalentLevel, m_pTalent->iLevelUpper);
    markup += MakeWideLine(counts, kHintWhite);
    markup += MakeRecordLine(RecordText(m_pTalent->szTypeName), kHintWhite);
    markup += MakeRecordLine(RecordText(level.szDesc), kHintGold);
    return markup;
}

int BuildTalentTipText(std::string& out, const TalentTemplate* talent, int32_t level)
{
    // Zero means that nothing was appended to the output. With a talent the result is 1, even when
    // neither level has a record and only the enclosing markup is written.
    if (!talent)
        return 0;
    out += GetRichMarkupOpen(1);
    bool first = false;
    if (g_pDataTemplate) {
        const TalentLevelTemplate* current = g_pDataTemplate->GetTalentLevel(talent->nTalentId, level);
        CFellowInnateHint hint;
        hint.Set(talent, current, level);
        const std::string text = hint.Build();
        if (!text.empty()) {
            out += text;
            first = true;
        }
        // At the highest level there is no next record, so this hint stays empty and only the
        // current level is shown.
        const TalentLevelTemplate* next = g_pDataTemplate->GetTalentLevel(talent->nTalentId, level + 1);
        CFellowInnateHint nextHint;
        nextHint.Set(talent, next, level + 1);
        const std::string nextText = nextHint.Build();
        // Text here implies that next is not null, because Build returns nothing without a level
        // record; the dereference below depends on that.
        if (!nextText.empty()) {
            // The separator goes in only when there is a current level's text above it.
            if (first)
                out += nextHint.MakeSeparator();
            out += nextText;
            out += BuildTalentUpgradeText(*next);
        }
    }
    out += GetRichMarkupClose(1);
    return 1;
}

std::string BuildTalentLevelTip(const TalentLevelTemplate& level)
{
    const TalentTemplate* talent = g_pDataTemplate ? g_pDataTemplate->GetTalentTemplate(level.nTalentId) : nullptr;
    CFellowInnateHint hint;
    hint.Set(talent, &level, level.iTalentLevel);
    std::string markup = hint.Build();
    // An unknown talent gives no text, and the upgrade part is then left out as well.
    if (!markup.empty())
        markup += BuildTalentUpgradeText(level);
    return markup;
}

CHUDRichTips* tips::CreateTalentTip(const TalentTemplate* talent, int32_t level)
{
    std::string document;
    // A null talent fails here, so its icon can be read below.
    if (!BuildTalentTipText(document, talent, level))
        return nullptr;
    return AssembleHintTip(document, talent->iIcon);
}
