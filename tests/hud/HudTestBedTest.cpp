// The window test bed itself: booting, frames, decoding drawn text, the step
// queue of modal loops, and painting a frame.
#include "HudTestBed.h"

#include <gtest/gtest.h>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDInput.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDText.h"

namespace {

// A text of the fixture font style, freed with the test.
struct TextHolder {
    // Each test declares its bed first, so the holder is destroyed before the bed and the text
    // goes back to a system that still stands.
    explicit TextHolder(int32_t fontStyle = kHUDDefaultStyleId, uint32_t format = 8)
    {
        text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        text->SetFont(GetHUDRes()->GetFontStyle(fontStyle));
        text->SetFormat(format);
    }
    ~TextHolder() { GetHUDSystem()->FreeText(text); }
    CHUDText* text;
};

TEST(HudTestBed, BootsWithEveryFixedRoleStyle)
{
    CHudTestBed bed;
    CHUDRes* res = GetHUDRes();
    // Stops the test here if the resources failed to load, as the checks below dereference the
    // styles they look up.
    ASSERT_TRUE(res->IsLoaded());
    // Comparing the id, not just the pointer, also fails when a lookup hands back some other style
    // in place of the one asked for.
    for (int32_t id : {10000, 1000, 1003, 1004, 1005, 2110, 2111, 2112})
        EXPECT_EQ(res->GetSplitStyle(id)->id, id);
    for (int32_t id : {10000, 1002, 1003})
        EXPECT_EQ(res->GetBGStyle(id)->id, id);
    EXPECT_EQ(res->GetFontStyle(10000)->font->GetSize(), 12);
    EXPECT_EQ(res->GetColor(10001), 0xFFFF0000u);
    EXPECT_EQ(GetHUDSystem()->GetScreenSize().width, 800);
}

TEST(HudTestBed, DrawnTextDecodesBack)
{
    CHudTestBed bed;
    TextHolder holder;
    holder.text->SetText(u"Größe 42");
    // The hook draws nothing by itself: the text reaches the batcher only when Frame() runs, so it
    // must be set before that call.
    bed.SetDrawHook([&] { holder.text->Draw(HUD_POSITION(20, 30), GetHUDSystem()->GetScreenRect()); });
    const CHudFrame& frame = bed.Frame();
    EXPECT_EQ(bed.DecodeText(frame), std::vector<std::u16string>{u"Größe 42"});
}

TEST(HudTestBed, WrappedTextDecodesIntoItsLines)
{
    CHudTestBed bed;
    TextHolder holder(kHUDDefaultStyleId, 0x4 | 0x8);
    holder.text->SetText(u"abcdefghij");
    // Five glyphs wide: "abcde" then "fghij" (breaks fall between any characters).
    int32_t width = 0;
    for (int32_t i = 0; i < 5; ++i)
        width += holder.text->GetCharSize(i).width;
    // The width is exactly that of the first five glyphs, so "f" no longer fits and starts the
    // second line; the height of 100 leaves room for both lines.
    holder.text->SetExtent(width, 100);
    bed.SetDrawHook([&] { holder.text->Draw(HUD_POSITION(10, 10), GetHUDSystem()->GetScreenRect()); });
    EXPECT_EQ(bed.DecodeText(bed.Frame()), (std::vector<std::u16string>{u"abcde", u"fghij"}));
}

TEST(HudTestBed, ShadowAndOutlineCopiesDecodeOnce)
{
    CHudTestBed bed;
    TextHolder shadow(10001);
    TextHolder outline(10002);
    shadow.text->SetText(u"Shade");
    outline.text->SetText(u"Edge");
    bed.SetDrawHook([&] {
        shadow.text->Draw(HUD_POSITION(10, 10), GetHUDSystem()->GetScreenRect());
        outline.text->Draw(HUD_POSITION(10, 60), GetHUDSystem()->GetScreenRect());
    });
    // The extra copies behind each glyph must not come back as text of their own; the two strings
    // follow the order of the Draw calls.
    EXPECT_EQ(bed.DecodeText(bed.Frame()), (std::vector<std::u16string>{u"Shade", u"Edge"}));
}

TEST(HudTestBed, EachLoopPassRunsOneQueuedStep)
{
    CHudTestBed bed;
    std::vector<int> ran;
    bed.QueueInput([&] { ran.push_back(1); });
    bed.QueueClock(250);
    bed.QueueFrame();
    bed.QueueInput([&] { ran.push_back(4); });
    // Read after queueing and before the loop, so the difference below covers only what the steps
    // add.
    const uint32_t before = timeGetTime();

    CHUDSystem* system = GetHUDSystem();
    system->BeginModalLoop();
    int passes = 0;
    // Passes one to four each run a step and go on; the fifth call finds the queue empty and
    // answers 0, so the body is entered four times.
    while (system->KeepRunning()) {
        ++passes;
        EXPECT_EQ(bed.GetStepsRun(), uint32_t(passes));
    }
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
    // An exact match is possible only because timeGetTime follows the bed's clock, not real time:
    // 250 from the clock step and 16 from the rest of the run.
    EXPECT_EQ(timeGetTime() - before, 250u + 16u);
    EXPECT_EQ(bed.LastFrame().m_Number, 1u);
    EXPECT_EQ(bed.Engine().GetRefreshCount(), 1u);
    // The empty queue answered quit, which posted the quit message once.
    EXPECT_EQ(KyvGetQuitRecord().count, 1);
    EXPECT_EQ(KyvGetQuitRecord().exitCode, 0);
}

TEST(HudTestBed, AnEmptyQueueEndsTheLoopAtOnce)
{
    CHudTestBed bed;
    EXPECT_EQ(GetHUDSystem()->KeepRunning(), 0);
    EXPECT_EQ(KyvGetQuitRecord().count, 1);
}

TEST(HudTestBed, FramePaintsFlatHalfTransparentAndTextQuads)
{
    CHudTestBed bed;
    TextHolder holder;
    holder.text->SetText(u"HHHH");
    holder.text->SetColor(0xFF00FF00);
    bed.SetDrawHook([&] {
        CHUDDrawBatcher* batcher = GetDrawBatcher();
        HUDFlatQuad flat{10, 10, 100, 50, 0xFFFF0000};
        batcher->AddQuads(&flat, 1);
        // Over half of the red one, and over the black background.
        HUDFlatQuad half{60, 20, 100, 20, 0x800000FF};
        // Order matters: added after the red quad, this one blends over it. The other way round,
        // opaque red would cover it where they overlap.
        batcher->AddQuads(&half, 1);
        holder.text->Draw(HUD_POSITION(200, 100), GetHUDSystem()->GetScreenRect());
    });
    const CHudFrame& frame = bed.Frame();
    const CHudImage image = bed.Rasterise(frame);
    EXPECT_EQ(image.At(20, 20), 0xFFFF0000u);                        // flat red
    EXPECT_EQ(image.At(5, 5), 0xFF000000u);                          // background
    // Alpha 0x80 is 128 of 255: red keeps 255 * 127 / 255 = 127 (0x7F) and blue gives 128 (0x80).
    // Over black only the blue part remains.
    EXPECT_EQ(image.At(80, 30), 0xFF7F0080u);                        // half blue over red
    EXPECT_EQ(image.At(150, 30), 0xFF000080u);                       // half blue over black
    // A vertical stroke of the first "H": full green somewhere in its cell.
    bool green = false;
    // Searches a small area instead of one pixel, so the test doesn't depend on where exactly the
    // font puts the stroke.
    for (uint32_t y = 100; y < 120 && !green; ++y)
        for (uint32_t x = 200; x < 206; ++x)
            green = green || image.At(x, y) == 0xFF00FF00u;
    EXPECT_TRUE(green);
    const std::string path = bed.GameFolder() + "/frame.png";
    ASSERT_TRUE(image.SavePng(path));
    // FileExists takes a path relative to the game folder, while SavePng was given the full one.
    EXPECT_TRUE(bed.FileExists("frame.png"));
}

TEST(HudTestBed, KeysSetTheSystemStateAndTheKeyTable)
{
    CHudTestBed bed;
    bed.KeyDown(17);
    EXPECT_EQ(GetHUDKeyTableEntry(17), 1);
    EXPECT_EQ(GetHUDSystem()->IsKeyDown(17), 1);
    bed.KeyUp(17);
    EXPECT_EQ(GetHUDKeyTableEntry(17), 0);
    EXPECT_EQ(GetHUDSystem()->IsKeyDown(17), 0);
    bed.LeftDown(5, 5);
    // The left button shares the key numbering, as key 1.
    EXPECT_EQ(GetHUDSystem()->IsKeyDown(1), 1) << "the left button's system state";
    bed.LeftUp(5, 5);
    EXPECT_EQ(GetHUDSystem()->IsKeyDown(1), 0);
    // Nothing takes input while no window manager exists.
    EXPECT_EQ(bed.Type(u"a\u4e2d"), 0);
    EXPECT_EQ(bed.Click(1, 1), 0);
}

} // namespace
