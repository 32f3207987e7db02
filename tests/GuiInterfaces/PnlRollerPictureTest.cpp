// The digit roller on its layout in a small host dialog: the digit styles
// and the hidden leading zeros, the count up to a target at 0.02 s per unit
// while the panel is drawn, and a new target restarting the count.
#include "PlayerPanelTestSupport.h"

#include "DialogFactory.h"
#include "HUDDialog.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HudTestBed.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "PnlRollerPicture.h"

namespace {

using paneltest::PlayerPanelTest;

// Loads the digit panel into a host dialog and reads it back through Shown, which turns its three
// pictures into style ids. ShowValue puts a number up at once, while SetTarget starts a count that
// goes on as m_pBed->Frame moves the clock and draws. Both the host and the panel are therefore
// shown in SetUp, and a test has to give a frame before it looks for progress.
class PnlRollerPictureTest : public PlayerPanelTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The bed's background styles and the digits 1100-1109 and the leading
    // digits 1110-1119.
    void WriteBootFiles() override
    {
        using namespace HudFixtures;
        const std::string bg = "HUD\\Textures\\bg.png";
        std::string sheet = BGStyle(10000, bg, 32, 32) + BGStyle(1002, bg, 8, 32) + BGStyle(1003, bg, 32, 8) +
                            BGStyle(1, "HUD\\Textures\\white.png", 8, 8);
        // All twenty digit styles use the same image, because the tests compare style ids and do
        // not look at pixels.
        for (int32_t id = 1100; id < 1120; ++id)
            sheet += BGStyle(id, "HUD\\Textures\\white.png", 8, 8);
        m_pBed->WriteFile("HUD/BGStyle.xml", Sheet(sheet));
    }
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgItemSplit_SprPoint.xml"});
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 400, 300));
        m_pHost->SetWindowName("RollerHost");
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pHost));
        m_pHost->Show(true);
        m_pRoller = LoadPanelUi<PnlRollerPicture>("DlgItemSplit_SprPoint.xml", m_pHost);
        ASSERT_NE(m_pRoller, nullptr);
        m_pRoller->Show(true);
    }

    // The style of each place, -1 where the picture is hidden.
    std::array<int32_t, 3> Shown() const
    {
        std::array<int32_t, 3> styles{};
        CHUDPicture* const pictures[3] = {m_pRoller->GetHundredPicture(), m_pRoller->GetTenPicture(),
                                          m_pRoller->GetUnitPicture()};
        // A visible picture without a style also gives -1, which keeps the id from being read
        // through a null pointer.
        for (int i = 0; i < 3; ++i)
            styles[i] = pictures[i]->IsVisible() && pictures[i]->GetBGStyle() ? pictures[i]->GetBGStyle()->id : -1;
        return styles;
    }

    CHUDDialog* m_pHost = nullptr;
    PnlRollerPicture* m_pRoller = nullptr;
};

TEST_F(PnlRollerPictureTest, EachPictureIsNeeded)
{
    for (const char* control :
         {"DlgItemSplit_SprPoint_PicHundred", "DlgItemSplit_SprPoint_PicTen", "DlgItemSplit_SprPoint_PicUnit"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgItemSplit_SprPoint.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadPanelUi<PnlRollerPicture>("Broken.xml", m_pHost), nullptr);
        // The expected text is the same for all three pictures; the trace above tells which one
        // was taken out.
        EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pPicSprShowBox"));
        EXPECT_TRUE(ConsoleHas(", File GuiInterfaces/PnlRollerPicture, Line "));
    }
}

TEST_F(PnlRollerPictureTest, DigitsTakeTheirStylesAndLeadingZerosHide)
{
    const struct {
        // The first digit shown takes 1110 plus its value, the ones after it 1100 plus theirs: 105
        // gives 1111, 1100, 1105. A lone 0 counts as an ordinary digit and gives 1100.
        int32_t value;
        std::array<int32_t, 3> styles;
    } cases[] = {
        {0, {-1, -1, 1100}},       {5, {-1, -1, 1115}},        {105, {1111, 1100, 1105}},
        {40, {-1, 1114, 1100}},    {999, {1119, 1109, 1109}},  {100, {1111, 1100, 1100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        m_pRoller->ShowValue(c.value);
        EXPECT_EQ(Shown(), c.styles);
        EXPECT_EQ(m_pRoller->GetShownValue(), c.value);
    }
}

TEST_F(PnlRollerPictureTest, TheCountRunsWhileDrawnAndANewTargetRestartsIt)
{
    m_pRoller->SetTarget(100);
    EXPECT_EQ(m_pRoller->GetShownValue(), 0);
    m_pBed->Frame(1000);
    EXPECT_EQ(m_pRoller->GetShownValue(), 50);
    EXPECT_EQ(Shown(), (std::array<int32_t, 3>{-1, 1115, 1100}));
    m_pBed->Frame(1000);
    EXPECT_EQ(m_pRoller->GetShownValue(), 100);
    m_pBed->Frame(5000);
    EXPECT_EQ(m_pRoller->GetShownValue(), 100);

    // A new target while counting starts again from 0.
    m_pRoller->SetTarget(30);
    // 210 ms at 20 ms per unit are 10.5 units, and the half is dropped.
    m_pBed->Frame(210);
    EXPECT_EQ(m_pRoller->GetShownValue(), 10);
    m_pRoller->SetTarget(30);
    EXPECT_EQ(m_pRoller->GetShownValue(), 0);
    // Hidden, nothing is counted.
    m_pRoller->Show(false);
    m_pBed->Frame(2000);
    EXPECT_EQ(m_pRoller->GetShownValue(), 0);
    m_pRoller->Show(true);
    // The count follows the time since SetTarget, not the frames drawn: 2016 ms are worth more
    // than 100 units, so the first frame after the hiding goes straight to the target 30.
    m_pBed->Frame(16);
    EXPECT_EQ(m_pRoller->GetShownValue(), 30);
}

} // namespace
