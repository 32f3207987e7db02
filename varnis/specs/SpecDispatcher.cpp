// The spec dispatcher.
#include "SpecDispatcher.h"

#include "ClientNotify.h"
#include "DataObject.h"
#include "GameStatusManage.h"
#include "InlMsg.h"
#include "MessageQueue.h"
#include "EngineInterfaces.h"
#include "ServerClock.h"
#include "iltmessage.h"
#include "iltserver.h"
#include "LoginMessages.h"
#include "NetSession.h"
#include "NetWipe.h"
#include "PacketBuffer.h"

namespace {

// Null until GetSpecDispatcher is first called and again after DestroySpecDispatcher. Code that
// must not bring a dispatcher to life tests this pointer directly, as ForgetDataObjectRoutes does.
CSpecDispatcher* g_pSpecDispatcher = nullptr;

void StampServerTime(CPacketBuffer* buffer)
{
    // A buffer too short to hold a packet header is left unchanged, since the time is stored
    // straight into the header's bytes.
    if (!buffer || buffer->GetLength() < PACKET_HEADER_SIZE)
        return;
    const uint64_t now = g_pServerClock ? g_pServerClock->GetServerTimeMs() : CServerClock::GetLocalTimeMs();
    StoreLE64(buffer->GetData() + PACKET_HDR_TIME, now);
}

} // namespace

CSpecDispatcher* GetSpecDispatcher()
{
    if (!g_pSpecDispatcher)
        g_pSpecDispatcher = new CSpecDispatcher();
    return g_pSpecDispatcher;
}

void DestroySpecDispatcher()
{
    delete g_pSpecDispatcher;
    // Cleared only after the destructor has run Shutdown, so a call to GetSpecDispatcher made
    // during the shutdown still finds this object and does not make a second one.
    g_pSpecDispatcher = nullptr;
}

// A spec that goes away takes its routes with it, so that nothing is ever
// delivered to a freed spec (and a spec set made again can register anew).
void ForgetDataObjectRoutes(CDataObject* spec)
{
    if (g_pSpecDispatcher)
        g_pSpecDispatcher->Forget(spec);
}

CSpecDispatcher::CSpecDispatcher()
{
    CreateSession();
}

CSpecDispatcher::~CSpecDispatcher()
{
    Shutdown();
}

void CSpecDispatcher::CreateSession()
{
    m_pSession = new CNetSession();
    m_pSession->StartThread();
}

void CSpecDispatcher::RegisterRequestHandler(uint32_t eventId, CDataObject* spec)
{
    // try_emplace leaves an existing entry alone, so another spec can take over the event only
    // after Forget has removed the first one's route.
    m_Requests.try_emplace(eventId, RequestEntry{eventId, spec});
}

void CSpecDispatcher::RegisterPacketHandler(uint32_t messageId, uint32_t eventId, CDataObject* spec)
{
    m_Packets.try_emplace(messageId, PacketEntry{messageId, eventId, spec});
}

void CSpecDispatcher::RegisterRawPacketHandler(uint32_t messageId, CDataObject* spec)
{
    RegisterPacketHandler(messageId, messageId + INLMSG_LAST, spec);
}

void CSpecDispatcher::Forget(CDataObject* spec)
{
    // The maps are keyed by id, not by spec, and one spec may hold many ids, so both are searched
    // by value.
    std::erase_if(m_Requests, [spec](const auto& entry) { return entry.second.m_pSpec == spec; });
    std::erase_if(m_Packets, [spec](const auto& entry) { return entry.second.m_pSpec == spec; });
}

int CSpecDispatcher::HandleRequest(uint32_t eventId, IMessageReader* reader)
{
    auto it = m_Requests.find(eventId);
    // Event id 0 is never served, even if something was registered under it.
    if (it == m_Requests.end() || it->second.m_EventId == 0 || !it->second.m_pSpec)
        return 0;
    return it->second.m_pSpec->OnRequest(eventId, reader);
}

void CSpecDispatcher::PumpPackets()
{
    MessageQueue* incoming = m_pSession ? m_pSession->GetIncomingQueue() : nullptr;
    if (!incoming || incoming->IsEmpty())
        return;
    // The cap keeps a long queue from holding up the caller; what is left waits for the next call.
    // The game status is tested again before each message, so a handler that starts a world load
    // stops the pump right after itself.
    for (int taken = 0; taken < kMaxPumpPerCall; ++taken) {
        // While a world loads, messages wait: the world's objects are not
        // there yet to take them.
        if (g_pGameStatusSpec && g_pGameStatusSpec->GetStatus() == CGameStatusManage::kStatusLoadingWorld)
            return;
        CPacketBuffer* buffer = incoming->Pop();
        if (!buffer)
            return;
        const uint16_t messageId = buffer->GetMessageId();
        // The slot is marked open before the message is routed, so the spec that handles the
        // result can already send on that connection.
        if (messageId == OpenConnectResult::kId) {
            const int slot = buffer->GetSlot();
            if (slot == kSlotGame || slot == kSlotChat)
                m_State[slot] = kStateOpen;
        }
        // A handler that answers nonzero keeps the buffer. On 0, or when no spec is registered, it
        // still belongs to the pump and is freed below.
        int kept = 0;
        auto it = m_Packets.find(messageId);
        if (it != m_Packets.end() && it->second.m_MessageId != 0 && it->second.m_pSpec) {
            const PacketEntry& entry = it->second;
            // Raw routes are told apart by their event id alone. Message 5 is registered under
            // INLMSG_LAST + 5, and the subtraction gives the spec 5 again.
            if (entry.m_EventId > INLMSG_LAST)
                kept = entry.m_pSpec->OnRawPacket(entry.m_EventId - INLMSG_LAST, buffer);
            else
                kept = entry.m_pSpec->OnPacket(entry.m_EventId, buffer);
        }
        if (!kept)
            CPacketBuffer::Free(buffer);
    }
}

int CSpecDispatcher::QueueSend(PacketBase& message, int slot)
{
    CPacketBuffer* source = message.GetBuffer();
    MessageQueue* outgoing = m_pSession ? m_pSession->GetOutgoingQueue() : nullptr;
    CPacketBuffer* copy = source ? source->Clone() : nullptr;
    if (!copy || !outgoing) {
        // Nothing was queued, so nothing may be reported as sent.
        if (copy)
            CPacketBuffer::Free(copy);
        return 0;
    }
    // The caller's message carries the time; the copy goes as it was built.
    StampServerTime(source);
    copy->SetSlot(slot);
    copy->Rewind();
    // From here on the copy belongs to the queue and must not be touched. It is pushed before the
    // signal so that a woken reader finds it there.
    outgoing->Push(copy);
    outgoing->Signal();
    return 1;
}

int CSpecDispatcher::SendToGame(PacketBase& message)
{
    if (m_State[kSlotGame] != kStateOpen)
        return 0;
    // QueueSend clones the buffer before it stamps the source, so the time must be written here
    // for the queued copy to carry it.
    StampServerTime(message.GetBuffer());
    return QueueSend(message, kSlotGame);
}

int CSpecDispatcher::SendToChat(PacketBase& message)
{
    if (m_State[kSlotChat] != kStateOpen)
        return 0;
    return QueueSend(message, kSlotChat);
}

int CSpecDispatcher::Connect(const char* host, const char* port, uint32_t kind)
{
    // Shutdown deletes the session, so a later Connect has to build a new one; an existing session
    // only has its stopped worker restarted.
    if (!m_pSession)
        CreateSession();
    else if (!m_pSession->IsRunning() && !m_bHoldWorker)
        m_pSession->StartThread();
    const int slot = kind == CONNECT_KIND_CHAT ? kSlotChat : kSlotGame;
    OpenConnectCommand command(slot, host ? host : "", port ? port : "", kind);
    // The command goes straight to QueueSend because SendToGame and SendToChat refuse until the
    // slot is open. The state stays at connecting until PumpPackets meets an OpenConnectResult for
    // the slot.
    QueueSend(command, slot);
    m_State[slot] = kStateConnecting;
    return 1;
}

void CSpecDispatcher::DisconnectChat()
{
    if (m_State[kSlotChat] != kStateOpen)
        return;
    DisconnectCommandPacket command(kSlotChat);
    QueueSend(command, kSlotChat);
    m_State[kSlotChat] = kStateClosed;
}

void CSpecDispatcher::DisconnectGame()
{
    if (m_State[kSlotGame] != kStateOpen)
        return;
    DisconnectCommandPacket command(kSlotGame);
    QueueSend(command, kSlotGame);
    // Closed before the notifications and the release below, so a spec that tries to send
    // meanwhile gets 0, and a repeated call returns at the top without notifying twice.
    m_State[kSlotGame] = kStateClosed;
    DisconnectChat();
    if (g_pGameStatusSpec && g_pGameStatusSpec->IsPlaying()) {
        NotifyClient(INLMSG_S2C_PLAYER_LOGOUT);
        ReleaseAllDataObjects();
    }
    NotifyClient(INLMSG_S2C_ACCOUNT_LOGOUT);
}

void CSpecDispatcher::Shutdown()
{
    DisconnectGame();
    // DisconnectGame closes the chat too, but only when the game connection was open; this call
    // covers a chat that is open alone.
    DisconnectChat();
    if (m_pSession) {
        m_pSession->StopThread();
        delete m_pSession;
        m_pSession = nullptr;
    }
    m_Packets.clear();
    m_Requests.clear();
}

void CSpecDispatcher::NotifyClient(uint32_t eventId)
{
    CClientNotify(eventId).Send();
}

std::string ReadRequestText(IMessageReader* reader)
{
    if (!reader || !g_pLTServer)
        return {};
    HSTRING handle = reader->ReadStringHandle();
    if (!handle)
        return {};
    const char* data = g_pLTServer->GetStringData(handle);
    // Copied before the wipe, which would otherwise destroy the answer. The copy's size is the
    // length up to the terminator, so the wipe covers just the text.
    std::string text = data ? data : "";
    // The text may be a password (the connect request's): the engine's copy
    // is wiped before it goes back.
    if (data)
        WipeBytes(const_cast<char*>(data), text.size());
    g_pLTServer->FreeString(handle);
    return text;
}

uint32_t ReadRequestU32(IMessageReader* reader, uint32_t bits)
{
    return reader ? reader->ReadBits(bits) : 0;
}
