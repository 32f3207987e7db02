// The quest log's row panel on its layout: its three controls, the width
// that follows the text, and a layout that lacks a control.
#include <string>

#include "WorldWindowTestSupport.h"

#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "PanelMissionItem.h"

namespace {

using worldtest::WorldWindowTest;

// Each test gets an empty host dialog on the world screen. LoadPanelMissionItem hangs the row on
// that host, so the host's child count shows whether a row was left behind.
class PanelMissionItemTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next lines already use the test bed and the
        // window manager.
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgMissionItem.xml", logintest::ReadSourceFile("DlgMissionItem.xml"));
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 400, 300));
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pHost));
    }
    int32_t Children() const { return int32_t(m_pHost->GetChildren().size()); }

    CHUDDialog* m_pHost = nullptr;
};

TEST_F(PanelMissionItemTest, TheRowBindsItsControlsAndFollowsItsText)
{
    PanelMissionItem* row = LoadPanelMissionItem(m_pHost);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->GetCheckBox(), nullptr);
    ASSERT_NE(row->GetLabel(), nullptr);
    ASSERT_NE(row->GetJoinRecruitButton(), nullptr);
    // Height and label position are read before any text is set, so the later checks prove that
    // only the width follows the text.
    const int32_t height = row->GetSize().height;
    const int32_t labelX = row->GetLabel()->GetPos().x;

    row->SetText(u"Find the lost sheep");
    EXPECT_EQ(row->GetLabel()->GetCaption(), u"Find the lost sheep");
    // The extent is measured on the label itself, so the check holds for whatever font is loaded:
    // a label at x 30 with a text 120 wide must give a row 150 wide.
    const int32_t extent = row->GetLabel()->GetTextExtent().width;
    EXPECT_GT(extent, 0);
    EXPECT_EQ(row->GetSize().width, labelX + extent);
    EXPECT_EQ(row->GetSize().height, height);
    // An empty text shrinks the row to the label's position.
    row->SetText(u"");
    EXPECT_EQ(row->GetSize().width, labelX);
    EXPECT_EQ(row->GetSize().height, height);
}

TEST_F(PanelMissionItemTest, AMissingControlLeavesNoRow)
{
    const struct {
        const char* control;
        // Of the three controls, only the join button reports its absence on the console; the
        // check box and the label make the load fail silently.
        bool logged;
    } cases[] = {{"Pnl_Chk", false}, {"Pnl_Lbl", false}, {"Pnl_BtnJoinRecruit", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgMissionItemCut.xml", LayoutWithout("DlgMissionItem.xml", c.control));
        // A failed load must not leave a half-built row on the host, so the count is taken before
        // the attempt.
        const int32_t before = Children();
        EXPECT_EQ(LoadPanelMissionItem(m_pHost, "DlgMissionItemCut.xml"), nullptr);
        EXPECT_EQ(Children(), before);
        size_t lines = 0;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            if (line.find("Load Control Failed") != std::string::npos) {
                // Lines are counted rather than merely found, so a failure reported twice also
                // breaks the test.
                ++lines;
                EXPECT_NE(line.find("Load Control Failed m_pBtnJoinRecruit, File PanelMissionItem, Line "),
                          std::string::npos);
            }
        EXPECT_EQ(lines, c.logged ? 1u : 0u);
    }
}

} // namespace
