// The toolkit's script bindings: the module generated from ScriptBindings.pkg
// and its seat in the script host.
#pragma once

struct lua_State;

// Registers the binding types, constants, value types and functions, the
// client functions and the window classes in the state; 1.
int OpenBindingModule(lua_State* state);

// Makes the script host open the bindings in every state it builds, and
// stops it again.
void BindScriptBindings();
void UnbindScriptBindings();
