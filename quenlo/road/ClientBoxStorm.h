// The box storm: the world road walked with every box it opens played many
// times before the road answers it. A box is a modal box or window (its own
// loop runs the frames while it waits) or a message box on the screen.
//
// Each pass brings the box again (the road taken back to the step that
// opened it, and the protocol peer's expectations with it), delivers one
// disturbance while the box waits, then answers it with one of its buttons:
// the road's own answer (the button that confirms, pressed as the road
// presses it) or each other button. The disturbances, each in its own pass:
//
//   none                  the box answered as it stands
//   bag resize            the server changes the bag's size (and back)
//   equipment resize      the same for the equipment
//   refresh               the server sends the list or record the box is
//                         about again, as it is
//   erase                 the server takes that record away (and brings it
//                         back after the pass)
//   opener hidden         the window that asked is hidden
//   opener destroyed      the window that asked is destroyed (and made
//                         anew after the pass)
//   second box            another box opens over it (the server's play-time
//                         notice) and is answered first; after the box
//                         when the box, opened and shown, takes the mouse
//                         before it
//   logout, kick          the world's exit: the server confirms a logout,
//                         or kicks the player out (the way back in follows);
//                         sampled: played at the boxes whose row asks for
//                         it (the repair's price, the friend's name and the
//                         system menu twice), where the road after the box
//                         needs nothing the client alone kept from earlier
//                         steps, which no way back brings
//
// The peer (kyvpeer --control, through the host's "BoxStormPeer" command)
// checks the requests: until the player confirms, and after an answer that
// confirms nothing (any button but the confirming one, a box cancelled from
// outside, an opener gone, a record erased), the peer holds, failing any
// request the road expects next; a pass the player confirmed must send the
// road's request, with its fields, which the peer takes quietly (no answer,
// so the client's state stays for the next pass). A box that does not block
// and stays when its opener is hidden asks its whole question still: its
// confirming button is a yes then, whose request may go out.
//
// The way back after the world's exit: the login again (the game
// connection's heartbeat is not awaited), the server's side of the road up to
// the scene sent again at once (its boxes answered with the button that asks
// nothing; a window it brings back that holds the whole input, one the
// player had closed, is closed first), then what the client alone kept as
// the road first brought the player to the box: the target, his walk, the
// chat channel he picked, and the world screen's windows, shown or hidden,
// where they stood, one before the other. The target is let go before the
// world's exit (which lets it go and tells the server), so that the held
// peer sees only what the box's caller sends as the world goes.
//
// A pass's settle waits twice: for the answer's requests, and, when putting
// back what the disturbance took sent or showed something, for what that
// brings. A pass that stands still (neither its state nor the road's step
// moves) for longer than a road's step may wait fails the storm, naming the
// box that shows; the host fails it too when neither a pass nor a step of the
// road comes for many frames.
//
// Lines: "box storm: <box>: <pass>: <what came of it>" for each pass,
// "box storm: failed: <why>" ending the road, and at the end
// "box storm: N distinct boxes reached, M passes". With the console variable
// "BoxStormBoxes" set to N, only the first N boxes are played; the road
// answers the rest its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HUDGeometry.h"
#include "ltbasedefs.h"

class CClientWorldRoad;
class CHUDSourceWatch;
class CHUDWindow;
struct BoxStormRow;

class CClientBoxStorm {
public:
    CClientBoxStorm();
    ~CClientBoxStorm();
    CClientBoxStorm(const CClientBoxStorm&) = delete;
    CClientBoxStorm& operator=(const CClientBoxStorm&) = delete;

    // Before a step of the road acts: the peer marks the place, so that the
    // road can come back to it.
    void OnStepStart(CClientWorldRoad& road);
    // One tick of the player, before the road's: true while the storm holds
    // the road (the road's step does not act then).
    bool Tick(CClientWorldRoad& road);
    // The closing line, at the road's end; false (with a failure line) when
    // a box the road opened has no row in the storm's table.
    bool Report();

    enum class EDisturbance : uint8_t {
        None,
        BagResize,
        EquipmentResize,
        Refresh,
        Erase,
        OpenerHidden,
        OpenerDestroyed,
        SecondBox,
        Logout,
        Kick,
    };

private:
    enum class EState : uint8_t {
        Watch,       // no box played: the road walks
        Disturb,     // the pass's disturbance delivered; its effect awaited
        RoadAnswers, // the road's step answers the box its own way
        Settle,      // the box answered: its requests reach the peer
        Reach,       // the road walks back to the box
        Return,      // after the world's exit: the way back into the world
    };
    struct SPass {
        EDisturbance eDisturbance = EDisturbance::None;
        std::string strButton; // empty: the road's own answer
    };
    struct SBox {
        std::string strKey;    // "<step number> <step window>: <step action>: <box window>"
        std::string strBoxName;
        size_t nStep = 0;      // the step the box came in
        const BoxStormRow* pRow = nullptr;
        std::vector<SPass> passes;
        size_t nPass = 0;
        size_t nHoldUntilStep = 0; // the road's answer may take the road this far
    };

    bool Fail(CClientWorldRoad& road, const std::string& why);
    std::string KeyOf(CClientWorldRoad& road, CHUDWindow* box) const;
    void Begin(CClientWorldRoad& road, CHUDWindow* box);
    bool StartPass(CClientWorldRoad& road, CHUDWindow* box);
    bool Disturb(CClientWorldRoad& road);
    bool Answer(CClientWorldRoad& road);
    bool Settle(CClientWorldRoad& road);
    bool Restore(CClientWorldRoad& road);
    bool Peer(CClientWorldRoad& road, const std::string& command);
    bool PeerLines(CClientWorldRoad& road, const char* commands);
    bool BoxUp() const;
    int32_t SettleTicks() const;
    static bool IsExit(const SPass& pass);
    static bool InWorld();
    // The boxes to play, from the console variable "BoxStormBoxes" (0:
    // every one the road opens).
    static uint32_t BoxLimit();
    size_t SceneStep(const SPass& pass) const;
    bool GoBack(CClientWorldRoad& road, const SPass& pass);
    bool Replay(CClientWorldRoad& road);
    void RestoreWindows();
    bool Confirms(const SPass& pass) const;
    void Note(const std::string& what);
    CHUDWindow* Opener() const;
    std::string Describe() const;

    EState m_eState = EState::Watch;
    SBox m_Box;
    CHUDWindow* m_pBox = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pBoxWatch;
    int32_t m_nWait = 0;
    int32_t m_nSecondBox = 0; // the second box: 1 asked for, 2 answered, 3 to close after the answer
    int32_t m_nPrelude = 0;   // ticks before the disturbance comes (what goes first takes effect)
    bool m_bTargetLetGo = false; // the target let go before the world's exit
    bool m_bRoadAnswered = false; // the pass's answer was the road's own
    bool m_bHoldLater = false;    // the hold begins after the disturbance
    bool m_bRestored = false;     // the disturbance was put back (the settle's second half)
    bool m_bClosedAgain = false;  // the box stayed after the pass's answer: another button pressed
    bool m_bRestoreActed = false; // putting it back sent or showed something (the second half waits)
    bool m_bLeaving = false;      // the world's exit sent; the player still in the world
    std::set<std::string> m_Shown; // the world screen's windows shown at the box
    // The same, back to front, with their places.
    std::vector<std::pair<std::string, HUD_POSITION>> m_ShownOrder;
    uint64_t m_nTarget = 0;        // the target chosen at the box
    // The player was walking somewhere at the box (a click on a map sets
    // him out; he walks on until something stops him), and where to.
    bool m_bWalking = false;
    LTVector m_WalkTo;
    bool m_bWalkedAgain = false; // the way back set him out again
    // The chat input's channel at the box (the player's pick; a new entry
    // into the world starts on another) and whether it stood open.
    uint32_t m_nChatChannel = 0;
    bool m_bChatCollapsed = true;
    bool m_bOpenerShown = false;  // the opener showed as the pass began
    HUD_POSITION m_OpenerPlace;   // and stood there
    uint32_t m_nOriginalSlots = 0; // the resized container's size before
    // The box last handed to the road: played, it waits for the road's
    // answer, perhaps over several steps.
    CHUDWindow* m_pReleased = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pReleasedWatch;
    std::set<std::string> m_Done;
    std::vector<std::string> m_Unlisted; // boxes without a row of the table
    size_t m_nPasses = 0;
    // The watchdog: ticks the pass stood still at this place.
    int32_t m_nStuck = 0;
    size_t m_nStuckPlace = 0;
    size_t m_nStuckPasses = 0;
    std::string m_strOutcome;
};
