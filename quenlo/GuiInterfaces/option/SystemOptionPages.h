// What the system options window and its pages share: the page creation
// routine, the confirmation of the default buttons, the console commands
// the pages run, and the calls the client shell and the login make of the
// pages (world entry, player login, the flight view range), installed as
// the shell's system option service when the module loads.
#pragma once

#include <cstdint>
#include <span>

#include "DialogFactory.h"

class CHUDCheckBox;
class CHUDContainer;
class CHUDPanel;

namespace sysopt {

constexpr int32_t kEventRelease = 8;
constexpr int32_t kEventClick = 107;
constexpr int32_t kEventState = 109;
constexpr int32_t kEventValue = 122;

// Loads the panel's layout and gives its shown and hidden events to the GUI
// root; false when the layout failed and the panel was removed again.
bool FinishPage(CHUDPanel* panel, const char* layout);

// A new page or sub-panel of the class inside the parent, or null.
template <typename T>
T* CreatePage(CHUDContainer* parent, const char* layout)
{
    if (!parent)
        return nullptr;
    T* page = new T(parent);
    return FinishPage(page, layout) ? page : nullptr;
}

// The Yes/No box of a default button; true only on Yes. The box runs frames:
// its caller asks its owner check before it touches a page.
bool ConfirmDefaults(const char* textKey);

// An engine console command, formatted with one integer when given.
void RunCommand(const char* line);
void RunCommand(const char* format, int32_t value);
// A line on the engine console.
void PrintLine(const char* line);
// "Load Control Failed %s, File %s, Line %d".
void LogLoadFailed(const char* member, const char* file, int line);

// A check box of a page's layout and the member that keeps it.
struct CheckBoxBind {
    CHUDCheckBox** member;
    const char* control;
    const char* name; // the member's name in the failure line
    int line;
};
// Finds each bound check box among the panel's children; the first missing
// one is logged against the file and fails the whole binding.
bool BindCheckBoxes(CHUDPanel* panel, std::span<const CheckBoxBind> binds, const char* file);
// True for a present, checked box.
bool IsChecked(const CHUDCheckBox* box);

} // namespace sysopt

// The world entry: the stored video, audio and game options applied (the
// built-in defaults when a video sub-panel is missing).
void ApplyAllSettings();
// The player login: the game sub-panels load the account's options.
void ReloadGamePages();
// The video and audio options the world starts with when the video page
// could not be made.
void ApplyVideoAudioDefaults();

// The pages as the client shell reaches them (ISystemOptionService).
void BindSystemOptions();
void UnbindSystemOptions();
