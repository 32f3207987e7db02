// The module's load step of the skill windows: installs the service through
// which the client shell reaches the skill book, the shortcut bar, the quick
// mount and the target frame.
#pragma once

void BindSkillWindows();
void UnbindSkillWindows();
