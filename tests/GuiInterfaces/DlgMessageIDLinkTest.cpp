// The play-time notice on the window test bed with its layout: which report
// shows which notice (and the bottom prompt), how the notice fits its text,
// and the link that opens only a web address.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClientInterfaces.h"
#include "DialogFactory.h"
#include "DlgMessageIDLink.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDButton.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "MessageRef.h"
#include "kyvwin.h"

namespace {

// Boots a bed with a small string table and the notice's layout, loads the notice onto a screen
// and reports play times in seconds to it. ShowPlayTimeNotice returns after the notice has closed,
// so whatever should be seen or clicked while it is open is queued before the call. The results
// are read from the bed's recorded messages, the step counter and the list of shell requests,
// which lives outside the bed and is cleared at both ends of a run.
std::string ReadFixture(const char* name)
{
    std::ifstream file(std::string(KYV_HUD_FIXTURES) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bed starts unbooted so that Start can write its files first and then call Boot itself.
CHudTestBed::Options NoBoot()
{
    CHudTestBed::Options options;
    options.boot = false;
    return options;
}

// The address is pasted into the XML as it is, so it must hold no quote, ampersand or angle
// bracket. The escaped text of RICHLABEL11 reads "Short <a> " once parsed, which puts angle
// brackets into a notice's text.
std::string Strings(const char* address)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StringTable>\n"
                       "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_TIP2\" data=\"Online %s\"/>\n"
                       "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_ADULTAUTH\" data=\"") +
           address +
           "\"/>\n"
           "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL11\" data=\"Short &lt;a&gt; \"/>\n"
           "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL12\" data=\" one\"/>\n"
           "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL13\" data=\"Short two\"/>\n"
           "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL21\" data=\"Long one\"/>\n"
           "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL22\" data=\"Long \"/>\n"
           "<String id=\"IDS_DLG_MESSAGEBOX_ILLTIME_RICHLABEL23\" data=\" two\"/>\n"
           "</StringTable>\n";
}

class DlgMessageIDLinkTest : public ::testing::Test {
protected:
    // A helper instead of SetUp, because the address differs between tests and one test starts
    // several beds in turn, with a TearDown between them.
    void Start(const char* address)
    {
        m_pBed = std::make_unique<CHudTestBed>(NoBoot());
        m_pBed->WriteFile("HUD/StringTable.xml", Strings(address));
        m_pBed->WriteFile("HUD/DlgMessage_IDLink.xml", ReadFixture("DlgMessage_IDLink.xml"));
        m_pBed->Boot();
        RegisterGuiFactories(*GetFactoryMgr());
        // The bottom prompt is a notification the client posts to itself.
        g_pILTCommon = m_pBed->Engine().GetCommon();
        g_pLTCommon = m_pBed->Engine().GetCommon();
        g_pILTServer = m_pBed->Engine().GetServer();
        m_pScreen = new CHUDScreen(2, "ScreenWorld");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pNotice = LoadUi<DlgMessageIDLink>("DlgMessage_IDLink.xml", m_pScreen);
        ASSERT_NE(m_pNotice, nullptr);
        KyvShellRequestsClear();
    }
    void TearDown() override
    {
        // These point into the bed's engine and are nulled before the bed goes. Running this twice
        // is harmless, which the link test relies on: it calls TearDown after each pass and the
        // test framework calls it once more.
        g_pILTCommon = nullptr;
        g_pLTCommon = nullptr;
        g_pILTServer = nullptr;
        m_pBed.reset();
        KyvShellRequestsClear();
    }
    size_t Prompts() const
    {
        size_t count = 0;
        for (const CRecordedMessage& message : m_pBed->Engine().GetRecordedMessages())
            if (message.GetGroup() == 7 && message.GetEventId() == uint32_t(INLMSG_GS2C_BOTTOM_PROMPT))
                ++count;
        return count;
    }

    std::unique_ptr<CHudTestBed> m_pBed;
    CHUDScreen* m_pScreen = nullptr;
    DlgMessageIDLink* m_pNotice = nullptr;
};

TEST_F(DlgMessageIDLinkTest, TheReportChoosesTheNotice)
{
    Start("https://auth.example.com/");
    EXPECT_EQ(g_pDlgMessageIDLink, m_pNotice);
    // The times sit on the edges: 10500 still gives the short notice and 10501 nothing, 10800
    // gives the long one and 10801 nothing.
    struct Case {
        uint32_t seconds;
        bool shown;
        bool longNotice;
        bool prompt;
    } cases[] = {
        {3600, true, false, true},   {10500, true, false, true}, {10501, false, false, false},
        {10700, false, false, false}, {10800, true, true, false}, {10801, false, false, false},
    };
    for (const Case& c : cases) {
        m_pBed->Engine().ClearRecordedMessages();
        bool visible = false;
        // A step is queued just for the times that show a notice; otherwise it would stay in the
        // queue and run during a later case.
        if (c.shown)
            m_pBed->QueueInput([&] { visible = m_pNotice->IsVisible(); });
        const uint32_t stepsBefore = m_pBed->GetStepsRun();
        // The result tells the long notice from the rest, not shown from hidden: 3600 shows the
        // short notice and still returns false.
        EXPECT_EQ(m_pNotice->ShowPlayTimeNotice(c.seconds), c.longNotice) << c.seconds;
        m_pBed->Engine().RunFrame();
        EXPECT_EQ(Prompts(), c.prompt ? 1u : 0u) << c.seconds;
        EXPECT_EQ(m_pBed->GetStepsRun() - stepsBefore, c.shown ? 1u : 0u) << c.seconds;
        EXPECT_EQ(visible, c.shown) << c.seconds;
        EXPECT_FALSE(m_pNotice->IsVisible()) << c.seconds;
        if (c.shown) {
            // Two paragraphs; the dialog fits the text and the buttons stay
            // 40 above its bottom.
            CHUDRichLabel* text = m_pNotice->GetRichLabel();
            EXPECT_EQ(text->GetParagraphs().size(), 2u) << c.seconds;
            const HUD_SIZE content = text->MeasureContent(320);
            EXPECT_EQ(text->GetRect().height, content.height);
            // If the text measures 200 by 60, the dialog becomes 240 by 140 and both buttons sit
            // at y 100.
            EXPECT_EQ(m_pNotice->GetSize().height, content.height + 80);
            EXPECT_EQ(m_pNotice->GetSize().width, content.width + 40);
            EXPECT_EQ(m_pNotice->GetLinkButton()->GetRect().y, m_pNotice->GetSize().height - 40);
            EXPECT_EQ(m_pNotice->GetCloseButton()->GetRect().y, m_pNotice->GetSize().height - 40);
        }
    }
    EXPECT_EQ(KyvShellRequestCount(), 0u);
}

TEST_F(DlgMessageIDLinkTest, TheLinkButtonOpensOnlyAWebAddress)
{
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {{"https://auth.example.com/", true}, {"file:///etc/passwd", false}, {"auth.exe", false}};
    for (const Case& c : cases) {
        Start(c.address);
        m_pBed->QueueInput([&] {
            // The position is read inside the step, when the open notice has been fitted to its
            // text and the buttons have moved.
            const HUD_POSITION at = m_pNotice->GetLinkButton()->GetScreenPos();
            m_pBed->Click(at.x + 5, at.y + 5);
        });
        // The result is true and the notice closes for all three addresses; a refused one differs
        // just in leaving no shell request.
        EXPECT_TRUE(m_pNotice->ShowPlayTimeNotice(10800)) << c.address;
        // An empty queue proves that the click ran while the notice was open.
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
        EXPECT_FALSE(m_pNotice->IsVisible());
        ASSERT_EQ(KyvShellRequestCount(), c.opened ? 1u : 0u) << c.address;
        if (c.opened) {
            KyvShellRequest request;
            ASSERT_TRUE(KyvShellRequestAt(0, &request));
            EXPECT_EQ(request.file, std::string(c.address));
        }
        TearDown();
    }
}

} // namespace
