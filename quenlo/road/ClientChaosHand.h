// The chaos player's hand: "ChaosHand <action> <a> <b> <c> <d>" on the
// console acts once, as a player's mouse and keyboard would, on whatever the
// active screen shows. The numbers are the host's random draws (any
// non-negative 31-bit values); the same draws on the same windows act the
// same way. Actions:
//
//   click, rclick, dclick   a button press on a visible control (a picks it,
//                           b and c the point inside it, per mille)
//   press, release          the left button down on a control, or up at
//                           a point (b, c per mille of the screen): a drag
//                           starts with press and a move, and ends with
//                           release, possibly many actions later
//   move                    the mouse to a point on a control
//   wheel                   the wheel over a control (b the amount)
//   type                    a characters of a kind (b) into the focus
//   box                     presses a button (a) of the newest box on the
//                           screen, modal or not
//   logout, enter           the way out of the world (the logout request),
//                           and from the character selection back in (the
//                           character c of the list, Enter World)
//   tologin                 back to the login screen, as after a lost game
//                           connection
//
// Nothing is printed: the host tells what it did. The hand goes through the
// client's own mouse handlers (the HUD first, then the world), as the
// window hook does.
#pragma once

#include <cstdint>
#include <vector>

class CHUDButton;
class CHUDWindow;

// The newest box on the active screen: the top of the modal stack first,
// then any message box shown; null when none shows.
CHUDWindow* FindNewestBox();
// The enabled buttons of a box that a player sees, depth first.
std::vector<CHUDButton*> FindBoxButtons(CHUDWindow* box);

class CClientChaosHand {
public:
    // Made with the HUD, beside the login road.
    static void Create();
    static void Destroy();

    void Act(const char* action, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

private:
    CClientChaosHand();
    ~CClientChaosHand();
    CClientChaosHand(const CClientChaosHand&) = delete;
    CClientChaosHand& operator=(const CClientChaosHand&) = delete;
};
