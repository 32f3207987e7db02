// The scripted player's hands reach a control only where a person's pointer
// can go: its middle on the screen and nothing over it.
#include "GuiTestSupport.h"

#include "ClientHUDBinding.h"
#include "GuiScreens.h"
#include "HUDButton.h"
#include "RoadInput.h"

namespace {

TEST(RoadInputTest, ReachesOnlyControlsWhoseMiddleLiesOnTheScreen)
{
    CHudTestBed bed; // an 800 x 600 screen
    auto* world = new ScreenWorld();
    GetWindowManager()->AddScreen(world);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    // A dialog that runs past the screen's bottom and right edges.
    auto* dialog = new CHUDDialog(nullptr, -1, HUD_RECT(600, 400, 400, 400));
    dialog->SetWindowName("DlgTall");
    world->AddWindow(dialog);
    dialog->Show(true);
    const struct {
        HUD_RECT rect; // in the dialog
        bool reached;
    } cases[] = {
        {HUD_RECT(10, 10, 40, 20), true},     // middle at 630,420
        {HUD_RECT(10, 185, 40, 20), true},    // middle at 630,595: the last row
        {HUD_RECT(10, 190, 40, 20), false},   // middle at 630,600: below the screen
        {HUD_RECT(10, 300, 40, 20), false},   // wholly below the screen
        {HUD_RECT(190, 10, 40, 20), false},   // middle at 810,420: right of the screen
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        auto* button = new CHUDButton(dialog, id++, c.rect);
        button->SetWindowName("DlgTall_Button");
        std::string covered;
        EXPECT_EQ(RoadInput::Reaches(button, &covered), c.reached) << c.rect.x << "," << c.rect.y;
        if (!c.reached) {
            EXPECT_EQ(covered, "the edge of the screen");
        }
        button->Show(false);
    }
}

// A modal box and, in front of it, a box opened and shown (a question that
// does not block): the opened box takes the mouse before the modal one, so
// its buttons are reached and the modal box's are not, wherever they lie.
TEST(RoadInputTest, AnOpenedBoxInFrontOfAModalOneTakesThePointer)
{
    CHudTestBed bed;
    auto* world = new ScreenWorld();
    GetWindowManager()->AddScreen(world);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    auto* modal = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 500, 400));
    modal->SetWindowName("DlgModal");
    world->AddWindow(modal);
    auto* under = new CHUDButton(modal, 1, HUD_RECT(300, 300, 40, 20)); // under the opened box
    auto* aside = new CHUDButton(modal, 2, HUD_RECT(10, 10, 40, 20));   // beside it
    modal->Show(true);
    ASSERT_TRUE(world->PushModal(modal));
    auto* opened = new CHUDDialog(nullptr, -1, HUD_RECT(250, 250, 300, 200));
    opened->SetWindowName("DlgOpened");
    world->AddWindow(opened);
    auto* yes = new CHUDButton(opened, 3, HUD_RECT(100, 100, 40, 20));
    opened->Show(true);
    opened->Open();
    const struct {
        CHUDWindow* control;
        bool reached;
    } cases[] = {{yes, true}, {under, false}, {aside, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->GetID());
        std::string covered;
        EXPECT_EQ(RoadInput::Reaches(c.control, &covered), c.reached);
        if (!c.reached) {
            EXPECT_EQ(covered, "DlgOpened");
        }
    }
    // Closed, it leaves the modal box the pointer.
    opened->Close();
    EXPECT_TRUE(RoadInput::Reaches(aside));
    world->RemoveModal(modal);
}

} // namespace
