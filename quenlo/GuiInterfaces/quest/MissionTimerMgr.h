// The countdowns of timed quests: up to three shown at once, the newest in
// the first window. The quest log owns one manager; it adds a countdown when
// a timed quest enters the log and removes it when the quest leaves or
// fails. A countdown that runs out removes itself; logout drops them all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDEventSource.h"

class CHUDRichLabelTimer;
class DlgMissionTimer;
class IMessageReader;

class CMissionTimerMgr : public CHUDEventSource {
public:
    static constexpr int kWindows = 3;

    CMissionTimerMgr();
    ~CMissionTimerMgr() override;
    CMissionTimerMgr(const CMissionTimerMgr&) = delete;
    CMissionTimerMgr& operator=(const CMissionTimerMgr&) = delete;

    // Nothing when the key runs already.
    void AddTimer(int32_t key, const std::string& text, int32_t seconds, bool utf8);
    void RemoveTimer(int32_t key);
    bool HasTimer(int32_t key) const;
    // The countdown's seconds left, -1 without it.
    int32_t GetRemaining(int32_t key) const;
    size_t GetTimerCount() const { return m_Timers.size(); }
    // Null once the screen has deleted the window.
    DlgMissionTimer* GetWindow(int index) const;

private:
    struct Entry {
        int32_t nKey;
        CHUDRichLabelTimer* pTimer;
    };
    void Refresh();
    void Clear();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    // The screen owns the windows; the watches tell whether they are still
    // there (the screen may go first).
    DlgMissionTimer* m_pWindows[kWindows] = {};
    std::unique_ptr<CHUDSourceWatch> m_Watches[kWindows];
    std::vector<Entry> m_Timers;
};
