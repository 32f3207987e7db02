// The mouse cursors of the game: 32 cursor states per cursor group, loaded
// from the data tables' cursor records, shown on the game window. Main thread
// only.
#pragma once

#include <cstdint>

#include "kyvwin.h"

class CCursorMgr {
public:
    static constexpr int kCursorCount = 33; // index 0 is never filled

    // Made on first use, which loads the cursors of group 0.
    static CCursorMgr* GetInstance();
    // Deletes the manager; the next GetInstance makes a new one. Loaded
    // cursors are not destroyed.
    static void Destroy();

    // Loads the group's cursors; false (keeping the previous ones) while the
    // data tables are not loaded.
    bool LoadCursors(uint32_t group);
    // Nothing when the index is current, its cursor is missing or the
    // manager is locked.
    void SetCursor(int32_t index);
    void SetDefaultCursor();
    void ShowCursor(bool show);
    bool IsShown() const { return m_bShown; }
    void Lock() { m_bLocked = true; }
    // Re-applies the cursor that was current and shows it again.
    void Unlock();

    int32_t GetCurrent() const { return m_nCurrent; }
    HCURSOR GetCursorHandle(int32_t index) const
    {
        return index >= 0 && index < kCursorCount ? m_Cursors[index] : nullptr;
    }

private:
    CCursorMgr() = default;
    void Apply(HCURSOR cursor);

    HCURSOR m_Cursors[kCursorCount] = {};
    int32_t m_nCurrent = 0;
    HCURSOR m_hDefault = nullptr;
    uint32_t m_nGroup = 0;
    bool m_bLocked = false;
    int m_nShowCount = 0;
    bool m_bShown = true;
};
