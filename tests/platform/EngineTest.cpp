// The headless engine: messages, transport, console, strings, files, objects.
#include <gtest/gtest.h>

#include "ClientShellStub.h"
#include "FreedSecretWatch.h"
#include "InlMsg.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "iclientshell.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltdrawprim.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "iservershell.h"
#include "kyvwin.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

IMessageWriter* NewMessage(CKyvEngine& engine)
{
    IMessageWriter* writer = nullptr;
    EXPECT_EQ(engine.GetCommon()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    return writer;
}

IMessageReader* ReaderOf(IMessageWriter* writer)
{
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    return reader;
}

} // namespace

TEST(EngineMessage, EveryWriteReadsBackInOrderAfterSeekingToZero)
{
    CKyvEngine engine;
    HOBJECT object = engine.CreateTestObject("door");
    HSTRING text = engine.GetServer()->CreateString("handle text");
    const uint8_t raw[3] = {0xA5, 0x5A, 0x07};

    IMessageWriter* writer = NewMessage(engine);
    writer->WriteBits(1, 1);
    writer->WriteBits(0x5, 3);
    writer->WriteBits(0xDEADBEEF, 32);
    writer->WriteBits(0xFFFFFFFF, 7); // only the low 7 bits are kept
    writer->WriteBits64(0x0123456789ABCDEFull, 64);
    writer->WriteBits64(0x1FFFFFFFFull, 33);
    writer->WriteData(raw, 19);
    writer->WriteString("plain text");
    writer->WriteString(nullptr);
    writer->WriteStringHandle(text);
    writer->WriteObject(object);
    writer->WriteObject(nullptr);
    EXPECT_EQ(writer->Size(), 1u + 3 + 32 + 7 + 64 + 33 + 19 + 11 * 8 + 8 + 12 * 8 + 32 + 32);

    IMessageReader* reader = ReaderOf(writer);
    reader->ReadBits(20); // move away, then rewind
    reader->SeekTo(0);
    EXPECT_EQ(reader->ReadBits(1), 1u);
    EXPECT_EQ(reader->ReadBits(3), 5u);
    EXPECT_EQ(reader->ReadBits(32), 0xDEADBEEFu);
    EXPECT_EQ(reader->ReadBits(7), 0x7Fu);
    EXPECT_EQ(reader->ReadBits64(64), 0x0123456789ABCDEFull);
    EXPECT_EQ(reader->ReadBits64(33), 0x1FFFFFFFFull);
    uint8_t data[3] = {0, 0, 0xF8};
    reader->ReadData(data, 19);
    EXPECT_EQ(data[0], 0xA5);
    EXPECT_EQ(data[1], 0x5A);
    EXPECT_EQ(data[2], 0xFF); // the low three bits read, the others kept
    char buffer[32];
    EXPECT_EQ(reader->ReadString(buffer, sizeof(buffer)), 10u);
    EXPECT_STREQ(buffer, "plain text");
    EXPECT_EQ(reader->ReadString(buffer, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "");
    HSTRING copy = reader->ReadStringHandle();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(engine.GetServer()->GetStringData(copy), "handle text");
    EXPECT_EQ(reader->ReadObject(), object);
    EXPECT_EQ(reader->ReadObject(), nullptr);
    EXPECT_EQ(reader->Tell(), reader->Size());
    EXPECT_EQ(engine.GetReadPastEndCount(), 0u);

    engine.GetServer()->FreeString(copy);
    engine.GetServer()->FreeString(text);
    reader->Release();
    writer->Release();
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
    EXPECT_EQ(engine.GetLiveStringCount(), 0);
}

// Every width written at every bit place lands bit for bit where a plain
// bit-at-a-time writer puts it, low bit first.
TEST(EngineMessage, EveryWidthAtEveryBitPlaceLandsBitForBit)
{
    CKyvEngine engine;
    const uint64_t pattern = 0xF0E1D2C3B4A59687ull;
    for (uint32_t lead = 0; lead < 8; ++lead)
        for (uint32_t width = 1; width <= 64; ++width) {
            SCOPED_TRACE(testing::Message() << lead << " then " << width);
            IMessageWriter* writer = NewMessage(engine);
            writer->WriteBits(0x55, lead);
            writer->WriteBits64(pattern, width);
            writer->WriteBits(1, 1);
            std::vector<uint8_t> wanted((lead + width + 1 + 7) / 8, 0);
            uint32_t at = 0;
            const auto put = [&](uint64_t value, uint32_t bits) {
                for (uint32_t i = 0; i < bits; ++i, ++at)
                    wanted[at / 8] |= uint8_t(((value >> i) & 1) << (at % 8));
            };
            put(0x55, lead);
            put(pattern, width);
            put(1, 1);
            ASSERT_EQ(writer->Size(), at);
            IMessageReader* reader = ReaderOf(writer);
            std::vector<uint8_t> got;
            for (uint32_t bit = 0; bit < at; bit += 8)
                got.push_back(uint8_t(reader->ReadBits(std::min<uint32_t>(8, at - bit))));
            EXPECT_EQ(got, wanted);
            reader->Release();
            writer->Release();
        }
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
}

TEST(EngineMessage, ReadsPastTheEndGiveZeroAndAreCounted)
{
    CKyvEngine engine;
    IMessageWriter* writer = NewMessage(engine);
    writer->WriteBits(0xABC, 12);
    writer->WriteString("abc");
    IMessageReader* reader = ReaderOf(writer);

    EXPECT_EQ(reader->ReadBits(8), 0xBCu);
    EXPECT_EQ(reader->ReadBits(8), 0x1Au); // 4 bits of 0xA, then 4 of 'a'
    reader->SeekTo(12 + 32);
    EXPECT_EQ(reader->ReadBits(32), 0u);
    EXPECT_EQ(reader->ReadBits64(64), 0u);
    EXPECT_EQ(engine.GetReadPastEndCount(), 2u);

    reader->SeekTo(1000); // clamped to the end
    EXPECT_EQ(reader->Tell(), reader->Size());
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(reader->ReadString(buffer, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(reader->ReadObject(), nullptr);
    EXPECT_EQ(engine.GetReadPastEndCount(), 4u);
    reader->Release();
    writer->Release();
}

TEST(EngineMessage, ByteAlignedDataAndVectorsRoundTrip)
{
    CKyvEngine engine;
    const LTVector position(1.5f, -2.0f, 1e6f);
    const uint8_t tail[2] = {0xFF, 0x2D};
    IMessageWriter* writer = NewMessage(engine);
    writer->WriteBits(100, 32);
    writer->WriteData(&position, 96);
    writer->WriteData(tail, 13); // a whole byte and five bits
    writer->WriteData(&position, 96); // now unaligned
    IMessageReader* reader = ReaderOf(writer);
    EXPECT_EQ(reader->ReadBits(32), 100u);
    LTVector first, second;
    reader->ReadData(&first, 96);
    uint8_t back[2] = {0, 0};
    reader->ReadData(back, 13);
    reader->ReadData(&second, 96);
    EXPECT_EQ(first, position);
    EXPECT_EQ(second, position);
    EXPECT_EQ(back[0], 0xFF);
    EXPECT_EQ(back[1], 0x0D);
    EXPECT_EQ(engine.GetReadPastEndCount(), 0u);

    // An aligned copy that runs past the end reads what is there and zeros.
    reader->SeekTo(32 + 96 + 13 + 64);
    uint8_t rest[8];
    std::memset(rest, 0xEE, sizeof(rest));
    reader->ReadData(rest, 64);
    float z = 0;
    std::memcpy(&z, rest, 4);
    EXPECT_EQ(z, 1e6f);
    EXPECT_EQ(rest[4], 0);
    EXPECT_GT(engine.GetReadPastEndCount(), 0u);
    reader->Release();
    writer->Release();
}

// A message may carry a password: as it grows, the storage it gives back
// is wiped first, whether it grows by bits, by whole bytes or as the copy a
// reader takes.
TEST(EngineMessage, AGrowingMessageGivesBackNoCopyOfWhatItHolds)
{
    CKyvEngine engine;
    const std::string password = "Cobalt-Heron-6021-Lattice";
    const std::vector<uint8_t> bytes(3000, 0x5C);
    IMessageWriter* writer = NewMessage(engine);
    IMessageReader* reader = nullptr;
    {
        CFreedSecretWatch watch(password);
        writer->WriteBits(6, 32);
        writer->WriteString(password.c_str());
        for (uint32_t i = 0; i < 400; ++i)
            writer->WriteBits(i, 9);
        writer->WriteData(bytes.data(), uint32_t(bytes.size() * 8));
        reader = ReaderOf(writer);
        EXPECT_GE(watch.BlocksFreed(), 3u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    EXPECT_EQ(reader->ReadBits(32), 6u);
    char text[64];
    EXPECT_EQ(reader->ReadString(text, sizeof(text)), password.size());
    EXPECT_EQ(std::string(text), password);
    for (uint32_t i = 0; i < 400; ++i)
        ASSERT_EQ(reader->ReadBits(9), i);
    std::vector<uint8_t> back(bytes.size());
    reader->ReadData(back.data(), uint32_t(back.size() * 8));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(engine.GetReadPastEndCount(), 0u);
    reader->Release();
    writer->Release();
}

TEST(EngineMessage, LongStringIsCutToTheBufferAndTheRestSkipped)
{
    CKyvEngine engine;
    IMessageWriter* writer = NewMessage(engine);
    writer->WriteString("0123456789");
    writer->WriteBits(77, 32);
    IMessageReader* reader = ReaderOf(writer);
    char buffer[5];
    EXPECT_EQ(reader->ReadString(buffer, sizeof(buffer)), 10u);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(reader->ReadBits(32), 77u);
    reader->Release();
    writer->Release();
}

namespace {

class CRecordingServerShell final : public IServerShell {
public:
    const char* GetClassName() override { return "CRecordingServerShell"; }
    LTRESULT OnServerInitialized() override { return LT_OK; }
    void OnServerTerm() override {}
    uint32_t OnEngineQuery1(void*) override { return 0; }
    void OnAddClient(HCLIENT) override {}
    void OnRemoveClient(HCLIENT) override {}
    void ResetLiteObjects(void*) override {}
    void PrepareWorld() override {}
    ILTBaseClass* OnClientEnterWorld(HCLIENT) override { return nullptr; }
    void ResetObjectManager(void*) override {}
    void Update(float frameTime) override
    {
        ++m_Updates;
        m_LastFrameTime = frameTime;
    }
    void OnMessage(HCLIENT client, IMessageReader* message) override
    {
        m_Client = client;
        message->SeekTo(0);
        m_Received.push_back({message->ReadBits(32), message->ReadBits(32)});
        // Answer on the client side, as a spec would.
        if (m_pServer) {
            IMessageWriter* answer = nullptr;
            m_pCommon->CreateMessage(&answer);
            answer->AddRef();
            answer->WriteBits(7, 32);
            answer->WriteBits(m_Received.back().second + 1, 32);
            IMessageReader* reader = answer->CreateReader();
            reader->AddRef();
            m_pServer->SendToClient(reader, nullptr, MESSAGE_GUARANTEED);
            reader->Release();
            answer->Release();
        }
    }
    void OnEngineNotice2(void*, void*) override {}
    void OnEngineNotice0() override {}
    void CacheFiles() override {}
    void SeedRandom(uint32_t) override {}
    uint32_t OnEngineQuery2(void*, void*) override { return 0; }
    uint32_t OnEngineQuery3(void*, void*, void*) override { return 0; }

    ILTServer* m_pServer = nullptr;
    ILTCommon* m_pCommon = nullptr;
    HCLIENT m_Client = nullptr;
    int m_Updates = 0;
    float m_LastFrameTime = -1.0f;
    std::vector<std::pair<uint32_t, uint32_t>> m_Received;
};

class CRecordingClientShell final : public CClientShellStub {
public:
    const char* GetClassName() override { return "CRecordingClientShell"; }
    void OnMessage(IMessageReader* message) override
    {
        message->SeekTo(0);
        m_Received.push_back({message->ReadBits(32), message->ReadBits(32)});
        m_Threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_Received;
    std::vector<std::thread::id> m_Threads;
};

// A notification {7, event} the client module posts to itself through the
// server interface with no client, as its worker threads do.
void PostToClient(CKyvEngine& engine, uint32_t eventId)
{
    IMessageWriter* writer = nullptr;
    engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    writer->WriteBits(7, 32);
    writer->WriteBits(eventId, 32);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    engine.GetServer()->SendToClient(reader, nullptr, 0);
    reader->Release();
    writer->Release();
}

// The engine carries the event id without reading it; the transport tests
// use ids of their own, which encode the sender and the order.
void SendRequest(CKyvEngine& engine, uint32_t eventId, const char* secret = nullptr)
{
    IMessageWriter* writer = nullptr;
    engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    writer->WriteBits(6, 32);
    writer->WriteBits(eventId, 32);
    if (secret)
        writer->WriteString(secret);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    engine.GetClient()->SendToServer(reader, MESSAGE_GUARANTEED);
    reader->Release();
    writer->Release();
}

} // namespace

TEST(EngineTransport, RequestsReachTheServerShellAndNotificationsTheClientShell)
{
    KyvClockSetManual(1000, 1700000000000ULL);
    CKyvEngine engine;
    CRecordingServerShell server;
    server.m_pServer = engine.GetServer();
    server.m_pCommon = engine.GetCommon();
    CRecordingClientShell client;
    engine.GetMasterDatabase()->AddImplementation(&server, "IServerShell.Default", 4);
    engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);

    SendRequest(engine, 100);
    SendRequest(engine, 200);
    EXPECT_TRUE(server.m_Received.empty()); // nothing before the frame
    EXPECT_EQ(engine.GetQueuedMessageCount(), 2u);

    KyvClockAdvance(50);
    engine.RunFrame();
    EXPECT_EQ(server.m_Received, (std::vector<std::pair<uint32_t, uint32_t>>{{6, 100}, {6, 200}}));
    EXPECT_EQ(server.m_Client, engine.GetLocalClient());
    EXPECT_EQ(client.m_Received, (std::vector<std::pair<uint32_t, uint32_t>>{{7, 101}, {7, 201}}));
    EXPECT_EQ(server.m_Updates, 1);
    EXPECT_FLOAT_EQ(server.m_LastFrameTime, 0.05f);
    EXPECT_FLOAT_EQ(engine.GetServer()->GetFrameTime(), 0.05f);
    EXPECT_FLOAT_EQ(engine.GetServer()->GetTime(), 0.05f);

    const std::vector<CRecordedMessage> recorded = engine.GetRecordedMessages();
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].m_Route, EMessageRoute::ToServer);
    EXPECT_EQ(recorded[0].m_Flags, MESSAGE_GUARANTEED);
    EXPECT_EQ(recorded[2].m_Route, EMessageRoute::ToClient);
    EXPECT_EQ(recorded[2].GetGroup(), 7u);
    EXPECT_EQ(recorded[2].GetEventId(), 101u);
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);

    engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
    engine.GetMasterDatabase()->RemoveImplementation(&server, "IServerShell.Default");
    KyvClockSetReal();
}

// The engine finds the shells by name every frame and for every message: a
// shell published, replaced or taken away between frames is the one the next
// frame's messages reach (or none), also when its name's entry went with the
// last shell and came back with a new one.
TEST(EngineTransport, TheNextFrameReachesTheShellPublishedNow)
{
    CKyvEngine engine;
    CInterfaceDatabase* master = engine.GetMasterDatabase();
    CRecordingServerShell first, second, third;
    for (CRecordingServerShell* shell : {&first, &second, &third}) {
        shell->m_pServer = engine.GetServer();
        shell->m_pCommon = engine.GetCommon();
    }
    CRecordingClientShell client;
    master->AddImplementation(&first, "IServerShell.Default", 4);
    master->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);
    const auto step = [&](uint32_t eventId) {
        SendRequest(engine, eventId);
        engine.RunFrame();
    };
    step(100);

    // A second one of the name becomes current.
    master->AddImplementation(&second, "IServerShell.Default", 4);
    step(200);
    // The name's last one goes, and its entry with it; a new one brings a
    // new entry.
    master->RemoveImplementation(&first, "IServerShell.Default");
    master->RemoveImplementation(&second, "IServerShell.Default");
    step(300);
    master->AddImplementation(&third, "IServerShell.Default", 4);
    step(400);

    using Received = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(first.m_Received, (Received{{6, 100}}));
    EXPECT_EQ(second.m_Received, (Received{{6, 200}}));
    EXPECT_EQ(third.m_Received, (Received{{6, 400}}));
    EXPECT_EQ(first.m_Updates + second.m_Updates + third.m_Updates, 3); // none in the frame without a shell
    EXPECT_EQ(client.m_Received, (Received{{7, 101}, {7, 201}, {7, 401}}));

    // The client shell taken away: its notifications are no longer handed on.
    master->RemoveImplementation(&client, "IClientShell.Default");
    step(500);
    EXPECT_EQ(third.m_Received.back(), (std::pair<uint32_t, uint32_t>{6, 500}));
    EXPECT_EQ(client.m_Received.size(), 3u);
    master->RemoveImplementation(&third, "IServerShell.Default");
}

// Without call recording the engine keeps neither the client's calls nor
// the messages, and delivers as before; recording comes back when asked.
TEST(EngineTransport, CallRecordingOffKeepsNothingAndDeliversTheSame)
{
    CKyvEngine engine;
    CRecordingServerShell server;
    server.m_pServer = engine.GetServer();
    server.m_pCommon = engine.GetCommon();
    CRecordingClientShell client;
    engine.GetMasterDatabase()->AddImplementation(&server, "IServerShell.Default", 4);
    engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);
    engine.ClearClientCalls();
    engine.ClearRecordedMessages();

    engine.SetCallRecording(false);
    engine.GetClient()->Start3D();
    SendRequest(engine, 100);
    engine.RunFrame();
    EXPECT_EQ(client.m_Received, (std::vector<std::pair<uint32_t, uint32_t>>{{7, 101}}));
    EXPECT_TRUE(engine.GetClientCalls().empty());
    EXPECT_TRUE(engine.GetRecordedMessages().empty());

    engine.SetCallRecording(true);
    engine.GetClient()->FlipScreen(2);
    SendRequest(engine, 200);
    engine.RunFrame();
    EXPECT_EQ(engine.GetClientCalls(), std::vector<std::string>{"FlipScreen 2"});
    EXPECT_EQ(engine.GetRecordedMessages().size(), 2u);
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);

    engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
    engine.GetMasterDatabase()->RemoveImplementation(&server, "IServerShell.Default");
}

// A long run (hours of frames) keeps the latest calls only, in order.
TEST(EngineTransport, TheCallRecordKeepsTheLatestCalls)
{
    CKyvEngine engine;
    engine.ClearClientCalls();
    constexpr uint32_t kCalls = 200000;
    for (uint32_t i = 0; i < kCalls; ++i)
        engine.GetClient()->FlipScreen(i);
    const std::vector<std::string> calls = engine.GetClientCalls();
    ASSERT_GE(calls.size(), 32768u);
    EXPECT_LE(calls.size(), 65536u);
    for (size_t k = 0; k < calls.size(); ++k)
        ASSERT_EQ(calls[k], "FlipScreen " + std::to_string(kCalls - calls.size() + k)) << k;
}

// A client shell that runs frames of its own while it handles a message (a
// modal loop does): the messages still waiting in the outer delivery and
// those sent by the handler all arrive, each once, in the order of sending.
TEST(EngineTransport, FramesRunInsideADeliveryLoseNoMessage)
{
    class CModalClientShell final : public CClientShellStub {
    public:
        const char* GetClassName() override { return "CModalClientShell"; }
        void OnMessage(IMessageReader* message) override
        {
            message->SeekTo(0);
            message->ReadBits(32);
            const uint32_t event = message->ReadBits(32);
            m_Received.push_back(event);
            if (event == 2) {
                PostToClient(*m_pEngine, 10);
                m_pEngine->RunFrame();
                PostToClient(*m_pEngine, 11);
                m_pEngine->RunFrame();
            }
        }
        CKyvEngine* m_pEngine = nullptr;
        std::vector<uint32_t> m_Received;
    };
    CKyvEngine engine;
    CModalClientShell client;
    client.m_pEngine = &engine;
    engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);
    for (uint32_t event : {1u, 2u, 3u})
        PostToClient(engine, event);
    engine.RunFrame();
    EXPECT_EQ(client.m_Received, (std::vector<uint32_t>{1, 2, 3, 10, 11}));
    // A second round reuses the messages the first one gave back.
    client.m_Received.clear();
    for (uint32_t event : {1u, 2u, 3u})
        PostToClient(engine, event);
    engine.RunFrame();
    EXPECT_EQ(client.m_Received, (std::vector<uint32_t>{1, 2, 3, 10, 11}));
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
    engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}

// Sub-readers share their message's bits: each reads on after it is
// released, and a reused message starts empty.
TEST(EngineMessages, SubReadersKeepTheirBitsAndReusedMessagesStartEmpty)
{
    CKyvEngine engine;
    IMessageWriter* writer = nullptr;
    engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    writer->WriteBits(0xAAAA, 16);
    writer->WriteBits(0x1234, 16);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    writer->Release();
    IMessageReader* sub = reader->CreateSubReader(16);
    sub->AddRef();
    reader->Release();
    EXPECT_EQ(sub->ReadBits(16), 0x1234u);
    EXPECT_EQ(sub->Size(), 16u);
    sub->Release();
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);

    engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    EXPECT_EQ(writer->Size(), 0u);
    writer->WriteBits(5, 3);
    reader = writer->CreateReader();
    reader->AddRef();
    EXPECT_EQ(reader->Size(), 3u);
    EXPECT_EQ(reader->ReadBits(3), 5u);
    reader->Release();
    writer->Release();
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
}

// A message queued from one of the engine's readers keeps that reader's bits
// (shared, not copied): it arrives as sent when the reader is sent twice,
// read and released before the frame, or is a sub-reader further in.
TEST(EngineTransport, AReaderSentArrivesWithItsBitsWhateverTheSenderDoesAfter)
{
    CKyvEngine engine;
    class CBitsClientShell final : public CClientShellStub {
    public:
        void OnMessage(IMessageReader* message) override
        {
            std::vector<uint32_t> bytes;
            for (uint32_t at = 0; at < message->Size(); at += 8)
                bytes.push_back(message->ReadBits(std::min<uint32_t>(8, message->Size() - at)));
            m_Received.push_back({message->Size(), bytes});
        }
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> m_Received;
    } client;
    engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);

    IMessageWriter* writer = nullptr;
    engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    writer->WriteBits(0x07, 8);
    writer->WriteBits(0xBEEF, 16);
    writer->WriteBits(0x5, 3);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    ILTServer* server = engine.GetServer();
    ASSERT_EQ(server->SendToClient(reader, nullptr, 0), LT_OK);
    // The sender goes on reading its reader, and sends it again.
    EXPECT_EQ(reader->ReadBits(8), 0x07u);
    ASSERT_EQ(server->SendToClient(reader, nullptr, 0), LT_OK);
    EXPECT_EQ(reader->ReadBits(16), 0xBEEFu);
    IMessageReader* sub = reader->CreateSubReader(8);
    sub->AddRef();
    ASSERT_EQ(server->SendToClient(sub, nullptr, 0), LT_OK);
    sub->Release();
    reader->Release();
    // The writer used again does not reach what was sent.
    writer->WriteBits(0xFF, 8);
    writer->Release();

    engine.RunFrame();
    using Received = std::pair<uint32_t, std::vector<uint32_t>>;
    const Received whole{27, {0x07, 0xEF, 0xBE, 0x5}};
    const Received further{19, {0xEF, 0xBE, 0x5}};
    EXPECT_EQ(client.m_Received, (std::vector<Received>{whole, whole, further}));
    const std::vector<CRecordedMessage> recorded = engine.GetRecordedMessages();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].m_SizeBits, 27u);
    EXPECT_EQ(recorded[0].m_Data, (std::vector<uint8_t>{0x07, 0xEF, 0xBE, 0x5}));
    EXPECT_EQ(recorded[2].m_SizeBits, 19u);
    EXPECT_EQ(recorded[2].m_Data, (std::vector<uint8_t>{0xEF, 0xBE, 0x5}));
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
    EXPECT_EQ(engine.GetQueuedMessageCount(), 0u);
    engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}

// A key that goes down through the engine's window turns its commands on for
// the shell's next question, and off again when it goes up; the same for a
// command turned by hand. Ids on both sides of 256 (the client binds the low
// ones) answer alike.
TEST(EngineInput, KeysTurnTheirCommandsOnAndOffForTheNextQuestion)
{
    CKyvEngine engine;
    HWND window = static_cast<HWND>(engine.CreateMainWindow());
    ASSERT_NE(window, nullptr);
    const uint32_t ids[] = {0, 5, 63, 64, 255, 256, 300, 100000};
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (size_t i = 0; i < std::size(ids); ++i)
        keys.push_back({uint32_t('A' + i), ids[i]});
    engine.SetKeyCommands(keys);
    ILTClient* client = engine.GetClient();
    for (size_t i = 0; i < std::size(ids); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_FALSE(client->IsCommandOn(ids[i]));
        SendMessageA(window, WM_KEYDOWN, WPARAM('A' + i), 0);
        for (size_t j = 0; j < std::size(ids); ++j)
            EXPECT_EQ(client->IsCommandOn(ids[j]), j == i) << ids[j];
        SendMessageA(window, WM_KEYUP, WPARAM('A' + i), 0);
        EXPECT_FALSE(client->IsCommandOn(ids[i]));
        engine.SetCommandOn(ids[i], true);
        EXPECT_TRUE(client->IsCommandOn(ids[i]));
        engine.SetCommandOn(ids[i], false);
        EXPECT_FALSE(client->IsCommandOn(ids[i]));
    }
    // Two keys down at once, one let go: the other stays.
    SendMessageA(window, WM_KEYDOWN, WPARAM('B'), 0);
    SendMessageA(window, WM_KEYDOWN, WPARAM('C'), 0);
    SendMessageA(window, WM_KEYUP, WPARAM('B'), 0);
    EXPECT_FALSE(client->IsCommandOn(5));
    EXPECT_TRUE(client->IsCommandOn(63));
    SendMessageA(window, WM_KEYUP, WPARAM('C'), 0);
    EXPECT_FALSE(client->IsCommandOn(63));
}

TEST(EngineTransport, WorkerThreadsEnqueueAndTheMainThreadDelivers)
{
    CKyvEngine engine;
    CRecordingServerShell server;
    engine.GetMasterDatabase()->AddImplementation(&server, "IServerShell.Default", 4);

    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < 4; ++t)
        workers.emplace_back([&engine, t] {
            for (uint32_t i = 0; i < 50; ++i)
                SendRequest(engine, t * 1000 + i);
        });
    for (std::thread& worker : workers)
        worker.join();
    engine.RunFrame();
    ASSERT_EQ(server.m_Received.size(), 200u);
    // Each sender's messages keep their order.
    std::vector<uint32_t> last(4, 0);
    for (const auto& [group, event] : server.m_Received) {
        const uint32_t sender = event / 1000;
        EXPECT_GE(event % 1000 + 1, last[sender]);
        last[sender] = event % 1000 + 1;
    }
    engine.GetMasterDatabase()->RemoveImplementation(&server, "IServerShell.Default");
}

TEST(EngineTransport, APostToTheClientFromAWorkerThreadArrivesOnTheMainThread)
{
    CKyvEngine engine;
    CRecordingClientShell client;
    engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);

    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < 2; ++t)
        workers.emplace_back([&engine, t] {
            for (uint32_t i = 0; i < 20; ++i)
                PostToClient(engine, t * 1000 + i);
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(client.m_Received.empty()); // nothing before the frame
    engine.RunFrame();

    ASSERT_EQ(client.m_Received.size(), 40u);
    std::vector<uint32_t> next(2, 0);
    for (size_t i = 0; i < client.m_Received.size(); ++i) {
        const auto [group, event] = client.m_Received[i];
        EXPECT_EQ(group, 7u);
        // Each poster's notifications keep their order.
        EXPECT_EQ(event % 1000, next[event / 1000]++);
        EXPECT_EQ(client.m_Threads[i], std::this_thread::get_id());
    }
    const std::vector<CRecordedMessage> recorded = engine.GetRecordedMessages();
    ASSERT_EQ(recorded.size(), 40u);
    EXPECT_EQ(recorded[0].m_Route, EMessageRoute::ToClient);
    EXPECT_EQ(recorded[0].m_Flags, 0u);
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
    engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}

namespace {

// A client shell whose handlers open modal boxes as the client's windows
// do: the box's loop asks IsShutdownRequested once a pass until an answer
// (here: a number of passes) closes it.
class CModalClientShell final : public CClientShellStub {
public:
    CModalClientShell(CKyvEngine& engine, uint32_t opener) : m_Engine(engine), m_nOpener(opener) {}
    const char* GetClassName() override { return "CModalClientShell"; }
    void OnMessage(IMessageReader* message) override
    {
        message->SeekTo(0);
        message->ReadBits(32);
        const uint32_t event = message->ReadBits(32);
        m_Log.push_back("message " + std::to_string(event));
        if (event == m_nOpener)
            RunBox("box", 2);
        if (event == m_nOpener + 1)
            PostToClient(m_Engine, m_nOpener + 10);
    }
    void Update() override
    {
        m_Log.push_back("update");
        if (m_bBoxWhileDrawing) {
            m_bBoxWhileDrawing = false;
            ILTClient* client = m_Engine.GetClient();
            client->Start3D();
            RunBox("drawing box", 2);
            client->End3D(0);
        }
    }
    void RunBox(const std::string& name, int passes)
    {
        m_Log.push_back(name + " opens");
        for (int pass = 0; pass < passes; ++pass)
            if (m_Engine.GetClient()->IsShutdownRequested())
                break;
        m_Log.push_back(name + " closes");
    }

    CKyvEngine& m_Engine;
    uint32_t m_nOpener;
    bool m_bBoxWhileDrawing = false;
    std::vector<std::string> m_Log;
};

} // namespace

// Each pass of a modal loop is one engine frame at the host's pace: the
// messages after the one that opened the box arrive inside it, in order and
// once each, with the client shell's updates; a message sent meanwhile
// waits for the next frame. A frame inside the client shell's drawing
// leaves the client shell alone.
TEST(EngineTransport, AModalLoopRunsFramesThatDeliverTheNextMessagesInOrder)
{
    KyvClockSetManual(1000, 1700000000000ULL);
    CKyvEngine engine;
    CModalClientShell client(engine, 1);
    engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(engine.StartClientShell(&mode), LT_OK);

    for (uint32_t event : {1u, 2u, 3u})
        PostToClient(engine, event);
    engine.StepFrame(25);
    EXPECT_EQ(client.m_Log, (std::vector<std::string>{"message 1", "box opens", "message 2", "message 3", "update",
                                                      "message 11", "update", "box closes", "update"}));
    EXPECT_EQ(engine.GetFrameCount(), 3u);
    EXPECT_FLOAT_EQ(engine.GetClient()->GetTime(), 0.075f) << "each pass keeps the host's pace";
    EXPECT_EQ(engine.GetQueuedMessageCount(), 0u);

    client.m_Log.clear();
    client.m_bBoxWhileDrawing = true;
    engine.StepFrame(25);
    EXPECT_EQ(client.m_Log, (std::vector<std::string>{"update", "drawing box opens", "drawing box closes"}));
    EXPECT_EQ(engine.GetFrameCount(), 6u);

    // Once the application ends, a pass answers at once, without a frame.
    engine.RequestShutdown();
    EXPECT_EQ(engine.GetClient()->IsShutdownRequested(), LTTRUE);
    EXPECT_EQ(engine.GetFrameCount(), 6u);
    engine.EndClientShell();
    engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
    KyvClockSetReal();
}

TEST(EngineTransport, RedactedMessagesAreRecordedWithoutTheirPayload)
{
    CKyvEngine engine;
    CRecordingServerShell server;
    engine.GetMasterDatabase()->AddImplementation(&server, "IServerShell.Default", 4);
    engine.RedactMessages(6, INLMSG_CONNECT_TO_SERVER);

    SendRequest(engine, INLMSG_CONNECT_TO_SERVER, "hunter2");
    SendRequest(engine, INLMSG_SEND_CHAT_MSG, "visible");
    engine.RunFrame();

    ASSERT_EQ(server.m_Received.size(), 2u); // the shell still gets everything
    const std::vector<CRecordedMessage> recorded = engine.GetRecordedMessages();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_TRUE(recorded[0].m_bRedacted);
    EXPECT_EQ(recorded[0].m_Data.size(), 8u);
    EXPECT_EQ(recorded[0].GetEventId(), uint32_t(INLMSG_CONNECT_TO_SERVER));
    EXPECT_EQ(recorded[0].Describe().find("hunter2"), std::string::npos);
    const std::string kept(recorded[1].m_Data.begin(), recorded[1].m_Data.end());
    EXPECT_FALSE(recorded[1].m_bRedacted);
    EXPECT_NE(kept.find("visible"), std::string::npos);
    engine.GetMasterDatabase()->RemoveImplementation(&server, "IServerShell.Default");
}

TEST(EngineMaster, PublishesEveryEngineInterfaceUnderItsName)
{
    CKyvEngine engine;
    CInterfaceDatabase* master = engine.GetMasterDatabase();
    struct Case {
        const char* name;
        uint32_t version;
        IBase* expected;
    };
    const Case cases[] = {
        {"ILTServer.Default", 404, engine.GetServer()},
        {"ILTClient.Default", 404, engine.GetClient()},
        {"ILTCommon.Server", 4, engine.GetCommon()},
        {"ILTPhysics.Server", 0, engine.GetPhysics()},
        {"ILTModel.Server", 0, engine.GetModel()},
        {"ILTSoundMgr.Server", 0, engine.GetSoundMgr()},
        {"ILTDrawPrim.Default", 0, engine.GetDrawPrim()},
        {"ILTTexInterface.Default", 0, engine.GetTexInterface()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInterfaceNameMgr* entry = master->FindEntry(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetVersion(), c.version);
        EXPECT_EQ(entry->GetCurrent(), c.expected);
    }
    EXPECT_EQ(engine.GetServer()->GetSoundManager(), engine.GetSoundMgr());
}

TEST(EngineConsole, VariablesCommandsAndCapturedLines)
{
    CKyvEngine engine;
    ILTServer* server = engine.GetServer();
    ILTClient* client = engine.GetClient();

    EXPECT_EQ(server->FindConsoleVariable("DebugLevel"), nullptr);
    EXPECT_EQ(server->SetConsoleVariable("DebugLevel", "4.9"), LT_OK);
    HCONSOLEVAR level = client->FindConsoleVariable("debuglevel"); // any case
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(client->GetConsoleVariableFloat(level), 4.9f);
    EXPECT_TRUE(engine.RunConsoleCommand("DebugLevel 5"));
    EXPECT_FLOAT_EQ(server->GetConsoleVariableFloat(level), 5.0f);
    server->SetConsoleVariable("Name", "text");
    EXPECT_FLOAT_EQ(server->GetConsoleVariableFloat(server->FindConsoleVariable("Name")), 0.0f);
    EXPECT_STREQ(server->GetConsoleVariableString(server->FindConsoleVariable("Name")), "text");

    static std::vector<std::string> s_Args;
    s_Args.clear();
    auto command = [](int argc, char** argv) {
        for (int i = 0; i < argc; ++i)
            s_Args.push_back(argv[i]);
    };
    EXPECT_EQ(client->RegisterConsoleCommand("Teleport", command), LT_OK);
    EXPECT_EQ(client->RegisterConsoleCommand("teleport", command), LT_ALREADYEXISTS);
    EXPECT_EQ(client->RunConsoleCommand("teleport 10 \"two words\""), LT_OK);
    EXPECT_EQ(s_Args, (std::vector<std::string>{"10", "two words"}));
    EXPECT_EQ(client->UnregisterConsoleCommand("Teleport"), LT_OK);
    EXPECT_EQ(client->RunConsoleCommand("teleport"), LT_NOTFOUND);

    server->PrintToConsole("OnAddClient(%d)", 3);
    client->DebugPrint("%s interface not properly initialized.\n", "ILTModel");
    EXPECT_EQ(engine.GetConsoleLines(),
              (std::vector<std::string>{"OnAddClient(3)", "ILTModel interface not properly initialized.\n"}));
    engine.ClearConsoleLines();
    EXPECT_TRUE(engine.GetConsoleLines().empty());
}

// Names are found in any case of their ASCII letters, and only whole: a
// name that is another's start, or longer, or differs in a sign between the
// letters' cases or in a byte beyond ASCII, is a different one. A variable
// keeps its handle however many are made after it.
TEST(EngineConsole, NamesAreWholeAndOfAnyCase)
{
    CKyvEngine engine;
    ILTClient* client = engine.GetClient();
    const char* const names[] = {"Fog", "FogFarZ", "fog_near", "FOG[2]", "a", "Zed", "\xC4pfel"};
    for (const char* name : names)
        ASSERT_EQ(engine.GetServer()->SetConsoleVariable(name, name), LT_OK);
    const struct {
        const char* lookup;
        const char* found; // null: none
    } cases[] = {
        {"fog", "Fog"},          {"FOG", "Fog"},           {"fogfarz", "FogFarZ"}, {"FOGFARZ", "FogFarZ"},
        {"Fog_Near", "fog_near"}, {"fog[2]", "FOG[2]"},    {"A", "a"},             {"zED", "Zed"},
        {"Fo", nullptr},         {"FogFar", nullptr},      {"FogFarZZ", nullptr},  {"fog{2]", nullptr},
        {"", nullptr},           {"b", nullptr},           {"\xC4PFEL", "\xC4pfel"}, {"\xE4pfel", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookup);
        HCONSOLEVAR variable = client->FindConsoleVariable(c.lookup);
        if (!c.found) {
            EXPECT_EQ(variable, nullptr);
            continue;
        }
        ASSERT_NE(variable, nullptr);
        EXPECT_STREQ(client->GetConsoleVariableString(variable), c.found);
    }
    EXPECT_TRUE(engine.RunConsoleCommand("FOG_NEAR changed"));
    EXPECT_STREQ(client->GetConsoleVariableString(client->FindConsoleVariable("fog_near")), "changed");

    const HCONSOLEVAR fog = client->FindConsoleVariable("fog");
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(engine.GetServer()->SetConsoleVariable(("Many" + std::to_string(i)).c_str(), "1"), LT_OK);
    EXPECT_EQ(client->FindConsoleVariable("FOG"), fog);
    EXPECT_STREQ(client->GetConsoleVariableString(client->FindConsoleVariable("MANY299")), "1");
    EXPECT_EQ(client->FindConsoleVariable("Many300"), nullptr);
}

// The variable count grows by one for each variable made, from either side
// and from the console's "name value" line, and for nothing else: a value
// set again, a name in another case, a command, an empty name.
TEST(EngineConsole, TheCountGrowsOnlyWhenAVariableIsMade)
{
    CKyvEngine engine;
    ILTClient* client = engine.GetClient();
    ILTServer* server = engine.GetServer();
    static int s_Runs;
    // Counted afresh on each run (a repeated run keeps the static).
    s_Runs = 0;
    ASSERT_EQ(client->RegisterConsoleCommand("Ping", [](int, char**) { ++s_Runs; }), LT_OK);
    const struct {
        const char* step;
        std::function<void()> run;
        uint32_t count;
    } steps[] = {
        {"none yet", [] {}, 0},
        {"server makes", [&] { server->SetConsoleVariable("Fog", "1"); }, 1},
        {"client makes", [&] { client->SetConsoleVariable("Far", "2"); }, 2},
        {"set again", [&] { server->SetConsoleVariable("Fog", "3"); }, 2},
        {"other case", [&] { client->SetConsoleVariable("FOG", "4"); }, 2},
        {"console line makes", [&] { client->RunConsoleCommand("Near 5"); }, 3},
        {"console line sets", [&] { engine.RunConsoleCommand("near 6"); }, 3},
        {"command", [&] { client->RunConsoleCommand("Ping 1"); }, 3},
        {"empty name", [&] { server->SetConsoleVariable("", "1"); }, 3},
    };
    for (const auto& step : steps) {
        step.run();
        uint32_t onClient = ~0u, onServer = ~0u;
        EXPECT_EQ(client->GetConsoleVariableCount(&onClient), LT_OK);
        EXPECT_EQ(server->GetConsoleVariableCount(&onServer), LT_OK);
        EXPECT_EQ(onClient, step.count) << step.step;
        EXPECT_EQ(onServer, step.count) << step.step;
    }
    EXPECT_EQ(client->GetConsoleVariableCount(nullptr), LT_INVALIDPARAMS);
    EXPECT_EQ(s_Runs, 1);
    EXPECT_FLOAT_EQ(client->GetConsoleVariableFloat(client->FindConsoleVariable("fog")), 4.0f);
}

// A name is matched in any case of its ASCII letters wherever a letter
// stands (the look-up takes a name eight bytes at a time, then the rest),
// and every other byte only as itself.
TEST(EngineConsole, EveryByteAtEveryPlaceOfAName)
{
    CKyvEngine engine;
    ILTClient* client = engine.GetClient();
    for (const size_t place : {size_t(0), size_t(5), size_t(7), size_t(8), size_t(10)}) {
        for (int byte = 1; byte < 256; ++byte) {
            std::string name = "kmnpqrstuvw";
            name[place] = char(byte);
            ASSERT_EQ(engine.GetServer()->SetConsoleVariable(name.c_str(), name.c_str()), LT_OK);
            // The byte with the bit that tells a letter's cases apart flipped.
            std::string flipped = name;
            flipped[place] = char(byte ^ 0x20);
            const bool letter = byte < 0x80 && std::isalpha(byte);
            HCONSOLEVAR variable = client->FindConsoleVariable((letter ? flipped : name).c_str());
            ASSERT_NE(variable, nullptr) << place << " " << byte;
            EXPECT_EQ(client->GetConsoleVariableString(variable), name) << place << " " << byte;
            if (!letter && byte != 0x20) {
                if (HCONSOLEVAR other = client->FindConsoleVariable(flipped.c_str())) {
                    EXPECT_EQ(client->GetConsoleVariableString(other), flipped) << place << " " << byte;
                }
            }
        }
    }
}

// A look-up takes no lock: a worker looking names up while the main thread
// makes thousands of variables (the table outgrowing itself many times) finds
// an old variable under its one handle, a new one only with its value, and a
// name never set never.
TEST(EngineConsole, AWorkerLooksUpWhileVariablesAreMade)
{
    CKyvEngine engine;
    ILTClient* client = engine.GetClient();
    ILTServer* server = engine.GetServer();
    ASSERT_EQ(server->SetConsoleVariable("Early", "7"), LT_OK);
    const HCONSOLEVAR early = client->FindConsoleVariable("early");
    ASSERT_NE(early, nullptr);
    constexpr int kMade = 5000;
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::thread worker([&] {
        for (int round = 0; !done.load(); ++round) {
            if (client->FindConsoleVariable("EARLY") != early || client->FindConsoleVariable("Never") != nullptr)
                faults.fetch_add(1);
            // A name missed at a count is found once the count passes its
            // place among the variables made (the count is read first).
            const int index = round % kMade;
            const std::string name = "Made" + std::to_string(index);
            uint32_t count = 0;
            if (client->GetConsoleVariableCount(&count) != LT_OK)
                faults.fetch_add(1);
            HCONSOLEVAR made = client->FindConsoleVariable(name.c_str());
            if (made && std::string(client->GetConsoleVariableString(made)) != name)
                faults.fetch_add(1);
            if (!made && count > uint32_t(index) + 1)
                faults.fetch_add(1);
        }
    });
    for (int i = 0; i < kMade; ++i) {
        const std::string name = "Made" + std::to_string(i);
        server->SetConsoleVariable(name.c_str(), name.c_str());
    }
    done.store(true);
    worker.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(client->FindConsoleVariable("Early"), early);
    EXPECT_FLOAT_EQ(client->GetConsoleVariableFloat(early), 7.0f);
    for (int i = 0; i < kMade; i += 499) {
        const std::string name = "MADE" + std::to_string(i);
        HCONSOLEVAR made = client->FindConsoleVariable(name.c_str());
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(client->GetConsoleVariableString(made), ("Made" + std::to_string(i)).c_str());
    }
}

TEST(EngineStrings, LiveCountFollowsCreateAndFree)
{
    CKyvEngine engine;
    ILTServer* server = engine.GetServer();
    HSTRING a = server->CreateString("a");
    HSTRING b = engine.GetClient()->CreateString("b");
    EXPECT_EQ(server->CreateString(nullptr), nullptr);
    EXPECT_EQ(engine.GetLiveStringCount(), 2);
    EXPECT_STREQ(server->GetStringData(b), "b");
    server->FreeString(a);
    server->FreeString(a); // a second free is ignored
    EXPECT_EQ(server->GetStringData(a), nullptr);
    EXPECT_EQ(engine.GetLiveStringCount(), 1);
    server->FreeString(b);
    EXPECT_EQ(engine.GetLiveStringCount(), 0);
}

TEST(EngineFiles, OpenFileReadsUnderTheGameFolderWithBackslashesAndAnyCase)
{
    const fs::path folder = fs::temp_directory_path() / ("kyv_engine_files_" + std::to_string(::getpid()));
    fs::create_directories(folder / "Attributes");
    std::ofstream(folder / "Attributes" / "Skills.txt") << "0123456789";
    KyvSetGameFolder(folder.c_str());

    CKyvEngine engine;
    ILTStream* stream = nullptr;
    ASSERT_EQ(engine.GetServer()->OpenFile("attributes\\SKILLS.txt", &stream), LT_OK);
    uint32_t length = 0;
    EXPECT_EQ(stream->GetLen(&length), LT_OK);
    EXPECT_EQ(length, 10u);
    char data[4] = {};
    EXPECT_EQ(stream->Read(data, 4), LT_OK);
    EXPECT_EQ(std::string(data, 4), "0123");
    EXPECT_EQ(stream->SeekTo(8), LT_OK);
    EXPECT_EQ(stream->Read(data, 4), LT_ERROR); // only two remain
    EXPECT_EQ(std::string(data, 4), std::string("89\0\0", 4));
    stream->Release();

    EXPECT_EQ(engine.GetClient()->OpenFile("Attributes\\Missing.txt", &stream), LT_MISSINGFILE);
    EXPECT_EQ(stream, nullptr);

    KyvSetGameFolder(nullptr);
    fs::remove_all(folder);
}

namespace {

class CTestLink final : public LTObjRefLink {
public:
    void OnObjectRemoved() override
    {
        ++m_Notices;
        Unlink();
    }
    int m_Notices = 0;
};

} // namespace

// The count of flag changes moves with a write that changes a flag word and
// with a creation, not with a write of what is already there, a refused
// write or a read.
TEST(EngineObjects, FlagChangesAreCountedOnlyWhenAWordChanges)
{
    CKyvEngine engine;
    ILTCommon* common = engine.GetCommon();
    HOBJECT door = engine.CreateTestObject("door");
    uint64_t before = 0;
    ASSERT_EQ(common->GetObjectFlagChanges(&before), LT_OK);
    auto changes = [&] {
        uint64_t now = 0;
        EXPECT_EQ(common->GetObjectFlagChanges(&now), LT_OK);
        return now - before;
    };
    const struct {
        uint32_t kind, flags, mask;
        uint64_t counted;
    } writes[] = {
        {OFT_Flags, 0x5, 0x5, 1},      // two bits set: one change
        {OFT_Flags, 0x5, 0x5, 1},      // the same again
        {OFT_Flags, 0xFF, 0x0, 1},     // nothing under the mask
        {OFT_Flags2, 0x1, 0x1, 2},     // another word
        {OFT_Flags, 0x0, 0x4, 3},      // a bit cleared
        {OFT_Count, 0x1, 0x1, 3},      // refused
    };
    for (const auto& write : writes) {
        common->SetObjectFlags(door, write.kind, write.flags, write.mask);
        EXPECT_EQ(changes(), write.counted) << write.kind << " " << write.flags << " " << write.mask;
    }
    uint32_t flags = 0;
    common->GetObjectFlags(door, OFT_Flags, &flags);
    EXPECT_EQ(changes(), 3u);
    engine.CreateTestObject("window");
    EXPECT_EQ(changes(), 4u) << "a new object's flags";
    EXPECT_EQ(common->GetObjectFlagChanges(nullptr), LT_INVALIDPARAMS);
}

TEST(EngineObjects, RemovalNotifiesEveryLinkAndInvalidatesTheHandle)
{
    CKyvEngine engine;
    ILTServer* server = engine.GetServer();
    HOBJECT door = engine.CreateTestObject("jiashui001");
    HOBJECT other = engine.CreateTestObject("jiashui001");
    CTestLink first, second, elsewhere;
    EXPECT_EQ(server->AddObjectLink(door, &first), LT_OK);
    EXPECT_EQ(engine.GetClient()->AddObjectLink(door, &second), LT_OK);
    EXPECT_EQ(server->AddObjectLink(other, &elsewhere), LT_OK);

    HOBJECT found[1] = {};
    uint32_t total = 0;
    EXPECT_EQ(server->FindNamedObjects("jiashui001", found, 1, &total), LT_OK);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(found[0], door);

    EXPECT_EQ(engine.GetCommon()->SetObjectFlags(door, OFT_Flags, 0xFF, 1), LT_OK);
    uint32_t flags = 0;
    EXPECT_EQ(engine.GetCommon()->GetObjectFlags(door, OFT_Flags, &flags), LT_OK);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(engine.GetCommon()->SetObjectFlags(door, OFT_Count, 1, 1), LT_INVALIDPARAMS);

    EXPECT_EQ(server->RemoveObject(door), LT_OK);
    EXPECT_EQ(first.m_Notices, 1);
    EXPECT_EQ(second.m_Notices, 1);
    EXPECT_EQ(elsewhere.m_Notices, 0);
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(engine.IsObjectAlive(door));
    EXPECT_EQ(server->RemoveObject(door), LT_INVALIDPARAMS);
    LTVector position;
    EXPECT_EQ(server->GetObjectPos(door, &position), LT_INVALIDPARAMS);
    EXPECT_EQ(server->AddObjectLink(door, &first), LT_INVALIDPARAMS);

    // A reference to a removed object reads back as no object.
    IMessageWriter* writer = NewMessage(engine);
    writer->WriteObject(other);
    IMessageReader* reader = ReaderOf(writer);
    server->RemoveObject(other);
    EXPECT_EQ(reader->ReadObject(), nullptr);
    EXPECT_EQ(elsewhere.m_Notices, 1);
    reader->Release();
    writer->Release();
}

// Thousands of objects, removed in runs and scattered: each handle answers
// while its object lives and not after, a message names it by its id, and
// the walk lists the ones left in creation order.
TEST(EngineObjects, EveryHandleAnswersExactlyWhileItsObjectLives)
{
    CKyvEngine engine;
    ILTServer* server = engine.GetServer();
    std::vector<HOBJECT> made;
    for (int i = 0; i < 3000; ++i)
        made.push_back(engine.CreateTestObject("crowd"));
    std::vector<HOBJECT> left;
    std::vector<bool> gone(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        gone[i] = i % 3 == 1 || (i >= 1000 && i < 1400) || i == made.size() - 1;
        if (gone[i])
            ASSERT_EQ(server->RemoveObject(made[i]), LT_OK);
        else
            left.push_back(made[i]);
    }
    IMessageWriter* writer = NewMessage(engine);
    for (HOBJECT object : made)
        writer->WriteObject(object);
    IMessageReader* reader = ReaderOf(writer);
    for (size_t i = 0; i < made.size(); ++i) {
        LTVector position;
        EXPECT_EQ(server->GetObjectPos(made[i], &position), gone[i] ? LT_INVALIDPARAMS : LT_OK) << i;
        EXPECT_EQ(reader->ReadObject(), gone[i] ? nullptr : made[i]) << i;
    }
    reader->Release();
    writer->Release();
    std::vector<HOBJECT> walked;
    for (HOBJECT object = server->GetNextObject(nullptr); object; object = server->GetNextObject(object))
        if (std::find(made.begin(), made.end(), object) != made.end())
            walked.push_back(object);
    EXPECT_EQ(walked, left);
}

namespace {

// What the workers of the objects test share; the handles were made before
// they started, and some go while they run.
struct CObjectReaders {
    CKyvEngine* pEngine = nullptr;
    std::vector<HOBJECT> handles;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> rounds{0};
    std::atomic<uint32_t> wrong{0};
    std::atomic<uint32_t> refused{0};
};

// A worker's round: every handle named in a message and read back, looked
// up and walked to; then an attempt to make an object and to remove one.
DWORD ReadObjects(LPVOID parameter)
{
    auto* shared = static_cast<CObjectReaders*>(parameter);
    CKyvEngine& engine = *shared->pEngine;
    ILTServer* server = engine.GetServer();
    uint32_t alive = 0;
    while (!shared->stop.load()) {
        IMessageWriter* writer = nullptr;
        if (engine.GetCommon()->CreateMessage(&writer) != LT_OK)
            break;
        writer->AddRef();
        for (HOBJECT object : shared->handles)
            writer->WriteObject(object);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        for (HOBJECT object : shared->handles) {
            // Gone meanwhile, or the same object: never another.
            const HOBJECT read = reader->ReadObject();
            if (read && read != object)
                ++shared->wrong;
            alive += engine.IsObjectAlive(object) ? 1 : 0;
        }
        reader->Release();
        writer->Release();
        uint32_t steps = 0;
        for (HOBJECT object = server->GetNextObject(nullptr); object && steps < 100000;
             object = server->GetNextObject(object))
            ++steps;
        if (!engine.CreateTestObject("worker") && server->RemoveObject(shared->handles[0]) == LT_ERROR &&
            engine.GetClient()->RemoveObject(shared->handles[1]) == LT_ERROR)
            ++shared->refused;
        ++shared->rounds;
    }
    return alive > 0 ? 0 : 1;
}

} // namespace

// Workers started as the modules start theirs read the objects while the
// main thread makes and removes them and runs frames; the main thread reads
// without the store's lock, which holds because only it changes the store:
// a worker's attempt to make or remove an object is refused. (The thread
// sanitizer build checks the reads.)
TEST(EngineObjects, WorkersReadTheObjectsWhileTheMainThreadChangesThem)
{
    CKyvEngine engine;
    CObjectReaders shared;
    shared.pEngine = &engine;
    for (int i = 0; i < 200; ++i)
        shared.handles.push_back(engine.CreateTestObject("shared"));
    HANDLE workers[3] = {};
    for (HANDLE& worker : workers) {
        worker = CreateThread(nullptr, 0, &ReadObjects, &shared, 0, nullptr);
        ASSERT_NE(worker, nullptr);
    }
    ILTServer* server = engine.GetServer();
    std::vector<HOBJECT> churn;
    size_t removedShared = 2;
    for (int round = 0; round < 20000 && (round < 300 || shared.rounds.load() < 30); ++round) {
        for (int i = 0; i < 8; ++i)
            churn.push_back(engine.CreateTestObject("churn"));
        while (churn.size() > 64) {
            EXPECT_EQ(server->RemoveObject(churn.front()), LT_OK);
            churn.erase(churn.begin());
        }
        if (round % 3 == 0 && removedShared < shared.handles.size()) {
            EXPECT_EQ(server->RemoveObject(shared.handles[removedShared++]), LT_OK);
        }
        engine.RunFrame();
    }
    shared.stop = true;
    EXPECT_EQ(WaitForMultipleObjects(3, workers, TRUE, 30000), WAIT_OBJECT_0);
    for (HANDLE worker : workers)
        CloseHandle(worker);
    EXPECT_GT(shared.rounds.load(), 0u);
    EXPECT_EQ(shared.wrong.load(), 0u);
    EXPECT_EQ(shared.refused.load(), shared.rounds.load());
    EXPECT_TRUE(engine.IsObjectAlive(shared.handles[0]));
    EXPECT_TRUE(engine.IsObjectAlive(shared.handles[1]));
    uint32_t total = 0;
    EXPECT_EQ(server->FindNamedObjects("worker", nullptr, 0, &total), LT_OK);
    EXPECT_EQ(total, 0u);
}

TEST(EngineSound, PlayedSoundsAreRecordedAndKilledByHandle)
{
    CKyvEngine engine;
    ILTSoundMgr* sound = engine.GetServer()->GetSoundManager();
    PlaySoundInfo info;
    info.m_dwFlags = PLAYSOUND_GETHANDLE | PLAYSOUND_CTRL_VOL | PLAYSOUND_AMBIENT;
    std::strcpy(info.m_szSoundName, "Snd\\door.wav");
    info.m_nVolume = 80;
    HLTSOUND handle = nullptr;
    EXPECT_EQ(sound->PlaySound(&info, &handle), LT_OK);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(sound->KillSound(handle), LT_OK);
    EXPECT_EQ(sound->KillSound(handle), LT_INVALIDPARAMS);
    const std::vector<CRecordedSound> played = engine.GetRecordedSounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_STREQ(played[0].m_Info.m_szSoundName, "Snd\\door.wav");
    EXPECT_EQ(played[0].m_Info.m_nVolume, 80);
    EXPECT_TRUE(played[0].m_bKilled);
}
