// The network session against the protocol peer: connection commands and
// results, the heartbeat on the test clock, lost connections, the chat
// connection's filter, and the message queues between the two threads.
#include "NetTestSupport.h"
#include "Peer.h"
#include "LoginMessages.h"
#include "NetSession.h"
#include "WorldMessages.h"
#include "MessageQueue.h"
#include "DrippingServer.h"
#include "FreedSecretWatch.h"

#include <poll.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

// Each test runs with a peer and a session of its own, the session's worker already started. The
// tests take the main thread's part: they push commands into the outgoing queue and poll the
// incoming one, so a result is waited for and never read straight after the call that asked for
// it.
class SessionTest : public WinsockTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first here and last in TearDown, so the peer and the session live
        // entirely inside it.
        WinsockTest::SetUp();
        // A fatal failure here leaves session null. GoogleTest then skips the test body but still
        // runs TearDown, where resetting a null pointer is harmless.
        ASSERT_TRUE(peer.Start());
        session = std::make_unique<CNetSession>();
        // Set before the worker exists, so the value cannot change under a running thread.
        session->SetHandshakeWait(2000);
        session->StartThread();
    }
    void TearDown() override
    {
        // The session goes before the peer, so no live session is left to react to the peer's
        // shutdown.
        session.reset();
        peer.Stop();
        // These were popped from the session's queue, so the session no longer frees them. What no
        // Take has claimed is released here.
        for (CPacketBuffer* b : incoming)
            CPacketBuffer::Free(b);
        // Tests that set the clock by hand leave it so, even when an ASSERT ends them early. It
        // goes back to real time only now, with the session gone, so that no worker sees it jump.
        KyvClockSetReal();
        WinsockTest::TearDown();
    }

    // What the dispatcher does with a message: a copy with the slot set,
    // rewound, queued, and the worker woken.
    void Queue(const PacketBase& message, int slot)
    {
        // The messages passed in are mostly temporaries that die when the calling statement ends,
        // while the worker reads the bytes later on its own thread. The queue therefore gets a
        // copy that it can own.
        CPacketBuffer* copy = message.GetBuffer()->Clone();
        copy->SetSlot(slot);
        copy->Rewind();
        // Push comes before Signal: woken first, the worker could find the queue empty and go back
        // to waiting. After Push the copy belongs to the other side and must not be touched here.
        session->GetOutgoingQueue()->Push(copy);
        session->GetOutgoingQueue()->Signal();
    }

    // Returns as soon as the command is queued, not when the connection stands; ExpectOpened waits
    // for the outcome. The port travels as text, which is what lets
    // UnresolvableHostPostsTheFailure put a service name in the same place.
    void Open(int listener, int slot, uint32_t kind)
    {
        Queue(OpenConnectCommand(slot, "127.0.0.1", std::to_string(peer.GetPort(listener)), kind), slot);
    }

    // Waits for a received message with this id; others seen meanwhile are
    // kept in `incoming`. The caller owns the result.
    CPacketBuffer* Take(uint16_t id, int timeoutMs = 3000)
    {
        // Messages set aside earlier are searched first and from the oldest, so two with the same
        // id come back in the order they arrived.
        for (auto it = incoming.begin(); it != incoming.end(); ++it)
            if ((*it)->GetMessageId() == id) {
                CPacketBuffer* b = *it;
                incoming.erase(it);
                return b;
            }
        // Timed on the steady clock and not the test clock: that one may be standing still, and
        // the wait would then never end.
        const auto start = std::chrono::steady_clock::now();
        while (!TimedOut(start, timeoutMs)) {
            // Pop gives null at once on an empty queue instead of blocking, hence the short sleep
            // between tries.
            CPacketBuffer* b = session->GetIncomingQueue()->Pop();
            if (!b) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (b->GetMessageId() == id)
                return b;
            incoming.push_back(b);
        }
        // Null means that the time ran out. Some callers treat that as a failure; others pass a
        // short timeout and expect null, to show that no such message came.
        return nullptr;
    }

    // Checks the slot both on the buffer and in the header bytes before the buffer is handed to
    // the result object, and leaves the buffer alone afterwards. A fatal failure returns from this
    // helper alone; the calling test goes on.
    void ExpectOpened(int slot, uint32_t kind, uint32_t result)
    {
        CPacketBuffer* b = Take(OpenConnectResult::kId);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetSlot(), slot);
        EXPECT_EQ(LoadLE32(b->GetData() + PACKET_HDR_SLOT), uint32_t(slot));
        const OpenConnectResult r(b);
        EXPECT_EQ(r.nConnectKind, kind);
        EXPECT_EQ(r.nResult, result);
    }

    CPeer peer;
    std::unique_ptr<CNetSession> session;
    // Messages popped while a Take was waiting for another id, oldest first. The fixture owns them
    // until a Take hands them out or TearDown frees them.
    std::vector<CPacketBuffer*> incoming;
};

constexpr uint64_t kMonotonic = 50'000'000;
// Milliseconds since 1970. In hex this is 0x018BCFE56800, which gives the bytes 00 68 E5 CF 8B 01
// that the heartbeat test expects.
constexpr uint64_t kUnixMs = 1'700'000'000'000;

} // namespace

TEST_F(SessionTest, RegionConnectArmsTheHeartbeatOnTheTestClock)
{
    // The clock is fixed before the connect because the first heartbeat takes its time from it as
    // soon as the connection is open.
    KyvClockSetManual(kMonotonic, kUnixMs);
    Open(PEER_GAME, 0, CONNECT_KIND_REGION);
    ExpectOpened(0, 1, 0);

    // The first heartbeat goes out at once, with {0, local time}.
    PeerMessage beat;
    ASSERT_TRUE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 2000, &beat));
    // Sixteen bytes: eight of zero, then kUnixMs as a 64-bit little-endian number.
    EXPECT_EQ(beat.Payload(), Join({Bytes(8, 0), {0x00, 0x68, 0xE5, 0xCF, 0x8B, 0x01, 0x00, 0x00}}));
    EXPECT_EQ(LoadLE64(beat.bytes.data() + PACKET_HDR_TIME), kUnixMs); // no clock estimate yet

    // Nothing more while the clock stands, even when the worker wakes.
    session->GetOutgoingQueue()->Signal();
    // The signal gives the worker a chance to send, so the silence means that it found nothing
    // due. The first heartbeat does not count again, since the wait above has already taken it.
    EXPECT_FALSE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 300, nullptr));
    // One millisecond short of the 5000 between heartbeats; the single step further down makes the
    // next one due.
    KyvClockAdvance(4999);
    session->GetOutgoingQueue()->Signal();
    EXPECT_FALSE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 300, nullptr));
    KyvClockAdvance(1);
    session->GetOutgoingQueue()->Signal();
    ASSERT_TRUE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 2000, &beat));
    // Sixteen bytes of header and the eight-byte first field put the local time at offset 24. It
    // must read 1700000005000, the time of sending and not that of the first heartbeat.
    EXPECT_EQ(LoadLE64(beat.bytes.data() + 16 + 8), kUnixMs + 5000);
}

TEST_F(SessionTest, LoginAndChatConnectsSendNoHeartbeat)
{
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    Open(PEER_CHAT, 1, CONNECT_KIND_CHAT);
    ExpectOpened(1, 2, 0);
    // This test runs on the real clock. A region connection sends its first heartbeat at once, so
    // 1200 ms is enough to catch one although the spacing is 5000. The chat connection has been
    // open during the same wait, so 10 ms more will do for it.
    EXPECT_FALSE(peer.WaitForMessage(PEER_LOGIN, SystemHeartBeat::kId, 1200, nullptr));
    EXPECT_FALSE(peer.WaitForMessage(PEER_CHAT, SystemHeartBeat::kId, 10, nullptr));
}

TEST_F(SessionTest, UnresolvableHostPostsTheFailure)
{
    // The numeric address needs no lookup, so it is the service name that fails. That happens
    // before a connect is tried, and the peer sees no connection.
    Queue(OpenConnectCommand(0, "127.0.0.1", "no-such-service-kyv", CONNECT_KIND_LOGIN), 0);
    ExpectOpened(0, 0, OpenConnectResult::kFailed);
    // The slot stays closed: what is queued for it is dropped unsent.
    Queue(RequestProtocolVersion(0, 10, 20, 0, RequestProtocolVersion::kVersionText), 0);
    EXPECT_FALSE(peer.WaitForConnection(PEER_LOGIN, 1, 300));
}

TEST_F(SessionTest, MessagesTravelBothWaysWithArrivalStamp)
{
    // Must be in place before Open, since the handshake runs while the connection is being made.
    peer.SetHandshake(PEER_LOGIN, {true, 4, {9, 8, 7, 6, 5}});
    KyvClockSetManual(kMonotonic, kUnixMs);
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    const RequestProtocolVersion version(0, 10, 20, 0, RequestProtocolVersion::kVersionText);
    Queue(version, 0);
    PeerMessage got;
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 24, 2000, &got));
    // Compared from byte 16 on, behind the header, whose size field is not settled until the
    // message is framed. Queue sent a clone, so the original is still here to compare with.
    EXPECT_EQ(got.Payload(), Bytes(version.GetBuffer()->GetData() + 16,
                                   version.GetBuffer()->GetData() + version.GetBuffer()->GetLength()));

    // Moved after the connect and before the send, so the stamp can equal kUnixMs + 123 only if it
    // was taken on arrival.
    KyvClockAdvance(123);
    ASSERT_TRUE(peer.Send(PEER_LOGIN, PeerBuildMessage(1007, Join({U32Bytes(0), U32Bytes(0)}))));
    CPacketBuffer* ok = Take(1007);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetSlot(), 0);
    // The buffer is delivered with its reading position just behind the header, ready for a
    // message class to read the fields.
    EXPECT_EQ(ok->GetReadOffset(), PACKET_HEADER_SIZE);
    EXPECT_EQ(LoadLE64(ok->GetData() + PACKET_HDR_TIME), kUnixMs + 123);
    CPacketBuffer::Free(ok);
}

TEST_F(SessionTest, PeerCloseReportsTheLossAndStopsTheHeartbeat)
{
    KyvClockSetManual(kMonotonic, kUnixMs);
    Open(PEER_GAME, 0, CONNECT_KIND_REGION);
    ExpectOpened(0, 1, 0);
    // Takes the first heartbeat out of the way; otherwise the last check of this test could find
    // that one and fail.
    ASSERT_TRUE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 2000, nullptr));
    peer.CloseClient(PEER_GAME);
    CPacketBuffer* lost = Take(CltDisconnectIndicatePacket::kId);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(LoadLE32(lost->GetData() + PACKET_HDR_SLOT), 0u);
    const CltDisconnectIndicatePacket indicate(lost);
    EXPECT_EQ(indicate.nConnection, 0u);
    EXPECT_EQ(indicate.nState, uint32_t(WESK_STATE_LOST));
    // Two full heartbeat intervals, so a heartbeat that had outlived its connection would be
    // overdue when the worker wakes.
    KyvClockAdvance(10000);
    session->GetOutgoingQueue()->Signal();
    EXPECT_FALSE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 500, nullptr));
}

TEST_F(SessionTest, ChatConnectionDeliversOnlyChatMessages)
{
    Open(PEER_CHAT, 1, CONNECT_KIND_CHAT);
    ExpectOpened(1, 2, 0);
    // A game-only message first, then a chat error info.
    ASSERT_TRUE(peer.Send(PEER_CHAT, PeerBuildMessage(LoginOk::kId, Join({U32Bytes(1), U32Bytes(0), StrBytes("")}))));
    // Sent second on the same connection. TCP keeps the order, so once this message arrives the
    // one before it has already been judged, and the checks below need no long wait.
    ASSERT_TRUE(peer.Send(PEER_CHAT, PeerBuildMessage(1083, Join({U32Bytes(1), StrBytes("")}))));
    CPacketBuffer* chat = Take(1083);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->GetSlot(), 1);
    CPacketBuffer::Free(chat);
    EXPECT_EQ(Take(LoginOk::kId, 200), nullptr);
    EXPECT_EQ(session->GetDroppedChatCount(), 1u);

    // The same message on the game connection gets through.
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    // The open result tells of the session's end of the connection. This waits for the peer's end
    // before sending through it.
    ASSERT_TRUE(peer.WaitForConnection(PEER_LOGIN, 1, 2000));
    ASSERT_TRUE(peer.Send(PEER_LOGIN, PeerBuildMessage(LoginOk::kId, Join({U32Bytes(1), U32Bytes(0), StrBytes("")}))));
    CPacketBuffer* game = Take(LoginOk::kId);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetSlot(), 0);
    CPacketBuffer::Free(game);
}

TEST_F(SessionTest, ChatConnectionDeliversTheClanMessages)
{
    Open(PEER_CHAT, 1, CONNECT_KIND_CHAT);
    ExpectOpened(1, 2, 0);
    // The four-byte payload is too short for the real body of any of these three messages, and
    // they are still delivered: passing the chat filter does not depend on a complete body.
    for (uint16_t id : {1267, 1268, 1269}) {
        ASSERT_TRUE(peer.Send(PEER_CHAT, PeerBuildMessage(id, Join({U32Bytes(7)}))));
        CPacketBuffer* clan = Take(id);
        ASSERT_NE(clan, nullptr) << id;
        EXPECT_EQ(clan->GetSlot(), 1);
        CPacketBuffer::Free(clan);
    }
    EXPECT_EQ(session->GetDroppedChatCount(), 0u);
}

// The connection commands and events are the session's own: from a server
// they change nothing on either connection.
TEST_F(SessionTest, ControlMessagesFromAServerAreDropped)
{
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    Open(PEER_CHAT, 1, CONNECT_KIND_CHAT);
    ExpectOpened(1, 2, 0);
    uint32_t dropped = 0;
    for (int listener : {PEER_LOGIN, PEER_CHAT}) {
        // These are messages that the session posts or obeys itself. Let through, the first two
        // would look like a lost connection and a failed open, and the disconnect command would
        // close a working connection.
        ASSERT_TRUE(peer.Send(listener, PeerBuildMessage(CltDisconnectIndicatePacket::kId,
                                                         Join({U32Bytes(0), U32Bytes(8)}))));
        ASSERT_TRUE(peer.Send(listener, PeerBuildMessage(OpenConnectResult::kId,
                                                         Join({U32Bytes(0), U32Bytes(0xFFFFFFFFu)}))));
        ASSERT_TRUE(peer.Send(listener, PeerBuildMessage(DisconnectCommandPacket::kId, {})));
        // A message after them shows that they have been read.
        ASSERT_TRUE(peer.Send(listener, PeerBuildMessage(1083, Join({U32Bytes(1), StrBytes("")}))));
        CPacketBuffer* after = Take(1083);
        ASSERT_NE(after, nullptr);
        CPacketBuffer::Free(after);
        dropped += 3;
        // One counter serves both connections: 3 after the login listener, 6 after the chat
        // listener. Reading it now is exact because the 1083 behind the three messages has already
        // come through.
        EXPECT_EQ(session->GetDroppedControlCount(), dropped);
    }
    EXPECT_EQ(Take(CltDisconnectIndicatePacket::kId, 100), nullptr);
    EXPECT_EQ(Take(OpenConnectResult::kId, 10), nullptr);
    // Both connections are still open.
    Queue(RequestServerLogin(0, 5, "acc"), 0);
    // The chat filter applies to what is received. Outgoing messages are not held to it, so a
    // login request can leave through slot 1.
    Queue(RequestServerLogin(1, 6, "acc"), 1);
    EXPECT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogin::kId, 2000, nullptr));
    EXPECT_TRUE(peer.WaitForMessage(PEER_CHAT, RequestServerLogin::kId, 2000, nullptr));
}

TEST_F(SessionTest, DisconnectCommandAndClosedSlots)
{
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    // Slot 1 is closed: its message is freed unsent.
    Queue(RequestServerLogin(1, 5, "acc"), 1);
    // Queued after the message for slot 1 in the same queue. When the peer sees the close, that
    // message has therefore been dealt with, and the empty lists below are final.
    Queue(DisconnectCommandPacket(0), 0);
    ASSERT_TRUE(peer.WaitForClientClose(PEER_LOGIN, 1, 2000));
    // A close that was asked for is not a loss, so no indication is posted.
    EXPECT_EQ(Take(CltDisconnectIndicatePacket::kId, 200), nullptr);
    EXPECT_TRUE(peer.Received(PEER_LOGIN).empty());
    EXPECT_TRUE(peer.Received(PEER_CHAT).empty());
}

TEST_F(SessionTest, ReopeningASlotClosesTheOldConnectionFirst)
{
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    // No disconnect command is queued in between: the second open has to close the login
    // connection by itself.
    Open(PEER_GAME, 0, CONNECT_KIND_REGION);
    ExpectOpened(0, 1, 0);
    EXPECT_TRUE(peer.WaitForClientClose(PEER_LOGIN, 1, 2000));
    EXPECT_TRUE(peer.WaitForMessage(PEER_GAME, SystemHeartBeat::kId, 2000, nullptr));
}

TEST_F(SessionTest, BackedUpOutputArrivesWholeAndInOrder)
{
    peer.SetHandshake(PEER_LOGIN, {false, 2, {1, 2, 3, 4}});
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    peer.PauseReading(PEER_LOGIN, true);
    // 40 frames of 60000 characters make about 2.4 million bytes, below the 4 MiB (4194304) at
    // which the session gives a connection up. Raising either number can turn this test into that
    // case.
    constexpr int kFrames = 40;
    const std::string filler(60000, 'q');
    for (int i = 0; i < kFrames; ++i)
        Queue(RequestServerLogin(0, uint32_t(i), filler), 0);
    // Time for the worker to fill the sockets' buffers, so that the rest is waiting in the session
    // when reading resumes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    peer.PauseReading(PEER_LOGIN, false);
    for (int i = 0; i < kFrames; ++i) {
        PeerMessage got;
        ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 26, 5000, &got)) << i;
        // The first field holds the frame's number, so a lost, doubled or swapped frame shows at
        // once.
        EXPECT_EQ(LoadLE32(got.bytes.data() + 16), uint32_t(i));
    }
    EXPECT_EQ(peer.Stats(PEER_LOGIN).nBadFrames, 0);
    EXPECT_EQ(Take(CltDisconnectIndicatePacket::kId, 100), nullptr);
}

// A server that stops reading holds the output back, but no more than 4 MiB
// of it: past that the connection is lost rather than the memory growing.
TEST_F(SessionTest, AServerThatStopsReadingLosesTheConnectionPastFourMiB)
{
    Open(PEER_LOGIN, 0, CONNECT_KIND_LOGIN);
    ExpectOpened(0, 0, 0);
    ASSERT_TRUE(peer.WaitForConnection(PEER_LOGIN, 1, 2000));
    peer.PauseReading(PEER_LOGIN, true);
    const std::string filler(60000, 'w');
    CPacketBuffer* lost = nullptr;
    int queued = 0;
    // What the sockets' buffers take comes on top of the 4 MiB.
    for (; queued < 400 && !lost; ++queued) {
        Queue(RequestServerLogin(0, uint32_t(queued), filler), 0);
        if (queued % 10 == 9)
            lost = Take(CltDisconnectIndicatePacket::kId, 20);
    }
    // The loss may still be on its way when the loop runs out, so one wait of full length follows.
    if (!lost)
        lost = Take(CltDisconnectIndicatePacket::kId);
    ASSERT_NE(lost, nullptr) << queued << " frames queued";
    // Shows that the connection was not given up too early. 69 frames carry 4140000 characters,
    // below 4194304, and 70 carry 4200000, so 70 is the smallest count that passes.
    EXPECT_GT(int64_t(queued) * int64_t(filler.size()), int64_t(4) << 20);
    const CltDisconnectIndicatePacket indicate(lost);
    EXPECT_EQ(indicate.nConnection, 0u);
    // The state tells this loss from a close by the server, which is reported as WESK_STATE_LOST.
    EXPECT_EQ(indicate.nState, uint32_t(WSAENOBUFS));
    // The loss is told once; what is queued for the closed slot is dropped.
    Queue(RequestServerLogin(0, 9999, "after"), 0);
    peer.PauseReading(PEER_LOGIN, false);
    EXPECT_EQ(Take(CltDisconnectIndicatePacket::kId, 200), nullptr);
}

TEST_F(SessionTest, StopThreadJoinsTheWorker)
{
    Open(PEER_GAME, 0, CONNECT_KIND_REGION);
    ExpectOpened(0, 1, 0);
    // Stopped with a connection still open and its heartbeat running, so the worker has to leave a
    // wait and not merely an idle loop.
    session->StopThread();
    EXPECT_FALSE(session->IsRunning());
    session->StopThread(); // a second stop does nothing
}

TEST(MessageQueue, KeepsOrderAndOwnsWhatItHolds)
{
    MessageQueue queue;
    EXPECT_EQ(queue.Pop(), nullptr);
    std::vector<CPacketBuffer*> taken;
    // Taking from an empty queue is allowed and adds nothing to the vector.
    queue.TakeAll(taken);
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(queue.IsEmpty());
    for (uint16_t id = 1; id <= 4; ++id) {
        auto* b = new CPacketBuffer;
        b->InitForSend(0, id, 0);
        queue.Push(b);
    }
    CPacketBuffer* first = queue.Pop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMessageId(), 1);
    // A popped buffer belongs to the caller, and so do those that TakeAll hands over; the queue
    // frees what it still holds.
    CPacketBuffer::Free(first);
    queue.TakeAll(taken);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0]->GetMessageId(), 2);
    EXPECT_EQ(taken[2]->GetMessageId(), 4);
    EXPECT_TRUE(queue.IsEmpty());
    // What is still queued when the queue goes is freed with it.
    for (CPacketBuffer* b : taken)
        queue.Push(b);
}

// Pushes and pops interleaved across the queue's growth keep the order.
// A queue that goes while it still holds a login request wipes it on its
// way back to the pool.
TEST(MessageQueue, AQueueThatGoesWipesWhatItStillHolds)
{
    const std::string password = "Harbour-Lamp-3141-Compass";
    auto queue = std::make_unique<MessageQueue>();
    CPacketBuffer* copy = nullptr;
    {
        // The message lives in a block of its own so that its own buffer is gone before the watch
        // starts, leaving the queued copy as the one under test.
        RequestAuthLogin message(0, "account01", password);
        copy = message.GetBuffer()->Clone();
    }
    // Address and capacity are noted before Push. Afterwards the buffer is the queue's, and it is
    // gone by the time of the last check.
    const PacketBlock* block = copy->GetBlock();
    const int32_t capacity = block->nCapacity;
    queue->Push(copy);
    {
        CFreedSecretWatch watch(password);
        queue.reset();
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    EXPECT_FALSE(ReusedBlockHolds(block, capacity, password));
}

TEST(MessageQueue, OrderHoldsAcrossGrowth)
{
    MessageQueue queue;
    uint16_t pushed = 0, popped = 0;
    std::vector<CPacketBuffer*> taken;
    // Each round adds three and takes one, so the queue grows by two: 98 wait after 49 rounds, and
    // the fiftieth adds three and drains all 101. The 900 ids in all fit the 16-bit counters.
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < 3; ++i) {
            auto* b = new CPacketBuffer;
            b->InitForSend(0, ++pushed, 0);
            queue.Push(b);
        }
        if (round % 50 == 49) {
            // Drops the pointers of the previous drain, whose buffers have already been freed.
            taken.clear();
            queue.TakeAll(taken);
            for (CPacketBuffer* b : taken) {
                EXPECT_EQ(b->GetMessageId(), ++popped);
                CPacketBuffer::Free(b);
            }
            EXPECT_TRUE(queue.IsEmpty());
            // The queue is empty now, so the Pop below would return null and end the test.
            continue;
        }
        CPacketBuffer* b = queue.Pop();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetMessageId(), ++popped);
        CPacketBuffer::Free(b);
    }
    // Round 299 is itself a draining round, so with these numbers the loop finds nothing. It
    // collects the rest if the number of rounds is changed.
    while (CPacketBuffer* b = queue.Pop()) {
        EXPECT_EQ(b->GetMessageId(), ++popped);
        CPacketBuffer::Free(b);
    }
    EXPECT_EQ(popped, pushed);
}

TEST(MessageQueue, SignalWakesAWaiter)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    {
        // The inner block destroys the queue and its event before WSACleanup runs.
        MessageQueue queue;
        WSAEVENT event = queue.GetEvent();
        EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
        // The thread may signal before or after the wait below begins. Both are fine, because the
        // event stays set until a wait has seen it. Nothing is pushed: the signal works
        // independently of what the queue holds.
        std::thread other([&queue] { queue.Signal(); });
        EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 2000, FALSE), WSA_WAIT_EVENT_0);
        other.join();
    }
    WSACleanup();
}

// Stopping the session never waits on a server: a handshake that drips in
// is broken off, well inside the handshake's own time.
TEST(SessionStop, ReturnsWhileAServerDripsItsHandshake)
{
    // There is no fixture here, so startup and cleanup are paired by hand. The braces end the
    // session and then the server before the cleanup.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    {
        CDrippingServer server({0x00, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 500);
        ASSERT_TRUE(server.Start());
        CNetSession session;
        session.StartThread();
        const OpenConnectCommand command(0, "127.0.0.1", std::to_string(server.GetPort()), CONNECT_KIND_LOGIN);
        CPacketBuffer* copy = command.GetBuffer()->Clone();
        copy->Rewind();
        session.GetOutgoingQueue()->Push(copy);
        session.GetOutgoingQueue()->Signal();
        const auto wait = std::chrono::steady_clock::now();
        // Waits until the server has the connection, then 50 ms more, so that the stop falls into
        // the handshake and not into the time before the connect.
        while (!server.Accepted() && !TimedOut(wait, 2000))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(server.Accepted());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = std::chrono::steady_clock::now();
        session.StopThread();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_FALSE(session.IsRunning());
    }
    WSACleanup();
}

// A listener whose accept queue is full: the system drops every further
// connect attempt, so a connect to it waits until the system gives up.
class CFullListener {
public:
    CFullListener()
    {
        // The parentheses around the name keep a function-like macro called socket from being
        // expanded; connect is written the same way below.
        m_Listener = (::socket)(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // The address was bound with port 0, so the system picked one. This call writes it back
        // into address, which the connects below use again.
        socklen_t length = sizeof(address);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_nPort = ntohs(address.sin_port);
        ::listen(m_Listener, 0);
        // Connections that are never accepted, until one of them hangs.
        for (int i = 0; i < 16 && !m_bFull; ++i) {
            // Non-blocking, so that the connect that hangs does so in the poll below, where the
            // wait has a limit.
            const int fd = (::socket)(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_Clients.push_back(fd);
            if ((::connect)(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
                continue;
            // A connect that succeeds or fails makes the socket ready and poll returns 1. A return
            // of 0 after 300 ms means that no answer came, which is the sign of a full queue, and
            // the loop ends.
            pollfd wait{fd, POLLOUT, 0};
            m_bFull = ::poll(&wait, 1, 300) == 0;
        }
    }
    ~CFullListener()
    {
        for (int fd : m_Clients)
            ::close(fd);
        ::close(m_Listener);
    }
    bool IsFull() const { return m_bFull; }
    uint16_t GetPort() const { return m_nPort; }

private:
    int m_Listener = -1;
    uint16_t m_nPort = 0;
    bool m_bFull = false;
    std::vector<int> m_Clients;
};

// Stopping the session never waits on a connect: one to a server that
// drops the attempt is broken off at once.
TEST(SessionStop, ReturnsWhileAConnectWaitsOnAServerThatDropsIt)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    {
        CFullListener server;
        // Without a full queue the connect would simply succeed, and the test would no longer
        // measure a stop during a connect.
        ASSERT_TRUE(server.IsFull());
        CNetSession session;
        session.StartThread();
        const OpenConnectCommand command(0, "127.0.0.1", std::to_string(server.GetPort()), CONNECT_KIND_LOGIN);
        CPacketBuffer* copy = command.GetBuffer()->Clone();
        copy->Rewind();
        session.GetOutgoingQueue()->Push(copy);
        session.GetOutgoingQueue()->Signal();
        // The server never accepts, so there is no event to wait for; a fixed pause gives the
        // worker time to get into the connect.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        session.StopThread();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_FALSE(session.IsRunning());
    }
    WSACleanup();
}
