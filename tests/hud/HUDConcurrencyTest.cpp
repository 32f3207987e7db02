// While a world loads, the loading thread draws the loading screen under the
// client's render lock and the main thread builds windows: texts are made,
// measured and freed, glyphs rendered and purged, textures registered and
// messages logged on both threads at once. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HudTestBed.h"

namespace {

std::u16string Characters(uint32_t seed, size_t count)
{
    std::u16string text;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Latin letters and a band of CJK, so that new glyphs keep coming.
        text.push_back((seed >> 16) % 4 == 0 ? char16_t(0x4E00 + (seed >> 8) % 700) : char16_t(u'a' + (seed >> 8) % 26));
    }
    return text;
}

TEST(HUDConcurrency, TheLoadingThreadDrawsWhileTheMainThreadBuildsTexts)
{
    CHudTestBed bed;
    bed.Engine().SetDrawRecording(false);
    CHUDSystem* system = GetHUDSystem();
    CHUDRes* res = GetHUDRes();
    const HUDFontStyle* styles[3] = {res->GetFontStyle(10000), res->GetFontStyle(10001), res->GetFontStyle(10002)};

    // The loading screen's texts belong to the drawing thread.
    std::vector<CHUDText*> screen;
    for (int i = 0; i < 4; ++i) {
        CHUDText* text = system->AllocText(__FILE__, __LINE__);
        text->SetFont(styles[i % 3]);
        text->SetFormat(0x4 | 0x8);
        text->SetExtent(200, 100);
        screen.push_back(text);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread loader([&] {
        uint32_t seed = 7;
        while (!stop.load()) {
            EnterCriticalSection(bed.RenderLock());
            for (CHUDText* text : screen) {
                text->SetText(Characters(seed++, 24).c_str());
                text->Draw(HUD_POSITION(10, 10), system->GetScreenRect());
            }
            system->DebugMsg("Loading %d", frames.load());
            GetDrawBatcher()->Flush();
            GetDrawBatcher()->SetDepth(1.0f);
            LeaveCriticalSection(bed.RenderLock());
            ++frames;
        }
    });

    uint32_t seed = 1000;
    for (int round = 0; round < 300; ++round) {
        CHUDText* text = system->AllocText(__FILE__, __LINE__);
        text->SetFont(styles[round % 3]);
        text->SetText(Characters(seed++, 16).c_str());
        EXPECT_GT(text->GetSize().width, 0);
        system->FreeText(text);
        if (round % 50 == 0)
            res->PurgeFonts();
        if (round % 20 == 0) {
            HTEXTURE texture = system->LoadTexture("HUD\\Textures\\white.png");
            system->ReleaseTexture(texture);
            std::u16string wide;
            system->Utf8ToWide("\xE4\xB8\xAD\xE6\x96\x87", wide);
            EXPECT_EQ(wide, u"\u4e2d\u6587");
            system->DebugMsg("Built %d", round);
        }
    }
    while (frames.load() < 20)
        std::this_thread::yield();
    stop = true;
    loader.join();

    for (CHUDText* text : screen)
        system->FreeText(text);
    EXPECT_EQ(system->GetLiveTextCount(), 0u);
    EXPECT_GT(bed.Engine().GetDrawCallCount(), 0u);
}

} // namespace
