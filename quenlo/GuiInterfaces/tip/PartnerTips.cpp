/*
 * Builds short partner texts from data records. Mood and state tips share TwoLineTip, which makes
 * one paragraph each of name and description and assembles the tip. The talent upgrade text is
 * returned as bare paragraphs instead, without the document wrapping, so its caller has to place
 * it.
 */
#include "PartnerTips.h"

#include <cstring>

#include <DataRecords.h>

#include "HintBase.h"
#include "KyvText.h"
#include "SpellTips.h"

namespace {

std::string RecordParagraph(const std::string& escapedUtf8)
{
    CRichTextBuilder builder;
    builder.AppendString(escapedUtf8.c_str(), kHintWhite, kHintFontDefault);
    return builder.TakeParagraph();
}

CHUDRichTips* TwoLineTip(const std::string& first, const std::string& second)
{
    return AssembleHintTip(WrapHintDocument(RecordParagraph(first) + RecordParagraph(second)), 0);
}

} // namespace

std::string BuildTalentUpgradeText(const TalentLevelTemplate& level)
{
    // The length is bounded by the field size, since a full field may have no terminator.
    const std::string list(level.szConsumeId, strnlen(level.szConsumeId, sizeof(level.szConsumeId)));
    // A list with text but no id also ends here, otherwise the heading would stand with no costs
    // under it.
    if (list.empty() || ParseIdList(list.c_str()).empty())
        return std::string();
    CRichTextBuilder builder;
    std::string utf8;
    WStringToMultiByte(GetHintText("IDS_DLG_FELLOW_CONFIRM_UPGRADEA"), utf8, true);
    builder.AppendString(utf8.c_str(), kHintWhite, kHintFontDefault);
    return builder.TakeParagraph() + BuildConsumeParagraphs(list.c_str());
}

CHUDRichTips* tips::CreatePartnerMoodTip(const PartnerMoodTemplate* mood)
{
    if (!mood)
        return nullptr;
    return TwoLineTip(CHintBase::RecordText(mood->szMoodName), CHintBase::RecordText(mood->szMoodDesc));
}

CHUDRichTips* tips::CreatePartnerStateTip(const PartnerStateTemplate* state)
{
    if (!state)
        return nullptr;
    return TwoLineTip(CHintBase::RecordText(state->szStateName), CHintBase::RecordText(state->szStateDesc));
}
