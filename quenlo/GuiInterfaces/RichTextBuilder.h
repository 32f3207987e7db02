// Composing rich-text markup (the toolkit's Content/Paragraph dialect):
// CRichTextBuilder appends one element per call and hands the result out as
// a paragraph or a whole document; ExpandKeywordLinks turns brace marks in a
// text into keyword links and highlights.
//
// The builder inserts every text as given: a caller that appends a text from
// outside (a player's name, a chat line) escapes it first (XmlEscape), or the
// text could forge elements. ExpandKeywordLinks escapes what it copies.
#pragma once

#include <cstdint>
#include <string>

class CHUDWindow;
class CHUDLabel;

class CRichTextBuilder {
public:
    CRichTextBuilder() = default;

    // A String element; a text without a byte above 32 (blank or empty) is
    // written as an empty element with its length as "blankchar".
    void AppendString(const char* utf8Text, uint32_t colour, int32_t fontStyle, int32_t ignored = 0);
    void AppendWideString(const std::u16string& wideText, uint32_t colour, int32_t fontStyle, int32_t ignored = 0);
    void AppendLink(const char* idText, const char* linkText, uint32_t colour, int32_t fontStyle,
                    int32_t ignored = 0);
    void AppendSprite(const char* sourcePath);
    void AppendImage(int32_t id, int32_t width, int32_t height);
    // The image at its own size.
    void AppendImageDefaultSize(int32_t id);
    void AppendTimer(int32_t seconds, uint32_t colour, const char* innerText, const char* timeoutText,
                     int32_t fontStyle, int32_t id, int32_t timePrecision);
    void AppendIcon(int32_t id, int32_t type, int32_t item, int32_t sum);

    // "<Paragraph>" + what was appended + "</Paragraph>"; the builder is
    // emptied.
    std::string TakeParagraph();
    // The same paragraph as a whole document; the builder is emptied.
    std::string TakeDocument();

    const std::string& GetText() const { return m_strText; }

private:
    std::string m_strText;
};

// A fragment that sits inside a String element the caller opened with
// (colour, fontStyle): every "{name:id}" becomes a link to keyword id (its
// record's colour, id 0 and the base colour when there is no record), every
// other "{text}" a green String element; each closes and reopens the base
// element around itself. Plain text and copied attributes are escaped.
std::string ExpandKeywordLinks(const char* utf8Text, uint32_t colour, int32_t fontStyle);

// Sets the label's caption and widens or narrows the dialog to the label's
// x plus its text width, keeping the dialog's height.
void ResizeToLabelText(CHUDWindow* dialog, CHUDLabel* label, const std::u16string& text);
