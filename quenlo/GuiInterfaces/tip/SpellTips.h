// The spell tooltips: the lines of a spell (name, study state, requirements,
// costs, range, trigger, cool-down and its description with the "$" values
// filled in), the next level below a separator, and the study costs that
// the skill book and the partner talent tips share. Each line is one
// paragraph appended to the caller's document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SpellTemplate;
struct SpellBookRecord;
class CHUDRichTips;

void AppendKeyLine(std::string& document, const char* key, uint32_t colour);
void AppendIntLine(std::string& document, const char* key, int32_t value, uint32_t colour);
void AppendFloatLine(std::string& document, const char* key, float value, uint32_t colour);
void AppendSpellHint(std::string& document, const SpellTemplate& spell, bool showUnstudied);

// Replaces every "$" placeholder of the (8-bit) text in place by the
// spell's or its buffs' values.
void ExpandSpellDescription(const SpellTemplate& spell, std::string& text);
// The absolute value in the format of the letter at the cursor ("f", "p",
// "t", "i", "n"); a recognised letter moves the cursor past it and its
// separator, any other gives an empty text and leaves the cursor.
std::string FormatPlaceholderValue(const std::string& text, size_t& cursor, float value);

// The non-negative ids of a comma-separated text; a part that is not a
// number reads as 0.
std::vector<int32_t> ParseIdList(const char* text);
std::string BuildConsumeParagraphs(const char* listText);
std::string BuildPreviousSpellParagraph(const SpellTemplate& spell);
std::string BuildSpellCostBlock(const SpellTemplate& spell);
std::string BuildSpellStudyText(const SpellTemplate& spell, bool upgrade);
std::string BuildSpellNextLevelText(const SpellTemplate& spell);

namespace tips {
CHUDRichTips* CreateSpellStudyTip(const SpellTemplate* spell);
CHUDRichTips* CreateSpellTip(const SpellTemplate* spell, bool showNext, bool showUnstudied);
CHUDRichTips* CreateSpellBookTip(const SpellBookRecord* entry, bool showNext, bool showUnstudied);
} // namespace tips
