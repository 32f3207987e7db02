// The spec dispatcher: routing by id, the per-frame pump, sending and the
// connection states.
#include "SpecTestSupport.h"

#include <algorithm>
#include <cstring>

#include "GameStatusManage.h"
#include "ServerClock.h"
#include "ChatClanMessages.h"
#include "ItemUseMessages.h"
#include "LoginMessages.h"
#include "NetSession.h"
#include "WorldMessages.h"
#include "MessageQueue.h"
#include "SpecDispatcher.h"

namespace {

// Message ids that no message class has: the tests' own traffic.
constexpr uint16_t kTestMessageId = 2000;
// The tests that need several ids at once rely on these three being distinct, for example to tell
// an unregistered message from a freed and a kept one.
constexpr uint16_t kOtherTestMessageId = 2001;
constexpr uint16_t kThirdTestMessageId = 2002;

// A line of the recording specs' log.
std::string Logged(const char* spec, const char* what, uint32_t id)
{
    // Has to match the text RecordingSpec writes, for example "world raw 2000". Request entries
    // also end in " reader" or " none", which the tests append themselves.
    return std::string(spec) + " " + what + " " + std::to_string(id);
}

// All recording specs of a test write to the one m_Log, so comparing it checks the order between
// specs as well as what each of them received.
class SpecDispatcherTest : public SpecModuleTest {
protected:
    void SetUp() override
    {
        // The base loads the module and sets the database, so it has to run before the dispatcher
        // is fetched.
        SpecModuleTest::SetUp();
        m_pDispatcher = GetSpecDispatcher();
        // The worker would take what is queued for sending; the tests read
        // the outgoing queue themselves.
        m_pDispatcher->GetSession()->StopThread();
    }
    MessageQueue& Incoming() { return *m_pDispatcher->GetSession()->GetIncomingQueue(); }
    // Empties the outgoing queue and hands its buffers to the caller, who has to release them. A
    // second call returns only what was queued since.
    std::vector<CPacketBuffer*> TakeOutgoing()
    {
        std::vector<CPacketBuffer*> out;
        m_pDispatcher->GetSession()->GetOutgoingQueue()->TakeAll(out);
        return out;
    }
    // Opens a slot the way the network does, by a received connection result. It pumps the queue,
    // so anything else waiting there is served too, and it has no effect while status 11 holds
    // messages back.
    void OpenSlot(int slot)
    {
        Incoming().Push(MakeReceived(OpenConnectResult::kId, slot));
        m_pDispatcher->PumpPackets();
    }
    size_t CountInLog(const std::string& entry) const { return std::count(m_Log.begin(), m_Log.end(), entry); }

    CSpecDispatcher* m_pDispatcher = nullptr;
    std::vector<std::string> m_Log;
};

TEST_F(SpecDispatcherTest, TheFirstRegistrationOfAnIdStays)
{
    RecordingSpec world("world", m_Log);
    RecordingSpec misc("misc", m_Log);
    RecordingSpec scene("scene", m_Log);
    RecordingSpec item("item", m_Log);
    // As the creation order makes them: the world info spec before the misc
    // spec for WorldDisconnetedMessage (under any event of its choice here),
    // the scene item spec before the item store for the world items.
    m_pDispatcher->RegisterPacketHandler(WorldDisconnetedMessage::kId, INLMSG_WORLD_ENTER_REJECTED, &world);
    // A raw registration does not displace an earlier packet registration for the same id, nor is
    // it served in addition: misc must not appear in the log.
    m_pDispatcher->RegisterRawPacketHandler(WorldDisconnetedMessage::kId, &misc);
    m_pDispatcher->RegisterPacketHandler(WorldItemAppearedMessage::kId, INLMSG_GS2C_ITEM_APPREARIN_WORLD, &scene);
    m_pDispatcher->RegisterPacketHandler(ItemDisappearedMessage::kId, INLMSG_GS2C_ITEM_DISAPPEARED, &scene);
    m_pDispatcher->RegisterRawPacketHandler(WorldItemAppearedMessage::kId, &item);
    m_pDispatcher->RegisterRawPacketHandler(ItemDisappearedMessage::kId, &item);
    // This id is registered once and raw, the contrast to the three contested ids above.
    m_pDispatcher->RegisterRawPacketHandler(NotifyWorldLevel::kId, &world);
    m_pDispatcher->RegisterRequestHandler(INLMSG_AUTH_REQUEST_WORLD_ENTER, &world);
    m_pDispatcher->RegisterRequestHandler(INLMSG_AUTH_REQUEST_WORLD_ENTER, &misc);

    for (uint16_t id : {WorldDisconnetedMessage::kId, WorldItemAppearedMessage::kId, ItemDisappearedMessage::kId,
                        NotifyWorldLevel::kId})
        Incoming().Push(MakeReceived(id));
    m_pDispatcher->PumpPackets();
    // 7 is the fixed answer of RecordingSpec::OnRequest, so it proves that a spec was reached; the
    // 0 on the next line is the dispatcher's own answer for an event without a handler.
    EXPECT_EQ(m_pDispatcher->HandleRequest(INLMSG_AUTH_REQUEST_WORLD_ENTER, nullptr), 7);
    EXPECT_EQ(m_pDispatcher->HandleRequest(INLMSG_WORLD_REQUEST_LOGOUT, nullptr), 0);
    // Packet entries carry the event id given at registration, raw entries the message id.
    // Comparing the whole log also shows that misc and item received nothing.
    EXPECT_EQ(m_Log, (std::vector<std::string>{Logged("world", "packet", INLMSG_WORLD_ENTER_REJECTED),
                                               Logged("scene", "packet", INLMSG_GS2C_ITEM_APPREARIN_WORLD),
                                               Logged("scene", "packet", INLMSG_GS2C_ITEM_DISAPPEARED),
                                               Logged("world", "raw", NotifyWorldLevel::kId),
                                               Logged("world", "request", INLMSG_AUTH_REQUEST_WORLD_ENTER) +
                                                   " none"}));
}

// A received message reaches its spec by its id alone, whichever connection
// delivered it: the clan messages come on the chat connection too.
TEST_F(SpecDispatcherTest, RoutingIgnoresTheConnection)
{
    RecordingSpec clan("clan", m_Log);
    m_pDispatcher->RegisterPacketHandler(ClanDataNotify::kId, INLMSG_CLAN_UPDATE, &clan);
    // The same message on slot 0 and then on slot 1 has to give two identical entries.
    Incoming().Push(MakeReceived(ClanDataNotify::kId, 0));
    Incoming().Push(MakeReceived(ClanDataNotify::kId, 1));
    m_pDispatcher->PumpPackets();
    EXPECT_EQ(m_Log, (std::vector<std::string>{Logged("clan", "packet", INLMSG_CLAN_UPDATE),
                                               Logged("clan", "packet", INLMSG_CLAN_UPDATE)}));
}

TEST_F(SpecDispatcherTest, PumpsAtMostTwoHundredPerCallInQueueOrder)
{
    RecordingSpec spec("spec", m_Log);
    m_pDispatcher->RegisterRawPacketHandler(kTestMessageId, &spec);
    for (int i = 0; i < 250; ++i)
        Incoming().Push(MakeReceived(kTestMessageId));
    // Of the 250 messages the first Update serves 200 and leaves 50 in the queue, which the second
    // one finishes.
    m_pDispatcher->Update();
    EXPECT_EQ(m_Log.size(), 200u);
    EXPECT_FALSE(Incoming().IsEmpty());
    m_pDispatcher->Update();
    EXPECT_EQ(m_Log.size(), 250u);
    EXPECT_TRUE(Incoming().IsEmpty());
}

TEST_F(SpecDispatcherTest, HoldsMessagesWhileAWorldLoads)
{
    RecordingSpec spec("spec", m_Log);
    m_pDispatcher->RegisterRawPacketHandler(kTestMessageId, &spec);
    Incoming().Push(MakeReceived(kTestMessageId));
    // Status 11 holds the queue back and status 12 releases it. The message must still be queued
    // in between, so it is delayed and not dropped.
    g_pGameStatusSpec->SetStatus(11);
    m_pDispatcher->PumpPackets();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(Incoming().IsEmpty());
    g_pGameStatusSpec->SetStatus(12);
    m_pDispatcher->PumpPackets();
    EXPECT_EQ(m_Log.size(), 1u);
}

// A handler that starts a world load is the last one served that frame.
class LoadingSpec : public RecordingSpec {
public:
    using RecordingSpec::RecordingSpec;
    int OnRawPacket(uint32_t id, CPacketBuffer* buffer) override
    {
        // Changes the status from inside the pump, while the dispatcher is between two messages of
        // the same call.
        g_pGameStatusSpec->SetStatus(11);
        return RecordingSpec::OnRawPacket(id, buffer);
    }
};

TEST_F(SpecDispatcherTest, AHandlerThatStartsLoadingEndsTheFrame)
{
    LoadingSpec loading("loading", m_Log);
    RecordingSpec after("after", m_Log);
    m_pDispatcher->RegisterRawPacketHandler(WorldEnterConfirm::kId, &loading);
    m_pDispatcher->RegisterRawPacketHandler(kTestMessageId, &after);
    Incoming().Push(MakeReceived(WorldEnterConfirm::kId));
    Incoming().Push(MakeReceived(kTestMessageId));
    m_pDispatcher->PumpPackets();
    // Both messages were queued before the pump began, so a status check made only once per call
    // would let the second one through. The dispatcher has to look again after each handler.
    EXPECT_EQ(m_Log, (std::vector<std::string>{Logged("loading", "raw", WorldEnterConfirm::kId)}));
    EXPECT_FALSE(Incoming().IsEmpty());
}

TEST_F(SpecDispatcherTest, KeptBuffersBelongToTheSpecOthersAreFreed)
{
    // Unregistered, returned 0, kept: only the last may still be alive; the
    // sanitizer build would report the others, and the kept one is freed by
    // the spec's destructor.
    RecordingSpec freeing("free", m_Log);
    RecordingSpec keeping("keep", m_Log);
    // A non-zero m_Keep makes the spec store the buffer and also return that value, which tells
    // the dispatcher to leave the buffer alone. The two must agree, or the buffer would leak or be
    // freed twice.
    keeping.m_Keep = 1;
    m_pDispatcher->RegisterRawPacketHandler(kOtherTestMessageId, &freeing);
    m_pDispatcher->RegisterPacketHandler(kThirdTestMessageId, INLMSG_HEARTBEAT, &keeping);
    // The order matches the cases named above: no handler, a handler that returns 0, a handler
    // that keeps the buffer.
    for (uint16_t id : {kTestMessageId, kOtherTestMessageId, kThirdTestMessageId})
        Incoming().Push(MakeReceived(id));
    m_pDispatcher->PumpPackets();
    // The unregistered id leaves no entry, so two entries stand for three messages.
    EXPECT_EQ(m_Log, (std::vector<std::string>{Logged("free", "raw", kOtherTestMessageId),
                                               Logged("keep", "packet", INLMSG_HEARTBEAT)}));
}

TEST_F(SpecDispatcherTest, SendingWaitsForTheConnectionResult)
{
    DisconnectCommandPacket probe(0);
    // Sending on a slot that is not open returns 0 and queues nothing, which the empty outgoing
    // queue confirms.
    EXPECT_EQ(m_pDispatcher->SendToGame(probe), 0);
    EXPECT_EQ(m_pDispatcher->SendToChat(probe), 0);
    EXPECT_TRUE(TakeOutgoing().empty());

    // A result opens the slot it came on, whatever it says.
    Incoming().Push(OpenConnectResult(0, 0, uint32_t(-1)).GetBuffer()->Clone());
    m_pDispatcher->PumpPackets();
    // The result came on slot 0, so only the game connection opens; the chat connection needs its
    // own result on slot 1.
    EXPECT_EQ(m_pDispatcher->IsGameOpen(), 1);
    EXPECT_EQ(m_pDispatcher->IsChatOpen(), 0);
    OpenSlot(1);
    EXPECT_EQ(m_pDispatcher->IsChatOpen(), 1);
}

TEST_F(SpecDispatcherTest, GameMessagesCarryTheServerTimeChatMessagesGoAsBuilt)
{
    // Moves the server clock 3600000 ms, one hour, ahead of the local clock. A stamp taken from
    // local time would then fall well before the lower bound and fail.
    g_pServerClock->SetServerTime(CServerClock::GetLocalTimeMs() + 3600000);
    OpenSlot(0);
    OpenSlot(1);
    OpenConnectCommand game(5, "h", "p", 1);
    OpenConnectCommand chat(5, "h", "p", 2);
    // Reading the clock before and after the sends brackets the stamp, so the test needs no exact
    // time.
    const uint64_t before = g_pServerClock->GetServerTimeMs();
    ASSERT_EQ(m_pDispatcher->SendToGame(game), 1);
    ASSERT_EQ(m_pDispatcher->SendToChat(chat), 1);
    const uint64_t after = g_pServerClock->GetServerTimeMs();

    auto queued = TakeOutgoing();
    ASSERT_EQ(queued.size(), 2u);
    const uint64_t gameStamp = LoadLE64(queued[0]->GetData() + PACKET_HDR_TIME);
    EXPECT_GE(gameStamp, before);
    EXPECT_LE(gameStamp, after);
    EXPECT_EQ(queued[0]->GetSlot(), 0);
    // The queued copy has to start unread, at the header.
    EXPECT_EQ(queued[0]->GetReadOffset(), 0);
    // The chat message keeps the zero time it was built with, although the server clock is set.
    EXPECT_EQ(LoadLE64(queued[1]->GetData() + PACKET_HDR_TIME), 0u);
    EXPECT_EQ(queued[1]->GetSlot(), 1);
    // The senders keep their own messages, stamped again after the copy was
    // taken (the clock may have moved on in between).
    const uint64_t senderStamp = LoadLE64(game.GetBuffer()->GetData() + PACKET_HDR_TIME);
    EXPECT_GE(senderStamp, gameStamp);
    EXPECT_LE(senderStamp, after);
    // Only the bodies are compared, because the time in the two headers may differ.
    EXPECT_EQ(std::memcmp(queued[0]->GetData() + PACKET_HEADER_SIZE, game.GetBuffer()->GetData() + PACKET_HEADER_SIZE,
                          game.GetBuffer()->GetLength() - PACKET_HEADER_SIZE),
              0);
    // Taking the buffers off the queue made the test their owner.
    for (CPacketBuffer* buffer : queued)
        CPacketBuffer::Free(buffer);
}

TEST_F(SpecDispatcherTest, ConnectQueuesTheCommandForItsSlot)
{
    EXPECT_EQ(m_pDispatcher->Connect("127.0.0.1", "7000", CONNECT_KIND_CHAT), 1);
    // The chat kind maps to slot 1, and slot 0 must stay closed. The state is set by Connect
    // itself, so this holds whether or not the worker has run.
    EXPECT_EQ(m_pDispatcher->GetConnectState(1), CSpecDispatcher::kStateConnecting);
    EXPECT_EQ(m_pDispatcher->GetConnectState(0), CSpecDispatcher::kStateClosed);
    // The worker may be running again after Connect, so it is stopped once more before the test
    // reads the queue.
    m_pDispatcher->GetSession()->StopThread();
    auto queued = TakeOutgoing();
    // The worker may have taken it already; when it has not, it is ours.
    for (CPacketBuffer* buffer : queued) {
        EXPECT_EQ(buffer->GetMessageId(), OpenConnectCommand::kId);
        EXPECT_EQ(buffer->GetSlot(), 1);
        // The command reads its fields from the current position, so the header has to be skipped
        // first.
        buffer->Skip(PACKET_HEADER_SIZE);
        OpenConnectCommand command(buffer);
        EXPECT_EQ(command.strHost, "127.0.0.1");
        EXPECT_EQ(command.strPort, "7000");
        EXPECT_EQ(command.nConnectKind, 2u);
    }
}

TEST_F(SpecDispatcherTest, DisconnectOutsideTheWorldOnlyLogsTheAccountOut)
{
    // This spec registers no handler; it is here so that a reset would show in the log, which must
    // stay empty outside the world.
    RecordingSpec spec("spec", m_Log);
    m_pDispatcher->DisconnectGame(); // not open: nothing at all
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());

    OpenSlot(0);
    OpenSlot(1);
    // One call closes both connections, chat included: both states go back to 0 and each slot gets
    // its own disconnect command, slot 0 first.
    m_pDispatcher->DisconnectGame();
    const auto sent = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetGroup(), 7u);
    EXPECT_EQ(sent[0].GetEventId(), uint32_t(INLMSG_S2C_ACCOUNT_LOGOUT));
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_pDispatcher->GetConnectState(0), 0u);
    EXPECT_EQ(m_pDispatcher->GetConnectState(1), 0u);
    auto queued = TakeOutgoing();
    // An ASSERT, because the lines below index both buffers.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->GetMessageId(), DisconnectCommandPacket::kId);
    EXPECT_EQ(queued[0]->GetSlot(), 0);
    EXPECT_EQ(queued[1]->GetSlot(), 1);
    for (CPacketBuffer* buffer : queued)
        CPacketBuffer::Free(buffer);
}

TEST_F(SpecDispatcherTest, DisconnectInTheWorldLogsThePlayerOutAndResetsTheSpecs)
{
    RecordingSpec spec("spec", m_Log);
    // Status 12 is what makes this the in-world case. It also lets the pump inside OpenSlot run,
    // which status 11 would not.
    g_pGameStatusSpec->SetStatus(12);
    OpenSlot(0);
    m_pDispatcher->DisconnectGame();
    const auto sent = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(sent.size(), 2u);
    // The player logout has to come before the account logout; outside the world only the second
    // is sent.
    EXPECT_EQ(sent[0].GetEventId(), uint32_t(INLMSG_S2C_PLAYER_LOGOUT));
    EXPECT_EQ(sent[1].GetEventId(), uint32_t(INLMSG_S2C_ACCOUNT_LOGOUT));
    // The spec is reset exactly once, though it registered for nothing.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"spec reset"}));
    for (CPacketBuffer* buffer : TakeOutgoing())
        CPacketBuffer::Free(buffer);
}

TEST_F(SpecDispatcherTest, RequestsReachTheirSpecWithTheReader)
{
    RecordingSpec spec("spec", m_Log);
    m_pDispatcher->RegisterRequestHandler(INLMSG_SERVER_LINE_UPDATE_REQUEST, &spec);
    m_pDispatcher->RegisterRequestHandler(INLMSG_NULL, &spec); // never serves
    // The registration under INLMSG_NULL has no effect: the answer is 0, not the spec's 7, and the
    // log gets no entry.
    EXPECT_EQ(m_pDispatcher->HandleRequest(INLMSG_NULL, nullptr), 0);
    // The cast pointer is no real reader. That works only because RecordingSpec tests it for null
    // and never calls through it; a spec that read from it could not be used here.
    EXPECT_EQ(m_pDispatcher->HandleRequest(INLMSG_SERVER_LINE_UPDATE_REQUEST, reinterpret_cast<IMessageReader*>(&spec)),
              7);
    EXPECT_EQ(m_Log, (std::vector<std::string>{Logged("spec", "request", INLMSG_SERVER_LINE_UPDATE_REQUEST) +
                                               " reader"}));
}

} // namespace
