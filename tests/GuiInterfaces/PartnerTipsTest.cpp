// The partner's mood and status tips and a talent level's upgrade cost.
#include "TipLineTestSupport.h"

#include "PartnerTips.h"

namespace {

using tiplines::TipTexts;

// Builds the partner's tips from filled templates and compares the lines read back from them with
// the expected text. The mood and status tips come from zeroed records with a name and a
// description, and are destroyed after reading. The upgrade case passes different consume lists
// through a talent level, and their ids are looked up in the tables of the base fixture.
class PartnerTipsTest : public tiplines::TipLineTest {
protected:
    void SetUp() override
    {
        TipLineTest::SetUp();
        LoadEcho({{"IDS_DLG_FELLOW_CONFIRM_UPGRADEA", ""}});
    }
};

TEST_F(PartnerTipsTest, MoodAndStatusShowNameAndDescription)
{
    EXPECT_EQ(tips::CreatePartnerMoodTip(nullptr), nullptr);
    EXPECT_EQ(tips::CreatePartnerStateTip(nullptr), nullptr);
    PartnerMoodTemplate mood = guitest::Zeroed<PartnerMoodTemplate>();
    // The "<" here and the "&" in the description must come back unchanged, although the tip is
    // rich text.
    tiplines::SetText(mood.szMoodName, "Glad<3");
    tiplines::SetText(mood.szMoodDesc, "Works & plays");
    PartnerStateTemplate state = guitest::Zeroed<PartnerStateTemplate>();
    tiplines::SetText(state.szStateName, "Resting");
    tiplines::SetText(state.szStateDesc, "Sleeps");
    const struct {
        CHUDRichTips* tips;
        std::vector<std::string> lines;
    } cases[] = {{tips::CreatePartnerMoodTip(&mood), {"Glad<3", "Works & plays"}},
                 {tips::CreatePartnerStateTip(&state), {"Resting", "Sleeps"}}};
    for (const auto& c : cases) {
        ASSERT_NE(c.tips, nullptr);
        EXPECT_EQ(TipTexts(c.tips), c.lines);
        for (const tiplines::TipLine& line : tiplines::ReadTipLines(c.tips))
            EXPECT_EQ(line.colour, 0xFFFFFFFFu);
        CObjectBankMgr::GetInstance()->DestroyTips(c.tips);
    }
}

TEST_F(PartnerTipsTest, TheUpgradeCostListsItsConsumes)
{
    m_Tips.AddItem(700, "Pearl", 1);
    // Consume 4 asks for 30 of item 700, the Pearl. Id 9 has no record, so "4,9" gives the heading
    // and one line, and "9" gives the heading alone.
    m_Tips.m_Consumes[4] = ConsumeTemplate{4, 8, 30, 700};
    const struct {
        const char* list;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"-2", {}},
        {"4,9", {"IDS_DLG_FELLOW_CONFIRM_UPGRADEA", "Pearl x30"}},
        {"9", {"IDS_DLG_FELLOW_CONFIRM_UPGRADEA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TalentLevelTemplate level = guitest::Zeroed<TalentLevelTemplate>();
        tiplines::SetText(level.szConsumeId, c.list);
        EXPECT_EQ(TipTexts(BuildTalentUpgradeText(level)), c.lines);
    }
}

} // namespace
