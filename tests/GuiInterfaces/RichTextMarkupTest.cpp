// The rich-text markup: byte-exact writer output, escaping, the plain-text
// conversion and the document reader's rules, also on hostile documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "RichTextMarkup.h"

namespace {

// Runs the markup code in both directions. The writers and TextToRichMarkup turn values into
// strings that are compared whole, and ReadRichDocument walks strings back into a sink that
// records the elements it was offered. MeasureRichMarkupNesting is held against the tree TinyXML
// builds, because a document nested deeper than kRichMaxNesting has to be refused. Several tests
// first turn off TinyXML's whitespace condensing, a setting shared by the whole process, as runs
// of blanks would otherwise shrink.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

struct WriterCase {
    const char* name;
    // Returns the writer's own result, so the loop can check it is 1 as well as compare the text.
    std::function<int(std::string&)> write;
    const char* expected;
};

// Text in attributes (link id, sprite source, hint, time-out text) is escaped by the writer. The
// number after the output string appears as rdat in Link and RadioBtn, while the string case
// passes 5 and the chat face case 3 without a trace in the output. Timer colours drop leading
// zeros, so 0x00FF0000 becomes 0xff0000, while String and Link pad to eight digits.
TEST(RichTextMarkup, WritersProduceExactElements)
{
    const WriterCase cases[] = {
        {"string", [](std::string& o) { return WriteRichString(o, 5, "ab", 0xFF00FF00u, 10000); },
         "<String color = \"0xff00ff00\" fontstyle= \"10000\">ab</String>"},
        {"string of blanks", [](std::string& o) { return WriteRichString(o, 0, "   ", 0xFFFFFFFFu, 10000); },
         "<String color = \"0xffffffff\" fontstyle= \"10000\" blankchar=\"3\"></String>"},
        {"string of control characters",
         [](std::string& o) { return WriteRichString(o, 0, "\t \r", 0x0000000Au, 1); },
         "<String color = \"0x0000000a\" fontstyle= \"1\" blankchar=\"3\"></String>"},
        {"empty string", [](std::string& o) { return WriteRichString(o, 0, "", 0x1u, 2); },
         "<String color = \"0x00000001\" fontstyle= \"2\" blankchar=\"0\"></String>"},
        {"utf-8 string is not blank",
         [](std::string& o) { return WriteRichString(o, 0, "\xE4\xBD\xA0", 0x1u, 2); },
         "<String color = \"0x00000001\" fontstyle= \"2\">\xE4\xBD\xA0</String>"},
        {"link", [](std::string& o) { return WriteRichLink(o, 7, "go", "q1", 0x00FF0000u, 1, -2); },
         "<Link rdat=7 id=\"q1\" color=\"0x00ff0000\" fontstyle=\"1\" customdata=\"-2\">go</Link>"},
        {"link id escaped",
         [](std::string& o) { return WriteRichLink(o, 0, "x", "a\"><b '&", 0xFFFFFFFFu, 0, 0); },
         "<Link rdat=0 id=\"a&quot;&gt;&lt;b &apos;&amp;\" color=\"0xffffffff\" fontstyle=\"0\" "
         "customdata=\"0\">x</Link>"},
        {"chat face", [](std::string& o) { return WriteRichChatFace(o, 3, 5); }, "<ChatFace id=\"5\"></ChatFace>"},
        {"sprite", [](std::string& o) { return WriteRichSprite(o, 0, "fx\\a.spr"); },
         "<Sprite src = \"fx\\a.spr\"></Sprite>"},
        {"sprite src escaped", [](std::string& o) { return WriteRichSprite(o, 0, "a\"b"); },
         "<Sprite src = \"a&quot;b\"></Sprite>"},
        {"image", [](std::string& o) { return WriteRichImage(o, 0, 3, -1, -1); },
         "<Image id=\"3\" width=\"-1\" height=\"-1\"></Image>"},
        {"icon", [](std::string& o) { return WriteRichIcon(o, 0, 1, 2, 300, 0); },
         "<Icon id=\"1\" type=\"2\" item=\"300\" sum=\"0\"></Icon>"},
        {"timer colour without leading zeros",
         [](std::string& o) { return WriteRichTimer(o, 0, 4, 90, "Left %s", "Done", 0x00FF0000u, 0, 2); },
         "<Timer id=\"4\" second=\"90\" color=\"0xff0000\" fontstyle=\"0\" timeouttext=\"Done\" "
         "timeprecision=\"2\">Left %s</Timer>"},
        {"timer time-out text escaped",
         [](std::string& o) { return WriteRichTimer(o, 0, 1, 1, "", "<end>", 0u, 0, 0); },
         "<Timer id=\"1\" second=\"1\" color=\"0x0\" fontstyle=\"0\" timeouttext=\"&lt;end&gt;\" "
         "timeprecision=\"0\"></Timer>"},
        {"format string", [](std::string& o) { return WriteRichFormatString(o, 9, "x", "f", 0x0000FFFFu, 3); },
         "<FormatString id=\"f\" color = \"0x0000ffff\" fontstyle= \"3\">x</FormatString>"},
        {"format string id escaped",
         [](std::string& o) { return WriteRichFormatString(o, 0, "x", "a&b", 0u, 0); },
         "<FormatString id=\"a&amp;b\" color = \"0x00000000\" fontstyle= \"0\">x</FormatString>"},
        {"radio button", [](std::string& o) { return WriteRichRadioBtn(o, 9, 1, 2, 3, 4, 5, "KEY", "HINT"); },
         "<RadioBtn rdat=9 id=\"1\" type=\"2\" bgstyle=\"3\" width=\"4\" height=\"5\" hint=\"HINT\">KEY</RadioBtn>"},
        {"radio button hint escaped",
         [](std::string& o) { return WriteRichRadioBtn(o, 0, 1, 0, 0, 0, 0, "", "a'b"); },
         "<RadioBtn rdat=0 id=\"1\" type=\"0\" bgstyle=\"0\" width=\"0\" height=\"0\" hint=\"a&apos;b\"></RadioBtn>"},
    };
    for (const WriterCase& c : cases) {
        // Not empty at the start, which shows that a writer replaces the string and doesn't append
        // to it.
        std::string out = "previous content";
        EXPECT_EQ(c.write(out), 1) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// Kind 1 is the document frame, 2 the paragraph and 3 both, with the closing tags in reverse
// order. Other kinds give an empty string from both functions.
TEST(RichTextMarkup, FrameStrings)
{
    EXPECT_EQ(GetRichMarkupOpen(1), kDecl + "<Content>");
    EXPECT_EQ(GetRichMarkupOpen(2), "<Paragraph>");
    EXPECT_EQ(GetRichMarkupOpen(3), kDecl + "<Content><Paragraph>");
    EXPECT_EQ(GetRichMarkupClose(1), "</Content>");
    EXPECT_EQ(GetRichMarkupClose(2), "</Paragraph>");
    EXPECT_EQ(GetRichMarkupClose(3), "</Paragraph></Content>");
    for (int kind : {0, 4, -1}) {
        EXPECT_EQ(GetRichMarkupOpen(kind), "");
        EXPECT_EQ(GetRichMarkupClose(kind), "");
    }
}

// An ampersand that the escaping itself puts in must not be escaped again: "a<b" gives "a&lt;b",
// not "a&amp;lt;b". One already in the input is always escaped, so "&lt;" becomes "&amp;lt;" and
// calling this twice changes the text.
TEST(RichTextMarkup, EscapeReplacesEachSpecialCharacterOnce)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"a<b&c", u"a&lt;b&amp;c"},
        {u"&lt;", u"&amp;lt;"},
        {u"\"'>", u"&quot;&apos;&gt;"},
        {u"&&", u"&amp;&amp;"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        EscapeRichText(text);
        EXPECT_EQ(text, c.out);
    }
}

// Lines end at "\n" only. "a<b\n\nc\r\n" gives two paragraphs: the empty middle line is skipped,
// the carriage return stays with "c", and the final line feed adds no paragraph.
TEST(RichTextMarkup, TextToMarkupMakesOneEscapedParagraphPerLine)
{
    const std::string open = "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">";
    const std::string close = "</String></Paragraph>";
    std::string out;
    EXPECT_EQ(TextToRichMarkup(out, 0, "a<b\n\nc\r\n", 1, 0xFFFFFFFFu, 10000), 1);
    EXPECT_EQ(out, kDecl + "<Content>" + open + "a&lt;b" + close + open + "c\r" + close + "</Content>");

    // Empty text still succeeds and gives a complete document without paragraphs.
    EXPECT_EQ(TextToRichMarkup(out, 0, "", 1, 0xFFFFFFFFu, 10000), 1);
    EXPECT_EQ(out, kDecl + "<Content></Content>");

    // A line of blanks is written as text, not in the blankchar form.
    EXPECT_EQ(TextToRichMarkup(out, 0, "  ", 1, 0xFFFFFFFFu, 10000), 1);
    EXPECT_EQ(out, kDecl + "<Content>" + open + "  " + close + "</Content>");
}

// Records what the reader hands over; fails elements named in failTags.
struct RecordingSink : IRichMarkupSink {
    struct Paragraph {
        std::vector<std::string> elements;
        bool accepted = false;
    };
    std::vector<Paragraph> paragraphs;
    // One bit per tag, as made by RichTagBit; zero accepts every element.
    RichTagSet failTags = 0;

    bool BeginParagraph() override
    {
        paragraphs.emplace_back();
        return true;
    }
    bool ReadElement(ERichTag tag, const TiXmlElement& element) override
    {
        // Recorded before the verdict, so a refused element is still listed. It relies on the
        // reader having called BeginParagraph first, since back() on an empty vector is undefined.
        paragraphs.back().elements.push_back(element.Value());
        return !(failTags & RichTagBit(tag));
    }
    // The reader's verdict on the whole paragraph, false once one of its elements was refused.
    void EndParagraph(bool accepted) override { paragraphs.back().accepted = accepted; }
};

// Passes the length along with the pointer, as the reader takes its input by size.
int Read(const std::string& text, RecordingSink& sink, const RichReadOptions& options = RichReadOptions())
{
    return ReadRichDocument(text.data(), text.size(), sink, options);
}

// Loose text, comments, the unknown <b> tag and the <Other/> element beside the paragraphs are
// passed over without rejecting anything.
TEST(RichTextMarkup, ReaderWalksParagraphsAndSkipsUnknownTags)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    RecordingSink sink;
    sink.failTags = RichTagBit(kRichTagLink);
    const std::string doc = kDecl +
                            "<Content><Paragraph>text<String>a</String><b>bold</b><!-- c --><Image id=\"1\"/>"
                            "</Paragraph><Other/><Paragraph><Link id=\"x\"></Link><String>z</String></Paragraph>"
                            "<Paragraph><Timer id=\"1\"/></Paragraph></Content>";
    // Still 1 although the second paragraph is refused: the result speaks for the document, the
    // accepted flag for each paragraph.
    ASSERT_EQ(Read(doc, sink), 1);
    ASSERT_EQ(sink.paragraphs.size(), 3u);
    EXPECT_EQ(sink.paragraphs[0].elements, (std::vector<std::string>{"String", "Image"}));
    EXPECT_TRUE(sink.paragraphs[0].accepted);
    // The failing element ends its paragraph; the next paragraph is read.
    EXPECT_EQ(sink.paragraphs[1].elements, (std::vector<std::string>{"Link"}));
    EXPECT_FALSE(sink.paragraphs[1].accepted);
    EXPECT_TRUE(sink.paragraphs[2].accepted);
}

// Link, Sprite and Timer are known tags but not in the accepted set, so the sink is never offered
// them, while String, Item and ChatFace around them still arrive in order.
TEST(RichTextMarkup, ReaderKeepsToTheAcceptedTags)
{
    RecordingSink sink;
    RichReadOptions options;
    options.accepted = kRichEditTags;
    // With a limit of 1 the second paragraph is left unread, and the call still succeeds.
    options.maxParagraphs = 1;
    const std::string doc = "<Content><Paragraph><Link id=\"x\">l</Link><Sprite src=\"s\"/><String>a</String>"
                            "<Item type=\"1\" data=\"d\"/><ChatFace id=\"2\"/><Timer id=\"3\"/></Paragraph>"
                            "<Paragraph><String>b</String></Paragraph></Content>";
    ASSERT_EQ(Read(doc, sink, options), 1);
    ASSERT_EQ(sink.paragraphs.size(), 1u);
    EXPECT_EQ(sink.paragraphs[0].elements, (std::vector<std::string>{"String", "Item", "ChatFace"}));
}

// The document has to parse as a whole before the sink hears of it. The case with a complete
// paragraph but no closing Content tag gives no paragraph either.
TEST(RichTextMarkup, HostileDocumentsYieldNothing)
{
    std::string deep;
    // TinyXML parses nested elements by recursion, so this depth could exhaust the stack if the
    // document ever reached it.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const std::string cases[] = {
        "",
        "not xml",
        "<Content><Paragraph><String>a</Paragraph></Content>",
        "<Root><Paragraph><String>a</String></Paragraph></Root>",
        "<Content><Paragraph><String>a</String></Paragraph>",
        "<Content><Paragraph>" + deep,
        kDecl,
    };
    for (const std::string& doc : cases) {
        RecordingSink sink;
        // Only the first 60 characters go into the message, because one case is about 300,000
        // characters long.
        EXPECT_EQ(Read(doc, sink), 0) << doc.substr(0, 60);
        EXPECT_TRUE(sink.paragraphs.empty());
    }
    RecordingSink sink;
    EXPECT_EQ(ReadRichDocument(nullptr, 0, sink), 0);
}

// The deepest element level of a parsed tree, walked without recursion.
int TreeNesting(const TiXmlNode& root)
{
    int deepest = 0;
    // Each entry holds a node and the depth of its parent, starting at 0 for the document itself.
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        // The pair is copied, not bound by reference, because pop_back destroys the entry right
        // after.
        auto [node, depth] = pending.back();
        pending.pop_back();
        // Only elements add a level; text and comments don't. The increment changes the local
        // depth, which the children then inherit, so <r><b/></r> gives 1 for r and 2 for b.
        if (node->ToElement())
            deepest = std::max(deepest, ++depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.emplace_back(child, depth);
    }
    return deepest;
}

// The nesting scan reads a document as the XML reader does: it never finds
// less depth than the reader builds, and on a document the reader takes
// whole it finds exactly that depth (so no sound document is refused).
void ExpectScanMatchesReader(const std::string& doc, const std::string& label)
{
    // Cuts at the first zero byte, where both readers would stop. Without one, find returns npos
    // and the whole string is kept.
    std::string copy = doc.substr(0, doc.find('\0'));
    // A UTF-8 lead byte such as \xF0 at the very end makes the reader step up to four bytes on.
    // The extra zeros keep that step inside the buffer.
    copy.append(4, '\0');
    const int32_t scanned = MeasureRichMarkupNesting(copy.c_str());
    TiXmlDocument parsed;
    parsed.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const int built = TreeNesting(parsed);
    // Only a lower bound here, since a parser that stops at an error may have built less of the
    // tree than the scan counted.
    EXPECT_GE(scanned, built) << label;
    if (!parsed.Error()) {
        EXPECT_EQ(scanned, built) << label;
    }
}

TEST(RichTextMarkup, NestingScanReadsAsTheParserDoes)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    // Each context with every byte in the hole: the byte decides how the
    // reader steps on, and what follows shows where it went.
    const char* const contexts[][2] = {
        {"<r><a x=\"", "\" y=\"><b><c/></b></a>\"/></r>"},
        {"<r><a x='", "' y='><b><c/></b></a>'/></r>"},
        {"<r><a x=", "y ><b><c/></b></a></r>"},
        {"<r>", "<b><c/></b></r>"},
        {"<r><", "a><b/></a></r>"},
        {"<r><a", "><b/></a></r>"},
        {"", "<r><b/></r>"},
        {"<", "r><b/></r>"},
        {"<r>&", "<b><c/></b>;</r>"},
        {"<r>&#", "<b><c/></b>#1;</r>"},
        {"<r>&#x", "<b><c/></b>x1;</r>"},
        {"<r><a x=\"&#x", "\"><b><c/></b></a>x2;\"/></r>"},
        {"<?xml version=\"", "\" ?><r><b/></r>"},
        {"<?xml ", "><r><b/></r>"},
        {"<r><!--", "--><b/></r>"},
        {"<r><![CDATA[", "]]><b/></r>"},
        {"<r><!", "><b/></r>"},
        {"\xEF", "\xBF<r><b/></r>"},
        {"<r>\xEF\xBB", "<b/></r>"},
        {"<r></r", "><b/>"},
        {"<r><a/", "><b/></r>"},
    };
    // Runs 21 contexts with 255 byte values each. Byte 0 is left out, as it would just cut the
    // document short.
    for (const auto& context : contexts)
        for (int byte = 1; byte < 256; ++byte)
            ExpectScanMatchesReader(std::string(context[0]) + char(byte) + context[1],
                                    std::string(context[0]) + " byte " + std::to_string(byte));

    // Random documents of markup pieces.
    static const char* const pieces[] = {"<", ">", "/>", "</", "\"", "'", "=", " ", "a", "b", "x", "1", ";", "&",
                                         "&#x", "&#", "&lt;", "<!--", "-->", "<![CDATA[", "]]>", "<?xml", "<!",
                                         "\xE0", "\xF0", "\xC3", "\xEF\xBB\xBF", "</a>", "</b>", "<a>", "<b ", "\n"};
    // The fixed seed gives the same documents on every run, so a failure can be repeated. Taking
    // the remainder directly also avoids the standard distributions, whose results differ between
    // libraries.
    std::mt19937 rng(46);
    for (int round = 0; round < 20000; ++round) {
        std::string doc;
        const int count = 1 + int(rng() % 40);
        for (int i = 0; i < count; ++i)
            doc += pieces[rng() % std::size(pieces)];
        // The label carries the whole document, as a failing random case couldn't be identified
        // otherwise.
        ExpectScanMatchesReader(doc, "random " + doc);
    }
}

// The scan has to run before the parser and read quotes, comments, CDATA and references the same
// way. If it counted the disguised closers, these documents would look shallow and be parsed
// 100,000 levels deep.
TEST(RichTextMarkup, DisguisedDeepNestingIsRefusedUnparsed)
{
    const int levels = 100000;
    std::string closers, nested;
    // Closers and openers come in equal number, so a plain count of openers minus closers would
    // end near zero.
    for (int i = 0; i < levels; ++i) {
        closers += "/>";
        nested += "<String>";
    }
    const std::string open = GetRichMarkupOpen(3);
    const std::string cases[] = {
        // Every "/>" inside the attribute value, the text, the comment or the
        // CDATA section would cancel one of the elements after it for a
        // counter that does not read the markup.
        open + "<String a=\"" + closers + "\">" + nested,
        open + "<String>" + closers + "</String>" + nested,
        open + "<!--" + closers + "-->" + nested,
        open + "<String><![CDATA[" + closers + "]]></String>" + nested,
        // The reader steps over a UTF-8 lead byte and the quote after it,
        // so the second value never opens.
        open + "<String x=\"\xE0\" y=\">" + nested,
        // A character reference runs up to the next ";" over anything, the
        // quotes that seem to end one value and open another included.
        open + "<String y=\"&#x\" a='x1;\">" + nested,
        open + nested + closers,
    };
    for (const std::string& doc : cases) {
        // Checked apart from Read, because Read also returns 0 for a document that is merely
        // malformed, which these are too.
        EXPECT_GT(MeasureRichMarkupNesting(doc.c_str()), kRichMaxNesting) << doc.substr(0, 80);
        RecordingSink sink;
        EXPECT_EQ(Read(doc, sink), 0) << doc.substr(0, 80);
        EXPECT_TRUE(sink.paragraphs.empty());
    }
    // Nesting up to the limit reads; one level more is refused.
    std::string within = "<Content><Paragraph>";
    // Starts at 3 because Content and Paragraph are already levels 1 and 2. The scan counts open
    // elements, so the missing closing tags don't matter to it.
    for (int depth = 3; depth <= kRichMaxNesting; ++depth)
        within += "<b>";
    RecordingSink sink;
    EXPECT_EQ(MeasureRichMarkupNesting(within.c_str()), kRichMaxNesting);
    EXPECT_EQ(MeasureRichMarkupNesting((within + "<b>").c_str()), kRichMaxNesting + 1);
    EXPECT_EQ(Read(within + "<b/>", sink), 0);
}

// The first String, Link or Timer element of a one-paragraph document.
struct FirstElement : IRichMarkupSink {
    std::string doc;
    // Points into the parsed document below, so it is valid only as long as this object lives, and
    // a copy of the object would still point into the original's tree.
    const TiXmlElement* element = nullptr;
    TiXmlDocument parsed;
    explicit FirstElement(const std::string& body)
    {
        doc = GetRichMarkupOpen(3) + body + GetRichMarkupClose(3);
        parsed.Parse(doc.c_str(), nullptr, TIXML_ENCODING_UTF8);
        // Content and Paragraph come from the frame and are followed without a check, so the body
        // must not break the frame. Only the last step may give null, for a body without an
        // element.
        element = parsed.FirstChildElement("Content")->FirstChildElement("Paragraph")->FirstChildElement();
    }
    bool ReadElement(ERichTag, const TiXmlElement&) override { return true; }
};

// Real text wins over the count, so blankchar="5" with "ab" gives "ab". TinyXML drops text made
// only of blanks even with condensing off, which is why "<String>  </String>" reads as empty and
// blanks need the count form. Negative or unreadable counts mean none; 4096 is the largest count
// accepted, and 4097 fails instead of being cut down.
TEST(RichTextMarkup, StringCharactersFromTextOrBlankCount)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    const struct {
        const char* body;
        bool ok;
        // Null means that only the length is checked, which spares the table a string of 4096
        // blanks.
        const char16_t* chars;
    } cases[] = {
        {"<String blankchar=\"3\"></String>", true, u"   "},
        {"<String blankchar=\"5\">ab</String>", true, u"ab"},
        {"<String></String>", true, u""},
        {"<String blankchar=\"0\"></String>", true, u""},
        {"<String blankchar=\"-4\"></String>", true, u""},
        {"<String blankchar=\"x\"></String>", true, u""},
        {"<String>  </String>", true, u""},
        {"<String>a&lt;b &#x4F60;</String>", true, u"a<b \u4F60"},
        {"<String blankchar=\"4096\"></String>", true, nullptr},
        {"<String blankchar=\"4097\"></String>", false, u""},
        {"<String blankchar=\"2147483647\"></String>", false, u""},
    };
    for (const auto& c : cases) {
        FirstElement first(c.body);
        ASSERT_NE(first.element, nullptr) << c.body;
        std::u16string chars;
        EXPECT_EQ(RichStringChars(*first.element, chars), c.ok) << c.body;
        if (c.ok && c.chars) {
            EXPECT_EQ(chars, c.chars) << c.body;
        } else if (c.ok) {
            EXPECT_EQ(chars.size(), 4096u);
        }
    }
}

// Numbers are read from the front: "12x" gives 12, and leading blanks are allowed. The default
// stands in for a missing attribute.
TEST(RichTextMarkup, AttributeForms)
{
    FirstElement first("<Image a=\"12x\" b=\"x\" c=\" -7\" d=\"0xFF00ff00\" e=\"ff0000\" f=\"0x\" g=\"\"></Image>");
    const TiXmlElement& e = *first.element;
    EXPECT_EQ(RichAttrInt(e, "a"), 12);
    EXPECT_EQ(RichAttrInt(e, "b"), 0);
    EXPECT_EQ(RichAttrInt(e, "missing"), 0);
    EXPECT_EQ(RichAttrInt(e, "missing", 10000), 10000);

    int32_t value = -1;
    EXPECT_TRUE(RichAttrQuery(e, "c", value));
    EXPECT_EQ(value, -7);
    // Reset so that the last check can show that a failed query leaves the caller's value
    // untouched.
    value = -1;
    EXPECT_FALSE(RichAttrQuery(e, "b", value));
    EXPECT_FALSE(RichAttrQuery(e, "g", value));
    EXPECT_FALSE(RichAttrQuery(e, "missing", value));
    EXPECT_EQ(value, -1);

    EXPECT_EQ(RichAttrColor(e, "d"), 0xFF00FF00u);
    // A colour needs the 0x prefix: "ff0000" gives the default, opaque white, while "0x" with no
    // digits after it counts as a colour of 0.
    EXPECT_EQ(RichAttrColor(e, "e"), 0xFFFFFFFFu);
    EXPECT_EQ(RichAttrColor(e, "missing", 0x12u), 0x12u);
    EXPECT_EQ(RichAttrColor(e, "f"), 0u);
}

// A link's attributes must survive the trip from writer to parser, special characters in the id
// included.
TEST(RichTextMarkup, WrittenElementsReadBack)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    std::string link;
    // The text is passed already escaped and the id is passed raw, since WriteRichLink escapes
    // only the attribute. Raw text with an ampersand or bracket would go into the markup
    // unchanged.
    WriteRichLink(link, 3, "a&amp;b", "id\"<&'>", 0x80112233u, 1013, 42);
    FirstElement first(link);
    ASSERT_NE(first.element, nullptr);
    EXPECT_STREQ(RichAttrText(*first.element, "id"), "id\"<&'>");
    EXPECT_EQ(RichAttrInt(*first.element, "rdat"), 3);
    EXPECT_EQ(RichAttrColor(*first.element, "color"), 0x80112233u);
    EXPECT_EQ(RichAttrInt(*first.element, "fontstyle"), 1013);
    EXPECT_EQ(RichAttrInt(*first.element, "customdata"), 42);
    EXPECT_EQ(RichElementText(*first.element), u"a&b");

    std::string blank;
    // Three blank characters are written as blankchar="3", so only their number is kept.
    WriteRichString(blank, 0, " \t ", 0xFFFFFFFFu, 10000);
    FirstElement second(blank);
    std::u16string chars;
    ASSERT_TRUE(RichStringChars(*second.element, chars));
    EXPECT_EQ(chars, u"   "); // control characters come back as blanks
}

// The match is on the whole name and on case: "string" and "Strings" both give kRichTagNone, and
// so does a null name.
TEST(RichTextMarkup, TagNamesMatchExactly)
{
    EXPECT_EQ(RichTagFromName("String"), kRichTagString);
    EXPECT_EQ(RichTagFromName("RadioBtn"), kRichTagRadioBtn);
    EXPECT_EQ(RichTagFromName("string"), kRichTagNone);
    EXPECT_EQ(RichTagFromName("Strings"), kRichTagNone);
    EXPECT_EQ(RichTagFromName(nullptr), kRichTagNone);
    EXPECT_STREQ(RichTagName(kRichTagChatFace), "ChatFace");
}

TEST(RichTextMarkup, TextUnits)
{
    EXPECT_EQ(RichTextUnits(u"ab"), 2);
    EXPECT_EQ(RichTextUnits(u"\u0100\u0101"), 3);
    EXPECT_EQ(RichTextUnits(u"\u4F60a"), 3);
}

} // namespace
