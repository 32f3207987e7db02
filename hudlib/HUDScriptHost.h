// CHUDScriptHost: the process's one Lua 5.1 state, built on first use with a
// counting allocator, the standard libraries (without those that run
// programs or load native code: layout-named scripts are data files) and the
// toolkit's bindings. It runs script files (plain or script packages), makes
// the script threads that event sources run their handlers in (each held by
// a registry reference for the host's life), and prints the allocation
// tally when it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct lua_State;

// The allocation tally of LuaCountingAlloc.
struct HUDLuaAllocTally {
    int32_t allocCount = 0;
    int32_t freeCount = 0;
    int32_t totalSize = 0;
};

class CHUDScriptHost {
public:
    CHUDScriptHost();
    ~CHUDScriptHost();
    CHUDScriptHost(const CHUDScriptHost&) = delete;
    CHUDScriptHost& operator=(const CHUDScriptHost&) = delete;

    lua_State* GetState() const { return m_pState; }
    // 1 when the file was read and ran without error; the stack is left empty.
    int RunFile(const char* fileName);
    // A new thread of the state, referenced from the registry until Close;
    // null without a state.
    lua_State* NewThread();
    // Closes the state and prints the tally (three lines).
    void Close();

private:
    lua_State* m_pState = nullptr;
};

CHUDScriptHost* GetScriptHost();
// Closes and forgets the host; the next GetScriptHost builds a new one.
void DestroyScriptHost();

void* LuaCountingAlloc(void* user, void* block, size_t oldSize, size_t newSize);
const HUDLuaAllocTally& GetLuaAllocTally();
void ResetLuaAllocTally();

// Opens the script bindings in a state the host builds. The bindings stand
// above the toolkit, so the client module sets it at start-up; null (the
// default): states have no bindings.
using HUDScriptBindingOpener = int (*)(lua_State* state);
void SetScriptBindingOpener(HUDScriptBindingOpener opener);
HUDScriptBindingOpener GetScriptBindingOpener();

// The standard libraries without those that run programs or load native
// code, then the bindings when an opener is set.
int OpenScriptLibraries(lua_State* state);
// Pushes the object as a reference of the named class (not owned by Lua)
// and stores it in the globals under the name.
void ExportScriptObject(lua_State* state, void* object, const char* className, const char* globalName);
// The object is going: every global that an export made of it is cleared,
// and copies of those references name nothing any more, nor does any
// reference the bindings handed out for it. Event sources and items call it
// as they are destroyed.
void ForgetScriptObject(const void* object);
// The object a script value refers to when it is a reference of that class.
void* GetScriptObject(lua_State* state, int index, const char* className);
