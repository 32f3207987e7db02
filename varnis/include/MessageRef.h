// The holder of one engine message while it is built and sent. Both modules
// compile MessageRef.cpp: each makes its messages through its own common
// interface, the global below, which each module defines and binds.
#pragma once

#include <cstdint>

#include "iltmessage.h"

class ILTCommon;

extern ILTCommon* g_pLTCommon;

// Keeps one reference to an engine message (a writer or a reader) while it
// is built and sent.
class CMessageRef {
public:
    CMessageRef() = default;
    ~CMessageRef();
    CMessageRef(const CMessageRef&) = delete;
    CMessageRef& operator=(const CMessageRef&) = delete;

    // A new writer from the common interface; the holder stays empty when
    // none can be made.
    void Create();
    // The writer's reader, with a reference taken, into 'read' (emptied
    // first); empty when this holds no writer.
    void GetRead(CMessageRef& read) const;
    // Releases the held message; answers the release's result, 0 when empty.
    uint32_t Release();

    bool IsEmpty() const { return !m_pWriter && !m_pReader; }
    IMessageWriter* Writer() const { return m_pWriter; }
    IMessageReader* Reader() const { return m_pReader; }

private:
    IMessageWriter* m_pWriter = nullptr;
    IMessageReader* m_pReader = nullptr;
};
