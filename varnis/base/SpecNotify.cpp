// Notification building and request text reading for the specs.
#include "SpecNotify.h"

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltserver.h"

namespace {
// Builds a notice field by field, sends it to the clients, and reads the parameters of requests.
// The constructor opens the message with its group and event id, the chained calls append fields
// in call order, and Send makes a reader from the writer and hands it to the server interface.
// Without a writer the appending calls and Send do nothing.
constexpr uint32_t kNotifyGroup = 7;
}

CSpecNotify::CSpecNotify(uint32_t eventId)
{
    if (!g_pLTServer || !g_pLTCommon)
        return;
    if (g_pLTCommon->CreateMessage(&m_pWriter) != LT_OK || !m_pWriter) {
        // A failed call may leave something in the pointer; null turns the later calls and the
        // destructor's release into no-ops.
        m_pWriter = nullptr;
        return;
    }
    m_pWriter->AddRef();
    m_pWriter->WriteBits(kNotifyGroup, 32);
    m_pWriter->WriteBits(eventId, 32);
}

CSpecNotify::~CSpecNotify()
{
    // Handles exist only if the constructor found g_pLTServer, so it is not tested again; the
    // interface must still be bound when the notice is destroyed.
    for (int i = 0; i < m_nHandles; ++i)
        g_pLTServer->FreeString(static_cast<HSTRING>(m_Handles[i]));
    if (m_pWriter)
        m_pWriter->Release();
}

CSpecNotify& CSpecNotify::Bits(uint32_t value, uint32_t bits)
{
    if (m_pWriter)
        m_pWriter->WriteBits(value, bits);
    return *this;
}

CSpecNotify& CSpecNotify::U64(uint64_t value)
{
    if (m_pWriter)
        m_pWriter->WriteBits64(value, 64);
    return *this;
}

CSpecNotify& CSpecNotify::Data(const void* data, uint32_t bits)
{
    if (m_pWriter)
        m_pWriter->WriteData(data, bits);
    return *this;
}

CSpecNotify& CSpecNotify::Text(const char* text)
{
    // A null text still writes an empty field, so the fields after it keep their place.
    if (m_pWriter)
        m_pWriter->WriteString(text ? text : "");
    return *this;
}

CSpecNotify& CSpecNotify::TextHandle(const char* text)
{
    if (!m_pWriter)
        return *this;
    HSTRING handle = g_pLTServer->CreateString(text ? text : "");
    m_pWriter->WriteStringHandle(handle);
    if (handle && m_nHandles < int(sizeof(m_Handles) / sizeof(m_Handles[0])))
        m_Handles[m_nHandles++] = handle;
    else if (handle)
        g_pLTServer->FreeString(handle);
    return *this;
}

void CSpecNotify::Send(uint32_t flags)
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

std::string ReadRequestText(IMessageReader* reader)
{
    if (!reader || !g_pLTServer)
        return {};
    HSTRING handle = reader->ReadStringHandle();
    if (!handle)
        return {};
    const char* data = g_pLTServer->GetStringData(handle);
    // Copied before FreeString, because the characters belong to the handle.
    std::string text = data ? data : "";
    g_pLTServer->FreeString(handle);
    return text;
}

uint32_t ReadRequestU32(IMessageReader* reader, uint32_t bits)
{
    return reader ? reader->ReadBits(bits) : 0;
}

void SpecConsolePrint(const char* text)
{
    // The text goes in as an argument, so a percent sign in it is printed as it stands.
    if (g_pLTServer)
        g_pLTServer->PrintToConsole("%s", text);
}
