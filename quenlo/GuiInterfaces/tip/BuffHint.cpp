/*
 * Turns a buff, or a buff template alone, into tooltip markup. The description passes through up
 * to three stages: an optional "%d" value, the "$" placeholders, then conversion to UTF-8 and
 * escaping. PlaceholderValues feeds the second stage from the live buff when there is one and from
 * the template otherwise. The line makers do not test m_template, so they count on the two Build
 * methods to have done it.
 */
#include "BuffHint.h"

#include <DataRecords.h>

#include <cmath>
#include <cstring>

#include "BuffInfo.h"
#include "DlgFellow.h"
#include "HUDRichTips.h"
#include "ItemHints.h"
#include "KyvFormat.h"
#include "KyvText.h"

namespace {

// The attribute kind of a buff's duration among the partner talents.
constexpr int32_t kBuffDurationAttribute = 43;

// The number of one placeholder; false for an unknown format letter.
bool FormatPlaceholder(char letter, float value, std::string& out)
{
    // Only the size of the value is printed: -0.25 with 'p' gives "25%".
    const double magnitude = std::fabs(double(value));
    switch (letter) {
    case 'f':
    case 'n':
        // Truncated first because "%.0f" alone would round: 12.9 prints as 12, not 13.
        FormatA(out, "%.0f", std::trunc(magnitude));
        return true;
    case 'p':
        FormatA(out, "%.0f%%", magnitude * 100.0);
        return true;
    case 't':
    case 'i':
        // Milliseconds become seconds and are rounded, not cut: 1700 prints as 2.
        FormatA(out, "%.0f", magnitude * 0.001);
        return true;
    default:
        return false;
    }
}

} // namespace

std::string ExpandBuffDescription(const std::string& description, const BuffPlaceholderValues& values)
{
    // Works in place on a copy. With a = 12.9, "$b_a_f_" has its field letter at offset 3 and its
    // format letter at 5, and all seven characters become "12".
    std::string text = description;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$') {
            ++i;
            continue;
        }
        const size_t start = i;
        // The index stays put after the erase, since the next character has moved into this
        // position. A "$" at the very end is dropped here too.
        if (start + 1 >= text.size() || text[start + 1] != 'b') {
            text.erase(start, 1);
            continue;
        }
        // "$b", one separator, the field letter.
        size_t cursor = start + 3;
        // Past the end both letters read as '\0', which matches no field, so a short run is
        // handled as unknown.
        const char field = cursor < text.size() ? text[cursor] : '\0';
        const char next = cursor + 1 < text.size() ? text[cursor + 1] : '\0';
        float value = 0.0f;
        bool known = true;
        switch (field) {
        case 'a':
            value = values.a;
            cursor += 2;
            break;
        case 'c':
            value = values.c;
            cursor += 2;
            break;
        case 'd':
            value = values.d;
            cursor += 2;
            break;
        case 'b':
            if (next == '_') {
                value = values.b;
                cursor += 2;
            } else if (next == 'u') {
                // The format letter is expected five characters after the 'b', so "bu" is followed
                // by three more characters that are skipped unread.
                value = values.effect;
                cursor += 5;
            } else {
                known = false;
            }
            break;
        // The field letter is the format letter too.
        case 't':
            // The cursor does not move, so the same letter is read again as the format: a duration
            // of 15000 in "$b_t_" gives "15".
            value = values.duration;
            break;
        case 'i':
            value = values.interval;
            break;
        case 'n':
            value = values.count;
            break;
        default:
            known = false;
            break;
        }
        // A run cut off by the end of the text leaves the cursor at the end, and the test below
        // then removes what is left of it.
        cursor = std::min(cursor, text.size());
        std::string number;
        if (!known || cursor >= text.size() || !FormatPlaceholder(text[cursor], value, number)) {
            // Drop the run up to the letter; the letter and the rest stay.
            text.erase(start, cursor - start);
            // Scanning resumes at the kept letter: "$b_x_f_" becomes "x_f_". At least the "$b" is
            // gone, so the loop always advances.
            i = start;
            continue;
        }
        cursor = std::min(cursor + 2, text.size());
        text.replace(start, cursor - start, number);
        // The rest of the number is scanned again, harmlessly, as it holds no "$".
        i = start + 1;
    }
    return text;
}

void CBuffHint::SetBuff(const CBuffInfo* buff)
{
    // The template always follows the buff, so a null buff clears both.
    m_buff = buff;
    m_template = buff ? buff->GetBuffTemplate() : nullptr;
}

std::string CBuffHint::Build()
{
    if (!m_buff || !m_template)
        return {};
    return NameLine() + DescriptionLine(true) + RemainingTimeLine();
}

std::string CBuffHint::BuildTemplateHint()
{
    if (!m_template)
        return {};
    // The plain description is asked for because the valued one reads m_buff, which may be null
    // here.
    return NameLine() + DescriptionLine(false);
}

std::string CBuffHint::NameLine()
{
    return MakeRecordLine(RecordText(m_template->szBuffName), kHintWhite, kHintFontTitle);
}

BuffPlaceholderValues CBuffHint::PlaceholderValues() const
{
    BuffPlaceholderValues values;
    if (m_buff) {
        values.effect = m_buff->fEffectValue;
        values.a = m_buff->fEffectA;
        values.b = m_buff->fEffectB;
        values.c = m_buff->fEffectC;
        values.d = m_buff->fEffectD;
    } else {
        // Without a live buff the template's own values stand in.
        values.effect = m_template->fEffectVal;
        values.a = m_template->fEffectValA;
        values.b = m_template->fEffectValB;
        values.c = m_template->fEffectValC;
        values.d = m_template->fEffectValD;
    }
    // The talent bonus lengthens only the displayed duration; the count below still divides the
    // template's own persist time.
    values.duration = ApplyPartnerTalentBonus(m_template->iSpellNode, kBuffDurationAttribute,
                                              float(m_template->iPersistTime));
    values.interval = float(m_template->iIntervalTime);
    // No interval: no count of effects.
    values.count = m_template->iIntervalTime ? float(m_template->iPersistTime / m_template->iIntervalTime) : 0.0f;
    return values;
}

std::string CBuffHint::DescriptionLine(bool valued)
{
    // The length is bounded by the field's size, so a text that fills it without a terminator is
    // not read past its end.
    std::string description(m_template->szBuffDesc, strnlen(m_template->szBuffDesc, sizeof(m_template->szBuffDesc)));
    // The number is the stack count times the template's effect value, not the live one: 3 stacks
    // of 50 give 150.
    if (valued && m_template->iReuseB == 1) {
        // The description may take the buff's value: a "%d" of it; any other
        // conversion stays text.
        const int32_t value = HintTruncToInt32(double(m_buff->nStackCount) *
                                               double(m_template->fEffectVal));
        std::string formatted;
        FormatA(formatted, description.c_str(), value);
        description = formatted;
    }
    // Expansion comes after the "%d" step, so the percent signs it inserts are not taken for
    // conversions. Escaping comes last, so the finished text cannot be mistaken for markup.
    std::string text = ExpandBuffDescription(description, PlaceholderValues());
    AnsiToUtf8(text);
    XmlEscape(text);
    return MakeRecordLine(text, kHintGreen);
}

std::string CBuffHint::RemainingTimeLine()
{
    // A persist time of -1 means there is no end to count down to. This method reads m_buff
    // untested, and only Build, which checks it, calls it.
    if (m_template->iPersistTime == -1)
        return {};
    std::string label;
    WStringToMultiByte(GetHintText("IDS_HINT_BUFF_REMAINTIME"), label, true);
    m_builder.AppendTimer(m_buff->GetRemainingTime(), kHintRed, label.c_str(), "", kHintFontDefault, -1, 2);
    return m_builder.TakeParagraph();
}

std::string CBuffDescriptionHint(const BuffTemplate* buff)
{
    // No buff is set, so the placeholders take the template's values.
    CBuffHint hint;
    hint.SetTemplate(buff);
    return hint.BuildTemplateHint();
}

CHUDRichTips* tips::CreateBuffTip(const CBuffInfo* buff)
{
    if (!buff || !buff->GetBuffTemplate())
        return nullptr;
    CBuffHint hint;
    hint.SetBuff(buff);
    return AssembleHintTip(WrapHintDocument(hint.Build()), 0);
}
