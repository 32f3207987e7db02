// The rich-text builder's element forms and the keyword-link expansion,
// byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "RichTextBuilder.h"

namespace {

// Compares complete markup strings, so a changed space, attribute order or digit case fails a
// test. The builder tests append elements to a CRichTextBuilder and take the result as a paragraph
// or a document, which also empties the builder. The keyword tests put this in-memory record table
// behind g_pDataTemplate, and ExpandKeywordLinks then gets the id and colour of a link from the
// record it finds there. The fixture sets that pointer before each test and clears it afterwards.
class CKeywordData final : public CDataTemplate {
public:
    // A map keeps its records in place, so a pointer returned by GetKeyWord stays valid while
    // other ids are added.
    std::map<uint32_t, KeyWord> m_Keywords;
    // Null for an unknown id is a tested path: the link is then written with id 0 and the caller's
    // colour.
    const KeyWord* GetKeyWord(uint32_t id) const override
    {
        auto it = m_Keywords.find(id);
        return it == m_Keywords.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, const char* colour)
    {
        KeyWord record;
        // Zeroing first also supplies the terminator for the colour, because strncpy below may
        // fill all but the last byte without writing one. The cast to void* avoids the compiler
        // warning about clearing a class object.
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nId = id;
        std::strncpy(record.szColor, colour, sizeof(record.szColor) - 1);
        // Adding an id a second time replaces its record.
        m_Keywords[id] = record;
    }
};

struct BuilderCase {
    const char* name;
    // A callable rather than a fixed argument list, so one case can append several elements in a
    // row.
    std::function<void(CRichTextBuilder&)> append;
    const char* paragraph;
};

// A string made up of blanks, tabs or line feeds is written as a count with no text: three spaces
// give blankchar="3", and an empty string gives 0. Other text goes in as it is, so "Hi <b>" keeps
// its bracket and escaping is up to the caller. String colours are padded to eight digits, while a
// timer writes 0xF as "0xf".
TEST(RichTextBuilderTest, EachElementIsWrittenInItsExactForm)
{
    const BuilderCase cases[] = {
        {"empty", [](CRichTextBuilder&) {}, "<Paragraph></Paragraph>"},
        {"string", [](CRichTextBuilder& b) { b.AppendString("Hi <b>", 0xFF102030, 10000); },
         "<Paragraph><String color = \"0xff102030\" fontstyle= \"10000\">Hi <b></String></Paragraph>"},
        {"blank string", [](CRichTextBuilder& b) { b.AppendString("   ", 0x1, 7); },
         "<Paragraph><String color = \"0x00000001\" fontstyle= \"7\" blankchar=\"3\"></String></Paragraph>"},
        {"empty string", [](CRichTextBuilder& b) { b.AppendString("", 0xFFFFFFFF, 10000); },
         "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\" blankchar=\"0\"></String></Paragraph>"},
        {"tab and line feed are blank", [](CRichTextBuilder& b) { b.AppendString("\t\n", 0, 1); },
         "<Paragraph><String color = \"0x00000000\" fontstyle= \"1\" blankchar=\"2\"></String></Paragraph>"},
        {"wide string", [](CRichTextBuilder& b) { b.AppendWideString(u"\u00e9t\u00e9", 0xFF00FF00, 3); },
         "<Paragraph><String color = \"0xff00ff00\" fontstyle= \"3\">\xc3\xa9t\xc3\xa9</String></Paragraph>"},
        {"link", [](CRichTextBuilder& b) { b.AppendLink("npc:12", "Old Wang", 0xFFFF0000, 1040); },
         "<Paragraph><Link rdat=0 id=\"npc:12\" color=\"0xffff0000\" fontstyle=\"1040\" customdata=\"0\">Old "
         "Wang</Link></Paragraph>"},
        {"sprite", [](CRichTextBuilder& b) { b.AppendSprite("hud\\Sprite\\a.spr"); },
         "<Paragraph><Sprite src = \"hud\\Sprite\\a.spr\"></Sprite></Paragraph>"},
        {"image", [](CRichTextBuilder& b) { b.AppendImage(42, 16, -3); },
         "<Paragraph><Image id=\"42\" width=\"16\" height=\"-3\"></Image></Paragraph>"},
        {"image at its own size", [](CRichTextBuilder& b) { b.AppendImageDefaultSize(9); },
         "<Paragraph><Image id=\"9\" width=\"-1\" height=\"-1\"></Image></Paragraph>"},
        {"timer", [](CRichTextBuilder& b) { b.AppendTimer(90, 0xFFABCDEF, "left %s", "over", 10000, 5, 2); },
         "<Paragraph><Timer id=\"5\" second=\"90\" color=\"0xffabcdef\" fontstyle=\"10000\" timeouttext=\"over\" "
         "timeprecision=\"2\">left %s</Timer></Paragraph>"},
        {"timer colour without padding", [](CRichTextBuilder& b) { b.AppendTimer(1, 0xF, "", "", 1, 0, 0); },
         "<Paragraph><Timer id=\"0\" second=\"1\" color=\"0xf\" fontstyle=\"1\" timeouttext=\"\" "
         "timeprecision=\"0\"></Timer></Paragraph>"},
        {"icon", [](CRichTextBuilder& b) { b.AppendIcon(3, 1, 20001, -4); },
         "<Paragraph><Icon id=\"3\" type=\"1\" item=\"20001\" sum=\"-4\"></Icon></Paragraph>"},
        {"elements in order",
         [](CRichTextBuilder& b) {
             // Elements land in the order of the calls, with nothing written between them.
             b.AppendString("a", 0, 1);
             b.AppendImage(1, 2, 3);
         },
         "<Paragraph><String color = \"0x00000000\" fontstyle= \"1\">a</String><Image id=\"1\" width=\"2\" "
         "height=\"3\"></Image></Paragraph>"},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRichTextBuilder builder;
        c.append(builder);
        EXPECT_EQ(builder.TakeParagraph(), c.paragraph);
    }
}

// Both Take methods must reset the builder, or a builder used again would repeat the earlier
// elements in its next paragraph.
TEST(RichTextBuilderTest, TakingEmptiesTheBuilder)
{
    CRichTextBuilder builder;
    builder.AppendString("x", 0xFF000000, 10000);
    EXPECT_EQ(builder.TakeDocument(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph><String color = "
                                      "\"0xff000000\" fontstyle= \"10000\">x</String></Paragraph></Content>");
    // An emptied builder still returns the paragraph frame, not an empty string.
    EXPECT_EQ(builder.TakeParagraph(), "<Paragraph></Paragraph>");
    builder.AppendSprite("s");
    // The result is dropped on purpose; what counts is that the sprite is gone from the next
    // paragraph.
    builder.TakeParagraph();
    EXPECT_EQ(builder.TakeParagraph(), "<Paragraph></Paragraph>");
}

class ExpandKeywordLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Data.Add(7, "0xFF00AAFF");
        // The quote in this colour would end the attribute and start another one if it were copied
        // raw. The expected link holds &quot; in its place.
        m_Data.Add(8, "red\" onclick=\"x");
        g_pDataTemplate = &m_Data;
    }
    // The global points at a member of the fixture and must not outlive it.
    void TearDown() override { g_pDataTemplate = nullptr; }
    CKeywordData m_Data;
};

// Text in braces becomes a green highlight, and text with a colon and an id becomes a link. The
// caller has already opened a String element, so each group closes it, writes its own element and
// opens the base again. "Go {north} now" therefore ends inside an open base element, which the
// caller has to close. An id without a record, or one that isn't a number, still gives a link,
// with id 0 and the base colour.
TEST_F(ExpandKeywordLinksTest, GroupsBecomeLinksAndHighlights)
{
    // The base element the caller opened: colour 0xFF112233, font style 5.
    const std::string base = "<String color = \"0xff112233\" fontstyle= \"5\">";
    // Starts with a closing tag because the base element, or the one reopened after the last
    // group, is still open at that point.
    const std::string green = "</String><String color = \"0xff00ff00\" fontstyle= \"5\">";
    struct Case {
        const char* name;
        const char* text;
        // A record's colour is copied as text and keeps its capitals, as in 0xFF00AAFF, while
        // colours formatted from a number come out in lower case. With two openers, as in
        // "a{b{c}d", the first brace stays plain text and the group starts at the second.
        std::string expanded;
    } cases[] = {
        {"no braces", "plain text", "plain text"},
        {"no braces, escaped", "a<b & c", "a&lt;b &amp; c"},
        {"highlight", "Go {north} now", "Go " + green + "north</String>" + base + " now"},
        {"keyword with a record", "See {Lake:7}.",
         "See </String><Link id = \"7\" color = \"0xFF00AAFF\" fontstyle= \"5\">Lake</Link>" + base + "."},
        {"keyword without a record", "{Hill:99}",
         "</String><Link id = \"0\" color = \"0xff112233\" fontstyle= \"5\">Hill</Link>" + base},
        {"id without digits", "{Hill:x}",
         "</String><Link id = \"0\" color = \"0xff112233\" fontstyle= \"5\">Hill</Link>" + base},
        {"two openers: the second opens", "a{b{c}d", "a{b" + green + "c</String>" + base + "d"},
        {"colon before the group is plain", "x:{y}", "x:" + green + "y</String>" + base},
        {"opener without closer ends it", "{a} b {c", green + "a</String>" + base + " b {c"},
        {"lone opener", "open {brace", "open {brace"},
        {"two groups", "{a}{b:7}",
         green + "a</String>" + base + "</String><Link id = \"7\" color = \"0xFF00AAFF\" fontstyle= \"5\">b</Link>" +
             base},
        {"markup inside a group is escaped", "{<Link id=1>:7}",
         "</String><Link id = \"7\" color = \"0xFF00AAFF\" fontstyle= \"5\">&lt;Link id=1&gt;</Link>" + base},
        {"plain text around groups is escaped", "<b>{x}</b>", "&lt;b&gt;" + green + "x</String>" + base + "&lt;/b&gt;"},
        {"a record's colour is escaped", "{Spot:8}",
         "</String><Link id = \"8\" color = \"red&quot; onclick=&quot;x\" fontstyle= \"5\">Spot</Link>" + base},
        {"wide text survives", "\xe6\xb9\x96{\xe5\xb1\xb1}",
         "\xe6\xb9\x96" + green + "\xe5\xb1\xb1</String>" + base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour and style passed here must be the ones written in base, since the function
        // uses them to reopen the element after each group.
        EXPECT_EQ(ExpandKeywordLinks(c.text, 0xFF112233, 5), c.expanded);
    }
}

} // namespace
