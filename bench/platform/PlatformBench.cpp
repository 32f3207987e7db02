// The costs the network worker and the text paths pay per call.
#include <benchmark/benchmark.h>

#include "kyvsock.h"

#include <unistd.h>

#include <string>

namespace {

// A set and a zero wait on a queue-style WinSock event.
void BM_SetAndWaitEvent(benchmark::State& state)
{
    WSAEVENT event = WSACreateEvent();
    for (auto _ : state) {
        WSASetEvent(event);
        benchmark::DoNotOptimize(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE));
        WSAResetEvent(event);
    }
    WSACloseEvent(event);
}
BENCHMARK(BM_SetAndWaitEvent);

// The worker's pass: re-select the socket, wait on socket and queue events,
// read what came, reset.
void BM_WorkerPassWithData(benchmark::State& state)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    int pair[2];
    (::socketpair)(AF_UNIX, SOCK_STREAM, 0, pair);
    const SOCKET s = SOCKET(pair[0]);
    WSAEVENT events[2] = {WSACreateEvent(), WSACreateEvent()};
    char buf[256];
    for (auto _ : state) {
        WSAEventSelect(s, events[0], FD_READ | FD_CLOSE);
        (void)::write(pair[1], buf, 64);
        benchmark::DoNotOptimize(WSAWaitForMultipleEvents(2, events, FALSE, 1000, FALSE));
        benchmark::DoNotOptimize(recv(s, buf, sizeof(buf), 0));
        WSAResetEvent(events[0]);
    }
    closesocket(s);
    ::close(pair[1]);
    WSACloseEvent(events[0]);
    WSACloseEvent(events[1]);
    WSACleanup();
}
BENCHMARK(BM_WorkerPassWithData);

void BM_GbkToWide(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "\xBD\xC7\xC9\xAB" "Lv.10 ";
    char16_t out[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out, 256));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GbkToWide);

} // namespace
