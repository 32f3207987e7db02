#include "HUDScriptHost.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "HUDAtUnload.h"
#include "HUDSystem.h"

namespace {

struct Tally {
    HUDLuaAllocTally counts;
    std::unordered_map<void*, size_t> sizes;
};

// Made before the exit handler that closes the state is registered (see
// GetScriptHost), so it is destroyed after that handler ran: it outlives
// the state and is freed with the module.
Tally& GetTally()
{
    static Tally tally;
    return tally;
}

CHUDScriptHost* g_pScriptHost = nullptr;
HUDScriptBindingOpener g_pBindingOpener = nullptr;

// What scripts were given of each exported object, so that its references
// can be taken back when the object goes: a script must never call into a
// deleted window. Each state that received an export carries a marker whose
// finaliser forgets that state's records when the state is closed.
struct ExportedRef {
    uint64_t stateId;
    int boxRef; // registry reference to the script's box of the object
};
struct ExportRegistry {
    uint64_t nextStateId = 1;
    // A thread of each state, anchored in that state's registry, through
    // which its globals are reached.
    std::unordered_map<uint64_t, lua_State*> states;
    std::unordered_multimap<const void*, ExportedRef> refs;
};

// Made by the first export, freed when the last state that had exports is
// closed (the client module is unloaded after that: nothing stays behind).
ExportRegistry* g_pExports = nullptr;

ExportRegistry& GetExports()
{
    if (!g_pExports)
        g_pExports = new ExportRegistry;
    return *g_pExports;
}

void DropExportsWhenEmpty()
{
    if (g_pExports && g_pExports->states.empty() && g_pExports->refs.empty()) {
        delete g_pExports;
        g_pExports = nullptr;
    }
}

const char kExportMarkerKey[] = "HUDExportMarker";

int ForgetExportState(lua_State* state)
{
    const auto* id = static_cast<const uint64_t*>(lua_touserdata(state, 1));
    if (!id || !g_pExports)
        return 0;
    ExportRegistry& exports = *g_pExports;
    exports.states.erase(*id);
    for (auto at = exports.refs.begin(); at != exports.refs.end();)
        at = at->second.stateId == *id ? exports.refs.erase(at) : std::next(at);
    DropExportsWhenEmpty();
    return 0;
}

// The id under which the state's exports are recorded; made (with its
// marker) on the state's first export.
uint64_t ExportStateId(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, kExportMarkerKey);
    if (const auto* id = static_cast<const uint64_t*>(lua_touserdata(state, -1))) {
        const uint64_t known = *id;
        lua_pop(state, 1);
        return known;
    }
    lua_pop(state, 1);
    ExportRegistry& exports = GetExports();
    const uint64_t id = exports.nextStateId++;
    *static_cast<uint64_t*>(lua_newuserdata(state, sizeof(uint64_t))) = id;
    lua_newtable(state);
    lua_pushcfunction(state, ForgetExportState);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, kExportMarkerKey);
    lua_pushthread(state);
    luaL_ref(state, LUA_REGISTRYINDEX);
    exports.states[id] = state;
    return id;
}

void CloseAtExit()
{
    DestroyScriptHost();
}

// The bindings hand each object to scripts in one userdata that they keep,
// weakly, in a "tolua_ubox" table (the registry's, and one per root class in
// the class metatables) and hand out again; a script may keep it past the
// object. The registry lists those tables under this key once the bindings
// are open, so that a going object's userdata can be found in a few look-ups.
const char kObjectBoxesKey[] = "HUDObjectBoxes";

void CollectObjectBoxes(lua_State* state)
{
    lua_newtable(state);
    const int list = lua_gettop(state);
    int count = 0;
    // The table at the top: listed once (a class and its bases share one),
    // and popped.
    auto add = [state, list, &count]() {
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(state, list, i);
            const bool known = lua_rawequal(state, -1, -2) != 0;
            lua_pop(state, 1);
            if (known) {
                lua_pop(state, 1);
                return;
            }
        }
        lua_rawseti(state, list, ++count);
    };
    lua_getfield(state, LUA_REGISTRYINDEX, "tolua_ubox");
    if (lua_istable(state, -1))
        add();
    else
        lua_pop(state, 1);
    lua_pushnil(state);
    while (lua_next(state, LUA_REGISTRYINDEX) != 0) {
        if (lua_istable(state, -1)) {
            lua_pushstring(state, "tolua_ubox");
            lua_rawget(state, -2);
            if (lua_istable(state, -1))
                add();
            else
                lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
    lua_setfield(state, LUA_REGISTRYINDEX, kObjectBoxesKey);
}

// Empties the object's userdata in the bindings' tables (the bindings then
// refuse it as a null object) and drops the entry, so that a new object at
// the same address gets a new userdata.
void ForgetBoxedObject(lua_State* state, const void* object)
{
    if (!lua_checkstack(state, 4))
        return;
    lua_getfield(state, LUA_REGISTRYINDEX, kObjectBoxesKey);
    if (lua_istable(state, -1)) {
        const int count = int(lua_objlen(state, -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(state, -1, i);
            lua_pushlightuserdata(state, const_cast<void*>(object));
            lua_rawget(state, -2);
            if (void** box = static_cast<void**>(lua_touserdata(state, -1))) {
                *box = nullptr;
                lua_pushlightuserdata(state, const_cast<void*>(object));
                lua_pushnil(state);
                lua_rawset(state, -4);
            }
            lua_pop(state, 2);
        }
    }
    lua_pop(state, 1);
}

// The interpreter's pattern matcher descends one C frame for every
// quantified item ("*", "+", "-", "?") and every capture bracket of the
// pattern it is trying, with no limit of its own, so a script could run the
// stack out with a pattern of a hundred thousand "a*". Patterns with more
// of those characters than this are refused with an error; counted
// anywhere in the pattern (escaped or in a set too), they only over-count.
constexpr size_t kMaxPatternItems = 200;

int BoundedPatternCall(lua_State* state)
{
    // string.find with its fourth argument set searches plainly.
    const bool plain = lua_toboolean(state, lua_upvalueindex(2)) && lua_toboolean(state, 4);
    size_t length = 0;
    const char* pattern = lua_type(state, 2) == LUA_TSTRING ? lua_tolstring(state, 2, &length) : nullptr;
    if (pattern && !plain) {
        size_t items = 0;
        for (size_t i = 0; i < length; ++i)
            switch (pattern[i]) {
            case '*':
            case '+':
            case '-':
            case '?':
            case '(':
            case ')':
                ++items;
                break;
            default:
                break;
            }
        if (items > kMaxPatternItems)
            return luaL_error(state, "pattern too complex");
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

void BoundStringPatterns(lua_State* state)
{
    lua_getglobal(state, "string");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
        lua_getfield(state, -1, name);
        if (!lua_isfunction(state, -1)) {
            lua_pop(state, 1);
            continue;
        }
        lua_pushboolean(state, std::string(name) == "find");
        lua_pushcclosure(state, BoundedPatternCall, 2);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
}

} // namespace

void* LuaCountingAlloc(void*, void* block, size_t oldSize, size_t newSize)
{
    (void)oldSize;
    Tally& tally = GetTally();
    if (newSize == 0) {
        if (auto found = tally.sizes.find(block); found != tally.sizes.end()) {
            tally.counts.totalSize -= int32_t(found->second);
            tally.sizes.erase(found);
        }
        std::free(block);
        if (block)
            ++tally.counts.freeCount;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return nullptr; // the old block stays as it was
    if (!block) {
        ++tally.counts.allocCount;
    } else if (auto found = tally.sizes.find(block); found != tally.sizes.end()) {
        tally.counts.totalSize -= int32_t(found->second);
        tally.sizes.erase(found);
    }
    tally.sizes[grown] = newSize;
    tally.counts.totalSize += int32_t(newSize);
    return grown;
}

const HUDLuaAllocTally& GetLuaAllocTally()
{
    return GetTally().counts;
}

void ResetLuaAllocTally()
{
    GetTally().counts = HUDLuaAllocTally();
}

void SetScriptBindingOpener(HUDScriptBindingOpener opener)
{
    g_pBindingOpener = opener;
}

HUDScriptBindingOpener GetScriptBindingOpener()
{
    return g_pBindingOpener;
}

int OpenScriptLibraries(lua_State* state)
{
    luaL_openlibs(state);
    // Scripts named by layouts are data: nothing that runs a program or
    // loads native code stays reachable.
    auto clear = [state](const char* table, const char* field) {
        lua_getglobal(state, table);
        if (lua_istable(state, -1)) {
            lua_pushnil(state);
            lua_setfield(state, -2, field);
        }
        lua_pop(state, 1);
    };
    clear("os", "execute");
    clear("io", "popen");
    clear("package", "loadlib");
    BoundStringPatterns(state);
    // package.loaders keeps the preload and Lua-file searchers only.
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            for (int index = int(lua_objlen(state, -1)); index > 2; --index) {
                lua_pushnil(state);
                lua_rawseti(state, -2, index);
            }
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    if (g_pBindingOpener)
        g_pBindingOpener(state);
    CollectObjectBoxes(state);
    return 1;
}

void ExportScriptObject(lua_State* state, void* object, const char* className, const char* globalName)
{
    if (!state || !className || !globalName)
        return;
    void** box = static_cast<void**>(lua_newuserdata(state, sizeof(void*)));
    *box = object;
    // The registry as its environment is the bindings' mark of an object
    // without a peer table: field reads and writes go to the class, never
    // to the globals a fresh userdata would otherwise carry.
    lua_pushvalue(state, LUA_REGISTRYINDEX);
    lua_setfenv(state, -2);
    luaL_newmetatable(state, className);
    lua_setmetatable(state, -2);
    lua_pushvalue(state, -1);
    const uint64_t stateId = ExportStateId(state);
    GetExports().refs.emplace(object, ExportedRef{stateId, luaL_ref(state, LUA_REGISTRYINDEX)});
    lua_setglobal(state, globalName);
}

void ForgetScriptObject(const void* object)
{
    if (g_pScriptHost && g_pScriptHost->GetState())
        ForgetBoxedObject(g_pScriptHost->GetState(), object);
    if (!g_pExports)
        return;
    ExportRegistry& exports = *g_pExports;
    auto [first, last] = exports.refs.equal_range(object);
    if (first == last)
        return;
    std::vector<ExportedRef> refs;
    for (auto at = first; at != last; ++at)
        refs.push_back(at->second);
    exports.refs.erase(first, last);
    for (const ExportedRef& ref : refs) {
        const auto found = exports.states.find(ref.stateId);
        if (found == exports.states.end())
            continue;
        lua_State* state = found->second;
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref.boxRef);
        luaL_unref(state, LUA_REGISTRYINDEX, ref.boxRef);
        // A copy the script made of the reference now names nothing (the
        // bindings refuse a null object); the globals that hold it go.
        if (void** box = static_cast<void**>(lua_touserdata(state, -1)))
            *box = nullptr;
        lua_pushnil(state);
        while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
            if (lua_rawequal(state, -1, -3)) {
                lua_pushvalue(state, -2);
                lua_pushnil(state);
                lua_rawset(state, LUA_GLOBALSINDEX);
            }
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
}

void* GetScriptObject(lua_State* state, int index, const char* className)
{
    void** box = static_cast<void**>(lua_touserdata(state, index));
    if (!box || !lua_getmetatable(state, index))
        return nullptr;
    luaL_getmetatable(state, className);
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same ? *box : nullptr;
}

CHUDScriptHost::CHUDScriptHost()
{
    m_pState = lua_newstate(LuaCountingAlloc, nullptr);
    if (m_pState)
        OpenScriptLibraries(m_pState);
}

CHUDScriptHost::~CHUDScriptHost()
{
    Close();
}

int CHUDScriptHost::RunFile(const char* fileName)
{
    if (!m_pState || !fileName)
        return 0;
    std::string text;
    if (!GetHUDSystem()->ReadTextFile(fileName, text))
        return 0;
    if (luaL_loadstring(m_pState, text.c_str()) == 0 && lua_pcall(m_pState, 0, LUA_MULTRET, 0) == 0) {
        lua_settop(m_pState, 0);
        return 1;
    }
    lua_settop(m_pState, 0);
    return 0;
}

lua_State* CHUDScriptHost::NewThread()
{
    if (!m_pState)
        return nullptr;
    lua_State* thread = lua_newthread(m_pState);
    // The registry reference keeps the thread from the collector for the
    // state's life; the reference is never released.
    luaL_ref(m_pState, LUA_REGISTRYINDEX);
    return thread;
}

void CHUDScriptHost::Close()
{
    if (!m_pState)
        return;
    lua_close(m_pState);
    m_pState = nullptr;
    const HUDLuaAllocTally& tally = GetLuaAllocTally();
    CHUDSystem* system = GetHUDSystem();
    system->DebugMsg("After Destroy Script: Lua alloc count: %d", tally.allocCount);
    system->DebugMsg("After Destroy Script: Lua free count : %d", tally.freeCount);
    system->DebugMsg("After Destroy Script: Lua total size : %d", tally.totalSize);
}

CHUDScriptHost* GetScriptHost()
{
    if (!g_pScriptHost) {
        // The tally is built first, so that it outlives the close.
        GetTally();
        static const CHUDAtUnload teardown(CloseAtExit);
        g_pScriptHost = new CHUDScriptHost;
    }
    return g_pScriptHost;
}

void DestroyScriptHost()
{
    delete g_pScriptHost;
    g_pScriptHost = nullptr;
}
