// The tooltip of a buff: an active buff with its live effect values and a
// count-down of its remaining time, or a buff template alone (a buff given
// as a reward). Buff descriptions carry "$" placeholders that become
// numbers (ExpandBuffDescription).
#pragma once

#include <cstdint>
#include <string>

#include "HintBase.h"

class CBuffInfo;
class CHUDRichTips;
struct BuffTemplate;

// The numbers a buff description's placeholders read.
struct BuffPlaceholderValues {
    float effect = 0.0f; // "bu"
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float duration = 0.0f; // "t": milliseconds
    float interval = 0.0f; // "i": milliseconds
    float count = 0.0f;    // "n"
};

// Replaces every "$" run of the description by its number:
// "$" + "b" + separator + field (a, b_, bu, c, d, t, i, n) + format letter
// (f whole, p percent, t and i milliseconds as seconds, n whole) + separator.
// Numbers print without their sign. A "$" not followed by "b" is removed; a
// run with an unknown field or format letter is removed up to that letter.
std::string ExpandBuffDescription(const std::string& description, const BuffPlaceholderValues& values);

class CBuffHint : public CHintBase {
public:
    // The buff and its template.
    void SetBuff(const CBuffInfo* buff);
    // The template alone.
    void SetTemplate(const BuffTemplate* buffTemplate) { m_template = buffTemplate; }

    // Name, valued description and remaining time; empty unless both the
    // buff and its template are set.
    std::string Build() override;
    // Name and description; empty without a template.
    virtual std::string BuildTemplateHint();

private:
    std::string NameLine();
    std::string DescriptionLine(bool valued);
    std::string RemainingTimeLine();
    BuffPlaceholderValues PlaceholderValues() const;

    const CBuffInfo* m_buff = nullptr;
    const BuffTemplate* m_template = nullptr;
};

// The tip of an active buff (width 200, no icon); null when the buff or its
// template is missing.
// The paragraphs that describe a buff record (its name and expanded
// description), as its template tooltip shows them; empty for null.
std::string CBuffDescriptionHint(const BuffTemplate* buff);

namespace tips {
CHUDRichTips* CreateBuffTip(const CBuffInfo* buff);
} // namespace tips
