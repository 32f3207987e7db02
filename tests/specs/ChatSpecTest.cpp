// The chat spec: bulletin lists, received chat lines and the lost-connection
// handling with its one reconnection.
#include "LoginRoadTestSupport.h"

#include <cstring>

#include "ChatSpec.h"
#include "InlMsg.h"
#include "KyvTime.h"
#include "SpecPointers.h"
#include "kyvwin.h"
#include "ChatMessage.h"
#include "ChatClanMessages.h"

namespace {

BulletinEntry Bulletin(uint32_t id, uint32_t kind = 0)
{
    BulletinEntry entry;
    entry.nValue = id;
    // The text is derived from the id, so 5 gives "notice 5" and bulletins with different ids
    // differ in their text too.
    entry.strText = "notice " + std::to_string(id);
    entry.nKind = kind;
    return entry;
}

class ChatSpecTest : public LoginRoadTest {
protected:
    void Bulletins(uint32_t operation, std::vector<BulletinEntry> entries)
    {
        // The operations used below are 0 to bring a list, 1 to add to it and 2 to take entries
        // out by id. One message may carry several entries of different kinds.
        Receive(NotifyBulletin::kId, 1, operation, entries);
    }
};

TEST_F(ChatSpecTest, NextBulletinCyclesThroughKindZero)
{
    Bulletins(0, {Bulletin(5), Bulletin(7), Bulletin(9)});
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(g_pChatSpec->GetNextBulletin()->nValue);
    EXPECT_EQ(seen, (std::vector<uint32_t>{5, 7, 9, 5}));
    // After 5, 7, 9, 5 this call takes 7. With 7 then removed, the next answer is expected to be 5
    // and not 9, so a removal sends the round back to the start.
    g_pChatSpec->GetNextBulletin(); // 7
    Bulletins(2, {Bulletin(7)});
    EXPECT_EQ(g_pChatSpec->GetNextBulletin()->nValue, 5u);
    // The kinds run from 0 to 3, so 4 is the first one without a list and gives null.
    EXPECT_EQ(g_pChatSpec->GetChannelList(4), nullptr);
}

TEST_F(ChatSpecTest, TheTwentyFirstBulletinPushesOutTheOldest)
{
    // Each id comes in its own message. A list holds 20 entries, so adding 21 drops id 1 and
    // leaves 2 to 21, with the oldest at the front.
    for (uint32_t id = 1; id <= 21; ++id)
        Bulletins(1, {Bulletin(id, 2)});
    const std::vector<BulletinEntry>* list = g_pChatSpec->GetChannelList(2);
    ASSERT_EQ(list->size(), 20u);
    EXPECT_EQ(list->front().nValue, 2u);
    EXPECT_EQ(g_pChatSpec->FindChannel(2, 1), nullptr);
}

// A kind names one of four lists; a server's kind beyond them is not an index.
TEST_F(ChatSpecTest, ABulletinOfAnUnknownKindIsIgnored)
{
    // 4 is the first value past the last list, and 0xFFFFFFFF would be -1 if it were taken as
    // signed. Both have to be dropped without touching any of the four lists.
    Bulletins(1, {Bulletin(3, 4), Bulletin(4, 0xFFFFFFFFu)});
    for (uint32_t kind = 0; kind < 4; ++kind)
        EXPECT_TRUE(g_pChatSpec->GetChannelList(kind)->empty());
}

TEST_F(ChatSpecTest, AChatLineIsQueuedAndNotified)
{
    ChatMessageEntry entry;
    entry.nChannel = 3;
    entry.strSenderName = "someone";
    entry.nSenderId = 0x1234;
    entry.strText1 = "first";
    entry.strText2 = std::string(70, 'x');
    ChatMessage sent(1, entry, nullptr, 0, false);
    // The line is built as a sent message and turned into a received one, so the test goes through
    // the real packing and unpacking and not through a filled-in entry.
    Deliver(AsReceived(sent.GetBuffer()));
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_FULL_CHAT_MSG, INLMSG_CHAT_MESSAGE}));
    auto payload = Notices()[0].Payload();
    EXPECT_EQ(payload.U32(), 3u);
    EXPECT_EQ(payload.U32(), 0x1234u);
    EXPECT_EQ(payload.U32(), 64u);
    // The notices do not take the line off the queue: it stays at the front until PopFrontMessage,
    // after which the empty queue answers null.
    ASSERT_NE(g_pChatSpec->GetFrontMessage(), nullptr);
    EXPECT_EQ(g_pChatSpec->GetFrontMessage()->strText1, "first");
    g_pChatSpec->PopFrontMessage();
    EXPECT_EQ(g_pChatSpec->GetFrontMessage(), nullptr);
}

// Lines are read straight into the queue's kept slots: a line in a slot that
// held a longer one shows only its own texts, and a short message leaves the
// queue as it was.
TEST_F(ChatSpecTest, ALineInAReusedSlotHoldsOnlyItsOwnTexts)
{
    const auto deliver = [this](const std::string& sender, const std::string& target, const std::string& text) {
        ChatMessageEntry entry;
        entry.nChannel = 3;
        entry.strSenderName = sender;
        entry.nSenderId = 7;
        entry.strText1 = target;
        entry.strText2 = text;
        ChatMessage sent(1, entry, nullptr, 0, false);
        Deliver(AsReceived(sent.GetBuffer()));
    };
    // Round the whole ring with long lines, each taken as it comes.
    for (int i = 0; i < 40; ++i) {
        // Each text here is longer than its counterpart in the last line below, so any remains in
        // a reused slot would show. Taking each line at once keeps the queue from filling up.
        deliver(std::string(30, 's'), std::string(30, 't'), std::string(90, 'x'));
        ASSERT_NE(g_pChatSpec->GetFrontMessage(), nullptr);
        g_pChatSpec->PopFrontMessage();
    }
    // Cut after the channel: not a line.
    Receive(ChatMessage::kId, 1, uint8_t(0), uint32_t(3));
    EXPECT_EQ(g_pChatSpec->GetFrontMessage(), nullptr);

    // The empty target is the sharpest case: a reader that skipped empty texts would leave the 30
    // letters of an earlier line in strText1.
    deliver("Ann", "", "hi");
    const ChatMessageEntry* line = g_pChatSpec->GetFrontMessage();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->strSenderName, "Ann");
    EXPECT_EQ(line->strText1, "");
    EXPECT_EQ(line->strText2, "hi");
    g_pChatSpec->PopFrontMessage();
    EXPECT_EQ(g_pChatSpec->GetFrontMessage(), nullptr);
}

// With the server shell's timer list, which the specs find at their creation.
TEST_F(ChatSpecTest, ALineGoesOutUnderThePlayersNameAndId)
{
    g_pGameStatusSpec->SetStatus(12);
    m_pDispatcher->Connect("127.0.0.1", "7002", 2);
    OpenSlot(1, 2);
    // Drops the packets of the connection itself, so the count of one further down is the chat
    // line alone.
    TakeSent();
    CHAR_DATA own{};
    own.nCharId = 4711;
    // A name that fills its field has no terminator.
    std::memset(own.szName, 'n', sizeof(own.szName));
    // The sender's name and id come from this record, since the request carries neither. The name
    // has to be cut at the size of its field, as there is no zero to stop at.
    g_pServerObjectMgr->SetMainPlayerData(4711, own, false);

    ASSERT_EQ(Request(INLMSG_SEND_CHAT_MSG,
                      [](IMessageWriter& w) {
                          // The channel goes in as 32 bits, followed by two texts that change
                          // places on the way out: the first, "text a", ends up in strText2 and
                          // the second in strText1.
                          w.WriteBits(3, 32);
                          w.WriteString("text a");
                          w.WriteString("text b");
                      }),
              1);
    const std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]->GetMessageId(), ChatMessage::kId);
    ChatMessage line(AsReceived(sent[0])); // takes the copy
    ASSERT_TRUE(line.IsValid());
    EXPECT_EQ(line.entry.nChannel, 3u);
    EXPECT_EQ(line.entry.strSenderName, std::string(sizeof(own.szName), 'n'));
    EXPECT_EQ(line.entry.nSenderId, 4711u);
    EXPECT_EQ(line.entry.strText1, "text b");
    EXPECT_EQ(line.entry.strText2, "text a");
}

class ChatReconnectTest : public ChatSpecTest {
protected:
    void SetUp() override
    {
        // The clock and the timer list must exist before the base SetUp creates the specs, and
        // they go after the base TearDown has run.
        KyvClockSetManual(1000, 1'700'000'000'000ull);
        CTimerList::CreateInstance();
        ChatSpecTest::SetUp();
    }
    void TearDown() override
    {
        ChatSpecTest::TearDown();
        CTimerList::DestroyInstance();
        KyvClockSetReal();
    }
};

TEST_F(ChatReconnectTest, ALostChatConnectionIsRetriedOnceAfterFiveSeconds)
{
    g_pGameStatusSpec->SetStatus(12);
    m_pDispatcher->Connect("127.0.0.1", "7002", 2);
    OpenSlot(1, 2);
    TakeSent();
    // The first number is the slot: 1 is the chat connection opened above, while the game
    // connection is slot 0. Losing chat leaves the status at 12 and puts a reconnection on the
    // timer.
    Receive(CltDisconnectIndicatePacket::kId, 0, uint32_t(1), uint32_t(0));
    EXPECT_EQ(Status(), 12u);
    EXPECT_TRUE(g_pChatSpec->IsReconnectPending());
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{DisconnectCommandPacket::kId}));

    // 4000 ms is short of the five seconds, so nothing goes out; 1001 more makes 5001 and the
    // connection is asked for again. Another ten seconds bring nothing, which shows that the retry
    // is not repeated.
    KyvClockAdvance(4000);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(TakeSent().empty());
    KyvClockAdvance(1001);
    CTimerList::GetInstance()->Update();
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{OpenConnectCommand::kId}));
    KyvClockAdvance(10000);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ChatSpecTest, ALostGameConnectionEndsTheLogin)
{
    m_pDispatcher->Connect("127.0.0.1", "7000", 1);
    OpenSlot(0, 1);
    TakeSent();
    ClearNotices();
    // With slot 0 lost there is no retry but an end of the login. The first and last notices are
    // pinned, which leaves room for others between them.
    Receive(CltDisconnectIndicatePacket::kId, 0, uint32_t(0), uint32_t(0));
    const std::vector<uint32_t> events = NoticeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), uint32_t(INLMSG_DISCONNECTED_GAME));
    EXPECT_EQ(events.back(), uint32_t(INLMSG_S2C_ACCOUNT_LOGOUT));
    EXPECT_EQ(m_pDispatcher->IsGameOpen(), 0);
}

} // namespace
