// Windows Sockets 2, as the modules use it, on POSIX sockets and poll.
//
// A SOCKET is the descriptor; a socket made by a POSIX call (accept, say) can
// be used with these calls too. The calls whose names POSIX also uses
// (socket, connect, send, recv, shutdown, setsockopt, select) are routed to
// the WinSock-shaped versions below by function-like macros, so code written
// for WinSock compiles and behaves as there: errors come back through
// WSAGetLastError as WinSock numbers, a send to a closed peer never raises
// SIGPIPE, a non-blocking connect reports WSAEWOULDBLOCK, and the socket
// events of WSAEventSelect follow WinSock's record and re-enable rules.
// getaddrinfo and freeaddrinfo are the POSIX ones; a POSIX call of a routed
// name stays reachable as (::name)(...).
#pragma once

#include "kyvwin.h"

#include <atomic>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

typedef uintptr_t SOCKET;
#define INVALID_SOCKET (~SOCKET(0))
#define SOCKET_ERROR (-1)

#define SD_RECEIVE SHUT_RD
#define SD_SEND SHUT_WR
#define SD_BOTH SHUT_RDWR

// WinSock error numbers.
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSA_INVALID_HANDLE 6
#define WSA_INVALID_PARAMETER 87

// The WinSock number of a POSIX errno value.
KYVWIN_API int KyvWsaErrorFromErrno(int error);

// ---------------------------------------------------------------------------
// Start-up. Every socket() needs a WSAStartup that has not been cleaned up.
// ---------------------------------------------------------------------------
#define MAKEWORD(low, high) (WORD((BYTE(low)) | (WORD(BYTE(high)) << 8)))
#define LOBYTE(w) (BYTE(WORD(w) & 0xFF))
#define HIBYTE(w) (BYTE(WORD(w) >> 8))
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

extern "C" {
// Offers the version asked for, at most 2.2; below 1.0 is WSAVERNOTSUPPORTED.
KYVWIN_API int WSAStartup(WORD versionRequested, LPWSADATA data);
KYVWIN_API int WSACleanup(void);
KYVWIN_API int WSAGetLastError(void);
KYVWIN_API void WSASetLastError(int error);
}
// The successful WSAStartup calls and the WSACleanup calls that released
// one, counted since the process began.
KYVWIN_API void KyvGetWsaStartupCounts(int* starts, int* releases);

// ---------------------------------------------------------------------------
// Sockets.
// ---------------------------------------------------------------------------
KYVWIN_API SOCKET KyvSocket(int family, int type, int protocol);
KYVWIN_API int KyvConnect(SOCKET s, const sockaddr* address, int addressLength);
KYVWIN_API int KyvSend(SOCKET s, const char* buffer, int length, int flags);
KYVWIN_API int KyvRecv(SOCKET s, char* buffer, int length, int flags);
KYVWIN_API int KyvShutdown(SOCKET s, int how);
// SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds, as WinSock's do.
KYVWIN_API int KyvSetSockOpt(SOCKET s, int level, int name, const char* value, int length);
// nfds is ignored; a null timeout waits for ever; the sets keep the ready
// sockets. A connect that failed shows in the exception set.
KYVWIN_API int KyvSelect(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout);

extern "C" {
KYVWIN_API int closesocket(SOCKET s);
// FIONBIO (non-blocking on/off) and FIONREAD (bytes that can be read).
KYVWIN_API int ioctlsocket(SOCKET s, long command, u_long* argument);
}

#define socket(family, type, protocol) KyvSocket(family, type, protocol)
#define connect(s, address, length) KyvConnect(s, address, length)
#define send(s, buffer, length, flags) KyvSend(s, buffer, length, flags)
#define recv(s, buffer, length, flags) KyvRecv(s, buffer, length, flags)
#define shutdown(s, how) KyvShutdown(s, how)
#define setsockopt(s, level, name, value, length) KyvSetSockOpt(s, level, name, value, length)
#define select(nfds, readSet, writeSet, exceptSet, timeout) KyvSelect(nfds, readSet, writeSet, exceptSet, timeout)

// A socket beyond what an fd_set holds is left out of the set (WinSock's
// FD_SET likewise ignores a socket once its set is full) instead of writing
// past its end.
inline void KyvFdSet(SOCKET s, fd_set* set)
{
    if (s < SOCKET(FD_SETSIZE))
        __FD_SET(int(s), set);
}
inline void KyvFdClr(SOCKET s, fd_set* set)
{
    if (s < SOCKET(FD_SETSIZE))
        __FD_CLR(int(s), set);
}
inline bool KyvFdIsSet(SOCKET s, const fd_set* set)
{
    return s < SOCKET(FD_SETSIZE) && __FD_ISSET(int(s), set);
}
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#define FD_SET(s, set) KyvFdSet(SOCKET(s), set)
#define FD_CLR(s, set) KyvFdClr(SOCKET(s), set)
#define FD_ISSET(s, set) KyvFdIsSet(SOCKET(s), set)

// ---------------------------------------------------------------------------
// Socket events. A WSAEVENT is a manual-reset kernel event (kyvwin.h): it can
// be waited on with the other handles. WSAEventSelect makes the socket
// non-blocking and records a network event once until its re-enabling call
// (recv for FD_READ, a send that would block for FD_WRITE); FD_CONNECT and
// FD_CLOSE are recorded once. The waits watch the sockets selected into the
// events they wait on, so a socket event is signalled when its socket is
// ready.
// ---------------------------------------------------------------------------
typedef HANDLE WSAEVENT;
#define WSA_INVALID_EVENT (static_cast<WSAEVENT>(nullptr))
#define WSA_MAXIMUM_WAIT_EVENTS MAXIMUM_WAIT_OBJECTS
#define WSA_WAIT_EVENT_0 WAIT_OBJECT_0
#define WSA_WAIT_TIMEOUT WAIT_TIMEOUT
#define WSA_WAIT_FAILED WAIT_FAILED
#define WSA_WAIT_IO_COMPLETION 0xC0u
#define WSA_INFINITE INFINITE

#define FD_READ_BIT 0
#define FD_READ (1 << FD_READ_BIT)
#define FD_WRITE_BIT 1
#define FD_WRITE (1 << FD_WRITE_BIT)
#define FD_OOB_BIT 2
#define FD_OOB (1 << FD_OOB_BIT)
#define FD_ACCEPT_BIT 3
#define FD_ACCEPT (1 << FD_ACCEPT_BIT)
#define FD_CONNECT_BIT 4
#define FD_CONNECT (1 << FD_CONNECT_BIT)
#define FD_CLOSE_BIT 5
#define FD_CLOSE (1 << FD_CLOSE_BIT)
#define FD_MAX_EVENTS 10

struct WSANETWORKEVENTS {
    LONG lNetworkEvents;
    int iErrorCode[FD_MAX_EVENTS];
};
typedef WSANETWORKEVENTS* LPWSANETWORKEVENTS;

extern "C" {
KYVWIN_API WSAEVENT WSACreateEvent(void);
KYVWIN_API BOOL WSACloseEvent(WSAEVENT event);
KYVWIN_API BOOL WSASetEvent(WSAEVENT event);
KYVWIN_API BOOL WSAResetEvent(WSAEVENT event);
// FD_READ, FD_WRITE, FD_CONNECT and FD_CLOSE; 0 cancels the selection.
KYVWIN_API int WSAEventSelect(SOCKET s, WSAEVENT event, LONG networkEvents);
// Hands out and clears the socket's record; resets the event when given.
KYVWIN_API int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS networkEvents);
// The wait of WaitForMultipleObjects; never alertable here.
KYVWIN_API DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout,
                                          BOOL alertable);
}

// Resolves a host name (or a dotted address) and a port for an IPv4 stream
// socket, as getaddrinfo would: *address and *port in network order. A name
// look-up may wait long on a resolver that does not answer; the caller's
// stop flag (may be null) ends the wait within a few milliseconds, and the
// look-up then finishes on a thread of its own, touching nothing of the
// caller's. 0 when resolved, 1 when stopped, -1 when the name does not
// resolve.
KYVWIN_API int KyvResolveIPv4(const char* host, const char* service, const std::atomic<bool>* stop,
                              uint32_t* address, uint16_t* port);
