// What the generated binding module needs beyond the toolkit's headers: the
// script's text type, the number conversion every binding uses, and the few
// members whose script form differs from the toolkit's own. Included only
// by the generated module (ScriptBindings.pkg).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDGeometry.h"
#include "HUDItem.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSystem.h"
#include "HUDTree.h"
#include "HUDTreeView.h"
#include "HUDButton.h"
#include "HUDWindow.h"
#include "KyvNumbers.h"
#include "ltbasedefs.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#ifndef LTNULL
#define LTNULL 0
#endif

// Scripts see the toolkit's 16-bit texts as CHUDString.
using CHUDString = std::u16string;

// A Lua number as a 32-bit integer: truncated toward zero, and held at the
// ends of the range instead of overflowing (a script may pass 1e10 or nan).
inline int ScriptToInt32(lua_Number value)
{
    return SaturateCast<int32_t>(value);
}

// The dialog's focus setter answers nothing; scripts receive 1.
inline int SetFocusWindow(CHUDDialog* dialog, CHUDWindow* control)
{
    dialog->SetFocusWindow(control);
    return 1;
}

// The screen rectangle of the HUD system, as a new value.
inline HUD_RECT GetScreenRect()
{
    return GetHUDSystem()->GetScreenRect();
}

// "pos" and "size" of a rectangle are its first and second halves, handed
// to scripts as references into it: reading r.pos gives a HUD_POSITION that
// writes through to r. The layouts match field for field.
static_assert(sizeof(HUD_POSITION) == 2 * sizeof(int32_t) && sizeof(HUD_SIZE) == 2 * sizeof(int32_t));
static_assert(offsetof(HUD_RECT, x) == 0 && offsetof(HUD_RECT, y) == 4);
static_assert(offsetof(HUD_RECT, width) == 8 && offsetof(HUD_RECT, height) == 12);
static_assert(offsetof(HUD_POSITION, y) == 4 && offsetof(HUD_SIZE, height) == 4);

inline HUD_POSITION* ScriptRectPos(HUD_RECT* rect)
{
    return reinterpret_cast<HUD_POSITION*>(&rect->x);
}

inline HUD_SIZE* ScriptRectSize(HUD_RECT* rect)
{
    return reinterpret_cast<HUD_SIZE*>(&rect->width);
}

#define TOLUA_DISABLE_tolua_get_HUD_RECT_pos
#define TOLUA_DISABLE_tolua_set_HUD_RECT_pos
#define TOLUA_DISABLE_tolua_get_HUD_RECT_size
#define TOLUA_DISABLE_tolua_set_HUD_RECT_size

static int tolua_get_HUD_RECT_pos(lua_State* tolua_S)
{
    auto* self = static_cast<HUD_RECT*>(tolua_tousertype(tolua_S, 1, nullptr));
    if (!self)
        tolua_error(tolua_S, "invalid 'self' in accessing variable 'pos'", nullptr);
    tolua_pushusertype(tolua_S, ScriptRectPos(self), "HUD_POSITION");
    return 1;
}

static int tolua_set_HUD_RECT_pos(lua_State* tolua_S)
{
    auto* self = static_cast<HUD_RECT*>(tolua_tousertype(tolua_S, 1, nullptr));
    tolua_Error tolua_err;
    if (!self)
        tolua_error(tolua_S, "invalid 'self' in accessing variable 'pos'", nullptr);
    if (tolua_isvaluenil(tolua_S, 2, &tolua_err) || !tolua_isusertype(tolua_S, 2, "HUD_POSITION", 0, &tolua_err))
        tolua_error(tolua_S, "#vinvalid type in variable assignment.", &tolua_err);
    const auto* value = static_cast<const HUD_POSITION*>(tolua_tousertype(tolua_S, 2, nullptr));
    self->x = value->x;
    self->y = value->y;
    return 0;
}

static int tolua_get_HUD_RECT_size(lua_State* tolua_S)
{
    auto* self = static_cast<HUD_RECT*>(tolua_tousertype(tolua_S, 1, nullptr));
    if (!self)
        tolua_error(tolua_S, "invalid 'self' in accessing variable 'size'", nullptr);
    tolua_pushusertype(tolua_S, ScriptRectSize(self), "HUD_SIZE");
    return 1;
}

static int tolua_set_HUD_RECT_size(lua_State* tolua_S)
{
    auto* self = static_cast<HUD_RECT*>(tolua_tousertype(tolua_S, 1, nullptr));
    tolua_Error tolua_err;
    if (!self)
        tolua_error(tolua_S, "invalid 'self' in accessing variable 'size'", nullptr);
    if (tolua_isvaluenil(tolua_S, 2, &tolua_err) || !tolua_isusertype(tolua_S, 2, "HUD_SIZE", 0, &tolua_err))
        tolua_error(tolua_S, "#vinvalid type in variable assignment.", &tolua_err);
    const auto* value = static_cast<const HUD_SIZE*>(tolua_tousertype(tolua_S, 2, nullptr));
    self->width = value->width;
    self->height = value->height;
    return 0;
}
