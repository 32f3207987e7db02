// The client's four screens with dialogs. Each builds its whole set of
// windows once, at start-up (CreateDialogs, called by the GUI root's
// InitHUD); the windows then live until the program ends.
#pragma once

#include <vector>

#include "HUDScreen.h"

class ScreenLogin : public CHUDScreen {
public:
    ScreenLogin();
    ~ScreenLogin() override;
    // The login window the console variable "PellixLogin" chooses, then the
    // other login windows; stops at the first that fails (0).
    int CreateDialogs() override;
};

class CPnlShrink;

class ScreenWorld : public CHUDScreen {
public:
    ScreenWorld();
    // Destroys the companion objects made by CreateDialogs.
    ~ScreenWorld() override;
    // The companion objects, then the 135 world windows; a window that fails
    // is logged and skipped. Always 1.
    int CreateDialogs() override;
    // A top window dragged by its caption: its side panel follows it.
    void OnNotify(CHUDScreenMessage* message) override;
    // A hidden dialog shrinks toward its "ShrinkToCtrl" control.
    void OnDialogShow(CHUDWindow* window, int shown) override;
    // A frame of the window flies to the control its "ShrinkToCtrl" path
    // names; nothing without the property or a visible control.
    void StartShrinkToCtrl(CHUDWindow* window);

    // The flying frames in the topmost layer, in creation order; each keeps
    // the window it last flew from. Reused: a hidden one is free.
    std::vector<CPnlShrink*> m_ShrinkPanels;
};

class ScreenBigMap : public CHUDScreen {
public:
    ScreenBigMap();
    ~ScreenBigMap() override;
    int CreateDialogs() override;
};

class ScreenLoading : public CHUDScreen {
public:
    ScreenLoading();
    ~ScreenLoading() override;
    int CreateDialogs() override;
};
