// The module's load step of the property window: installs the service
// through which the client shell reaches the window and its automatic
// battle, and the equipment comparison tooltip's maker.
#pragma once

void BindPropertyWindows();
void UnbindPropertyWindows();
