// Event sources and the script host: handler records, the arguments each
// message type gives a script handler, script files and threads, the
// sandbox and the allocation tally.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include "HUDLabel.h"
#include "HUDScriptHost.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// Stands in for native code that listens to an event. The count shows whether a raised event
// reached it.
struct Native {
    int calls = 0;
    void On(CHUDMessage*) { ++calls; }
};

// Scripts are written to files through the bed, run on the host or on a label's own thread, and
// report back through the global "seen".
class HUDScriptTest : public ::testing::Test {
protected:
    // The script's global "seen" as text.
    std::string Seen(lua_State* state)
    {
        lua_getglobal(state, "seen");
        // lua_isstring also accepts numbers, and anything else, such as nil, reads as empty text.
        // The text is copied before the pop, because Lua may free the string once it is off the
        // stack.
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        return text;
    }

    CHudTestBed m_Bed;
};

TEST_F(HUDScriptTest, RecordsKeepBothPartsUntilRemoved)
{
    CHUDLabel source(nullptr, 5, HUD_RECT());
    Native native;
    // The script part and the native part share one record for message type 107. Adding the second
    // must not replace the first.
    source.AddScriptHandler(&source, 107, "OnClickHandler");
    source.AddEventHandler(&native, 107, &Native::On);
    HUD_EVENT_HANDLER* record = source.GetEventHandler(107);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->HasNative());
    EXPECT_TRUE(record->HasScript());
    source.RaisePlainEvent(107); // no script state: the script part fails quietly
    EXPECT_EQ(native.calls, 1);
    // Removing takes the whole record with both parts, so a second removal finds nothing and
    // returns 0.
    EXPECT_EQ(source.RemoveEventHandler(107), 1);
    EXPECT_EQ(source.GetEventHandler(107), nullptr);
    EXPECT_EQ(source.RemoveEventHandler(107), 0);
    source.RaisePlainEvent(107);
    EXPECT_EQ(native.calls, 1);
    // The label has no script state yet, so there is nothing to export into.
    EXPECT_EQ(source.ExportToScript(&source, "CHUDLabel", "lbl"), 0);
}

TEST_F(HUDScriptTest, HandlersGetTheArgumentsOfTheirMessageType)
{
    // H appends its arguments in brackets, so a call without arguments leaves "[]" and no call at
    // all leaves "". The extra parentheses around select keep just one value, since select returns
    // everything from i onwards.
    m_Bed.WriteFile("HUD/probe.lua", "seen = ''\n"
                                     "function H(...)\n"
                                     "  local parts = {}\n"
                                     "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                                     "  seen = seen .. '[' .. table.concat(parts, ',') .. ']'\n"
                                     "end\n");
    CHUDLabel source(nullptr, 5, HUD_RECT());
    ASSERT_EQ(source.LoadScriptFile("HUD\\probe.lua"), 1);
    lua_State* state = source.GetScriptState();
    struct Case {
        int32_t type;
        uint32_t word;
        const char* want;
    } cases[] = {
        {107, 0, "[5]"},          {103, 0, "[]"},          {109, 1, "[5,1]"},
        {109, 0xFFFFFFFF, "[5,4294967295]"}, {122, 0xFFFFFFFF, "[5,-1]"}, {114, 65, "[5,65]"},
        {2, 0, ""},               {115, 0, "[5]"},
    };
    // Types 109 and 122 get the same word 0xFFFFFFFF, but the first passes it unsigned as
    // 4294967295 and the second signed as -1. Type 103 calls H with no arguments. Type 2 does not
    // call it, yet the result is still 1.
    for (const Case& c : cases) {
        // H adds to what is there, so the text is cleared before each case.
        lua_pushstring(state, "");
        lua_setglobal(state, "seen");
        CHUDNotifyMessage message(c.type, &source, 5);
        message.SetWord(0, c.word);
        EXPECT_EQ(source.CallScriptHandler("H", &message), 1) << c.type;
        EXPECT_EQ(Seen(state), c.want) << c.type;
        // A value left behind would pile up on the thread's stack with each event, so the stack
        // must be empty after a call, and after a failed one too.
        EXPECT_EQ(lua_gettop(state), 0) << c.type;
    }
    CHUDMessage plain(107, &source, 5);
    EXPECT_EQ(source.CallScriptHandler("Missing", &plain), 0);
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(HUDScriptTest, ScriptFilesThatFailLeaveTheRightState)
{
    // One file fails while it is parsed and the other while it runs. Both count as a failed load.
    m_Bed.WriteFile("HUD/broken.lua", "function (");
    m_Bed.WriteFile("HUD/throws.lua", "error('no')");
    m_Bed.WriteFile("HUD/good.lua", "value = 7");
    CHUDLabel missing(nullptr, 1, HUD_RECT());
    EXPECT_EQ(missing.LoadScriptFile("HUD\\absent.lua"), 0);
    EXPECT_NE(missing.GetScriptState(), nullptr); // the empty thread stays
    // Unlike a missing file, a file that fails to parse or run takes the label's thread with it.
    for (const char* file : {"HUD\\broken.lua", "HUD\\throws.lua"}) {
        CHUDLabel failing(nullptr, 1, HUD_RECT());
        EXPECT_EQ(failing.LoadScriptFile(file), 0) << file;
        EXPECT_EQ(failing.GetScriptState(), nullptr) << file;
    }
    CHUDScriptHost* host = GetScriptHost();
    EXPECT_EQ(host->RunFile("HUD\\broken.lua"), 0);
    EXPECT_EQ(lua_gettop(host->GetState()), 0);
    EXPECT_EQ(host->RunFile("HUD\\good.lua"), 1);
    EXPECT_EQ(lua_gettop(host->GetState()), 0);
    // Threads share the globals.
    CHUDLabel other(nullptr, 1, HUD_RECT());
    // This makes a thread without loading a file, so "value" can only come from good.lua, which
    // the host ran.
    other.CreateScriptState();
    lua_getglobal(other.GetScriptState(), "value");
    EXPECT_EQ(lua_tointeger(other.GetScriptState(), -1), 7);
    lua_settop(other.GetScriptState(), 0);
}

// A control exported to scripts and then deleted: its global reads nil from
// then on. A control that outlives the state that knew it is deleted
// without touching that state.
TEST_F(HUDScriptTest, AnExportedGlobalGoesWithItsControl)
{
    // Read looks the globals up when it is called, so each event shows what they hold at that
    // moment.
    m_Bed.WriteFile("HUD/probe.lua", "function Read() seen = type(lbl) .. '/' .. type(kept) end\n");
    CHUDLabel source(nullptr, 5, HUD_RECT());
    ASSERT_EQ(source.LoadScriptFile("HUD\\probe.lua"), 1);
    source.AddScriptHandler(&source, 107, "Read");
    auto* label = new CHUDLabel(nullptr, 6, HUD_RECT());
    auto* kept = new CHUDLabel(nullptr, 7, HUD_RECT());
    ASSERT_EQ(source.ExportToScript(label, label->GetClassName(), "lbl"), 1);
    ASSERT_EQ(source.ExportToScript(kept, kept->GetClassName(), "kept"), 1);
    source.RaisePlainEvent(107);
    EXPECT_EQ(Seen(source.GetScriptState()), "userdata/userdata");
    delete label;
    source.RaisePlainEvent(107);
    EXPECT_EQ(Seen(source.GetScriptState()), "nil/userdata");

    // The order matters: the state goes first, then the control exported to it. The source label,
    // whose thread belonged to that state, is destroyed later still, at the end of the test.
    DestroyScriptHost();
    delete kept;
}

TEST_F(HUDScriptTest, ScriptsCannotRunProgramsOrLoadNativeCode)
{
    // The three removed functions read nil. Lua 5.1 normally has four package loaders, and the two
    // that load C libraries are gone, which leaves 2. The last part shows that the ordinary string
    // functions are still there.
    m_Bed.WriteFile("HUD/probe.lua", "seen = tostring(os.execute) .. tostring(io.popen) .. tostring(package.loadlib)"
                                     " .. #package.loaders .. tostring(string.format ~= nil)");
    CHUDScriptHost* host = GetScriptHost();
    ASSERT_EQ(host->RunFile("HUD\\probe.lua"), 1);
    EXPECT_EQ(Seen(host->GetState()), "nilnilnil2true");
}

// Scripts nested or recursing far deeper than the C stack can take fail
// with an error: the interpreter's parser counts the nesting of tables,
// parentheses and blocks, its calls count the C levels they take (protected
// calls, metamethods, calls back into Lua, coroutines) and the Lua frames,
// and the host refuses patterns the matcher would descend too deep for.
TEST_F(HUDScriptTest, DeeplyNestedOrRecursingScriptsFailWithAnError)
{
    const int levels = 100000;
    const auto repeat = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // The result is what both RunFile and LoadScriptFile must return. Only "protected calls"
    // expects 1: its pcall catches the error and hands it back as a value, so the script itself
    // ends normally. In "Lua recursion" the "+ 1" matters, because without it the call would be a
    // tail call, which takes no new frame and would loop for ever.
    const struct {
        const char* name;
        std::string source;
        int result;
    } scripts[] = {
        {"tables", "value = " + repeat("{", levels) + repeat("}", levels), 0},
        {"parentheses", "value = " + repeat("(", levels) + "1" + repeat(")", levels), 0},
        {"blocks", repeat("do ", levels) + repeat("end ", levels), 0},
        {"functions", repeat("function f() ", levels) + repeat("end ", levels), 0},
        {"negations", "value = " + repeat("- ", levels) + "1", 0},
        {"calls", "value = f" + repeat("(f", levels) + repeat(")", levels), 0},
        {"Lua recursion", "local function f(n) return f(n + 1) + 1 end\nf(1)", 0},
        {"protected calls", "local function f() return pcall(f) end\nseen = tostring(f())", 1},
        {"metamethods", "local t = setmetatable({}, {__tostring = function(s) return tostring(s) end})\n"
                        "seen = tostring(t)", 0},
        {"index chain", "local t = {}\nfor i = 1, 100000 do t = setmetatable({}, {__index = t}) end\n"
                        "seen = tostring(t.missing)", 0},
        {"sort comparator", "local function less(a, b) table.sort({2, 1}, less) return a < b end\n"
                            "table.sort({2, 1}, less)", 0},
        {"gsub callbacks", "local function f(s) return (string.gsub(s, '.', f)) end\nseen = f('ab')", 0},
        {"coroutines", "local function f() coroutine.wrap(f)() end\nf()", 0},
        {"quantified pattern", "seen = string.find('b', string.rep('a*', 100000))", 0},
        {"optional pattern", "seen = ('b'):match(string.rep('a?', 100000))", 0},
        {"lazy pattern", "for m in string.gmatch('b', string.rep('a-', 100000)) do end", 0},
        {"captures", "seen = string.gsub('b', string.rep('(', 100000) .. 'b' .. string.rep(')', 100000), '')", 0},
    };
    CHUDScriptHost* host = GetScriptHost();
    // Patterns of real scripts still match, and a plain search reads no
    // pattern at all.
    m_Bed.WriteFile("HUD/patterns.lua",
                    "seen = string.find('a-b', '(%a)%-(%a)') .. string.match('key = 7', '(%w+)%s*=%s*(%d+)') .."
                    " string.gsub('x y', '%s+', '_') .. string.find(string.rep('-', 300), string.rep('-', 300), 1, true)");
    ASSERT_EQ(host->RunFile("HUD\\patterns.lua"), 1);
    // Each call gives just its first value to the concatenation: position 1, "key", "x_y" without
    // its count, and position 1 again.
    EXPECT_EQ(Seen(host->GetState()), "1keyx_y1");
    // All the scripts run on the same host, so each failure must leave it fit to run the next one.
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        m_Bed.WriteFile("HUD/deep.lua", script.source);
        EXPECT_EQ(host->RunFile("HUD\\deep.lua"), script.result);
        EXPECT_EQ(lua_gettop(host->GetState()), 0);
        // The same script also runs on a label's own thread, where the limits must hold as well.
        CHUDLabel label(nullptr, 1, HUD_RECT());
        EXPECT_EQ(label.LoadScriptFile("HUD\\deep.lua"), script.result);
    }
}

TEST_F(HUDScriptTest, ClosingTheStateBalancesTheTally)
{
    // The old state is closed before the tally is reset. Otherwise its blocks would be freed after
    // the reset and counted without their allocations.
    DestroyScriptHost();
    ResetLuaAllocTally();
    m_Bed.WriteFile("HUD/grow.lua", "t = {} for i = 1, 1000 do t[i] = string.rep('x', i) end");
    // The host was destroyed above, so this call makes a new one and all its allocations fall into
    // the fresh tally.
    ASSERT_EQ(GetScriptHost()->RunFile("HUD\\grow.lua"), 1);
    EXPECT_GT(GetLuaAllocTally().totalSize, 0);
    DestroyScriptHost();
    const HUDLuaAllocTally& tally = GetLuaAllocTally();
    EXPECT_GT(tally.allocCount, 0);
    // Closing the state must free each block it took, down to a total size of 0.
    EXPECT_EQ(tally.freeCount, tally.allocCount);
    EXPECT_EQ(tally.totalSize, 0);
    const std::string log = m_Bed.ReadFile("HudDebugMsg.log");
    EXPECT_NE(log.find("After Destroy Script: Lua alloc count: " + std::to_string(tally.allocCount)), std::string::npos);
    EXPECT_NE(log.find("After Destroy Script: Lua total size : 0"), std::string::npos);

    // Growing a block changes neither count.
    ResetLuaAllocTally();
    // The arguments follow Lua's allocator contract: a null block with a new size allocates, and a
    // new size of 0 frees.
    void* block = LuaCountingAlloc(nullptr, nullptr, 0, 16);
    // Growing from 16 to 64 bytes adds 48 to the total size, which makes 64, while the block still
    // counts as one allocation.
    block = LuaCountingAlloc(nullptr, block, 16, 64);
    EXPECT_EQ(GetLuaAllocTally().allocCount, 1);
    EXPECT_EQ(GetLuaAllocTally().totalSize, 64);
    LuaCountingAlloc(nullptr, block, 64, 0);
    EXPECT_EQ(GetLuaAllocTally().freeCount, 1);
    EXPECT_EQ(GetLuaAllocTally().totalSize, 0);
}

} // namespace
