// Chat line formatting: a chat line's content (a rich-text document) gets
// its channel's look and a header of channel icon, prefix, titles, sender
// link and tail, as the chat views and private chats append it. Also the
// character-information line, colour rewriting and the coin token of
// bulletin texts. The look of each channel comes from ChannelTemplate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ChatLine;
struct RichStringLook;
class TiXmlDocument;
class TiXmlElement;

// The colour of the channel's ChannelTemplate colour style (the template of
// channel 0 when the channel has none); 0xFFFFFFFF (-1) without template or
// style.
uint32_t GetChannelColor(uint32_t channel);
// "0x%08x".
std::string ChatColourText(uint32_t colour);

// The line as a chat view shows it; 0 (out unchanged) when the content does
// not parse, lacks "Content" or "Paragraph", or neither the channel nor
// channel 0 has a ChannelTemplate.
int FormatChatLine(const ChatLine& line, std::string& out);
// The same line as a document, for views that read it without printing it;
// false as above.
bool FormatChatLineDocument(const ChatLine& line, TiXmlDocument& document);
// FormatChatLineDocument in its two steps. The content parsed as the views
// read it (false when it does not parse); plainParse, when given, tells
// whether below its top level the document is what a plain parse of the
// same text gives (no broken lead byte mended, no comment or processing
// instruction removed): the parse a chat bubble makes of the same text.
bool ParseChatContent(const std::string& content, TiXmlDocument& document, bool* plainParse);
// The parsed content in the channel's look behind the header; false as
// FormatChatLineDocument after a parse.
bool StyleChatLineDocument(const ChatLine& line, TiXmlDocument& document);
// The same with the header kept apart: the content styled, and the header
// built into a paragraph element whose children are to be read in front of
// the first paragraph's own (RichReadOptions::lead). The element is kept
// and refilled for the next line: it holds until the next call. Where the
// header does not wholly lead the content (a gang line's transport link)
// the document gets it as StyleChatLineDocument puts it, and the element
// is empty. Null where StyleChatLineDocument fails.
const TiXmlElement* StyleChatLineContent(const ChatLine& line, TiXmlDocument& document);
// The same, but where the header leads the content the content is left as
// it is: look gets the look StyleChatContent would have written, and
// useLook is set, for the readers to take it from there
// (CHUDRichLabel::AppendDocument); a line whose document takes its header
// is styled as above, useLook false.
const TiXmlElement* StyleChatLineContent(const ChatLine& line, TiXmlDocument& document, RichStringLook& look,
                                         bool& useLook);

// The loudspeaker view's form of a line: the content in the colour style's
// colour with the loudspeaker channel's font, behind titles, sender link and
// " " + say text. False when the content does not parse, lacks "Content" or
// "Paragraph", or the loudspeaker channel has no template.
bool BuildLineMarkup(std::string& out, const ChatLine& line, int32_t colorStyle);

// Other players' content keeps only what the rich edit box makes (String,
// ChatFace and Item directly in a paragraph); everything else, and the
// children of what stays, goes. A document that does not parse or has no
// "Content" becomes empty. False when it was emptied.
bool FilterPeerContent(std::string& markup);
// FilterPeerContent before its print: the markup is parsed in place (and
// cleared), the document filtered; false, the document empty, as above.
bool FilterPeerDocument(std::string& markup, TiXmlDocument& document);
// Whether the document's printed markup reads back as it: ParseChatContent
// of PrintChatDocument's text gives the same document (plain), so that the
// document may serve instead of printing and parsing it.
bool ChatDocumentReadsBack(const TiXmlDocument& document);
// The document as markup, as FilterPeerContent prints it.
std::string PrintChatDocument(const TiXmlDocument& document);

// Every "0x" with at least ten characters from it is taken as a colour code
// and replaced by the colour's text; the search goes on after the code.
void ReplaceColorCodes(std::string& markup, uint32_t colour);

// The character-information reply: 132 bytes, name, numbers, gang, second
// name, map. The system line document, or empty without the system
// channel's template (or a short record).
constexpr size_t kCharInfoRecordSize = 132;
void FormatCharInfo(std::string& out, const uint8_t* record, size_t size);

// The first "#coin:<digits>#" (or to the end without the closing "#")
// becomes the amount as money text; code-page text. Amounts beyond the
// 64-bit range saturate.
void ExpandCoinTokens(std::string& text);

// Internal steps, kept visible for the loudspeaker view.
void StyleChatContent(TiXmlElement* element, const char* colour, int32_t fontStyle);
// The look written into the element and those below it, as its readers
// would take it (a printed line carries it).
void StyleChatContent(TiXmlElement* element, const RichStringLook& look);
