/*
 * Runs a TCP connection that carries length-prefixed frames. WeskConnection finds the address,
 * makes a new AuthClientHandler for each open and turns its results into state codes; the handler
 * owns the socket, the cipher tool and the receive block. A message to send is encoded into
 * m_Frame, and what the socket does not take waits in m_Pending. Received bytes gather in
 * m_pReceive, from which one message is decoded per call. The handshake, when asked for, comes
 * before the first frame, because it sets the compression and cipher that both directions use.
 */
#include "WeskConnection.h"

#include "CryptTool.h"
#include "NetFrame.h"
#include "NetWipe.h"
#include "PacketBase.h"
#include "PacketBuffer.h"
#include "kyvcrt.h"

#include <cstring>

namespace {

// Errors that mean "not now" rather than a broken connection; the send paths keep their bytes and
// try again later.
bool IsWouldBlock(int error)
{
    return error == WSAEINTR || error == WSAEWOULDBLOCK || error == WSAEINPROGRESS || error == WSAEALREADY;
}

std::string DroppedText(int error, int result)
{
    return "-----: connection droped errno = " + std::to_string(error) + ", result = " + std::to_string(result) + "\n";
}

} // namespace

// ---- AuthClientHandler ----------------------------------------------------------------

AuthClientHandler::AuthClientHandler(int32_t slot) : m_nSlot(slot) {}

AuthClientHandler::~AuthClientHandler()
{
    if (m_Socket != INVALID_SOCKET)
        closesocket(m_Socket);
    DeleteCryptTool(m_pCryptTool);
    WipeHandshake();
    // Unsent or just-sent frames may hold a password in the clear.
    WipeBytes(m_Pending.data(), m_Pending.size());
    WipeBytes(m_Frame.data(), m_Frame.size());
    // Wiped before it is freed, because the pool keeps the block for another user.
    WipeBlock(m_pReceive);
    CPacketBuffer::FreeBlock(m_pReceive);
}

// Takes address and port in network byte order. On -1 the reason is in WSAGetLastError, and the
// socket stays open until the destructor closes it. Needs a fresh handler, since m_Socket is
// overwritten without being closed.
int AuthClientHandler::Connect(uint32_t address, uint16_t port)
{
    m_Socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_Socket == INVALID_SOCKET)
        return -1;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = port;
    // The connect runs without blocking, so that a stop ends the wait for a
    // server that drops the attempt at once instead of after the system's
    // time-out.
    u_long nonBlocking = 1;
    if (ioctlsocket(m_Socket, FIONBIO, &nonBlocking) != 0)
        return -1;
    if (connect(m_Socket, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
        // WSAEWOULDBLOCK is the usual answer of a non-blocking connect: the attempt is under way
        // and WaitConnected sees how it ends.
        if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitConnected())
            return -1;
    }
    u_long blocking = 0;
    if (ioctlsocket(m_Socket, FIONBIO, &blocking) != 0)
        return -1;
    // Small frames leave at once instead of being held back to be joined with later ones. The
    // result is not checked, as the connection works without the option too.
    const int one = 1;
    setsockopt(m_Socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
    m_bConnected = true;
    return 0;
}

// Has no time limit of its own: it ends when the connect succeeds or fails, when select fails or
// when the stop flag is set. The stop and refusal paths set an error themselves, because Open
// reports whatever WSAGetLastError gives.
bool AuthClientHandler::WaitConnected()
{
    for (;;) {
        if (m_pStop && m_pStop->load()) {
            WSASetLastError(WSAEINTR);
            return false;
        }
        fd_set writeSet;
        fd_set failedSet;
        FD_ZERO(&writeSet);
        FD_ZERO(&failedSet);
        FD_SET(m_Socket, &writeSet);
        FD_SET(m_Socket, &failedSet);
        timeval timeout{};
        // Only the microseconds are filled in, so kStopPollMs has to stay below 1000.
        timeout.tv_usec = kStopPollMs * 1000;
        const int ready = select(0, nullptr, &writeSet, &failedSet, &timeout);
        if (ready < 0)
            return false;
        // Winsock reports a failed connect in the exception set and not in the write set, so both
        // are watched. Any failure seen here is passed on as WSAECONNREFUSED.
        if (FD_ISSET(m_Socket, &failedSet)) {
            WSASetLastError(WSAECONNREFUSED);
            return false;
        }
        if (FD_ISSET(m_Socket, &writeSet))
            return true;
    }
}

// Waits in slices of at most kStopPollMs, so that a stop is noticed soon. False means time-out,
// stop or a failed select alike. While a handshake runs, its deadline cuts the wait short. A wait
// of 0 still polls the socket once.
bool AuthClientHandler::WaitReadable(int waitMs)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    if (m_bDeadline && m_Deadline < until)
        until = m_Deadline;
    for (;;) {
        if (m_pStop && m_pStop->load())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        const int slice = int(left <= 0 ? 0 : left < kStopPollMs ? left : kStopPollMs);
        fd_set readSet;
        FD_ZERO(&readSet);
        FD_SET(m_Socket, &readSet);
        timeval timeout{};
        timeout.tv_sec = slice / 1000;
        timeout.tv_usec = (slice % 1000) * 1000;
        const int ready = select(0, &readSet, nullptr, nullptr, &timeout);
        if (ready > 0 && FD_ISSET(m_Socket, &readSet))
            return true;
        // When the slice covered all that was left, the time is up. Otherwise the rest is worked
        // out anew from the clock, so late wake-ups do not add up.
        if (ready < 0 || left <= slice)
            return false;
    }
}

// Returns n when all bytes came, fewer when the peer closed or recv failed, and -1 when a wait
// gave up, even if some bytes had arrived by then. The wait starts anew for each piece, so only
// the deadline bounds the whole read.
int AuthClientHandler::ReadExact(uint8_t* bytes, int n, int waitMs)
{
    int got = 0;
    while (got < n) {
        if (!WaitReadable(waitMs))
            return -1;
        const int r = recv(m_Socket, reinterpret_cast<char*>(bytes) + got, n - got, 0);
        if (r <= 0)
            break;
        got += r;
    }
    return got;
}

int AuthClientHandler::ReceiveSome(uint8_t* bytes, int n, int waitMs)
{
    if (waitMs != 0 && !WaitReadable(waitMs))
        return -1;
    return recv(m_Socket, reinterpret_cast<char*>(bytes), n, 0);
}

// One deadline covers all the reads of the handshake; without it a server sending single bytes
// could stretch the wait with each one. It is switched off afterwards so that later receives use
// their own wait.
int AuthClientHandler::Handshake()
{
    m_bDeadline = true;
    m_Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nHandshakeWaitMs);
    const int result = HandshakeSteps();
    m_bDeadline = false;
    return result;
}

int AuthClientHandler::HandshakeSteps()
{
    WSASetLastError(0);
    m_Handshake.assign(2, 0);
    uint8_t head = 0;
    if (ReadExact(&head, 1, m_nHandshakeWaitMs) < 1) {
        m_bConnected = false;
        return -1;
    }
    m_Handshake[0] = head;
    // The top bit is the compression flag and the low seven the cipher type: 0x83 means
    // compressed, type 3.
    m_bCompressed = (head & 0x80) != 0;
    m_nCipherType = head & 0x7F;
    uint8_t keyLength = 0;
    const int r = ReadExact(&keyLength, 1, m_nHandshakeWaitMs);
    if (r == 0 || r == -1) {
        m_bConnected = false;
        return -1;
    }
    m_Handshake[1] = keyLength;
    // A partial key is accepted; the missing bytes stay zero.
    m_Handshake.resize(2 + size_t(keyLength), 0);
    if (keyLength > 0 && ReadExact(m_Handshake.data() + 2, keyLength, m_nHandshakeWaitMs) < 1) {
        WipeHandshake();
        return -1;
    }
    DeleteCryptTool(m_pCryptTool);
    m_pCryptTool = CreateCryptTool(m_nCipherType, m_Handshake.data() + 2, keyLength);
    // The cipher tool holds the key now.
    WipeHandshake();
    // From here on the socket must not block: SendFrame and ReceivePacket count on a would-block
    // answer when it is full or empty.
    u_long nonBlocking = 1;
    ioctlsocket(m_Socket, FIONBIO, &nonBlocking);
    return 0;
}

void AuthClientHandler::WipeHandshake()
{
    WipeBytes(m_Handshake.data(), m_Handshake.size());
    m_Handshake.clear();
}

// Bytes already sent stay in front of m_nPendingHead until the whole queue has gone, so nothing is
// moved after a partial send. The wipe comes before the clear because clear leaves the old bytes
// in the storage.
void AuthClientHandler::QueuePending(const uint8_t* bytes, size_t n)
{
    if (m_nPendingHead > 0 && m_nPendingHead == m_Pending.size()) {
        WipeBytes(m_Pending.data(), m_Pending.size());
        m_Pending.clear();
        m_nPendingHead = 0;
    }
    m_Pending.insert(m_Pending.end(), bytes, bytes + n);
}

// Returns 0 both when the queue is empty and when the socket is full, so a caller must ask
// HasPending afterwards. -1 means the connection failed, with the error in m_nState.
int AuthClientHandler::FlushPending()
{
    while (HasPending()) {
        const size_t left = m_Pending.size() - m_nPendingHead;
        // send takes an int length, so a longer queue goes out in several rounds.
        const int chunk = left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
        const int sent = send(m_Socket, reinterpret_cast<const char*>(m_Pending.data() + m_nPendingHead), chunk, 0);
        if (sent > 0) {
            m_nPendingHead += size_t(sent);
            continue;
        }
        const int error = WSAGetLastError();
        if (sent < 0 && IsWouldBlock(error))
            return 0;
        // An error code of 0 would look like no failure, so a reset is reported in its place.
        m_nState = error ? error : WSAECONNRESET;
        return -1;
    }
    WipeBytes(m_Pending.data(), m_Pending.size());
    m_Pending.clear();
    m_nPendingHead = 0;
    return 0;
}

// Returns the full frame length even when part or all of it only went into the queue, so success
// means accepted and not yet sent. On -1 after encoding has begun, m_nState holds the reason.
int AuthClientHandler::SendFrame(PacketBlock* block)
{
    if (!block)
        return -1;
    const int32_t size = block->nLength - block->nReadOffset;
    const NetFrame::EncodeResult encoded = NetFrame::Encode(block->Data() + block->nReadOffset, size,
                                                            m_bCompressed, m_nCipherType, m_pCryptTool, m_Frame);
    if (encoded == NetFrame::EncodeResult::TooLarge) {
        m_nState = AUTH_STATE_TOO_LARGE;
        return -1;
    }
    if (encoded != NetFrame::EncodeResult::Ok) {
        m_nState = AUTH_STATE_CANNOT_SEND;
        return -1;
    }
    const int length = int(m_Frame.size());
    // Frames leave in order: while older bytes wait, a new frame waits too.
    if (HasPending() && FlushPending() != 0)
        return -1;
    int sent = 0;
    // Asked again because a flush that met a full socket also returns 0; sending now would put
    // this frame ahead of older bytes.
    if (!HasPending()) {
        sent = send(m_Socket, reinterpret_cast<const char*>(m_Frame.data()), length, 0);
        if (sent < 0) {
            const int error = WSAGetLastError();
            if (!IsWouldBlock(error)) {
                m_nState = error;
                WipeBytes(m_Frame.data(), m_Frame.size());
                return -1;
            }
            sent = 0;
        }
    }
    if (sent < length) {
        // A frame that is lost would put the chained ciphers out of step,
        // so the rest waits for the socket instead.
        if (m_Pending.size() - m_nPendingHead + size_t(length - sent) > kMaxPendingBytes) {
            m_nState = WSAENOBUFS;
            WipeBytes(m_Frame.data(), m_Frame.size());
            return -1;
        }
        // Only the unsent tail is queued: of 100 bytes with 40 sent, the last 60 wait.
        QueuePending(m_Frame.data() + sent, size_t(length - sent));
    }
    WipeBytes(m_Frame.data(), m_Frame.size());
    return length;
}

// Takes the buffer over: it is wiped and freed whether or not the send worked, so the caller must
// not touch it again.
int AuthClientHandler::SendPacket(CPacketBuffer* buffer)
{
    const int result = buffer ? SendFrame(buffer->GetBlock()) : -1;
    WipeBuffer(buffer);
    CPacketBuffer::Free(buffer);
    return result;
}

// Unlike SendPacket, leaves the message and its buffer with the caller.
int AuthClientHandler::SendMessage(PacketBase* message)
{
    if (!message)
        return -1;
    return SendFrame(message->GetBuffer()->GetBlock());
}

// Does at most one receive and hands out at most one message; further frames stay in the block for
// the next calls. Null can mean no data, a partial or bad frame, or a lost connection, which
// m_nState and the connected flag tell apart.
CPacketBuffer* AuthClientHandler::ReceivePacket(int waitMs)
{
    if (!m_pReceive) {
        // The capacity must cover the largest frame, or a frame longer than the block could never
        // be completed.
        m_pReceive = CPacketBuffer::AllocBlock(kReceiveCapacity);
        if (!m_pReceive)
            return nullptr;
    }
    m_strError.clear();
    PacketBlock& rb = *m_pReceive;
    // A full block means many frames wait in it already: take those first.
    // (A receive of 0 bytes would read as the peer closing.)
    const int space = rb.nCapacity - rb.nLength;
    if (space > 0) {
        // A wait that times out returns -1 without setting an error. Clearing the old one first
        // keeps a stale code from being taken for a lost connection below.
        WSASetLastError(0);
        const int r = ReceiveSome(rb.Data() + rb.nLength, space, waitMs);
        if (r == 0) {
            m_nState = AUTH_STATE_PEER_CLOSED;
            m_bConnected = false;
            int runTimeError = 0;
            _get_errno(&runTimeError);
            m_strError = DroppedText(runTimeError, 0);
            return nullptr;
        }
        if (r < 0) {
            const int error = WSAGetLastError();
            if (error != 0 && error != WSAEINTR && error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) {
                m_strError = DroppedText(error, r);
                m_bConnected = false;
                return nullptr;
            }
        } else {
            rb.nLength += r;
        }
    }
    if (rb.nLength == rb.nReadOffset) {
        m_nState = AUTH_STATE_EMPTY;
        return nullptr;
    }
    CPacketBuffer* result = nullptr;
    while (rb.nLength - rb.nReadOffset > 2) {
        uint8_t* frame = rb.Data() + rb.nReadOffset;
        const int32_t length = LoadLE16(frame);
        // The length counts its own two bytes, so 0 and 1 are impossible. Stepping over the word
        // keeps the loop moving.
        if (length < 2) {
            rb.nReadOffset += 2;
            continue;
        }
        // With a length of 50 and 30 bytes here, the frame stays unread and the next receive
        // appends the missing 20.
        if (length > rb.nLength - rb.nReadOffset) {
            m_nState = AUTH_STATE_PARTIAL;
            break;
        }
        // Moved on before decoding, so that a frame that fails to decode is passed over and the
        // loop tries the one behind it.
        rb.nReadOffset += length;
        NetFrame::DecodeResult why;
        result = NetFrame::DecodeMessage(frame, length, m_bCompressed, m_nCipherType, m_pCryptTool, m_nSlot, why);
        if (!result) {
            m_nState = AUTH_STATE_BAD_FRAME;
            continue;
        }
        m_nState = AUTH_STATE_FRAME;
        break;
    }
    // The unread bytes move to the front only once the room behind them
    // could no longer take the largest frame: moved after every message, a
    // burst of small frames would be copied over and over.
    if (rb.nReadOffset == rb.nLength) {
        rb.nReadOffset = 0;
        rb.nLength = 0;
    } else if (rb.nReadOffset > 0 && rb.nCapacity - rb.nLength < NetFrame::kMaxFrameLength) {
        std::memmove(rb.Data(), rb.Data() + rb.nReadOffset, size_t(rb.nLength - rb.nReadOffset));
        rb.nLength -= rb.nReadOffset;
        rb.nReadOffset = 0;
    }
    return result;
}

// ---- WeskConnection -------------------------------------------------------------------

WeskConnection::WeskConnection(int32_t slot) : m_nSlot(slot) {}

WeskConnection::~WeskConnection() { delete m_pHandler; }

// Takes host byte order and converts it, while Connect stores what the resolver gives unchanged;
// Open needs network order from both.
int WeskConnection::ConnectAddress(uint32_t address, uint16_t port, int handshake)
{
    m_nAddress = htonl(address);
    m_nPort = htons(port);
    return Open(handshake);
}

int WeskConnection::Connect(const char* host, const char* port, int handshake)
{
    // The look-up may wait long on a resolver that does not answer: a stop
    // ends it.
    uint32_t address = 0;
    uint16_t netPort = 0;
    if (KyvResolveIPv4(host, port, m_pStop, &address, &netPort) != 0) {
        m_nState = WESK_STATE_UNRESOLVED;
        return -1;
    }
    m_nAddress = address;
    m_nPort = netPort;
    return Open(handshake);
}

// A new handler for each open means no queued bytes, cipher state or half-read frame of the last
// connection carry over. A handshake value of 0 or less skips the handshake. On failure no handler
// is left, so later calls report WESK_STATE_NO_HANDLER.
int WeskConnection::Open(int handshake)
{
    delete m_pHandler;
    m_pHandler = new AuthClientHandler(m_nSlot);
    m_pHandler->SetHandshakeWait(m_nHandshakeWaitMs);
    m_pHandler->SetStopFlag(m_pStop);
    if (m_pHandler->Connect(m_nAddress, m_nPort) != 0) {
        // Fetched before the delete, because closing the socket in the destructor may change the
        // last error.
        m_nState = WSAGetLastError();
        delete m_pHandler;
        m_pHandler = nullptr;
        return -1;
    }
    if (handshake > 0 && m_pHandler->Handshake() != 0) {
        m_nState = WESK_STATE_HANDSHAKE_FAILED;
        delete m_pHandler;
        m_pHandler = nullptr;
        return -1;
    }
    m_pHandler->OnOpened();
    return 0;
}

void WeskConnection::Close()
{
    if (!m_pHandler)
        return;
    // The hook runs while the handler still exists; deleting the connection without Close skips
    // it.
    m_pHandler->OnClosing();
    delete m_pHandler;
    m_pHandler = nullptr;
    m_nState = WESK_STATE_CLOSED;
}

int WeskConnection::Send(PacketBase* message)
{
    if (!m_pHandler || !m_pHandler->IsConnected()) {
        m_nState = WESK_STATE_NO_HANDLER;
        return -1;
    }
    const int result = m_pHandler->SendMessage(message);
    m_nState = m_pHandler->GetState();
    return result;
}

// The buffer is used up here even without a handler, so the caller's duty is the same on every
// path.
int WeskConnection::SendPacket(CPacketBuffer* buffer)
{
    if (!m_pHandler) {
        WipeBuffer(buffer);
        CPacketBuffer::Free(buffer);
        m_nState = WESK_STATE_NO_HANDLER;
        return -1;
    }
    const int result = m_pHandler->SendPacket(buffer);
    m_nState = m_pHandler->GetState();
    return result;
}

// Above 0 is the length of a message, -1 means none this time or no handler, and 0 means the
// connection is lost. The caller owns the buffer it gets; with a null out pointer the message is
// dropped.
int WeskConnection::Receive(CPacketBuffer** out, int waitMs)
{
    if (out)
        *out = nullptr;
    if (!m_pHandler) {
        m_nState = WESK_STATE_NO_HANDLER;
        return -1;
    }
    CPacketBuffer* buffer = m_pHandler->ReceivePacket(waitMs);
    if (buffer) {
        // An empty message counts as 1, because 0 would read as a lost connection.
        const int length = buffer->GetLength() > 0 ? buffer->GetLength() : 1;
        if (out)
            *out = buffer;
        else
            CPacketBuffer::Free(buffer);
        return length;
    }
    if (m_pHandler->IsConnected()) {
        m_nState = WESK_STATE_NO_FRAME;
        return -1;
    }
    // The handler is kept, so GetErrorText can still tell why the connection was lost.
    m_nState = WESK_STATE_LOST;
    return 0;
}

SOCKET WeskConnection::GetSocket()
{
    if (!m_pHandler) {
        m_nState = WESK_STATE_NO_HANDLER;
        return INVALID_SOCKET;
    }
    return m_pHandler->GetSocket();
}

std::string WeskConnection::GetErrorText() const
{
    return m_pHandler ? m_pHandler->GetErrorText() : std::string("not connected!");
}
