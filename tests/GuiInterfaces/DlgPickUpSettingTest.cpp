// The pick-up settings window: its check boxes are the battle record's
// pick-up flag and filter bits, written in and read back, and it docks to
// the property dialog's right edge.
#include <gtest/gtest.h>

#include "AssistBattle.h"
#include "DlgPickUpSetting.h"
#include "DlgProperty.h"
#include "HUDCheckBox.h"
#include "WorldWindowTestSupport.h"

namespace {

// Every test starts with a window loaded from the real layout, which is copied into the test bed
// first. The base SetUp has to run before that because m_pBed is used on the very next line.
class DlgPickUpSettingTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgAutoPickUp.xml", logintest::ReadSourceFile("DlgAutoPickUp.xml"));
        m_pPickUp = LoadWorld<DlgPickUpSetting>("DlgAutoPickUp.xml");
        ASSERT_NE(m_pPickUp, nullptr);
    }
    DlgPickUpSetting* m_pPickUp = nullptr;
};

TEST_F(DlgPickUpSettingTest, MissingControlFailsWithTheLogLine)
{
    for (const char* control : {"DlgAutoPickUp_ChkUnknow", "DlgAutoPickUp_BtnClose"}) {
        SCOPED_TRACE(control);
        // The cut-down layout goes to its own file name, so the good copy stays intact, and
        // clearing the console keeps an earlier pass from satisfying the checks below.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgAutoPickUp.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgPickUpSetting>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        EXPECT_TRUE(ConsoleHas("GuiInterfaces\\DlgPickUpSetting"));
    }
}

TEST_F(DlgPickUpSettingTest, BoxesCarryTheFlagAndTheFilterBits)
{
    struct Case {
        uint8_t pickUp;
        uint32_t filter;
    } cases[] = {{1, 63}, {1, 0}, {0, 5}, {1, 32}, {0, 18}};
    // One window serves all cases, so {1, 0} straight after {1, 63} shows that writing also
    // unticks boxes. The filter is a bit mask: 5 is 4 + 1 and 18 is 16 + 2, and each must come
    // back unchanged.
    for (const Case& c : cases) {
        AssistBattleSetting in{};
        in.byPickUp = c.pickUp;
        in.nPickupFilter = c.filter;
        m_pPickUp->WriteSetting(in);
        AssistBattleSetting out{};
        m_pPickUp->ReadSetting(out);
        EXPECT_EQ(out.byPickUp, c.pickUp);
        EXPECT_EQ(out.nPickupFilter, c.filter);
    }
    // The box of bit 4 is "DlgAutoPickUp_ChkEquip".
    AssistBattleSetting equip{};
    // Filter boxes are indexed by bit position: 4 is 1 << 2, hence box 2.
    equip.nPickupFilter = 4;
    m_pPickUp->WriteSetting(equip);
    EXPECT_EQ(m_pPickUp->GetFilterBox(2)->GetWindowName(), "DlgAutoPickUp_ChkEquip");
    EXPECT_NE(m_pPickUp->GetFilterBox(2)->GetCheck(), 0);
}

TEST_F(DlgPickUpSettingTest, DocksToThePropertyDialogsRightEdge)
{
    DlgProperty property;
    property.SetPos(HUD_POSITION(100, 50));
    property.SetSize(HUD_SIZE(300, 400));
    // The left edge is the property dialog's x plus its width, 100 + 300 = 400, and the top is its
    // y.
    m_pPickUp->Show(true);
    EXPECT_EQ(m_pPickUp->GetRect().x, 400);
    EXPECT_EQ(m_pPickUp->GetRect().y, 50);
    m_pPickUp->Show(false);
    // The dialog moves while the window is hidden, so the second Show must work the place out
    // afresh: 20 + 300 = 320.
    property.SetPos(HUD_POSITION(20, 30));
    m_pPickUp->Show(true);
    EXPECT_EQ(m_pPickUp->GetRect().x, 320);
    EXPECT_EQ(m_pPickUp->GetRect().y, 30);
}

} // namespace
