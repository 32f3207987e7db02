/*
 * Turns spell templates into tooltip markup, one paragraph per line, collected in a string that
 * the tip creators open and close with the rich markup tags. Each creator fills this document and
 * hands it to AssembleTip, which puts it into a tip of the object bank. The spell's own lines come
 * from AppendSpellHint, which also expands the description; the cost lines come from the study and
 * next-level builders. Templates, the player's data, learned spells and buffs are read through
 * global services that may be null, and a missing one mostly drops a line or leaves a plain value.
 */
#include "SpellTips.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "DlgFellow.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "ItemHints.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "ObjectBankMgr.h"
#include "QuestTextBuilder.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SpellSpec.h"

namespace {

// Colours are 0xAARRGGBB with full alpha, so red is 0xFFFF0000.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kGold = 0xFFFFCC00u;
constexpr int32_t kFontDefault = 10000;
constexpr int32_t kFontTitle = 1008;
constexpr int32_t kSeparatorImage = 2188;
// Character words: the cast-speed factor (a float) and the place name.

// Talent-modified attribute kinds.
enum : int32_t {
    // Each kind goes to ApplyPartnerTalentBonus together with a spell node and the base value; a
    // kind paired with the wrong field would give that field another attribute's bonus.
    kTalentBuffA = 1,
    kTalentBuffB = 2,
    kTalentBuffC = 3,
    kTalentBuffD = 4,
    kTalentCastTime = 8,
    kTalentDistance = 9,
    kTalentCoolTime = 12,
    kTalentInterrupt = 13,
    kTalentSpellA = 22,
    kTalentSpellB = 30,
    kTalentBuffValue = 42,
    kTalentPersist = 43,
};

template <size_t N>
std::string RecordText(const char (&field)[N])
{
    // strnlen stops at the field's size, so a text that fills its field without a terminating zero
    // is not read beyond it.
    return std::string(field, strnlen(field, N));
}

// A record text as it may stand in an element: wide and escaped once.
template <size_t N>
std::u16string EscapedRecordText(const char (&field)[N])
{
    std::u16string wide;
    StringToWide(RecordText(field), wide, false);
    EscapeRichText(wide);
    return wide;
}

void AppendWideLine(std::string& document, const std::u16string& text, uint32_t colour,
                    int32_t fontStyle = kFontDefault)
{
    // The text goes in as it stands; text from records must have passed EscapeRichText before, as
    // EscapedRecordText does.
    CRichTextBuilder builder;
    builder.AppendWideString(text, colour, fontStyle);
    document += builder.TakeParagraph();
}

template <typename... Args>
std::u16string FormatKey(const char* key, const Args&... args)
{
    std::u16string out;
    // The HUD string is itself the format, so its placeholders must fit the arguments in number,
    // order and type; a change to either side needs the other changed too.
    FormatW(out, GetHUDString(key).c_str(), args...);
    return out;
}

// Data-table values out of the 32-bit range (or not numbers) saturate.
int32_t Truncate(float value)
{
    return SaturateCast<int32_t>(value);
}

// Both ends belong to the range: 6000 and 7999 are inside 6000 to 7999.
bool InRange(int32_t node, int32_t low, int32_t high) { return node >= low && node <= high; }

const CHAR_DATA* PlayerData() { return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr; }

bool IsLearned(const SpellTemplate& spell) { return g_pSpellSpec && g_pSpellSpec->IsSpellLearned(spell.nSpellId); }

const SpellTemplate* FindSpell(uint32_t id) { return g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(id) : nullptr; }

const BuffTemplate* FindBuff(int32_t id)
{
    // Ids of 0 or less mean no buff; the test comes before the cast, which would turn a negative
    // id into a huge unsigned one.
    return g_pDataTemplate && id > 0 ? g_pDataTemplate->GetBuffTemplate(uint32_t(id)) : nullptr;
}

bool PlayerCarriesBuff(uint32_t buffId)
{
    // Missing services or a missing buff list count as not carrying the buff, which turns the pose
    // line of AppendSpellHint red.
    if (!g_pBuffSpec || !g_pServerObjectMgr)
        return false;
    const BuffList* buffs = g_pBuffSpec->GetObjectBuffs(g_pServerObjectMgr->GetPlayerId());
    if (!buffs)
        return false;
    for (const CBuffInfo& buff : *buffs)
        if (buff.nBuffId == buffId)
            return true;
    return false;
}

float CastSpeedFactor()
{
    const CHAR_DATA* data = PlayerData();
    // Without player data the factor is 0, so the divisor 1 + factor in AppendSpellHint is 1 and
    // the cast time stays unscaled.
    if (!data)
        return 0.0f;
    return data->fAttackSpeed;
}

std::string PlaceName()
{
    const CHAR_DATA* data = PlayerData();
    return data ? RecordText(data->szPlaceName) : std::string();
}

// Reading past the end gives a zero character, which matches no placeholder letter; the parser can
// therefore jump ahead without checking the length first.
char At(const std::string& text, size_t index) { return index < text.size() ? text[index] : '\0'; }

// The value a "$" placeholder names, read from the cursor on; false for a
// placeholder that names nothing (its run becomes empty).
bool ReadPlaceholderValue(const SpellTemplate& owner, const std::string& text, size_t& cursor, float& value)
{
    const SpellTemplate* spell = &owner;
    // A leading "l" reads the value from the linked spell instead. The five characters of the word
    // and its separator are skipped without being compared, and they stay consumed even if the
    // linked spell is not found.
    if (At(text, cursor) == 'l') {
        cursor += 5;
        spell = FindSpell(owner.nLinkSpellId);
        if (!spell)
            return false;
    }
    const char source = At(text, cursor);
    if (source != 's' && source != 'b')
        return false;
    // Every step skips a letter and one separator, whatever that separator is. In "$s.a.p." the
    // cursor goes from "s" (1) to "a" (3) to "p" (5), where FormatPlaceholderValue takes over.
    cursor += 2;
    const char which = At(text, cursor);
    if (source == 's') {
        if (which == 'a')
            value = ApplyPartnerTalentBonus(spell->iNodeId, kTalentSpellA, spell->fEffectValueA);
        else if (which == 'b')
            value = ApplyPartnerTalentBonus(spell->iNodeId, kTalentSpellB, spell->fEffectValueB);
        else
            return false;
        cursor += 2;
        return true;
    }
    if (which != 'a' && which != 'b')
        return false;
    cursor += 2;
    const BuffTemplate* buff = FindBuff(which == 'a' ? spell->iEffectBuffA : spell->iEffectBuffB);
    if (!buff)
        return false;
    // The bonus belongs to the buff's own spell node, which may differ from the node of the spell
    // being described.
    const int32_t node = buff->iSpellNode;
    switch (At(text, cursor)) {
    case 'a':
        value = ApplyPartnerTalentBonus(node, kTalentBuffA, buff->fEffectValA);
        cursor += 2;
        return true;
    case 'b':
        // The second character tells the two apart: "bu" starts a five-character word for the
        // buff's plain value, while "b" followed by anything else is its value B.
        if (At(text, cursor + 1) == 'u') {
            value = ApplyPartnerTalentBonus(node, kTalentBuffValue, buff->fEffectVal);
            cursor += 5;
        } else {
            value = ApplyPartnerTalentBonus(node, kTalentBuffB, buff->fEffectValB);
            cursor += 2;
        }
        return true;
    case 'c':
        value = ApplyPartnerTalentBonus(node, kTalentBuffC, buff->fEffectValC);
        cursor += 2;
        return true;
    case 'd':
        value = ApplyPartnerTalentBonus(node, kTalentBuffD, buff->fEffectValD);
        cursor += 2;
        return true;
    // The letters "t", "i" and "n" name the value and its format at once, so the cursor stays on
    // them for FormatPlaceholderValue. In "$b.a.t." a persist time of 8000 without a bonus is read
    // at "t" and written there as "8".
    case 't':
        value = ApplyPartnerTalentBonus(node, kTalentPersist, float(buff->iPersistTime));
        return true;
    case 'i':
        value = float(buff->iIntervalTime);
        return true;
    // Whole effects only: a persist time of 10000 with an interval of 3000 gives 3. The 64-bit
    // dividend keeps the division from overflowing.
    case 'n':
        // A buff without an interval takes no effect count.
        value = buff->iIntervalTime ? float(int64_t(buff->iPersistTime) / buff->iIntervalTime) : 0.0f;
        return true;
    default:
        return false;
    }
}

// The tip assembly: the document in a bank tip of that width, frame 1010.
CHUDRichTips* AssembleTip(CHUDRichTips* tips, const std::string& document, int32_t width, int32_t icon)
{
    // CreateSpellBookTip passes a tip it has already taken; the other creators pass null and get
    // one here. If the bank gives none, the result is null.
    if (!tips)
        tips = CObjectBankMgr::GetInstance()->CreateRichTips();
    if (!tips)
        return nullptr;
    tips->Init(width);
    tips->SetFrameStyle(GetHUDRes()->GetSplitStyle(1010));
    tips->SetContent(document);
    // Icon 0 means no icon, as for the study tip.
    if (icon)
        tips->SetIcon(icon);
    return tips;
}

const SpellTemplate* NextSpellOfNode(const SpellTemplate& spell)
{
    const SpellTemplate* next = spell.nNextSpellId ? FindSpell(spell.nNextSpellId) : nullptr;
    // A following spell on another node does not count as the next level, so the callers treat
    // this spell as the last of its node.
    return next && next->iNodeId == spell.iNodeId ? next : nullptr;
}

// The hints of the spell, then its next level and the study costs.
void AppendSpellDocument(std::string& document, const SpellTemplate& spell, bool showNext, bool showUnstudied,
                         bool nextNeedsLearned)
{
    AppendSpellHint(document, spell, showUnstudied);
    const bool learned = IsLearned(spell);
    // CreateSpellTip shows the next level for learned spells only; CreateSpellBookTip passes false
    // for nextNeedsLearned and shows it for unlearned ones too.
    if (showNext && spell.nNextSpellId && (learned || !nextNeedsLearned))
        if (const SpellTemplate* next = NextSpellOfNode(spell)) {
            CRichTextBuilder builder;
            builder.AppendImageDefaultSize(kSeparatorImage);
            document += builder.TakeParagraph();
            AppendSpellHint(document, *next, showUnstudied);
        }
    // Spells without a race get no cost part. A learned spell shows what its next level costs, an
    // unlearned one what studying it costs.
    if (spell.nRaceId)
        document += learned ? BuildSpellNextLevelText(spell) : BuildSpellStudyText(spell, false);
}

} // namespace

void AppendKeyLine(std::string& document, const char* key, uint32_t colour)
{
    AppendWideLine(document, GetHUDString(key), colour);
}

void AppendIntLine(std::string& document, const char* key, int32_t value, uint32_t colour)
{
    AppendWideLine(document, FormatKey(key, value), colour);
}

void AppendFloatLine(std::string& document, const char* key, float value, uint32_t colour)
{
    AppendWideLine(document, FormatKey(key, double(value)), colour);
}

void AppendSpellHint(std::string& document, const SpellTemplate& spell, bool showUnstudied)
{
    const int32_t node = spell.iNodeId;
    // Nodes 6000 to 7999 get no fractional mana line, no trigger line and no cool-down; nodes 7000
    // to 7999 also lose the damage kind and the interrupt rate further down.
    const bool ordinaryNode = !InRange(node, 6000, 7999);
    AppendWideLine(document, EscapedRecordText(spell.szName), kWhite, kFontTitle);
    if (showUnstudied && !IsLearned(spell))
        AppendKeyLine(document, "IDS_HINT_SPELL_UNSTUDIED", kRed);
    if (spell.iSpellLevel > 0)
        AppendWideLine(document, NumberToWords(spell.iSpellLevel) + GetHUDString("IDS_HINT_SPELL_LEVEL"), kWhite);
    // The line appears only if the buff's template exists; it is white while the player carries
    // that buff and red otherwise.
    if (spell.iPoseBuffId > 0)
        if (const BuffTemplate* pose = FindBuff(spell.iPoseBuffId))
            AppendWideLine(document, FormatKey("IDS_HINT_SPELL_POSE_LIMIT", EscapedRecordText(pose->szBuffName)),
                           PlayerCarriesBuff(uint32_t(spell.iPoseBuffId)) ? kWhite : kRed);
    if (spell.nRaceId)
        AppendWideLine(document, GetHUDString("IDS_HINT_SPELL_RACE") + GetProfessionName(int32_t(spell.nRaceId)),
                       kWhite);
    // The level requirement colours the other requirements too.
    uint32_t requirement = kWhite;
    if (spell.iReqLevel > 0) {
        int32_t level = 0;
        // If the player's level cannot be read, the colour stays white. With level 30 against a
        // required 35 it turns red, and the item, renown and nimbus lines below take the same red.
        if (GetPlayerLevel(level) && level < spell.iReqLevel)
            requirement = kRed;
        AppendIntLine(document, "IDS_HINT_SPELL_REQ_LEVEL", spell.iReqLevel, requirement);
    }
    // The line is written even if the item's template is not found; its name is then empty and the
    // count still shows.
    if (spell.iConsumeItemId) {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(spell.iConsumeItemId) : nullptr;
        AppendWideLine(document,
                       FormatKey("IDS_HINT_SPELL_REQ_ITEM", item ? EscapedRecordText(item->szName) : std::u16string(),
                                 spell.iConsumeItemCount),
                       requirement);
    }
    // The list is searched for the required id and the first match ends the search; without a
    // match there is no renown line.
    if (g_pDataTemplate)
        for (const RenownTemplate* renown : g_pDataTemplate->GetRenownTemplateList())
            if (renown && renown->nRenownId == uint32_t(spell.iReqRenownId)) {
                AppendWideLine(document, FormatKey("IDS_HINT_SPELL_REQ_REPUT", EscapedRecordText(renown->szTitle)),
                               requirement);
                break;
            }
    if (!InRange(node, 7000, 7999)) {
        const char* kind = spell.nAttackType == 1   ? "IDS_HINT_SPELL_PHY_HURT"
                           : spell.nAttackType == 2 ? "IDS_HINT_SPELL_MAG_HURT"
                                                    : "IDS_HINT_SPELL_NOT_HURT";
        AppendKeyLine(document, kind, kWhite);
    }
    if (spell.isSetDefault)
        AppendKeyLine(document, "IDS_HINT_SPELL_DEFAULT", kGreen);
    // From 1 upward the cost is an absolute amount; below 1 it is a share shown as a percentage,
    // so 0.05 is passed on as 5. On ordinary nodes a cost of 0 also gets this line.
    if (spell.fConsumeMp >= 1.0f)
        AppendIntLine(document, "IDS_HINT_SPELL_MP", Truncate(spell.fConsumeMp), kWhite);
    else if (ordinaryNode)
        AppendFloatLine(document, "IDS_HINT_SPELL_MPF", spell.fConsumeMp * 100.0f, kWhite);
    // Same split as for mana, but a cost of practically zero gives no line. The amount becomes
    // text first, since one HUD string serves both forms: 30 gives "30" and 0.25 gives "25%".
    if (spell.fConsumeNimbus > 0.0001f) {
        std::u16string amount;
        if (spell.fConsumeNimbus >= 1.0f)
            FormatW(amount, u"%d", Truncate(spell.fConsumeNimbus));
        else
            FormatW(amount, u"%d%%", Truncate(spell.fConsumeNimbus * 100.0f));
        AppendWideLine(document, FormatKey("IDS_HINT_SPELL_CONSUME_NIMBUS", amount), requirement);
    }
    // The distance is stored in hundredths of the shown unit, and anything below one whole unit
    // gives no line. The bonus is added before the division: 1550 without a bonus shows 15.
    if (spell.iOptDistance / 100 > 0) {
        const int32_t distance = Truncate(ApplyPartnerTalentBonus(node, kTalentDistance, float(spell.iOptDistance)));
        AppendIntLine(document, "IDS_HINT_SPELL_OP_DIST", distance / 100, kWhite);
    }
    if (ordinaryNode) {
        switch (spell.iEffectCastTypeA) {
        case 0:
            AppendKeyLine(document, "IDS_HINT_SPELL_TIGGER_INSTANT", kWhite);
            break;
        case 1:
            AppendKeyLine(document, "IDS_HINT_SPELL_TIGGER_PASV", kWhite);
            break;
        case 2: {
            // The cast time is in milliseconds and is divided by 1 + the speed factor after the
            // talent bonus: 2000 with a factor of 0.25 gives 2.0 / 1.25 = 1.6 seconds.
            const int32_t cast = Truncate(ApplyPartnerTalentBonus(node, kTalentCastTime, float(spell.nCastTime)));
            const double seconds = cast * 0.001 / (1.0 + double(CastSpeedFactor()));
            AppendWideLine(document, FormatKey("IDS_HINT_SPELL_TIGGER_TIME", seconds, GetHUDString("IDS_TIME_SECOND")),
                           kWhite);
            break;
        }
        default:
            break;
        }
        float total = 0.0f;
        float remaining = 0.0f;
        const bool running = g_pSpellSpec && g_pSpellSpec->GetCooldown(spell.nSpellId, &total, &remaining) != 0;
        // A spell without its own cool-down can still have one running; it then takes the other
        // branch and shows the timer.
        if (spell.nCoolTime == 0 && !running) {
            AppendKeyLine(document, "IDS_HINT_SPELL_NO_COOLTIME", kWhite);
        } else {
            const int32_t cool = Truncate(ApplyPartnerTalentBonus(node, kTalentCoolTime, float(spell.nCoolTime)));
            std::u16string coolText;
            FormatDurationByFlags(coolText, cool / 1000, 10);
            coolText += GetHUDString("IDS_HINT_SSPELL_COOLTIME");
            // While the cool-down runs, the line is a timer with two texts: one with the full
            // cool-down in brackets, the other with the full cool-down alone. Both are converted
            // to 8-bit and escaped before they go into the timer element.
            if (running) {
                std::string inner;
                std::string timeout;
                WStringToMultiByte(GetHUDString("IDS_HINT_SPELL_COOLTIME_FMT") + u"(" + coolText + u")", inner, true);
                WStringToMultiByte(coolText, timeout, true);
                EscapeRichText(inner);
                EscapeRichText(timeout);
                CRichTextBuilder builder;
                builder.AppendTimer(Truncate(remaining), kWhite, inner.c_str(), timeout.c_str(), kFontDefault, -1, 2);
                document += builder.TakeParagraph();
            } else {
                AppendWideLine(document, coolText, kWhite);
            }
        }
    }
    if (!InRange(node, 7000, 7999) && spell.iInterruptRate > 0) {
        const int32_t rate = Truncate(ApplyPartnerTalentBonus(node, kTalentInterrupt, float(spell.iInterruptRate)));
        AppendIntLine(document, "IDS_HINT_SPELL_INTERRUPT_RATE", rate, kWhite);
    }
    // The order matters: placeholders are expanded in the raw text, then the place name goes in,
    // and escaping comes last. A "$" in the place name is thus not taken for a placeholder, and
    // the inserted texts are escaped exactly once.
    std::string description = RecordText(spell.szDesc);
    ExpandSpellDescription(spell, description);
    if (spell.iEffectTypeA == 8) {
        // Only the first mark is replaced; 7 is its length. Without player data the name is empty
        // and the mark simply disappears.
        const size_t place = description.find("#PLACE#");
        if (place != std::string::npos)
            description.replace(place, 7, PlaceName());
    }
    std::u16string wide;
    StringToWide(description, wide, false);
    EscapeRichText(wide);
    AppendWideLine(document, wide, kGold);
}

void ExpandSpellDescription(const SpellTemplate& spell, std::string& text)
{
    size_t at = text.find('$');
    while (at != std::string::npos) {
        size_t cursor = at + 1;
        float value = 0.0f;
        std::string replacement;
        // If the value cannot be read, the replacement stays empty and the characters passed so
        // far are removed; for "$5" that is only the "$".
        if (ReadPlaceholderValue(spell, text, cursor, value))
            replacement = FormatPlaceholderValue(text, cursor, value);
        // The last jump can land behind the end when the text stops right after a letter, so the
        // run is cut to the text's length.
        cursor = std::min(cursor, text.size());
        text.replace(at, cursor - at, replacement);
        // The search goes on one character past the replaced spot, so the position grows with
        // every round and the loop ends. It also means that "$$" leaves a single "$".
        at = text.find('$', at + 1);
    }
}

std::string FormatPlaceholderValue(const std::string& text, size_t& cursor, float value)
{
    // The sign is dropped, so the description's own wording has to say whether the value raises or
    // lowers something.
    const float magnitude = std::fabs(value);
    std::string out;
    switch (At(text, cursor)) {
    case 'f':
    case 'n':
        FormatA(out, "%d", Truncate(magnitude));
        break;
    case 'p': {
        const float percent = magnitude * 100.0f;
        // Whole percentages are written without decimals and others with one: 0.25 gives "25%" and
        // 0.125 gives "12.5%".
        FormatA(out, percent == std::floor(percent) ? "%.0f%%" : "%.1f%%", double(percent));
        break;
    }
    case 't':
    case 'i':
        // Milliseconds become seconds rounded to a whole number, so 1600 gives "2".
        FormatA(out, "%.0f", double(magnitude) * 0.001);
        break;
    default:
        // Returning before the cursor moves leaves the unknown letter in the text; only the run
        // before it is removed.
        return std::string();
    }
    cursor += 2;
    return out;
}

std::vector<int32_t> ParseIdList(const char* text)
{
    std::vector<int32_t> ids;
    if (!text)
        return ids;
    std::vector<std::string> parts;
    SplitByChar(text, parts, ',');
    for (const std::string& part : parts) {
        // "12,abc,-3" gives 12 and 0: text without digits reads as 0, negative ids are dropped,
        // and ids above the 32-bit range are held at INT32_MAX.
        const long id = std::strtol(part.c_str(), nullptr, 10);
        if (id >= 0)
            ids.push_back(id > INT32_MAX ? INT32_MAX : int32_t(id));
    }
    return ids;
}

std::string BuildConsumeParagraphs(const char* listText)
{
    std::string out;
    if (!listText || !*listText || !g_pDataTemplate)
        return out;
    // Ids without a consume template are passed over, so the result can be empty even for a filled
    // list.
    for (int32_t id : ParseIdList(listText))
        if (const ConsumeTemplate* consume = g_pDataTemplate->GetConsumeTemplate(uint32_t(id)))
            WriteConsumeParagraph(*consume, out);
    return out;
}

std::string BuildPreviousSpellParagraph(const SpellTemplate& spell)
{
    std::string out;
    if (const SpellTemplate* previous = spell.nLastSpellId ? FindSpell(spell.nLastSpellId) : nullptr)
        WriteSpellRequirementParagraph(*previous, out);
    return out;
}

std::string BuildSpellCostBlock(const SpellTemplate& spell)
{
    // The required previous spell comes before the consumed goods; either part may be empty.
    std::string out = BuildPreviousSpellParagraph(spell);
    const std::string consume = RecordText(spell.szConsume);
    if (!consume.empty())
        out += BuildConsumeParagraphs(consume.c_str());
    return out;
}

std::string BuildSpellStudyText(const SpellTemplate& spell, bool upgrade)
{
    const std::string consume = RecordText(spell.szConsume);
    // The heading is written only if the list yields at least one id; "-1" parses to an empty list
    // and gives no text at all. The upgrade flag changes the heading, not the costs.
    if (consume.empty() || ParseIdList(consume.c_str()).empty())
        return std::string();
    std::string out;
    AppendKeyLine(out, upgrade ? "IDS_PANELSPELLSTUDY_MSGBOX_UPGRADE" : "IDS_PANELSPELLSTUDY_BTN_STUDY_TIPS", kWhite);
    return out + BuildSpellCostBlock(spell);
}

std::string BuildSpellNextLevelText(const SpellTemplate& spell)
{
    // Both texts are fetched on the first call and kept for the rest of the run, so the string
    // table must be loaded by then, and a later change to it does not show here.
    static const std::u16string kFromTo = GetHUDString("IDS_UTLCURRENCY_CST_FROM_TO_LEVEL");
    static const std::u16string kMaxLevel = GetHUDString("IDS_UTLCURRENCY_CST_MAX_LEVEL");
    const SpellTemplate* next = NextSpellOfNode(spell);
    std::u16string text = kMaxLevel;
    // Three outcomes: without a next level the maximum-level line stands alone; a next level
    // without costs or with level -1 gives nothing; otherwise, for levels 3 and 4, the line names
    // 3 and 4 and the costs follow.
    if (next) {
        if (RecordText(next->szConsume).empty() || next->iSpellLevel == -1)
            return std::string();
        FormatW(text, kFromTo.c_str(), spell.iSpellLevel, next->iSpellLevel);
    }
    std::string out;
    AppendWideLine(out, text, kWhite);
    if (next)
        out += BuildSpellCostBlock(*next);
    return out;
}

CHUDRichTips* tips::CreateSpellStudyTip(const SpellTemplate* spell)
{
    // A spell without a cost text has no study tip; callers must expect null.
    if (!spell || RecordText(spell->szConsume).empty())
        return nullptr;
    std::string document = GetRichMarkupOpen(1);
    AppendKeyLine(document, "IDS_PANELSPELLSTUDY_BTN_STUDY_TIPS", kWhite);
    document += BuildSpellCostBlock(*spell);
    int32_t level = 0;
    // Unlike in AppendSpellHint, the line is left out when the player's level cannot be read. A
    // level equal to the required one is enough for white.
    if (spell->iReqLevel > 0 && GetPlayerLevel(level))
        AppendIntLine(document, "IDS_HINT_SPELL_REQ_LEVEL", spell->iReqLevel, level >= spell->iReqLevel ? kWhite : kRed);
    document += GetRichMarkupClose(1);
    return AssembleTip(nullptr, document, 133, 0);
}

CHUDRichTips* tips::CreateSpellTip(const SpellTemplate* spell, bool showNext, bool showUnstudied)
{
    if (!spell)
        return nullptr;
    std::string document = GetRichMarkupOpen(1);
    AppendSpellDocument(document, *spell, showNext, showUnstudied, true);
    document += GetRichMarkupClose(1);
    return AssembleTip(nullptr, document, 200, spell->iIconId);
}

CHUDRichTips* tips::CreateSpellBookTip(const SpellBookRecord* entry, bool showNext, bool showUnstudied)
{
    // A missing entry and an entry whose spell has no template both end in null, before a tip is
    // taken from the bank.
    const SpellTemplate* spell = entry ? FindSpell(entry->nSpellId) : nullptr;
    if (!spell)
        return nullptr;
    // The tip is taken, and its icon set, before the document is written.
    CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
    if (!tips)
        return nullptr;
    std::string document = GetRichMarkupOpen(1);
    AppendSpellDocument(document, *spell, showNext, showUnstudied, false);
    // The digging time comes from the book entry, not from the template, so only this tip can show
    // it, and only for nodes 6000 to 6999 and 8000 to 8999.
    if (InRange(spell->iNodeId, 6000, 6999) || InRange(spell->iNodeId, 8000, 8999)) {
        std::u16string digging;
        FormatW(digging, u"%d", int32_t(entry->nDiggingTime));
        AppendWideLine(document, GetHUDString("IDS_HINT_SPELL_DIGGINGTIME") + digging, kWhite);
    }
    document += GetRichMarkupClose(1);
    return AssembleTip(tips, document, 200, spell->iIconId);
}
