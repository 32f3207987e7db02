// The generated script bindings in the script host's state: what is
// registered, the value types and their checks, window methods on exported
// windows, and who owns the values a binding hands out.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "BindingModule.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDPasswordEditBox.h"
#include "HUDProgressBar.h"
#include "HUDScriptHost.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// Gives each test a fresh Lua state with the bindings open. Tests run chunks in it through Run and
// Number and look at the C++ side directly; windows come in as globals through ExportScriptObject.
class ScriptBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: a state opens the bindings when it is created, so they are bound
        // first, and a state that already exists is dropped because it may lack them.
        BindScriptBindings();
        DestroyScriptHost(); // the next state opens the bindings
        m_pState = GetScriptHost()->GetState();
        ASSERT_NE(m_pState, nullptr);
    }

    // The state is closed while the bindings are still bound, since closing it collects the values
    // Lua owns. Windows on a test's stack are gone by then.
    void TearDown() override
    {
        DestroyScriptHost();
        UnbindScriptBindings();
    }

    // Runs the chunk; "" when it ran, else the error message.
    std::string Run(const std::string& code)
    {
        std::string error;
        // A failed load and a failed call both leave one error value on the stack, and the call is
        // skipped when the chunk does not parse. A value that is neither a string nor a number
        // gives "?".
        if (luaL_loadstring(m_pState, code.c_str()) != 0 || lua_pcall(m_pState, 0, 0, 0) != 0)
            error = lua_tostring(m_pState, -1) ? lua_tostring(m_pState, -1) : "?";
        lua_settop(m_pState, 0);
        return error;
    }

    // The expression goes through the global "result". lua_tonumber turns nil and booleans into 0,
    // so a boolean answer is checked with an assert inside the chunk, as with POS_EQUAL.
    double Number(const std::string& expression)
    {
        EXPECT_EQ(Run("result = " + expression), "") << expression;
        lua_getglobal(m_pState, "result");
        const double value = lua_tonumber(m_pState, -1);
        lua_settop(m_pState, 0);
        return value;
    }

    // Whether the value in the global is a userdata that the bindings will
    // delete when Lua collects it.
    bool OwnedByLua(const char* global)
    {
        lua_getglobal(m_pState, global);
        // tolua++ keeps a pointer to the C++ object in the userdata, so the box is read once more
        // to get the object's address. The registry table "tolua_gc" has an entry under that
        // address for each object Lua is to delete.
        void** box = static_cast<void**>(lua_touserdata(m_pState, -1));
        EXPECT_NE(box, nullptr) << global;
        lua_getfield(m_pState, LUA_REGISTRYINDEX, "tolua_gc");
        // A light userdata compares by its address, so this new value finds the entry made
        // earlier. Null finds none, and the answer is false.
        lua_pushlightuserdata(m_pState, box ? *box : nullptr);
        lua_rawget(m_pState, -2);
        const bool owned = !lua_isnil(m_pState, -1);
        lua_settop(m_pState, 0);
        return owned;
    }

    CHudTestBed m_Bed;
    lua_State* m_pState = nullptr;
};

TEST_F(ScriptBindingsTest, TheModuleRegistersItsTypesConstantsAndClasses)
{
    const char* const types[] = {
        "CHUDResizeButton", "CHUDModelPicture", "CHUDTrumpCard", "CHUDBlank", "HUD_POSITION", "CHUDItem",
        "CHUDWindow", "CHUDPanel", "CHUDPicture", "CHUDButton", "CHUDRoller", "CHUDRadioButton",
        "CHUDString", "CHUDMap", "HUD_RECT", "CHUDTree", "HUD_SIZE", "CHUDTicker", "CHUDContainer",
        "CHUDFrame", "CHUDPasswordEditBox", "CHUDComboBox", "CHUDNumberEditBox", "CHUDTrumpItem",
        "CHUDMultilineEditBox", "CHUDLabel", "CHUDCheckBox", "CHUDDialog", "CHUDListView",
        "CHUDPageNavigator", "CHUDList", "CHUDEditBox", "CHUDTreeView", "CHUDProgressBar", "CHUDSlot",
    };
    static_assert(std::size(types) == 35);
    for (const char* type : types) {
        // The metatable in the registry serves the values; the global of the same name is what a
        // script writes to reach the constructors. CHUDContainer has only the first, so scripts
        // cannot name it.
        luaL_getmetatable(m_pState, type);
        EXPECT_TRUE(lua_istable(m_pState, -1)) << type;
        lua_getglobal(m_pState, type);
        // Every type but the containers' base has a class table.
        EXPECT_EQ(lua_istable(m_pState, -1) != 0, std::string(type) != "CHUDContainer") << type;
        lua_settop(m_pState, 0);
    }
    // LTNULL is the number 0, not nil, and HUDRC_OK and HUDRC_YES share the value 1, so a script
    // cannot tell them apart.
    struct Constant {
        const char* name;
        double value;
    } constants[] = {{"LTFALSE", 0}, {"LTTRUE", 1}, {"LTNULL", 0}, {"HUDRC_UNKNOWN", 0},
                     {"HUDRC_OK", 1}, {"HUDRC_YES", 1}, {"HUDRC_NO", 2}, {"HUDRC_CANCEL", 3}};
    for (const Constant& c : constants)
        EXPECT_EQ(Number(c.name), c.value) << c.name;
}

TEST_F(ScriptBindingsTest, ConstructorsTakeTheirOverloadsAndRefuseTheRest)
{
    // Values made with new are not Lua's, so the chunks that run hand them over with
    // takeownership; HUD_RECT(...) and new_local need no such call. A rectangle's far edges count
    // as inside: at (1, 2) with size (10, 20) it contains (11, 22), since 1 + 10 = 11 and 2 + 20 =
    // 22. Writing r.pos.x changes the rectangle itself and not a copy, which the Contains after it
    // proves.
    struct Case {
        const char* code;
        const char* error; // null: runs
    } cases[] = {
        {"r = HUD_RECT:new(1, 2, 3, 4) tolua.takeownership(r) assert(r.pos.x == 1 and r.pos.y == 2 and r.size.width == 3 and r.size.height == 4)", nullptr},
        {"p = HUD_POSITION:new(5, 6) s = HUD_SIZE:new(7, 8) r = HUD_RECT:new(p, s) tolua.takeownership(p) tolua.takeownership(s) tolua.takeownership(r) assert(r.pos.y == 6 and r.size.width == 7)", nullptr},
        {"r = HUD_RECT:new() tolua.takeownership(r) assert(r.pos.x == 0 and r.size.height == 0)", nullptr},
        {"r = HUD_RECT(1, 2, 3, 4) r2 = HUD_RECT:new_local() assert(r.size.height == 4)", nullptr},
        {"r = HUD_RECT:new(1, 2)", "error in function 'new'."},
        {"r = HUD_RECT:new(1, 2, 3, 4, 5)", "error in function 'new'."},
        {"p = HUD_POSITION:new('a', 2)", "error in function 'new'."},
        {"p = HUD_POSITION(1, 2) p.x = 'no'", "invalid type in variable assignment."},
        {"p = HUD_POSITION.x", "invalid 'self' in accessing variable 'x'"}, // the class, no value
        {"HUD_POSITION.Init(nil, 1, 2)", "invalid 'self' in function 'Init'"},
        {"s = HUD_SIZE(1, 2) s:Init(30, 40) assert(s.width == 30 and s.height == 40)", nullptr},
        {"r = HUD_RECT() r:Init(HUD_POSITION(1, 2), HUD_SIZE(3, 4)) assert(r.size.width == 3)", nullptr},
        {"r = HUD_RECT(1, 2, 3, 4) r.pos.x = 9 assert(r:Contains(9, 2) == 1 and r:Contains(1, 2) == 0)", nullptr},
        {"r = HUD_RECT(1, 2, 3, 4) r.size = HUD_SIZE(10, 20) assert(r.size.width == 10 and r:Contains(11, 22) == 1)", nullptr},
        {"r = HUD_RECT() r.pos = 3", "invalid type in variable assignment."},
    };
    for (const Case& c : cases) {
        const std::string error = Run(c.code);
        if (!c.error)
            EXPECT_EQ(error, "") << c.code;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " -> " << error;
    }
    // tolua++ names the argument it could not take.
    EXPECT_NE(Run("HUD_RECT:new(1, 2)").find("argument #"), std::string::npos);
}

// A coordinate or size from a script becomes a 32-bit integer: the fraction is dropped, values
// beyond the range stop at its ends, and NaN (0/0) becomes 0. So -3.9 becomes -3, which a
// rectangle of size 0 at -3 contains; rounding down would give -4 and miss it.
TEST_F(ScriptBindingsTest, NumbersAreTruncatedTowardZeroAndHeldInRange)
{
    struct Case {
        const char* expression;
        double value;
    } cases[] = {
        {"HUD_RECT(3, 4, 0, 0):Contains(3.9, 4.2)", 1},   // tests (3, 4)
        {"HUD_RECT(3, 4, 0, 0):Contains(4.0, 4.0)", 0},
        {"HUD_RECT(-3, 0, 0, 0):Contains(-3.9, 0)", 1},   // toward zero, not down
        {"HUD_RECT(0, 0, 5, 5):Contains(HUD_POSITION(5, 5))", 1},
        {"HUD_RECT(0, 0, 5, 5):Contains(HUD_RECT(6, 6, 1, 1))", 0},
        {"HUD_POSITION(1e10, 0).x", 2147483647},
        {"HUD_POSITION(0, -1e10).y", -2147483648.0},
        {"HUD_POSITION(0/0, 0).x", 0},
        {"HUD_SIZE(2147483647.9, 0).width", 2147483647},
        {"POS_ADD(HUD_POSITION(1, 2), HUD_POSITION(10, 20)).y", 22},
        {"POS_SUB(HUD_POSITION(1, 2), HUD_POSITION(10, 20)).x", -9},
        {"SIZE_ADD(HUD_SIZE(1, 2), HUD_SIZE(10, 20)).width", 11},
        {"SIZE_SUB(HUD_SIZE(1, 2), HUD_SIZE(10, 20)).height", -18},
        {"GetScreenRect().size.width", 800},
        {"GetScreenRect().pos.y", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(c.expression), c.value) << c.expression;
    // These answer a Lua boolean, which a comparison with 1 would not match, while Contains
    // answers a number.
    EXPECT_EQ(Run("assert(POS_EQUAL(HUD_POSITION(1, 2), HUD_POSITION(1, 2)) == true)"), "");
    EXPECT_EQ(Run("assert(SIZE_EQUAL(HUD_SIZE(1, 2), HUD_SIZE(2, 1)) == false)"), "");
    EXPECT_EQ(Run("assert(RECT_EQUAL(HUD_RECT(1, 2, 3, 4), HUD_RECT(1, 2, 3, 4)) == true)"), "");
    EXPECT_NE(Run("POS_ADD(HUD_POSITION(1, 2))").find("error in function 'POS_ADD'."), std::string::npos);
    // Values a function makes belong to Lua; "new" gives one nothing frees.
    EXPECT_EQ(Run("made = POS_ADD(HUD_POSITION(1, 2), HUD_POSITION(3, 4)) kept = HUD_POSITION:new(1, 2)"), "");
    EXPECT_TRUE(OwnedByLua("made"));
    EXPECT_FALSE(OwnedByLua("kept"));
    // Handed to Lua after all, so that closing the state frees it.
    EXPECT_EQ(Run("tolua.takeownership(kept) kept = HUD_POSITION:new_local(1, 2)"), "");
    EXPECT_TRUE(OwnedByLua("kept"));
}

TEST_F(ScriptBindingsTest, WindowMethodsReachTheExportedWindows)
{
    // The children are created with the dialog as their parent and belong to it, so the test does
    // not delete them.
    CHUDDialog dialog(nullptr, 7, HUD_RECT(0, 0, 400, 300));
    auto* bar = new CHUDProgressBar(&dialog, 11, HUD_RECT(10, 10, 100, 12), 0, 0);
    auto* box = new CHUDCheckBox(&dialog, 12, HUD_RECT(10, 30, 100, 12));
    auto* edit = new CHUDEditBox(&dialog, 13, HUD_RECT(10, 50, 100, 12));
    auto* label = new CHUDLabel(&dialog, 14, HUD_RECT(10, 70, 100, 12));
    // The class name decides which methods a script finds on the window, the last argument which
    // global names it.
    ExportScriptObject(m_pState, &dialog, dialog.GetClassName(), "dlg");
    ExportScriptObject(m_pState, bar, bar->GetClassName(), "bar");
    ExportScriptObject(m_pState, box, box->GetClassName(), "box");
    ExportScriptObject(m_pState, edit, edit->GetClassName(), "edt");
    ExportScriptObject(m_pState, label, label->GetClassName(), "lbl");
    edit->SetText(u"hello");

    EXPECT_EQ(Run("bar:SetProgressRange(10, 90)"), "");
    // The C++ method fills two references. In Lua they come back as results, and the zeros passed
    // in only take the arguments' places.
    EXPECT_EQ(Run("lo, hi = bar:GetProgressRange(0, 0) assert(lo == 10 and hi == 90, lo .. ',' .. hi)"), "");
    EXPECT_EQ(Number("bar:SetProgress(50.7)"), 50); // answers the value it set
    EXPECT_EQ(bar->GetProgress(), 50);

    EXPECT_EQ(Run("box:SetCheck()"), ""); // no number: checked
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(Run("box:SetCheck(0)"), "");
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_NE(Run("box:SetCheck('x')").find("error in function 'SetCheck'."), std::string::npos);
    EXPECT_NE(Run("box:SetCheck(1, 2)").find("error in function 'SetCheck'."), std::string::npos);

    // Called with a dot, the method takes nil as its window and has to refuse it before touching
    // anything.
    const std::string nilSelf = Run("CHUDLabel.SetCaption(nil, edt:GetText())");
    EXPECT_NE(nilSelf.find("invalid 'self' in function 'SetCaption'"), std::string::npos) << nilSelf;
    EXPECT_EQ(Run("lbl:SetCaption(edt:GetText())"), "");
    EXPECT_EQ(Number("edt:GetText():length()"), 5);
    EXPECT_EQ(Run("box:SetCaption(edt:GetText()) assert(box:GetCaption():length() == 5)"), "");
    EXPECT_EQ(box->GetCaption(), u"hello");

    // Methods of the base class, and fields that stay with the window.
    EXPECT_EQ(Number("lbl:GetID()"), 14);
    EXPECT_EQ(Run("lbl:SetPos(HUD_POSITION(3, 4)) assert(lbl:GetPos().x == 3)"), "");
    EXPECT_EQ(label->GetPos().y, 4);
    EXPECT_EQ(Run("lbl:SetWindowName('lblName') assert(lbl:GetWindowName() == 'lblName')"), "");
    EXPECT_EQ(Run("lbl:SetMoveable(true) assert(lbl:IsMoveable() == true)"), "");
    EXPECT_TRUE(label->IsMoveable());
    EXPECT_EQ(Run("lbl:Show(0) assert(lbl:IsVisible() == 0)"), "");
    EXPECT_FALSE(label->IsVisible());
    // 4000000000 is above the largest signed 32-bit integer, so the window gets 2147483647.
    EXPECT_EQ(Run("lbl:SetWindowData(4000000000) assert(lbl:GetWindowData() == 2147483647)"), "");
    EXPECT_EQ(Number("dlg:SetFocusWindow(edt)"), 1);
    // A field set from a script is kept with the window's value and does not become a global: the
    // plain name note is still nil.
    EXPECT_EQ(Run("lbl.note = 1 assert(note == nil and lbl.note == 1)"), "");
    EXPECT_NE(Run("lbl:SetCheck(1)").find("SetCheck"), std::string::npos); // not a check box

    // Inherited methods come through the base class; the classes on the
    // containers' base have their own methods only.
    auto* password = new CHUDPasswordEditBox(&dialog, 15, HUD_RECT(10, 90, 100, 12));
    auto* combo = new CHUDComboBox(&dialog, 16, HUD_RECT(10, 110, 100, 12));
    ExportScriptObject(m_pState, password, password->GetClassName(), "pwd");
    ExportScriptObject(m_pState, combo, combo->GetClassName(), "cmb");
    EXPECT_EQ(Number("pwd:GetID()"), 15);
    EXPECT_EQ(Run("pwd:SelectAll() assert(pwd:GetText():length() == 0)"), "");
    EXPECT_EQ(Run("cmb:SetListHeight(55.5) assert(cmb.GetID == nil)"), "");
    EXPECT_EQ(combo->GetListHeight(), 55);
}

// A window deleted while a script still names it: every global naming it is
// cleared, and a copy the script kept elsewhere refuses every call instead
// of reaching freed memory (the sanitizer build would report it).
TEST_F(ScriptBindingsTest, ADeletedWindowIsNoLongerReachableFromScripts)
{
    CHUDDialog dialog(nullptr, 7, HUD_RECT(0, 0, 400, 300));
    auto* label = new CHUDLabel(&dialog, 14, HUD_RECT(10, 70, 100, 12));
    auto* edit = new CHUDEditBox(&dialog, 13, HUD_RECT(10, 50, 100, 12));
    ExportScriptObject(m_pState, label, label->GetClassName(), "lbl");
    // The same label under a second name, to show that deleting it clears both globals and not
    // just the first.
    ExportScriptObject(m_pState, label, label->GetClassName(), "again");
    ExportScriptObject(m_pState, edit, edit->GetClassName(), "edt");
    // Three ways to hold on to the label: another global, a table entry and a local captured by
    // ShowMine. The global other holds only the text 'lbl', which has to survive.
    EXPECT_EQ(Run("kept = lbl held = { lbl } other = 'lbl' "
                  "do local mine = lbl function ShowMine() mine:Show(0) end end"), "");

    dialog.DeleteChild(label);
    EXPECT_EQ(Run("assert(lbl == nil and again == nil and kept == nil)"), "");
    // The table entry is still there, but its value no longer leads to the label, so the call
    // stops at the check of self.
    const std::string inTable = Run("held[1]:GetID()");
    EXPECT_NE(inTable.find("invalid 'self' in function 'GetID'"), std::string::npos) << inTable;
    const std::string inLocal = Run("ShowMine()");
    EXPECT_NE(inLocal.find("invalid 'self' in function 'Show'"), std::string::npos) << inLocal;
    // Everything else stays as it was.
    EXPECT_EQ(Run("assert(other == 'lbl' and edt:GetID() == 13)"), "");
    EXPECT_EQ(Run("edt:SetText(edt:GetText())"), "");
}

// The list hands its items to scripts, which may keep them past the rows:
// once the list deletes them, a kept item refuses every call, and a new
// item at the same address is a new reference.
TEST_F(ScriptBindingsTest, ADeletedListItemIsNoLongerReachableFromScripts)
{
    CHUDDialog dialog(nullptr, 7, HUD_RECT(0, 0, 400, 300));
    auto* list = new CHUDList(&dialog, 20, HUD_RECT(10, 10, 200, 100));
    auto* edit = new CHUDEditBox(&dialog, 21, HUD_RECT(10, 120, 100, 12));
    edit->SetText(u"a");
    ExportScriptObject(m_pState, list, list->GetClassName(), "lst");
    ExportScriptObject(m_pState, edit, edit->GetClassName(), "edt");
    EXPECT_EQ(Run("lst:SetColumnCount(1) kept = lst:InsertItem(edt:GetText(), 0) kept:SetData(7)"), "");
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItem(0)->GetData(), 7u);
    list->DeleteAllItems();
    // Unlike a deleted window's global, kept is not cleared: the value stays, but its item is
    // gone.
    const std::string stale = Run("kept:SetData(9)");
    EXPECT_NE(stale.find("invalid 'self' in function 'SetData'"), std::string::npos) << stale;
    // The next item is reached through a fresh reference.
    EXPECT_EQ(Run("fresh = lst:InsertItem(edt:GetText(), 0) fresh:SetData(5) assert(fresh ~= kept)"), "");
    // Only row 0 exists again, so the 5 proves that the fresh reference leads to the new item and
    // not to the deleted one.
    EXPECT_EQ(list->GetItem(0)->GetData(), 5u);
}

// GetText makes a new string at each call, and Lua owns it. GetCaption gives a reference to the
// string inside the check box; if Lua deleted that, the box would be left with freed memory.
TEST_F(ScriptBindingsTest, CopiedTextsAreCollectedAndCaptionsAreNot)
{
    CHUDDialog dialog(nullptr, 7, HUD_RECT(0, 0, 400, 300));
    auto* box = new CHUDCheckBox(&dialog, 12, HUD_RECT(10, 30, 100, 12));
    auto* edit = new CHUDEditBox(&dialog, 13, HUD_RECT(10, 50, 100, 12));
    box->SetCaption(u"caption");
    edit->SetText(u"text");
    ExportScriptObject(m_pState, box, box->GetClassName(), "box");
    ExportScriptObject(m_pState, edit, edit->GetClassName(), "edt");

    EXPECT_EQ(Run("copy = edt:GetText() caption = box:GetCaption()"), "");
    EXPECT_TRUE(OwnedByLua("copy"));
    EXPECT_FALSE(OwnedByLua("caption"));
    // The copy is deleted with its userdata; the caption stays the box's.
    for (int round = 0; round < 200; ++round)
        EXPECT_EQ(Run("local t = edt:GetText() local c = box:GetCaption()"), "");
    // With both globals cleared, a full collection runs the finalizers, which take the objects
    // they delete out of "tolua_gc".
    EXPECT_EQ(Run("copy = nil caption = nil collectgarbage('collect')"), "");
    // Counts what is left in the table. lua_next needs the last key on top, so only the value is
    // popped in each round.
    lua_getfield(m_pState, LUA_REGISTRYINDEX, "tolua_gc");
    lua_pushnil(m_pState);
    int owned = 0;
    while (lua_next(m_pState, -2)) {
        ++owned;
        lua_pop(m_pState, 1);
    }
    lua_settop(m_pState, 0);
    // None of the copies may remain, neither the named one nor those of the 200 rounds.
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(box->GetCaption(), u"caption");
}

} // namespace
