// A property window service for the shell's tests: the window the 'C' key
// toggles, and an automatic battle that only keeps its state and the spells
// handed to it.
#pragma once

#include <cstdint>
#include <vector>

#include "PropertyWindowService.h"

namespace shelltest {

class CFakePropertyWindowService final : public IPropertyWindowService {
public:
    CHUDWindow* GetPropertyWindow() override { return m_pWindow; }
    bool IsAutoFighting() override { return m_bAutoFighting; }
    void SetAutoFight(bool on) override { m_bAutoFighting = on; }
    void CastDuringAutoFight(int32_t spell) override { m_Casts.push_back(spell); }

    CHUDWindow* m_pWindow = nullptr;
    bool m_bAutoFighting = false;
    std::vector<int32_t> m_Casts;
};

} // namespace shelltest
