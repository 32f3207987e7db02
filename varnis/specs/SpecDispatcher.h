// The one switchboard between the specs and everything outside them: client
// requests by event id, received messages by message id, outgoing messages
// on the game (slot 0) and chat (slot 1) connections, and notifications to
// the client module. It owns the network session and so the worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class CDataObject;
class CNetSession;
class IMessageReader;
class PacketBase;

class CSpecDispatcher {
public:
    static constexpr int kMaxPumpPerCall = 200;
    enum : uint32_t { kStateClosed = 0, kStateConnecting = 1, kStateOpen = 2 };
    enum : int { kSlotGame = 0, kSlotChat = 1 };

    CSpecDispatcher();
    ~CSpecDispatcher();
    CSpecDispatcher(const CSpecDispatcher&) = delete;
    CSpecDispatcher& operator=(const CSpecDispatcher&) = delete;

    // --- registration: the first registration of a key stays -------------
    void RegisterRequestHandler(uint32_t eventId, CDataObject* spec);
    void RegisterPacketHandler(uint32_t messageId, uint32_t eventId, CDataObject* spec);
    // Registered under the event id INLMSG_LAST + the message id, which
    // tells the pump to hand the spec the message id instead.
    void RegisterRawPacketHandler(uint32_t messageId, CDataObject* spec);

    // --- requests ------------------------------------------------------------
    // The registered spec's answer; 0 when none serves the event. The reader
    // may be null for a parameterless request run by module code.
    int HandleRequest(uint32_t eventId, IMessageReader* reader);

    // --- received messages -----------------------------------------------------
    void Update() { PumpPackets(); }
    // At most 200 messages per call; none while the game status is 11.
    void PumpPackets();

    // --- sending ------------------------------------------------------------------
    // Queues a copy of the message's buffer for the slot; the caller keeps
    // its message. Answers 1.
    int QueueSend(PacketBase& message, int slot);
    // 0 (nothing queued) unless the game connection is open; stamps the
    // message with the estimated server time first.
    int SendToGame(PacketBase& message);
    // 0 (nothing queued) unless the chat connection is open.
    int SendToChat(PacketBase& message);
    int IsGameOpen() const { return m_State[kSlotGame] == kStateOpen ? 1 : 0; }
    int IsChatOpen() const { return m_State[kSlotChat] == kStateOpen ? 1 : 0; }
    uint32_t GetConnectState(int slot) const { return (slot == 0 || slot == 1) ? m_State[slot] : kStateClosed; }

    // --- connections ------------------------------------------------------------
    // Kind 2 is the chat connection (slot 1); the others use slot 0.
    int Connect(const char* host, const char* port, uint32_t kind);
    void DisconnectGame();
    void DisconnectChat();
    void Shutdown();

    // The notification {u32 7, u32 event id} to every client.
    static void NotifyClient(uint32_t eventId);

    CNetSession* GetSession() const { return m_pSession; }
    // While held, Connect leaves a stopped worker stopped (tests that read
    // the outgoing queue themselves).
    void HoldWorker(bool hold) { m_bHoldWorker = hold; }
    // Drops every route to the spec (its destructor calls this).
    void Forget(CDataObject* spec);

private:
    struct PacketEntry {
        uint32_t m_MessageId;
        uint32_t m_EventId;
        CDataObject* m_pSpec;
    };
    struct RequestEntry {
        uint32_t m_EventId;
        CDataObject* m_pSpec;
    };

    void CreateSession();

    std::unordered_map<uint32_t, PacketEntry> m_Packets;
    std::unordered_map<uint32_t, RequestEntry> m_Requests;
    CNetSession* m_pSession = nullptr;
    uint32_t m_State[2] = {kStateClosed, kStateClosed};
    bool m_bHoldWorker = false;
};

// The dispatcher, made on first use; the module's unload destroys it.
CSpecDispatcher* GetSpecDispatcher();
void DestroySpecDispatcher();
// Drops the spec's routes when a dispatcher exists.
void ForgetDataObjectRoutes(CDataObject* spec);

// A request's text parameter, read as an engine string and released at once;
// empty for a null reader or an empty text.
std::string ReadRequestText(IMessageReader* reader);
// A request's parameter of up to 32 bits; 0 without a reader.
uint32_t ReadRequestU32(IMessageReader* reader, uint32_t bits = 32);
