// The property window's values tab: every label needed, the experience
// still needed, the names or "None", the combat power tip at and inside its
// bounds, the defence tip's level products wrapping as 32-bit values do, and
// the sin label's hint and fade time around 500.
#include "PropertyTestSupport.h"

#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "HUDTips.h"
#include "KyvFormat.h"
#include "PanelProperty.h"

namespace {

using propertytest::PropertyWindowTest;

// Each test gets a freshly loaded property window and reaches its values tab through m_pPanel. The
// tests write to the player record, send an update event with Notify and then read the captions
// and tips back.
class PanelPropertyTest : public PropertyWindowTest {
protected:
    void SetUp() override
    {
        PropertyWindowTest::SetUp();
        m_pDialog = LoadProperty();
        // A fatal failure here leaves SetUp before the null dialog is asked for its tab, and the
        // test body is then skipped.
        ASSERT_NE(m_pDialog, nullptr);
        m_pPanel = static_cast<PanelProperty*>(m_pDialog->GetTabPanel(DlgProperty::TAB_PROPERTY));
        // The static_cast above checks nothing at run time; comparing with the global the panel
        // registers itself in shows that the tab really is that panel.
        ASSERT_EQ(m_pPanel, g_pPanelProperty);
        // These two values are the reference for a level 10 player of race 1: 5000 experience for
        // the next level, and a monster power of 1000 that the combat power tip compares against.
        m_PropertyData.AddRaceLevel(1, 10).iNextLevelExp = 5000;
        m_PropertyData.m_MonsterTao[10] = 1000;
    }

    std::u16string Text(int32_t label) const { return m_pPanel->GetLabel(label)->GetCaption(); }
    // A label without a tip, or with a tip of another type, makes the cast yield null and reads as
    // empty text, so an expected u"" does not tell a missing tip from an empty one.
    std::u16string Tip(int32_t label) const
    {
        auto* tips = dynamic_cast<CHUDTips*>(m_pPanel->GetLabel(label)->GetTips());
        return tips ? tips->GetText() : u"";
    }

    DlgProperty* m_pDialog = nullptr;
    PanelProperty* m_pPanel = nullptr;
};

TEST_F(PanelPropertyTest, EveryLabelIsNeeded)
{
    for (const char* control : {"DlgProperty_PanelProperty_LblExp", "DlgProperty_PanelProperty_LbllPhysicalToughness",
                                "DlgProperty_PanelProperty_LblMagicStrongHitRate"}) {
        SCOPED_TRACE(control);
        // Every pass starts from the full layout and overwrites the last file, so exactly one
        // label is missing each time.
        m_pBed->WriteFile("HUD/DlgProperty_PanelProperty.xml",
                          LayoutWithout("DlgProperty_PanelProperty.xml", control));
        // Without this, the error line of an earlier pass could satisfy the check below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgProperty>("DlgProperty.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File PanelProperty, Line "));
    }
}

TEST_F(PanelPropertyTest, ExperienceNamesAndVitalValues)
{
    // The label shows what is left to the 5000 of the next level: 5000 - 1200 = 3800. At 9000 the
    // difference would be negative, and it has to show 0 rather than a wrapped unsigned number.
    const struct {
        uint32_t experience;
        const char16_t* shown;
    } cases[] = {{1200, u"3800"}, {5000, u"0"}, {9000, u"0"}};
    Player().nHp = 80;
    Player().nMaxHp = 120;
    std::strncpy(Player().szGangName, "Wolves", sizeof(Player().szGangName) - 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.experience);
        Player().nExperience = c.experience;
        Notify(INLMSG_CHAR_DATA_UPDATE);
        EXPECT_EQ(Text(PanelProperty::LBL_EXP), c.shown);
    }
    EXPECT_EQ(Text(PanelProperty::LBL_HP), u"80/120");
    EXPECT_EQ(Text(PanelProperty::LBL_GUILD), u"Wolves");
    EXPECT_EQ(Text(PanelProperty::LBL_LEVEL), u"10");
}

// The character record does not hold the SP, the clan name, the fatigue or
// the fight block's levels, regains and rates: whatever the free words
// hold, those labels show nothing.
TEST_F(PanelPropertyTest, WhatTheRecordDoesNotHoldShowsNothing)
{
    // Every word gets a value that is nonzero both as an integer and as a float (0x3F800000 is
    // 1.0), so a label wrongly fed from any word would show something.
    for (int word = 0; word < CHAR_DATA::kWordCount; ++word)
        Player().SetWordAt(word, 0x3F800000u + uint32_t(word));
    // The fill above also overwrote level and race; they are put back to the pair that SetUp
    // registered, before the update is sent.
    Player().nLevel = 10;
    Player().nRace = 1;
    std::strncpy(Player().szUnplaced54, "Clan", sizeof(Player().szUnplaced54));
    Notify(INLMSG_CHAR_DATA_UPDATE);
    for (const int32_t label :
         {PanelProperty::LBL_SP, PanelProperty::LBL_CLAN, PanelProperty::LBL_FATIGUE, PanelProperty::LBL_HP_LEVEL,
          PanelProperty::LBL_HP_REGAIN, PanelProperty::LBL_MP_LEVEL, PanelProperty::LBL_MP_REGAIN,
          PanelProperty::LBL_SP_REGAIN, PanelProperty::LBL_ATK_SPEED_LEVEL, PanelProperty::LBL_PHY_ATK_LV,
          PanelProperty::LBL_PHY_HIT_LV, PanelProperty::LBL_PHY_DODGE_LV, PanelProperty::LBL_PHY_KNOCK_LV,
          PanelProperty::LBL_PHY_TOUGH_LV, PanelProperty::LBL_MGC_ATK_LV, PanelProperty::LBL_MGC_HIT_LV,
          PanelProperty::LBL_MGC_DODGE_LV, PanelProperty::LBL_MGC_KNOCK_LV, PanelProperty::LBL_MGC_TOUGH_LV,
          PanelProperty::LBL_PHY_HIT_RATE, PanelProperty::LBL_PHY_DODGE_RATE, PanelProperty::LBL_PHY_KNOCK_RATE,
          PanelProperty::LBL_MGC_HIT_RATE, PanelProperty::LBL_MGC_DODGE_RATE, PanelProperty::LBL_MGC_KNOCK_RATE}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Text(label), u"");
        EXPECT_EQ(Tip(label), u"");
    }
}

// Word 289, the attack speed, holds the bits of a float as the server sends
// them: a factor of 0.2 shows as 20%.
TEST_F(PanelPropertyTest, TheAttackSpeedIsTheRecordsFloatTimesAHundred)
{
    // 1.25 is exact in binary but 0.2 is not: its nearest float lies slightly above, and the label
    // must still read a whole 20%.
    for (const uint32_t bits : {0x3E4CCCCDu /* 0.2 */, 0x3FA00000u /* 1.25 */}) {
        SCOPED_TRACE(bits);
        Player().SetWordAt(289, bits);
        Notify(INLMSG_CHAR_DATA_UPDATE);
        EXPECT_EQ(Text(PanelProperty::LBL_ATK_SPEED), bits == 0x3E4CCCCDu ? u"20%" : u"125%");
    }
}

TEST_F(PanelPropertyTest, CombatPowerTipIsBoundedOnBothSides)
{
    // The power is measured against the 1000 of level 10. At 1100, a tenth above, the bound is
    // reached, and 1300 gives the same text. Halfway, 1050 gives 41.9% and not 50%, so the curve
    // is not linear. Equal power prints a plus sign before zero.
    const struct {
        uint32_t power;
        const char16_t* tip;
    } cases[] = {
        {1300, u"Against level 10 monsters: damage +100.0% (upper bound), damage taken +100.0% (upper bound)"},
        {1100, u"Against level 10 monsters: damage +100.0% (upper bound), damage taken +100.0% (upper bound)"},
        {1050, u"Against level 10 monsters: damage +41.9%, damage taken +41.9%"},
        {1000, u"Against level 10 monsters: damage +0.0%, damage taken +0.0%"},
        {700, u"Against level 10 monsters: damage -80.0% (lower bound), damage taken -80.0% (lower bound)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        Player().nAttack = c.power;
        Notify(INLMSG_CHAR_DATA_UPDATE);
        EXPECT_EQ(Tip(PanelProperty::LBL_TOTAL_FIGHT), c.tip);
    }
    // A reference of zero must not upset the calculation, and the second pair differs by more than
    // 32 bits can hold, yet has to land on the lower bound instead of wrapping to the upper one.
    EXPECT_DOUBLE_EQ(CombatPowerAdvantage(100000, 0), 1.0);
    EXPECT_DOUBLE_EQ(CombatPowerAdvantage(INT32_MIN, INT32_MAX), -0.8);
}

TEST_F(PanelPropertyTest, DefenceTipsWrapTheLevelProductsAs32BitValues)
{
    Player().nPhyDefence = 1000;
    Notify(INLMSG_CHAR_DATA_UPDATE);
    // With level 10 and defence 1000 the level terms add up to 493395.1, times 0.0001 about 49.34,
    // so 95 * 1000 / (1000 + 1 + 49.34) gives 90.45.
    EXPECT_EQ(Tip(PanelProperty::LBL_PHY_DEF), u"Against level 10 attackers physical damage is reduced by 90.45%");
    // 2000 cubed wraps to 3705032704; a signed product would overflow.
    const double wrapped = 95.0 * 5000 / (5000 + 1.0 + 0.0001 * (48.884 * 3705032704.0 + 2475.611 * 4000000.0 +
                                                                   19695.0 * 2000));
    EXPECT_DOUBLE_EQ(DefenceReduction(2000, 5000), wrapped);
    // The 1 in the divisor keeps it above zero when both level and defence are 0.
    EXPECT_DOUBLE_EQ(DefenceReduction(0, 0), 0.0);
}

TEST_F(PanelPropertyTest, SinShowsTheHintBelow500AndTheFadeTimeFrom500)
{
    const struct {
        uint32_t sin;
        int64_t seconds; // -1: the plain hint
    } cases[] = {{499, -1}, {500, 60}, {503, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sin);
        Player().nSin = c.sin;
        // The sin label follows the event of its own field, not the general character update used
        // by the other tests.
        Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nSin)));
        EXPECT_EQ(m_pPanel->GetLastSin(), int32_t(c.sin));
        std::u16string expected = GetHUDString("IDS_DLG_PROPERTY_HINT_SIN");
        if (c.seconds >= 0) {
            EXPECT_EQ(SinFadeSeconds(int32_t(c.sin)), c.seconds);
            std::u16string duration;
            FormatDuration(duration, c.seconds, 2);
            expected = u"Sin falls by one in " + duration;
        }
        EXPECT_EQ(Tip(PanelProperty::LBL_SIN), expected);
    }
    // The sin label keeps its text through a plain update; logout forgets it.
    Player().nSin = 7;
    Notify(INLMSG_CHAR_DATA_UPDATE);
    EXPECT_EQ(Text(PanelProperty::LBL_SIN), u"503");
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pPanel->GetLastSin(), -1);
}

} // namespace
