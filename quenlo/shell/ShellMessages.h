// Engine messages of the client, built field by field in a CMessageRef: the
// requests {6, event id, parameters} and the other server-shell groups (8,
// 18, 23, 100, 260 ...) go to the server shell through the client interface;
// the notifications {7, event id, payload} the client sends itself go through
// the server interface and come back through the client shell's message
// callback. Nothing is built or sent while the engine is not bound.
#pragma once

#include <cstdint>

#include "MessageRef.h"
#include "ltbasedefs.h"

class ILTCSBase;

class CShellMessage {
public:
    // Starts {u32 group}; engine strings are made and freed through
    // 'strings'.
    CShellMessage(uint32_t group, ILTCSBase* strings);
    ~CShellMessage();
    CShellMessage(const CShellMessage&) = delete;
    CShellMessage& operator=(const CShellMessage&) = delete;

    CShellMessage& U32(uint32_t value) { return Bits(value, 32); }
    CShellMessage& Bits(uint32_t value, uint32_t bits);
    CShellMessage& U64(uint64_t value);
    CShellMessage& Float(float value);
    // Three floats (96 bits).
    CShellMessage& Vector(const LTVector& value);
    CShellMessage& Object(HOBJECT object);
    // Raw bytes, the first 'bits' of them (a record carried whole).
    CShellMessage& Data(const void* data, uint32_t bits);
    // A plain text field; null is the empty text.
    CShellMessage& Text(const char* text);
    // An engine string made for the message and freed once it is sent; null
    // is the empty text.
    CShellMessage& TextHandle(const char* text);

    // To the server shell (ILTClient::SendToServer); false when nothing was
    // sent.
    bool ToServer(uint32_t flags = 0);
    // To the client itself (ILTServer::SendToClient, no client).
    bool ToSelf(uint32_t flags);

private:
    static constexpr int kMaxHandles = 8;

    CMessageRef m_Message;
    ILTCSBase* m_pStrings;
    HSTRING m_Handles[kMaxHandles] = {};
    int m_nHandles = 0;
};

// {6, event id, parameters} to the server shell.
class CShellRequest final : public CShellMessage {
public:
    static constexpr uint32_t kGroup = 6;
    explicit CShellRequest(uint32_t eventId);
};

// {7, event id, payload} to the client itself.
class CShellNotify final : public CShellMessage {
public:
    static constexpr uint32_t kGroup = 7;
    explicit CShellNotify(uint32_t eventId);
};
