// The card of the player under the mouse on its layout, and the view
// request's three-second spacing.
#include "WorldWindowTestSupport.h"

#include "DlgClosePlayers.h"
#include "DlgPlayerHint.h"
#include "DlgSystemPrompt.h"
#include "HUDRichLabel.h"
#include "RichLabelElements.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDSystem.h"
#include "WorldWindowService.h"
#include "WorldWindows.h"

namespace {

using logintest::CFields;
using worldtest::WorldWindowTest;

// A player without a record yields nullptr, which the hover test relies on with id 99.
class COtherPlayers final : public CServerObjectMgr {
public:
    std::map<uint64_t, CHAR_DATA> m_Records;
    const CHAR_DATA* GetCharData(uint64_t id) override
    {
        auto it = m_Records.find(id);
        return it == m_Records.end() ? nullptr : &it->second;
    }
};

class DlgPlayerHintTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        g_pServerObjectMgr = &m_Others;
        CHAR_DATA record = logintest::MakeChar(42, "Zed", 1, 33);
        // The offsets are bytes and the setter wants a word index, hence the division: 708 / 4 is
        // word 177, the attack value shown on the card, and 388 / 4 is word 97, which lights the
        // PvP picture. Player 43 gets neither, so the two cards differ.
        record.SetWordAt(708 / 4, 1234);
        record.SetWordAt(388 / 4, 1);
        m_Others.m_Records[42] = record;
        m_Others.m_Records[43] = logintest::MakeChar(43, "Amy", 1, 5);
        m_pHint = LoadWorld<DlgPlayerHint>("DlgPlayerHint.xml");
        ASSERT_NE(m_pHint, nullptr);
    }
    COtherPlayers m_Others;
    DlgPlayerHint* m_pHint = nullptr;
};

TEST_F(DlgPlayerHintTest, EveryControlIsBound)
{
    for (const char* control : {"DlgPlayerHint_Frm", "DlgPlayerHint_PicPVP", "DlgPlayerHint_LblAttack"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPlayerHint.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgPlayerHint>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgPlayerHint, Line "));
    }
}

TEST_F(DlgPlayerHintTest, AHoverFillsTheCardOnceAndNothingHidesIt)
{
    // Binding comes before the first hover so that the service's calls reach the card.
    // UnbindWorldWindows at the end must run too; a failing ASSERT would return before it, while
    // the EXPECTs used here carry on.
    BindWorldWindows();
    GetWorldWindowService()->SetHintPlayer(42);
    EXPECT_TRUE(m_pHint->IsVisible());
    EXPECT_EQ(m_pHint->GetRefreshCount(), 1u);
    EXPECT_EQ(m_pHint->GetNameLabel()->GetCaption(), u"Zed");
    EXPECT_EQ(m_pHint->GetLevelLabel()->GetCaption(), FormatHUDString("IDS_DLG_PLAYERHINT_LEVEL", 33));
    EXPECT_EQ(m_pHint->GetAttackLabel()->GetCaption(), FormatHUDString("IDS_DLGPLAYERHINT_ATTACK", 1234));
    EXPECT_TRUE(m_pHint->GetPvpPicture()->IsVisible());
    // The same player again: no refresh.
    GetWorldWindowService()->SetHintPlayer(42);
    // The refresh count is what tells a skipped refill from a repeated one, as the captions would
    // look the same either way.
    EXPECT_EQ(m_pHint->GetRefreshCount(), 1u);
    GetWorldWindowService()->SetHintPlayer(43);
    EXPECT_EQ(m_pHint->GetRefreshCount(), 2u);
    // Zed's picture was lit, so moving to Amy shows that a refresh also switches it off.
    EXPECT_FALSE(m_pHint->GetPvpPicture()->IsVisible());
    // Id 0 means that no player is under the mouse, and it hides the card.
    GetWorldWindowService()->SetHintPlayer(0);
    EXPECT_FALSE(m_pHint->IsVisible());
    // A player without a record shows the card unchanged.
    GetWorldWindowService()->SetHintPlayer(99);
    // The count stays at 2 because without a record there is nothing to fill the card from.
    EXPECT_EQ(m_pHint->GetRefreshCount(), 2u);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pHint->IsVisible());
    // Logout also forgets the player, where merely hiding the card would leave 99 behind.
    EXPECT_EQ(m_pHint->GetPlayer(), 0u);
    UnbindWorldWindows();
}

TEST_F(DlgPlayerHintTest, ViewRequestsAreThreeSecondsApart)
{
    m_pBed->WriteFile("HUD/DlgSystem_Prompt.xml", logintest::ReadSourceFile("DlgSystem_Prompt.xml"));
    DlgSystemPrompt* prompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
    ASSERT_NE(prompt, nullptr);
    // The time is read once and compared exactly after a request, so the test depends on the clock
    // standing still while it runs.
    const float now = GetHUDSystem()->GetTime();
    // The gap must be longer than three seconds: exactly 3.0 is still refused and 3.01 goes out.
    const struct {
        float last; // seconds before now
        bool sent;
    } cases[] = {{3.0f, false}, {3.01f, true}, {0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        ClearSent();
        // Old text is removed so that a refusal leaves exactly one paragraph to look at.
        prompt->GetText()->Clear();
        // The function returns a reference to the stored time, so assigning to it sets how long
        // ago the last request was.
        LastViewRequestTime() = now - c.last;
        RequestViewPlayer("Zed");
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        // This has to be an ASSERT, since sent[0] is read below whenever a request is expected.
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            CFields read(sent[0]);
            EXPECT_EQ(read.U32(), 6u);
            EXPECT_EQ(read.U32(), uint32_t(INLMSG_OBSERVER_REQUEST));
            std::string name;
            // The name travels as 8-bit characters closed by a zero, and the zero ends the loop
            // without being added.
            for (char ch; (ch = char(read.Bits(8))) != 0;)
                name += ch;
            EXPECT_EQ(name, "Zed");
            EXPECT_EQ(LastViewRequestTime(), now);
        } else {
            // A refused request shows up as one prompt whose first element is a string in opaque
            // white.
            const auto& paragraphs = prompt->GetText()->GetParagraphs();
            ASSERT_EQ(paragraphs.size(), 1u);
            ASSERT_FALSE(paragraphs[0]->GetElements().empty());
            const auto* first = dynamic_cast<const CHUDRichLabelString*>(paragraphs[0]->GetElements()[0]);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->GetColor(), 0xFFFFFFFFu);
        }
    }
}

} // namespace
