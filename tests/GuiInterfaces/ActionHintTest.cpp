// The action tooltip: its four lines by action type and noble requirement,
// and the tip that carries the action's icon.
#include <gtest/gtest.h>

#include <cstring>

#include "ActionHint.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "TipTestSupport.h"

namespace {

using tiptest::Line;
using tiptest::StyleColour;

// Fixture with one noble level in the data tables, a player whose two levels each case can set,
// and a sample action.
class ActionHintTest : public tiptest::TipTest {
protected:
    void SetUp() override
    {
        tiptest::TipTest::SetUp();
        LoadEcho({{"IDS_HINT_NOBLE_LV_INVALID", ""},
                  {"IDS_HINT_NOBLE_PLAYERLV_INVALID", ""},
                  {"IDS_HINT_ACTION_BASE", ""},
                  {"IDS_HINT_ACTION_INVITE", ""},
                  {"IDS_HINT_ACTION_FACE", ""},
                  {"IDS_HINT_ACTION_NOBLE", ""}});
        // Noble level 1 grants privilege 3 to everyone and privilege 6 from
        // character level 50.
        NobleTemplate& noble = m_Data.m_Nobles[1] = guitest::Zeroed<NobleTemplate>();
        noble.nLevel = 1;
        noble.nPrvlgInhrtType1 = 2;
        noble.nPrvlgType1 = 3;
        noble.nPrvlgInhrtType2 = 2;
        noble.nPrvlgType2 = 6;
        // Belongs to the second privilege. The cases below try character level 10, which is
        // refused, and 50, which is enough, so the limit itself counts as met.
        noble.nParam2 = 50;
    }
    static ActionTemplate Action(uint32_t type, uint32_t operate = 0)
    {
        ActionTemplate action = guitest::Zeroed<ActionTemplate>();
        action.nActId = 900;
        action.nActType = type;
        std::strcpy(action.szActionName, "Bow");
        // The angle brackets are there to show that the description is escaped before it goes into
        // the markup; the test expects &lt; and &gt;.
        std::strcpy(action.szDesc, "Bows <low>");
        action.nIconID = 1;
        action.nOperate = operate;
        return action;
    }
    void SetPlayer(uint32_t nobleLevel, uint32_t level)
    {
        // The player's fields are set by word index, hence byte offset divided by four: 712 gives
        // word 178 and 136 gives word 34.
        m_Objects.m_Player.SetWordAt(712 / 4, nobleLevel);
        m_Objects.m_Player.SetWordAt(136 / 4, level);
    }
};

TEST_F(ActionHintTest, LinesFollowTypeAndNobleRequirement)
{
    // The expected texts are put together in display order: name, a red line only when the
    // requirement is unmet, type, description.
    const std::string name = Line("Bow", StyleColour(1211), kHintFontTitle);
    const std::string desc = Line("Bows &lt;low&gt;", StyleColour(1213));
    const auto type = [](const char* key) { return Line(key, StyleColour(1212)); };
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t operate;
        uint32_t nobleLevel;
        uint32_t level;
        std::string expected;
    };
    // Each refusal has a single cause. "Level too low" pairs noble level 0 with character level
    // 60, so the character level can't be the reason; "character too low" has noble level 1 but
    // only level 10 of the 50 needed. An unknown type loses its type line and keeps the rest.
    const Case cases[] = {
        {"basic", 1, 0, 0, 1, name + type("IDS_HINT_ACTION_BASE") + desc},
        {"invitation", 2, 0, 0, 1, name + type("IDS_HINT_ACTION_INVITE") + desc},
        {"expression", 3, 0, 0, 1, name + type("IDS_HINT_ACTION_FACE") + desc},
        {"noble, met", 4, 3, 1, 1, name + type("IDS_HINT_ACTION_NOBLE") + desc},
        {"noble, level too low", 4, 3, 0, 60,
         name + Line("IDS_HINT_NOBLE_LV_INVALID", kHintRed) + type("IDS_HINT_ACTION_NOBLE") + desc},
        {"noble, character too low", 4, 6, 1, 10,
         name + Line("IDS_HINT_NOBLE_PLAYERLV_INVALID", kHintRed) + type("IDS_HINT_ACTION_NOBLE") + desc},
        {"noble, character high enough", 4, 6, 1, 50, name + type("IDS_HINT_ACTION_NOBLE") + desc},
        // The requirement belongs to noble actions only.
        {"basic needing a privilege", 1, 3, 0, 1, name + type("IDS_HINT_ACTION_BASE") + desc},
        {"unknown type", 9, 0, 0, 1, name + desc},
        {"type 0", 0, 0, 0, 1, name + desc},
    };
    for (const Case& c : cases) {
        SetPlayer(c.nobleLevel, c.level);
        const ActionTemplate action = Action(c.type, c.operate);
        // A new hint for each case, so no lines carry over from the one before.
        CActionHint hint;
        hint.SetAction(&action);
        EXPECT_EQ(hint.Build(), c.expected) << c.name;
    }
    // Without an action the hint is empty.
    CActionHint none;
    EXPECT_EQ(none.Build(), "");
}

TEST_F(ActionHintTest, TipCarriesTheIcon)
{
    EXPECT_EQ(tips::CreateActionTip(nullptr), nullptr);
    const ActionTemplate action = Action(1);
    CHUDRichTips* tip = tips::CreateActionTip(&action);
    // An assertion that ends the test here, since the lines below use the pointer.
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->GetIcon(), nullptr);
    ASSERT_NE(tip->GetLabel(), nullptr);
    // Name, type and description: a basic action has no requirement line.
    EXPECT_EQ(tip->GetLabel()->GetParagraphs().size(), 3u);
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
}

} // namespace
