// Small operations on spell slots, buff slots and spell costs that several
// character windows share: the cooldown sprite of a spell object, the free
// slot of a buff row, and whether the player meets a spell's consume
// record.
#pragma once

#include <cstdint>

class CHUDWindow;
class CSkillSlotObject;
struct ConsumeTemplate;

// Shows the object's cooldown sprite over the spell's running cooldown
// (play time the total, elapsed offset total - remaining); hides it when
// none runs.
void UpdateSpellSlotCooldown(CSkillSlotObject* object, uint32_t spellId);
// The first slot whose "SLOT_IN_USED" is false; when all are used, the slot
// with the smallest non-zero replace counter (its window data), each slot
// that becomes the new minimum counted up by one on the way; null when none.
CHUDWindow* FindFreeBuffSlot(CHUDWindow* const* slots, int32_t count);
// Whether the local player meets the consume record: types 1-4 money, 5 the
// shortcut bar's experience within the level, 6, 9 and 10 character
// values, 7 honour, 8 items of the record's template in the bag; other
// types never.
bool IsConsumeMet(const ConsumeTemplate* consume);
