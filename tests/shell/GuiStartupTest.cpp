// The GUI root through the product's own start-up: both modules loaded on
// a copy of the sample game folder, the client shell started. The client's
// control factories are registered by the start itself, so a world window
// whose layout holds a slot, a rich label and a rich edit box loads, while
// one with a tag no factory knows fails with its line; every start-up step
// prints its timing line and the rule under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KyvEngine.h"
#include "KyvHost.h"
#include "SampleGameCopy.h"
#include "kyvwin.h"

namespace {

std::string Child(const char* tag, const char* name, int id)
{
    return std::string("<") + tag + " id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"><Rect x=\"0\" y=\"0\" width=\"40\" height=\"20\"/><Style color=\"10000\" background=\"10000\" "
           "split=\"10000\" font=\"10000\"/></" + tag + ">";
}

std::string Dialog(const char* name, const std::string& children)
{
    return std::string("<HUDDialog id=\"-1\" name=\"") + name +
           "\"><Rect x=\"0\" y=\"0\" width=\"200\" height=\"100\"/><Style color=\"10000\" background=\"10000\" "
           "split=\"1000\" font=\"10000\"/><Visible>0</Visible><Children>" + children + "</Children></HUDDialog>";
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(GuiStartup, TheClientsControlFactoriesServeTheProductsLayouts)
{
    CSampleGameCopy sample(KYV_SAMPLE_GAME_FOLDER);
    ASSERT_FALSE(sample.Folder().empty());
    const std::filesystem::path folder = sample.Folder();
    // A window not built yet loads any layout: the controls come from the
    // client's factories.
    std::ofstream(folder / "HUD" / "DlgVip_MiniBtn.xml")
        << Dialog("DlgVip_MiniBtn", Child("HUDSlot", "DlgVip_Slot", 1) + Child("HUDRichLabel", "DlgVip_Rbl", 2) +
                                        Child("HUDRichEditBox", "DlgVip_Reb", 3));
    std::ofstream(folder / "HUD" / "DlgSkillGet.xml")
        << Dialog("DlgSkillGet", Child("HUDNoSuchControl", "DlgSkillGet_X", 1));
    {
        CKyvEngine engine;
        CKyvHost host(engine);
        std::string error;
        ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        ASSERT_TRUE(host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
        engine.ClearConsoleLines();
        host.StartServerShell();
        EXPECT_EQ(host.StartClientShell(), uint32_t(LT_OK));
        const std::vector<std::string> lines = engine.GetConsoleLines();

        EXPECT_FALSE(HasLine(lines, "LoadUi DlgVip_MiniBtn.xml failed"));
        EXPECT_TRUE(HasLine(lines, "LoadUi DlgSkillGet.xml failed"));
        for (const char* step : {"PreInitHUD", "InitHUD", "PostInitHUD"}) {
            auto timing = std::find_if(lines.begin(), lines.end(), [step](const std::string& line) {
                return line.rfind(std::string(step) + " done in (", 0) == 0;
            });
            ASSERT_NE(timing, lines.end()) << step;
            ASSERT_NE(timing + 1, lines.end()) << step;
            EXPECT_EQ(*(timing + 1), std::string(62, '-')) << step;
        }
        host.UnloadModules();
        EXPECT_EQ(engine.GetLiveStringCount(), 0);
    }
}

// The start-up hooks the engine's window (before it checks the engine
// interfaces), so that the mouse and the keys reach the client; the shut-down
// gives the window its own procedure back.
TEST(GuiStartup, TheClientHooksTheEnginesWindowAndGivesItBack)
{
    CSampleGameCopy sample(KYV_SAMPLE_GAME_FOLDER);
    {
        CKyvEngine engine;
        CKyvHost host(engine);
        std::string error;
        ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        ASSERT_TRUE(host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
        HWND window = static_cast<HWND>(engine.CreateMainWindow());
        const LONG_PTR engineProcedure = GetWindowLongA(window, GWL_WNDPROC);
        ASSERT_NE(engineProcedure, 0);
        host.StartServerShell();
        ASSERT_EQ(host.StartClientShell(), uint32_t(LT_OK));
        EXPECT_NE(GetWindowLongA(window, GWL_WNDPROC), engineProcedure);
        host.UnloadModules();
        EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), engineProcedure);
    }
}

} // namespace
