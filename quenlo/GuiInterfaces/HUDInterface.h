// CHUDInterface: the client's GUI root. The client shell drives it in three
// timed start-up steps: InitHUDSystem starts the widget toolkit and
// registers the client's control factories, InitHUD makes the five screens
// and lets each build its dialogs, PostInitHUD starts the managers that
// need the dialogs, chooses the first screen and runs the layout script.
// It owns the event sink to which the dialog factory subscribes every
// window's show and hide events, and the toolkit's two dialog hooks.
#pragma once

#include <cstdint>

#include "HUDEventSource.h"

class CHUDDialog;
class CHUDMessage;
class CHUDWindow;

class CHUDInterface {
public:
    static CHUDInterface* GetInstance();

    // 1 success, 0 failure; each step prints its timing line.
    int InitHUDSystem(uint32_t width, uint32_t height);
    int InitHUD();
    int PostInitHUD();
    // The module's unload: the flag goes back, so that a module loaded again
    // starts over.
    void Shutdown();

    bool IsHUDReady() const { return m_bHUDReady; }

    // The handler object of the factories' subscriptions; never raised.
    CHUDEventSource* GetEventSink() { return &m_EventSink; }
    void OnDialogShown(CHUDMessage* message);
    void OnDialogHidden(CHUDMessage* message);
    void OnPanelShown(CHUDMessage* message);
    void OnPanelHidden(CHUDMessage* message);
    // The toolkit's activation hook.
    void OnDialogActivated(CHUDDialog* dialog);
    // The toolkit's window-event hook: clicks of every control.
    static void OnGlobalEvent(CHUDWindow* window, int32_t eventId);

private:
    CHUDInterface() = default;

    CHUDEventSource m_EventSink;
    bool m_bHUDReady = false;
};

// False refuses the opening: an active player status blocks the dialog's
// window id (and shows its message).
bool CanOpenDialog(CHUDDialog* dialog);

// The scripted players that drive the windows from the console (the login
// road, the chaos player's hand) stand above them: their layer seats its
// start and stop here at the module's load. The HUD starts them once its
// windows exist, and stops them at its shutdown; StopClientPlayers stops
// them at once (the login screens' unbind). Unset, there are none.
void SetClientPlayers(void (*start)(), void (*stop)());
void StopClientPlayers();

// The module's load: the client shell's GUI hooks (ClientGuiHooks.h) go to
// the GUI root, the dialog hooks and the object banks; the unload clears
// them again.
void InstallClientGuiHooks();
void RemoveClientGuiHooks();
