/*
 * Composes rich-text markup by plain string concatenation. Each append call adds one finished
 * element to the shared buffer m_strText, and the two take calls wrap that buffer and empty it, so
 * one builder can serve several paragraphs in turn. Keyword expansion is separate: it uses no
 * builder state and returns a fragment that only fits inside a String element the caller has
 * opened and will close. A small helper at the end fits a dialog's width to its label.
 */
#include "RichTextBuilder.h"

#include <cstring>

#include "DataTemplate.h"
#include "HUDLabel.h"
#include "KyvFormat.h"
#include "KyvText.h"

namespace {

const char kDocumentOpener[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";

// True for an empty text too, since no byte is above 32. The cast matters: where char is signed,
// UTF-8 bytes from 0x80 up would be negative and a text made of them would pass as blank.
bool IsBlankText(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) > 32)
            return false;
    return true;
}

// The wide range [from, to) as escaped UTF-8.
std::string EscapedRange(const std::u16string& text, size_t from, size_t to)
{
    // An empty or reversed range gives an empty string, so callers need no check when two marks
    // touch: in "{a}{b}" the text between them runs from 3 to 3.
    std::string out;
    if (to > from)
        WStringToMultiByte(text.substr(from, to - from), out, true);
    XmlEscape(out);
    return out;
}

} // namespace

void CRichTextBuilder::AppendString(const char* utf8Text, uint32_t colour, int32_t fontStyle, int32_t)
{
    const char* text = utf8Text ? utf8Text : "";
    const size_t length = std::strlen(text);
    std::string opener;
    // Whitespace alone may not survive an XML parser, so only its length is stored: three spaces
    // become blankchar="3" without text, which RichStringChars turns back into three spaces.
    if (IsBlankText(text, length)) {
        FormatA(opener, "<String color = \"0x%08x\" fontstyle= \"%d\" blankchar=\"%d\">", colour, fontStyle,
                int32_t(length));
        m_strText += opener;
    } else {
        FormatA(opener, "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, fontStyle);
        m_strText += opener;
        m_strText.append(text, length);
    }
    m_strText += "</String>";
}

void CRichTextBuilder::AppendWideString(const std::u16string& wideText, uint32_t colour, int32_t fontStyle,
                                        int32_t ignored)
{
    std::string utf8;
    WStringToMultiByte(wideText, utf8, true);
    // AppendString measures with strlen, so a NUL inside the wide text ends it here.
    AppendString(utf8.c_str(), colour, fontStyle, ignored);
}

void CRichTextBuilder::AppendLink(const char* idText, const char* linkText, uint32_t colour, int32_t fontStyle,
                                  int32_t)
{
    std::string part;
    FormatA(part, "<Link rdat=%d id=\"", 0);
    m_strText += part;
    m_strText += idText ? idText : "";
    // FormatA replaces what part held, so the first piece has to be in m_strText before part is
    // used again.
    FormatA(part, "\" color=\"0x%08x\" fontstyle=\"%d\" customdata=\"%d\">", colour, fontStyle, 0);
    m_strText += part;
    m_strText += linkText ? linkText : "";
    m_strText += "</Link>";
}

void CRichTextBuilder::AppendSprite(const char* sourcePath)
{
    m_strText += "<Sprite src = \"";
    m_strText += sourcePath ? sourcePath : "";
    m_strText += "\"></Sprite>";
}

void CRichTextBuilder::AppendImage(int32_t id, int32_t width, int32_t height)
{
    std::string part;
    FormatA(part, "<Image id=\"%d\" width=\"%d\" height=\"%d\">", id, width, height);
    m_strText += part;
    m_strText += "</Image>";
}

void CRichTextBuilder::AppendImageDefaultSize(int32_t id)
{
    AppendImage(id, -1, -1);
}

void CRichTextBuilder::AppendTimer(int32_t seconds, uint32_t colour, const char* innerText, const char* timeoutText,
                                   int32_t fontStyle, int32_t id, int32_t timePrecision)
{
    std::string part;
    // The colour has no zero padding here: 0x0000ff00 is written as 0xff00. RichAttrColor reads
    // any number of hex digits, so both forms give the same value.
    FormatA(part, "<Timer id=\"%d\" second=\"%d\" color=\"0x%x\" fontstyle=\"%d\" timeouttext=\"", id, seconds,
            colour, fontStyle);
    m_strText += part;
    m_strText += timeoutText ? timeoutText : "";
    FormatA(part, "\" timeprecision=\"%d\">", timePrecision);
    m_strText += part;
    m_strText += innerText ? innerText : "";
    m_strText += "</Timer>";
}

void CRichTextBuilder::AppendIcon(int32_t id, int32_t type, int32_t item, int32_t sum)
{
    std::string part;
    FormatA(part, "<Icon id=\"%d\" type=\"%d\" item=\"%d\" sum=\"%d\">", id, type, item, sum);
    m_strText += part;
    m_strText += "</Icon>";
}

std::string CRichTextBuilder::TakeParagraph()
{
    std::string out = "<Paragraph>" + m_strText + "</Paragraph>";
    // Without this the next paragraph would repeat these elements. TakeDocument relies on it as
    // well.
    m_strText.clear();
    return out;
}

std::string CRichTextBuilder::TakeDocument()
{
    std::string out = kDocumentOpener;
    out += TakeParagraph();
    out += "</Content>";
    return out;
}

std::string ExpandKeywordLinks(const char* utf8Text, uint32_t colour, int32_t fontStyle)
{
    std::u16string text;
    MultiByteToWide(utf8Text ? utf8Text : "", text, true);
    std::string out;
    std::string base;
    FormatA(base, "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, fontStyle);
    size_t start = 0, search = 0;
    bool found = false;
    for (;;) {
        const size_t first = text.find(u'{', search);
        if (first == std::u16string::npos)
            break;
        const size_t close = text.find(u'}', first + 1);
        if (close == std::u16string::npos)
            break;
        found = true;
        // Searching back from the closing brace picks the innermost pair: "{a{b:3}" gives open 2,
        // colon 4 and close 6, so "{a" stays plain text and "b" becomes the link text.
        const size_t open = text.rfind(u'{', close);
        const size_t colon = text.rfind(u':', close);
        out += EscapedRange(text, start, open);
        std::string part;
        // The colon counts only inside the braces; in "x:{abc}" the one found lies before open, so
        // the mark is a highlight. The last colon separates the id: "{a:b:7}" shows "a:b" and
        // looks up 7.
        if (colon != std::u16string::npos && colon > open) {
            const int32_t id = _wtoi(text.substr(colon + 1, close - colon - 1).c_str());
            // With no data template loaded, the link takes the same fallback as an unknown id.
            const KeyWord* keyword = g_pDataTemplate ? g_pDataTemplate->GetKeyWord(uint32_t(id)) : nullptr;
            if (keyword) {
                // The length is bounded by the array, so a colour that fills szColor without a
                // terminator is not read past its end.
                std::string keywordColour(keyword->szColor, strnlen(keyword->szColor, sizeof(keyword->szColor)));
                XmlEscape(keywordColour);
                FormatA(part, "</String><Link id = \"%d\" color = \"", int32_t(keyword->nId));
                part += keywordColour;
                std::string tail;
                FormatA(tail, "\" fontstyle= \"%d\">", fontStyle);
                part += tail;
            } else {
                FormatA(part, "</String><Link id = \"%d\" color = \"0x%08x\" fontstyle= \"%d\">", 0, colour,
                        fontStyle);
            }
            out += part;
            out += EscapedRange(text, open + 1, colon);
            out += "</Link>";
        } else {
            FormatA(part, "</String><String color = \"0x%08x\" fontstyle= \"%d\">", 0xFF00FF00u, fontStyle);
            out += part;
            out += EscapedRange(text, open + 1, close);
            out += "</String>";
        }
        // Reopening the base element leaves exactly one String open after each mark, which the
        // following text and the caller's closing tag need.
        out += base;
        start = close + 1;
        search = close;
    }
    // Also reached when a brace is never closed. The source bytes are used here, not the text
    // converted to wide characters and back.
    if (!found) {
        // Byte for byte, only escaped.
        std::string unchanged = utf8Text ? utf8Text : "";
        XmlEscape(unchanged);
        return unchanged;
    }
    out += EscapedRange(text, start, text.size());
    return out;
}

void ResizeToLabelText(CHUDWindow* dialog, CHUDLabel* label, const std::u16string& text)
{
    if (!dialog || !label)
        return;
    // The caption is set first because the extent is measured from it. A label at x 10 with a text
    // 120 wide makes the dialog 130 wide.
    label->SetCaption(text);
    const HUD_SIZE extent = label->GetTextExtent();
    dialog->SetSize(HUD_SIZE(label->GetRect().x + extent.width, dialog->GetSize().height));
}
