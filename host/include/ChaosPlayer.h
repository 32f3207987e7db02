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
// crash, frames run for long without progress, or a main thread that
// stopped) prints the seed and the number of the event, with the events
// before it.
#pragma once

#include <chrono>
#include <cstdint>

#include "LoginRoad.h"

class CKyvEngine;
class CKyvHost;

struct ChaosOptions {
    uint64_t nSeed = 0;
    uint64_t nEvents = 0;
    uint16_t nControlPort = 0; // the protocol peer's control listener
    // A hang is measured by progress, not by the time a loaded machine
    // takes: this many frames run without an event played or a step
    // towards the world (a loop that runs frames for ever) is one.
    uint64_t nHangFrames = 1000000;
    // A main thread that stops altogether (no event, no step and no frame)
    // for this long (real time) is one too.
    uint32_t nStallSeconds = 600;
    // Prints every event as it is played.
    bool bVerbose = false;
};

// The watchdog's rule for a main thread that stopped: neither the progress
// (events played, steps towards the world) nor the frames run moved for the
// limit. A slow machine still runs frames: it is never taken for a stop.
class CChaosStallWatch {
public:
    using Clock = std::chrono::steady_clock;
    CChaosStallWatch(std::chrono::seconds limit, Clock::time_point now) : m_Limit(limit), m_Since(now) {}
    // Called now and then with the counts; true once they stood still for
    // the limit.
    bool Stalled(uint64_t progress, uint64_t frames, Clock::time_point now)
    {
        if (progress != m_nProgress || frames != m_nFrames) {
            m_nProgress = progress;
            m_nFrames = frames;
            m_Since = now;
            return false;
        }
        return now - m_Since > m_Limit;
    }

private:
    std::chrono::seconds m_Limit;
    Clock::time_point m_Since;
    uint64_t m_nProgress = 0;
    uint64_t m_nFrames = 0;
};

// Walks the road into the world and plays the events; 0 when all were
// played, 1 when the road or the peer failed first.
int RunChaos(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& road, const ChaosOptions& options);
