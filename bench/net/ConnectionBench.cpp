// Heap allocations per frame on the connection's own paths, over a real
// loopback socket, for the message mix of FrameBench.cpp:
// - send: the copy the dispatcher queues (CPacketBuffer::Clone), the
//   outgoing queue, WeskConnection::SendPacket (frame, encipher, send, wipe,
//   free);
// - receive: WeskConnection::Receive (read, decipher, decompress, wrap), the
//   incoming queue, the message that takes the buffer over and frees it.
// The server end is this benchmark's own socket: what it does (framing the
// messages it sends, reading what it gets) is not counted. Compressed sends
// show one allocation per frame: snappy's, made inside every compress call
// (snappy_allocs/call measures it on its own). The times include the system
// calls of the socket and are no measure of the pipeline.
#include "AllocationCounter.h"
#include "Anchors.h"
#include "BenchOnce.h"
#include "CryptTool.h"
#include "MessageMix.h"
#include "MessageQueue.h"
#include "NetFrame.h"
#include "PacketBase.h"
#include "PacketBuffer.h"
#include "WeskConnection.h"
#include "kyvsock.h"

#include <benchmark/benchmark.h>
#include <snappy.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using kyvbench::Bytes;
using kyvbench::CAllocationScope;
using kyvbench::ToolPtr;

const uint8_t kKey[16] = {0x3E, 0x71, 0xA9, 0x04, 0x2B, 0xD8, 0x5F, 0x1C,
                          0x6E, 0x93, 0xB7, 0xA0, 0xD2, 0x4C, 0x58, 0x11};

// Frames go out in bursts that the socket buffers hold without a reader.
constexpr size_t kBurstBytes = 64 * 1024;

const std::vector<Bytes>& Mix()
{
    static const std::vector<Bytes> mix = kyvbench::CMessageMaker(11).Mix(512);
    return mix;
}

// A connected pair: the client is a WeskConnection that has done its
// handshake, the server a plain socket.
class CLoopback {
public:
    CLoopback(bool compressed, int32_t cipher)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_Listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(int(m_Listener), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(int(m_Listener), 1) != 0 ||
            ::getsockname(int(m_Listener), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        std::thread server([&] {
            const int fd = ::accept(int(m_Listener), nullptr, nullptr);
            if (fd < 0)
                return;
            m_Server = SOCKET(fd);
            Bytes handshake = {uint8_t((compressed ? 0x80 : 0) | cipher), uint8_t(sizeof(kKey))};
            handshake.insert(handshake.end(), kKey, kKey + sizeof(kKey));
            send(m_Server, reinterpret_cast<const char*>(handshake.data()), int(handshake.size()), 0);
        });
        m_bOpen = m_Client.ConnectAddress(INADDR_LOOPBACK, ntohs(address.sin_port), 10) == 0;
        server.join();
        m_bOpen = m_bOpen && m_Server != INVALID_SOCKET;
        u_long nonBlocking = 1;
        if (m_bOpen)
            ioctlsocket(m_Server, FIONBIO, &nonBlocking);
    }
    ~CLoopback()
    {
        m_Client.Close();
        if (m_Server != INVALID_SOCKET)
            closesocket(m_Server);
        if (m_Listener != INVALID_SOCKET)
            closesocket(m_Listener);
        WSACleanup();
    }

    bool IsOpen() const { return m_bOpen; }
    WeskConnection& Client() { return m_Client; }

    // Reads whatever the client has sent; the count of bytes.
    size_t DrainServer()
    {
        size_t total = 0;
        for (;;) {
            const int n = recv(m_Server, m_Scratch, int(sizeof(m_Scratch)), 0);
            if (n <= 0)
                return total;
            total += size_t(n);
        }
    }

    bool SendFromServer(const uint8_t* bytes, size_t length)
    {
        while (length > 0) {
            const int n = send(m_Server, reinterpret_cast<const char*>(bytes), int(length), 0);
            if (n <= 0)
                return false;
            bytes += n;
            length -= size_t(n);
        }
        return true;
    }

private:
    SOCKET m_Listener = INVALID_SOCKET;
    SOCKET m_Server = INVALID_SOCKET;
    WeskConnection m_Client{0};
    bool m_bOpen = false;
    char m_Scratch[64 * 1024];
};

void Label(benchmark::State& state, const char* direction)
{
    char label[64];
    std::snprintf(label, sizeof(label), "%s mix cipher %d %s", direction, int(state.range(0)),
                  state.range(1) ? "snappy" : "plain");
    state.SetLabel(label);
}

void BM_ConnectionSend(benchmark::State& state)
{
    const int32_t cipher = int32_t(state.range(0));
    const bool compressed = state.range(1) != 0;
    Label(state, "send");
    CLoopback link(compressed, cipher);
    if (!link.IsOpen()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // The messages as their senders built them.
    std::vector<std::unique_ptr<CPacketBuffer>> messages;
    for (const Bytes& m : Mix()) {
        auto buffer = std::make_unique<CPacketBuffer>();
        buffer->InitForSend(int32_t(m.size()), LoadLE16(m.data() + PACKET_HDR_MSGID), 0);
        buffer->AppendBytes(m.data() + PACKET_HEADER_SIZE, int32_t(m.size()) - PACKET_HEADER_SIZE);
        messages.push_back(std::move(buffer));
    }
    MessageQueue outgoing;
    std::vector<CPacketBuffer*> draining;
    draining.reserve(messages.size());
    // Every message once, in bursts; the allocations are added up.
    auto sendAll = [&](uint64_t& allocations, bool timed) {
        for (size_t first = 0; first < messages.size();) {
            CAllocationScope scope;
            size_t burst = 0, last = first;
            for (; last < messages.size() && burst < kBurstBytes; ++last) {
                CPacketBuffer* copy = messages[last]->Clone();
                copy->SetSlot(0);
                copy->Rewind();
                outgoing.Push(copy);
                burst += size_t(copy->GetLength());
            }
            outgoing.TakeAll(draining);
            bool sent = true;
            for (CPacketBuffer* buffer : draining)
                sent = link.Client().SendPacket(buffer) >= 0 && sent;
            draining.clear();
            allocations += scope.Count();
            first = last;
            if (timed)
                state.PauseTiming();
            link.DrainServer();
            if (timed)
                state.ResumeTiming();
            if (!sent)
                return false;
        }
        return true;
    };
    // A first round grows the queue and the frame buffer to what the mix needs.
    uint64_t allocations = 0;
    if (!sendAll(allocations, false)) {
        state.SkipWithError("send failed");
        return;
    }
    allocations = 0;
    for (auto _ : state)
        if (!sendAll(allocations, true)) {
            state.SkipWithError("send failed");
            return;
        }
    const double frames = double(state.iterations()) * double(messages.size());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = double(allocations) / frames;
    if (compressed) {
        // What snappy itself allocates in one compress call.
        const Bytes& m = Mix().front();
        std::vector<char> out(snappy::MaxCompressedLength(m.size()));
        size_t packed = 0;
        CAllocationScope scope;
        snappy::RawCompress(reinterpret_cast<const char*>(m.data()), m.size(), out.data(), &packed);
        state.counters["snappy_allocs/call"] = double(scope.Count());
    }
}

void BM_ConnectionReceive(benchmark::State& state)
{
    const int32_t cipher = int32_t(state.range(0));
    const bool compressed = state.range(1) != 0;
    Label(state, "receive");
    CLoopback link(compressed, cipher);
    if (!link.IsOpen()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    ToolPtr serverTool(CreateCryptTool(cipher, kKey, sizeof(kKey)));
    NetFrame::FrameBytes frame;
    Bytes burstBytes;
    MessageQueue incoming;
    const std::vector<Bytes>& mix = Mix();
    // Every message once, in bursts that the server sends and the client
    // takes in; the client's allocations are added up.
    auto receiveAll = [&](uint64_t& allocations, bool timed) -> const char* {
        for (size_t first = 0; first < mix.size();) {
            if (timed)
                state.PauseTiming();
            burstBytes.clear();
            size_t last = first;
            for (; last < mix.size() && burstBytes.size() < kBurstBytes; ++last) {
                const Bytes& m = mix[last];
                NetFrame::Encode(m.data(), int32_t(m.size()), compressed, cipher, serverTool.get(), frame);
                burstBytes.insert(burstBytes.end(), frame.begin(), frame.end());
            }
            const bool sent = link.SendFromServer(burstBytes.data(), burstBytes.size());
            if (timed)
                state.ResumeTiming();
            if (!sent)
                return "the server could not send";
            CAllocationScope scope;
            for (size_t got = first; got < last;) {
                CPacketBuffer* buffer = nullptr;
                if (link.Client().Receive(&buffer, 0) == 0)
                    return "connection lost";
                if (!buffer)
                    continue;
                incoming.Push(buffer);
                const PacketBase message(incoming.Pop());
                benchmark::DoNotOptimize(message.GetMessageId());
                ++got;
            }
            allocations += scope.Count();
            first = last;
        }
        return nullptr;
    };
    // A first round makes the receive block and fills the pools.
    uint64_t allocations = 0;
    if (const char* failed = receiveAll(allocations, false)) {
        state.SkipWithError(failed);
        return;
    }
    allocations = 0;
    for (auto _ : state)
        if (const char* failed = receiveAll(allocations, true)) {
            state.SkipWithError(failed);
            return;
        }
    const double frames = double(state.iterations()) * double(mix.size());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = double(allocations) / frames;
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"cipher", "snappy"});
    for (int64_t cipher : {CRYPT_NONE, CRYPT_BLOWFISH, CRYPT_NOTOR, CRYPT_MIXRND})
        for (int64_t compressed : {1, 0})
            b->Args({cipher, compressed});
    kyvbench::MinTimeUnlessOnce(b, 0.1);
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_ConnectionSend)->Apply(Cases);
BENCHMARK(BM_ConnectionReceive)->Apply(Cases);
