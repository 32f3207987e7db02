// The engine's side of an object reference: every reference to one object
// sits in a ring that the engine walks when the object goes away.
#pragma once

#include "ltbasedefs.h"

class LTObjRefLink {
public:
    LTObjRefLink() : m_pNext(this), m_pPrev(this) {}
    virtual ~LTObjRefLink() = default;
    // The engine's notice that the referenced object went away: the
    // reference unlinks itself and empties.
    virtual void OnObjectRemoved() = 0;

    LTObjRefLink(const LTObjRefLink&) = delete;
    LTObjRefLink& operator=(const LTObjRefLink&) = delete;

    bool IsLinked() const { return m_pNext != this; }
    // Joins the ring after 'anchor'.
    void LinkAfter(LTObjRefLink* anchor)
    {
        Unlink();
        m_pNext = anchor->m_pNext;
        m_pPrev = anchor;
        anchor->m_pNext->m_pPrev = this;
        anchor->m_pNext = this;
    }
    // Leaves the ring; the neighbours are joined.
    void Unlink()
    {
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
        m_pNext = this;
        m_pPrev = this;
    }

    LTObjRefLink* m_pNext;
    LTObjRefLink* m_pPrev;
};
