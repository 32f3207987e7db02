/*
 * Keeps effects in fixed slots and evicts by age, which counts the Add calls since an effect came
 * in, not time. Effects never change slots, so a caller may walk them by index and remove as it
 * goes. The list ends its effects through CSpecialFXMgr::ReleaseEffect.
 */
#include "SpecialFXList.h"

#include <new>

#include "SpecialFXMgr.h"

bool CSpecialFXList::Init(uint32_t capacity)
{
    if (m_pEffects)
        return false;
    if (capacity >= kMaxCapacity)
        capacity = kMaxCapacity;
    m_pEffects = new (std::nothrow) CSpecialFX*[capacity]();
    m_pAges = new (std::nothrow) uint32_t[capacity]();
    if (!m_pEffects || !m_pAges) {
        delete[] m_pEffects;
        delete[] m_pAges;
        m_pEffects = nullptr;
        m_pAges = nullptr;
        return false;
    }
    m_nCapacity = capacity;
    m_nCount = 0;
    return true;
}

// Three slots filled in order have the ages 2, 1, 0; a fourth Add makes them 3, 2, 1 and takes
// slot 0. The loop goes on after placing so that every other effect ages.
bool CSpecialFXList::Add(CSpecialFX* effect)
{
    if (!m_pEffects || !m_pAges || m_nCapacity == 0)
        return false;
    bool placed = false;
    for (uint32_t i = 0; i < m_nCapacity; ++i) {
        if (!m_pEffects[i]) {
            if (!placed) {
                m_pEffects[i] = effect;
                m_pAges[i] = 0;
                placed = true;
            }
        } else {
            ++m_pAges[i];
        }
    }
    if (placed) {
        ++m_nCount;
        return true;
    }
    uint32_t oldest = 0;
    for (uint32_t i = 1; i < m_nCapacity; ++i)
        if (m_pAges[i] > m_pAges[oldest])
            oldest = i;
    // The new effect takes the slot before the old one is released, and m_nCount stays the same.
    CSpecialFX* evicted = m_pEffects[oldest];
    m_pEffects[oldest] = effect;
    m_pAges[oldest] = 0;
    CSpecialFXMgr::ReleaseEffect(evicted);
    return true;
}

bool CSpecialFXList::Remove(CSpecialFX* effect)
{
    if (!m_pEffects || !effect)
        return false;
    for (uint32_t i = 0; i < m_nCapacity; ++i)
        if (m_pEffects[i] == effect) {
            // Emptied before the release, so the list holds no pointer to a destroyed effect.
            m_pEffects[i] = nullptr;
            m_pAges[i] = 0;
            --m_nCount;
            CSpecialFXMgr::ReleaseEffect(effect);
            return true;
        }
    return false;
}

void CSpecialFXList::ReleaseAll()
{
    for (uint32_t i = 0; i < m_nCapacity; ++i)
        if (CSpecialFX* effect = m_pEffects[i]) {
            m_pEffects[i] = nullptr;
            m_pAges[i] = 0;
            CSpecialFXMgr::ReleaseEffect(effect);
        }
    m_nCount = 0;
}

void CSpecialFXList::Destroy()
{
    if (m_pEffects)
        ReleaseAll();
    delete[] m_pEffects;
    delete[] m_pAges;
    m_pEffects = nullptr;
    m_pAges = nullptr;
    m_nCapacity = 0;
}
