/*
 * Runs a worker loop that moves messages between two queues and two server connections. Each pass
 * of Run waits on one event per socket and one for the outgoing queue; arriving messages are
 * filtered by id and pushed to the incoming queue, while queued ones are either carried out as
 * connection commands or sent. The m_bOpen flag of a slot decides whether it takes part, and it is
 * a plain bool because the worker's own methods are what read and change it. Connect results and
 * losses travel back through the incoming queue like received messages, so the consumer needs no
 * second channel.
 */
#include "NetSession.h"

#include "LoginMessages.h"
#include "NetWipe.h"
#include "PacketBuffer.h"
#include "WorldMessages.h"
#include "ConsoleLog.h"
#include "ServerClock.h"
#include "MessageQueue.h"

#include <cstdio>

namespace {

// Falls back to the local clock while no server clock object exists, so a heartbeat can be stamped
// at any time.
uint64_t ServerTimeMs()
{
    return g_pServerClock ? g_pServerClock->GetServerTimeMs() : CServerClock::GetLocalTimeMs();
}

} // namespace

// An allow list: a chat message whose id is not entered here is freed by ReceiveAll and counted in
// m_nDroppedChat. For example, 1083 passes and 1084 is dropped.
bool CNetSession::IsChatMessageId(uint16_t id)
{
    // What the chat service sends: the chat login result, chat lines, channel
    // control, bulletins, character information and the clan messages. A
    // received message reaches its spec by its id alone, so these are
    // handled as they would be from the game connection.
    static const uint16_t kIds[] = {180, 1082, 1083, 1087, 1089, 1267, 1268, 1269, 1293, 1298};
    for (uint16_t allowed : kIds)
        if (id == allowed)
            return true;
    return false;
}

// ReceiveAll applies this test to both slots. The worker's own results and loss notices pass
// because PostIncoming pushes them straight into the queue.
bool CNetSession::IsControlMessageId(uint16_t id)
{
    return id == DisconnectCommandPacket::kId || id == OpenConnectCommand::kId || id == OpenConnectResult::kId ||
           id == CltDisconnectIndicatePacket::kId;
}

CNetSession::CNetSession() : m_pOutgoing(new MessageQueue), m_pIncoming(new MessageQueue)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        m_pConnections[slot] = new WeskConnection(slot);
        // Each connection keeps a pointer to this member, so the session must stay at its address
        // for as long as the connections exist.
        m_pConnections[slot]->SetStopFlag(&m_bStopping);
    }
}

CNetSession::~CNetSession()
{
    StopThread();
    for (WeskConnection*& connection : m_pConnections) {
        delete connection;
        connection = nullptr;
    }
    delete m_pOutgoing;
    delete m_pIncoming;
    // DrainOutgoing clears each entry before handling it, so what is left here still belongs to
    // the list.
    for (CPacketBuffer* buffer : m_Draining)
        CPacketBuffer::Free(buffer);
}

void CNetSession::SetHandshakeWait(int waitMs)
{
    for (WeskConnection* connection : m_pConnections)
        connection->SetHandshakeWait(waitMs);
}

void CNetSession::StartThread()
{
    if (m_hThread)
        return;
    // Set before the thread is created, because Run tests it first and would return at once if it
    // were still false. A failed CreateThread takes it back.
    m_bRunning = true;
    m_bStopping = false;
    m_hThread = CreateThread(nullptr, 0, &CNetSession::ThreadMain, this, 0, nullptr);
    if (!m_hThread)
        m_bRunning = false;
}

void CNetSession::StopThread()
{
    if (!m_hThread)
        return;
    // Both flags change before the signal, so a worker woken by it sees them and leaves the loop
    // instead of sleeping out its wait of up to 1000 ms. Calling this on the worker itself would
    // wait forever.
    m_bRunning = false;
    m_bStopping = true;
    m_pOutgoing->Signal();
    // The worker touches the connections and queues that die with the
    // session, so it must have ended before anything is destroyed.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

DWORD CNetSession::ThreadMain(LPVOID parameter)
{
    static_cast<CNetSession*>(parameter)->Run();
    // Called here because it concerns the calling thread: the worker itself has to do it, after
    // Run has finished with its buffers.
    CPacketBuffer::ReleaseThreadCache();
    return 0;
}

void CNetSession::Run()
{
    // The first two indexes equal the slot numbers, which the wake test below relies on. The third
    // event belongs to the queue and is therefore not closed at the end.
    WSAEVENT events[3] = {WSACreateEvent(), WSACreateEvent(), m_pOutgoing->GetEvent()};
    while (m_bRunning.load()) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            AuthClientHandler* handler = m_pConnections[slot]->GetHandler();
            if (!handler || handler->GetSocket() == INVALID_SOCKET)
                continue;
            if (!m_bOpen[slot]) {
                // A lost connection keeps its socket until the slot is opened
                // again; its close must not wake the loop over and over.
                WSAEventSelect(handler->GetSocket(), events[slot], 0);
                continue;
            }
            if (handler->HasPending() && handler->FlushPending() != 0) {
                OnConnectionLost(slot);
                continue;
            }
            // Waiting output also wants to hear when the socket can take more.
            const LONG wanted = FD_READ | FD_CLOSE | (handler->HasPending() ? FD_WRITE : 0);
            // Repeated on each pass since a reopened slot has a new socket and the wanted set
            // follows the pending output. Selecting again also signals the event if data is
            // already waiting, so the reset after ReceiveAll does not lose a late arrival.
            WSAEventSelect(handler->GetSocket(), events[slot], wanted);
        }
        // The timeout also lets the heartbeat be checked on idle connections, which can make it
        // about a second late.
        const DWORD woke = WSAWaitForMultipleEvents(3, events, FALSE, kWaitMs, FALSE);
        if (!m_bRunning.load())
            break;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            // The wait reports only the lowest signalled index. If both sockets are ready it
            // returns slot 0, so slot 1 is found by the zero-timeout test.
            const bool signalled = woke == WSA_WAIT_EVENT_0 + DWORD(slot) ||
                                   WSAWaitForMultipleEvents(1, &events[slot], FALSE, 0, FALSE) == WSA_WAIT_EVENT_0;
            if (!signalled)
                continue;
            AuthClientHandler* handler = m_pConnections[slot]->GetHandler();
            if (m_bOpen[slot] && handler && handler->HasPending() && handler->FlushPending() != 0)
                OnConnectionLost(slot);
            ReceiveAll(slot);
            WSAResetEvent(events[slot]);
        }
        // A socket event hides the queue's event in the same way, hence the second test. The reset
        // comes before draining: a message pushed meanwhile signals again and is handled on the
        // next pass.
        if (woke == WSA_WAIT_EVENT_0 + 2 || !m_pOutgoing->IsEmpty()) {
            WSAResetEvent(events[2]);
            DrainOutgoing();
        }
        if (m_bOpen[0] && m_bHeartbeatArmed && HeartbeatDue())
            SendHeartbeat();
    }
    WSACloseEvent(events[0]);
    WSACloseEvent(events[1]);
}

void CNetSession::SendHeartbeat()
{
    SystemHeartBeat heartbeat(0, 0, CServerClock::GetLocalTimeMs());
    // Overwrites the time in the finished header with server time, while the constructor was given
    // local time.
    StoreLE64(heartbeat.GetBuffer()->GetData() + PACKET_HDR_TIME, ServerTimeMs());
    if (m_pConnections[0]->Send(&heartbeat) == -1)
        OnConnectionLost(0);
    // Counts from now and not from the moment it was due, so a late heartbeat is not followed by a
    // burst to catch up.
    m_HeartbeatTimer.Start(kHeartbeatPeriodMs);
    m_bHeartbeatStarted = true;
}

void CNetSession::ReceiveAll(int slot)
{
    CPacketBuffer* buffer = ReceiveOne(slot);
    while (m_bRunning.load() && buffer) {
        // Replaces the header time of the received message with the local arrival time, so later
        // readers do not see the server's value.
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs());
        const uint16_t id = buffer->GetMessageId();
        // Tested before the chat list, so a control message on the chat connection counts as
        // dropped control and not as dropped chat.
        if (IsControlMessageId(id)) {
            // Connection commands and events are the session's own; a server
            // that sends one must not fake a connect result or a lost
            // connection.
            ++m_nDroppedControl;
            char line[96];
            std::snprintf(line, sizeof(line), "%s connection: control message %u from the server dropped",
                          slot == 0 ? "Game" : "Chat", unsigned(id));
            DebugOutput(line);
            CPacketBuffer::Free(buffer);
        } else if (slot == 1 && !IsChatMessageId(id)) {
            // The chat server has no business sending game messages; one
            // that does must not reach the game's specs.
            ++m_nDroppedChat;
            char line[96];
            std::snprintf(line, sizeof(line), "Chat connection: message %u dropped", unsigned(id));
            DebugOutput(line);
            CPacketBuffer::Free(buffer);
        } else {
            m_pIncoming->Push(buffer);
        }
        buffer = ReceiveOne(slot);
    }
    // Not null when a stop request ended the loop: that buffer was received but neither queued nor
    // dropped yet.
    CPacketBuffer::Free(buffer);
}

CPacketBuffer* CNetSession::ReceiveOne(int slot)
{
    if (slot < 0 || slot >= kSlotCount || !m_bOpen[slot] || !m_pConnections[slot])
        return nullptr;
    CPacketBuffer* buffer = nullptr;
    const int result = m_pConnections[slot]->Receive(&buffer, 0);
    // Only 0 means the connection is gone. Any other result without a buffer just ends the
    // caller's loop and leaves the slot open.
    if (result == 0) {
        m_bOpen[slot] = false;
        if (slot == 0)
            m_bHeartbeatArmed = false;
        OnConnectionLost(slot);
    }
    return buffer;
}

void CNetSession::DrainOutgoing()
{
    m_Draining.clear();
    m_pOutgoing->TakeAll(m_Draining);
    for (size_t i = 0; i < m_Draining.size(); ++i) {
        CPacketBuffer* buffer = m_Draining[i];
        // From here on the handler owns the buffer; clearing the entry keeps the destructor from
        // freeing it a second time.
        m_Draining[i] = nullptr;
        const int slot = buffer->GetSlot();
        switch (buffer->GetMessageId()) {
        case DisconnectCommandPacket::kId:
            if (slot >= 0 && slot < kSlotCount) {
                m_bOpen[slot] = false;
                m_pConnections[slot]->Close();
            }
            CPacketBuffer::Free(buffer);
            break;
        case OpenConnectCommand::kId: HandleOpenConnect(buffer); break;
        default: SendPacket(buffer); break;
        }
    }
    m_Draining.clear();
}

int CNetSession::SendPacket(CPacketBuffer* buffer)
{
    const int slot = buffer->GetSlot();
    if (slot < 0 || slot >= kSlotCount || !m_bOpen[slot]) {
        // An unsent message may hold a password, so its bytes are wiped before the storage is
        // given back.
        WipeBuffer(buffer);
        CPacketBuffer::Free(buffer);
        return 1;
    }
    WeskConnection* connection = m_pConnections[slot];
    if (connection->SendPacket(buffer) == -1) {
        const int32_t state = connection->GetState();
        // Neither state is a loss. An oversized message is given up and the slot stays open; after
        // a partial send Run flushes the rest. Just the remaining failures return 0.
        if (state == AUTH_STATE_TOO_LARGE) {
            DebugOutput("Network: a message too large for one frame was not sent");
        } else if (state != AUTH_STATE_PARTIAL) {
            OnConnectionLost(slot);
            return 0;
        }
    }
    return 1;
}

int CNetSession::ConnectSlot(const char* host, const char* port, int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return 0;
    // An open slot is closed first, and the flag is set again only after Connect succeeds, so a
    // failed reopening leaves the slot closed.
    if (m_bOpen[slot]) {
        m_bOpen[slot] = false;
        m_pConnections[slot]->Close();
    }
    if (m_pConnections[slot]->Connect(host, port, 10) != 0)
        return 0;
    m_bOpen[slot] = true;
    return 1;
}

void CNetSession::HandleOpenConnect(CPacketBuffer* buffer)
{
    const int slot = buffer->GetSlot();
    if (buffer->Remaining() >= PACKET_HEADER_SIZE)
        buffer->Skip(PACKET_HEADER_SIZE);
    const OpenConnectCommand command(buffer);
    const bool connected = ConnectSlot(command.strHost.c_str(), command.strPort.c_str(), slot) == 1;
    // A reconnect does not restart the period: if the last heartbeat went out 2 s earlier, the
    // next follows in about 3 s.
    if (connected && command.nConnectKind == CONNECT_KIND_REGION)
        m_bHeartbeatArmed = true; // the timer keeps its start count
    // Posted on failure too, including a slot out of range, so each open command gets an answer.
    const OpenConnectResult result(slot, command.nConnectKind, connected ? 0 : OpenConnectResult::kFailed);
    PostIncoming(result);
}

void CNetSession::OnConnectionLost(int slot)
{
    // Leaves the socket alone and posts one notice per call, with the state as the reason; callers
    // test m_bOpen first so that a loss is reported once.
    const int32_t state = m_pConnections[slot]->GetState();
    m_bOpen[slot] = false;
    if (slot == 0)
        m_bHeartbeatArmed = false;
    const CltDisconnectIndicatePacket lost(0, uint32_t(slot), uint32_t(state));
    PostIncoming(lost);
}

void CNetSession::PostIncoming(const PacketBase& message)
{
    // The message object keeps its own buffer, so the queue gets a copy. It is positioned behind
    // the header, where readers of received messages start.
    CPacketBuffer* copy = message.GetBuffer()->Clone();
    if (!copy)
        return;
    copy->Rewind();
    copy->Skip(PACKET_HEADER_SIZE);
    m_pIncoming->Push(copy);
}
