// Chat line formatting: the header each channel gets, the content's look,
// other players' markup, colour codes, the character-information line, the
// coin token and the chat line message reader.
#include "ChatTestSupport.h"

#include <tinyxml.h>

#include "GuiTextFormats.h"
#include "KyvFormat.h"
#include "XmlText.h"
#include "iltmessage.h"

namespace {

using chattest::ChatTest;
using chattest::Document;
using chattest::Line;
using chattest::Said;

// Sender id given to nearly every test line. It comes back as customdata="5" on the name link, so
// the expected strings below depend on this value.
constexpr int32_t kAnn = 5;

// The first paragraph, one entry per element: tag, attributes in order and
// text.
std::vector<std::string> Summary(const std::string& markup)
{
    // The parse result is not checked. Markup without a Content or Paragraph ends as a null
    // pointer and an empty vector, so a comparison fails with a readable difference instead of a
    // crash.
    TiXmlDocument document;
    document.Parse(markup.c_str());
    std::vector<std::string> out;
    const TiXmlElement* content = document.FirstChildElement("Content");
    const TiXmlElement* paragraph = content ? content->FirstChildElement("Paragraph") : nullptr;
    // Only child elements are visited. Text or comments lying directly in the paragraph, and any
    // second paragraph, do not show up, so tests that care about those search the markup itself.
    for (const TiXmlElement* e = paragraph ? paragraph->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        std::string entry = e->Value();
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            entry += std::string(" ") + a->Name() + "=" + a->Value();
        // GetText gives the text only when the first child is a text node. An element such as a
        // String with color 0xff123456 and text a becomes "String color=0xff123456 'a'"; one
        // without text ends after its attributes, with no quotes.
        if (e->GetText())
            entry += std::string(" '") + e->GetText() + "'";
        out.push_back(entry);
    }
    return out;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

// Builds the expected text from the same HUD string the formatter uses, so the tests do not depend
// on its wording. The second format argument is always empty; with the default, the first is too.
std::string Formatted(const char* key, const std::u16string& argument = u"")
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), argument, std::u16string());
    return Utf8(text);
}

// The tests add, erase and clear rows in m_ChatData and do not put them back, so each one counts
// on the base fixture to start it with its own rows.
class ChatLineFormatTest : public ChatTest {};

// The team line of the issue, byte for byte.
TEST_F(ChatLineFormatTest, ATeamLineGetsIconPrefixNameLinkAndSay)
{
    std::string out;
    ASSERT_EQ(FormatChatLine(Line(kChatTeam, "Ann", kAnn, Said("hi")), out), 1);
    // The header parts, from the prefix to the say text, are red, while a message string that
    // names no colour of its own gets white.
    const std::string red = "0xffff0000", white = "0xffffffff";
    // Indentation, attribute order and the space before the closing slash are all part of the
    // comparison. The image's customdata is the channel number and the link's is the sender id.
    // The say string starts with a space that separates it from the name.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                 "<Content>\n"
                                 "    <Paragraph>\n"
                                 "        <Image id=\"908\" customdata=\"8\" />\n"
                                 "        <String color=\"" + red + "\" fontstyle=\"10001\">" +
                                 Formatted("IDS_DLG_CHAT_FMT_2") +
                                 "</String>\n"
                                 "        <Link id=\"Ann\" color=\"" + red +
                                 "\" fontstyle=\"10001\" customdata=\"5\">Ann</Link>\n"
                                 "        <String color=\"" + red + "\" fontstyle=\"10001\"> " +
                                 Utf8(GetHUDString("IDS_DLG_CHAT_FMT_SAY")) +
                                 "</String>\n"
                                 "        <String color=\"" + white + "\" fontstyle=\"10001\">hi</String>\n"
                                 "    </Paragraph>\n"
                                 "</Content>\n";
    EXPECT_EQ(out, expected);
}

TEST_F(ChatLineFormatTest, HeadersByChannel)
{
    // Image id 916 is what the gang cases expect in front. Both remaining numbers are 10001, and
    // the header and message strings of these cases carry that same fontstyle.
    m_ChatData.AddChannel(kChatGang, 916, 10001, 10001);
    m_ChatData.AddChannel(kChatPrivateWindow, 956, 10001, 10001);
    // Title number 3 is shown as image 7003 and 4 as 7004. No row is made for 99, which the
    // unknown title case relies on.
    m_ChatData.AddTitle(3, 7003);
    m_ChatData.AddTitle(4, 7004);
    const std::string red = "color=0xffff0000 fontstyle=10001";
    // The blank after the opening quote belongs to the text: the formatter puts it between the
    // name link and the say string.
    const std::string say = " ' " + Utf8(GetHUDString("IDS_DLG_CHAT_FMT_SAY")) + "'";
    struct Case {
        const char* what;
        ChatLine line;
        std::vector<std::string> expected;
    };
    // A post of 100 turns a gang line into a notice: it takes the gang notice format and has no
    // say string between the name and the message.
    ChatLine gangNotice = Line(kChatGang, "Ann", kAnn, Said("x"));
    gangNotice.nPost = 100;
    ChatLine titled = Line(kChatTeam, "Ann", kAnn, Said("x"));
    titled.nTitleA = 3;
    titled.nTitleB = 4;
    // Copied after both titles are set, so only title A changes. Title B keeps its image, which
    // shows that a missing row drops one title and not both.
    ChatLine unknownTitle = titled;
    unknownTitle.nTitleA = 99;
    // With no sender name there is no name link in the header. The extra value 41 becomes the
    // customdata of a link placed after the message, and that link's id is empty.
    ChatLine transport = Line(kChatGang, "", 0, Said("x"));
    transport.nPost = 100;
    transport.nExtra = 41;
    const std::string message = "String color=0xffffffff fontstyle=10001 'x'";
    // Buffer that FormatTimeHMS needs. The private window header is expected to show time 0 in
    // front of the say string.
    std::u16string clock;
    // The expected lists are built here from HUD strings and compared element by element in order,
    // so a part that moves, such as title A before title B, fails just like a missing one.
    const Case cases[] = {
        {"gang notice: no tail",
         gangNotice,
         {"Image id=916 customdata=16", "String " + red + " '" + Formatted("IDS_DLG_CHAT_GANG_NOTICE_FMT") + "'",
          "Link id=Ann " + red + " customdata=5 'Ann'", message}},
        {"private window: bracketed name, no icon (the prefix format gives an empty text)",
         Line(kChatPrivateWindow, "Ann", kAnn, Said("x")),
         {"Link id=Ann " + red + " customdata=5 '<Ann>'",
          "String " + red + " ' " + Utf8(FormatTimeHMS(clock, 0)) + " " +
              Utf8(GetHUDString("IDS_DLG_CHAT_FMT_SAY")) + "'",
          message}},
        {"titles: B before A",
         titled,
         {"Image id=908 customdata=8", "String " + red + " '" + Formatted("IDS_DLG_CHAT_FMT_2") + "'",
          "Image id=7004 customdata=0", "Image id=7003 customdata=0", "Link id=Ann " + red + " customdata=5 'Ann'",
          "String " + red + say, "String color=0xffffffff fontstyle=10001 'x'"}},
        {"a title without its row is left out",
         unknownTitle,
         {"Image id=908 customdata=8", "String " + red + " '" + Formatted("IDS_DLG_CHAT_FMT_2") + "'",
          "Image id=7004 customdata=0", "Link id=Ann " + red + " customdata=5 'Ann'", "String " + red + say,
          "String color=0xffffffff fontstyle=10001 'x'"}},
        {"channel 2048: unknown format, no name link (channel 0's look)",
         Line(kChatChannel2048, "Ann", kAnn, Said("x")),
         {"Image id=900 customdata=2048",
          "String color=0xffffffff fontstyle=10000 '" + Formatted("IDS_DLG_CHAT_FMT_UNKNOWN") +
              Utf8(GetHUDString("IDS_DLG_CHAT_FMT_SAY")) + "'",
          "String color=0xffffffff fontstyle=10000 'x'"}},
        {"nameless gang notice: the transport link follows the message",
         transport,
         {"Image id=916 customdata=16", "String " + red + " '" + Formatted("IDS_DLG_CHAT_GANG_NOTICE_FMT") + "'",
          message, "Link id= " + red + " customdata=41 '" + Utf8(GetHUDString("IDS_CHAT_PVP_HIT_TRANSPORT")) + "'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        // Must be an ASSERT: out is empty when the formatter refuses, and comparing it would only
        // add a confusing second failure. The trace names the case that stopped the loop.
        ASSERT_EQ(FormatChatLine(c.line, out), 1);
        EXPECT_EQ(Summary(out), c.expected);
    }
}

TEST_F(ChatLineFormatTest, TheMessageTakesTheChannelsFontAndKeepsItsColours)
{
    std::string out;
    // Three kinds of child: a string with its own colour and font, an empty string with neither,
    // and an element that is not a string.
    const std::string content =
        Document("<Paragraph><String color=\"0xff123456\" fontstyle=\"3\">a</String><String/><Item/></Paragraph>");
    ASSERT_EQ(FormatChatLine(Line(kChatTeam, "", 0, content), out), 1);
    const std::vector<std::string> summary = Summary(out);
    // The header comes first and its length is not what is tested, so the checks count from the
    // end. Without this guard, size() - 3 on a shorter list would wrap around to a huge index.
    ASSERT_GE(summary.size(), 3u);
    // The string's own colour 0xff123456 stays, but its fontstyle 3 is replaced by the channel's
    // 10001.
    EXPECT_EQ(summary[summary.size() - 3], "String color=0xff123456 fontstyle=10001 'a'");
    // An empty string is filled in with the default white and the channel's font, and is marked
    // with blankchar=1. The Item after it gets no attributes at all.
    EXPECT_EQ(summary[summary.size() - 2], "String color=0xffffffff fontstyle=10001 blankchar=1");
    EXPECT_EQ(summary.back(), "Item");
}

TEST_F(ChatLineFormatTest, UnusableContentGivesNothing)
{
    const struct {
        const char* what;
        std::string content;
    } cases[] = {{"not XML", "<Content><Paragraph>"},
                 {"no Content", "<Other><Paragraph/></Other>"},
                 {"no Paragraph", Document("<Other/>")},
                 {"empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker value: it must survive the call, because a refused line leaves the caller's
        // string untouched instead of emptying it.
        std::string out = "kept";
        EXPECT_EQ(FormatChatLine(Line(kChatTeam, "Ann", kAnn, c.content), out), 0);
        EXPECT_EQ(out, "kept");
    }
    // A hundred paragraphs opened inside each other and not closed must also be answered with 0.
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<Paragraph>";
    std::string out;
    EXPECT_EQ(FormatChatLine(Line(kChatTeam, "Ann", kAnn, Document(deep)), out), 0);
    // Neither the channel nor channel 0 has a row.
    m_ChatData.m_Channels.clear();
    // The content is good here, so only the missing rows can cause the 0. With a row for channel 0
    // the line would still be formatted, as the channel 2048 case shows.
    EXPECT_EQ(FormatChatLine(Line(kChatTeam, "Ann", kAnn, Said("x")), out), 0);
}

TEST_F(ChatLineFormatTest, PeersKeepOnlyStringsFacesAndItems)
{
    // The link inside the string goes while the string's own text a stays. The link, sprite, image
    // and unknown element beside it go whole, and so does the Other element next to the paragraph,
    // together with the String in it.
    std::string content = Document(
        "<Paragraph><String>a<Link id=\"x\">in</Link></String><Link id=\"\" customdata=\"9\">go</Link>"
        "<Sprite src=\"HUD\\x.spr\"/><ChatFace id=\"3\"/><Image id=\"1\"/><Item/><Unknown/></Paragraph>"
        "<Other><String>b</String></Other>");
    ASSERT_TRUE(FilterPeerContent(content));
    EXPECT_EQ(Summary(content), (std::vector<std::string>{"String 'a'", "ChatFace id=3", "Item"}));
    // Summary looks only at the first paragraph, so the removal of Other has to be checked on the
    // markup.
    EXPECT_EQ(content.find("Other"), std::string::npos);
    std::string broken = "<Content><Paragraph>";
    // On failure the filter empties the string it was given, so a caller that goes on with it has
    // no unfiltered text to show.
    EXPECT_FALSE(FilterPeerContent(broken));
    EXPECT_TRUE(broken.empty());
}

TEST_F(ChatLineFormatTest, HostileContentNeverGivesALineThatDoesNotParse)
{
    // Error() has to be asked first: TinyXML keeps the nodes it read before an error, so a Content
    // element alone does not prove that the markup parses.
    auto parses = [](const std::string& markup) {
        TiXmlDocument document;
        document.Parse(markup.c_str());
        const TiXmlElement* content = document.Error() ? nullptr : document.FirstChildElement("Content");
        return content && content->FirstChildElement("Paragraph");
    };
    // The byte c7 opens a two-byte UTF-8 sequence, so a reader that steps by whole characters
    // takes the quote or bracket after it as the second byte and misses the end of the value. The
    // byte f3 does the same to the closing bracket of the last case, where the filter leaves a
    // question mark: 0xff00ff00 followed by ?.
    const struct {
        const char* what;
        std::string content;
        std::vector<std::string> kept; // what the filter leaves; none when it refuses
    } cases[] = {
        {"a declaration with a broken byte, before the content",
         "<?xml version=\"1.0\xc7\" encoding=\"UTF-8\"?><Content><Paragraph><-tring color=\"0xff0\"/>"
         "<Item type=\"1\"/></Paragraph></Content>",
         {"Item type=1"}},
        {"a declaration inside a string", Document("<Paragraph><String><?xml version=\"1.0\"?>a</String></Paragraph>"),
         {"String 'a'"}},
        {"a broken declaration inside a string: the broken byte is a '?', the declaration goes",
         Document("<Paragraph><String><?xml version=\"1.0\xc7\"?>a</String></Paragraph>"), {"String 'a'"}},
        {"a processing instruction in the paragraph",
         Document("<Paragraph><?style x=\"\xc7\"?><String>b</String></Paragraph>"), {"String 'b'"}},
        {"a comment with a broken byte", "<!--\xc7--><Content><Paragraph><!--\xc7--><Item/></Paragraph></Content>",
         {"Item"}},
        {"a doctype", "<!DOCTYPE x [\xc7]><Content><Paragraph><String>c</String></Paragraph></Content>",
         {"String 'c'"}},
        {"an unquoted value ending in a UTF-8 lead byte without its continuation",
         "<Content><Paragraph><String color= 0xff00ff00\xf3>hi</String><Item type=\"1\"/></Paragraph></Content>",
         {"String color=0xff00ff00? 'hi'", "Item type=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        // Even unfiltered the formatter prints no directive back.
        if (FormatChatLine(Line(kChatTeam, "Ann", kAnn, c.content), out)) {
            // The formatter may refuse unfiltered content, which is why there is no ASSERT around
            // the call. If it does print a line, that line has to parse.
            EXPECT_TRUE(parses(out)) << out;
        }
        std::string filtered = c.content;
        if (c.kept.empty()) {
            EXPECT_FALSE(FilterPeerContent(filtered));
            EXPECT_TRUE(filtered.empty());
            continue;
        }
        ASSERT_TRUE(FilterPeerContent(filtered));
        EXPECT_TRUE(parses(filtered)) << filtered;
        // The broken bytes were all in the directives: none is left.
        EXPECT_EQ(filtered.find('\xc7'), std::string::npos) << filtered;
        // Comments and doctypes both begin with these two characters, so one search covers them.
        EXPECT_EQ(filtered.find("<!"), std::string::npos) << filtered;
        EXPECT_EQ(Summary(filtered), c.kept);
        // Once filtered, refusal is no longer allowed: whatever the filter accepts, the formatter
        // must turn into a line.
        ASSERT_EQ(FormatChatLine(Line(kChatTeam, "Ann", kAnn, filtered), out), 1);
        EXPECT_TRUE(parses(out)) << out;
    }
}

// Where the views' parse of a content is marked plain, a plain XML parse of
// the same text (a bubble's) gives the same content, byte for byte as
// printed; where the views' reader mends a lead byte or strips a comment the
// two differ, and it is not marked. Other players' lines, filtered, always
// are plain.
TEST_F(ChatLineFormatTest, WhereTheViewsParseIsPlainAPlainParseGivesTheSameContent)
{
    // Prints only the Content element, so a declaration or doctype in front of it does not count
    // as a difference between two parses.
    auto printedContent = [](const TiXmlDocument& document) {
        const TiXmlElement* content = document.FirstChildElement("Content");
        if (!content)
            return std::string("(none)");
        TiXmlPrinter printer;
        content->Accept(&printer);
        return std::string(printer.CStr());
    };
    // Adds no declaration, unlike Document, so a case can put its own in front. The last case uses
    // Document after a declaration precisely to get two of them.
    auto inContent = [](const std::string& paragraphs) { return "<Content>" + paragraphs + "</Content>"; };
    // The two flags are separate because the mark is cautious: plain promises the same content,
    // but content that is not plain may still be the same, as with the doctype.
    const struct {
        const char* what;
        std::string content;
        bool plain;
        bool same; // whether the two parses give the same content
    } cases[] = {
        {"strings, a face and an item",
         inContent("<Paragraph><String>hi</String><ChatFace id=\"3\"/><Item/></Paragraph>"), true, true},
        {"entities and sound UTF-8", inContent("<Paragraph><String>&lt;b&gt; &amp; caf\xc3\xa9</String></Paragraph>"),
         true, true},
        {"a leading declaration of another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + inContent("<Paragraph><String>a</String></Paragraph>"),
         true, true},
        {"a comment before a string's text", inContent("<Paragraph><String><!--x-->hi</String></Paragraph>"), false,
         false},
        {"a lead byte without its continuation before a quote",
         inContent("<Paragraph><String color=\"0xff00ff00\xe0\">hi</String><Item type=\"1\"/></Paragraph>"), false,
         false},
        // Stripped where no reader looks: the same, not marked all the same.
        {"a doctype", "<!DOCTYPE x>" + inContent("<Paragraph><String>c</String></Paragraph>"), false, true},
        {"a second declaration", "<?xml version=\"1.0\"?>" + Document("<Paragraph><String>d</String></Paragraph>"),
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument views;
        // Starts as the opposite of the expected value, so the check passes only if
        // ParseChatContent really sets it.
        bool plain = !c.plain;
        ASSERT_TRUE(ParseChatContent(c.content, views, &plain));
        EXPECT_EQ(plain, c.plain);
        // The bubble's reading: the encoding is given as UTF-8, also for the case whose
        // declaration names ISO-8859-1.
        TiXmlDocument bubble;
        ParseXmlText(bubble, c.content, TIXML_ENCODING_UTF8);
        // Compares the outcome with the flag, so a case marked as different fails when the two
        // parses agree, just as the reverse does.
        EXPECT_EQ(printedContent(views) == printedContent(bubble), c.same)
            << printedContent(views) << "\n" << printedContent(bubble);
        // The same content from another player comes filtered: plain.
        std::string filtered = c.content;
        ASSERT_TRUE(FilterPeerContent(filtered));
        TiXmlDocument again;
        ASSERT_TRUE(ParseChatContent(filtered, again, &plain));
        EXPECT_TRUE(plain) << filtered;
    }
}

// Node by node: kind, value, CDATA, attributes in order, children.
bool SameTree(const TiXmlNode& a, const TiXmlNode& b)
{
    // Comes first because the code below relies on it: once the types match, ToText and ToElement
    // on b cannot be null where they are not null on a.
    if (a.Type() != b.Type() || a.ValueStr() != b.ValueStr())
        return false;
    if (a.ToText() && a.ToText()->CDATA() != b.ToText()->CDATA())
        return false;
    if (const TiXmlElement* ea = a.ToElement()) {
        const TiXmlAttribute* x = ea->FirstAttribute();
        const TiXmlAttribute* y = b.ToElement()->FirstAttribute();
        // Walks both attribute lists in step, so the same attributes in another order count as
        // different. If one list is longer, its pointer is still set after the loop and the check
        // below fails.
        for (; x && y; x = x->Next(), y = y->Next())
            if (x->NameTStr() != y->NameTStr() || x->ValueStr() != y->ValueStr())
                return false;
        if (x || y)
            return false;
    }
    const TiXmlNode* x = a.FirstChild();
    const TiXmlNode* y = b.FirstChild();
    // Children are compared pairwise by recursion, and the final return demands that both lists
    // end together. Two neighbouring text nodes therefore differ from one node holding the joined
    // text.
    for (; x && y; x = x->NextSibling(), y = y->NextSibling())
        if (!SameTree(*x, *y))
            return false;
    return !x && !y;
}

// Where a filtered document is said to read back from its printed
// markup, the views' parse of that markup gives the same document, node for
// node, and marks it plain; the cases it refuses would not read back. The
// flags are the HUD's (blanks kept as written); with white space condensed
// a document said to read back does all the same.
TEST_F(ChatLineFormatTest, AFilteredDocumentThatReadsBackIsTheViewsParseOfItsPrintedMarkup)
{
    auto paragraph = [](const std::string& inside) { return Document("<Paragraph>" + inside + "</Paragraph>"); };
    // The joined text cases show what does not read back: when the comment between a and b is
    // dropped, two text nodes stay side by side, print as ab, and come back as a single node.
    const struct {
        const char* what;
        std::string content;
        bool readsBack;
        // Only looked at for refused cases. False means the refusal is cautious, so the trees are
        // not required to differ.
        bool differs = true; // refused: the views' parse differs
    } cases[] = {
        {"a line of the chat box", paragraph("<String>Line 12 of the market chatter</String>"), true},
        {"strings, faces and items with attributes",
         paragraph("<String color=\"0xff00ff00\" fontstyle=\"3\">a b</String><ChatFace id=\"3\"/>"
                   "<Item type=\"1\" data=\"x 'y' &quot;z&quot;\"/><String/>"),
         true},
        {"entities, quotes, control characters and UTF-8",
         paragraph("<String>&lt;b&gt; &amp; &quot;q&quot; &apos;a&apos; t&#x09;ab&#x0A;nl caf\xc3\xa9 &#x10FFFF;</String>"),
         true},
        {"white space as written", paragraph("<String>  spaced \n\t out  </String>"), true},
        {"an attribute keeping its white space and a new line", paragraph("<String color=\" a\n b \">c</String>"),
         true},
        {"stray continuation bytes and high bytes", paragraph("<String>a\x80\xbf b\xf5\xff</String>"), true},
        {"two paragraphs and a leading comment",
         "<!--c-->" + paragraph("<String>one</String>") + "<Paragraph><String>two</String></Paragraph>", true},
        {"spaces from references at the ends", paragraph("<String>&#x20;a&#x20;</String>"), true},
        {"a space from a reference only", paragraph("<String>&#x20;</String>"), true},
        {"a byte-order mark first", paragraph("<String>&#xFEFF;a</String>"), true},
        {"a CDATA section alone", paragraph("<String><![CDATA[ <b>  c ]]></String>"), true},
        {"a CDATA section beside a text", paragraph("<String>a<![CDATA[ <b>  c ]]></String>"), false},
        // Refused as printers that copy "&#x" as it is would not read it
        // back; this one encodes its '&'.
        {"a character reference as text", paragraph("<String>&amp;#x41;</String>"), false, false},
        {"a character reference in an attribute", paragraph("<String color=\"&amp;#x41;\">a</String>"), false,
         false},
        {"texts joined where a comment was", paragraph("<String>a<!--c-->b</String>"), false},
        {"texts joined where a link was", paragraph("<String>a<Link id=\"x\">in</Link>b</String>"), false},
        {"a text in the paragraph beside an element", paragraph("x<String>a</String>"), false},
    };
    for (const bool condensed : {false, true}) {
        // This is a static TinyXML setting that applies to every parse in the process, so it
        // covers the filter, the views' parse and the one-step filter alike.
        TiXmlBase::SetCondenseWhiteSpace(condensed);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (condensed ? ", condensed" : ""));
            std::string markup = c.content;
            TiXmlDocument filtered;
            ASSERT_TRUE(FilterPeerDocument(markup, filtered));
            // The text is used up by the call and the result lives in the document, so markup is
            // free to take the printed form next.
            EXPECT_TRUE(markup.empty());
            markup = PrintChatDocument(filtered);
            const bool readsBack = ChatDocumentReadsBack(filtered);
            // The table's answers hold only for blanks kept as written. With condensing on, a text
            // with inner blanks may not read back, so there only the promise itself is checked
            // further down.
            if (!condensed) {
                EXPECT_EQ(readsBack, c.readsBack) << markup;
            }
            TiXmlDocument views;
            bool plain = false;
            ASSERT_TRUE(ParseChatContent(markup, views, &plain));
            // Holds for the refused cases too: filtered markup is plain to parse even when it does
            // not rebuild the same tree.
            EXPECT_TRUE(plain);
            if (readsBack) {
                EXPECT_TRUE(SameTree(filtered, views)) << markup;
            } else if (!condensed && c.differs) {
                EXPECT_FALSE(SameTree(filtered, views)) << markup;
            }
            // The one-step filter prints the same markup.
            std::string printed = c.content;
            ASSERT_TRUE(FilterPeerContent(printed));
            EXPECT_EQ(printed, markup);
        }
    }
    // Puts back the setting the HUD uses, since the loop ended with condensing on and later tests
    // in the process would inherit it.
    TiXmlBase::SetCondenseWhiteSpace(false);
}

TEST_F(ChatLineFormatTest, ColourCodesAreReplacedWhereTenCharactersRemain)
{
    // A code is 0x plus whatever eight characters follow, hex digits or not: 0x0x0x0x0x is ten
    // characters and is replaced once, as a whole. In "short 0x1234567" only nine remain, so it
    // stays. The new code also begins with 0x, so the search has to go on behind it.
    const struct {
        std::string in, out;
    } cases[] = {
        {"<String color=\"0xffffffff\">x</String>", "<String color=\"0xff00ff00\">x</String>"},
        {"text 0x12345678 and 0xabcdefab", "text 0xff00ff00 and 0xff00ff00"},
        {"short 0x1234567", "short 0x1234567"},
        {"0x12345678", "0xff00ff00"},
        {"0x0x0x0x0x", "0xff00ff00"},
        {"no code", "no code"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        // The colour is written as eight lower-case hex digits, ten characters with the 0x, so the
        // length of the text does not change.
        ReplaceColorCodes(text, 0xFF00FF00u);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(ChatLineFormatTest, TheCoinTokenBecomesMoney)
{
    // Takes the expected amounts from FormatMoney itself, so the table tests how the token is
    // found and read. The wording of an amount is checked separately at the end.
    auto money = [](int64_t amount) {
        std::string text;
        WideToMultiByte(FormatMoney(amount, false, 0).c_str(), text, false);
        return text;
    };
    // A token runs to the next # or to the end of the text. Only the first one in a text is
    // replaced, so #coin:2# stays as written. A number too large for 64 bits becomes INT64_MAX,
    // and a token without digits counts as 0.
    const struct {
        std::string in, out;
    } cases[] = {
        {"won #coin:12345# today", "won " + money(12345) + " today"},
        {"#coin:5", money(5)},
        {"#coin:1#, #coin:2#", money(1) + ", #coin:2#"},
        {"#coin:99999999999999999999999#!", money(INT64_MAX) + "!"},
        {"#coin:#", money(0)},
        {"no token", "no token"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        ExpandCoinTokens(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    // 1 ding, 23 liang, 45 wen.
    std::u16string ding, liang, wen;
    // 12345 splits into 1 x 10000, 23 x 100 and 45. The three parts are formatted one by one and
    // joined without a separator.
    FormatW(ding, GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_DING").c_str(), 1);
    FormatW(liang, GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_LIANG").c_str(), 23);
    FormatW(wen, GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_WEN").c_str(), 45);
    EXPECT_EQ(money(12345), Utf8(ding + liang + wen));
}

TEST_F(ChatLineFormatTest, CharacterInformationIsAnEscapedSystemLine)
{
    // Clears the whole row before the name is copied in, so no other field holds leftover bytes.
    std::memset(static_cast<void*>(&m_ChatData.m_Maps[12]), 0, sizeof(MapData));
    std::strcpy(m_ChatData.m_Maps[12].szName, "Harbour");
    // As filled in below, the record holds a name at byte 0, the level at 40, a second name at 84,
    // the map at 124 and a last number at 128. Everything not written stays zero, which is why
    // profession 0 is expected.
    uint8_t record[kCharInfoRecordSize] = {};
    std::strcpy(reinterpret_cast<char*>(record), "A<n>");
    const int32_t level = 42, map = 12, last = 7;
    std::memcpy(record + 40, &level, 4);
    std::memcpy(record + 124, &map, 4);
    std::memcpy(record + 128, &last, 4);
    // The second name's last three bytes are not used.
    std::memset(record + 84, 'z', 40);
    std::string out;
    FormatCharInfo(out, record, sizeof(record));
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_CHAT_CHARINFO_FMT").c_str(), std::u16string(u"A<n>"), level,
            GetProfessionName(0), GetHUDString("IDS_NULL"), std::u16string(37, u'z'), std::u16string(u"Harbour"),
            std::u16string(), last);
    // Escaping comes after formatting, so the brackets of the name A<n> are turned into entities
    // and cannot open an element in the line. Done before WriteRichString, it matches the single
    // level of escaping expected in out.
    EscapeRichText(text);
    std::string element;
    WriteRichString(element, 0, Utf8(text).c_str(), 0xFFFFFFFFu, 10003);
    EXPECT_EQ(out, GetRichMarkupOpen(3) + element + GetRichMarkupClose(3));
    EXPECT_NE(out.find("A&lt;n&gt;"), std::string::npos);

    // One byte short is refused before anything is shown, and out, which still holds the previous
    // line, has to be emptied.
    FormatCharInfo(out, record, kCharInfoRecordSize - 1);
    EXPECT_TRUE(out.empty());
    // The record is complete again, so only the missing system channel row can leave the line
    // empty.
    m_ChatData.m_Channels.erase(kChatSystem);
    FormatCharInfo(out, record, sizeof(record));
    EXPECT_TRUE(out.empty());
}

// {channel, sender id, n, content, extra, post, title A, title B, sender,
// target}: the size is bounded by what the message holds.
TEST_F(ChatLineFormatTest, ReadChatLineReadsEachFieldWithinTheMessage)
{
    // Writes one message in the field order given above and reads it back. The size is passed
    // separately from the real text, so it can be too small or far too large, and full decides
    // whether the fields after the content exist.
    auto read = [this](uint32_t size, bool full, ChatLine& line) {
        IMessageWriter* writer = nullptr;
        m_pBed->Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(8, 32);
        writer->WriteBits(kAnn, 32);
        writer->WriteBits(size, 32);
        writer->WriteString("<Content/>");
        if (full) {
            for (uint32_t v : {11u, 12u, 13u, 14u})
                writer->WriteBits(v, 32);
            writer->WriteString("Ann");
            writer->WriteString("Bob");
        }
        // The reader and the writer are each held with one AddRef and let go with one Release,
        // after the line has been read.
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        const bool ok = ReadChatLine(line, reader);
        reader->Release();
        writer->Release();
        return ok;
    };
    ChatLine line;
    // 11 is the ten characters of the content plus the terminator, so it fits exactly.
    ASSERT_TRUE(read(11, true, line));
    EXPECT_EQ(line.nChannel, 8);
    EXPECT_EQ(line.nSenderId, kAnn);
    EXPECT_EQ(line.strContent, "<Content/>");
    EXPECT_EQ(line.nExtra, 11);
    EXPECT_EQ(line.nPost, 12);
    EXPECT_EQ(line.nTitleA, 13);
    EXPECT_EQ(line.nTitleB, 14);
    EXPECT_EQ(line.strSender, "Ann");
    EXPECT_EQ(line.strTarget, "Bob");
    EXPECT_EQ(line.nRelayed, 0);
    // A size of 4 keeps three bytes of each text.
    ASSERT_TRUE(read(4, true, line));
    EXPECT_EQ(line.strContent, "<Co");
    // Ann just fits in three bytes. Reading it correctly after the shortened content also shows
    // that the rest of a cut text is skipped and the following fields stay in step.
    EXPECT_EQ(line.strSender, "Ann");
    // A size far beyond the message, and a message that ends early.
    EXPECT_TRUE(read(0xFFFFFFFFu, true, line));
    EXPECT_EQ(line.strContent, "<Content/>");
    // The same huge size as before, so the failure comes from the fields missing after the content
    // and not from the size.
    EXPECT_FALSE(read(0xFFFFFFFFu, false, line));
    EXPECT_FALSE(ReadChatLine(line, nullptr));
}

TEST_F(ChatLineFormatTest, LoudspeakerMarkupPutsTitlesNameAndSayInFront)
{
    m_ChatData.AddTitle(3, 7003);
    m_ChatData.AddTitle(4, 7004);
    ChatLine line = Line(kChatLoudspeaker, "Ann", kAnn, Said("x"));
    line.nTitleA = 3;
    line.nTitleB = 4;
    std::string out;
    // Unlike FormatChatLine, there is no channel image and no prefix string in front, and the
    // message is red like the header. The 10001 passed in does not appear: the link and the
    // strings carry 10002. Title B again comes before title A.
    ASSERT_TRUE(BuildLineMarkup(out, line, 10001));
    const std::string red = "color=0xffff0000 fontstyle=10002";
    EXPECT_EQ(Summary(out), (std::vector<std::string>{
                                "Image id=7004 customdata=0", "Image id=7003 customdata=0",
                                "Link id=Ann " + red + " customdata=5 'Ann'",
                                "String " + red + " ' " + Utf8(GetHUDString("IDS_DLG_CHAT_FMT_SAY")) + "'",
                                "String " + red + " 'x'"}));
    EXPECT_FALSE(BuildLineMarkup(out, Line(kChatLoudspeaker, "Ann", kAnn, "<Content>"), 10001));
    m_ChatData.m_Channels.erase(kChatLoudspeaker);
    // This line was built above, so the missing row alone makes it fail. There is no fallback to
    // channel 0 here, as there is in FormatChatLine.
    EXPECT_FALSE(BuildLineMarkup(out, line, 10001));
}

} // namespace
