/*
 * Hands the script host the callback that opens the generated bindings, or takes it back.
 */
#include "BindingModule.h"

#include "HUDScriptHost.h"

// The generated module's open function (ScriptBindings.pkg).
int tolua_ScriptBindings_open(lua_State* state);

int OpenBindingModule(lua_State* state)
{
    // A null state registers nothing and returns 0.
    if (!state)
        return 0;
    tolua_ScriptBindings_open(state);
    return 1;
}

void BindScriptBindings()
{
    SetScriptBindingOpener(OpenBindingModule);
}

void UnbindScriptBindings()
{
    SetScriptBindingOpener(nullptr);
}
