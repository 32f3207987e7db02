// What the client shell asks of the skill windows, which are built above
// it: the skill book that the hotkey opens and closes. The skill windows
// install the service when the module loads; a missing one is reported at
// start.
#pragma once

class ISkillWindowService {
public:
    virtual ~ISkillWindowService() = default;

    // Shows the skill book when it is hidden and hides it when it is shown;
    // false while the book does not exist.
    virtual bool ToggleSkillBook() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetSkillWindowService(ISkillWindowService* service);
ISkillWindowService* GetSkillWindowService();
