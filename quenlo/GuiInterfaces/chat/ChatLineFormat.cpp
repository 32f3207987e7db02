#include "ChatLineFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <DataRecords.h>
#include <tinyxml.h>

#include "ChatMgr.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "DlgGangAppoint.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "DlgServerList.h"
#include "iltmessage.h"
#include "XmlText.h"

namespace {

constexpr int32_t kGangNoticePost = 100;

const ChannelTemplate* FindChannelTemplate(uint32_t channel)
{
    if (!g_pDataTemplate)
        return nullptr;
    return g_pDataTemplate->GetChannelTemplate(channel);
}

// The channel's template, else channel 0's.
const ChannelTemplate* ChannelTemplateOrDefault(uint32_t channel)
{
    const ChannelTemplate* found = FindChannelTemplate(channel);
    return found ? found : FindChannelTemplate(0);
}

uint32_t StyleColour(int32_t styleId)
{
    const HUDColorStyle* style = GetHUDRes() ? GetHUDRes()->GetColorStyle(styleId) : nullptr;
    return style ? style->colors[0][0] : 0xFFFFFFFFu;
}

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    MultiByteToWide(text.c_str(), out, true);
    return out;
}

// Deep or unparsable markup never reaches the recursive parser.
// Removes every declaration, processing instruction and comment under the
// node: a line carries none of its own, and one written back (a declaration
// with a broken byte in a value) can make the printed line unreadable.
// Returns how many it removed.
size_t StripMarkupDirectives(TiXmlNode* node)
{
    size_t removed = 0;
    for (TiXmlNode* child = node->FirstChild(); child;) {
        TiXmlNode* next = child->NextSibling();
        const int type = child->Type();
        if (type == TiXmlNode::TINYXML_DECLARATION || type == TiXmlNode::TINYXML_UNKNOWN ||
            type == TiXmlNode::TINYXML_COMMENT) {
            node->RemoveChild(child);
            ++removed;
        } else {
            removed += StripMarkupDirectives(child);
        }
        child = next;
    }
    return removed;
}

// The parser takes a UTF-8 lead byte and as many bytes after it as the lead
// claims, whatever they are: a quote or a '<' swallowed that way makes the
// printed line read back differently, or not at all. A lead byte without
// its continuation bytes becomes '?' (in place). True when one did.
bool MakeUtf8LeadsSound(std::string& text)
{
    bool changed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t claimed = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC0 && lead <= 0xDF                              ? 2
                                                                                           : 1;
        size_t sound = 1;
        while (sound < claimed && i + sound < text.size() &&
               (static_cast<unsigned char>(text[i + sound]) & 0xC0) == 0x80)
            ++sound;
        if (sound < claimed) {
            text[i] = '?';
            changed = true;
        } else {
            i += claimed - 1;
        }
    }
    return changed;
}

// Parses the markup in the caller's own buffer, which it changes (sound
// leads, terminators appended). plain, when given, tells whether the
// document below its top level is what a plain parse of the same text gives
// (no lead byte changed, nothing removed but a leading declaration, which
// the chat's readers skip).
bool ParseMarkupInPlace(TiXmlDocument& document, std::string& markup, bool* plain = nullptr)
{
    const bool leadsChanged = MakeUtf8LeadsSound(markup);
    if (!ParseXmlTextCopy(document, markup, TIXML_ENCODING_UTF8, kRichMaxNesting))
        return false;
    // A leading declaration is written back in its one sound form.
    const TiXmlNode* first = document.FirstChild();
    const bool declared = first && first->Type() == TiXmlNode::TINYXML_DECLARATION;
    const size_t removed = StripMarkupDirectives(&document);
    if (declared) {
        const TiXmlDeclaration declaration("1.0", "UTF-8", "");
        if (TiXmlNode* root = document.FirstChild())
            document.InsertBeforeChild(root, declaration);
        else
            document.InsertEndChild(declaration);
    }
    if (plain)
        *plain = !leadsChanged && removed == (declared ? 1u : 0u);
    return true;
}

// The same on a copy of the markup, made in a buffer kept from line to line
// (chat is read on the HUD's one thread), so a line's parse needs no
// allocation of its own for the copy.
bool ParseMarkup(TiXmlDocument& document, const std::string& markup, bool* plain = nullptr)
{
    static std::string buffer;
    buffer.reserve(markup.size() + 4);
    buffer.assign(markup);
    const bool parsed = ParseMarkupInPlace(document, buffer, plain);
    // A hostile line's size is not kept for every line after it.
    constexpr size_t kKeptBuffer = 16 * 1024;
    if (buffer.capacity() > kKeptBuffer)
        std::string().swap(buffer);
    return parsed;
}

// Whether the parser reads the printed node back as the same node, in the
// white-space mode in force (the HUD keeps blanks as written). Printing
// writes a text that is its element's only child inline and every other
// child on a line of its own, indented; it encodes '&', '<', '>', quotes and
// bytes below 32 (so these read back) and copies the rest as it is. What
// does not read back the same:
// - a text of only white space and byte-order marks (dropped on reading);
// - keeping blanks: a text printed on a line of its own (it would take the
//   indent and the line break);
// - condensing: white space at a text's start or end, a run of two spaces,
//   or a byte-order mark at its start (trimmed, joined or skipped), and a
//   text right after another text (read as one);
// - "&#x" in a text or attribute value (some printers copy it as it is,
//   to be read as a character reference); "]]>" in a CDATA section (it
//   would end it);
// - a text outside an element, and anything but elements, texts and the
//   document's leading declaration.
bool TextReadsBack(const TiXmlText& text, bool onlyChild)
{
    const std::string& value = text.ValueStr();
    if (value.find("&#x") != std::string::npos)
        return false;
    if (text.CDATA())
        return value.find("]]>") == std::string::npos;
    // What the reader skips before a text: white space and byte-order marks.
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.c_str());
    size_t start = 0;
    while (start < value.size()) {
        if (std::isspace(bytes[start])) {
            ++start;
        } else if (value.size() - start >= 3 && bytes[start] == 0xEF &&
                   ((bytes[start + 1] == 0xBB && bytes[start + 2] == 0xBF) ||
                    (bytes[start + 1] == 0xBF && bytes[start + 2] >= 0xBE))) {
            start += 3;
        } else {
            break;
        }
    }
    if (start == value.size())
        return false;
    if (!TiXmlBase::IsWhiteSpaceCondensed())
        return onlyChild;
    return start == 0 && !std::isspace(bytes[value.size() - 1]) && value.find("  ") == std::string::npos;
}

bool ReadsBackAsPrinted(const TiXmlNode& node)
{
    const bool element = node.Type() == TiXmlNode::TINYXML_ELEMENT;
    const TiXmlText* previousText = nullptr;
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        switch (child->Type()) {
        case TiXmlNode::TINYXML_ELEMENT:
            for (const TiXmlAttribute* attribute = child->ToElement()->FirstAttribute(); attribute;
                 attribute = attribute->Next())
                if (attribute->ValueStr().find("&#x") != std::string::npos)
                    return false;
            if (!ReadsBackAsPrinted(*child))
                return false;
            previousText = nullptr;
            break;
        case TiXmlNode::TINYXML_TEXT: {
            const TiXmlText* text = child->ToText();
            if (!element || !TextReadsBack(*text, node.FirstChild() == node.LastChild()) ||
                (previousText && !previousText->CDATA() && !text->CDATA()))
                return false;
            previousText = text;
            break;
        }
        case TiXmlNode::TINYXML_DECLARATION:
            if (node.Type() != TiXmlNode::TINYXML_DOCUMENT || child != node.FirstChild())
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

std::string PrintDocument(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

const CHAR_DATA* PlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

bool IsOwnLine(const ChatLine& line)
{
    return g_pServerObjectMgr && line.nRelayed == 0 && uint32_t(line.nSenderId) == g_pServerObjectMgr->GetPlayerId();
}

// Puts header elements in front of a paragraph's first element (or at its
// end when it has none), in the order they are added. Each element is made
// in its place and filled there.
// Refilling a kept paragraph instead, the elements it holds are taken again
// in order while they have the names asked for, and filled anew (their
// attributes and texts set in place); Finish drops those not taken.
class CHeaderInserter {
public:
    explicit CHeaderInserter(TiXmlElement* paragraph)
        : m_pParagraph(paragraph), m_pFirst(paragraph->FirstChildElement())
    {
    }
    static CHeaderInserter Refill(TiXmlElement* kept)
    {
        CHeaderInserter header(kept);
        header.m_bRefill = true;
        header.m_pFirst = nullptr;
        header.m_pReuse = kept->FirstChildElement();
        return header;
    }

    void AddString(const std::string& text, const std::string& colour, int32_t fontStyle)
    {
        if (TiXmlElement* element = Add("String")) {
            element->SetAttribute("color", colour.c_str());
            element->SetAttribute("fontstyle", fontStyle);
            SetText(element, text);
        }
    }
    void AddImage(int32_t id, int32_t customData)
    {
        if (TiXmlElement* element = Add("Image")) {
            element->SetAttribute("id", id);
            element->SetAttribute("customdata", customData);
        }
    }
    void AddLink(const std::string& id, const std::string& text, const std::string& colour, int32_t fontStyle,
                 int32_t customData)
    {
        if (TiXmlElement* element = Add("Link"))
            FillLink(element, id, text, colour, fontStyle, customData);
    }
    // Title images in header order: title B, then title A.
    void AddTitleImages(const ChatLine& line)
    {
        for (int32_t title : {line.nTitleB, line.nTitleA}) {
            if (title == 0 || !g_pDataTemplate)
                continue;
            if (const TitleTemplate* record = g_pDataTemplate->GetTitleTemplate(uint32_t(title)))
                AddImage(int32_t(record->nColor), 0);
        }
    }
    // Refilling: the kept elements not taken go.
    void Finish()
    {
        if (m_bRefill)
            DropFrom(m_pReuse);
        m_pReuse = nullptr;
    }

    static void FillLink(TiXmlElement* element, const std::string& id, const std::string& text,
                         const std::string& colour, int32_t fontStyle, int32_t customData)
    {
        element->SetAttribute("id", id.c_str());
        element->SetAttribute("color", colour.c_str());
        element->SetAttribute("fontstyle", fontStyle);
        element->SetAttribute("customdata", customData);
        SetText(element, text);
    }

private:
    // The element's one text child set to the text (made when it has none).
    static void SetText(TiXmlElement* element, const std::string& text)
    {
        if (TiXmlNode* child = element->FirstChild(); child && child->ToText())
            child->SetValue(text.c_str());
        else
            element->LinkEndChild(new TiXmlText(text.c_str()));
    }

    TiXmlElement* Add(const char* name)
    {
        const TiXmlElement empty(name);
        if (m_bRefill) {
            if (m_pReuse && std::strcmp(m_pReuse->Value(), name) == 0) {
                TiXmlElement* taken = m_pReuse;
                m_pReuse = taken->NextSiblingElement();
                return taken;
            }
            // The header's shape differs from here on.
            DropFrom(m_pReuse);
            m_pReuse = nullptr;
            TiXmlNode* added = m_pParagraph->InsertEndChild(empty);
            return added ? added->ToElement() : nullptr;
        }
        TiXmlNode* added =
            m_pFirst ? m_pParagraph->InsertBeforeChild(m_pFirst, empty) : m_pParagraph->InsertEndChild(empty);
        return added ? added->ToElement() : nullptr;
    }
    void DropFrom(TiXmlElement* element)
    {
        while (element) {
            TiXmlElement* next = element->NextSiblingElement();
            m_pParagraph->RemoveChild(element);
            element = next;
        }
    }

    TiXmlElement* m_pParagraph;
    TiXmlElement* m_pFirst;
    bool m_bRefill = false;
    TiXmlElement* m_pReuse = nullptr;
};

// The most room for a text that a header kept from line to line keeps.
constexpr size_t kMaxKeptHeaderText = 256;

// Whether one of the kept header's elements has room for a long text (an
// attribute's or its text's), which a long sender name leaves behind.
bool KeepsLongHeaderText(const TiXmlElement& header)
{
    for (const TiXmlElement* element = header.FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
            if (attribute->ValueStr().capacity() > kMaxKeptHeaderText)
                return true;
        for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
            if (child->ValueStr().capacity() > kMaxKeptHeaderText)
                return true;
    }
    return false;
}

// A header's texts, and the conversions it is built from. One set is kept
// from line to line (chat is formatted on the HUD's one thread), so that a
// line's header reuses their storage.
struct HeaderTexts {
    std::u16string format, first, name, tail;
    std::u16string prefix, wide;
    std::string utf8, nameUtf8;

    // What a long name or text took is not kept for the lines after it.
    void TrimKept()
    {
        for (std::u16string* text : {&format, &first, &name, &tail, &prefix, &wide})
            if (text->capacity() > kMaxKeptHeaderText)
                std::u16string().swap(*text);
        for (std::string* text : {&utf8, &nameUtf8})
            if (text->capacity() > kMaxKeptHeaderText)
                std::string().swap(*text);
    }
};

HeaderTexts& KeptHeaderTexts()
{
    static HeaderTexts texts;
    return texts;
}

void ChooseHeaderTexts(const ChatLine& line, HeaderTexts& texts)
{
    const std::u16string& say = GetHUDString("IDS_DLG_CHAT_FMT_SAY");
    texts.format.clear();
    texts.first.clear();
    texts.name.clear();
    texts.tail = say;
    // Each case below takes the sender's name at most once.
    const auto sender = [&]() -> const std::u16string& {
        MultiByteToWide(line.strSender.c_str(), texts.wide, true);
        return texts.wide;
    };
    const CHAR_DATA* player = PlayerData();
    switch (uint32_t(line.nChannel)) {
    case kChatPrivate:
        if (!IsOwnLine(line)) {
            texts.format = GetHUDString("IDS_DLG_CHAT_FMT_3A");
            texts.name = sender();
            texts.tail = GetHUDString("IDS_DLG_CHAT_FMT_SAYTOYOU");
        } else {
            texts.format = GetHUDString("IDS_DLG_CHAT_FMT_3");
            MultiByteToWide(line.strTarget.c_str(), texts.name, true);
        }
        break;
    case kChatNormal:
    case kChatLoudspeaker:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_1");
        texts.name = sender();
        break;
    case kChatNewbie:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_0");
        texts.name = sender();
        break;
    case kChatChannel4:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_4");
        texts.name = sender();
        break;
    case kChatTeam:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_2");
        texts.name = sender();
        break;
    case kChatGang:
        texts.first = g_pDlgGangAppoint ? g_pDlgGangAppoint->GetPostTitleName(int32_t(line.nPost)) : std::u16string();
        texts.name = sender();
        if (line.nPost == kGangNoticePost) {
            texts.format = GetHUDString("IDS_DLG_CHAT_GANG_NOTICE_FMT");
            texts.tail.clear();
        } else {
            texts.format = GetHUDString("IDS_DLG_CHAT_FMT_6");
        }
        break;
    case kChatAll:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_8");
        texts.name = sender();
        break;
    case kChatPrivateWindow: {
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_1");
        texts.name = sender();
        std::u16string clock;
        const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
        FormatTimeHMS(clock, int32_t(now));
        texts.tail = clock + u" " + say;
        break;
    }
    case kChatProvince:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_9");
        texts.name = sender();
        if (player && g_pDataTemplate)
            g_pDataTemplate->GetProvinceName(texts.first, int32_t(player->nProvinceId));
        break;
    case kChatCity:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_10");
        texts.name = sender();
        if (player && g_pDataTemplate)
            g_pDataTemplate->GetCityName(texts.first, int32_t(player->nCityId));
        break;
    case kChatClan:
        texts.name = sender();
        if (line.nPost == kGangNoticePost) {
            texts.format = GetHUDString("IDS_DLG_CHAT_CLAN_NOTICE_FMT");
            texts.tail.clear();
        } else {
            texts.format = GetHUDString("IDS_DLG_CHAT_FMT_5");
        }
        if (g_pDataTemplate)
            if (const ClanPossieTemplate* post = g_pDataTemplate->GetClanPossie(uint32_t(line.nPost)))
                MultiByteToWide(std::string(post->szName, strnlen(post->szName, sizeof(post->szName))).c_str(),
                                texts.first, false);
        break;
    case kChatChannel32:
    case kChatSystem:
    case kChatRelayed | kChatSystem:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_EMPTY");
        texts.tail.clear();
        break;
    case kChatRelayed | kChatNormal:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_EMPTY");
        texts.first = sender();
        texts.tail = GetHUDString("IDS_DLG_CHAT_FMT_SAYTO");
        break;
    case kChatRelayed | kChatChannel4:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_EMPTY");
        texts.first = sender();
        texts.tail = GetHUDString("IDS_DLG_CHAT_FMT_SHOUTTO");
        break;
    case kChatRelayed | kChatGang:
    case kChatRelayed | kChatAll:
    case kChatRelayed | kChatClan:
        texts.tail = GetHUDString("IDS_DLG_CHAT_FMT_COLON");
        break;
    default:
        texts.format = GetHUDString("IDS_DLG_CHAT_FMT_UNKNOWN");
        break;
    }
}

// Whether a line's header stands wholly in front of its content. A gang
// line's transport link follows the message's first element instead.
bool HeaderLeadsContent(const ChatLine& line)
{
    return !(uint32_t(line.nChannel) == kChatGang && line.nExtra != 0);
}

// The header through the inserter. paragraph is the line's own, into which
// the transport link goes; null when the header leads the content (kept
// apart from it).
void BuildChatLineHeader(CHeaderInserter& header, TiXmlElement* paragraph, const ChatLine& line,
                         const std::string& colour, int32_t iconId, int32_t fontStyle)
{
    HeaderTexts& texts = KeptHeaderTexts();
    // Trimmed however the header ends.
    const struct CTrimOnReturn {
        HeaderTexts& texts;
        ~CTrimOnReturn() { texts.TrimKept(); }
    } trim{texts};
    ChooseHeaderTexts(line, texts);
    std::u16string& prefix = texts.prefix;
    prefix.clear();
    if (!texts.format.empty())
        FormatW(prefix, texts.format.c_str(), texts.first, std::u16string());
    const bool privateWindow = uint32_t(line.nChannel) == kChatPrivateWindow;
    const uint32_t channel = uint32_t(line.nChannel);

    if (!texts.name.empty()) {
        if (!privateWindow)
            header.AddImage(iconId, int32_t(channel));
        if (!prefix.empty()) {
            WideToMultiByte(prefix.c_str(), texts.utf8, true);
            header.AddString(texts.utf8, colour, fontStyle);
        }
        if (!privateWindow)
            header.AddTitleImages(line);
        const std::string& name = texts.nameUtf8;
        WideToMultiByte(texts.name.c_str(), texts.nameUtf8, true);
        header.AddLink(name, privateWindow ? "<" + name + ">" : name, colour, fontStyle, line.nSenderId);
        if (!texts.tail.empty()) {
            texts.wide.assign(u" ").append(texts.tail);
            WideToMultiByte(texts.wide.c_str(), texts.utf8, true);
            header.AddString(texts.utf8, colour, fontStyle);
        }
        return;
    }
    std::u16string& text = texts.wide;
    text.assign(prefix).append(texts.tail);
    if (text.empty())
        return;
    TiXmlElement* messageFirst = paragraph ? paragraph->FirstChildElement() : nullptr;
    if (!privateWindow)
        header.AddImage(iconId, int32_t(channel));
    WideToMultiByte(text.c_str(), texts.utf8, true);
    header.AddString(texts.utf8, colour, fontStyle);
    if (paragraph && !HeaderLeadsContent(line)) {
        // The transport link follows the message's first element, so that it
        // closes the notice it belongs to.
        const TiXmlElement empty("Link");
        TiXmlNode* added = messageFirst ? paragraph->InsertAfterChild(messageFirst, empty)
                                        : paragraph->InsertEndChild(empty);
        if (TiXmlElement* link = added ? added->ToElement() : nullptr)
            CHeaderInserter::FillLink(link, "", ToUtf8(GetHUDString("IDS_CHAT_PVP_HIT_TRANSPORT")), colour,
                                      fontStyle, line.nExtra);
    }
}

// What a line's header is built with: its channel's template (channel 0's
// when it has none) and the colour text of that template's colour style.
struct LineLook {
    const ChannelTemplate* record = nullptr;
    std::string colour;
};

// The line's content in its channel's look (StyleChatContent: the channel's
// font, channel 0's colour where a String has none), and the look its
// header takes. Null when the document has no "Content" or no template
// serves the channel.
// With contentLook given, the content is left as it is and the look goes
// there instead.
TiXmlElement* StyleLineContent(const ChatLine& line, TiXmlDocument& document, LineLook& look,
                               RichStringLook* contentLook = nullptr)
{
    TiXmlElement* content = document.FirstChildElement("Content");
    if (!content)
        return nullptr;
    look.record = ChannelTemplateOrDefault(uint32_t(line.nChannel));
    if (!look.record)
        return nullptr;
    look.colour = ChatColourText(StyleColour(int32_t(look.record->nColorStyleId)));
    if (contentLook) {
        contentLook->colour = GetChannelColor(0);
        contentLook->forceColour = false;
        contentLook->fontStyle = int32_t(look.record->nFontStyle);
    } else {
        StyleChatContent(content, ChatColourText(GetChannelColor(0)).c_str(), int32_t(look.record->nFontStyle));
    }
    return content;
}

} // namespace

std::string ChatColourText(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", colour);
    return text;
}

uint32_t GetChannelColor(uint32_t channel)
{
    const ChannelTemplate* record = ChannelTemplateOrDefault(channel);
    if (!record || !GetHUDRes())
        return 0xFFFFFFFFu;
    const HUDColorStyle* style = GetHUDRes()->GetColorStyle(int32_t(record->nColorStyleId));
    return style ? style->colors[0][0] : 0xFFFFFFFFu;
}

void StyleChatContent(TiXmlElement* element, const RichStringLook& look)
{
    if (!element)
        return;
    const std::string colour = ChatColourText(look.colour);
    if (look.forceColour) {
        // Every String's colour is replaced: none is kept to test for.
        for (TiXmlElement* child = element; child;) {
            if (std::strcmp(child->Value(), "String") == 0)
                child->SetAttribute("color", colour.c_str());
            if (TiXmlElement* inner = child->FirstChildElement()) {
                child = inner;
                continue;
            }
            while (child != element && !child->NextSiblingElement())
                child = child->Parent()->ToElement();
            child = child == element ? nullptr : child->NextSiblingElement();
        }
    }
    StyleChatContent(element, colour.c_str(), look.fontStyle);
}

void StyleChatContent(TiXmlElement* element, const char* colour, int32_t fontStyle)
{
    if (!element)
        return;
    if (std::strcmp(element->Value(), "String") == 0) {
        if (!element->Attribute("color"))
            element->SetAttribute("color", colour);
        element->SetAttribute("fontstyle", fontStyle);
        if (!element->GetText())
            element->SetAttribute("blankchar", 1);
    }
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        StyleChatContent(child, colour, fontStyle);
}

bool ParseChatContent(const std::string& content, TiXmlDocument& document, bool* plainParse)
{
    return ParseMarkup(document, content, plainParse);
}

bool FormatChatLineDocument(const ChatLine& line, TiXmlDocument& document)
{
    return ParseChatContent(line.strContent, document, nullptr) && StyleChatLineDocument(line, document);
}

bool StyleChatLineDocument(const ChatLine& line, TiXmlDocument& document)
{
    LineLook look;
    TiXmlElement* content = StyleLineContent(line, document, look);
    TiXmlElement* paragraph = content ? content->FirstChildElement("Paragraph") : nullptr;
    if (!paragraph)
        return false;
    CHeaderInserter header(paragraph);
    BuildChatLineHeader(header, paragraph, line, look.colour, int32_t(look.record->nBGStyleId),
                        int32_t(look.record->nFontStyle));
    return true;
}

// StyleChatLineContent, with the content's look written into it or, with
// lookApart, given back apart.
static const TiXmlElement* StyleLineForViews(const ChatLine& line, TiXmlDocument& document,
                                             RichStringLook& contentLook, bool& useLook, bool lookApart)
{
    // The header's elements, kept from line to line (chat is formatted on
    // the HUD's one thread); a line whose header has the same shape as the
    // last one's refills them in place.
    static TiXmlElement kept("Paragraph");
    // A long line's room is not kept for the lines after it.
    if (KeepsLongHeaderText(kept))
        kept.Clear();
    useLook = false;
    if (!HeaderLeadsContent(line)) {
        // The header goes into the document; nothing leads it.
        CHeaderInserter::Refill(&kept).Finish();
        return StyleChatLineDocument(line, document) ? &kept : nullptr;
    }
    LineLook look;
    const TiXmlElement* content = StyleLineContent(line, document, look, lookApart ? &contentLook : nullptr);
    useLook = content && lookApart;
    if (!content || !content->FirstChildElement("Paragraph"))
        return nullptr;
    CHeaderInserter header = CHeaderInserter::Refill(&kept);
    BuildChatLineHeader(header, nullptr, line, look.colour, int32_t(look.record->nBGStyleId),
                        int32_t(look.record->nFontStyle));
    header.Finish();
    return &kept;
}

const TiXmlElement* StyleChatLineContent(const ChatLine& line, TiXmlDocument& document)
{
    RichStringLook look;
    bool useLook = false;
    return StyleLineForViews(line, document, look, useLook, false);
}

const TiXmlElement* StyleChatLineContent(const ChatLine& line, TiXmlDocument& document, RichStringLook& look,
                                         bool& useLook)
{
    return StyleLineForViews(line, document, look, useLook, true);
}

int FormatChatLine(const ChatLine& line, std::string& out)
{
    TiXmlDocument document;
    if (!FormatChatLineDocument(line, document))
        return 0;
    out = PrintDocument(document);
    return 1;
}

bool BuildLineMarkup(std::string& out, const ChatLine& line, int32_t colorStyle)
{
    TiXmlDocument document;
    if (!ParseMarkup(document, line.strContent))
        return false;
    TiXmlElement* content = document.FirstChildElement("Content");
    if (!content)
        return false;
    const HUDColorStyle* style = GetHUDRes() ? GetHUDRes()->GetColorStyle(colorStyle) : nullptr;
    const std::string colour = style ? ChatColourText(style->colors[0][0]) : std::string();
    const ChannelTemplate* record = FindChannelTemplate(kChatLoudspeaker);
    if (!record)
        return false;
    const int32_t fontStyle = int32_t(record->nFontStyle);
    StyleChatContent(content, colour.c_str(), fontStyle);
    TiXmlElement* paragraph = content->FirstChildElement("Paragraph");
    if (!paragraph)
        return false;
    CHeaderInserter header(paragraph);
    header.AddTitleImages(line);
    if (!line.strSender.empty())
        header.AddLink(line.strSender, line.strSender, colour, fontStyle, line.nSenderId);
    const std::u16string& say = GetHUDString("IDS_DLG_CHAT_FMT_SAY");
    if (!say.empty())
        header.AddString(ToUtf8(u" " + say), colour, fontStyle);
    out = PrintDocument(document);
    return true;
}

bool FilterPeerContent(std::string& markup)
{
    TiXmlDocument document;
    if (!FilterPeerDocument(markup, document))
        return false;
    markup = PrintDocument(document);
    return true;
}

bool FilterPeerDocument(std::string& markup, TiXmlDocument& document)
{
    // The markup serves as the parse's own buffer, and goes.
    TiXmlElement* content = nullptr;
    if (ParseMarkupInPlace(document, markup))
        content = document.FirstChildElement("Content");
    markup.clear();
    if (!content) {
        document.Clear();
        return false;
    }
    for (TiXmlElement* paragraph = content->FirstChildElement(); paragraph;) {
        TiXmlElement* nextParagraph = paragraph->NextSiblingElement();
        if (std::strcmp(paragraph->Value(), "Paragraph") != 0) {
            content->RemoveChild(paragraph);
            paragraph = nextParagraph;
            continue;
        }
        for (TiXmlElement* element = paragraph->FirstChildElement(); element;) {
            TiXmlElement* next = element->NextSiblingElement();
            const ERichTag tag = RichTagFromName(element->Value());
            if (tag == kRichTagNone || !(kRichEditTags & RichTagBit(tag))) {
                paragraph->RemoveChild(element);
            } else {
                while (TiXmlElement* inner = element->FirstChildElement())
                    element->RemoveChild(inner);
            }
            element = next;
        }
        paragraph = nextParagraph;
    }
    return true;
}

bool ChatDocumentReadsBack(const TiXmlDocument& document)
{
    return ReadsBackAsPrinted(document);
}

std::string PrintChatDocument(const TiXmlDocument& document)
{
    return PrintDocument(document);
}

void ReplaceColorCodes(std::string& markup, uint32_t colour)
{
    const std::string text = ChatColourText(colour);
    size_t at = markup.find("0x");
    while (at != std::string::npos && markup.size() - at >= text.size()) {
        markup.replace(at, text.size(), text);
        at = markup.find("0x", at + text.size());
    }
}

void FormatCharInfo(std::string& out, const uint8_t* record, size_t size)
{
    out.clear();
    if (!record || size < kCharInfoRecordSize)
        return;
    auto readText = [record](size_t offset, size_t length) {
        const char* text = reinterpret_cast<const char*>(record + offset);
        return std::string(text, strnlen(text, length));
    };
    auto readInt = [record](size_t offset) {
        int32_t value;
        std::memcpy(&value, record + offset, 4);
        return value;
    };
    const std::u16string& none = GetHUDString("IDS_NULL");
    const std::u16string name = FromUtf8(readText(0, 36));
    std::u16string gang = FromUtf8(readText(48, 36));
    if (gang.empty())
        gang = none;
    // The second name uses at most 37 of its 40 bytes.
    std::u16string second = FromUtf8(readText(84, 37));
    if (second.empty())
        second = none;
    std::u16string mapName;
    if (g_pDataTemplate)
        if (const MapData* map = g_pDataTemplate->GetMapData(uint32_t(readInt(124))))
            MultiByteToWide(std::string(map->szName, strnlen(map->szName, sizeof(map->szName))).c_str(), mapName,
                            false);
    std::u16string serverName;
    if (DlgServerList* servers = DlgServerList::GetInstance()) {
        ServerInfo server;
        if (servers->GetSelectedServer(server))
            serverName = server.name;
    }
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_CHAT_CHARINFO_FMT").c_str(), name, readInt(40),
            GetProfessionName(readInt(44)), gang, second, mapName, serverName, readInt(128));
    EscapeRichText(text);
    const ChannelTemplate* system = FindChannelTemplate(kChatSystem);
    if (!system)
        return;
    std::string element;
    WriteRichString(element, 0, ToUtf8(text).c_str(), StyleColour(int32_t(system->nColorStyleId)),
                    int32_t(system->nFontStyle));
    out = GetRichMarkupOpen(3) + element + GetRichMarkupClose(3);
}

void ExpandCoinTokens(std::string& text)
{
    static const char kToken[] = "#coin:";
    const size_t at = text.find(kToken);
    if (at == std::string::npos)
        return;
    const size_t digits = at + sizeof(kToken) - 1;
    size_t end = text.find('#', digits);
    if (end == std::string::npos)
        end = text.size();
    int64_t amount = 0;
    for (size_t i = digits; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int64_t digit = text[i] - '0';
        if (amount > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            amount = std::numeric_limits<int64_t>::max();
            break;
        }
        amount = amount * 10 + digit;
    }
    std::string money;
    WideToMultiByte(FormatMoney(amount, false, 0).c_str(), money, false);
    text.replace(at, end < text.size() ? end + 1 - at : end - at, money);
}

bool ReadChatLine(ChatLine& line, IMessageReader* reader)
{
    line = ChatLine();
    if (!reader)
        return false;
    auto bitsLeft = [reader] { return reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0u; };
    if (bitsLeft() < 96)
        return false;
    line.nChannel = int32_t(reader->ReadBits(32));
    line.nSenderId = int32_t(reader->ReadBits(32));
    // The size is the sender's word: never more than the message holds.
    const uint32_t size = std::min(reader->ReadBits(32), bitsLeft() / 8);
    std::vector<char> buffer(size_t(size) + 1, 0);
    auto readText = [&](std::string& out) {
        reader->ReadString(buffer.data(), std::max<uint32_t>(size, 1));
        out.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    };
    readText(line.strContent);
    if (bitsLeft() < 128)
        return false;
    uint32_t values[4];
    for (uint32_t& value : values)
        value = reader->ReadBits(32);
    line.nExtra = int32_t(values[0]);
    line.nPost = int32_t(values[1]);
    line.nTitleA = int32_t(values[2]);
    line.nTitleB = int32_t(values[3]);
    readText(line.strSender);
    readText(line.strTarget);
    line.nRelayed = 0;
    return true;
}
