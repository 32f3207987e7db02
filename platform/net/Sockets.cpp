// WinSock on POSIX sockets. Each socket made here has a record of its own
// (blocking mode, connect progress, the socket-event selection); the socket
// events are watched by the waits of libkyvwin (KyvKernel.h).
#include "kyvsock.h"

#include "KyvKernel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

// Below, the names are POSIX's own again.
#undef socket
#undef connect
#undef send
#undef recv
#undef shutdown
#undef setsockopt
#undef select

namespace {

// FD_OOB and FD_ACCEPT are left out: WSAEventSelect masks a selection with this value, so a
// request for them is accepted but has no effect.
constexpr LONG kSupportedEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

// The balance of starts not yet cleaned up, down to 0; KyvSocket refuses to make a socket while it
// is 0. The two counters below it just grow.
std::atomic<int> g_startups{0};
// Every successful start and every release, since the process began.
std::atomic<int> g_startsMade{0};
std::atomic<int> g_releasesMade{0};

// WinSock errors share one slot with GetLastError, so another call that sets the last error
// overwrites them before WSAGetLastError reads it.
void SetWsaError(int error)
{
    SetLastError(DWORD(error));
}

void SetErrnoError(int error)
{
    SetWsaError(KyvWsaErrorFromErrno(error));
}

// The monotonic clock keeps KyvSelect's deadline right when the system time is changed during a
// wait.
uint64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Follows one socket from connect to close and turns poll results into WinSock network events.
// Interest says what to poll for, OnReady takes the result, records events and signals the
// selected event object, and Refresh does both at once without waiting. m_lock guards the changing
// fields; methods ending in Locked expect the caller to hold it. The socket calls below change the
// same fields: a recv or a send that would block re-enables an event.
class SockState : public kyv::KWatch {
public:
    SockState(int fd, ino_t inode) : m_fd(fd), m_inode(inode) {}

    int Fd() const { return m_fd; }

    // Returns false when there is nothing to watch. With FD_READ and FD_CLOSE selected, a recorded
    // FD_READ leaves wanted at 0, so the socket is not polled; the next recv enables FD_READ again
    // and wanted becomes POLLIN | POLLRDHUP.
    bool Interest(int& fd, short& events) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_closed || m_selected == 0)
            return false;
        short wanted = 0;
        // The end of a connect is watched even if FD_CONNECT is not selected, because reads and
        // writes are watched only once m_connected is set.
        if (m_connecting) {
            wanted = POLLOUT;
        } else if (m_connected) {
            const bool readSelected = m_selected & FD_READ;
            const bool readEnabled = readSelected && (m_enabled & FD_READ);
            // At end of stream poll reports POLLIN at once each time, so without the m_eof test a
            // wait would wake again and again for nothing.
            if (readEnabled && !m_eof)
                wanted |= POLLIN;
            // While a recorded FD_READ waits for its recv, unread data keeps
            // the socket readable: the close is looked at again after recv.
            if ((m_selected & FD_CLOSE) && !m_closeReported && (!readSelected || readEnabled))
                wanted |= POLLRDHUP;
            // A socket with room in its send buffer is writable nearly all the time. FD_WRITE is
            // therefore watched until it is recorded, and again only after a send that would
            // block.
            if ((m_selected & FD_WRITE) && (m_enabled & FD_WRITE))
                wanted |= POLLOUT;
        }
        fd = m_fd;
        events = wanted;
        return wanted != 0;
    }

    void OnReady(short revents) override
    {
        std::shared_ptr<kyv::KObject> signal;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // closesocket may have run between the poll and this call, and the descriptor number
            // may already belong to another socket.
            if (m_closed || (revents & POLLNVAL))
                return;
            const uint64_t before = m_recordings;
            if (m_connecting) {
                if (revents & (POLLOUT | POLLERR | POLLHUP))
                    CompleteConnectLocked();
            } else if (m_connected) {
                // poll reports POLLHUP and POLLERR without being asked, so they must lead to the
                // read side too, where the peek finds out what happened.
                if (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))
                    CheckReadSideLocked(revents);
                // The selection is tested again because m_lock was free between Interest and here,
                // and WSAEventSelect may have changed it.
                if ((revents & POLLOUT) && (m_selected & FD_WRITE) && (m_enabled & FD_WRITE))
                    RecordLocked(FD_WRITE_BIT, 0);
            }
            if (m_recordings != before)
                signal = m_event;
        }
        // Signalled after m_lock is released. The shared pointer keeps the object alive even if
        // the selection is replaced in between.
        if (signal)
            signal->Signal();
    }

    // What a wait would find now (the system records network events as
    // they happen, not only while someone waits).
    void Refresh()
    {
        // Interest and OnReady lock m_lock themselves and the mutex is not recursive, so the
        // caller must not hold it here.
        int fd;
        short events;
        if (!Interest(fd, events))
            return;
        pollfd p{fd, events, 0};
        if (::poll(&p, 1, 0) == 1 && p.revents)
            OnReady(p.revents);
    }

    std::mutex m_lock;
    const int m_fd;
    const ino_t m_inode; // tells this socket from a later one with the same number
    // Set under m_lock together with the close of the descriptor, so code that finds it false
    // while holding the lock may still use m_fd.
    bool m_closed = false;
    bool m_nonBlocking = false;
    bool m_connecting = false;
    bool m_connected = false;
    // Outlives the one reading of SO_ERROR, so later KyvSelect calls still see the failure. A new
    // connect in progress clears it.
    bool m_connectFailed = false;
    bool m_eof = false;
    // Kept apart from m_enabled, because WSAEventSelect fills that mask again.
    bool m_closeReported = false;
    // Lets KyvSend tell an EPIPE caused by our own shutdown (WSAESHUTDOWN) from one caused by the
    // peer (WSAECONNRESET).
    bool m_sendShut = false;
    LONG m_selected = 0;
    // The events that may be recorded now. WSAEventSelect sets all supported bits, RecordLocked
    // clears the bit it records, KyvRecv gives back FD_READ and KyvSend gives back FD_WRITE.
    LONG m_enabled = 0;
    // Bits recorded since the last WSAEnumNetworkEvents or WSAEventSelect, both of which clear
    // them.
    LONG m_record = 0;
    // Counts recordings: an event recorded again (after its re-enabling
    // call) signals again even while the record still holds it.
    uint64_t m_recordings = 0;
    // Indexed by the FD_..._BIT numbers; holds WinSock error numbers, 0 for success.
    int m_errors[FD_MAX_EVENTS] = {};
    std::shared_ptr<kyv::KObject> m_event;

    // Records and disables an event in one step. For FD_CLOSE (bit 5, value 32) an m_enabled of
    // 51, the full supported mask, becomes 19. Signalling is left to the caller, which compares
    // m_recordings before and after.
    void RecordLocked(int bit, int error)
    {
        m_record |= LONG(1) << bit;
        m_errors[bit] = error;
        ++m_recordings;
        m_enabled &= ~(LONG(1) << bit);
    }

    // A non-blocking connect has come to an end (its error is read, and so
    // cleared, exactly once).
    void CompleteConnectLocked()
    {
        // If getsockopt itself fails, its errno is taken as the connect's error, so the connect
        // still comes to an end.
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        m_connecting = false;
        m_connected = error == 0;
        m_connectFailed = error != 0;
        // A refused connect puts WSAECONNREFUSED in m_errors[4]. A successful one can record
        // FD_CONNECT and FD_WRITE in the same pass, since a new connection has room to send.
        if ((m_selected & FD_CONNECT) && (m_enabled & FD_CONNECT))
            RecordLocked(FD_CONNECT_BIT, error ? KyvWsaErrorFromErrno(error) : 0);
        if (!error && (m_selected & FD_WRITE) && (m_enabled & FD_WRITE))
            RecordLocked(FD_WRITE_BIT, 0);
    }

    // Peeks at one byte to tell data, end of stream and error apart. MSG_PEEK leaves the byte for
    // the real recv, and MSG_DONTWAIT keeps the call from blocking while m_lock is held.
    void CheckReadSideLocked(short revents)
    {
        char byte;
        ssize_t n;
        do {
            n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        const bool closeWanted = (m_selected & FD_CLOSE) && !m_closeReported;
        // Data goes before the close: while bytes are unread and FD_READ is selected, FD_CLOSE is
        // held back, so the reader can drain the socket first.
        if (n > 0) {
            if ((m_selected & FD_READ) && (m_enabled & FD_READ))
                RecordLocked(FD_READ_BIT, 0);
            else if (closeWanted && (revents & (POLLRDHUP | POLLHUP)))
                ReportCloseLocked(0); // FD_READ not selected: nobody reads the rest first
            return;
        }
        // Nothing to read after all: the wake-up was for something else, or another thread took
        // the data.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Reached at an orderly end (n is 0) and on a hard error. errno is still that of the recv,
        // so a reset is reported as WSAECONNRESET.
        m_eof = true;
        if (closeWanted)
            ReportCloseLocked(n == 0 ? 0 : KyvWsaErrorFromErrno(errno));
    }

    void ReportCloseLocked(int error)
    {
        RecordLocked(FD_CLOSE_BIT, error);
        m_closeReported = true;
    }
};

// Guards the table, not the records in it. It is released before a record's m_lock is taken, so
// the two locks are not held together.
std::mutex g_socketLock;
std::unordered_map<int, std::shared_ptr<SockState>>& Sockets()
{
    // Allocated once and not freed, so threads still running while the process exits do not meet a
    // destroyed table.
    static auto* sockets = new std::unordered_map<int, std::shared_ptr<SockState>>;
    return *sockets;
}

// False when the descriptor is closed or is not a socket; inode is then left as it was.
bool SocketInode(int fd, ino_t& inode)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    inode = st.st_ino;
    return true;
}

// The record of a socket. A socket that was not made here (one from a POSIX
// accept, say) gets a record on first use, so WinSock calls work on it too;
// a record left behind by a POSIX close is replaced.
std::shared_ptr<SockState> FindSocket(SOCKET s)
{
    ino_t inode = 0;
    // SOCKET is unsigned, so INVALID_SOCKET is the largest value and fails the range test before
    // the cast to int.
    if (s > SOCKET(INT32_MAX) || !SocketInode(int(s), inode)) {
        SetWsaError(WSAENOTSOCK);
        return nullptr;
    }
    const int fd = int(s);
    std::lock_guard<std::mutex> guard(g_socketLock);
    auto& entry = Sockets()[fd];
    // If socket 7 was closed by POSIX and a later accept returned 7 again, the inode differs and a
    // fresh record takes the place of the old one. Holders of the old record keep it alive through
    // their own pointer.
    if (!entry || entry->m_inode != inode) {
        entry = std::make_shared<SockState>(fd, inode);
        sockaddr_storage peer{};
        socklen_t length = sizeof(peer);
        // getpeername succeeds on a connected socket. Without this, an accepted socket would count
        // as unconnected and Interest would watch nothing on it.
        entry->m_connected = ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
        const int flags = ::fcntl(fd, F_GETFL);
        entry->m_nonBlocking = flags >= 0 && (flags & O_NONBLOCK);
    }
    return entry;
}

// Changes just the one flag and keeps the others. On failure errno is left for the caller to
// translate.
bool SetNonBlocking(int fd, bool on)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

} // namespace

// Several errno values share a WinSock number, and an unlisted one becomes WSAEINVAL. EWOULDBLOCK
// has no case of its own, so KyvRecv turns it into EAGAIN first.
int KyvWsaErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETOOMANYREFS: return WSAETOOMANYREFS;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// Failures are handed back as the return value; the last error is not set.
extern "C" int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    const int major = LOBYTE(versionRequested);
    const int minor = HIBYTE(versionRequested);
    if (major < 1)
        return WSAVERNOTSUPPORTED;
    if (!data)
        return WSAEFAULT;
    // The major version is in the low byte. A request for 2.1 is answered with 2.1, a request for
    // 3.0 with 2.2.
    const bool above = major > 2 || (major == 2 && minor > 2);
    std::memset(data, 0, sizeof(*data));
    data->wVersion = above ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    g_startups.fetch_add(1);
    g_startsMade.fetch_add(1);
    return 0;
}

extern "C" int WSACleanup(void)
{
    // A failed exchange reloads count. If two threads race for the last start, one takes 1 down to
    // 0 and the other reads 0 and stops, so the balance cannot go below 0.
    int count = g_startups.load();
    while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
    }
    // After a successful exchange count still holds the old value, at least 1, so this is true
    // just when there was nothing to release.
    if (count <= 0) {
        SetWsaError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    g_releasesMade.fetch_add(1);
    return 0;
}

// Either pointer may be null. The counters are read one after the other, so a call on another
// thread can fall between them.
void KyvGetWsaStartupCounts(int* starts, int* releases)
{
    if (starts)
        *starts = g_startsMade.load();
    if (releases)
        *releases = g_releasesMade.load();
}

extern "C" int WSAGetLastError(void)
{
    return int(GetLastError());
}

extern "C" void WSASetLastError(int error)
{
    SetLastError(DWORD(error));
}

SOCKET KyvSocket(int family, int type, int protocol)
{
    if (g_startups.load() <= 0) {
        SetWsaError(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by a program started with exec.
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        SetErrnoError(errno);
        return INVALID_SOCKET;
    }
    ino_t inode = 0;
    SocketInode(fd, inode);
    std::lock_guard<std::mutex> guard(g_socketLock);
    // Overwrites a record left under the same number by a POSIX close.
    Sockets()[fd] = std::make_shared<SockState>(fd, inode);
    return SOCKET(fd);
}

extern "C" int closesocket(SOCKET s)
{
    std::shared_ptr<SockState> state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    {
        // The record leaves the table before the descriptor is closed. Once closed, the number can
        // be given to a new socket, whose record must not be the one erased here.
        std::lock_guard<std::mutex> guard(g_socketLock);
        auto it = Sockets().find(state->m_fd);
        if (it != Sockets().end() && it->second == state)
            Sockets().erase(it);
    }
    std::shared_ptr<kyv::KObject> event;
    {
        // Closing under m_lock means OnReady cannot be in the middle of its peek, and afterwards
        // it sees m_closed and returns.
        std::lock_guard<std::mutex> guard(state->m_lock);
        state->m_closed = true;
        event = std::move(state->m_event);
        ::close(state->m_fd);
    }
    if (event)
        event->RemoveWatch(state.get());
    return 0;
}

int KyvConnect(SOCKET s, const sockaddr* address, int addressLength)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (!address || addressLength <= 0) {
        SetWsaError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    const int fd = state->Fd();
    if (::connect(fd, address, socklen_t(addressLength)) == 0) {
        std::lock_guard<std::mutex> guard(state->m_lock);
        state->m_connected = true;
        return 0;
    }
    int error = errno;
    std::lock_guard<std::mutex> guard(state->m_lock);
    // The connect goes on in the background. OnReady or KyvSelect, whichever sees its end first,
    // completes it through CompleteConnectLocked.
    if (error == EINPROGRESS && state->m_nonBlocking) {
        state->m_connecting = true;
        state->m_connectFailed = false;
        SetWsaError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    if ((error == EINTR || error == EINPROGRESS) && !state->m_nonBlocking) {
        // A blocking connect goes on in the background after a signal;
        // wait for its end as the caller expects.
        pollfd p{fd, POLLOUT, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        // error is reused for the outcome: 0 means connected, otherwise it holds the reason, which
        // is translated below.
        socklen_t length = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0) {
            state->m_connected = true;
            return 0;
        }
    }
    SetErrnoError(error);
    return SOCKET_ERROR;
}

int KyvSend(SOCKET s, const char* buffer, int length, int flags)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (length < 0 || (!buffer && length > 0)) {
        SetWsaError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    ssize_t r;
    do {
        // May send fewer bytes than asked; the caller gets the number sent and must send the rest.
        r = ::send(state->Fd(), buffer, size_t(length), flags | MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    if (r >= 0)
        return int(r);
    // Saved first, because taking the lock may change errno.
    const int error = errno;
    std::lock_guard<std::mutex> guard(state->m_lock);
    if (error == EAGAIN || error == EWOULDBLOCK) {
        state->m_enabled |= FD_WRITE; // re-enabled by the send that would block
        SetWsaError(WSAEWOULDBLOCK);
    } else if (error == EPIPE && state->m_sendShut) {
        SetWsaError(WSAESHUTDOWN);
    } else {
        SetErrnoError(error);
    }
    return SOCKET_ERROR;
}

int KyvRecv(SOCKET s, char* buffer, int length, int flags)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (length < 0 || (!buffer && length > 0)) {
        SetWsaError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    {
        // Any recv, even one that fails, lets FD_READ be recorded again.
        std::lock_guard<std::mutex> guard(state->m_lock);
        // If 10 bytes are waiting and the caller takes 4, the next look finds the other 6 and
        // records FD_READ again.
        state->m_enabled |= FD_READ;
    }
    ssize_t r;
    do {
        r = ::recv(state->Fd(), buffer, size_t(length), flags);
    } while (r < 0 && errno == EINTR);
    // 0 is passed on as it is: for a stream socket it means the peer has finished sending.
    if (r >= 0)
        return int(r);
    SetErrnoError(errno == EWOULDBLOCK ? EAGAIN : errno);
    return SOCKET_ERROR;
}

int KyvShutdown(SOCKET s, int how)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (::shutdown(state->Fd(), how) != 0) {
        SetErrnoError(errno);
        return SOCKET_ERROR;
    }
    // SHUT_RD does not count, since sending still works after it.
    if (how == SHUT_WR || how == SHUT_RDWR) {
        std::lock_guard<std::mutex> guard(state->m_lock);
        state->m_sendShut = true;
    }
    return 0;
}

int KyvSetSockOpt(SOCKET s, int level, int name, const char* value, int length)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (!value || length < 0) {
        SetWsaError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    int r;
    // POSIX expects a timeval here, so a value of DWORD size is taken as milliseconds. A value of
    // another size, such as a real timeval, goes through unchanged below.
    if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO) && length == int(sizeof(DWORD))) {
        DWORD ms;
        std::memcpy(&ms, value, sizeof(ms));
        // 2500 ms becomes 2 s and 500000 us.
        timeval tv{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
        r = ::setsockopt(state->Fd(), level, name, &tv, sizeof(tv));
    } else if (level == SOL_SOCKET && name == SO_LINGER && length == 2 * int(sizeof(uint16_t))) {
        // WinSock's linger is two 16-bit fields, while the POSIX one has two ints, so the fields
        // are widened one by one.
        uint16_t parts[2];
        std::memcpy(parts, value, sizeof(parts));
        linger l{parts[0], parts[1]};
        r = ::setsockopt(state->Fd(), level, name, &l, sizeof(l));
    } else {
        r = ::setsockopt(state->Fd(), level, name, value, socklen_t(length));
    }
    if (r != 0) {
        SetErrnoError(errno);
        return SOCKET_ERROR;
    }
    return 0;
}

// Built on poll: the three sets are merged into one list, polled, and refilled with the sockets
// found ready. The return value counts set entries, so a socket both readable and writable counts
// twice.
int KyvSelect(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout)
{
    fd_set* sets[3] = {readSet, writeSet, exceptSet};
    const short wanted[3] = {POLLIN, POLLOUT, POLLPRI};
    std::vector<pollfd> fds;
    for (int which = 0; which < 3; ++which) {
        if (!sets[which])
            continue;
        for (int fd = 0; fd < FD_SETSIZE; ++fd) {
            if (!__FD_ISSET(fd, sets[which]))
                continue;
            // One pollfd per descriptor: a socket in the read and write sets gets POLLIN | POLLOUT
            // in one entry.
            pollfd* found = nullptr;
            for (pollfd& p : fds)
                if (p.fd == fd)
                    found = &p;
            if (found)
                found->events |= wanted[which];
            else
                fds.push_back({fd, wanted[which], 0});
        }
    }
    if (fds.empty()) {
        SetWsaError(WSAEINVAL);
        return SOCKET_ERROR;
    }

    int64_t waitMs = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
            SetWsaError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        // Microseconds are rounded up, so 1 s and 500 us give 1001 ms, and a timeout of 1 us waits
        // 1 ms instead of turning into a poll that does not wait.
        waitMs = int64_t(timeout->tv_sec) * 1000 + (int64_t(timeout->tv_usec) + 999) / 1000;
        if (waitMs > 0x7FFFFFFF)
            waitMs = 0x7FFFFFFF;
    }
    // A fixed deadline, so that a poll restarted after a signal waits for the time left and not
    // the full timeout again.
    const uint64_t deadline = waitMs < 0 ? 0 : NowMs() + uint64_t(waitMs);
    int r;
    for (;;) {
        int t = -1;
        if (waitMs >= 0) {
            const uint64_t now = NowMs();
            t = now >= deadline ? 0 : int(deadline - now);
        }
        r = ::poll(fds.data(), nfds_t(fds.size()), t);
        if (r >= 0 || errno != EINTR)
            break;
    }
    if (r < 0) {
        SetErrnoError(errno);
        return SOCKET_ERROR;
    }

    // Cleared after poll has succeeded, so a failed poll leaves the caller's sets as they were. On
    // a timeout they come back empty with a count of 0.
    for (fd_set* set : sets)
        if (set)
            FD_ZERO(set);
    int count = 0;
    for (const pollfd& p : fds) {
        if (p.revents & POLLNVAL) {
            SetWsaError(WSAENOTSOCK);
            return SOCKET_ERROR;
        }
        // A bit in p.events is there because the matching set was passed, so the sets written
        // below are not null. A hang-up or error counts as readable, since a recv would return at
        // once.
        bool readable = (p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP | POLLERR));
        bool writable = (p.events & POLLOUT) && (p.revents & POLLOUT);
        bool exception = (p.events & POLLPRI) && (p.revents & POLLPRI);
        if (p.revents & (POLLOUT | POLLERR | POLLHUP)) {
            // A connect in progress that has ended: WinSock shows a failure
            // in the exception set, not as writable.
            std::shared_ptr<SockState> state;
            {
                // Looks in the table directly; FindSocket would make a record for sockets that
                // have none and need none here.
                std::lock_guard<std::mutex> guard(g_socketLock);
                auto it = Sockets().find(p.fd);
                if (it != Sockets().end())
                    state = it->second;
            }
            if (state) {
                std::shared_ptr<kyv::KObject> signal;
                {
                    std::lock_guard<std::mutex> guard(state->m_lock);
                    // Reading SO_ERROR clears it, so when select is the first to see the end of
                    // the connect it must update the record and signal the event, as OnReady
                    // would.
                    if (state->m_connecting) {
                        const uint64_t before = state->m_recordings;
                        state->CompleteConnectLocked();
                        if (state->m_recordings != before)
                            signal = state->m_event;
                    }
                    if (state->m_connectFailed) {
                        readable = false;
                        writable = false;
                        exception = exception || (p.events & POLLPRI);
                    }
                }
                if (signal)
                    signal->Signal();
            }
        }
        if (readable) {
            __FD_SET(p.fd, readSet);
            ++count;
        }
        if (writable) {
            __FD_SET(p.fd, writeSet);
            ++count;
        }
        if (exception) {
            __FD_SET(p.fd, exceptSet);
            ++count;
        }
    }
    return count;
}

extern "C" int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (!argument) {
        SetWsaError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    // Changes the descriptor and m_nonBlocking together under the lock; KyvConnect relies on that
    // field to choose between WSAEWOULDBLOCK and waiting.
    if (command == long(FIONBIO)) {
        std::lock_guard<std::mutex> guard(state->m_lock);
        // A socket with selected socket events stays non-blocking.
        if (*argument == 0 && state->m_selected != 0) {
            SetWsaError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        if (!SetNonBlocking(state->Fd(), *argument != 0)) {
            SetErrnoError(errno);
            return SOCKET_ERROR;
        }
        state->m_nonBlocking = *argument != 0;
        return 0;
    }
    if (command == long(FIONREAD)) {
        // The kernel writes an int, while u_long may be wider, so the count goes through a local
        // variable.
        int available = 0;
        if (::ioctl(state->Fd(), FIONREAD, &available) != 0) {
            SetErrnoError(errno);
            return SOCKET_ERROR;
        }
        *argument = u_long(available < 0 ? 0 : available);
        return 0;
    }
    SetWsaError(WSAEINVAL);
    return SOCKET_ERROR;
}

extern "C" WSAEVENT WSACreateEvent(void)
{
    // TRUE makes the event manual-reset and FALSE leaves it unsignalled at first.
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

extern "C" BOOL WSACloseEvent(WSAEVENT event)
{
    return CloseHandle(event);
}

extern "C" BOOL WSASetEvent(WSAEVENT event)
{
    return SetEvent(event);
}

extern "C" BOOL WSAResetEvent(WSAEVENT event)
{
    return ResetEvent(event);
}

// Replaces the socket's earlier selection as a whole: the old record and errors are dropped, and a
// condition that still holds, such as unread data, is recorded afresh by the next look.
extern "C" int WSAEventSelect(SOCKET s, WSAEVENT event, LONG networkEvents)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    std::shared_ptr<kyv::KObject> object;
    // With 0 the handle is not looked at, so a selection can be cancelled without a valid event.
    if (networkEvents != 0) {
        object = kyv::FindHandle(event);
        if (!object || object->Kind() != kyv::KKind::Event) {
            SetWsaError(WSAEINVAL);
            return SOCKET_ERROR;
        }
    }
    std::shared_ptr<kyv::KObject> previous;
    {
        std::lock_guard<std::mutex> guard(state->m_lock);
        // Happens on a cancel as well. Once nothing is selected, ioctlsocket can make the socket
        // blocking again.
        if (!state->m_nonBlocking) {
            if (!SetNonBlocking(state->Fd(), true)) {
                SetErrnoError(errno);
                return SOCKET_ERROR;
            }
            state->m_nonBlocking = true;
        }
        previous = std::move(state->m_event);
        state->m_event = object;
        state->m_selected = networkEvents & kSupportedEvents;
        state->m_enabled = kSupportedEvents;
        state->m_record = 0;
        std::memset(state->m_errors, 0, sizeof(state->m_errors));
    }
    // The watch moves only when the event object changes; selecting again into the same event
    // keeps the existing one. On a cancel object is null, so the old watch goes and none is added.
    if (previous && previous != object)
        previous->RemoveWatch(state.get());
    if (object && previous != object)
        object->AddWatch(state);
    return 0;
}

extern "C" int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS networkEvents)
{
    auto state = FindSocket(s);
    if (!state)
        return SOCKET_ERROR;
    if (!networkEvents) {
        SetWsaError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    std::shared_ptr<kyv::KObject> object;
    if (event) {
        object = kyv::FindHandle(event);
        if (!object || object->Kind() != kyv::KKind::Event) {
            SetWsaError(WSAEINVAL);
            return SOCKET_ERROR;
        }
    }
    // Comes before the lock, which Refresh takes itself, and before the Reset below, which also
    // undoes a signal that Refresh gives.
    state->Refresh();
    {
        // Copying, clearing and resetting happen under one lock. An event recorded later gives its
        // signal after the reset, so it is not lost. m_enabled is left alone: handing out an event
        // does not re-enable it.
        std::lock_guard<std::mutex> guard(state->m_lock);
        networkEvents->lNetworkEvents = state->m_record;
        std::memcpy(networkEvents->iErrorCode, state->m_errors, sizeof(networkEvents->iErrorCode));
        state->m_record = 0;
        std::memset(state->m_errors, 0, sizeof(state->m_errors));
        if (object)
            object->Reset();
    }
    return 0;
}

extern "C" DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL)
{
    return kyv::WaitObjects(count, events, waitAll != FALSE, timeout);
}

namespace {

// One look-up, shared by the thread that makes it and the caller that may
// stop waiting for it.
struct ResolveState {
    // Guards the fields below; done is notified once finished is set.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int result = -1;
    uint32_t address = 0;
    uint16_t port = 0;
};

// The look-up runs without the lock, so a waiting caller can go on checking its stop flag. The
// first address found is taken, and both results stay in network order.
void ResolveInto(const std::string& host, const std::string& service, ResolveState& state)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    int result = -1;
    uint32_t address = 0;
    uint16_t port = 0;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0 && found && found->ai_addr) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        address = in->sin_addr.s_addr;
        port = in->sin_port;
        result = 0;
    }
    if (found)
        ::freeaddrinfo(found);
    std::lock_guard<std::mutex> guard(state.lock);
    state.result = result;
    state.address = address;
    state.port = port;
    // Set under the same lock as the results, so a waiter that sees finished true also sees the
    // values.
    state.finished = true;
    state.done.notify_all();
}

} // namespace

int KyvResolveIPv4(const char* host, const char* service, const std::atomic<bool>* stop, uint32_t* address,
                   uint16_t* port)
{
    if (!host || !service || !address || !port)
        return -1;
    // Shared ownership: when the caller stops early and returns 1, the look-up thread still has a
    // live object to write to.
    auto state = std::make_shared<ResolveState>();
    const bool numeric = [&] {
        in_addr parsed{};
        return ::inet_pton(AF_INET, host, &parsed) == 1;
    }();
    if (numeric || !stop) {
        // A dotted address resolves at once; without a stop flag there is
        // nothing to wait for beside the look-up.
        ResolveInto(host, service, *state);
    } else {
        try {
            // The strings are copied because the caller's pointers may be gone before the detached
            // thread has finished with them.
            std::thread([state, name = std::string(host), wanted = std::string(service)] {
                ResolveInto(name, wanted, *state);
            }).detach();
        } catch (const std::system_error&) {
            // No thread could be started, so the look-up runs here and the stop flag cannot cut it
            // short.
            ResolveInto(host, service, *state);
        }
    }
    std::unique_lock<std::mutex> lock(state->lock);
    // After a look-up made on this thread finished is already true and the loop is skipped.
    while (!state->finished) {
        if (stop && stop->load())
            return 1;
        // Setting the stop flag does not notify done, so the wait wakes every 10 ms to check it.
        state->done.wait_for(lock, std::chrono::milliseconds(10));
    }
    // The caller's address and port are written on success only.
    if (state->result != 0)
        return -1;
    *address = state->address;
    *port = state->port;
    return 0;
}
