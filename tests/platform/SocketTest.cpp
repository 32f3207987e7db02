// WinSock-shaped sockets against a listener on 127.0.0.1 (ephemeral port).
#include <gtest/gtest.h>

#include "kyvsock.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Fixture with a listening server on the loopback address. The descriptor from socket() is passed
// to the plain POSIX calls by a cast to int, so a SOCKET here has to be the file descriptor
// itself. Each test makes its own client, connects it to Target() and then calls Accept(), which
// puts the server's end into m_peer.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        ASSERT_EQ(data.wVersion, MAKEWORD(2, 2));
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(m_listener, INVALID_SOCKET);
        // Port 0 lets the system pick a free port. getsockname below writes the picked port back
        // into m_address, so Target() is only of use after that call.
        m_address = Loopback::Address(0);
        ASSERT_EQ(::bind(int(m_listener), reinterpret_cast<sockaddr*>(&m_address), sizeof(m_address)), 0);
        // The backlog lets the system finish a connection before anyone accepts it. That is why a
        // test can do a blocking connect and call Accept() afterwards on the same thread.
        ASSERT_EQ(::listen(int(m_listener), 4), 0);
        socklen_t length = sizeof(m_address);
        ASSERT_EQ(::getsockname(int(m_listener), reinterpret_cast<sockaddr*>(&m_address), &length), 0);
    }

    // m_peer is -1 when nothing was accepted or the test closed it already. A test that closes the
    // peer must set it back to -1, or this would close the number a second time.
    void TearDown() override
    {
        if (m_peer >= 0)
            ::close(m_peer);
        closesocket(m_listener);
        EXPECT_EQ(WSACleanup(), 0);
    }

    static sockaddr_in Address(uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    const sockaddr* Target() const { return reinterpret_cast<const sockaddr*>(&m_address); }

    // Overwrites m_peer, so an earlier peer has to be closed first. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    void Accept()
    {
        m_peer = ::accept(int(m_listener), nullptr, nullptr);
        ASSERT_GE(m_peer, 0);
    }

    // Waits for the event, then hands out the socket's record.
    static LONG WaitAndEnum(SOCKET s, WSAEVENT event, WSANETWORKEVENTS& out, DWORD ms = 5000)
    {
        // On a timeout the result is 0 and out keeps its old contents, so a comparison with the
        // wanted FD_ bits fails. Otherwise the enumeration takes the recorded events and resets
        // the event, so the next wait only sees what is new.
        if (WSAWaitForMultipleEvents(1, &event, FALSE, ms, FALSE) != WSA_WAIT_EVENT_0)
            return 0;
        EXPECT_EQ(WSAEnumNetworkEvents(s, event, &out), 0);
        return out.lNetworkEvents;
    }

    SOCKET m_listener = INVALID_SOCKET;
    sockaddr_in m_address{};
    int m_peer = -1;
};

TEST_F(Loopback, SocketEventsFollowConnectReadAndClose)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_CONNECT | FD_READ | FD_CLOSE), 0);
    // Selecting events made the socket non-blocking, so connect returns at once with
    // WSAEWOULDBLOCK and its outcome comes later as FD_CONNECT.
    ASSERT_EQ(connect(s, Target(), sizeof(m_address)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    WSANETWORKEVENTS ne{};
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_CONNECT);
    EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], 0);
    Accept();
    // An accepted connection without data records nothing more, so this wait has to run out.
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 30, FALSE), WSA_WAIT_TIMEOUT);

    ASSERT_EQ(::write(m_peer, "hello", 5), 5);
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_READ);
    // FD_READ is not recorded again until recv is called, data or not.
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 30, FALSE), WSA_WAIT_TIMEOUT);
    char buf[16];
    // Takes "he" of the five bytes. This recv arms FD_READ again, and since "llo" is still queued
    // it is recorded at once.
    ASSERT_EQ(recv(s, buf, 2, 0), 2);
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_READ); // three bytes are left
    ASSERT_EQ(recv(s, buf, sizeof(buf), 0), 3);
    EXPECT_EQ(std::memcmp(buf, "llo", 3), 0);
    // The queue is empty but the peer is still open, so this is an error and not the 0 that recv
    // gives after an orderly close further down.
    EXPECT_EQ(recv(s, buf, sizeof(buf), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ::close(m_peer);
    m_peer = -1;
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_CLOSE);
    EXPECT_EQ(ne.iErrorCode[FD_CLOSE_BIT], 0);
    EXPECT_EQ(recv(s, buf, sizeof(buf), 0), 0);
    // The close is told once.
    EXPECT_EQ(WSAEventSelect(s, event, FD_READ | FD_CLOSE), 0);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 30, FALSE), WSA_WAIT_TIMEOUT);

    EXPECT_EQ(closesocket(s), 0);
    // No descriptor was opened since the first close, so the number cannot belong to a new socket
    // and must be refused.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_TRUE(WSACloseEvent(event));
}

TEST_F(Loopback, ConnectAlsoRecordsWriteAndAResetIsAnErrorClose)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_CONNECT | FD_WRITE | FD_CLOSE), 0);
    connect(s, Target(), sizeof(m_address));
    WSANETWORKEVENTS ne{};
    // Both bits are expected from one enumeration, so a successful connect has to record them
    // together. Were FD_WRITE recorded later, the first wait would return FD_CONNECT alone.
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_CONNECT | FD_WRITE);
    Accept();

    // Lingering switched on with a time of zero makes close send a reset instead of an orderly
    // end, which the client must see as FD_CLOSE with an error code.
    linger hard{1, 0};
    ASSERT_EQ((::setsockopt)(m_peer, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard)), 0);
    ::close(m_peer);
    m_peer = -1;
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_CLOSE);
    EXPECT_EQ(ne.iErrorCode[FD_CLOSE_BIT], WSAECONNRESET);
    // Sending on the dead connection reports an error; no SIGPIPE ends us.
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    closesocket(s);
    WSACloseEvent(event);
}

TEST_F(Loopback, SendToAClosedPeerFailsInsteadOfRaisingSigpipe)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(s, Target(), sizeof(m_address)), 0);
    Accept();
    ::close(m_peer);
    m_peer = -1;
    int result = 0;
    // The first send may still succeed, because the system only queues the bytes and learns from
    // the peer's answer that the connection is gone. The loop gives that answer up to 100 tries of
    // about 2 ms each.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) {
        result = send(s, "data", 4, 0);
        Sleep(2);
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(s);
}

TEST_F(Loopback, WaitWakesOnASetFromAnotherThreadAndTimesOutOtherwise)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(s, Target(), sizeof(m_address)), 0);
    Accept();
    WSAEVENT events[2] = {WSACreateEvent(), WSACreateEvent()};
    // The selection comes after the connect, as it makes the socket non-blocking and the connect
    // above is meant to wait.
    ASSERT_EQ(WSAEventSelect(s, events[0], FD_READ | FD_CLOSE), 0);

    const DWORD start = timeGetTime();
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 60, FALSE), WSA_WAIT_TIMEOUT);
    // Allows one millisecond less than the timeout. The unsigned subtraction stays right even if
    // the millisecond counter wraps between the two readings.
    EXPECT_GE(timeGetTime() - start, 59u);

    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID e) -> DWORD {
            Sleep(20);
            return WSASetEvent(static_cast<WSAEVENT>(e)) ? 0 : 1;
        },
        events[1], 0, nullptr);
    // Nothing was sent on the socket, so only the second event can end the wait, about 20 ms in.
    // The result is the base value plus the index of the event, here 1.
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0 + 1);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // A WinSock event is manual-reset: it stays set until reset.
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 0, FALSE), WSA_WAIT_EVENT_0 + 1);
    EXPECT_TRUE(WSAResetEvent(events[1]));

    // Data on the socket wins over a later index.
    ASSERT_EQ(::write(m_peer, "z", 1), 1);
    // Both events are now due, and the lower index is the one reported.
    WSASetEvent(events[1]);
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);

    closesocket(s);
    WSACloseEvent(events[0]);
    WSACloseEvent(events[1]);
}

TEST_F(Loopback, ARefusedConnectGivesTheWinSockError)
{
    // A port that nobody listens on: the listener's, once it is closed.
    closesocket(m_listener);
    // m_address keeps the old port, while this new socket is neither bound nor listening. It is
    // here so that TearDown has a valid listener to close.
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);

    SOCKET blocking = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(connect(blocking, Target(), sizeof(m_address)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(blocking);

    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_CONNECT | FD_WRITE), 0);
    connect(s, Target(), sizeof(m_address));
    WSANETWORKEVENTS ne{};
    // FD_WRITE was selected too but must not show up, since a refused connection never becomes
    // writable. The reason is in the error slot of FD_CONNECT.
    ASSERT_EQ(WaitAndEnum(s, event, ne), FD_CONNECT);
    EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], WSAECONNREFUSED);
    closesocket(s);

    // select shows a failed non-blocking connect in the exception set.
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A non-zero value turns blocking off without selecting any events, so the outcome of the
    // connect has to be fetched with select.
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    EXPECT_EQ(connect(s, Target(), sizeof(m_address)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv{5, 0};
    // WinSock ignores the first argument, so 0 will do. The result counts the ready sockets over
    // the sets: 1 means the failed set alone, whereas a POSIX select would report a failed connect
    // as writable.
    EXPECT_EQ(select(0, nullptr, &writable, &failed, &tv), 1);
    EXPECT_FALSE(FD_ISSET(s, &writable));
    EXPECT_TRUE(FD_ISSET(s, &failed));
    closesocket(s);
    WSACloseEvent(event);
}

TEST_F(Loopback, SelectWaitsForReadableWithATimeout)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(s, Target(), sizeof(m_address)), 0);
    Accept();
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval tv{0, 30000};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &tv), 0);
    EXPECT_FALSE(FD_ISSET(s, &readable));

    ASSERT_EQ(::write(m_peer, "k", 1), 1);
    // After the timeout select left the set without the socket, so it has to be put in again
    // before the next call, and the timeout is filled in anew as well.
    FD_SET(s, &readable);
    tv = {5, 0};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &tv), 1);
    EXPECT_TRUE(FD_ISSET(s, &readable));
    u_long available = 0;
    // FIONREAD tells how many bytes wait without taking them.
    ASSERT_EQ(ioctlsocket(s, FIONREAD, &available), 0);
    EXPECT_EQ(available, 1u);

    // Blocking again is refused while socket events are selected.
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_READ), 0);
    u_long off = 0;
    EXPECT_EQ(ioctlsocket(s, FIONBIO, &off), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    // An fd beyond what a set holds is left out, never written past it.
    fd_set guard;
    FD_ZERO(&guard);
    FD_SET(SOCKET(FD_SETSIZE + 5), &guard);
    EXPECT_FALSE(FD_ISSET(SOCKET(FD_SETSIZE + 5), &guard));
    closesocket(s);
    WSACloseEvent(event);
}

TEST_F(Loopback, SocketsFromPosixCallsWorkAndAStaleRecordIsNotReused)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(s, Target(), sizeof(m_address)), 0);
    Accept();
    const SOCKET peer = SOCKET(m_peer);
    // The peer came from accept and not from the WinSock-shaped socket(), yet send has to take it.
    ASSERT_EQ(send(peer, "ping", 4, 0), 4);
    char buf[8];
    ASSERT_EQ(recv(s, buf, sizeof(buf), 0), 4);

    WSAEVENT event = WSACreateEvent();
    // Leaves a record for this descriptor number, which the rest of the test tries to have
    // mistaken for the next socket's.
    ASSERT_EQ(WSAEventSelect(peer, event, FD_READ), 0);
    // Closed behind WinSock's back; the next socket takes the same number.
    ::close(m_peer);
    // The system hands out the lowest free number, normally the one just closed. The next line
    // asserts it, because the test proves nothing with another number.
    m_peer = (::socket)(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(SOCKET(m_peer), peer);
    // Turning blocking on is refused with WSAEINVAL while events are selected, so a success shows
    // that the old record is not applied to the new socket.
    u_long off = 0;
    EXPECT_EQ(ioctlsocket(peer, FIONBIO, &off), 0); // no selection carried over
    EXPECT_EQ(closesocket(peer), 0);
    m_peer = -1;
    closesocket(s);
    WSACloseEvent(event);
}

// What the closing thread is given. It lives on the test's stack, so the test must wait for the
// thread to end before it returns.
struct Closer {
    SOCKET s;
    WSAEVENT wake;
};

TEST_F(Loopback, ClosingASocketWhileAnotherThreadWaitsOnItsEventIsHarmless)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(s, Target(), sizeof(m_address)), 0);
    Accept();
    WSAEVENT events[2] = {WSACreateEvent(), WSACreateEvent()};
    ASSERT_EQ(WSAEventSelect(s, events[0], FD_READ | FD_CLOSE), 0);
    Closer closer{s, events[1]};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* c = static_cast<Closer*>(p);
            Sleep(20);
            // The socket is closed before the wake event is set, so by the time the wait returns
            // index 1 the close is done. An FD_CLOSE signalled by the socket's own close would
            // show as index 0.
            const int r = closesocket(c->s);
            WSASetEvent(c->wake);
            return DWORD(r);
        },
        &closer, 0, nullptr);
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0 + 1);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    // Starts as a failure, so that a GetExitCodeThread that writes nothing cannot pass the check.
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(thread);
    // The closed socket no longer signals its event, even though the peer
    // writes and closes.
    WSAResetEvent(events[1]);
    // The system accepts this write although the other end is closed, as it finds that out only
    // from the answer. One write is all the test can count on.
    ASSERT_EQ(::write(m_peer, "late", 4), 4);
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 30, FALSE), WSA_WAIT_TIMEOUT);
    WSACloseEvent(events[0]);
    WSACloseEvent(events[1]);
}

// Does not use the fixture, because the first checks need a process in which WinSock is not
// started.
TEST(WinSock, NeedsStartupAndResolvesNoBadName)
{
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    WSADATA data;
    // MAKEWORD puts the major version in the low byte, so this asks for 0.9, which is too old. The
    // next call asks for 3.0 and is given 2.2. Only that successful start needs the WSACleanup at
    // the end.
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));

    // A label longer than 63 characters cannot be put into a name query, so
    // the resolver refuses it without asking any server.
    const std::string name = std::string(70, 'q') + ".invalid";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* result = nullptr;
    EXPECT_NE(getaddrinfo(name.c_str(), "7000", &hints, &result), 0);
    EXPECT_EQ(result, nullptr);
    // A numeric address needs no name query, so this works without a network. The failed lookup
    // left result null and there was nothing to free before it is used again.
    ASSERT_EQ(getaddrinfo("127.0.0.1", "7000", &hints, &result), 0);
    EXPECT_EQ(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_port, htons(7000));
    freeaddrinfo(result);
    EXPECT_EQ(WSACleanup(), 0);
}

} // namespace
