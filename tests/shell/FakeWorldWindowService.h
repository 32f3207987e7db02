// The world screen's framework windows as the shell tests see them: what the
// shell asked of them, and the answers a test sets.
#pragma once

#include <cstdint>
#include <vector>

#include "WorldWindowService.h"

namespace shelltest {

class CFakeWorldWindowService final : public IWorldWindowService {
public:
    CFakeWorldWindowService() { SetWorldWindowService(this); }
    ~CFakeWorldWindowService() override
    {
        if (GetWorldWindowService() == this)
            SetWorldWindowService(nullptr);
    }

    void ShowSystemMenu() override { ++m_nSystemMenuShows; }
    bool RequestQuit(bool toDesktop) override
    {
        m_Quits.push_back(toDesktop);
        return m_bHoldClose;
    }
    bool IsCastingBarVisible() override { return m_bCasting; }
    void CancelCast() override { ++m_nCancels; }
    void SetHintPlayer(uint64_t id) override { m_HintPlayers.push_back(id); }

    int m_nSystemMenuShows = 0;
    std::vector<bool> m_Quits;
    bool m_bHoldClose = true;
    bool m_bCasting = false;
    int m_nCancels = 0;
    std::vector<uint64_t> m_HintPlayers;
};

} // namespace shelltest
