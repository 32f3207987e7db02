#include "RichTextMarkup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

#include "ItemLinkTag.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

const char* const kTagNames[] = {"",     "String", "Link",     "Image",        "Icon",     "Sprite",
                                 "Item", "Timer",  "ChatFace", "FormatString", "CheckBox", "RadioBtn"};
// The order in which readers compare an element's name.
const ERichTag kCompareOrder[] = {kRichTagString, kRichTagSprite,   kRichTagImage,        kRichTagItem,
                                  kRichTagLink,   kRichTagTimer,    kRichTagChatFace,     kRichTagIcon,
                                  kRichTagFormatString, kRichTagCheckBox, kRichTagRadioBtn};

const char* OrEmpty(const char* text) { return text ? text : ""; }

std::string EscapedAttribute(const char* text)
{
    std::string escaped = OrEmpty(text);
    EscapeRichText(escaped);
    return escaped;
}

template <typename Char>
void EscapeInPlace(std::basic_string<Char>& text)
{
    static const struct {
        char from;
        const char* entity;
    } kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};
    for (const auto& entry : kEntities) {
        const std::basic_string<Char> entity(entry.entity, entry.entity + std::strlen(entry.entity));
        for (size_t at = text.find(Char(entry.from)); at != std::basic_string<Char>::npos;
             at = text.find(Char(entry.from), at + entity.size()))
            text.replace(at, 1, entity);
    }
}

// The XML reader descends one stack frame per element level (and so does
// the document's destruction), so a document nested deeper than any rich
// text needs is refused before it is parsed. The depth is found by a scan
// that reads the text the way that reader does, since a scan by other rules
// can be fooled: quoted attribute values (in which "/>" and "<" mean
// nothing), text up to the next "<", comments, CDATA sections, declarations
// and "<!" nodes; character references, which the reader lets run up to the
// next ";" over anything; and UTF-8 lead bytes, after which the reader steps
// over the whole sequence whatever its bytes are, a quote or "<" included.
// Where the reader gives up, the scan stops too: nothing after that point is
// ever parsed. The scan keeps the names of the open elements, bounded by the
// limit, and allocates nothing else.
constexpr int32_t kMaxNesting = kRichMaxNesting;

// Bytes in a UTF-8 sequence by its lead byte, as the reader counts them.
int32_t MarkupLeadLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

bool MarkupIsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }

// Name characters: bytes from 127 up count as letters.
bool MarkupIsAlpha(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte);
}

bool MarkupIsNameChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
}

bool MarkupStartsWith(const char* p, const char* prefix, bool anyCase = false)
{
    for (; *prefix; ++p, ++prefix) {
        if (!*p)
            return false;
        const char a = anyCase ? char(std::tolower(static_cast<unsigned char>(*p))) : *p;
        if (a != *prefix)
            return false;
    }
    return true;
}

class CMarkupNestingScan {
public:
    CMarkupNestingScan(const char* text, int32_t limit) : m_p(text), m_Limit(std::clamp(limit, 0, kMaxNesting)) {}

    // The deepest element level the reader would reach; the scan stops
    // once that passes the limit, answering limit + 1.
    int32_t Run()
    {
        m_p = SkipSpace(m_p);
        while (m_p && *m_p == '<' && m_Deepest <= m_Limit) {
            m_p = Node(m_p);
            // An element left open reads its content until it closes.
            while (m_p && m_Depth > 0 && m_Deepest <= m_Limit)
                m_p = Content(m_p);
            if (m_p)
                m_p = SkipSpace(m_p);
        }
        return m_Deepest;
    }

private:
    struct OpenName {
        const char* start;
        size_t length;
    };

    static const char* SkipSpace(const char* p)
    {
        while (*p) {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p += 3;
                continue;
            }
            if (!MarkupIsSpace(*p))
                break;
            ++p;
        }
        return p;
    }

    // One character of text or of an attribute value; null where the
    // reader gives up (a malformed character reference).
    static const char* Step(const char* p)
    {
        const int32_t length = MarkupLeadLength(static_cast<unsigned char>(*p));
        if (length > 1) {
            // The reader steps over a terminator too; everything after the
            // first one is a terminator as well (ReadRichDocument's copy).
            for (int32_t i = 1; i < length; ++i)
                if (!p[i])
                    return p + i;
            return p + length;
        }
        if (*p != '&')
            return p + 1;
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3])
                return nullptr;
            const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
            if (!semicolon)
                return nullptr;
            // Only the digits between the semicolon and the nearest "x"
            // (or "#") before it are checked; what lies before them is
            // passed over unread.
            for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q)
                if (!((*q >= '0' && *q <= '9') ||
                      (hex && ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')))))
                    return nullptr;
            return semicolon + 1;
        }
        for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (std::strncmp(p, entity, std::strlen(entity)) == 0)
                return p + std::strlen(entity);
        return p + 1;
    }

    // Characters up to and past the end mark; null when the text ends first
    // or right after it.
    static const char* ReadTo(const char* p, const char* end)
    {
        while (p && *p && !MarkupStartsWith(p, end))
            p = Step(p);
        if (!p || !*p)
            return nullptr;
        p += std::strlen(end);
        return *p ? p : nullptr;
    }

    static const char* Name(const char* p)
    {
        if (!*p || !(MarkupIsAlpha(*p) || *p == '_'))
            return nullptr;
        while (*p && MarkupIsNameChar(*p))
            ++p;
        return p;
    }

    static const char* Attribute(const char* p)
    {
        p = SkipSpace(p);
        if (!*p || !(p = Name(p)) || !*p)
            return nullptr;
        p = SkipSpace(p);
        if (*p != '=')
            return nullptr;
        p = SkipSpace(p + 1);
        if (!*p)
            return nullptr;
        if (*p == '"' || *p == '\'') {
            const char quote[2] = {*p, 0};
            return ReadTo(p + 1, quote);
        }
        // An unquoted value ends at a blank, "/" or ">".
        for (; *p && !MarkupIsSpace(*p) && *p != '/' && *p != '>'; ++p)
            if (*p == '"' || *p == '\'')
                return nullptr;
        return p;
    }

    // A node at "<": an element starts (and may end at once), or the node
    // is read whole. Null where the reader gives up.
    const char* Node(const char* p)
    {
        if (MarkupStartsWith(p, "<?xml", true)) {
            p += 5;
            while (*p) {
                if (*p == '>')
                    return p + 1;
                p = SkipSpace(p);
                if (MarkupStartsWith(p, "version", true) || MarkupStartsWith(p, "encoding", true) ||
                    MarkupStartsWith(p, "standalone", true)) {
                    if (!(p = Attribute(p)))
                        return nullptr;
                } else {
                    while (*p && *p != '>' && !MarkupIsSpace(*p))
                        ++p;
                }
            }
            return nullptr;
        }
        if (MarkupStartsWith(p, "<!--")) {
            for (p += 4; *p && !MarkupStartsWith(p, "-->"); ++p) {
            }
            return *p ? p + 3 : p;
        }
        if (MarkupStartsWith(p, "<![CDATA[")) {
            for (p += 9; *p && !MarkupStartsWith(p, "]]>"); ++p) {
            }
            return ReadTo(p, "]]>");
        }
        if (p[1] == '!' || !(MarkupIsAlpha(p[1]) || p[1] == '_')) {
            for (++p; *p && *p != '>'; ++p) {
            }
            return *p ? p + 1 : p;
        }
        // An element: its name, its attributes, then "/>" or ">".
        if (++m_Depth > m_Deepest)
            m_Deepest = m_Depth;
        if (m_Deepest > m_Limit)
            return nullptr;
        const char* name = SkipSpace(p + 1);
        p = Name(name);
        if (!p || !*p)
            return nullptr;
        m_Open[size_t(m_Depth - 1)] = {name, size_t(p - name)};
        for (;;) {
            p = SkipSpace(p);
            if (!*p)
                return nullptr;
            if (*p == '/') {
                if (p[1] != '>')
                    return nullptr;
                --m_Depth;
                return p + 2;
            }
            if (*p == '>')
                return p + 1;
            // (The reader also gives up on a repeated attribute; reading on
            // past it only counts more.)
            if (!(p = Attribute(p)) || !*p)
                return nullptr;
        }
    }

    // The content of the innermost open element, up to the next node that
    // opens or closes one.
    const char* Content(const char* p)
    {
        p = SkipSpace(p);
        while (*p) {
            if (*p != '<') {
                p = ReadTo(p, "<");
                if (!p)
                    return nullptr;
                --p;
            } else if (MarkupStartsWith(p, "</")) {
                const OpenName& open = m_Open[size_t(m_Depth - 1)];
                if (std::strncmp(p + 2, open.start, open.length) != 0)
                    return nullptr;
                p = SkipSpace(p + 2 + open.length);
                if (*p != '>')
                    return nullptr;
                --m_Depth;
                return p + 1;
            } else {
                const int32_t depth = m_Depth;
                if (!(p = Node(p)))
                    return nullptr;
                if (m_Depth > depth)
                    return p;
            }
            p = SkipSpace(p);
        }
        return nullptr;
    }

    const char* m_p;
    int32_t m_Limit;
    int32_t m_Depth = 0;
    int32_t m_Deepest = 0;
    OpenName m_Open[kMaxNesting + 1] = {};
};

} // namespace

ERichTag RichTagFromName(const char* name)
{
    if (!name)
        return kRichTagNone;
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
    text = OrEmpty(text);
    bool blank = true;
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) > 32) {
            blank = false;
            break;
        }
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
    if (utf8)
        KyvUtf8ToWide(text, std::strlen(text), wide);
    else
        KyvAnsiToWide(text, std::strlen(text), wide);

    out = GetRichMarkupOpen(1);
    std::string opening;
    FormatA(opening, "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, fontStyle);
    size_t start = 0;
    while (start <= wide.size()) {
        size_t end = wide.find(u'\n', start);
        if (end == std::u16string::npos)
            end = wide.size();
        if (end > start) {
            std::u16string line = wide.substr(start, end - start);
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
    return text ? CMarkupNestingScan(text, limit).Run() : 0;
}

int ReadRichDocument(const char* text, size_t length, IRichMarkupSink& sink, const RichReadOptions& options)
{
    if (!text)
        return 0;
    // The parser wants a terminated text, and a NUL inside ends the
    // document. It can step up to three bytes past a terminator (after a
    // UTF-8 lead byte), so more terminators follow.
    std::string copy(text, size_t(std::find(text, text + length, '\0') - text));
    copy.append(4, '\0');
    if (MeasureRichMarkupNesting(copy.c_str(), kMaxNesting) > kMaxNesting)
        return 0;
    TiXmlDocument document;
    document.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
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
            if (tag == kRichTagNone || !(options.accepted & RichTagBit(tag)))
                continue;
            if (!(look ? sink.ReadStyledElement(tag, *child, *look) : sink.ReadElement(tag, *child)))
                return false;
        }
        return true;
    };
    size_t paragraphs = 0;
    for (const TiXmlElement* paragraph = root->FirstChildElement("Paragraph");
         paragraph && paragraphs < options.maxParagraphs; paragraph = paragraph->NextSiblingElement("Paragraph")) {
        const bool first = paragraphs++ == 0;
        if (!sink.BeginParagraph())
            continue;
        const bool accepted = (!first || !options.lead || readChildren(*options.lead, nullptr)) &&
                              readChildren(*paragraph, options.look);
        sink.EndParagraph(accepted);
    }
    return 1;
}

int32_t RichAttrInt(const TiXmlElement& element, const char* name, int32_t missingValue)
{
    const char* value = element.Attribute(name);
    return value ? int32_t(std::atoi(value)) : missingValue;
}

bool RichAttrQuery(const TiXmlElement& element, const char* name, int32_t& value)
{
    const char* text = element.Attribute(name);
    int read = 0;
    if (!text || std::sscanf(text, "%d", &read) != 1)
        return false;
    value = read;
    return true;
}

bool RichAttrExists(const TiXmlElement& element, const char* name) { return element.Attribute(name) != nullptr; }

uint32_t RichAttrColor(const TiXmlElement& element, const char* name, uint32_t defaultColour)
{
    const char* value = element.Attribute(name);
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
    const int32_t blanks = look && !element.GetText() ? 1 : RichAttrInt(element, "blankchar");
    if (blanks > kRichMaxBlankChars)
        return false;
    if (blanks > 0)
        out.assign(size_t(blanks), u' ');
    return true;
}

uint32_t RichStringColour(const TiXmlElement& element, const RichStringLook* look)
{
    if (look && (look->forceColour || !element.Attribute("color")))
        return look->colour;
    return RichAttrColor(element, "color");
}

int32_t RichStringFontStyle(const TiXmlElement& element, int32_t missingValue, const RichStringLook* look)
{
    return look ? look->fontStyle : RichAttrInt(element, "fontstyle", missingValue);
}

int32_t RichTextUnits(const char16_t* text, size_t length)
{
    int32_t units = 0;
    for (size_t i = 0; i < length; ++i)
        units += text[i] > 0x100 ? 2 : 1;
    return units;
}
