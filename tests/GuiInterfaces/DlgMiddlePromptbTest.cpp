// The bulletin roller on its layout: the flag that puts a bulletin on the
// roller, its colour style (red without one), the money token and the line
// breaks, a text longer than its field, and the mouse going through it.
#include "WorldWindowTestSupport.h"

#include "DlgMiddlePromptb.h"
#include "GuiTextFormats.h"
#include "HUDRoller.h"
#include "HUDScreen.h"

namespace {

using worldtest::WorldWindowTest;

class DlgMiddlePromptbTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pPrompt = LoadWorld<DlgMiddlePromptb>("DlgMiddlePromptb.xml");
        ASSERT_NE(m_pPrompt, nullptr);
        m_pPrompt->GetRoller()->SetMaxMessage(100);
    }
    void Bulletin(int32_t style, uint32_t flags, const std::string& text)
    {
        Notify(INLMSG_SYSTEM_BULLETIN_NOTIFY, [&](IMessageWriter& w) {
            w.WriteBits(uint32_t(style), 32);
            w.WriteBits(uint32_t(-1), 32);
            w.WriteBits(flags, 32);
            w.WriteString(text.c_str());
        });
    }
    DlgMiddlePromptb* m_pPrompt = nullptr;
};

// It lies over the middle of the world: a click there goes to what lies
// under it, even while a bulletin rolls.
TEST_F(DlgMiddlePromptbTest, TheMouseGoesThroughToWhatLiesUnder)
{
    Bulletin(10002, 0x8, "the fair opens at noon");
    m_pPrompt->Show(true);
    const HUD_RECT rect = m_pPrompt->GetRoller()->GetScreenRect();
    HUD_POSITION local;
    CHUDWindow* hit = GetWindowManager()->FindScreen(kScreenWorld)->WindowFromPoint(
        HUD_POSITION(rect.x + rect.width / 2, rect.y + rect.height / 2), local);
    EXPECT_TRUE(hit != m_pPrompt && hit != m_pPrompt->GetRoller()) << (hit ? hit->GetWindowName() : "");
}

TEST_F(DlgMiddlePromptbTest, TheRollerIsBound)
{
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgMiddlePromptb.xml", "DlgMiddlePromptb_Rol"));
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadWorld<DlgMiddlePromptb>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas(", File DlgMiddlePromptb, Line "));
}

TEST_F(DlgMiddlePromptbTest, BulletinsWithTheRollerFlagAreRolledInTheirColour)
{
    const std::u16string money500 = FormatMoney(500, false, 0);
    const struct {
        const char* what;
        int32_t style;
        uint32_t flags;
        std::string text;
        bool added;
        std::u16string shown;
        uint32_t colour;
    } cases[] = {
        {"a token in a missing style", 4242, 0x8, "won #coin:500# today", true, u"won " + money500 + u" today",
         0xFFFF0000},
        {"no roller flag", 10002, 0x7, "quiet", false, u"", 0},
        {"two tokens", 10002, 0x9, "#coin:500#/#coin:7#", true, money500 + u"/#coin:7#", 0x8000FF00},
        {"an open token", 10000, 0x8, "a #coin:12 b", true, u"a 12 b", 0xFFFFFFFF},
        {"line breaks", 10001, 0x8, "one\r\ntwo", true, u"one    two", 0xFFFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = m_pPrompt->GetRoller()->GetMessages().size();
        Bulletin(c.style, c.flags, c.text);
        const auto& messages = m_pPrompt->GetRoller()->GetMessages();
        ASSERT_EQ(messages.size(), before + (c.added ? 1 : 0));
        if (c.added) {
            EXPECT_EQ(messages.back().text, c.shown);
            EXPECT_EQ(messages.back().colour, c.colour);
        }
    }
    // A text beyond its 1024 bytes is cut there.
    Bulletin(10000, 0x8, std::string(3000, 'x'));
    EXPECT_EQ(m_pPrompt->GetRoller()->GetMessages().back().text, std::u16string(1024, u'x'));
}

} // namespace
