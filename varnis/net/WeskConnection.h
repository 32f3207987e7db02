// One TCP connection to the game or the chat server: name resolution, the
// socket, the opening handshake in which the server picks the frame cipher
// and compression, and the framing of messages both ways. Used only by the
// network session's worker thread.
#pragma once

#include "NetFrame.h"
#include "kyvsock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CPacketBuffer;
class PacketBase;
class iCryptTool;
struct PacketBlock;

// States of a connection (the result of its last operation); any other value
// is a WinSock error or, after a send, the handler's state.
enum : int32_t {
    WESK_STATE_CLOSED = 0,
    WESK_STATE_NO_HANDLER_CREATED = 2,
    WESK_STATE_HANDSHAKE_FAILED = 4,
    WESK_STATE_NO_HANDLER = 6,
    WESK_STATE_NO_FRAME = 7,
    WESK_STATE_LOST = 8,
    WESK_STATE_UNRESOLVED = 10,
};

// States of a socket handler; any other value is the WinSock error of a
// failed send.
enum : int32_t {
    AUTH_STATE_INITIAL = 0,
    AUTH_STATE_FRAME = 1,
    AUTH_STATE_BAD_FRAME = 4,
    AUTH_STATE_CANNOT_SEND = 5,
    AUTH_STATE_PEER_CLOSED = 6,
    AUTH_STATE_PARTIAL = 7,
    AUTH_STATE_EMPTY = 9,
    // A message whose frame would not fit the 16-bit length word: refused
    // before anything was enciphered, so the connection stays usable.
    AUTH_STATE_TOO_LARGE = 12,
};

class AuthClientHandler {
public:
    static constexpr int32_t kReceiveCapacity = 131072;
    // Each handshake read waits at most this long, and the handshake as a
    // whole takes no longer either: a server that drips its key byte by
    // byte cannot hold the connection's owner.
    static constexpr int kHandshakeWaitMs = 15000;
    // How often a wait looks at its owner's stop flag.
    static constexpr int kStopPollMs = 20;
    // Frames that the socket could not take yet wait here; a server that
    // stops reading for longer than this much output loses the connection.
    static constexpr size_t kMaxPendingBytes = 4u << 20;

    explicit AuthClientHandler(int32_t slot = 0);
    virtual ~AuthClientHandler();
    AuthClientHandler(const AuthClientHandler&) = delete;
    AuthClientHandler& operator=(const AuthClientHandler&) = delete;

    // address and port in network byte order; a blocking connect.
    virtual int Connect(uint32_t address, uint16_t port);
    // One received message, or null with the state telling why.
    virtual CPacketBuffer* ReceivePacket(int waitMs);
    virtual void OnOpened() {}
    virtual void OnClosing() {}

    // 0, or -1 when the server's handshake did not arrive whole in time
    // (or the owner stopped it).
    int Handshake();
    // Frames, enciphers and sends the block's bytes from its read offset on.
    // What the socket cannot take now is kept and sent first when it can.
    // The frame length, or -1.
    int SendFrame(PacketBlock* block);
    // SendFrame, then the buffer is wiped and freed.
    int SendPacket(CPacketBuffer* buffer);
    // SendFrame of the message's buffer, which the message keeps.
    int SendMessage(PacketBase* message);
    // Sends what is waiting: 0 (all or part of it went, or the socket would
    // block), -1 on a socket error (the state holds it).
    int FlushPending();
    bool HasPending() const { return m_nPendingHead < m_Pending.size(); }

    int ReadExact(uint8_t* bytes, int n, int waitMs);
    int ReceiveSome(uint8_t* bytes, int n, int waitMs);

    bool IsConnected() const { return m_bConnected; }
    const std::string& GetErrorText() const { return m_strError; }
    int32_t GetState() const { return m_nState; }
    SOCKET GetSocket() const { return m_Socket; }
    bool IsCompressed() const { return m_bCompressed; }
    int32_t GetCipherType() const { return m_nCipherType; }
    void SetHandshakeWait(int waitMs) { m_nHandshakeWaitMs = waitMs; }
    // While the flag is set, every wait gives up at once.
    void SetStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }

private:
    // Up to waitMs, never past the handshake's deadline or a stop.
    bool WaitReadable(int waitMs);
    // Until a connect under way ends, or a stop; true when it connected.
    bool WaitConnected();
    int HandshakeSteps();
    // The handshake's bytes hold the cipher key: wiped once the key is taken.
    void WipeHandshake();
    void QueuePending(const uint8_t* bytes, size_t n);

    int32_t m_nSlot;
    bool m_bConnected = false;
    PacketBlock* m_pReceive = nullptr;
    std::vector<uint8_t> m_Handshake; // the server's handshake while it is read
    int32_t m_nCipherType = 0;
    bool m_bCompressed = false;
    iCryptTool* m_pCryptTool = nullptr;
    int32_t m_nState = AUTH_STATE_INITIAL;
    std::string m_strError;
    SOCKET m_Socket = INVALID_SOCKET;
    int m_nHandshakeWaitMs = kHandshakeWaitMs;
    const std::atomic<bool>* m_pStop = nullptr;
    bool m_bDeadline = false;
    std::chrono::steady_clock::time_point m_Deadline;
    NetFrame::FrameBytes m_Frame;   // the frame being sent, kept between sends
    std::vector<uint8_t> m_Pending; // bytes the socket has not taken yet
    size_t m_nPendingHead = 0;
};

class IWeskConnection {
public:
    virtual ~IWeskConnection() = default;
    virtual int ConnectAddress(uint32_t address, uint16_t port, int handshake) = 0;
    virtual int Connect(const char* host, const char* port, int handshake) = 0;
    virtual void Close() = 0;
    virtual int Send(PacketBase* message) = 0;
    virtual int Receive(CPacketBuffer** out, int waitMs) = 0;
    virtual int32_t GetState() const { return 0; }
};

class WeskConnection : public IWeskConnection {
public:
    // Received buffers carry the slot (0 game, 1 chat) of this connection.
    explicit WeskConnection(int32_t slot = 0);
    ~WeskConnection() override;

    // address and port in host byte order.
    int ConnectAddress(uint32_t address, uint16_t port, int handshake) override;
    int Connect(const char* host, const char* port, int handshake) override;
    void Close() override;
    int Send(PacketBase* message) override;
    int Receive(CPacketBuffer** out, int waitMs) override;
    int32_t GetState() const override { return m_nState; }

    int SendPacket(CPacketBuffer* buffer);
    SOCKET GetSocket();
    std::string GetErrorText() const;
    AuthClientHandler* GetHandler() const { return m_pHandler; }
    void SetHandshakeWait(int waitMs) { m_nHandshakeWaitMs = waitMs; }
    // Handed to every handler this connection makes.
    void SetStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }

private:
    int Open(int handshake);

    int32_t m_nSlot;
    AuthClientHandler* m_pHandler = nullptr;
    uint32_t m_nAddress = 0; // network byte order
    uint16_t m_nPort = 0;    // network byte order
    int32_t m_nState = WESK_STATE_CLOSED;
    int m_nHandshakeWaitMs = AuthClientHandler::kHandshakeWaitMs;
    const std::atomic<bool>* m_pStop = nullptr;
};
