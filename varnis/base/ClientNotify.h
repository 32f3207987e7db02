// Engine messages to the client module, built field by field and sent to
// every client. A notification, {u32 7, u32 event id, payload}, is what the
// client shell raises on its event bus; every notification of the module
// (the specs, the dispatcher, the system messages, the console commands) is
// built by CClientNotify. The server shell's other groups to the client (the
// world name, the view range, the forwarded status change) go through
// CClientMessage.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

class IMessageReader;
class IMessageWriter;

class CClientMessage {
public:
    // Starts {u32 group}. Nothing is built or sent while the engine is not
    // bound or cannot make a message.
    explicit CClientMessage(uint32_t group);
    ~CClientMessage();
    CClientMessage(const CClientMessage&) = delete;
    CClientMessage& operator=(const CClientMessage&) = delete;

    CClientMessage& U32(uint32_t value) { return Bits(value, 32); }
    CClientMessage& Bits(uint32_t value, uint32_t bits);
    CClientMessage& U64(uint64_t value);
    CClientMessage& Data(const void* data, uint32_t bits);
    // Three floats (96 bits) and four (128 bits), little-endian.
    CClientMessage& Vector(const LTVector& value);
    CClientMessage& Rotation(const LTRotation& value);
    CClientMessage& Object(HOBJECT object);
    // A plain text field; null is the empty text.
    CClientMessage& Text(const char* text);
    // An engine string made for the message and freed once it is sent.
    CClientMessage& TextHandle(const char* text);
    // To every client.
    void Send(uint32_t flags = MESSAGE_GUARANTEED);

    // Sends a received engine message on to every client unchanged, from
    // its first bit.
    static void Forward(IMessageReader* message, uint32_t flags = MESSAGE_GUARANTEED);

private:
    static constexpr int kMaxHandles = 8;

    IMessageWriter* m_pWriter = nullptr;
    void* m_Handles[kMaxHandles] = {};
    int m_nHandles = 0;
};

// {u32 7, u32 event id, payload}.
class CClientNotify final : public CClientMessage {
public:
    static constexpr uint32_t kGroup = 7;

    explicit CClientNotify(uint32_t eventId) : CClientMessage(kGroup) { U32(eventId); }
};
