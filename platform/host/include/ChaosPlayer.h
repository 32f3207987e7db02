// The chaos player of the host's --chaos mode. Once the login road has
// taken the client into the world, it plays a number of events drawn from
// one seed: server messages of the catalogue with random and extreme field
// values (through the protocol peer's control listener), sequences of
// messages and player actions that matter together (an item added and
// removed again, goods sold out while their buy dialog is open, a character
// leaving while targeted, a team dissolved while its menu is open, a
// talisman record arriving during the synthesis question), clicks, drags,
// wheels and typing over whatever windows are shown (the client's hand,
// "ChaosHand"), keys and hotkeys that open and close windows through their
// openers (the client shell's key and command entries), answers to boxes,
// jumps of the clock, and the way out of the world and back in, in the
// middle of whatever is open. Modal boxes run the same events inside them.
//
// Every server message is followed by a fence (a heartbeat answer with a
// time of its own): the next event waits until the client has handled it,
// and the platform clock moves only by the drawn steps, so a seed replays
// the same events in the same order. A failure (a sanitizer's report, a
// crash, or no progress for a while) prints the seed and the number of the
// event, with the events before it.
#pragma once

#include <cstdint>

#include "LoginRoad.h"

class CKyvEngine;
class CKyvHost;

struct ChaosOptions {
    uint64_t nSeed = 0;
    uint64_t nEvents = 0;
    uint16_t nControlPort = 0; // the protocol peer's control listener
    // No event played and no step towards the world for this long (real
    // time) counts as a hang.
    uint32_t nHangSeconds = 120;
    // Prints every event as it is played.
    bool bVerbose = false;
};

// Walks the road into the world and plays the events; 0 when all were
// played, 1 when the road or the peer failed first.
int RunChaos(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& road, const ChaosOptions& options);
