// What the client shell asks of the skill windows built above it: the skill
// book that the hotkey opens and closes, the shortcut bar's keys and its PK
// mode switch, the quick mount, the target frame's current target and the
// cast of the double click's attack spell. The skill windows install the
// service when the module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class ISkillWindowService {
public:
    virtual ~ISkillWindowService() = default;

    // Shows the skill book when it is hidden and hides it when it is shown;
    // false while the book does not exist.
    virtual bool ToggleSkillBook() = 0;
    // A shortcut key ('0'-'9', F1-F12, '-', '='): the shortcut bar runs the
    // slot bound to it; true when a slot ran.
    virtual bool UseShortcutKey(uint32_t virtualKey) = 0;
    // The next PK mode, asked first where the server wants it asked.
    virtual void CyclePkMode() = 0;
    // Mounts through the quick mount slot when it holds a mount; true when
    // it did.
    virtual bool ToggleRide() = 0;
    // The target frame's target (64-bit id, 0 for none).
    virtual uint64_t GetTargetId() = 0;
    // Casts the attack spell of a double click; true when the cast went.
    virtual bool CastAttackSpell(int32_t spell) = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetSkillWindowService(ISkillWindowService* service);
ISkillWindowService* GetSkillWindowService();
