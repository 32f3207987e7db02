/*
 * Builds reward, quest objective and noble tier tips, and the price text of shop windows. The
 * three tips gather paragraphs in a markup string, wrap it as a document and hand it to
 * AssembleHintTip. AwardText and ObjectiveText pick the wording or record field by type or index.
 * BuildPriceText stands apart: it writes its own document into the caller's string and chooses the
 * currency from the character's balances.
 */
#include "RewardTips.h"

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "DlgTreasurePrize.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HintBase.h"
#include "KyvText.h"
#include "MissionManage.h"
#include "RichTextMarkup.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kPriceFont = 10005;

std::string WideParagraph(const std::u16string& text, uint32_t colour, int32_t fontStyle = kHintFontDefault)
{
    CRichTextBuilder builder;
    builder.AppendWideString(text, colour, fontStyle);
    return builder.TakeParagraph();
}

std::u16string Utf8ToWide(const std::string& utf8)
{
    std::u16string wide;
    StringToWide(utf8, wide, true);
    return wide;
}

std::u16string AwardText(const RouletteRewardTemplate& reward)
{
    // An unknown type, or an item that can't be found, gives an empty text; the caller still
    // writes its paragraph.
    switch (reward.nAwardType) {
    case 1: {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(reward.nAwardItemId) : nullptr;
        if (!item)
            return std::u16string();
        return CHintBase::FormatKey("IDS_HINT_REWARD_ITEM", Utf8ToWide(CHintBase::RecordText(item->szName)),
                                    reward.nAwardCount);
    }
    case 2:
        return CHintBase::FormatKey("IDS_HINT_REWARD_EXP", reward.nAwardCount);
    case 3:
    case 4:
    case 5:
    case 6:
        // Award types 3 to 6 are currencies 1 to 4, hence the shift by 2: type 3 is formatted as
        // currency 1, type 6 as currency 4.
        return FormatMoney(int64_t(reward.nAwardCount), false, int32_t(reward.nAwardType) - 2);
    case 7:
        return CHintBase::FormatKey("IDS_HINT_REWARD_HONOR", reward.nAwardCount);
    case 8:
        return CHintBase::FormatKey("IDS_HINT_REWARD_CLAN", reward.nAwardCount);
    case 9:
        return CHintBase::FormatKey("IDS_HINT_REWARD_CUILD", reward.nAwardCount);
    case 10:
        return CHintBase::FormatKey("IDS_HINT_REWARD_CAMP", reward.nAwardCount);
    default:
        return std::u16string();
    }
}

// The count and text of objective 0 to 5.
const char* ObjectiveText(const QuestData& quest, int32_t index, int32_t& count, size_t& size)
{
    // The size of the first description is reported for all six, so the six fields must keep the
    // same length.
    size = sizeof(quest.szCheckDesc1);
    switch (index) {
    case 0:
        count = quest.iCheckCount1;
        return quest.szCheckDesc1;
    case 1:
        count = quest.iCheckCount2;
        return quest.szCheckDesc2;
    case 2:
        count = quest.iCheckCount3;
        return quest.szCheckDesc3;
    case 3:
        count = quest.iCheckCount4;
        return quest.szCheckDesc4;
    case 4:
        count = quest.iCheckCount5;
        return quest.szCheckDesc5;
    // Index 5 lands here, as would any other value; CreateQuestObjectiveTip checks the range
    // before it calls.
    default:
        count = quest.iCheckCount6;
        return quest.szCheckDesc6;
    }
}

} // namespace

CHUDRichTips* tips::CreateRewardTip(const RouletteRewardTemplate* reward)
{
    if (!reward)
        return nullptr;
    const uint32_t colour = GetHUDRes()->GetColor(kHintFontDefault);
    const std::u16string award = AwardText(*reward);
    std::string markup = WideParagraph(award, colour);
    const uint32_t first = reward->nConditionParam1;
    const uint32_t second = reward->nConditionParam2;
    switch (reward->nRewardConditionType) {
    case 1: {
        markup += WideParagraph(CHintBase::FormatKey("IDS_HINT_REWARD_COUNT", first, award), colour);
        // While opens remain their number is shown; at zero or below the line switches to the
        // fixed text.
        const int32_t remaining = DlgTreasurePrize::GetRemainingOpens(reward);
        markup += WideParagraph(remaining > 0 ? CHintBase::FormatKey("IDS_HINT_REWARD_REMAIN", remaining)
                                              : GetHintText("IDS_HINT_REWARD_HAVE"),
                                colour);
        break;
    }
    case 2:
    case 3: {
        // Types 2 and 3 follow the same path and differ only in the text keys, day against week.
        const bool day = reward->nRewardConditionType == 2;
        if (first == second)
            markup += WideParagraph(
                CHintBase::FormatKey(day ? "IDS_HINT_REWARD_DAYONE" : "IDS_HINT_REWARD_WEEKONE", first, award), colour);
        else if (first > second)
            markup += WideParagraph(CHintBase::FormatKey(day ? "IDS_HINT_REWARD_DAYRANGE" : "IDS_HINT_REWARD_WEEKRANGE",
                                                         first, second, award),
                                    colour);
        break;
    }
    default:
        break;
    }
    const std::string info = CHintBase::RecordText(reward->szRewardInfo);
    if (!info.empty()) {
        CRichTextBuilder builder;
        builder.AppendString(info.c_str(), colour, kHintFontDefault);
        markup += builder.TakeParagraph();
    }
    return AssembleHintTip(WrapHintDocument(markup), 0);
}

CHUDRichTips* tips::CreateQuestObjectiveTip(uint32_t questId, int32_t index)
{
    const QuestEntry* quest = g_pMissionManage ? g_pMissionManage->GetQuest(questId) : nullptr;
    // The index has to pass this test before it is used on stChecks below.
    if (!quest || index < 0 || index >= int32_t(QuestEntry::kCheckCount) || !quest->pQuestData)
        return nullptr;
    const QuestCheckProgress& check = quest->stChecks[index];
    const uint32_t kind = check.nGoalType;
    if (kind == 0)
        return nullptr;
    const QuestData& data = *quest->pQuestData;
    CRichTextBuilder builder;
    builder.AppendString(CHintBase::RecordText(data.szTitle).c_str(), GetHUDRes()->GetColor(1100), kHintFontDefault);
    std::string markup = builder.TakeParagraph();

    int32_t count = 0;
    size_t size = 0;
    const char* field = ObjectiveText(data, index, count, size);
    const std::u16string text = Utf8ToWide(CHintBase::RecordText(field, size));
    std::u16string line;
    // Kinds 1 and 6 and objectives with a target of 0 show the bare text. Otherwise progress is
    // appended: 3 of 10 gives "(3/10)" straight after the text.
    if (kind != 1 && kind != 6 && count != 0)
        FormatW(line, u"%s(%d/%d)", text, int32_t(check.nCount), count);
    else
        line = text;
    const uint32_t state = check.nGoalState;
    std::u16string mark;
    if (state == 1)
        FormatW(mark, u"[%s]", GetHintText("IDS_DLG_MISSION_COMPLETE"));
    else if (state == 2)
        FormatW(mark, u"[%s]", GetHintText("IDS_DLG_MISSION_FAILED"));
    // Unknown states read as running.
    const int32_t style = state == 1 ? 1110 : state == 2 ? 1108 : 1109;
    // The mark is joined to the line first, so both share the colour of the state; a running
    // objective has an empty mark.
    markup += WideParagraph(line + mark, GetHUDRes()->GetColor(style));
    return AssembleHintTip(WrapHintDocument(markup), 0);
}

CHUDRichTips* tips::CreateNobleTierTip(int32_t nobleLevel)
{
    if (nobleLevel < 0)
        return nullptr;
    // The outer tiers are open-ended, so exactly one tier is current for each level: 0 and 1 light
    // the first, 2 the second, 3 and above the third.
    const struct {
        const char* key;
        bool current;
    } tiers[] = {{"IDS_DLGLABORAGE_NOBLE1", nobleLevel <= 1},
                 {"IDS_DLGLABORAGE_NOBLE2", nobleLevel == 2},
                 {"IDS_DLGLABORAGE_NOBLE3", nobleLevel >= 3}};
    std::string markup;
    for (const auto& tier : tiers)
        markup += WideParagraph(GetHintText(tier.key), tier.current ? kHintGreen : kHintWhite);
    return AssembleHintTip(WrapHintDocument(markup), 0);
}

void BuildPriceText(std::string& out, int64_t amount, const char* key)
{
    // Cleared before the test, so an early return can't leave the text of a previous call in the
    // caller's string.
    out.clear();
    if (amount <= 0 || !key)
        return;
    // Fetched once, at the first call that gets this far, and kept for the rest of the run; a
    // later change of the colour would not show here.
    static const uint32_t kLabelColour = GetMoneyTextColor(true);
    out = GetRichMarkupOpen(1) + "<Paragraph>";
    CRichTextBuilder builder;
    builder.AppendWideString(GetHintText(key), kLabelColour, kPriceFont);
    const CharCurrencyBlock* currency = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCharCurrency() : nullptr;
    const uint8_t* coins = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCoinInfo() : nullptr;
    // Without currency data both balances are 0. The amount is at least 1 here, so the price then
    // shows as not affordable, and the casts to unsigned below can't wrap.
    const uint64_t tickets = currency ? currency->nSilverTicket : 0;
    const uint64_t silver = currency ? currency->nSilver : 0;
    const bool payTickets = tickets >= uint64_t(amount);
    const bool paySilver = silver >= uint64_t(amount);
    bool showTickets = false;
    // The flag decides ties. If both balances cover the price, or neither does, a set flag shows
    // tickets and a clear one silver. If just one covers it, that one is shown either way. For a
    // price of 100 with 150 tickets and 200 silver, the flag set gives tickets, clear gives
    // silver.
    if (coins && coins[1])
        showTickets = payTickets || !paySilver;
    else
        showTickets = !(paySilver || !payTickets);
    // One balance has to cover the whole amount; they are not added up, so 60 tickets and 60
    // silver don't afford 100.
    builder.AppendWideString(FormatMoney(amount, false, showTickets ? CURRENCY_SILVERTICKET : CURRENCY_SILVER),
                             GetMoneyTextColor(payTickets || paySilver), kPriceFont);
    out += builder.GetText();
    out += "</Paragraph></Content>";
}
