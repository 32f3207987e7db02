// The small window of the character's two pose spells ("DlgTypeSpell.xml",
// slots "DlgTypeSpell_Slot" and "DlgTypeSpell_Slot1"). It has no behaviour
// of its own: the shortcut bar makes it, binds its slots and fills them.
#pragma once

#include "HUDDialog.h"

class DlgTypeSpell : public CHUDDialog {
public:
    DlgTypeSpell() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};
