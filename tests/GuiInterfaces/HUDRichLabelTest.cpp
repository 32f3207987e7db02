// The rich label and its elements: reading documents (paragraph rejection,
// the paragraph limit), the character-level layout with vertical centring,
// the mouse events raised on the label, pass-through hit tests, the timer,
// item links and emoticons, and the glyph quads a label keeps between draws.
#include "GuiTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <tinyxml.h>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "RichLabelElements.h"
#include "RichTextMarkup.h"
#include "SlotObject.h"

namespace {

using guitest::EventLog;
using guitest::GuiTest;
using guitest::MakeItem;

// An element of a fixed size and kind.
class CBox : public CHUDRichLabelElement {
public:
    // A fixed size makes positions and line breaks plain arithmetic, free of any font. The kind
    // can be chosen because the centring test mixes a face in with strings.
    CBox(int32_t width, int32_t height, int32_t kind = kRichString)
    {
        m_Size = HUD_SIZE(width, height);
        SetKind(kind, nullptr);
    }
    const std::u16string& GetText() override { return m_Text; }
    int32_t GetLength() override { return 1; }
    const std::string& GetMarkup() override { return m_Markup; }
    void Render(const HUD_POSITION&, const HUD_RECT&) override {}
    std::u16string m_Text;
    std::string m_Markup;
};

// The paragraphs are put in as they are, without escaping, so a test can hand in broken or unknown
// elements as easily as valid ones.
std::string Doc(std::initializer_list<std::string> paragraphs)
{
    std::string doc = GetRichMarkupOpen(1);
    for (const std::string& p : paragraphs)
        doc += "<Paragraph>" + p + "</Paragraph>";
    return doc + GetRichMarkupClose(1);
}

// White text in style 10000. The label reads it into one element for each character, which the
// element indices in the tests below count on.
std::string Str(const char* text)
{
    std::string out;
    WriteRichString(out, 0, text, 0xFFFFFFFFu, 10000);
    return out;
}

// A textured quad of a frame: the glyph it shows (0 for none), its depth
// and its colour.
struct DrawnQuad {
    char16_t character = 0;
    float x = 0.0f;
    float depth = 0.0f;
    uint32_t colour = 0;
};

// Turns a frame back into what it shows. The first corner's texture coordinates, scaled to the
// font page, give a texel, and the fonts are asked in turn which glyph lies there. If none knows
// it, the character stays 0, which marks a picture. The quads keep the order in which they were
// drawn.
std::vector<DrawnQuad> DrawnQuads(const CHudFrame& frame)
{
    std::vector<DrawnQuad> quads;
    CHUDRes* res = GetHUDRes();
    for (const CRecordedDraw& draw : frame.m_Draws) {
        if (draw.m_Kind != EDrawKind::TexturedQuads)
            continue;
        for (const LT_POLYGT4& quad : draw.m_Quads) {
            DrawnQuad drawn;
            drawn.x = quad.verts[0].x;
            drawn.depth = quad.verts[0].z;
            drawn.colour = quad.verts[0].rgba;
            const auto texelX = int32_t(quad.verts[0].u * float(CHUDFont::kPageSize));
            const auto texelY = int32_t(quad.verts[0].v * float(CHUDFont::kPageSize));
            // A draw without a texture asks no font at all, so its quads count as pictures.
            for (size_t i = 0; i < res->GetFontCount() && draw.m_hTexture; ++i) {
                HUDGlyphInfo glyph;
                if (res->GetFontAt(i)->FindGlyphAt(draw.m_hTexture, texelX, texelY, glyph)) {
                    drawn.character = glyph.character;
                    break;
                }
            }
            quads.push_back(drawn);
        }
    }
    return quads;
}

// What a frame handed to the engine, comparable as a whole: each draw's
// kind and texture, and every record (corners with depths, colours and
// texture coordinates).
struct DrawnFrame {
    // kinds and textures run side by side with one entry for each draw, while quads and flats join
    // the records of all draws in order.
    std::vector<EDrawKind> kinds;
    std::vector<HTEXTURE> textures;
    std::vector<LT_POLYGT4> quads;
    std::vector<LT_POLYF4> flats;

    // The records are copied, so a frame can still be compared after later ones have been drawn.
    explicit DrawnFrame(const CHudFrame& frame)
    {
        for (const CRecordedDraw& draw : frame.m_Draws) {
            kinds.push_back(draw.m_Kind);
            textures.push_back(draw.m_hTexture);
            quads.insert(quads.end(), draw.m_Quads.begin(), draw.m_Quads.end());
            flats.insert(flats.end(), draw.m_Flat.begin(), draw.m_Flat.end());
        }
    }
    bool operator==(const DrawnFrame& other) const
    {
        // The sizes are compared before the bytes, so memcmp never reads past the shorter vector.
        // Comparing bytes asks for more than comparing numbers: a depth of -0.0 differs from 0.0.
        return kinds == other.kinds && textures == other.textures && quads.size() == other.quads.size() &&
               flats.size() == other.flats.size() &&
               std::memcmp(quads.data(), other.quads.data(), quads.size() * sizeof(LT_POLYGT4)) == 0 &&
               std::memcmp(flats.data(), other.flats.data(), flats.size() * sizeof(LT_POLYF4)) == 0;
    }
    // GoogleTest finds this by its name and uses it when a comparison fails; the counts say more
    // than a dump of the raw records.
    friend void PrintTo(const DrawnFrame& frame, std::ostream* out)
    {
        *out << frame.kinds.size() << " draws, " << frame.quads.size() << " textured quads, " << frame.flats.size()
             << " flat quads";
    }
};

// Only the paragraph's own elements are asked. A link answers with its whole text, so its parts
// must not be added again.
std::u16string ParagraphText(const CHUDRichLabelParagraph* paragraph)
{
    std::u16string text;
    for (CHUDRichLabelElement* element : paragraph->GetElements())
        text += element->GetText();
    return text;
}

class HUDRichLabelTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // TinyXML joins runs of white space by default, which would spoil texts with blanks. The
        // setting is a static one, shared by every document read in the process.
        TiXmlBase::SetCondenseWhiteSpace(false);
        // The label lies at the dialog's origin, so the tests can hand element positions to the
        // mouse as they are. Its id, 20, comes back as the sender of its messages.
        m_pLabel = new CHUDRichLabel(m_pDialog, 20, HUD_RECT(0, 0, 300, 200));
    }
    // One string for each paragraph, the oldest first; a paragraph that was rejected leaves no
    // entry, not an empty one.
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> texts;
        for (const CHUDRichLabelParagraph* p : m_pLabel->GetParagraphs())
            texts.push_back(ParagraphText(p));
        return texts;
    }
    CHUDRichLabel* m_pLabel = nullptr;
};

TEST_F(HUDRichLabelTest, ParagraphLimit)
{
    // Five paragraphs against a limit of 3 drop the first two, so the newest stay.
    m_pLabel->SetMaxParagraphs(3);
    ASSERT_EQ(m_pLabel->AppendContent(Doc({Str("a"), Str("b"), Str("c"), Str("d"), Str("e")})), 1);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"c", u"d", u"e"}));

    // The largest 32-bit value lifts the limit in practice, so "f" and "g" join the three that are
    // left.
    m_pLabel->SetMaxParagraphs(0xFFFFFFFFu);
    m_pLabel->AppendContent(Doc({Str("f"), Str("g")}));
    // The mouse rests on a paragraph that the lower limit then drops. The moves after it check
    // that the label no longer reaches for the dropped one: first a move within the label, then
    // one that leaves it.
    m_pBed->MouseMove(5, 5); // hover the oldest
    m_pLabel->SetMaxParagraphs(2);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"f", u"g"}));
    m_pBed->MouseMove(6, 6);
    m_pBed->MouseMove(600, 500);
}

// Two outcomes must be told apart. An element that breaks its own rules takes its whole paragraph
// with it, while an unknown tag or an empty string is skipped and the rest of the paragraph stays.
// Both still return 1; 0 is for a document that cannot be read as a whole, through bad XML or
// another root.
TEST_F(HUDRichLabelTest, ReadingRules)
{
    const struct {
        const char* name;
        std::string doc;
        int result;
        // The paragraphs expected to be left, each as its joined text.
        std::vector<std::u16string> texts;
    } cases[] = {
        {"link without text drops its paragraph",
         Doc({Str("a"), "<Link id=\"x\"></Link>" + Str("b"), Str("c")}), 1, {u"a", u"c"}},
        {"link written with blank text", Doc({[] {
                                                  // This link goes through the writer rather than
                                                  // being written by hand, so the case covers what
                                                  // WriteRichLink makes of a text of blanks.
                                                  std::string link;
                                                  WriteRichLink(link, 0, "  ", "x", 0xFFFFFFFFu, 0, 0);
                                                  return link;
                                              }(),
                                              Str("z")}),
         1, {u"z"}},
        {"link without id", Doc({"<Link>go</Link>", Str("z")}), 1, {u"z"}},
        {"unknown tag skipped", Doc({"<b>bold</b>" + Str("a")}), 1, {u"a"}},
        {"string without text or count", Doc({"<String></String>" + Str("a")}), 1, {u"a"}},
        {"blank count", Doc({"<String blankchar=\"3\"></String>"}), 1, {u"   "}},
        {"hostile blank count", Doc({"<String blankchar=\"99999999\"></String>", Str("k")}), 1, {u"k"}},
        {"item with a bad tag", Doc({"<Item type=\"1\" data=\"AAAA*AAAA\"></Item>", Str("k")}), 1, {u"k"}},
        {"item without type", Doc({"<Item data=\"x\"></Item>", Str("k")}), 1, {u"k"}},
        {"image without id", Doc({"<Image></Image>", Str("k")}), 1, {u"k"}},
        {"icon without item", Doc({"<Icon id=\"1\" type=\"2\"></Icon>", Str("k")}), 1, {u"k"}},
        {"timer without id", Doc({"<Timer second=\"5\">t</Timer>", Str("k")}), 1, {u"k"}},
        {"not xml", "<Content><Paragraph>", 0, {}},
        {"no content root", "<Other><Paragraph><String>a</String></Paragraph></Other>", 0, {}},
    };
    for (const auto& c : cases) {
        // The cases share one label, so each starts from an empty one.
        m_pLabel->Clear();
        EXPECT_EQ(m_pLabel->AppendContent(c.doc), c.result) << c.name;
        EXPECT_EQ(Texts(), c.texts) << c.name;
    }
}

TEST_F(HUDRichLabelTest, AcceptedTagsKeepOtherPlayersContentPlain)
{
    // The link is a valid one, but its tag is not among those accepted here. It is passed over
    // like an unknown tag, and the "a" in the same paragraph stays.
    ASSERT_EQ(m_pLabel->AppendContent(Doc({"<Link id=\"x\">go</Link>" + Str("a")}), kRichEditTags), 1);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a"});
}

// Boxes 10 wide fill the line up to and including its full width: 95 holds 9, 100 holds exactly
// 10, and 9, too narrow for any, still takes one on each line.
TEST_F(HUDRichLabelTest, CharactersWrapAtTheWidth)
{
    const struct {
        int32_t width;
        int32_t perLine;
    } cases[] = {{95, 9}, {100, 10}, {9, 1}};
    for (const auto& c : cases) {
        CHUDRichLabelParagraph paragraph(nullptr);
        std::vector<CBox*> boxes;
        for (int i = 0; i < 20; ++i) {
            boxes.push_back(new CBox(10, 12));
            paragraph.AddElement(boxes.back());
        }
        paragraph.SetWidth(c.width);
        for (int i = 0; i < 20; ++i) {
            // For width 95, box 10 is the second on the second line: 10 % 9 = 1 gives x 10, and 10
            // / 9 = 1 gives y 12.
            EXPECT_EQ(boxes[size_t(i)]->GetPos().x, (i % c.perLine) * 10) << c.width << " " << i;
            EXPECT_EQ(boxes[size_t(i)]->GetPos().y, (i / c.perLine) * 12) << c.width << " " << i;
        }
        // Rounds up to whole lines: 28 / 9 = 3 for width 95, 29 / 10 = 2 for 100, and 20 for 9.
        const int32_t lines = (20 + c.perLine - 1) / c.perLine;
        EXPECT_EQ(paragraph.GetSize().height, lines * 12);
        // The paragraph is as wide as its widest line, not as the width it was given: 90 for 95,
        // and 10 for 9, where the boxes stick out.
        EXPECT_EQ(paragraph.GetSize().width, c.perLine * 10);
        // Measure works the size out for a given width, and must agree with the layout that
        // SetWidth has made for the same width.
        EXPECT_EQ(paragraph.Measure(c.width).height, paragraph.GetSize().height);
        EXPECT_EQ(paragraph.Measure(c.width).width, paragraph.GetSize().width);
    }
}

TEST_F(HUDRichLabelTest, LinesAreCentredVertically)
{
    CHUDRichLabelParagraph paragraph(nullptr);
    auto* a = new CBox(10, 12);
    auto* face = new CBox(20, 20, kRichChatFace);
    auto* b = new CBox(10, 12);
    auto* c = new CBox(10, 13);
    for (CBox* box : {a, face, b, c})
        paragraph.AddElement(box);
    // At 200 wide everything fits on one line. The face, 20 high, sets its height, and the others
    // are centred in it: a box 12 high starts at (20 - 12) / 2 = 4.
    paragraph.SetWidth(200);
    EXPECT_EQ(face->GetPos().y, 0);
    EXPECT_EQ(a->GetPos().y, 4);
    EXPECT_EQ(b->GetPos().y, 4);
    EXPECT_EQ(c->GetPos().y, 3); // (20 - 13) / 2, toward zero
    EXPECT_EQ(paragraph.GetSize().height, 20);
    // A box wider than the line starts a line of its own and overflows.
    CHUDRichLabelParagraph wide(nullptr);
    auto* small = new CBox(10, 10);
    auto* big = new CBox(50, 10);
    wide.AddElement(small);
    wide.AddElement(big);
    // The small box ends at 10, and 10 + 50 goes past 30, so the big one moves to the next line,
    // at y 10. The paragraph then reports 50, more than the width it was given.
    wide.SetWidth(30);
    EXPECT_EQ(big->GetPos().x, 0);
    EXPECT_EQ(big->GetPos().y, 10);
    EXPECT_EQ(wide.GetSize().width, 50);
}

TEST_F(HUDRichLabelTest, DoubleClickOnEmptyPartRaisesParagraphEvent)
{
    // A tall image leaves room above the centred character.
    m_pLabel->AppendContent(Doc({"<Image id=\"1002\" width=\"10\" height=\"40\"></Image>" + Str("a")}));
    ASSERT_EQ(m_pLabel->GetParagraphs().size(), 1u);
    const CHUDRichLabelParagraph* paragraph = m_pLabel->GetParagraphs()[0];
    const CHUDRichLabelElement* character = paragraph->GetElements()[1];
    // Without this gap the second double click, at y 1, would land on the character and show
    // nothing about the empty part.
    ASSERT_GT(character->GetPos().y, 2);
    std::vector<const CHUDRichLabelParagraph*> hits;
    m_pLabel->AddEventHandler(this, kRichEventParagraphDblClick, [&](CHUDMessage* m) {
        auto* message = static_cast<CHUDParagraphMessage*>(m);
        EXPECT_EQ(message->m_Value1, 0);
        EXPECT_EQ(message->GetSenderID(), 20);
        hits.push_back(message->m_pParagraph);
    });
    // On an element the double click belongs to the element, and the label raises no paragraph
    // event.
    m_pBed->DoubleClick(character->GetPos().x + 1, character->GetPos().y + 2);
    EXPECT_TRUE(hits.empty());
    // The same x, but above the character: still inside the paragraph and on none of its elements,
    // so the event comes once and names the paragraph.
    m_pBed->DoubleClick(character->GetPos().x + 1, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], paragraph);
    EXPECT_EQ(m_pLabel->GetHandled(), 1);
    // Below every paragraph: nothing.
    m_pBed->DoubleClick(5, 150);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(HUDRichLabelTest, LinkEvents)
{
    std::string link;
    // The last argument, 33, is the link's custom data. It comes back as m_Value in each event,
    // and the id comes back as the text.
    WriteRichLink(link, 0, "go", "quest:7", 0xFF00FF00u, 0, 33);
    m_pLabel->AppendContent(Doc({link}));
    const CHUDRichLabelElement* element = m_pLabel->GetParagraphs()[0]->GetElements()[0];
    // The link does not take the mouse as one rectangle; its place comes from its parts. The cast
    // is there because GetChild is not const.
    const CHUDRichLabelElement* part = const_cast<CHUDRichLabelElement*>(element)->GetChild(0);
    ASSERT_NE(part, nullptr);
    const int32_t x = part->GetPos().x + 1;
    const int32_t y = part->GetPos().y + part->GetSize().height / 2;

    std::vector<std::pair<int32_t, std::string>> raised;
    // Here 1006 is the click, 1009 the click with Shift and 1008 the right click. No step of this
    // test should raise 1007; it is listened to so that a stray one would show up in the list.
    for (int32_t event : {1006, 1007, 1008, 1009})
        m_pLabel->AddEventHandler(this, event, [&raised, event](CHUDMessage* m) {
            auto* message = static_cast<CHUDStringMessage*>(m);
            EXPECT_EQ(message->m_Value, 33);
            raised.emplace_back(event, message->m_Text);
        });
    m_pBed->Click(x, y);
    m_pBed->KeyDown(16);
    m_pBed->Click(x, y);
    m_pBed->KeyUp(16);
    m_pBed->RightClick(x, y);
    // Pressed on the link and released elsewhere: no click.
    m_pBed->LeftDown(x, y);
    m_pBed->MouseMove(250, 150);
    m_pBed->LeftUp(250, 150);
    // The press that was let go at (250, 150) adds nothing, so just three events have come so far,
    // in the order of the clicks.
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, std::string>>{
                          {1006, "quest:7"}, {1009, "quest:7"}, {1008, "quest:7"}}));
    // Pressed again and released on it: one click.
    m_pBed->Click(x, y);
    EXPECT_EQ(raised.size(), 4u);
    EXPECT_EQ(raised.back(), (std::pair<int32_t, std::string>{1006, "quest:7"}));
}

TEST_F(HUDRichLabelTest, PassThroughKinds)
{
    std::string link;
    WriteRichLink(link, 0, "go", "x", 0xFFFFFFFFu, 0, 0);
    m_pLabel->AppendContent(Doc({Str("a") + link}));
    const auto& elements = m_pLabel->GetParagraphs()[0]->GetElements();
    const CHUDRichLabelElement* plain = elements[0];
    const CHUDRichLabelElement* linkPart = const_cast<CHUDRichLabelElement*>(elements[1])->GetChild(0);
    const HUD_POSITION onPlain(plain->GetPos().x + 1, plain->GetPos().y + 2);
    const HUD_POSITION onLink(linkPart->GetPos().x + 1, linkPart->GetPos().y + 2);
    const HUD_POSITION empty(250, 150);

    // Without any kinds set the whole rectangle takes the mouse, its empty part included.
    EXPECT_TRUE(m_pLabel->PtInWindow(onPlain));
    EXPECT_TRUE(m_pLabel->PtInWindow(empty));
    // Once these kinds are added, plain characters and the empty part let the point through to
    // what lies behind, while the link, whose kind is not among them, still takes it.
    for (int32_t kind : {8, 1, 9, 3})
        m_pLabel->AddPassThroughKind(kind);
    EXPECT_FALSE(m_pLabel->PtInWindow(onPlain));
    EXPECT_TRUE(m_pLabel->PtInWindow(onLink));
    EXPECT_FALSE(m_pLabel->PtInWindow(empty));
}

TEST_F(HUDRichLabelTest, TimerCountsDownAndShowsItsTimeOutText)
{
    std::string timer;
    // A timer of id 4 that starts at 90 seconds. Only the "%s" is filled in, so the format must
    // not be run through a printf-like function, which would also read "%d" and fold "%%".
    WriteRichTimer(timer, 0, 4, 90, "%d%% left: %s", "Done", 0xFFFFFFFFu, 10000, 2);
    m_pLabel->AppendContent(Doc({timer}));
    auto* element = static_cast<CHUDRichLabelTimer*>(m_pLabel->GetParagraphs()[0]->GetElements()[0]);
    EXPECT_EQ(element->GetId(), 4);
    EXPECT_EQ(element->GetRemaining(), 90);
    const std::u16string first = element->GetText();
    // Minutes and seconds; the other "%" stay as written.
    EXPECT_EQ(first, u"%d%% left: 1\u520630\u79d2");
    // The clock counts milliseconds, so this takes 30 seconds off the 90. The timer catches up
    // during the frame, which is why one is drawn before the values are read.
    m_pBed->AdvanceClock(30000);
    m_pBed->Frame();
    EXPECT_EQ(element->GetRemaining(), 60);
    // At exactly one minute the seconds are left out rather than shown as zero.
    EXPECT_EQ(element->GetText(), u"%d%% left: 1\u5206");
    // Another 60 seconds bring it to 0, and the time-out text replaces the whole line, not just
    // the time.
    m_pBed->AdvanceClock(60000);
    m_pBed->Frame();
    EXPECT_EQ(element->GetText(), u"Done");
}

TEST_F(HUDRichLabelTest, ItemLinksReadBackWithTheirRecord)
{
    m_Data.AddItem(100, "Herb", 2, 3);
    std::vector<int32_t> grades;
    // The colour of an item link comes from this hook, asked with the item's grade. The 3 passed
    // to AddItem has to arrive here, and just once for the one link read.
    GetGuiServiceHooks().getGradeColor = [&](int32_t grade) {
        grades.push_back(grade);
        return 0xFF123456u;
    };
    const ItemImage item = MakeItem(100, 4);
    std::string element;
    ASSERT_EQ(WriteRichItem(element, 0, 1, &item), 1);
    ASSERT_EQ(m_pLabel->AppendContent(Doc({element})), 1);
    ASSERT_EQ(m_pLabel->GetParagraphs().size(), 1u);
    auto* link = static_cast<CHUDRichLabelItem*>(m_pLabel->GetParagraphs()[0]->GetElements()[0]);
    EXPECT_TRUE(link->m_bValid);
    EXPECT_EQ(link->GetRecordType(), 1);
    // The record in the link is the same, byte for byte, as the one that was written, and the
    // markup made from it again equals the markup read.
    EXPECT_EQ(std::memcmp(link->GetRecord().data(), &item, sizeof(item)), 0);
    EXPECT_EQ(link->GetColor(), 0xFF123456u);
    EXPECT_EQ(grades, std::vector<int32_t>{3});
    EXPECT_EQ(link->GetMarkup(), element);

    // A record of an unknown template is refused.
    const ItemImage unknown = MakeItem(999);
    WriteRichItem(element, 0, 1, &unknown);
    m_pLabel->Clear();
    // The document itself was read, so the result is 1, but its only paragraph went with the
    // refused item.
    EXPECT_EQ(m_pLabel->AppendContent(Doc({element})), 1);
    EXPECT_TRUE(m_pLabel->GetParagraphs().empty());

    // The click raises the record.
    m_pLabel->Clear();
    WriteRichItem(element, 0, 1, &item);
    m_pLabel->AppendContent(Doc({element}));
    link = static_cast<CHUDRichLabelItem*>(m_pLabel->GetParagraphs()[0]->GetElements()[0]);
    // As with text links, the point to click comes from a part of the link, not from the link
    // itself.
    const CHUDRichLabelElement* part = link->GetChild(0);
    ASSERT_NE(part, nullptr);
    std::vector<int32_t> raised;
    // In this test 1012 is the click, 1013 the click with Ctrl and 1014 the right click.
    for (int32_t event : {1012, 1013, 1014})
        m_pLabel->AddEventHandler(this, event, [&raised, event, &item](CHUDMessage* m) {
            auto* message = static_cast<CHUDItemMessage*>(m);
            EXPECT_EQ(message->m_Value, 1);
            // The record is compared inside the handler, while the message that carries it is
            // still there.
            EXPECT_EQ(std::memcmp(message->m_Item, &item, sizeof(item)), 0);
            raised.push_back(event);
        });
    const int32_t x = part->GetPos().x + 1;
    const int32_t y = part->GetPos().y + part->GetSize().height / 2;
    m_pBed->Click(x, y);
    m_pBed->KeyDown(17);
    m_pBed->Click(x, y);
    m_pBed->KeyUp(17);
    m_pBed->RightClick(x, y);
    EXPECT_EQ(raised, (std::vector<int32_t>{1012, 1013, 1014}));
}

TEST_F(HUDRichLabelTest, ChatFaceSizes)
{
    // The pixel count has to match the size: 30 * 20 = 600 here, and 24 * 24 = 576 for the square.
    m_pBed->WriteImage("fx/face.png", 30, 20, std::vector<uint32_t>(600, 0xFFFFFFFF));
    m_pBed->WriteFile("fx/face.spr", "1000\nfx\\face.png\n");
    m_pBed->WriteImage("fx/square.png", 24, 24, std::vector<uint32_t>(576, 0xFFFFFFFF));
    m_pBed->WriteFile("fx/square.spr", "1000\nfx\\square.png\n");
    // Id 3 is left out on purpose: the last case asks for a face nobody added.
    m_Data.AddFace(1, "fx\\face.spr");
    m_Data.AddFace(2, "fx\\square.spr");
    const struct {
        int32_t id;
        HUD_SIZE natural;
        HUD_SIZE at16;
        int32_t length;
    } cases[] = {{1, {30, 20}, {24, 16}, 1}, {2, {24, 24}, {16, 16}, 1}, {3, {0, 0}, {0, 0}, 0}};
    for (const auto& c : cases) {
        // Faces come from the object manager and go back to it at the end of each round, instead
        // of through new and delete.
        CHUDRichLabelChatFace* face = CObjectBankMgr::GetInstance()->CreateRichLabelChatFace();
        face->Init(c.id, nullptr);
        EXPECT_EQ(face->GetSize().width, c.natural.width) << c.id;
        EXPECT_EQ(face->GetSize().height, c.natural.height) << c.id;
        EXPECT_EQ(face->GetLength(), c.length);
        // The width follows the height in proportion: 30 * 16 / 20 = 24 for the first face, and
        // the square one becomes 16 by 16. The unknown face has no size and no length, and setting
        // a height must leave it so.
        face->SetHeight(16);
        EXPECT_EQ(face->GetSize().width, c.at16.width) << c.id;
        EXPECT_EQ(face->GetSize().height, c.at16.height) << c.id;
        CObjectBankMgr::GetInstance()->DestroyObject(face);
    }
}

TEST_F(HUDRichLabelTest, IconCountsAndElementMarkup)
{
    m_Data.AddItem(100, "Herb", 2);
    m_pLabel->AppendContent(Doc({"<Icon id=\"1\" type=\"2\" item=\"100\" sum=\"1\"></Icon>"
                                 "<Icon id=\"2\" type=\"2\" item=\"100\" sum=\"5\"></Icon>"
                                 "<Icon id=\"3\" type=\"9\" item=\"100\"></Icon>"
                                 "<Image id=\"5\" width=\"7\" height=\"8\" customdata=\"3\"></Image>"}));
    ASSERT_EQ(m_pLabel->GetParagraphs().size(), 1u);
    const auto& elements = m_pLabel->GetParagraphs()[0]->GetElements();
    // The icon of type 9 stays an element with an empty slot. That differs from an icon without an
    // item, which takes its paragraph with it in the reading rules.
    ASSERT_EQ(elements.size(), 4u);
    // Tells a slot without an object from an object whose count string is empty; both would
    // otherwise read as no text.
    auto count = [](CHUDRichLabelElement* e) {
        CSlotObject* object = static_cast<CHUDRichLabelIcon*>(e)->GetSlot()->GetObject();
        return object ? object->GetCountString() : u"(empty)";
    };
    // A single item shows no number; from the second icon on the sum is visible, here as "5".
    EXPECT_EQ(count(elements[0]), u"");
    EXPECT_EQ(count(elements[1]), u"5");
    EXPECT_EQ(count(elements[2]), u"(empty)");
    // The markup that the image hands out has -1 for both sizes and no customdata, while the
    // element itself keeps the 7 by 8 it was read with.
    EXPECT_EQ(elements[3]->GetMarkup(), "<Image id=\"5\" width=\"-1\" height=\"-1\"></Image>");
    EXPECT_EQ(elements[3]->GetSize().width, 7);
    EXPECT_EQ(elements[3]->GetSize().height, 8);
}

TEST_F(HUDRichLabelTest, ContentSizeAndElementPositions)
{
    m_pLabel->AppendContent(Doc({Str("ab"), Str("cd")}));
    const HUD_SIZE* size = m_pLabel->GetContentSize();
    const auto& paragraphs = m_pLabel->GetParagraphs();
    // Paragraphs are stacked without a gap, so the content is as high as their sum.
    EXPECT_EQ(size->height, paragraphs[0]->GetSize().height + paragraphs[1]->GetSize().height);
    const CHUDRichLabelElement* second = paragraphs[1]->GetElements()[1];
    // An element knows its place only within its paragraph. The label adds the height of the
    // paragraphs above, here the first one, and x stays as it is.
    const HUD_POSITION pos = m_pLabel->GetElementPos(second);
    EXPECT_EQ(pos.x, second->GetPos().x);
    EXPECT_EQ(pos.y, paragraphs[0]->GetSize().height + second->GetPos().y);
    // The search calls this for elements until it returns non-zero; its second argument is the
    // pointer given to FindElement, unused here.
    auto isD = [](CHUDRichLabelElement* e, void*) { return e->GetText() == u"d" ? 1 : 0; };
    EXPECT_EQ(m_pLabel->FindElement(isD, nullptr), second);
    // A width of 1 is less than any of the four characters needs, so each takes a line of its own:
    // four lines, each as high as the first paragraph's single one.
    const HUD_SIZE narrow = m_pLabel->MeasureContent(1);
    EXPECT_EQ(narrow.height, 4 * paragraphs[0]->GetSize().height);
}

// A label's characters go to the batcher together, but an element between
// them is handed over first: it lies in front of the characters before it
// and behind those after it. Colour and alpha, set when the content or the
// label's alpha changes, reach the drawn glyphs.
TEST_F(HUDRichLabelTest, AnImageBetweenCharactersLiesBetweenThemAndAlphaReachesTheGlyphs)
{
    std::string green;
    WriteRichString(green, 0, "cd", 0xFF00FF00u, 10000);
    std::string link;
    WriteRichLink(link, 0, "ef", "quest:7", 0xFF0000FFu, 0, 33);
    m_pLabel->AppendContent(Doc({Str("ab") + "<Image id=\"1002\" width=\"10\" height=\"12\"></Image>" + green + link}));
    // Picture quads carry character 0, which is in none of the strings asked for, so they are left
    // out by themselves.
    auto depthsOf = [](const std::vector<DrawnQuad>& quads, const std::u16string& characters) {
        std::vector<float> depths;
        for (const DrawnQuad& quad : quads)
            if (characters.find(quad.character) != std::u16string::npos)
                depths.push_back(quad.depth);
        return depths;
    };
    const std::vector<DrawnQuad> quads = DrawnQuads(m_pBed->Frame());
    const std::vector<float> before = depthsOf(quads, u"ab");
    // "a" and "b" are elements 0 and 1, so the image is 2; the check on its kind guards that
    // count.
    const CHUDRichLabelElement* picture = m_pLabel->GetParagraphs()[0]->GetElements()[2];
    ASSERT_EQ(picture->GetKind(), kRichImage);
    std::vector<float> image;
    // Picks the quads that show no glyph and start within the image's width. Element and frame
    // coordinates agree because the label lies at the origin.
    for (const DrawnQuad& quad : quads)
        if (quad.character == 0 && quad.x >= float(picture->GetPos().x) &&
            quad.x < float(picture->GetPos().x + picture->GetSize().width))
            image.push_back(quad.depth);
    const std::vector<float> after = depthsOf(quads, u"cdef");
    // Style 10000 draws one quad for each character, so the counts also show that none was missed
    // or drawn twice.
    ASSERT_EQ(before.size(), 2u);
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(after.size(), 4u);
    // A smaller depth lies in front.
    EXPECT_LT(*std::max_element(image.begin(), image.end()), *std::min_element(before.begin(), before.end()));
    EXPECT_GT(*std::min_element(image.begin(), image.end()), *std::max_element(after.begin(), after.end()));

    // Only the top byte of each colour changes, from FF to 80: the green 0xFF00FF00 becomes
    // 0x8000FF00. The link's characters have to follow as well, though they belong to its parts.
    m_pLabel->SetAlpha(0x80);
    std::map<char16_t, uint32_t> colours;
    for (const DrawnQuad& quad : DrawnQuads(m_pBed->Frame()))
        if (quad.character != 0)
            colours[quad.character] = quad.colour;
    EXPECT_EQ(colours, (std::map<char16_t, uint32_t>{{u'a', 0x80FFFFFFu},
                                                     {u'b', 0x80FFFFFFu},
                                                     {u'c', 0x8000FF00u},
                                                     {u'd', 0x8000FF00u},
                                                     {u'e', 0x800000FFu},
                                                     {u'f', 0x800000FFu}}));
}

// Links a cleared label read from its next content are new links: a press
// on the old one is no click on the new one, which carries its own id,
// custom data and colour.
TEST_F(HUDRichLabelTest, ALinkReadAgainAfterAClearKeepsNothingOfTheOldOne)
{
    std::string old;
    WriteRichLink(old, 0, "go", "quest:7", 0xFF00FF00u, 0, 33);
    m_pLabel->AppendContent(Doc({old}));
    // Looks the part up again on every call, because Clear takes the old elements away and a kept
    // pointer would be left behind.
    auto firstPart = [this] {
        return m_pLabel->GetParagraphs()[0]->GetElements()[0]->GetChild(0);
    };
    const int32_t x = firstPart()->GetPos().x + 1;
    const int32_t y = firstPart()->GetPos().y + firstPart()->GetSize().height / 2;
    std::vector<std::pair<int32_t, std::string>> raised;
    std::vector<int32_t> values;
    for (int32_t event : {1006, 1008})
        m_pLabel->AddEventHandler(this, event, [&, event](CHUDMessage* m) {
            auto* message = static_cast<CHUDStringMessage*>(m);
            raised.emplace_back(event, message->m_Text);
            values.push_back(message->m_Value);
        });
    // Both buttons go down on the old link and come up on the new one, which lies at the same
    // place. A label that remembered the pressed link by its place or its reused memory would
    // raise 1006 and 1008 here.
    m_pBed->LeftDown(x, y);
    m_pBed->RightDown(x, y);
    m_pLabel->Clear();
    std::string fresh;
    WriteRichLink(fresh, 0, "no", "quest:8", 0xFFFF0000u, 0, 0);
    m_pLabel->AppendContent(Doc({fresh}));
    m_pBed->LeftUp(x, y);
    m_pBed->RightUp(x, y);
    EXPECT_TRUE(raised.empty());
    // A full click on the new link works at once, so the lost presses leave no state behind that
    // blocks it.
    m_pBed->Click(x, y);
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, std::string>>{{1006, "quest:8"}}));
    // The new link was written with custom data 0; a 33 here would be left over from the old one.
    EXPECT_EQ(values, std::vector<int32_t>{0});
    std::map<char16_t, uint32_t> colours;
    for (const DrawnQuad& quad : DrawnQuads(m_pBed->Frame()))
        if (quad.character != 0)
            colours[quad.character] = quad.colour;
    EXPECT_EQ(colours, (std::map<char16_t, uint32_t>{{u'n', 0xFFFF0000u}, {u'o', 0xFFFF0000u}}));
}

// A label keeps the String elements of the content it drops for the next
// (with a link's parts): the glyphs they showed go back to their fonts, two
// fonts here, and the next content, read into them, holds its own glyphs
// and shows its own text.
TEST_F(HUDRichLabelTest, ContentDroppedHoldsNoGlyphsAndTheNextHoldsItsOwn)
{
    // The two styles must lead to different fonts, as a shared font would mix the counts of the
    // two.
    CHUDFont* plain = GetHUDRes()->GetFontStyle(10000)->font;
    CHUDFont* shadowed = GetHUDRes()->GetFontStyle(10001)->font;
    ASSERT_TRUE(plain && shadowed && plain != shadowed);
    // The references the label's content holds, over those held before it.
    auto references = [](CHUDFont* font, char16_t character) {
        // GetGlyph takes a reference itself, so one is taken off the count, and ReleaseGlyph gives
        // it back. Asking therefore leaves the number as it was.
        const int32_t count = font->GetGlyph(character)->references - 1;
        font->ReleaseGlyph(character);
        return count;
    };
    // References that others already hold on these glyphs are noted first, so that held reports
    // only what the label's content adds.
    std::map<std::pair<CHUDFont*, char16_t>, int32_t> before;
    for (CHUDFont* font : {plain, shadowed})
        for (char16_t character : {u'Q', u'x', u'z'})
            before[{font, character}] = references(font, character);
    auto held = [&](CHUDFont* font, char16_t character) {
        return references(font, character) - before[{font, character}];
    };
    // The first string is in the shadowed style, the link in the plain one, and the last string,
    // in a paragraph of its own, is plain too. That way one letter can be counted in two fonts and
    // in two kinds of element.
    auto content = [](const char* big, const char* name, const char* small) {
        std::string first, link;
        WriteRichString(first, 0, big, 0xFFFFFFFFu, 10001);
        WriteRichLink(link, 0, name, "quest:1", 0xFF0000FFu, 10000, 0);
        return Doc({first + link, Str(small)});
    };
    ASSERT_EQ(m_pLabel->AppendContent(content("QQz", "Qx", "Q")), 1);
    // "QQz" gives the shadowed font two of Q. The plain font has one from the link "Qx" and one
    // from the second paragraph, and the x comes from the link alone.
    EXPECT_EQ(held(shadowed, u'Q'), 2);
    EXPECT_EQ(held(plain, u'Q'), 2);
    EXPECT_EQ(held(plain, u'x'), 1);

    m_pLabel->Clear();
    // Every pair of font and letter is checked, so a glyph given back to the wrong font would show
    // up as well.
    for (CHUDFont* font : {plain, shadowed})
        for (char16_t character : {u'Q', u'x', u'z'})
            EXPECT_EQ(held(font, character), 0) << char(character);

    ASSERT_EQ(m_pLabel->AppendContent(content("z", "zzx", "xQ")), 1);
    // Now the shadowed font holds just the z of the first string. The plain one has two z from
    // "zzx", an x from the link and another from "xQ", and one Q. A count left over from the first
    // content would make one of these too high.
    EXPECT_EQ(held(shadowed, u'z'), 1);
    EXPECT_EQ(held(shadowed, u'Q'), 0);
    EXPECT_EQ(held(plain, u'z'), 2);
    EXPECT_EQ(held(plain, u'x'), 2);
    EXPECT_EQ(held(plain, u'Q'), 1);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"zzzx", u"xQ"}));
    // Gathers each drawn letter once and sorts them, since neither the order nor a shadow's extra
    // quads matter here. In sorted order the capital Q comes first.
    std::u16string drawn;
    for (const DrawnQuad& quad : DrawnQuads(m_pBed->Frame()))
        if (quad.character != 0 && drawn.find(quad.character) == std::u16string::npos)
            drawn += quad.character;
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, u"Qxz");
}

// The content of the kept-quads cases: plain characters around a picture,
// a coloured string and a link, then an outlined and a shadowed paragraph.
std::string KeptContent()
{
    std::string green;
    WriteRichString(green, 0, "cd", 0xFF00FF00u, 10000);
    std::string link;
    WriteRichLink(link, 0, "ef", "quest:7", 0xFF0000FFu, 0, 33);
    std::string outlined;
    WriteRichString(outlined, 0, "gh", 0xFFFFD040u, 10002);
    std::string shadowed;
    WriteRichString(shadowed, 0, "ij", 0xFFFFFFFFu, 10001);
    // In the first paragraph "a" and "b" are elements 0 and 1, the image is 2, "c" and "d" are 3
    // and 4, and the link is 5. The two tests below reach the link by that index, so anything put
    // before it has to be counted in.
    return Doc({Str("ab") + "<Image id=\"1002\" width=\"10\" height=\"12\"></Image>" + green + link, outlined,
                shadowed});
}

// A label drawn again unchanged puts the glyph quads it kept from its last
// draw. Each event that changes what it shows, through the caller that
// makes it (a refill, a scroll, the mouse, the console), gives the very
// quads, depths and pixels a label brought to that state without drawing
// shows, and the change shows.
TEST_F(HUDRichLabelTest, EveryChangeShowsWhatAFreshDrawShows)
{
    auto linkPart = [](CHUDRichLabel* label) {
        return label->GetParagraphs()[0]->GetElements()[5]->GetChild(0);
    };
    // Console variables belong to the engine, not to a label, so a change reaches everything drawn
    // after it and has to be undone at the end of each case.
    auto setConsole = [this](const char* name, const char* value) {
        m_pBed->Engine().GetClient()->SetConsoleVariable(name, value);
    };
    // before brings a label to its starting state and change is the event under test. Both take
    // the label as an argument because they run on two: one drawn in between, one not.
    struct Case {
        const char* name;
        std::function<void(CHUDRichLabel*)> before;
        std::function<void(CHUDRichLabel*)> change;
    };
    const auto none = [](CHUDRichLabel*) {};
    const Case cases[] = {
        {"content replaced", none,
         [](CHUDRichLabel* l) {
             l->Clear();
             l->AppendContent(Doc({Str("xy")}));
         }},
        {"a line appended", none, [](CHUDRichLabel* l) { l->AppendContent(Doc({Str("kl")})); }},
        {"the oldest paragraph dropped", none, [](CHUDRichLabel* l) { l->SetMaxParagraphs(2); }},
        {"alpha", none, [](CHUDRichLabel* l) { l->SetAlpha(0x80); }},
        {"scrolled over the top edge", none, [](CHUDRichLabel* l) { l->SetClientOffset(HUD_POSITION(0, -5)); }},
        {"scrolled back", [](CHUDRichLabel* l) { l->SetClientOffset(HUD_POSITION(0, -5)); },
         [](CHUDRichLabel* l) { l->SetClientOffset(HUD_POSITION(0, 0)); }},
        // Paragraphs crossing the clip keep their cut quads while the clip
        // lies at the same place relative to them.
        {"moved, scrolled over the top edge", [](CHUDRichLabel* l) { l->SetClientOffset(HUD_POSITION(0, -5)); },
         [](CHUDRichLabel* l) { l->SetPos(HUD_POSITION(40, 50)); }},
        {"content replaced, scrolled over the top edge",
         [](CHUDRichLabel* l) { l->SetClientOffset(HUD_POSITION(0, -5)); },
         [](CHUDRichLabel* l) {
             l->Clear();
             l->AppendContent(Doc({Str("xy"), Str("zw")}));
         }},
        {"narrowed", none, [](CHUDRichLabel* l) { l->SetSize(HUD_SIZE(30, 200)); }},
        {"moved", none, [](CHUDRichLabel* l) { l->SetPos(HUD_POSITION(40, 50)); }},
        {"link hovered", none,
         [&](CHUDRichLabel* l) {
             // The hover goes through the mouse rather than a call on the link, so it reaches
             // whichever label is visible at that point. That is why the loop keeps only one of
             // them shown.
             const CHUDRichLabelElement* part = linkPart(l);
             m_pBed->MouseMove(part->GetPos().x + 1, part->GetPos().y + part->GetSize().height / 2);
         }},
        {"link left",
         [&](CHUDRichLabel* l) {
             const CHUDRichLabelElement* part = linkPart(l);
             m_pBed->MouseMove(part->GetPos().x + 1, part->GetPos().y + part->GetSize().height / 2);
         },
         [&](CHUDRichLabel*) { m_pBed->MouseMove(400, 400); }},
        {"outlines drawn once", none, [&](CHUDRichLabel*) { setConsole("DrawFontMode", "2"); }},
        {"text hidden", none, [&](CHUDRichLabel*) { setConsole("DrawFont", "0"); }},
    };
    // The fixture's own label covers the same place and would stand between the mouse and the
    // labels made here.
    m_pLabel->Show(false);
    // Each case uses two ids, counted up from 30, well clear of the fixture's 20.
    int32_t id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = new CHUDRichLabel(m_pDialog, id++, HUD_RECT(0, 0, 300, 200));
        ASSERT_TRUE(label->AppendContent(KeptContent()));
        // Guards the index of the link before any case relies on it.
        ASSERT_EQ(linkPart(label)->GetText(), u"e");
        c.before(label);
        // This first frame makes the label build its quads; the next one, with nothing changed,
        // has to give the same records from what was kept.
        const DrawnFrame first(m_pBed->Frame());
        const CHudImage firstPicture = m_pBed->Rasterise(m_pBed->LastFrame());
        ASSERT_FALSE(first.quads.empty());
        EXPECT_EQ(DrawnFrame(m_pBed->Frame()), first) << "drawn again unchanged";

        c.change(label);
        const DrawnFrame kept(m_pBed->Frame());
        const CHudImage keptPicture = m_pBed->Rasterise(m_pBed->LastFrame());
        // Without this check a label that ignored the change could still pass the comparison of
        // its own two frames, and a change with no visible effect would prove nothing.
        EXPECT_NE(keptPicture.m_Pixels, firstPicture.m_Pixels) << "the change shows";
        EXPECT_EQ(DrawnFrame(m_pBed->Frame()), kept) << "drawn again after the change";

        // A label brought to the same state without a draw between.
        m_pBed->MouseMove(400, 400);
        label->Show(false);
        auto* fresh = new CHUDRichLabel(m_pDialog, id++, HUD_RECT(0, 0, 300, 200));
        ASSERT_TRUE(fresh->AppendContent(KeptContent()));
        // No frame is drawn between these two calls, so the fresh label has no quads from an
        // earlier state that it could wrongly reuse.
        c.before(fresh);
        c.change(fresh);
        EXPECT_EQ(DrawnFrame(m_pBed->Frame()), kept) << "as a fresh label draws";
        // The pixels are compared as well as the records, against the picture taken before the
        // fresh label existed.
        EXPECT_EQ(m_pBed->Rasterise(m_pBed->LastFrame()).m_Pixels, keptPicture.m_Pixels);

        // Puts back what a case may have changed for everyone, the console variables and the
        // mouse, and hides the label so that the next case is drawn alone.
        setConsole("DrawFontMode", "1");
        setConsole("DrawFont", "1");
        m_pBed->MouseMove(400, 400);
        fresh->Show(false);
    }
}

// A label without a parent drawn by its owner (as a chat bubble is), whole
// and across its clip's edges, hovered link included: what it puts from its
// kept quads is what drawing each element afresh puts.
TEST_F(HUDRichLabelTest, KeptQuadsAreWhatEachElementDrawsAfresh)
{
    m_pLabel->Show(false);
    CHUDRichLabel bubble(nullptr, -1, HUD_RECT(0, 0, 194, 160));
    ASSERT_TRUE(bubble.AppendContent(KeptContent()));
    // A place away from the origin makes sure that the label's own position goes into the kept
    // quads; at (0, 0) a forgotten offset would not show.
    bubble.SetPos(HUD_POSITION(211, 97));
    auto drawLabel = [&](const HUD_RECT& clip) {
        // No dialog draws the bubble, so it is rendered from a hook that runs within the frame.
        // The hook refers to clip and bubble by reference and is taken off again before the
        // function returns.
        m_pBed->SetDrawHook([&] {
            CHUDRenderMessage message(HUD_POSITION(0, 0), clip, 0);
            bubble.Render(&message);
        });
        const DrawnFrame drawn(m_pBed->Frame());
        m_pBed->SetDrawHook(nullptr);
        return drawn;
    };
    // Each element drawn on its own, as the label drew before it kept quads.
    auto drawElements = [&](const HUD_RECT& clip) {
        m_pBed->SetDrawHook([&] {
            // The elements are cut to the part of the label that lies inside the clip, as the
            // label's own drawing is. With no overlap nothing is drawn.
            HUD_RECT visible(bubble.GetRect().x, bubble.GetRect().y, bubble.GetRect().width, bubble.GetRect().height);
            if (!CHUDDrawBatcher::IntersectClip(visible, clip))
                return;
            const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
            // The quads start out empty for each draw, so nothing from an earlier one can slip
            // into the picture used for comparison.
            CHUDGlyphQuads quads;
            int32_t y = bubble.GetRect().y;
            for (CHUDRichLabelParagraph* paragraph : bubble.GetParagraphs()) {
                for (CHUDRichLabelElement* element : paragraph->GetElements())
                    element->Draw(HUD_POSITION(bubble.GetRect().x, y), visible, settings, quads);
                // Elements know only their place within a paragraph, so y moves down by each
                // paragraph's height, the same stacking as in the label.
                y += paragraph->GetSize().height;
            }
        });
        const DrawnFrame drawn(m_pBed->Frame());
        m_pBed->SetDrawHook(nullptr);
        return drawn;
    };
    const int32_t top = bubble.GetRect().y;
    const int32_t firstHeight = bubble.GetParagraphs()[0]->GetSize().height;
    // The second clip begins halfway down the first line. The third starts 3 pixels inside the
    // label's left edge, and since it begins at y 0 its height is also its lower edge, 4 pixels
    // into the second paragraph.
    const HUD_RECT clips[] = {
        HUD_RECT(0, 0, 800, 600),
        // Through the first line's characters, and along the outlined line.
        HUD_RECT(0, top + firstHeight / 2, 800, 600),
        HUD_RECT(bubble.GetRect().x + 3, 0, 800, top + firstHeight + 4),
    };
    // The round without hover has to come first: the link is entered once, by a direct call as no
    // dialog passes the mouse on, and is never left again.
    for (bool hovered : {false, true}) {
        if (hovered)
            bubble.GetParagraphs()[0]->GetElements()[5]->OnMouseEnter(nullptr);
        for (const HUD_RECT& clip : clips) {
            SCOPED_TRACE(testing::Message() << "hovered " << hovered << " clip top " << clip.y);
            const DrawnFrame kept = drawLabel(clip);
            // The second draw with the same clip is the one that can use kept quads, and it must
            // match the first.
            EXPECT_EQ(drawLabel(clip), kept);
            // Taken before drawElements, because LastFrame then gives the elements' frame and no
            // longer the label's.
            const CHudImage picture = m_pBed->Rasterise(m_pBed->LastFrame());
            const DrawnFrame fresh = drawElements(clip);
            EXPECT_EQ(kept, fresh);
            EXPECT_EQ(m_pBed->Rasterise(m_pBed->LastFrame()).m_Pixels, picture.m_Pixels);
            // Nothing but the underline of the hovered link adds flat quads, so this shows that it
            // was really drawn; two frames that both lacked it would still be equal.
            EXPECT_EQ(kept.flats.empty(), !hovered) << "the hover underline";
        }
    }
}

} // namespace
