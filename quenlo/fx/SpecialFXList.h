// The effects of one special-effect type: a fixed array of slots with the
// age of each; a full list gives the slot of its oldest effect to the new
// one.
#pragma once

#include <cstdint>

class CSpecialFX;

class CSpecialFXList {
public:
    static constexpr uint32_t kMaxCapacity = 500;

    CSpecialFXList() = default;
    ~CSpecialFXList() { Destroy(); }
    CSpecialFXList(const CSpecialFXList&) = delete;
    CSpecialFXList& operator=(const CSpecialFXList&) = delete;

    // False when already built or when the arrays cannot be had; above 499
    // the capacity becomes 500.
    bool Init(uint32_t capacity);
    // False without arrays or capacity; a full list releases its oldest
    // effect and puts the new one in that slot.
    bool Add(CSpecialFX* effect);
    // Releases the effect through the manager; false when it is not here.
    bool Remove(CSpecialFX* effect);
    // Releases every effect and frees the arrays.
    void Destroy();
    // Releases every effect; the arrays stay.
    void ReleaseAll();

    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetCount() const { return m_nCount; }
    CSpecialFX* GetAt(uint32_t slot) const { return slot < m_nCapacity ? m_pEffects[slot] : nullptr; }

private:
    CSpecialFX** m_pEffects = nullptr;
    uint32_t* m_pAges = nullptr;
    uint32_t m_nCapacity = 0;
    uint32_t m_nCount = 0;
};
