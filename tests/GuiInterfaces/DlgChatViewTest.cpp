// A chat view on its layout: lines at the bottom edge, held lines while the
// player reads older ones, the 50-line limits, resizing from the top edge,
// and the label's events forwarded as the view's own.
#include "ChatTestSupport.h"

#include "HUDScrollBar.h"

namespace {

using chattest::ChatTest;
using chattest::Said;

// Loads a fresh view for each test. The tests call its handlers and methods directly, so no real
// mouse or window messages are involved.
class DlgChatViewTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        m_pView = LoadWorld<DlgChatView>("DlgChat_Bottom.xml");
        ASSERT_NE(m_pView, nullptr);
    }
    void AddLines(int count, const char* text = "line")
    {
        // The numbering starts at 0 with each call, so AddLines(1, "last") adds "last0". The tests
        // tell by these names which line is the oldest one left.
        for (int i = 0; i < count; ++i)
            m_pView->AddLine(Said(std::string(text) + std::to_string(i)));
    }
    // Scrolls to the top as the wheel would.
    void ScrollUp()
    {
        // The amount is far larger than any content here, so a single message reaches the top. The
        // same amount with a minus sign goes down to the end.
        CHUDMouseMessage wheel(kMouseWheel, HUD_POSITION(40, 40), 100000);
        m_pView->OnMouseWheel(&wheel);
    }
    std::u16string FirstText() const
    {
        std::u16string text;
        // Joins the elements of the oldest paragraph, since a line may consist of several. The
        // label must hold at least one paragraph.
        for (CHUDRichLabelElement* e : m_pView->GetLabel()->GetParagraphs().front()->GetElements())
            text += e->GetText();
        return text;
    }
    DlgChatView* m_pView = nullptr;
};

TEST_F(DlgChatViewTest, EveryChildOfTheLayoutIsNeeded)
{
    for (const char* control : {"DlgChat_Bottom_BtnMenu", "DlgChat_Bottom_BtnGrow", "DlgChat_Bottom_BtnShrink",
                                "DlgChat_Bottom_BtnNewMessage", "DlgChat_Bottom_Resize"}) {
        SCOPED_TRACE(control);
        // The cut layout gets a file name of its own, so the real one stays whole and needs no
        // restoring between the cases.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChat_Bottom.xml", control));
        EXPECT_EQ(LoadWorld<DlgChatView>("Broken.xml"), nullptr);
    }
    EXPECT_EQ(m_pView->GetLabel()->GetID(), DlgChatView::kLabelId);
    EXPECT_EQ(m_pView->GetScrollBar()->GetID(), DlgChatView::kScrollBarId);
    // The layout's own size is the smallest.
    EXPECT_EQ(m_pView->GetMinSize().width, m_pView->GetRect().width);
    EXPECT_EQ(m_pView->GetMinSize().height, m_pView->GetRect().height);
    EXPECT_FALSE(m_pView->GetGrip()->IsVisible());
}

TEST_F(DlgChatViewTest, FewLinesSitAtTheBottomWithoutAScrollBar)
{
    AddLines(1);
    const int32_t content = m_pView->GetLabel()->GetContentSize()->height;
    ASSERT_GT(content, 0);
    EXPECT_FALSE(m_pView->GetScrollBar()->IsVisible());
    // Content shorter than the label is pushed down by the difference of the two heights, which
    // puts the line on the bottom edge.
    EXPECT_EQ(m_pView->GetLabel()->GetClientOffset().y, m_pView->GetLabel()->GetRect().height - content);
}

TEST_F(DlgChatViewTest, LinesWaitWhileThePlayerReadsOlderOnes)
{
    AddLines(20);
    ASSERT_TRUE(m_pView->GetScrollBar()->IsVisible());
    ScrollUp();
    const int32_t offset = m_pView->GetLabel()->GetClientOffset().y;
    m_pView->AddLine(Said("a"));
    m_pView->AddLine(Said("b"));
    m_pView->AddLine(Said("c"));
    EXPECT_EQ(m_pView->GetHeldLineCount(), 3u);
    EXPECT_TRUE(m_pView->IsNewMessageShown());
    // Neither the position nor the paragraph count changes while lines are held, so the text being
    // read does not move.
    EXPECT_EQ(m_pView->GetLabel()->GetClientOffset().y, offset);
    EXPECT_EQ(Paragraphs(m_pView), 20u);
    // Down to the end: the three lines show and the animation stops.
    CHUDMouseMessage down(kMouseWheel, HUD_POSITION(40, 40), -100000);
    m_pView->OnMouseWheel(&down);
    EXPECT_EQ(m_pView->GetHeldLineCount(), 0u);
    EXPECT_EQ(Paragraphs(m_pView), 23u);
    EXPECT_FALSE(m_pView->IsNewMessageShown());
}

TEST_F(DlgChatViewTest, FiftyHeldLinesFlushAndJumpToTheEnd)
{
    AddLines(20);
    ScrollUp();
    AddLines(49, "held");
    EXPECT_EQ(m_pView->GetHeldLineCount(), 49u);
    AddLines(1, "last");
    EXPECT_EQ(m_pView->GetHeldLineCount(), 0u);
    // The fiftieth held line flushes them all. With the 20 shown before that makes 70, and the
    // limit of 50 drops the first 20, so "held0" is now the oldest.
    EXPECT_EQ(Paragraphs(m_pView), 50u);
    EXPECT_EQ(FirstText(), u"held0");
    EXPECT_TRUE(m_pView->GetScrollBar()->IsAtEnd());
    EXPECT_FALSE(m_pView->IsNewMessageShown());
}

TEST_F(DlgChatViewTest, TheFiftyFirstLinePushesOutTheOldest)
{
    AddLines(51);
    EXPECT_EQ(Paragraphs(m_pView), 50u);
    EXPECT_EQ(FirstText(), u"line1");
    m_pView->Clear();
    EXPECT_EQ(Paragraphs(m_pView), 0u);
}

TEST_F(DlgChatViewTest, ResizingKeepsTheBottomEdgeWithinTheLimits)
{
    int resized = 0;
    m_pView->AddEventHandler(this, DlgChatView::kEventResized, [&resized](CHUDMessage*) { ++resized; });
    const HUD_RECT start = m_pView->GetRect();
    const int32_t bottom = start.y + start.height;
    // A negative dy drags the top edge up and makes the view taller: -40 adds 40. The height stops
    // at 335. The start size is also the smallest, so dragging down or left changes nothing.
    const struct {
        const char* what;
        int32_t dx, dy;
        int32_t width, height;
    } cases[] = {
        {"up and right", 20, -40, start.width + 20, start.height + 40},
        {"far up", 0, -2000, start.width, 335},
        {"far down", 0, 2000, start.width, start.height},
        {"far left: the layout's size is the smallest", -2000, 0, start.width, start.height},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pView->BeginGripDrag();
        m_pView->DragGrip(c.dx, c.dy);
        m_pView->EndGripDrag();
        EXPECT_EQ(m_pView->GetRect().width, c.width);
        EXPECT_EQ(m_pView->GetRect().height, c.height);
        EXPECT_EQ(m_pView->GetRect().y + m_pView->GetRect().height, bottom);
        // Goes back to the start so the cases don't add up. This call must not raise the resize
        // event, or the count below would be higher than two.
        m_pView->SetRect(start.x, start.y, start.width, start.height);
    }
    // Only the drags that changed the view raised the event.
    EXPECT_EQ(resized, 2);
    // Grow and shrink by one step, not past the limits.
    m_pView->Grow();
    EXPECT_EQ(m_pView->GetRect().height, start.height + m_pView->GetStep());
    m_pView->Shrink();
    // The first Shrink undoes the Grow, and this second one meets the smallest height and changes
    // nothing.
    m_pView->Shrink();
    EXPECT_EQ(m_pView->GetRect().height, start.height);
    EXPECT_EQ(m_pView->GetRect().y + m_pView->GetRect().height, bottom);
    m_pView->ShrinkFromTop(1000);
    EXPECT_EQ(m_pView->GetRect().height, m_pView->GetMinSize().height);
}

TEST_F(DlgChatViewTest, TheLabelsLinkEventsBecomeTheViewsOwn)
{
    std::vector<std::string> names;
    m_pView->AddEventHandler(this, 1007, [&](CHUDMessage* message) {
        auto* link = dynamic_cast<CHUDStringMessage*>(message);
        ASSERT_NE(link, nullptr);
        // The label raises the event with its own ID. The view has to pass it on under the view's
        // ID with the text kept, so that listeners need to know only the view.
        EXPECT_EQ(link->GetSenderID(), m_pView->GetID());
        names.push_back(link->m_Text);
    });
    m_pView->GetLabel()->RaiseRichEvent(1007, [] {
        CHUDStringMessage message(1007, DlgChatView::kLabelId);
        message.m_Text = "Ann";
        return message;
    });
    EXPECT_EQ(names, std::vector<std::string>{"Ann"});
}

TEST_F(DlgChatViewTest, MouseOverEmptyPartsGoesThrough)
{
    CHUDMouseMessage press(kMouseLDown, HUD_POSITION(100, 40));
    // Starts without a handler, so a view that claimed the press would show up as a non-null
    // pointer below.
    press.m_pHandler = nullptr;
    m_pView->OnLButtonDown(&press);
    EXPECT_EQ(press.m_pHandler, nullptr);
}

} // namespace
