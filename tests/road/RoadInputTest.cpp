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

} // namespace
