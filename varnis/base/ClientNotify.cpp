// Engine messages to the client module.
#include "ClientNotify.h"

#include "EngineInterfaces.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltserver.h"

#include <cstring>

namespace {

// Builds one engine message field by field and sends it to every client. The constructor makes the
// writer and puts the group first; the field methods append in the order they are called and
// return the message, so calls can be chained; Send makes a reader from what was written and hands
// that to the server. If no writer could be made, m_pWriter stays null and the field methods and
// Send quietly do nothing. Forward stands apart and passes on a message that was already received.
void StoreFloats(uint8_t* bytes, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        // Shifting takes the lowest byte first whatever the host's byte order: 1.0f has the bits
        // 0x3F800000 and is stored as 00 00 80 3F.
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(bits >> (8 * b));
    }
}

} // namespace

CClientMessage::CClientMessage(uint32_t group)
{
    if (!g_pLTServer || !g_pLTCommon)
        return;
    if (g_pLTCommon->CreateMessage(&m_pWriter) != LT_OK || !m_pWriter) {
        // Later calls test only this pointer, so a failed creation must leave it null.
        m_pWriter = nullptr;
        return;
    }
    // The reference taken here is the one the destructor releases.
    m_pWriter->AddRef();
    m_pWriter->WriteBits(group, 32);
}

CClientMessage::~CClientMessage()
{
    for (int i = 0; i < m_nHandles; ++i)
        g_pLTServer->FreeString(static_cast<HSTRING>(m_Handles[i]));
    if (m_pWriter)
        m_pWriter->Release();
}

CClientMessage& CClientMessage::Bits(uint32_t value, uint32_t bits)
{
    if (m_pWriter)
        m_pWriter->WriteBits(value, bits);
    return *this;
}

CClientMessage& CClientMessage::U64(uint64_t value)
{
    if (m_pWriter)
        m_pWriter->WriteBits64(value, 64);
    return *this;
}

CClientMessage& CClientMessage::Data(const void* data, uint32_t bits)
{
    if (m_pWriter)
        m_pWriter->WriteData(data, bits);
    return *this;
}

CClientMessage& CClientMessage::Vector(const LTVector& value)
{
    const float parts[3] = {value.x, value.y, value.z};
    uint8_t bytes[12];
    StoreFloats(bytes, parts, 3);
    return Data(bytes, 96);
}

CClientMessage& CClientMessage::Rotation(const LTRotation& value)
{
    uint8_t bytes[16];
    StoreFloats(bytes, value.m_Quat, 4);
    return Data(bytes, 128);
}

CClientMessage& CClientMessage::Object(HOBJECT object)
{
    if (m_pWriter)
        m_pWriter->WriteObject(object);
    return *this;
}

CClientMessage& CClientMessage::Text(const char* text)
{
    if (m_pWriter)
        m_pWriter->WriteString(text ? text : "");
    return *this;
}

CClientMessage& CClientMessage::TextHandle(const char* text)
{
    if (!m_pWriter)
        return *this;
    HSTRING handle = g_pLTServer->CreateString(text ? text : "");
    m_pWriter->WriteStringHandle(handle);
    // The handles live until the message has gone; past the room for them a
    // handle is freed at once, as the engine takes the text when it is written.
    if (handle && m_nHandles < kMaxHandles)
        m_Handles[m_nHandles++] = handle;
    else if (handle)
        g_pLTServer->FreeString(handle);
    return *this;
}

void CClientMessage::Send(uint32_t flags)
{
    if (!m_pWriter)
        return;
    IMessageReader* reader = m_pWriter->CreateReader();
    if (reader) {
        reader->AddRef();
        g_pLTServer->SendToClient(reader, nullptr, flags);
        reader->Release();
    }
}

void CClientMessage::Forward(IMessageReader* message, uint32_t flags)
{
    if (!message || !g_pLTServer)
        return;
    // The caller may already have read fields from the message. Rewinding also moves the caller's
    // own read position.
    message->SeekTo(0);
    g_pLTServer->SendToClient(message, nullptr, flags);
}
