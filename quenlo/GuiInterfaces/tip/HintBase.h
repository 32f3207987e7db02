// CHintBase: the base of every tooltip builder. A builder is given the thing
// it describes, then Build returns the markup of its lines, one paragraph per
// line, joined in the builder's fixed order; an empty line leaves no trace.
// The line makers look a string key up, format it, colour it and close it as
// a paragraph, so the rich-text builder is empty between lines.
//
// The tip assembly every tip creator follows (document framing, width 200,
// frame split style 1010, content, icon) and the grade colours live here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "KyvFormat.h"
#include "RichTextBuilder.h"

class CHUDRichTips;
struct HUDColorStyle;

// Literal colours of the tooltips.
constexpr uint32_t kHintWhite = 0xFFFFFFFFu;
constexpr uint32_t kHintRed = 0xFFFF0000u;
constexpr uint32_t kHintGreen = 0xFF00FF00u;
constexpr uint32_t kHintYellow = 0xFFFFFF00u;
constexpr uint32_t kHintGold = 0xFFFFCC00u;
constexpr uint32_t kHintGrey = 0xFFBFBFBFu;
// Font styles: the default, and the one of title lines.
constexpr int32_t kHintFontDefault = 10000;
constexpr int32_t kHintFontTitle = 1008;
// The separator line's image.
constexpr int32_t kHintSeparatorImage = 2188;
// Tip assembly: the body width of a tip and its frame split style.
constexpr int32_t kHintTipWidth = 200;
constexpr int32_t kHintTipFrameStyle = 1010;

// The display text of a string key (empty when missing).
const std::u16string& GetHintText(const char* key);

class CHintBase {
public:
    CHintBase() = default;
    virtual ~CHintBase() = default;
    CHintBase(const CHintBase&) = delete;
    CHintBase& operator=(const CHintBase&) = delete;

    // The whole tooltip's markup; empty when there is nothing to describe.
    virtual std::string Build() = 0;

    // Lines: each is one "<Paragraph>...</Paragraph>" in font style 10000.
    // A missing key still gives a paragraph (an empty String element).
    std::string MakeLine(const char* key, uint32_t colour);
    std::string MakeIntLine(const char* key, int32_t value, uint32_t colour);
    std::string MakeInt2Line(const char* key, int32_t a, int32_t b, uint32_t colour);
    std::string MakeFloatLine(const char* key, float x, uint32_t colour);
    std::string MakeFloat2Line(const char* key, float x, float y, uint32_t colour);
    std::string MakeSeparator();

    // The key's text formatted with any arguments through the checked
    // formatter (a conversion that does not match is left as text); cut at
    // 10,239 units.
    template <typename... Args>
    static std::u16string FormatKey(const char* key, const Args&... args);
    // A line of one String element with the text as given.
    std::string MakeWideLine(const std::u16string& text, uint32_t colour, int32_t fontStyle = kHintFontDefault);

    // A text field of a data-table or item record (ANSI, at most size bytes,
    // up to its first NUL) as UTF-8 with markup characters escaped: record
    // texts enter a tooltip as text, never as elements.
    static std::string RecordText(const char* field, size_t size);
    template <size_t N>
    static std::string RecordText(const char (&field)[N])
    {
        return RecordText(field, N);
    }
    // The same as a wide text, for a format's "%s".
    static std::u16string RecordTextWide(const char* field, size_t size);
    template <size_t N>
    static std::u16string RecordTextWide(const char (&field)[N])
    {
        return RecordTextWide(field, N);
    }
    // A line of one String element holding the record text.
    std::string MakeRecordLine(const std::string& escapedUtf8, uint32_t colour,
                               int32_t fontStyle = kHintFontDefault);

protected:
    CRichTextBuilder m_builder;
};

template <typename... Args>
std::u16string CHintBase::FormatKey(const char* key, const Args&... args)
{
    std::u16string out;
    FormatW(out, GetHintText(key).c_str(), args...);
    return out;
}

// A number truncated toward zero into 32 bits; out-of-range values stop at
// the limits and NaN gives 0 (figures in tooltips come from data tables and
// the server).
int32_t HintTruncToInt32(double value);

// --- Tip assembly ----------------------------------------------------------
// "<?xml ...?><Content>" + markup + "</Content>".
std::string WrapHintDocument(const std::string& markup);
// A rich tip from the object banks made ready: width, frame split style 1010
// and the document as its content; the icon when iconId is not 0 (a bg
// style id). Null when the bank gives none.
CHUDRichTips* AssembleHintTip(const std::string& document, int32_t iconId, int32_t width = kHintTipWidth);
// Takes a fresh tip (width, frame) without content; null when the bank
// gives none.
CHUDRichTips* TakeHintTip(int32_t width = kHintTipWidth);

// --- Grade colours ---------------------------------------------------------
// The colour-style id of an item or talisman grade (1250 outside 0..9).
int32_t GetGradeColorStyleId(int32_t grade);
// The colour style of the grade from the style tables.
const HUDColorStyle* GetGradeColorStyle(int32_t grade);

// The tooltip area's own functions whose names the windows call through
// GuiServices.h (CreateItemTip, GetGradeColor, ...): they live in this
// namespace, and the tooltip hooks (TipHooks.h) route the calls here.
namespace tips {
// The first colour of the grade's colour style.
uint32_t GetGradeColor(int32_t grade);
} // namespace tips
