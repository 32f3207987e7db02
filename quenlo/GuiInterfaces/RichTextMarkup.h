// The rich-text markup: one small XML document per rich text (chat lines,
// tooltips, quest texts, the rich edit box and its clipboard data). The
// writers build one element each; the document reader walks the paragraphs
// of a document and hands every recognised element to a sink, which accepts
// or fails it. A failed element rejects its whole paragraph.
//
// Document frame: optional declaration, root "Content", children
// "Paragraph", each holding element children in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// Element kinds, one per tag; the numbers are the rich elements' kinds.
enum ERichTag : int32_t {
    kRichTagNone = 0,
    kRichTagString = 1,
    kRichTagLink = 2,
    kRichTagImage = 3,
    kRichTagIcon = 4,
    kRichTagSprite = 5,
    kRichTagItem = 6,
    kRichTagTimer = 7,
    kRichTagChatFace = 8,
    kRichTagFormatString = 9,
    kRichTagCheckBox = 10,
    kRichTagRadioBtn = 11,
};

// A set of tags, bit (1 << kind).
using RichTagSet = uint32_t;
constexpr RichTagSet RichTagBit(ERichTag tag) { return RichTagSet(1) << tag; }
constexpr RichTagSet kRichAllTags = 0xFFEu; // kinds 1 to 11
// What the rich edit box makes, and what other players' chat may carry.
constexpr RichTagSet kRichEditTags = RichTagBit(kRichTagString) | RichTagBit(kRichTagItem) |
                                     RichTagBit(kRichTagChatFace);

// The tag of an element name (exact, case-sensitive), kRichTagNone for others.
ERichTag RichTagFromName(const char* name);
const char* RichTagName(ERichTag tag);

// --- Writers ---------------------------------------------------------------
// Each sets out to exactly one element and returns 1 (WriteRichItem: 0, out
// unchanged, when the record type is invalid). rdat is written only by the
// link and the radio button. Element texts are written as given (callers
// escape them with EscapeRichText); string attributes are escaped here, so
// an attribute value cannot end its element early.

// Kind 1 the declaration and "<Content>", 2 "<Paragraph>", 3 both; other
// kinds an empty string.
const std::string& GetRichMarkupOpen(int32_t kind);
const std::string& GetRichMarkupClose(int32_t kind);

int WriteRichString(std::string& out, int32_t rdat, const char* text, uint32_t colour, int32_t fontStyle);
int WriteRichLink(std::string& out, int32_t rdat, const char* text, const char* id, uint32_t colour,
                  int32_t fontStyle, int32_t customData);
int WriteRichItem(std::string& out, int32_t rdat, int32_t recordType, const void* record);
int WriteRichChatFace(std::string& out, int32_t rdat, int32_t id);
int WriteRichSprite(std::string& out, int32_t rdat, const char* src);
int WriteRichImage(std::string& out, int32_t rdat, int32_t id, int32_t width, int32_t height);
int WriteRichIcon(std::string& out, int32_t rdat, int32_t id, int32_t type, int32_t item, int32_t sum);
int WriteRichTimer(std::string& out, int32_t rdat, int32_t id, int32_t seconds, const char* text,
                   const char* timeoutText, uint32_t colour, int32_t fontStyle, int32_t timePrecision);
int WriteRichFormatString(std::string& out, int32_t rdat, const char* text, const char* id, uint32_t colour,
                          int32_t fontStyle);
int WriteRichRadioBtn(std::string& out, int32_t rdat, int32_t id, int32_t type, int32_t bgStyle, int32_t width,
                      int32_t height, const char* captionKey, const char* hint);

// Replaces & < > " ' by their predefined entities, in that order, each
// character once.
void EscapeRichText(std::u16string& text);
// The same on UTF-8 text.
void EscapeRichText(std::string& text);

// A plain text as a whole document: one paragraph per non-empty line (split
// at line feeds), each one String element of the escaped line. The text is
// UTF-8 when utf8 is nonzero, else in the system code page. 1.
int TextToRichMarkup(std::string& out, int32_t rdat, const char* text, int32_t utf8, uint32_t colour,
                     int32_t fontStyle);

// --- Reading ---------------------------------------------------------------

// The look a caller gives the String elements of a document's paragraphs
// instead of writing it into each of them as attributes: every String takes
// the font style; the colour where it has no "color" attribute (every
// String with forceColour); one blank where it has no text (its own
// "blankchar" is read only where it has text that gives no characters).
// Elements read from RichReadOptions::lead keep their own attributes.
struct RichStringLook {
    uint32_t colour = 0xFFFFFFFF;
    bool forceColour = false;
    int32_t fontStyle = 0;
};

// Receives the paragraphs and elements of a document.
class IRichMarkupSink {
public:
    virtual ~IRichMarkupSink() = default;
    // A paragraph starts; false skips it.
    virtual bool BeginParagraph() { return true; }
    // One recognised element of an accepted tag; false fails the paragraph
    // (no further element of it is read).
    virtual bool ReadElement(ERichTag tag, const TiXmlElement& element) = 0;
    // An element of a paragraph read with a look (RichReadOptions::look);
    // only a sink that can take the look is handed one.
    virtual bool ReadStyledElement(ERichTag tag, const TiXmlElement& element, const RichStringLook& look)
    {
        (void)look;
        return ReadElement(tag, element);
    }
    // The paragraph ends: accepted when every element read succeeded.
    virtual void EndParagraph(bool accepted) { (void)accepted; }
};

struct RichReadOptions {
    RichTagSet accepted = kRichAllTags; // other tags are skipped
    size_t maxParagraphs = SIZE_MAX;    // paragraphs read from the start
    // When given, its element children are read at the head of the first
    // paragraph, as if they stood in front of that paragraph's own (a chat
    // line's header, kept apart from the line's document).
    const TiXmlElement* lead = nullptr;
    // When given, the look of the paragraphs' own String elements
    // (IRichMarkupSink::ReadStyledElement).
    const RichStringLook* look = nullptr;
};

// Parses the document and walks its "Paragraph" children. 0 when the text
// is not XML or has no "Content" root (nothing is handed to the sink), else
// 1, also when every paragraph failed.
// A document nested deeper than kRichMaxNesting elements is refused
// unparsed.
int ReadRichDocument(const char* text, size_t length, IRichMarkupSink& sink,
                     const RichReadOptions& options = RichReadOptions());
// The same walk over a document already parsed (and already checked by its
// maker): 0 when it has no "Content" root, else 1.
int ReadRichDocument(const TiXmlDocument& document, IRichMarkupSink& sink,
                     const RichReadOptions& options = RichReadOptions());

constexpr int32_t kRichMaxNesting = 64;
// How deep the XML reader would nest elements reading the terminated text:
// the deepest element level it would reach before it ends or gives up,
// limit + 1 as soon as that passes the limit (at most kRichMaxNesting).
int32_t MeasureRichMarkupNesting(const char* text, int32_t limit = kRichMaxNesting);

// --- Attribute and text reading ----------------------------------------------

// The C atoi value; missingValue when absent.
int32_t RichAttrInt(const TiXmlElement& element, const char* name, int32_t missingValue = 0);
// "%d": false (value unchanged) when absent or not a number.
bool RichAttrQuery(const TiXmlElement& element, const char* name, int32_t& value);
bool RichAttrExists(const TiXmlElement& element, const char* name);
// "0x" followed by hex digits; the default otherwise.
uint32_t RichAttrColor(const TiXmlElement& element, const char* name, uint32_t defaultColour = 0xFFFFFFFF);
// The attribute's UTF-8 text, or null.
const char* RichAttrText(const TiXmlElement& element, const char* name);
// The element's text converted from UTF-8 (empty when none).
std::u16string RichElementText(const TiXmlElement& element);
// The same into out (emptied first), reusing its storage.
void RichElementText(const TiXmlElement& element, std::u16string& out);
// A String element's characters: its text, or "blankchar" blanks when it
// has none. False when the blank count is beyond kRichMaxBlankChars (a
// hostile count); the paragraph then fails.
constexpr int32_t kRichMaxBlankChars = 4096;
bool RichStringChars(const TiXmlElement& element, std::u16string& out);
// The same for a String read with a look: one blank where it has no text.
bool RichStringChars(const TiXmlElement& element, std::u16string& out, const RichStringLook* look);
// A String's colour and font style, from its attributes or from the look.
uint32_t RichStringColour(const TiXmlElement& element, const RichStringLook* look);
int32_t RichStringFontStyle(const TiXmlElement& element, int32_t missingValue, const RichStringLook* look);

// Text units: characters above 0x100 count 2, the others 1.
int32_t RichTextUnits(const char16_t* text, size_t length);
inline int32_t RichTextUnits(const std::u16string& text) { return RichTextUnits(text.data(), text.size()); }
