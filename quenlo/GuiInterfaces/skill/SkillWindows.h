// The skill windows as the client shell reaches them (ISkillWindowService):
// installed when the module loads.
#pragma once

void BindSkillWindows();
void UnbindSkillWindows();
