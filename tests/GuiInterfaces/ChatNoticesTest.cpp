// The notice displays on their layouts: the system bulletin's places and
// coin token, the system prompt's lines, limits and scrolling, and the
// bulletin bar's timed queue.
#include "ChatTestSupport.h"

#include "DlgBulletin.h"
#include "DlgMiddlePrompt.h"
#include "DlgSystemPrompt.h"
#include "HUDRoller.h"
#include "HUDScrollBar.h"
#include "HUDTicker.h"
#include "KyvText.h"
#include "kyvwin.h"

namespace {

using chattest::ChatTest;

// Bulletin lists a test fills; list 0 cycles from its first entry.
class CBulletinSpec final : public CChatSpec {
public:
    std::vector<BulletinEntry> m_Lists[4];
    // Counts the calls to GetNextBulletin and never goes back, so a test that adds entries later
    // carries on from the count reached so far.
    size_t m_Next = 0;
    const std::vector<BulletinEntry>* GetChannelList(uint32_t kind) override
    {
        // A kind of 4 or more gives null instead of reading past the array. A valid kind with no
        // entries gives an empty vector, not null.
        return kind < 4 ? &m_Lists[kind] : nullptr;
    }
    const BulletinEntry* FindChannel(uint32_t kind, uint32_t id) override
    {
        if (kind >= 4)
            return nullptr;
        // The entry returned lives inside the vector, so a later push_back may move it and leave
        // the pointer dangling. Fill the lists before sending the message that makes a window read
        // them.
        for (const BulletinEntry& entry : m_Lists[kind])
            if (entry.nValue == id)
                return &entry;
        return nullptr;
    }
    const BulletinEntry* GetNextBulletin() override
    {
        if (m_Lists[0].empty())
            return nullptr;
        // The remainder picks the entry: with three entries the calls give indexes 0, 1, 2, then 0
        // again. The empty check has to come first, because a remainder by zero is undefined.
        return &m_Lists[0][m_Next++ % m_Lists[0].size()];
    }
    // The active entry is the first in list order whose nFixed is not zero; null means that the
    // list has none or that the kind is out of range.
    const BulletinEntry* GetActiveChannel(uint32_t kind) override
    {
        if (kind < 4)
            for (const BulletinEntry& entry : m_Lists[kind])
                if (entry.nFixed != 0)
                    return &entry;
        return nullptr;
    }
};

// Adds the two prompt windows and the bulletin lists to the chat bed. A failed assertion in SetUp
// skips the test body, but TearDown still runs, so TearDown relies on none of the windows.
class ChatNoticesTest : public ChatTest {
protected:
    void SetUp() override
    {
        // The base goes first: it writes the layout files and sets the data globals that the loads
        // below draw on.
        ChatTest::SetUp();
        // Also fills m_pBottom, the view in which the bulletin test looks for the system chat
        // line.
        ASSERT_TRUE(MakeChatWindows());
        m_pPrompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
        m_pMiddle = LoadWorld<DlgMiddlePrompt>("DlgMiddlePrompt.xml");
        ASSERT_NE(m_pPrompt, nullptr);
        ASSERT_NE(m_pMiddle, nullptr);
        g_pChatSpec = &m_Spec;
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it is cleared before the fixture
        // object goes away.
        g_pChatSpec = nullptr;
        // The clock setting outlasts a test. In this file only the timed queue test makes it
        // manual, but it is put back here so that this also happens when that test stops early.
        KyvClockSetReal();
        ChatTest::TearDown();
    }
    // Sends the text with its coin token unexpanded, so any expansion a test sees was done on the
    // receiving side. The fields have no names in the message: the order and widths written here
    // must match what the handler reads.
    void SystemBulletin(uint32_t place, const char* text, uint32_t extra = 0)
    {
        Notify(INLMSG_SYSTEM_BULLETIN_NOTIFY, [&](IMessageWriter& w) {
            w.WriteBits(10001, 32);
            w.WriteBits(uint32_t(-1), 32);
            w.WriteBits(place, 32);
            w.WriteString(text);
            w.WriteBits(extra, 32);
        });
    }
    // Joins the texts of all elements in one paragraph, since a line may be split into several.
    // The index is not checked, so the paragraph must exist.
    static std::u16string ParagraphText(CHUDRichLabel* label, size_t index)
    {
        std::u16string text;
        for (CHUDRichLabelElement* e : label->GetParagraphs()[index]->GetElements())
            text += e->GetText();
        return text;
    }

    CBulletinSpec m_Spec;
    DlgSystemPrompt* m_pPrompt = nullptr;
    DlgMiddlePrompt* m_pMiddle = nullptr;
};

// Loads each layout with one control taken out and expects a null window, so a missing control has
// to fail the load instead of leaving a half-bound window.
TEST_F(ChatNoticesTest, EveryControlIsNeeded)
{
    const struct {
        const char* layout;
        const char* control;
    } cases[] = {{"DlgSystem_Prompt.xml", "DlgSystem_Prompt_ResizeButton"},
                 {"DlgSystem_Prompt.xml", "DlgSystem_Prompt_GetBottom"},
                 {"DlgMiddlePrompt.xml", "dlgMiddlePrompt_msgRoller"},
                 {"DlgBulletin.xml", "DlgBulletin_BulletinText"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Each case overwrites the same file, so the load below has to follow its own write.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(c.layout, c.control));
        // The window class is a template argument and can't be stored in the table, so the layout
        // name selects it.
        if (std::string(c.layout) == "DlgSystem_Prompt.xml")
            EXPECT_EQ(LoadWorld<DlgSystemPrompt>("Broken.xml"), nullptr);
        else if (std::string(c.layout) == "DlgMiddlePrompt.xml")
            EXPECT_EQ(LoadWorld<DlgMiddlePrompt>("Broken.xml"), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgBulletin>("Broken.xml"), nullptr);
    }
}

// Place flags 7: the system prompt, the middle prompt and a system chat
// line, each with the coin token expanded; with 0x4000 it is a gang notice.
TEST_F(ChatNoticesTest, ASystemBulletinGoesWhereItsPlaceFlagsSay)
{
    // The expected text comes from the same expansion function. The test therefore proves that
    // each window gets the expanded text with its angle brackets intact, not what the expansion
    // itself should yield.
    std::string expanded = "paid #coin:12345# <ok>";
    ExpandCoinTokens(expanded);
    std::u16string wide;
    StringToWide(expanded, wide, false);
    // Bit 1 is the system prompt, bit 2 the middle prompt and bit 4 the bottom chat view. Place 7
    // is 1 + 2 + 4 and expects one line in each; place 0 expects none.
    const struct {
        uint32_t place;
        size_t prompt, middle, bottom;
    } cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {7, 1, 1, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        m_pPrompt->GetText()->Clear();
        m_pBottom->Clear();
        // The prompt and the bottom view are emptied for each case, but the roller is not, so its
        // messages are counted as a difference from this number.
        const size_t before = m_pMiddle->GetRoller()->GetMessages().size();
        SystemBulletin(c.place, "paid #coin:12345# <ok>");
        EXPECT_EQ(m_pPrompt->GetText()->GetParagraphs().size(), c.prompt);
        EXPECT_EQ(m_pMiddle->GetRoller()->GetMessages().size() - before, c.middle);
        EXPECT_EQ(Paragraphs(m_pBottom), c.bottom);
        if (c.prompt) {
            EXPECT_EQ(ParagraphText(m_pPrompt->GetText(), 0), wide);
        }
        if (c.middle) {
            EXPECT_EQ(m_pMiddle->GetRoller()->GetMessages().back().text, wide);
            EXPECT_EQ(m_pMiddle->GetRoller()->GetMessages().back().colour, 0xFFFF0000u);
        }
        if (c.bottom) {
            // A search and not an equality, because the chat line may hold more than the
            // bulletin's own text.
            EXPECT_NE(ParagraphText(m_pBottom->GetLabel(), 0).find(wide), std::u16string::npos);
        }
    }
}

// The text, its scroll bar and the new-message button keep inside the
// frame's client area (the layout's frame: 4-pixel borders), also after a
// resize.
TEST_F(ChatNoticesTest, TheSystemPromptLaysOutInsideItsFrame)
{
    // Enough lines to overflow the prompt; the visibility assertion below confirms it, as the
    // bar's place matters only when it is shown.
    for (int i = 0; i < 30; ++i)
        m_pPrompt->AddTextA(("line " + std::to_string(i)).c_str(), 0xFFFFFFFFu);
    // Pass 0 measures the layout as loaded, pass 1 after the drag at the end of pass 0. The drag
    // that ends pass 1 is not measured.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const HUD_SIZE size = m_pPrompt->GetSize();
        const HUD_RECT text = m_pPrompt->GetText()->GetRect();
        const HUD_RECT bar = m_pPrompt->GetScrollBar()->GetRect();
        ASSERT_TRUE(m_pPrompt->GetScrollBar()->IsVisible());
        // The text starts to the right of the resize button, so its left edge is the border plus
        // the button's width.
        EXPECT_EQ(text.x, 4 + m_pPrompt->GetResizeButton()->GetRect().width);
        EXPECT_EQ(text.y, 4);
        // The 8 is the 4-pixel border taken off at the top and again at the bottom.
        EXPECT_EQ(text.height, size.height - 8);
        EXPECT_EQ(bar.x + bar.width, size.width - 4);
        EXPECT_EQ(bar.y, 4);
        EXPECT_EQ(bar.height, size.height - 8);
        const HUD_RECT button = m_pPrompt->GetNewMessageButton()->GetRect();
        EXPECT_EQ(button.x + button.width, size.width - 4);
        EXPECT_EQ(button.y + button.height, size.height - 4);
        m_pPrompt->OnResizeDrag(-60, -40);
    }
}

TEST_F(ChatNoticesTest, TheSystemPromptKeepsItsLinesAndItsCorner)
{
    // Each newline starts a paragraph of its own, so one call adds three.
    m_pPrompt->AddTextA("one\ntwo\nthree", 0xFF00FF00u);
    EXPECT_EQ(m_pPrompt->GetText()->GetParagraphs().size(), 3u);
    for (int i = 0; i < 120; ++i)
        m_pPrompt->AddTextA(("line " + std::to_string(i)).c_str(), 0xFFFFFFFFu);
    EXPECT_EQ(m_pPrompt->GetText()->GetParagraphs().size(), DlgSystemPrompt::kMaxParagraphs);
    EXPECT_EQ(ParagraphText(m_pPrompt->GetText(), 0), u"line 20");
    EXPECT_TRUE(m_pPrompt->GetScrollBar()->IsVisible());
    EXPECT_TRUE(m_pPrompt->GetScrollBar()->IsAtEnd());

    // Scrolled up, a new line shows the sprite and leaves the position.
    m_pPrompt->GetScrollBar()->SetScrollPos(0);
    m_pPrompt->AddTextA("news", 0xFFFFFFFFu);
    EXPECT_EQ(m_pPrompt->GetScrollBar()->GetScrollPos(), 0);
    EXPECT_TRUE(m_pPrompt->IsNewMessageShown());
    // Reaching the end also takes the new-message sign away.
    m_pPrompt->ScrollToEnd();
    EXPECT_FALSE(m_pPrompt->IsNewMessageShown());

    // The resize drag stops at the limits with the bottom-right corner kept.
    const HUD_RECT home = m_pPrompt->GetRect();
    // The corner is worked out once, before any drag, so all three drags are held to the same
    // point.
    const int32_t right = home.x + home.width, bottom = home.y + home.height;
    const struct {
        int32_t dx, dy, width, height;
    } drags[] = {{-5000, -5000, 500, 400}, {5000, 5000, 200, 100}, {-10, -10, home.width + 10, home.height + 10}};
    for (const auto& d : drags) {
        m_pPrompt->OnResizeDrag(d.dx, d.dy);
        EXPECT_EQ(m_pPrompt->GetRect().width, d.width);
        EXPECT_EQ(m_pPrompt->GetRect().height, d.height);
        EXPECT_EQ(m_pPrompt->GetRect().x + m_pPrompt->GetRect().width, right);
        EXPECT_EQ(m_pPrompt->GetRect().y + m_pPrompt->GetRect().height, bottom);
    }
    // Logging out empties the text and also undoes the last drag, which had left the width at home
    // plus 10.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pPrompt->GetText()->GetParagraphs().empty());
    EXPECT_EQ(m_pPrompt->GetRect().width, home.width);
}

// Two timed bulletins of 30 s and 60 s queue their ids when their time
// comes, never twice and never the one on the ticker.
TEST_F(ChatNoticesTest, TimedBulletinsQueueOnce)
{
    // Loaded before the update message is sent, so that the bar is there to receive it.
    DlgBulletin* bar = LoadWorld<DlgBulletin>("DlgBulletin.xml");
    ASSERT_NE(bar, nullptr);
    // Set before the update creates the timers, so that they start from a known time and move only
    // when the test advances the clock.
    KyvClockSetManual(5000000, 0);
    std::vector<BulletinEntry> entries;
    for (uint32_t id : {5u, 7u, 9u}) {
        BulletinEntry entry;
        entry.nValue = id;
        entry.strText = "notice " + std::to_string(id);
        // Intervals are in seconds: 30 for id 5 and 60 for id 7. Id 9 gets 0 and so no timer,
        // which is why two timers are expected for three entries.
        entry.nInterval = id == 5 ? 30 : id == 7 ? 60 : 0;
        m_Spec.m_Lists[0].push_back(entry);
    }
    Notify(INLMSG_CHAT_BULLETIN_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(uint32_t(-1), 32);
    });
    EXPECT_EQ(bar->GetTimerCount(), 2u);
    // The update puts the first entry of list 0 on the ticker at once, without waiting for a
    // timer.
    EXPECT_EQ(bar->GetCurrentId(), 5);
    EXPECT_EQ(bar->GetTicker()->GetCaption(), u"notice 5");
    // Advancing the clock alone fires nothing; the timer list has to be updated afterwards to run
    // what has come due.
    auto tick = [](uint64_t ms) {
        KyvClockAdvance(ms);
        CTimerList::GetInstance()->Update();
    };
    // One millisecond past 30 s, so the timer of id 5 is due, but its bulletin is the one showing
    // and is not queued.
    tick(30001); // 5 is on the ticker
    EXPECT_TRUE(bar->GetQueue().empty());
    // The clock is now at 60002 ms, past the 60 s of id 7. Id 5 is due again as well and is still
    // left out.
    tick(30001); // 7 comes
    EXPECT_EQ(bar->GetQueue(), std::deque<uint32_t>{7});
    // At 120004 ms id 7 is due a second time, and the queue must still hold it once.
    tick(60002); // 7 again: already queued
    EXPECT_EQ(bar->GetQueue(), std::deque<uint32_t>{7});
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(bar->GetTimerCount(), 0u);
    EXPECT_TRUE(bar->GetTicker()->GetCaption().empty());
}

} // namespace
