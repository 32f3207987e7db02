// The browser control and its content loader, without and with a fake
// content library ("Widget", built beside this test in a folder of its
// own): loading once, the host's answers, placing, picture updates, device
// loss and reset, and the pointer's messages.
//
// The loader keeps the library's entry for the whole process once found, so
// the case without the library comes first in this file.
#include <gtest/gtest.h>

#include "FakeWidgetContent.h"
#include "HUDBrowser.h"
#include "HUDDialog.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HUDWidgetHost.h"
#include "HudTestBed.h"

namespace {

class HUDBrowserTest : public ::testing::Test {
protected:
    HUDBrowserTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(30, 40, 600, 400));
        m_pScreen->AddWindow(m_pDialog);
    }
    ~HUDBrowserTest() override { KyvSetLibraryFolder(nullptr); }

    CHUDBrowser* MakeBrowser(int32_t id)
    {
        return new CHUDBrowser(m_pDialog, id, HUD_RECT(100, 50, 200, 100));
    }
    static CFakeWidgetContent* Fake(CHUDBrowser* browser)
    {
        return static_cast<CFakeWidgetContent*>(browser->GetContent());
    }
    static void UseLibrary() { KyvSetLibraryFolder(KYV_WIDGET_FOLDER); }
    // The calls of one slot, in order.
    static std::vector<FakeWidgetCall> Calls(const FakeWidgetLog* log, int32_t slot)
    {
        std::vector<FakeWidgetCall> found;
        for (const FakeWidgetCall& call : log->calls)
            if (call.slot == slot)
                found.push_back(call);
        return found;
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDBrowserTest, WithoutTheLibraryEveryStartAsksAgainThenTheLibraryLoadsOnce)
{
    HWND main = static_cast<HWND>(m_Bed.GetMainWindow());
    const uint32_t before = KyvGetLibraryLoadCalls();
    CHUDBrowser* first = MakeBrowser(1);
    CHUDBrowser* second = MakeBrowser(2);
    first->SetURL(u"http://127.0.0.1/kept");
    EXPECT_EQ(first->Create(main), 1);
    EXPECT_EQ(second->Create(main), 1);
    EXPECT_EQ(KyvGetLibraryLoadCalls(), before + 2);
    for (CHUDBrowser* browser : {first, second}) {
        EXPECT_TRUE(browser->IsStarted());
        EXPECT_EQ(browser->GetContent(), nullptr);
    }
    EXPECT_EQ(first->GetURL(), u"http://127.0.0.1/kept");
    // Empty browsers draw nothing and take the pointer quietly.
    CHUDMouseMessage move(kMouseMove, HUD_POSITION(10, 20));
    first->OnMouseMove(&move);
    m_Bed.Frame();
    EXPECT_EQ(first->GetTexture(), nullptr);

    // The library appears: two browsers, one load, a host and content each.
    UseLibrary();
    const uint32_t loads = KyvGetLibraryLoadCalls();
    CHUDBrowser* third = MakeBrowser(3);
    CHUDBrowser* fourth = MakeBrowser(4);
    third->Create(main);
    fourth->Create(main);
    EXPECT_EQ(KyvGetLibraryLoadCalls(), loads + 1);
    ASSERT_NE(third->GetContent(), nullptr);
    ASSERT_NE(fourth->GetContent(), nullptr);
    EXPECT_NE(third->GetContent(), fourth->GetContent());
    EXPECT_NE(third->GetHost(), fourth->GetHost());
    EXPECT_EQ(third->GetHost()->GetContent(), third->GetContent());
    FakeWidgetLog* log = Fake(third)->m_pLog;
    EXPECT_EQ(log->created, 2);
    EXPECT_EQ(log->lastMode, 1);
    EXPECT_EQ(log->hostWindow, main);
    EXPECT_EQ(log->host5, 0);
    EXPECT_EQ(log->host6, 0);
    EXPECT_EQ(log->host21, 0);
    // A second start does nothing.
    EXPECT_EQ(third->Create(main), 1);
    EXPECT_EQ(log->created, 2);
    // Content refused for one control: that control stays empty.
    log->refuseContent = true;
    CHUDBrowser* fifth = MakeBrowser(5);
    fifth->Create(main);
    EXPECT_EQ(fifth->GetContent(), nullptr);
    log->refuseContent = false;

    // Teardown releases the content before the host goes.
    log->calls.clear();
    fourth->Destroy();
    EXPECT_FALSE(fourth->IsStarted());
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].slot, 0);
}

TEST_F(HUDBrowserTest, PlacingNavigatingAndThePointer)
{
    UseLibrary();
    CHUDBrowser* browser = MakeBrowser(1);
    browser->SetURL(u"http://127.0.0.1/before");
    browser->Create(static_cast<HWND>(m_Bed.GetMainWindow()));
    CFakeWidgetContent* content = Fake(browser);
    ASSERT_NE(content, nullptr);
    FakeWidgetLog* log = content->m_pLog;
    // Placed at start over the browser's screen rectangle.
    std::vector<FakeWidgetCall> rects = Calls(log, 1);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back().a, 130u);
    EXPECT_EQ(rects.back().b, 90u);
    EXPECT_EQ(rects.back().c, 200u);
    EXPECT_EQ(rects.back().d, 100u);
    EXPECT_EQ(browser->GetHost()->GetRight(), 330);
    EXPECT_EQ(browser->GetHost()->GetBottom(), 190);
    // An address set before the start is navigated to only at a reset.
    EXPECT_TRUE(Calls(log, 17).empty());
    browser->SetURL(u"http://127.0.0.1/\u4e2d");
    ASSERT_EQ(Calls(log, 17).size(), 1u);
    EXPECT_EQ(Calls(log, 17)[0].text, u"http://127.0.0.1/\u4e2d");

    struct Case {
        const char* what;
        void (CHUDWindow::*slot)(CHUDMouseMessage*);
        int32_t type;
        HUD_POSITION at;
        std::vector<FakeWidgetCall> want;
    } cases[] = {
        {"a move at (10, 20)", &CHUDWindow::OnMouseMove, kMouseMove, {10, 20}, {{4, 0x200, 0, 20 * 65536 + 10, 0, {}}}},
        {"a press", &CHUDWindow::OnLButtonDown, kMouseLDown, {199, 0}, {{4, 0x201, 0, 199, 0, {}}}},
        {"a release", &CHUDWindow::OnLButtonUp, kMouseLUp, {0, 99}, {{4, 0x202, 0, 99 * 65536, 0, {}}}},
        {"a move outside: mouse-leave and the focus goes", &CHUDWindow::OnMouseMove, kMouseMove, {-3, 5},
         {{4, 675, 0, 5 * 65536 + 0xFFFD, 0, {}}, {2, 0, 0, 0, 0, {}}}},
        {"above: the high half wraps", &CHUDWindow::OnMouseMove, kMouseMove, {2, -1},
         {{4, 675, 0, 0xFFFF0002, 0, {}}, {2, 0, 0, 0, 0, {}}}},
    };
    for (const Case& c : cases) {
        log->calls.clear();
        CHUDMouseMessage message(c.type, c.at);
        (browser->*c.slot)(&message);
        ASSERT_EQ(log->calls.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(log->calls[i].slot, c.want[i].slot) << c.what;
            EXPECT_EQ(log->calls[i].a, c.want[i].a) << c.what;
            EXPECT_EQ(log->calls[i].c, c.want[i].c) << c.what;
        }
    }
    // A refused message leaves one debug line each.
    content->m_MessageAnswer = 0;
    CHUDMouseMessage move(kMouseMove, HUD_POSITION(1, 1));
    browser->OnMouseMove(&move);
    browser->OnMouseMove(&move);
    int failures = 0;
    for (const std::string& line : m_Bed.Engine().GetConsoleLines())
        failures += line.find("m_pWidgetContent OnWindowMessage failed!") != std::string::npos ? 1 : 0;
    EXPECT_EQ(failures, 2);
    // Focus goes to the content while visible.
    log->calls.clear();
    browser->SetFocus(true);
    ASSERT_EQ(Calls(log, 2).size(), 1u);
    EXPECT_EQ(Calls(log, 2)[0].a, 1u);
    // A hidden browser forwards nothing.
    browser->Show(false);
    log->calls.clear();
    browser->OnMouseMove(&move);
    browser->SetFocus(false);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(HUDBrowserTest, PicturesBecomeTexturesUntilTheDeviceIsLost)
{
    UseLibrary();
    CHUDBrowser* browser = MakeBrowser(1);
    browser->Create(static_cast<HWND>(m_Bed.GetMainWindow()));
    CFakeWidgetContent* content = Fake(browser);
    ASSERT_NE(content, nullptr);
    FakeWidgetLog* log = content->m_pLog;

    struct Case {
        const char* what;
        int32_t changed, answer, width, height;
        std::vector<int32_t> slots; // after the placing
        bool texture;
    } cases[] = {
        {"no new picture", 0, 1, 4, 2, {10}, false},
        {"a new picture", 1, 1, 4, 2, {10, 8, 6, 7}, true},
        {"the picture refused: no end of access", 1, 0, 4, 2, {10, 8, 6}, false},
        {"a hostile size is not copied", 1, 1, -4, 2, {10, 8, 6, 7}, false},
        {"a huge size neither", 1, 1, 100000, 100000, {10, 8, 6, 7}, false},
    };
    for (const Case& c : cases) {
        browser->OnDeviceLost();
        content->m_Changed = c.changed;
        content->m_PictureAnswer = c.answer;
        content->m_Width = c.width;
        content->m_Height = c.height;
        log->calls.clear();
        m_Bed.Frame();
        std::vector<int32_t> slots;
        for (const FakeWidgetCall& call : log->calls)
            if (call.slot != 1)
                slots.push_back(call.slot);
        EXPECT_EQ(slots, c.slots) << c.what;
        EXPECT_EQ(browser->GetTexture() != nullptr, c.texture) << c.what;
    }
    // The picture is one quad at the browser's place, one pixel short of the
    // texture's size each way.
    content->m_Changed = 1;
    content->m_PictureAnswer = 1;
    content->m_Width = 4;
    content->m_Height = 2;
    const CHudFrame& frame = m_Bed.Frame();
    const CRecordedDraw* drawn = nullptr;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_hTexture == browser->GetTexture() && draw.m_Kind == EDrawKind::TexturedQuads)
            drawn = &draw;
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->m_Quads.size(), 1u);
    EXPECT_EQ(drawn->m_Quads[0].verts[0].x, 130.0f);
    EXPECT_EQ(drawn->m_Quads[0].verts[0].y, 90.0f);
    EXPECT_EQ(drawn->m_Quads[0].verts[2].x, 133.0f);
    EXPECT_EQ(drawn->m_Quads[0].verts[2].y, 91.0f);
    EXPECT_EQ(drawn->m_Quads[0].verts[0].rgba, 0xFFFFFFFFu);

    // A device reset navigates again and takes a new picture.
    browser->SetURL(u"http://127.0.0.1/again");
    content->m_Width = 4;
    content->m_Height = 2;
    log->calls.clear();
    browser->OnDeviceReset();
    ASSERT_EQ(Calls(log, 17).size(), 1u);
    EXPECT_EQ(Calls(log, 17)[0].text, u"http://127.0.0.1/again");
    EXPECT_NE(browser->GetTexture(), nullptr);
    // A hidden browser draws and asks nothing.
    browser->Show(false);
    log->calls.clear();
    m_Bed.Frame();
    EXPECT_TRUE(log->calls.empty());
}

} // namespace
