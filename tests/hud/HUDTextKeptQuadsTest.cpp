// A text drawn again unchanged draws the glyph quads it kept from its last
// draw at the new place. Every event that changes what it shows must give
// the picture, and the very quads and depths, a fresh text draws.
#include "HUDText.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "HUDDrawBatcher.h"
#include "HUDDialog.h"
#include "HUDFont.h"
#include "HUDGlyphRun.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

constexpr int32_t kPlain = 10000, kShadowed = 10001, kOutlined = 10002;

// What a frame handed to the engine, comparable as a whole: each draw's
// kind, texture and records (corners with their depths, colours and texture
// coordinates).
struct DrawnFrame {
    std::vector<EDrawKind> kinds;
    std::vector<HTEXTURE> textures;
    std::vector<LT_POLYGT4> quads;
    std::vector<LT_POLYF4> flats;

    bool operator==(const DrawnFrame& other) const
    {
        return kinds == other.kinds && textures == other.textures && quads.size() == other.quads.size() &&
               flats.size() == other.flats.size() &&
               std::memcmp(quads.data(), other.quads.data(), quads.size() * sizeof(LT_POLYGT4)) == 0 &&
               std::memcmp(flats.data(), other.flats.data(), flats.size() * sizeof(LT_POLYF4)) == 0;
    }
};

// The state a name plate sets on its kept text before each draw.
struct TextState {
    int32_t style = kOutlined;
    std::u16string text = u"Mirelle Gaunt";
    uint32_t format = CHUDText::kClip | CHUDText::kSingleLine;
    HUD_SIZE extent = HUD_SIZE(0, 0);
    uint32_t color = 0xFFFFD040;
    uint32_t shadowColor = 0xFF101010;
    HUD_POSITION position = HUD_POSITION(300, 200);
    HUD_RECT clip = HUD_RECT(0, 0, 800, 600);
};

class HUDTextKeptQuadsTest : public ::testing::Test {
protected:
    HUDTextKeptQuadsTest() { m_pKept = Make(); }
    ~HUDTextKeptQuadsTest() override { GetHUDSystem()->FreeText(m_pKept); }

    static CHUDText* Make()
    {
        CHUDText* text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        EXPECT_NE(text, nullptr);
        return text;
    }
    // As a plate's line does: a text takes its font once, the rest is set
    // (mostly to what it was) before every draw.
    static void Apply(CHUDText* text, const TextState& state, bool first)
    {
        if (first)
            text->SetFont(GetHUDRes()->GetFontStyle(state.style));
        text->SetFormat(state.format);
        text->SetExtent(state.extent.width, state.extent.height);
        text->SetText(state.text.c_str());
        text->SetColor(state.color);
        text->SetShadowColor(state.shadowColor);
    }
    DrawnFrame DrawFrame(CHUDText* text, const TextState& state)
    {
        m_Bed.SetDrawHook([&] { text->Draw(state.position, state.clip); });
        m_Last = m_Bed.Frame();
        m_Bed.SetDrawHook(nullptr);
        return Collect(m_Last);
    }
    static DrawnFrame Collect(const CHudFrame& frame)
    {
        DrawnFrame drawn;
        for (const CRecordedDraw& draw : frame.m_Draws) {
            drawn.kinds.push_back(draw.m_Kind);
            drawn.textures.push_back(draw.m_hTexture);
            drawn.quads.insert(drawn.quads.end(), draw.m_Quads.begin(), draw.m_Quads.end());
            drawn.flats.insert(drawn.flats.end(), draw.m_Flat.begin(), draw.m_Flat.end());
        }
        return drawn;
    }
    // The kept text's frame in that state (its font set once, at the start).
    DrawnFrame DrawKept(const TextState& state)
    {
        Apply(m_pKept, state, false);
        return DrawFrame(m_pKept, state);
    }
    // A text made and drawn once in that state.
    DrawnFrame DrawFresh(const TextState& state, CHudImage* picture = nullptr)
    {
        CHUDText* fresh = Make();
        Apply(fresh, state, true);
        const DrawnFrame drawn = DrawFrame(fresh, state);
        if (picture)
            *picture = m_Bed.Rasterise(m_Last);
        GetHUDSystem()->FreeText(fresh);
        return drawn;
    }
    // The text drawn character by character, each glyph run at its place
    // in the layout and cut on its own: what a text drew before it kept
    // its quads.
    DrawnFrame DrawPerCharacter(CHUDText* text, const TextState& state)
    {
        text->GetSize();
        m_Bed.SetDrawHook([&] {
            const CHUDGlyphRun::DrawSettings settings = CHUDGlyphRun::ReadDrawSettings();
            CHUDGlyphQuads quads;
            for (const CHUDText::Line& line : text->GetLines()) {
                for (uint32_t i = 0; i < line.runCount; ++i) {
                    const CHUDText::Run& run = text->GetRuns()[line.firstRun + i];
                    run.run->Draw(HUD_POSITION(state.position.x + line.originX + run.x,
                                               state.position.y + line.originY + run.y),
                                  state.clip, settings, quads);
                }
            }
        });
        m_Last = m_Bed.Frame();
        m_Bed.SetDrawHook(nullptr);
        return Collect(m_Last);
    }
    void SetConsole(const char* name, const char* value)
    {
        m_Bed.Engine().GetClient()->SetConsoleVariable(name, value);
    }

    CHudTestBed m_Bed;
    CHUDText* m_pKept = nullptr;
    CHudFrame m_Last;
};

// Each event after a few draws of the same text: the next draw shows what a
// fresh text in the new state shows (same quads, depths and pixels), and
// that differs from the old state's picture.
TEST_F(HUDTextKeptQuadsTest, EveryChangeShowsWhatAFreshTextShows)
{
    struct Case {
        const char* name;
        TextState before;
        std::function<void(TextState&)> change;
        std::function<void()> console = nullptr; // a console change with it
    };
    const TextState plate;
    TextState shadowed;
    shadowed.style = kShadowed;
    TextState boxed;
    boxed.format = CHUDText::kClip | CHUDText::kSingleLine | CHUDText::kCenter | CHUDText::kMiddle;
    boxed.extent = HUD_SIZE(200, 40);
    TextState clipped = plate; // wholly inside its clip
    clipped.clip = HUD_RECT(250, 150, 300, 100);
    TextState crossing = clipped; // over its clip's top and right edges
    crossing.position = HUD_POSITION(480, 143);
    TextState unclipped = plate;
    unclipped.format &= ~CHUDText::kClip;
    TextState underlined = plate;
    underlined.format |= CHUDText::kUnderline;
    const Case cases[] = {
        {"text", plate, [](TextState& s) { s.text = u"Mirelle Gaunr"; }},
        {"shorter text", plate, [](TextState& s) { s.text = u"Mire"; }},
        {"colour", plate, [](TextState& s) { s.color = 0xFF40FF40; }},
        {"outline colour", plate, [](TextState& s) { s.shadowColor = 0xFF802020; }},
        {"shadow colour", shadowed, [](TextState& s) { s.shadowColor = 0xFF2020F0; }},
        {"alignment", boxed, [](TextState& s) { s.format = (s.format & ~CHUDText::kCenter) | CHUDText::kRight; }},
        {"extent", boxed, [](TextState& s) { s.extent = HUD_SIZE(260, 60); }},
        {"clip format off", crossing, [](TextState& s) { s.format &= ~CHUDText::kClip; }},
        {"underline on", plate, [](TextState& s) { s.format |= CHUDText::kUnderline; }},
        {"underline off", underlined, [](TextState& s) { s.format &= ~CHUDText::kUnderline; }},
        {"underlined, moved", underlined, [](TextState& s) { s.position = HUD_POSITION(310, 230); }},
        {"moved", plate, [](TextState& s) { s.position = HUD_POSITION(420, 96); }},
        {"moved across the clip's edge", clipped, [&](TextState& s) { s.position = crossing.position; }},
        {"moved along the clip's edge", crossing, [](TextState& s) { s.position.x -= 7; }},
        {"moved back inside the clip", crossing, [&](TextState& s) { s.position = clipped.position; }},
        {"moved wholly outside the clip", clipped, [](TextState& s) { s.position = HUD_POSITION(600, 400); }},
        // Places a float no longer holds whole: the quads are moved before
        // they become floats, as a fresh text's are made.
        {"moved past a float's whole numbers", unclipped,
         [](TextState& s) { s.position = HUD_POSITION(16777217, 200); }},
        // A text crossing its clip keeps its cut quads while the clip lies
        // at the same place relative to it.
        {"moved with its clip", crossing,
         [](TextState& s) {
             s.position = HUD_POSITION(s.position.x - 30, s.position.y + 20);
             s.clip.x -= 30;
             s.clip.y += 20;
         }},
        {"text, across the clip's edge", crossing, [](TextState& s) { s.text = u"Nirelle Gaunt"; }},
        {"colour, across the clip's edge", crossing, [](TextState& s) { s.color = 0xFF40FF40; }},
        {"outlines drawn once", plate, [](TextState&) {}, [this] { SetConsole("DrawFontMode", "2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetHUDSystem()->FreeText(m_pKept);
        m_pKept = Make();
        Apply(m_pKept, c.before, true);
        const DrawnFrame first = DrawKept(c.before);
        ASSERT_FALSE(first.quads.empty());
        EXPECT_EQ(DrawKept(c.before), first) << "drawn again unchanged";

        TextState after = c.before;
        c.change(after);
        if (c.console)
            c.console();
        const DrawnFrame kept = DrawKept(after);
        const CHudImage keptPicture = m_Bed.Rasterise(m_Last);
        CHudImage freshPicture;
        EXPECT_EQ(kept, DrawFresh(after, &freshPicture));
        EXPECT_EQ(keptPicture.m_Pixels, freshPicture.m_Pixels);
        EXPECT_EQ(kept, DrawPerCharacter(m_pKept, after));
        if (!c.console) {
            CHudImage oldPicture;
            DrawFresh(c.before, &oldPicture);
            EXPECT_NE(keptPicture.m_Pixels, oldPicture.m_Pixels) << "the change shows";
        }
        EXPECT_EQ(DrawKept(after), kept) << "drawn again after the change";
        SetConsole("DrawFontMode", "1");
    }
}

// Drawn once hidden by "DrawFont", and again after "DrawFontMode" went back:
// each draw follows the console as a fresh text does.
TEST_F(HUDTextKeptQuadsTest, DrawSettingsAreReadAtEveryDraw)
{
    const TextState plate;
    Apply(m_pKept, plate, true);
    const DrawnFrame nine = DrawKept(plate);
    SetConsole("DrawFont", "0");
    EXPECT_TRUE(DrawKept(plate).quads.empty());
    SetConsole("DrawFont", "1");
    EXPECT_EQ(DrawKept(plate), nine);
    SetConsole("DrawFontMode", "2");
    const DrawnFrame once = DrawKept(plate);
    EXPECT_EQ(once, DrawFresh(plate));
    EXPECT_EQ(once.quads.size() * 5, nine.quads.size()) << "two quads a glyph instead of ten";
    SetConsole("DrawFontMode", "1");
    EXPECT_EQ(DrawKept(plate), nine);
}

// The settings hold for a draw pass: a console change in the middle of one
// shows from the next pass (the next frame) on, for every text alike.
TEST_F(HUDTextKeptQuadsTest, DrawSettingsHoldForADrawPass)
{
    TextState upper;
    upper.style = kPlain;
    TextState lower = upper;
    lower.text = u"Thornwick";
    lower.position = HUD_POSITION(300, 260);
    Apply(m_pKept, upper, true);
    CHUDText* other = Make();
    Apply(other, lower, true);
    m_Bed.SetDrawHook([&] {
        m_pKept->Draw(upper.position, upper.clip);
        SetConsole("DrawFont", "0");
        other->Draw(lower.position, lower.clip);
    });
    m_Bed.Frame();
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.LastFrame()), (std::vector<std::u16string>{upper.text, lower.text}));
    m_Bed.Frame();
    EXPECT_TRUE(m_Bed.DecodeText(m_Bed.LastFrame()).empty()) << "hidden from the next pass on";
    m_Bed.SetDrawHook(nullptr);
    SetConsole("DrawFont", "1");
    EXPECT_EQ(DrawKept(upper), DrawFresh(upper));
    GetHUDSystem()->FreeText(other);
}

// A text not drawn for five minutes gives its runs and kept quads back; the
// font recycles the freed glyphs' cells for other characters; drawn again,
// the text shows what a fresh one shows.
TEST_F(HUDTextKeptQuadsTest, AnIdleTextDrawsAfreshAfterTheFontPurge)
{
    TextState plate;
    plate.style = kPlain;
    plate.text = u"qzjx";
    Apply(m_pKept, plate, true);
    const DrawnFrame before = DrawKept(plate);
    m_Bed.Frame(300001);
    ASSERT_TRUE(m_pKept->IsPurged());
    CHUDFont* font = GetHUDRes()->GetFontStyle(kPlain)->font;
    font->Purge();
    ASSERT_GE(font->GetReuseCount(), 4u);
    // Other characters take the freed cells.
    CHUDText* other = Make();
    TextState otherState = plate;
    otherState.text = u"\u00e9\u00e8\u00ea\u00eb";
    otherState.position = HUD_POSITION(40, 40);
    Apply(other, otherState, true);
    DrawFrame(other, otherState);

    const DrawnFrame again = DrawKept(plate);
    EXPECT_EQ(m_Bed.DecodeText(m_Last), std::vector<std::u16string>{u"qzjx"});
    const CHudImage keptPicture = m_Bed.Rasterise(m_Last);
    GetHUDSystem()->FreeText(other);
    CHudImage freshPicture;
    EXPECT_EQ(again, DrawFresh(plate, &freshPicture));
    EXPECT_EQ(keptPicture.m_Pixels, freshPicture.m_Pixels);
    EXPECT_EQ(again, DrawPerCharacter(m_pKept, plate));
    EXPECT_EQ(before.quads.size(), again.quads.size());
}

// A plate's line moves every frame: each frame shows the text at its new
// place, read back from the glyphs drawn.
TEST_F(HUDTextKeptQuadsTest, AMovedTextDrawsAtItsNewPlace)
{
    TextState plate;
    plate.style = kPlain;
    plate.text = u"Ab";
    Apply(m_pKept, plate, true);
    for (const HUD_POSITION& at : {HUD_POSITION(10, 10), HUD_POSITION(500, 12), HUD_POSITION(-3, 580)}) {
        plate.position = at;
        const DrawnFrame kept = DrawKept(plate);
        const std::vector<CHudDecodedGlyph> glyphs = m_Bed.DecodeGlyphs(m_Last);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].m_Char, u'A');
        EXPECT_EQ(glyphs[0].m_OriginX, at.x);
        EXPECT_EQ(glyphs[0].m_OriginY, at.y);
        EXPECT_EQ(kept, DrawFresh(plate));
        EXPECT_EQ(kept, DrawPerCharacter(m_pKept, plate));
    }
}

// A text whose glyphs lie on two glyph pages, with stretches longer than
// one add to the batcher: kept, it hands the batcher the very adds (quads,
// depths, textures) a text drawn character by character does, at every
// place.
TEST_F(HUDTextKeptQuadsTest, ATextOverTwoGlyphPagesKeepsItsAdds)
{
    TextState state;
    CHUDFont* font = GetHUDRes()->GetFontStyle(state.style)->font;
    const std::u16string before = u"Thornwick", after = u"Bridge";
    // The Latin glyphs first, then characters enough to fill the first page.
    std::vector<char16_t> held;
    for (char16_t c : before + after) {
        font->GetGlyph(c);
        held.push_back(c);
    }
    const HTEXTURE firstPage = font->GetGlyph(u'T')->page;
    held.push_back(u'T');
    ASSERT_NE(firstPage, nullptr);
    std::u16string second;
    for (char16_t c = 0x4E00; second.size() < 7 && c < 0x6000; ++c) {
        const HUDGlyphInfo* glyph = font->GetGlyph(c);
        held.push_back(c);
        if (glyph->page && glyph->page != firstPage)
            second.push_back(c);
    }
    ASSERT_EQ(second.size(), 7u) << "the second page opened";
    state.text = before + second + after;
    Apply(m_pKept, state, true);

    for (const HUD_POSITION& at : {HUD_POSITION(300, 200), HUD_POSITION(40, 520)}) {
        state.position = at;
        const DrawnFrame kept = DrawKept(state);
        ASSERT_EQ(kept.quads.size(), 10 * state.text.size()) << "nine outline copies and the glyph each";
        EXPECT_NE(std::find(kept.textures.begin(), kept.textures.end(), firstPage), kept.textures.end());
        EXPECT_NE(std::find(kept.textures.begin(), kept.textures.end(), font->GetGlyph(second[0])->page),
                  kept.textures.end());
        held.push_back(second[0]);
        EXPECT_EQ(kept, DrawPerCharacter(m_pKept, state));
        EXPECT_EQ(DrawKept(state), kept) << "drawn again";
    }
    for (char16_t c : held)
        font->ReleaseGlyph(c);
}

// A label on a dialog keeps its caption's quads across frames; what its
// owner does to it through the control (a new caption, an alignment, a move
// over the screen's edge, a narrower label cutting the caption) shows as a
// label made in that state shows.
// A short text given back leaves its run, line and kept-quad lists to the
// next text made (a bag's slot counts, made anew at each refill, lay out
// without taking memory); that text draws what a text drawn character by
// character does, nothing of the one before. A long text's lists go with it.
TEST_F(HUDTextKeptQuadsTest, ATextMadeAfterAShortOneWasGivenBackTakesItsLists)
{
    TextState count;
    count.style = kPlain;
    count.text = u"20";
    DrawFresh(count);
    CHUDText* next = Make();
    EXPECT_GE(next->GetRuns().capacity(), 2u);
    TextState other = count;
    other.text = u"7";
    other.position = HUD_POSITION(40, 50);
    Apply(next, other, true);
    const DrawnFrame drawn = DrawFrame(next, other);
    EXPECT_EQ(m_Bed.DecodeGlyphs(m_Last).size(), 1u);
    EXPECT_EQ(drawn, DrawPerCharacter(next, other));
    GetHUDSystem()->FreeText(next);

    TextState line = count;
    line.text = std::u16string(CHUDSpareTextStores::kMostRuns + 8, u'w');
    DrawFresh(line);
    CHUDText* after = Make();
    EXPECT_LT(after->GetRuns().capacity(), line.text.size());
    GetHUDSystem()->FreeText(after);
}

class HUDTextKeptQuadsLabelTest : public ::testing::Test {
protected:
    HUDTextKeptQuadsLabelTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }

    struct LabelState {
        std::u16string caption = u"Thornwick Bridge";
        uint32_t align = CHUDText::kClip | CHUDText::kSingleLine;
        HUD_RECT rect = HUD_RECT(100, 100, 200, 24);
    };
    CHUDLabel* Make(const LabelState& state)
    {
        auto* label = new CHUDLabel(m_pDialog, ++m_NextId, state.rect);
        label->SetFontStyle(GetHUDRes()->GetFontStyle(kOutlined));
        Apply(label, state);
        return label;
    }
    static void Apply(CHUDLabel* label, const LabelState& state)
    {
        label->SetCaption(state.caption);
        label->SetTextAlign(state.align);
        label->SetPos(HUD_POSITION(state.rect.x, state.rect.y));
        label->SetSize(HUD_SIZE(state.rect.width, state.rect.height));
    }
    CHudImage Picture()
    {
        m_Bed.Frame();
        return m_Bed.Rasterise(m_Bed.LastFrame());
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    int32_t m_NextId = 0;
};

TEST_F(HUDTextKeptQuadsLabelTest, ALabelShowsEachChangeAsANewLabelDoes)
{
    LabelState state;
    CHUDLabel* kept = Make(state);
    const CHudImage first = Picture();
    ASSERT_EQ(m_Bed.DecodeText(m_Bed.LastFrame()), std::vector<std::u16string>{state.caption});
    EXPECT_EQ(Picture().m_Pixels, first.m_Pixels) << "drawn again unchanged";

    struct Step {
        const char* name;
        std::function<void(LabelState&)> change;
    };
    const Step steps[] = {
        {"caption", [](LabelState& s) { s.caption = u"Thornwick Ford"; }},
        {"centred", [](LabelState& s) { s.align |= CHUDText::kCenter | CHUDText::kMiddle; }},
        {"moved", [](LabelState& s) { s.rect.x = 420; }},
        {"over the screen's edge", [](LabelState& s) { s.rect.x = 700; }},
        {"narrower: the caption is cut", [](LabelState& s) {
             s.rect.x = 300;
             s.rect.width = 40;
         }},
        {"wide again", [](LabelState& s) { s.rect.width = 260; }},
    };
    CHudImage before = first;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(state);
        Apply(kept, state);
        const CHudImage shown = Picture();
        EXPECT_NE(shown.m_Pixels, before.m_Pixels) << "the change shows";
        kept->Show(false);
        CHUDLabel* fresh = Make(state);
        EXPECT_EQ(Picture().m_Pixels, shown.m_Pixels);
        m_pDialog->DeleteChild(fresh);
        kept->Show(true);
        before = shown;
    }
}

} // namespace
