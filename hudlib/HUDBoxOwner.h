// CHUDBoxOwner: the owner check of a caller of a blocking box. A box runs
// game frames and server messages while it waits: the window or row that
// asked may be hidden or destroyed, and the world left, before the box
// returns. The caller makes one on the stack before the box, naming itself
// (the window or row that asked), and asks it once the box returns, before
// it touches a member, this, or anything it found before the box:
//
//     CHUDBoxOwner owner(this);
//     const int32_t answer = CHUDMessageBox::Show(...);
//     if (!owner.Shown() || answer != kHUDMessageBoxOK)
//         return;
//
// Nothing is allocated; the owner's watch list clears it when the owner goes.
#pragma once

#include "HUDEventSource.h"

class CHUDScreen;
class CHUDWindow;

class CHUDBoxOwner {
public:
    explicit CHUDBoxOwner(CHUDWindow* owner);
    CHUDBoxOwner(const CHUDBoxOwner&) = delete;
    CHUDBoxOwner& operator=(const CHUDBoxOwner&) = delete;

    // The owner was not destroyed meanwhile (for a caller that only tidies
    // up its own state after the box).
    bool Exists() const { return m_Watch.Alive(); }
    // It exists, it and every window above it are shown, and the screen
    // that was active when the box was asked for still is (the world was
    // not left meanwhile).
    bool Shown() const;

private:
    CHUDWindow* m_pOwner;
    CHUDScreen* m_pScreen;
    CHUDSourceWatch m_Watch;
};
