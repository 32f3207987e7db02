// Controls keep the quads of their frames and pictures between frames: one
// changed by the player between frames (pointer over it, pressed, clicked,
// its window dragged about, disabled, faded, its texture given back and
// loaded again) draws as a control made in that state and drawn once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Both ids are written into the style sheets by the fixture's constructor and used again to look
// the styles up, so sheet text and lookup stay in step only through these constants.
constexpr int32_t kStatesSplit = 3001;
constexpr int32_t kStatesBG = 3002;  // dynamic: loaded while acquired
constexpr int32_t kCellSize = 16;    // one state's art: a 3 x 3 grid, corners 4
constexpr const char* kStatesTexture = "HUD\\Textures\\states.png";
constexpr const char* kCheckedTexture = "HUD\\Textures\\checked.png";

// Four cells side by side (Normal, MouseDown, Hover, Disable), each a grid
// whose nine pieces differ in colour, each cell in a colour of its own.
std::vector<uint32_t> StateCells(uint32_t base)
{
    // The cells lie in one row-major image of 64 x 16 pixels, so a pixel's index is y * 64 + x.
    std::vector<uint32_t> pixels(4 * kCellSize * kCellSize);
    for (int32_t y = 0; y < kCellSize; ++y)
        for (int32_t x = 0; x < 4 * kCellSize; ++x) {
            const int32_t cell = x / kCellSize, inX = x % kCellSize;
            const int32_t row = y < 4 ? 0 : y < 12 ? 1 : 2, column = inX < 4 ? 0 : inX < 12 ? 1 : 2;
            // For x = 37, y = 13 the cell is 2, inX is 5, row 2 and column 1, so the piece is 7
            // and the first sheet's colour is 0xFF102030 + 0x800000 + 0x5454 = 0xFF907484. With
            // both bases used below, the sum never carries into the top byte, which stays 0xFF.
            pixels[size_t(y * 4 * kCellSize + x)] = base + uint32_t(cell) * 0x400000u + uint32_t(row * 3 + column) * 0x0C0Cu;
        }
    return pixels;
}

std::string Piece(const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return std::string("<") + name + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"/>";
}

// The order must match the cells of StateCells, because the same index picks the element name here
// and the x offset of the art.
const char* const kStateNames[4] = {"Normal", "MouseDown", "Hover", "Disable"};

std::string SplitOfStates()
{
    static const char* const names[9] = {"Piece00", "Piece01", "Piece02", "Piece10", "Piece11",
                                         "Piece12", "Piece20", "Piece21", "Piece22"};
    // The nine pieces cut a cell at 4 and 12, the same limits StateCells colours by, and 4 + 8 + 4
    // fills kCellSize. For Hover (state 2) the middle column starts at 2 * 16 + 4 = 36 and is 8
    // wide.
    const int32_t starts[3] = {0, 4, 12}, sizes[3] = {4, 8, 4};
    std::string states;
    for (int state = 0; state < 4; ++state) {
        states += std::string("<") + kStateNames[state] + " texturefile=\"" + kStatesTexture + "\">";
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                states += Piece(names[row * 3 + column], state * kCellSize + starts[column], starts[row],
                                sizes[column], sizes[row]);
        states += std::string("</") + kStateNames[state] + ">";
    }
    return "<SplitStyle id=\"" + std::to_string(kStatesSplit) + "\">" + states + "</SplitStyle>\n";
}

// Here a state is one whole cell and not a grid of nine: Hover becomes the 16 x 16 rectangle at x
// = 32.
std::string BGSetOfStates(const char* texture)
{
    std::string set = std::string("<ItemBG texturefile=\"") + texture + "\">";
    for (int state = 0; state < 4; ++state)
        set += Piece(kStateNames[state], state * kCellSize, 0, kCellSize, kCellSize);
    return set + "</ItemBG>";
}

enum class EKind { kFramedButton, kPictureButton, kCheckBox, kPicture };

// Holds plain pointers and frees nothing; after Remove they must not be followed.
struct Scene {
    CHUDDialog* dialog = nullptr;
    CHUDWindow* control = nullptr;
};

class HUDKeptControlPicturesTest : public ::testing::Test {
protected:
    // The bed starts unbooted so that the images and style entries are written before Boot runs.
    HUDKeptControlPicturesTest() : m_Bed(Unbooted())
    {
        m_Bed.WriteImage("HUD/Textures/states.png", 4 * kCellSize, kCellSize, StateCells(0xFF102030));
        m_Bed.WriteImage("HUD/Textures/checked.png", 4 * kCellSize, kCellSize, StateCells(0xFF30A010));
        m_Bed.AppendToSheet("HUD/SplitStyle.xml", SplitOfStates());
        // The style carries two ItemBG sets with the same four states but different textures.
        m_Bed.AppendToSheet("HUD/BGStyle.xml", "<BGStyle id=\"" + std::to_string(kStatesBG) + "\" dynamic=\"1\">" +
                                                   BGSetOfStates(kStatesTexture) + BGSetOfStates(kCheckedTexture) +
                                                   "</BGStyle>\n");
        // A fatal assertion cannot be used in a constructor, so a failed boot is only recorded
        // here, and the test body checks m_pBG itself before going on.
        EXPECT_EQ(m_Bed.Boot(), 1);
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pBG = GetHUDRes()->AcquireItemBG(kStatesBG);
    }
    ~HUDKeptControlPicturesTest() override
    {
        if (m_pBG)
            GetHUDRes()->ReleaseItemBG(m_pBG);
    }

    // Static because it runs in the member initialiser list, before m_Bed exists.
    static CHudTestBed::Options Unbooted()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }

    // Builds a 300 x 200 dialog at the given place with one control of the wanted kind. The
    // changed and the fresh scene both come from here, so they differ only in place and in what
    // the case does to them.
    Scene Make(EKind kind, const HUD_POSITION& at)
    {
        Scene scene;
        scene.dialog = new CHUDDialog(nullptr, 100, HUD_RECT(at.x, at.y, 300, 200));
        m_pScreen->AddWindow(scene.dialog);
        const HUD_RECT rect(100, 60, 80, 40);
        switch (kind) {
        case EKind::kFramedButton:
            scene.control = new CHUDButton(scene.dialog, 7, rect);
            scene.control->SetSplitStyle(GetHUDRes()->GetSplitStyle(kStatesSplit));
            break;
        case EKind::kPictureButton: {
            auto* button = new CHUDButton(scene.dialog, 7, rect);
            button->SetForceBGRender(1);
            scene.control = button;
            break;
        }
        case EKind::kCheckBox:
            scene.control = new CHUDCheckBox(scene.dialog, 7, rect);
            break;
        case EKind::kPicture:
            scene.control = new CHUDPicture(scene.dialog, 7, rect);
            break;
        }
        // The framed button has its split style instead, which is why giving the BG texture back
        // is expected to leave its picture alone.
        if (kind != EKind::kFramedButton)
            scene.control->SetBGStyle(m_pBG);
        return scene;
    }

    void Remove(Scene& scene)
    {
        // The button goes up first, and away from the control, so a scene left pressed does not
        // pass its press on to the next one. The point (790, 590) lies outside the dialog at each
        // place used here.
        m_Bed.LeftUp(790, 590);
        m_Bed.MouseMove(790, 590);
        m_pScreen->RemoveWindow(scene.dialog, true);
        m_Bed.Frame();
    }

    // Worked out from the current screen rectangle, so it follows a moved dialog. At home (40, 30)
    // the control starts at (140, 90) and its centre is (180, 110).
    HUD_POSITION Centre(const Scene& scene) const
    {
        const HUD_RECT rect = scene.control->GetScreenRect();
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }

    // Drags the dialog by its caption (the frame's top edge) to the place,
    // drawing a frame on the way.
    void Drag(Scene& scene, const HUD_POSITION& to)
    {
        // The grip is far to the right so that it stays on the screen when the dialog does not: at
        // x = -140 it is still at 110 and can be grabbed for the way back.
        const HUD_POSITION from = scene.dialog->GetPos(), grip(250, 2);
        m_Bed.Drag(from.x + grip.x, from.y + grip.y, to.x + grip.x, to.y + grip.y);
        // Parks the pointer, so the dragged scene is compared with a fresh one under the same
        // pointer position.
        m_Bed.MouseMove(790, 590);
    }

    // The destructor's body runs before the members are destroyed, so the style is released while
    // the bed still exists.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    HUDBGStyle* m_pBG = nullptr;
};

TEST_F(HUDKeptControlPicturesTest, ControlsChangedBetweenFramesDrawAsFreshOnes)
{
    ASSERT_NE(m_pBG, nullptr);
    GetWindowManager()->SetActiveScreen(1);
    // At cut the control spans x from -40 to 40, so the screen's left edge runs through its
    // middle.
    const HUD_POSITION home(40, 30), inside(90, 70), cut(-140, 30);
    const auto none = [](Scene&) {};
    const auto pointAt = [&](Scene& s) { m_Bed.MouseMove(Centre(s).x, Centre(s).y); };
    const auto press = [&](Scene& s) { m_Bed.LeftDown(Centre(s).x, Centre(s).y); };
    const auto disable = [](Scene& s) { s.control->Enable(false); };
    const auto fade = [](Scene& s) { s.control->SetAlpha(0x60); };
    const auto release = [&](Scene&) { GetHUDRes()->ReleaseItemBG(m_pBG); };
    const auto acquire = [&](Scene&) { m_pBG = GetHUDRes()->AcquireItemBG(kStatesBG); };
    struct Case {
        const char* what;
        // The player's change to a scene drawn a few frames already.
        std::function<void(Scene&)> change;
        // The same state given to a fresh scene (made at the final place).
        std::function<void(Scene&)> fresh;
        HUD_POSITION finalPlace;
        // What undoes the change once both are drawn.
        std::function<void(Scene&)> after;
        // Whether the picture differs from the one before the change, by kind.
        bool shows[4];
    };
    // Each shows list follows the order of kinds below: framed button, picture button, check box,
    // picture.
    const Case cases[] = {
        {"pointer over it", pointAt, pointAt, home, none, {true, true, true, true}},
        {"pressed", press, press, home, none, {true, true, true, true}},
        {"clicked, pointer gone",
         [&](Scene& s) {
             m_Bed.Click(Centre(s).x, Centre(s).y);
             m_Bed.MouseMove(790, 590);
         },
         [&](Scene& s) {
             // A click leaves a lasting change on the check box alone, so the fresh scene is
             // checked directly; for the other kinds the cast gives null and nothing is done.
             if (auto* box = dynamic_cast<CHUDCheckBox*>(s.control))
                 box->SetCheck(1);
         },
         home, none, {false, false, true, false}},
        {"disabled", disable, disable, home, none, {true, true, true, true}},
        {"faded", fade, fade, home, none, {true, true, true, true}},
        {"window dragged", [&](Scene& s) { Drag(s, inside); }, none, inside, none, {true, true, true, true}},
        {"window dragged half off the screen", [&](Scene& s) { Drag(s, cut); }, none, cut, none,
         {true, true, true, true}},
        {"window dragged off the screen and back",
         [&](Scene& s) {
             Drag(s, cut);
             // Draws the cut position once, so the way back starts from a picture clipped by the
             // screen edge.
             m_Bed.Frame();
             Drag(s, inside);
         },
         none, inside, none, {true, true, true, true}},
        {"texture given back", release, release, home, acquire, {false, true, true, true}},
        {"texture given back and loaded again",
         [&](Scene& s) {
             release(s);
             // A frame is drawn between release and acquire, so the control has to draw once
             // without its hold on the texture and then recover the first picture.
             m_Bed.Frame();
             acquire(s);
         },
         none, home, none, {false, false, false, false}},
    };
    const EKind kinds[] = {EKind::kFramedButton, EKind::kPictureButton, EKind::kCheckBox, EKind::kPicture};
    const char* const kindNames[] = {"framed button", "picture button", "check box", "picture"};
    for (int k = 0; k < 4; ++k)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kindNames[k]) + ", " + c.what);
            m_Bed.MouseMove(790, 590);
            Scene scene = Make(kinds[k], home);
            // The first frame is the reference and the next is drawn unchanged, so the change
            // meets a control that has already drawn twice.
            const CHudImage before = m_Bed.Rasterise(m_Bed.Frame());
            m_Bed.Frame();
            c.change(scene);
            // A drag that missed its place would make the comparison with a scene made at
            // finalPlace meaningless, so the test stops here.
            ASSERT_EQ(scene.dialog->GetPos().x, c.finalPlace.x);
            ASSERT_EQ(scene.dialog->GetPos().y, c.finalPlace.y);
            const CHudImage changed = m_Bed.Rasterise(m_Bed.Frame());
            EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, changed.m_Pixels) << "a second frame as the first";
            // Without this check a change that had no effect at all could still match the fresh
            // scene.
            EXPECT_EQ(changed.m_Pixels != before.m_Pixels, c.shows[k]) << "whether the change shows";
            // The changed scene has to leave before the fresh one is made, or both would be in the
            // picture.
            Remove(scene);

            Scene fresh = Make(kinds[k], c.finalPlace);
            c.fresh(fresh);
            EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, changed.m_Pixels);
            Remove(fresh);
            // Runs when both dialogs are already removed, so an after callback must leave its
            // scene argument alone; acquire only touches m_pBG.
            c.after(fresh);
        }
}

} // namespace
