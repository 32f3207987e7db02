// The client's engine messages.
#include "ShellMessages.h"

#include <cstring>

#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltserver.h"

// The group is written at once, so it precedes every field added later. 'strings' is kept for the
// destructor and must outlive the message.
CShellMessage::CShellMessage(uint32_t group, ILTCSBase* strings) : m_pStrings(strings)
{
    m_Message.Create();
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteBits(group, 32);
}

CShellMessage::~CShellMessage()
{
    // The message goes first, as it may still refer to the strings freed after it.
    m_Message.Release();
    for (int i = 0; i < m_nHandles; ++i)
        if (m_pStrings)
            m_pStrings->FreeString(m_Handles[i]);
}

CShellMessage& CShellMessage::Bits(uint32_t value, uint32_t bits)
{
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteBits(value, bits);
    return *this;
}

CShellMessage& CShellMessage::U64(uint64_t value)
{
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteBits64(value, 64);
    return *this;
}

// Sends the float's bit pattern, not a converted number: 1.0f goes out as 0x3F800000.
CShellMessage& CShellMessage::Float(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

CShellMessage& CShellMessage::Vector(const LTVector& value)
{
    return Float(value.x).Float(value.y).Float(value.z);
}

CShellMessage& CShellMessage::Object(HOBJECT object)
{
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteObject(object);
    return *this;
}

CShellMessage& CShellMessage::Data(const void* data, uint32_t bits)
{
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteData(data, bits);
    return *this;
}

CShellMessage& CShellMessage::Text(const char* text)
{
    if (IMessageWriter* writer = m_Message.Writer())
        writer->WriteString(text ? text : "");
    return *this;
}

// The field is written even when no string could be made or all eight places are taken; it then
// holds a null handle, so the fields after it keep their positions.
CShellMessage& CShellMessage::TextHandle(const char* text)
{
    IMessageWriter* writer = m_Message.Writer();
    if (!writer)
        return *this;
    HSTRING handle = nullptr;
    if (m_pStrings && m_nHandles < kMaxHandles) {
        handle = m_pStrings->CreateString(text ? text : "");
        // Only strings that were made are noted, and the destructor frees exactly these.
        if (handle)
            m_Handles[m_nHandles++] = handle;
    }
    writer->WriteStringHandle(handle);
    return *this;
}

// True only when the engine answers LT_OK; without a client interface or a writer nothing is
// attempted.
bool CShellMessage::ToServer(uint32_t flags)
{
    if (!g_pLTClient || !m_Message.Writer())
        return false;
    CMessageRef read;
    m_Message.GetRead(read);
    return read.Reader() && g_pLTClient->SendToServer(read.Reader(), flags) == LT_OK;
}

bool CShellMessage::ToSelf(uint32_t flags)
{
    if (!g_pILTServer || !m_Message.Writer())
        return false;
    CMessageRef read;
    m_Message.GetRead(read);
    return read.Reader() && g_pILTServer->SendToClient(read.Reader(), nullptr, flags) == LT_OK;
}

// The base has written the group by now, so event id 40 gives {6, 40} and the caller's parameters
// follow.
CShellRequest::CShellRequest(uint32_t eventId) : CShellMessage(kGroup, g_pLTClient)
{
    U32(eventId);
}

// Strings are made through the server interface, the same one ToSelf sends with.
CShellNotify::CShellNotify(uint32_t eventId) : CShellMessage(kGroup, g_pILTServer)
{
    U32(eventId);
}
