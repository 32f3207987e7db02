// PLACEHOLDERS, under their real names, for what the client shell calls of
// the windows and services built above it; each does the least its callers
// rely on.
// The attack spell of a double click (GetPreferredAttackSpell) is the mouse
// input's choice between a preferred and a fallback spell entry that
// nothing keeps yet: the spell spec answers no such query and no window
// stores an attack spell, so it stays a stand-in.
// The widget toolkit is the real one; the GUI root is reached through
// ClientGuiHooks.h.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CameraMgr.h"
#include "ConsoleCommands.h"
#include "HUDDialog.h"
#include "KeyInput.h"
#include "MouseInput.h"
#include "WindowHook.h"
#include "kyvwin.h"
#include "ltbasedefs.h"

class IMessageReader;
class ILTClient;
class UserProfile;

// ===========================================================================
// Input, camera, main window and console services
// ===========================================================================

// PLACEHOLDER: the attack spell of the preferred and fallback entries,
// which nothing keeps yet: no spell (-1).
inline int32_t GetPreferredAttackSpell()
{
    return -1;
}
