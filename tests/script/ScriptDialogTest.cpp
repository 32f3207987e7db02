// A fixture dialog holding every built-in layout tag, with a script file
// whose handlers use the bindings: it loads, draws, and its handlers run on
// clicks with the sender's id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "BindingModule.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDScreen.h"
#include "HUDScriptHost.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Loads one XML dialog and its script through the factory, clicks its controls with a simulated
// mouse and checks what the handlers did. The fixture files are first copied into the test bed's
// HUD folder, from which the dialog is then loaded by bare name. Results come back three ways:
// window types from a walk of the tree, drawn text from a decoded frame, and handler calls from
// Lua globals that the script fills.
class ScriptDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindScriptBindings();
        DestroyScriptHost();
        // The copy is flat: an entry keeps its file name but not its folder. Binary mode on the
        // read keeps the bytes unchanged.
        for (const auto& entry : std::filesystem::directory_iterator(KYV_SCRIPT_FIXTURES)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            m_Bed.WriteFile("HUD/" + entry.path().filename().string(), bytes.str());
        }
    }

    void TearDown() override
    {
        DestroyScriptHost();
        UnbindScriptBindings();
    }

    // Adds the window's own type, then recurses into containers. A set drops repeats, so a type
    // used by several controls still counts as 1.
    static void CollectTypes(CHUDWindow* window, std::set<int32_t>& types)
    {
        types.insert(window->GetType());
        if (auto* container = dynamic_cast<CHUDContainer*>(window))
            for (CHUDWindow* child : container->GetChildren())
                CollectTypes(child, types);
    }

    // Evaluates a Lua expression by assigning it to the global probe and reading that back:
    // "#clicks" runs as "probe = #clicks". A nil result reads as 0, so a missing entry shows up as
    // a wrong number, not as a Lua error.
    double Global(lua_State* state, const char* expression)
    {
        const std::string code = std::string("probe = ") + expression;
        // The call runs only if the chunk compiled, and the sum is 0 only if both steps succeeded.
        EXPECT_EQ(luaL_loadstring(state, code.c_str()) || lua_pcall(state, 0, 0, 0), 0) << expression;
        lua_getglobal(state, "probe");
        const double value = lua_tonumber(state, -1);
        // Drops the value, and any error message left by a failed load or call.
        lua_settop(state, 0);
        return value;
    }

    // Clicks 4 units in from the window's screen position, so the window must cover that point.
    void ClickOn(CHUDWindow* window)
    {
        const HUD_POSITION at = window->GetScreenPos();
        m_Bed.MouseMove(at.x + 4, at.y + 4);
        m_Bed.Click(at.x + 4, at.y + 4);
        m_Bed.Frame();
    }

    CHudTestBed m_Bed;
};

TEST_F(ScriptDialogTest, EveryTagLoadsAndTheScriptAnswersClicks)
{
    auto* screen = new CHUDScreen(1, "ScreenLogin");
    GetWindowManager()->AddScreen(screen);
    CHUDDialog* dialog = GetFactoryMgr()->LoadDialog("DlgEveryTag.xml", nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(screen->AddWindow(dialog), 1);
    lua_State* state = dialog->GetScriptState();
    ASSERT_NE(state, nullptr);
    // Hiding first makes the next call a real change to shown. The count must then be exactly 1,
    // so loading and adding the dialog may not have raised it.
    dialog->Show(false);
    dialog->Show(true);
    EXPECT_EQ(Global(state, "shows"), 1);

    // Every class the built-in table builds is in the tree (the tab pages
    // as panels).
    std::set<int32_t> types;
    CollectTypes(dialog, types);
    for (int32_t type : {9, 15, 36, 4, 31, 5, 10, 28, 25, 37, 17, 11, 29, 2, 27, 30, 35, 32, 7, 33, 18, 38, 26, 22,
                         6, 12, 3})
        EXPECT_EQ(types.count(type), 1u) << type;
    ASSERT_NE(dialog->FindChildByName("lblFirstPage"), nullptr);
    ASSERT_NE(dialog->FindChildByName("lblSecondPage"), nullptr);

    const std::vector<std::u16string> lines = m_Bed.DecodeText(m_Bed.Frame());
    std::u16string all;
    // The bar keeps neighbouring lines apart: "Please" and "confirm" drawn as two lines would not
    // match.
    for (const std::u16string& line : lines)
        all += line + u"|";
    EXPECT_NE(all.find(u"Please confirm"), std::u16string::npos);
    EXPECT_NE(all.find(u"Cancel"), std::u16string::npos);

    auto* name = dynamic_cast<CHUDEditBox*>(dialog->FindChildByName("edtName"));
    ASSERT_NE(name, nullptr);
    // Must come before the clicks, because a handler copies this text into lblEcho.
    name->SetText(u"Aldo");
    CHUDWindow* ok = dialog->FindChildByName("btnOk");
    CHUDWindow* cancel = dialog->FindChildByName("btnCancel");
    auto* agree = dynamic_cast<CHUDCheckBox*>(dialog->FindChildByName("chkAgree"));
    ASSERT_TRUE(ok && cancel && agree);
    ClickOn(ok);
    ClickOn(cancel);
    ClickOn(agree);
    // Three clicks give two entries here, since the check box reports to its own table. Lua tables
    // count from 1, so clicks[1] is btnOk.
    EXPECT_EQ(Global(state, "#clicks"), 2);
    EXPECT_EQ(Global(state, "clicks[1]"), 12);
    EXPECT_EQ(Global(state, "clicks[2]"), 13);
    EXPECT_EQ(Global(state, "checks[1]"), 15);
    EXPECT_EQ(agree->GetCheck(), 1);
    // The handler set the label's caption from the edit box through the
    // bindings.
    auto* echo = dynamic_cast<CHUDLabel*>(dialog->FindChildByName("lblEcho"));
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->GetCaption(), u"Aldo");
}

} // namespace
