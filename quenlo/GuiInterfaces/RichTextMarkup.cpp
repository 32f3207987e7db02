/*
 * Writes and reads the rich-text XML dialect. Each writer formats one element into an output
 * string, and TextToRichMarkup joins the frame strings, escaping and String elements into a whole
 * document. Reading starts from raw text, which is copied, depth-checked and parsed, or from a
 * tree parsed earlier; both end in the same walk, which hands accepted elements to a sink between
 * BeginParagraph and EndParagraph. A sink can then decode an element with the attribute and String
 * helpers, where an optional look replaces attributes. Calls share nothing but constant tables.
 */
#include "RichTextMarkup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

#include "ItemLinkTag.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "XmlText.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

// Indexed by ERichTag, so each name must stand at its enum value; a name inserted in the middle
// would shift all later tags. Entry 0 belongs to kRichTagNone.
const char* const kTagNames[] = {"",     "String", "Link",     "Image",        "Icon",     "Sprite",
                                 "Item", "Timer",  "ChatFace", "FormatString", "CheckBox", "RadioBtn"};
// The order in which readers compare an element's name.
const ERichTag kCompareOrder[] = {kRichTagString, kRichTagSprite,   kRichTagImage,        kRichTagItem,
                                  kRichTagLink,   kRichTagTimer,    kRichTagChatFace,     kRichTagIcon,
                                  kRichTagFormatString, kRichTagCheckBox, kRichTagRadioBtn};

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Works on a copy, so the caller's text is untouched, and a null becomes an empty attribute. An id
// of a"b is written as a&quot;b and cannot close the attribute.
std::string EscapedAttribute(const char* text)
{
    std::string escaped = OrEmpty(text);
    EscapeRichText(escaped);
    return escaped;
}

// Serves narrow and wide strings alike: the characters and entities are ASCII, so widening them
// one by one gives the right text. In UTF-8 no byte of a multibyte character can match them.
template <typename Char>
void EscapeInPlace(std::basic_string<Char>& text)
{
    static const struct {
        char from;
        const char* entity;
    } kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};
    // The ampersand has to come first. Were '<' replaced before it, "<" would become "&lt;" and
    // then "&amp;lt;".
    for (const auto& entry : kEntities) {
        const std::basic_string<Char> entity(entry.entity, entry.entity + std::strlen(entry.entity));
        // The search resumes behind the inserted entity; "&amp;" itself starts with '&', so
        // resuming at the same place would never end.
        for (size_t at = text.find(Char(entry.from)); at != std::basic_string<Char>::npos;
             at = text.find(Char(entry.from), at + entity.size()))
            text.replace(at, 1, entity);
    }
}

} // namespace

ERichTag RichTagFromName(const char* name)
{
    if (!name)
        return kRichTagNone;
    // The names are all different, so the order decides how soon a match is found, not which tag
    // it is.
    for (ERichTag tag : kCompareOrder)
        if (std::strcmp(name, kTagNames[tag]) == 0)
            return tag;
    return kRichTagNone;
}

const char* RichTagName(ERichTag tag)
{
    return tag >= kRichTagString && tag <= kRichTagRadioBtn ? kTagNames[tag] : "";
}

const std::string& GetRichMarkupOpen(int32_t kind)
{
    static const std::string kOpen[] = {"", std::string(kDeclaration) + "<Content>", "<Paragraph>",
                                        std::string(kDeclaration) + "<Content><Paragraph>"};
    // Kinds outside 1 to 3 fall back to the empty entry 0, which keeps the index in range. The
    // reference is to a static string, so callers may keep it. Open and close must be called with
    // the same kind to give a balanced frame.
    return kOpen[kind >= 1 && kind <= 3 ? kind : 0];
}

const std::string& GetRichMarkupClose(int32_t kind)
{
    static const std::string kClose[] = {"", "</Content>", "</Paragraph>", "</Paragraph></Content>"};
    return kClose[kind >= 1 && kind <= 3 ? kind : 0];
}

int WriteRichString(std::string& out, int32_t rdat, const char* text, uint32_t colour, int32_t fontStyle)
{
    (void)rdat;
    // From here on text is not null. It must not point into out, because FormatA rewrites out
    // before the text is appended.
    text = OrEmpty(text);
    bool blank = true;
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) > 32) {
            blank = false;
            break;
        }
    // An empty text counts as blank and gets blankchar="0", which RichStringChars reads back as no
    // characters.
    if (blank) {
        FormatA(out, "<String color = \"0x%08x\" fontstyle= \"%d\" blankchar=\"%d\">", colour, fontStyle,
                int32_t(std::strlen(text)));
    } else {
        FormatA(out, "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, fontStyle);
        out += text;
    }
    out += "</String>";
    return 1;
}

int WriteRichLink(std::string& out, int32_t rdat, const char* text, const char* id, uint32_t colour,
                  int32_t fontStyle, int32_t customData)
{
    FormatA(out, "<Link rdat=%d id=\"%s\" color=\"0x%08x\" fontstyle=\"%d\" customdata=\"%d\">", rdat,
            EscapedAttribute(id), colour, fontStyle, customData);
    out += OrEmpty(text);
    out += "</Link>";
    return 1;
}

int WriteRichItem(std::string& out, int32_t rdat, int32_t recordType, const void* record)
{
    (void)rdat;
    // The tag is built in a local string, so a null or refused record returns before out is
    // touched.
    std::string tag;
    if (!record || !BuildItemLinkTag(recordType, record, tag))
        return 0;
    FormatA(out, "<Item type = \"%d\" data = \"%s\">", recordType, tag);
    out += "</Item>";
    return 1;
}

int WriteRichChatFace(std::string& out, int32_t rdat, int32_t id)
{
    (void)rdat;
    FormatA(out, "<ChatFace id=\"%d\">", id);
    out += "</ChatFace>";
    return 1;
}

int WriteRichSprite(std::string& out, int32_t rdat, const char* src)
{
    (void)rdat;
    FormatA(out, "<Sprite src = \"%s\">", EscapedAttribute(src));
    out += "</Sprite>";
    return 1;
}

int WriteRichImage(std::string& out, int32_t rdat, int32_t id, int32_t width, int32_t height)
{
    (void)rdat;
    FormatA(out, "<Image id=\"%d\" width=\"%d\" height=\"%d\">", id, width, height);
    out += "</Image>";
    return 1;
}

int WriteRichIcon(std::string& out, int32_t rdat, int32_t id, int32_t type, int32_t item, int32_t sum)
{
    (void)rdat;
    FormatA(out, "<Icon id=\"%d\" type=\"%d\" item=\"%d\" sum=\"%d\">", id, type, item, sum);
    out += "</Icon>";
    return 1;
}

int WriteRichTimer(std::string& out, int32_t rdat, int32_t id, int32_t seconds, const char* text,
                   const char* timeoutText, uint32_t colour, int32_t fontStyle, int32_t timePrecision)
{
    (void)rdat;
    FormatA(out,
            "<Timer id=\"%d\" second=\"%d\" color=\"0x%x\" fontstyle=\"%d\" timeouttext=\"%s\" "
            "timeprecision=\"%d\">",
            id, seconds, colour, fontStyle, EscapedAttribute(timeoutText), timePrecision);
    out += OrEmpty(text);
    out += "</Timer>";
    return 1;
}

int WriteRichFormatString(std::string& out, int32_t rdat, const char* text, const char* id, uint32_t colour,
                          int32_t fontStyle)
{
    (void)rdat;
    FormatA(out, "<FormatString id=\"%s\" color = \"0x%08x\" fontstyle= \"%d\">", EscapedAttribute(id), colour,
            fontStyle);
    out += OrEmpty(text);
    out += "</FormatString>";
    return 1;
}

int WriteRichRadioBtn(std::string& out, int32_t rdat, int32_t id, int32_t type, int32_t bgStyle, int32_t width,
                      int32_t height, const char* captionKey, const char* hint)
{
    // The hint is an attribute and is escaped here, while the caption key becomes element content
    // and is written as given.
    FormatA(out,
            "<RadioBtn rdat=%d id=\"%d\" type=\"%d\" bgstyle=\"%d\" width=\"%d\" height=\"%d\" hint=\"%s\">",
            rdat, id, type, bgStyle, width, height, EscapedAttribute(hint));
    out += OrEmpty(captionKey);
    out += "</RadioBtn>";
    return 1;
}

void EscapeRichText(std::u16string& text) { EscapeInPlace(text); }

void EscapeRichText(std::string& text) { EscapeInPlace(text); }

int TextToRichMarkup(std::string& out, int32_t rdat, const char* text, int32_t utf8, uint32_t colour,
                     int32_t fontStyle)
{
    (void)rdat;
    text = OrEmpty(text);
    std::u16string wide;
    // Both encodings meet in UTF-16, so splitting and escaping are the same for either, and the
    // output is UTF-8 as the declaration states.
    if (utf8)
        KyvUtf8ToWide(text, std::strlen(text), wide);
    else
        KyvAnsiToWide(text, std::strlen(text), wide);

    out = GetRichMarkupOpen(1);
    std::string opening;
    FormatA(opening, "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, fontStyle);
    size_t start = 0;
    // With "a\n\nb" the lines are 0 to 1, the empty 2 to 2, which is skipped, and 3 to 4; start
    // then becomes 5, beyond the size of 4, and the loop ends. An empty text gives a document
    // without paragraphs.
    while (start <= wide.size()) {
        size_t end = wide.find(u'\n', start);
        if (end == std::u16string::npos)
            end = wide.size();
        if (end > start) {
            std::u16string line = wide.substr(start, end - start);
            // Only the line is escaped, before it is put between the tags; escaping the joined
            // result would turn the tags themselves into text.
            EscapeRichText(line);
            std::string narrow;
            KyvWideToUtf8(line.data(), line.size(), narrow);
            out += GetRichMarkupOpen(2);
            out += opening;
            out += narrow;
            out += "</String>";
            out += GetRichMarkupClose(2);
        }
        start = end + 1;
    }
    out += GetRichMarkupClose(1);
    return 1;
}

int32_t MeasureRichMarkupNesting(const char* text, int32_t limit)
{
    // The limit is clamped to 0 to kRichMaxNesting, so a caller can tighten the bound but not
    // raise it. A null text has depth 0.
    return text ? MeasureXmlDepth(text, std::clamp(limit, 0, kRichMaxNesting), TIXML_ENCODING_UTF8) : 0;
}

int ReadRichDocument(const char* text, size_t length, IRichMarkupSink& sink, const RichReadOptions& options)
{
    if (!text)
        return 0;
    // A NUL inside ends the document.
    std::string copy(text, size_t(std::find(text, text + length, '\0') - text));
    TiXmlDocument document;
    // TinyXML parses nested elements recursively, so the depth limit bounds the stack that a text
    // can use.
    if (!ParseXmlTextCopy(document, copy, TIXML_ENCODING_UTF8, kRichMaxNesting))
        return 0;
    return ReadRichDocument(document, sink, options);
}

int ReadRichDocument(const TiXmlDocument& document, IRichMarkupSink& sink, const RichReadOptions& options)
{
    const TiXmlElement* root = document.FirstChildElement("Content");
    if (!root)
        return 0;
    // The elements of one parent, handed on in order; false at the first
    // the sink fails.
    const auto readChildren = [&](const TiXmlElement& parent, const RichStringLook* look) {
        for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement()) {
            const ERichTag tag = RichTagFromName(child->Value());
            // Unknown and unaccepted tags are passed over without failing the paragraph.
            // kRichTagNone is tested by itself because a caller's set could contain bit 0.
            if (tag == kRichTagNone || !(options.accepted & RichTagBit(tag)))
                continue;
            // The look selects the callback. A sink that doesn't override ReadStyledElement still
            // gets the element through ReadElement, without the look.
            if (!(look ? sink.ReadStyledElement(tag, *child, *look) : sink.ReadElement(tag, *child)))
                return false;
        }
        return true;
    };
    size_t paragraphs = 0;
    for (const TiXmlElement* paragraph = root->FirstChildElement("Paragraph");
         paragraph && paragraphs < options.maxParagraphs; paragraph = paragraph->NextSiblingElement("Paragraph")) {
        // Counted before the sink is asked, so a declined paragraph still uses up one of
        // maxParagraphs. If the first one is declined, the lead is not read at all.
        const bool first = paragraphs++ == 0;
        if (!sink.BeginParagraph())
            continue;
        // The lead is read without a look, so its elements keep their own attributes. Evaluation
        // stops at the first failure: when a lead element fails, none of the paragraph's own
        // elements are read.
        const bool accepted = (!first || !options.lead || readChildren(*options.lead, nullptr)) &&
                              readChildren(*paragraph, options.look);
        // Called for failed paragraphs too. Elements before the failing one have already reached
        // the sink, so this is where it learns whether to keep or drop them.
        sink.EndParagraph(accepted);
    }
    return 1;
}

int32_t RichAttrInt(const TiXmlElement& element, const char* name, int32_t missingValue)
{
    const char* value = element.Attribute(name);
    // missingValue stands in only for an absent attribute; one that is present but not numeric,
    // such as "abc", gives 0. RichAttrQuery tells these cases apart.
    return value ? int32_t(std::atoi(value)) : missingValue;
}

bool RichAttrQuery(const TiXmlElement& element, const char* name, int32_t& value)
{
    const char* text = element.Attribute(name);
    int read = 0;
    // Scanning into a local keeps value unchanged on failure. Trailing characters are accepted:
    // "12px" reads as 12.
    if (!text || std::sscanf(text, "%d", &read) != 1)
        return false;
    value = read;
    return true;
}

bool RichAttrExists(const TiXmlElement& element, const char* name) { return element.Attribute(name) != nullptr; }

uint32_t RichAttrColor(const TiXmlElement& element, const char* name, uint32_t defaultColour)
{
    const char* value = element.Attribute(name);
    // The prefix is case-sensitive and required, so "ff00ff00" and "#ff00ff" both give the
    // default. "0xff00ff00" is read from its third character as hex.
    if (!value || std::strncmp(value, "0x", 2) != 0)
        return defaultColour;
    return uint32_t(std::strtoul(value + 2, nullptr, 16));
}

const char* RichAttrText(const TiXmlElement& element, const char* name) { return element.Attribute(name); }

std::u16string RichElementText(const TiXmlElement& element)
{
    std::u16string wide;
    RichElementText(element, wide);
    return wide;
}

void RichElementText(const TiXmlElement& element, std::u16string& out)
{
    // Clearing first means an element without text leaves out empty, not holding the previous
    // element's characters.
    out.clear();
    if (const char* text = element.GetText()) {
        // Room for the characters at once: never more than the bytes.
        const size_t length = std::strlen(text);
        if (length > out.capacity())
            out.reserve(length);
        KyvUtf8ToWide(text, length, out);
    }
}

bool RichStringChars(const TiXmlElement& element, std::u16string& out)
{
    return RichStringChars(element, out, nullptr);
}

bool RichStringChars(const TiXmlElement& element, std::u16string& out, const RichStringLook* look)
{
    RichElementText(element, out);
    if (!out.empty())
        return true;
    // With a look, an element without text is one blank whatever its blankchar says. Without one,
    // a missing blankchar gives 0 and the string stays empty.
    const int32_t blanks = look && !element.GetText() ? 1 : RichAttrInt(element, "blankchar");
    // Checked before the assignment, so an excessive count never allocates: 4096 passes, 4097
    // fails. A negative count adds nothing and still succeeds.
    if (blanks > kRichMaxBlankChars)
        return false;
    if (blanks > 0)
        out.assign(size_t(blanks), u' ');
    return true;
}

uint32_t RichStringColour(const TiXmlElement& element, const RichStringLook* look)
{
    // The element's own colour wins unless forceColour is set. A colour attribute that is present
    // but malformed does not fall back to the look; RichAttrColor then gives its default
    // 0xFFFFFFFF.
    if (look && (look->forceColour || !element.Attribute("color")))
        return look->colour;
    return RichAttrColor(element, "color");
}

int32_t RichStringFontStyle(const TiXmlElement& element, int32_t missingValue, const RichStringLook* look)
{
    // Unlike the colour, the font style of a look always replaces the attribute, and missingValue
    // is then unused.
    return look ? look->fontStyle : RichAttrInt(element, "fontstyle", missingValue);
}

int32_t RichTextUnits(const char16_t* text, size_t length)
{
    int32_t units = 0;
    // Counts UTF-16 units, so a character stored as a surrogate pair adds 4. 'a' and U+00E9 add 1
    // each and U+4E2D adds 2, which makes 4 for the three together; 0x100 itself still adds 1.
    for (size_t i = 0; i < length; ++i)
        units += text[i] > 0x100 ? 2 : 1;
    return units;
}
