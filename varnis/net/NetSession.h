// The one owner of the module's two server connections (slot 0 game, slot 1
// chat), the outgoing and incoming message queues and the network worker
// thread. The main thread never touches a socket: it queues messages and
// connection commands and takes received messages; the worker moves frames,
// opens and closes connections on command, reports results and losses as
// messages of their own, and keeps the game connection alive.
#pragma once

#include "KyvTime.h"
#include "WeskConnection.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CPacketBuffer;
class MessageQueue;
class PacketBase;

class CNetSession {
public:
    static constexpr int kSlotCount = 2;
    static constexpr int32_t kHeartbeatPeriodMs = 5000;
    static constexpr DWORD kWaitMs = 1000;

    CNetSession();
    ~CNetSession();
    CNetSession(const CNetSession&) = delete;
    CNetSession& operator=(const CNetSession&) = delete;

    void StartThread();
    // Stops the worker and waits until it has ended.
    void StopThread();
    bool IsRunning() const { return m_bRunning.load(); }

    MessageQueue* GetOutgoingQueue() const { return m_pOutgoing; }
    MessageQueue* GetIncomingQueue() const { return m_pIncoming; }

    // Worker thread: (re)opens a slot's connection. 1 on success.
    int ConnectSlot(const char* host, const char* port, int slot);
    // Before the worker starts: how long each handshake read may wait.
    void SetHandshakeWait(int waitMs);

    // Received chat-connection messages that were not chat-service messages.
    uint32_t GetDroppedChatCount() const { return m_nDroppedChat.load(); }
    // Control messages a server sent (and that were dropped), on either
    // connection.
    uint32_t GetDroppedControlCount() const { return m_nDroppedControl.load(); }
    // Whether the chat connection may deliver this message id.
    static bool IsChatMessageId(uint16_t id);
    // The connection commands and events that travel only between the
    // dispatcher and the worker, never on a socket.
    static bool IsControlMessageId(uint16_t id);

private:
    static DWORD ThreadMain(LPVOID parameter);
    void Run();
    void ReceiveAll(int slot);
    CPacketBuffer* ReceiveOne(int slot);
    void DrainOutgoing();
    int SendPacket(CPacketBuffer* buffer);
    void HandleOpenConnect(CPacketBuffer* buffer);
    void OnConnectionLost(int slot);
    void PostIncoming(const PacketBase& message);
    bool HeartbeatDue() const { return !m_bHeartbeatStarted || m_HeartbeatTimer.GetRemaining() <= 0; }
    void SendHeartbeat();

    bool m_bOpen[kSlotCount] = {false, false};
    WeskConnection* m_pConnections[kSlotCount];
    HANDLE m_hThread = nullptr;
    std::atomic<bool> m_bRunning{false};
    // Set while StopThread waits: it breaks off a handshake in progress.
    std::atomic<bool> m_bStopping{false};
    MessageQueue* m_pOutgoing;
    MessageQueue* m_pIncoming;
    bool m_bHeartbeatArmed = false;
    // Not started until the first heartbeat, so the first one after the game
    // connection opens goes out on the next loop pass.
    CCountdownTimer m_HeartbeatTimer;
    bool m_bHeartbeatStarted = false;
    std::vector<CPacketBuffer*> m_Draining;
    std::atomic<uint32_t> m_nDroppedChat{0};
    std::atomic<uint32_t> m_nDroppedControl{0};
};
