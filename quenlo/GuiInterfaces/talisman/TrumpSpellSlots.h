// A spell of a talisman in a slot with its level label, as the spell
// synthesis panel and its result dialog show it.
#pragma once

#include <cstdint>

class CHUDLabel;
class CHUDSlot;

// The spell's slot object in the slot and "<level in words><spell level
// text>" in the label; both emptied for a missing spell. With 'learned' the
// label is coloured by whether the player knows the spell.
void ShowTrumpSpell(CHUDSlot* slot, CHUDLabel* label, uint32_t spellId, bool learned = false);
