// The guide book's hooks into the GUI services, installed by the module's
// load step: the rich labels' event-reward icons ask the event-reward page
// for their items.
#pragma once

void BindGuideWindows();
void UnbindGuideWindows();
