// The dialog factory: the one way the client makes a window. LoadUi builds
// a dialog class from its layout, puts it on a screen and wires its show and
// hide events to the GUI root; LoadPanelUi does the same for a panel inside
// a dialog; LoadPlainDialog loads a layout whose dialog needs no class of
// its own. The world screen's look-ups by window name sit here too.
//
// A window class that LoadUi makes has a default constructor that builds
// its CHUDDialog without parent, with window id -1 and an empty rectangle;
// a panel class that LoadPanelUi makes takes its parent dialog.
#pragma once

#include <type_traits>

class CHUDDialog;
class CHUDPanel;
class CHUDRenderMessage;
class CHUDScreen;
class CHUDWindow;

namespace dialog_factory {
// LoadUi's steps after the construction: the layout, the screen, the
// events, "SaveState". False when the dialog was destroyed.
bool Finish(CHUDDialog* dialog, const char* layout, CHUDScreen* screen);
// LoadPanelUi's steps after the construction; false when the parent
// deleted the panel again.
bool FinishPanel(CHUDPanel* panel, const char* layout, CHUDDialog* parent);

// Whether a dialog of exactly class T draws nothing while hidden: T keeps the
// toolkit's Render, or T's own Render returns at once then, or does work then
// only while the dialog has switched its hidden work on
// (CHUDDialog::SetHiddenWork), and T says so with
//     using DrawsNothingWhileHiddenClass = T;
// A subclass inherits that name with its base in it, not itself, so a subclass
// with a Render of its own is visited while hidden until it says so too.
template <typename T>
constexpr bool DrawsNothingWhileHidden()
{
    using KeptRender = int (CHUDDialog::*)(CHUDRenderMessage*);
    using OwnRender = int (T::*)(CHUDRenderMessage*);
    if constexpr (std::is_same_v<decltype(&T::Render), KeptRender>) {
        return true;
    } else if constexpr (requires { typename T::DrawsNothingWhileHiddenClass; }) {
        if constexpr (std::is_same_v<typename T::DrawsNothingWhileHiddenClass, T>) {
            static_assert(std::is_same_v<decltype(&T::Render), OwnRender>,
                          "a class that says its Render draws nothing while hidden has a Render of its own");
            return true;
        }
        return false;
    } else {
        return false;
    }
}

// What a frame may leave out for a dialog of class T, said before it goes on
// a screen: LoadUi says it, and so does each place that makes a dialog by hand.
template <typename T>
void SetFrameWork(T* dialog)
{
    static_assert(std::is_base_of_v<CHUDDialog, T>);
    // &T::OnUpdate names the class that declares the OnUpdate T has: a class
    // that keeps the toolkit's empty one need not be visited every frame.
    dialog->SetUpdatesEveryFrame(!std::is_same_v<decltype(&T::OnUpdate), void (CHUDDialog::*)()>);
    dialog->SetDrawsWhileHidden(!DrawsNothingWhileHidden<T>());
}
} // namespace dialog_factory

// The new dialog, or null: a layout that cannot be loaded ("LoadUi %s
// failed") and a window the screen refuses ("Add %s To Screen failed") are
// logged with the layout file name, and the half-made dialog is destroyed.
template <typename T>
T* LoadUi(const char* layout, CHUDScreen* screen)
{
    T* dialog = new T();
    dialog_factory::SetFrameWork(dialog);
    return dialog_factory::Finish(dialog, layout, screen) ? dialog : nullptr;
}

// The new panel, a child of the parent, or null (also for a null parent);
// a panel whose layout fails is removed from the parent without a message.
template <typename T>
T* LoadPanelUi(const char* layout, CHUDDialog* parent)
{
    if (!parent)
        return nullptr;
    T* panel = new T(parent);
    return dialog_factory::FinishPanel(panel, layout, parent) ? panel : nullptr;
}

// A window class's global pointer, set in its constructor: the first
// window of the class takes it and only that window gives it back (its
// destructor clears it when it still holds it). A second window of the
// class, say one whose layout fails and which is destroyed again at once,
// never takes it from the first.
template <typename T, typename W>
void ClaimWindowGlobal(T*& global, W* window)
{
    if (!global)
        global = window;
}

// The toolkit's factories choose the class; no message, no events.
CHUDDialog* LoadPlainDialog(const char* layout, CHUDScreen* screen);

// The top window of that name on the world screen; null without one (or
// without the world screen). Children of windows are not searched.
CHUDWindow* FindWorldDialog(const char* name);
// Shows or hides it; false when there is no such window.
bool ShowWorldDialog(const char* name, bool show);
// Shows a hidden window and hides a shown one; its new visibility (false
// when there is none).
bool ToggleWorldDialog(const char* name);
