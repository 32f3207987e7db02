// The login spec: the road from the connect request to the server lines, its
// failure rows, and the account, password and server-record handling.
#include "LoginRoadTestSupport.h"
#include "FreedSecretWatch.h"

#include <cstring>
#include <string>

#include "InlMsg.h"
#include "LoginSpec.h"
#include "ServerObjectMgr.h"
#include "SystemMessages.h"
#include "CharData.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"
#include "WorldMessages.h"

namespace {

// Builds a record with two address and port pairs. The road connects to szAddress and wPort, while
// szText2 and wValue2 come back from the spec as chat address and chat port. The two hosts differ,
// so mixing up the pairs fails a test.
RegionServerEntry GameServer(const char* address, uint16_t port)
{
    RegionServerEntry entry;
    // strncpy zero-fills what is left of the field, so these short addresses end in a terminator;
    // a text as long as the field would get none.
    strncpy(entry.szAddress, address, sizeof(entry.szAddress));
    entry.wPort = port;
    strncpy(entry.szText2, "127.0.0.3", sizeof(entry.szText2));
    entry.wValue2 = 7002;
    return entry;
}

class LoginSpecTest : public LoginRoadTest {
protected:
    // Writes the fields in the order the spec reads them: type, host, port, account, password.
    // Nothing is drained here, so the open-connection command and the connect-state notice are
    // still waiting for the caller.
    void Connect(uint32_t type, const char* account, const char* password = "secret99")
    {
        Request(INLMSG_CONNECT_TO_SERVER, [&](IMessageWriter& w) {
            w.WriteBits(type, 32);
            w.WriteString("127.0.0.1");
            w.WriteString("7000");
            w.WriteString(account);
            w.WriteString(password);
        });
    }
    // Up to the login server's version check.
    void ReachLoginVersion(uint32_t type = 0, const char* account = "player01")
    {
        // The order is fixed: the connect request first, then the open result for slot 0, which
        // makes the spec send its version request. Both packets and the notices are then dropped,
        // so the caller sees only what its own next message causes.
        Connect(type, account);
        OpenSlot(0, CONNECT_KIND_LOGIN);
        TakeSent();
        ClearNotices();
    }
    // Walks through the login server and opens the game server connection on the same slot 0. The
    // game server's VersionOk is left to the caller, so the login value 77 is kept by the spec but
    // not yet sent on.
    void ReachGameServer()
    {
        ReachLoginVersion();
        // The casts set each field's width in the payload, because the codec writes a field by its
        // C++ type; a plain literal would go out as an int.
        Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
        Receive(LoginOk::kId, 0, uint32_t(77), uint32_t(0), std::string());
        Receive(RegionServerList::kId, 0, uint8_t(1), std::vector<RegionServerEntry>{GameServer("127.0.0.2", 7001)});
        OpenSlot(0, CONNECT_KIND_REGION);
        TakeSent();
        ClearNotices();
    }
};

TEST_F(LoginSpecTest, TheRoadReachesTheServerLines)
{
    Connect(0, "player01");
    // The status follows the road: 5 while connecting to the login server, 6 once a game server is
    // picked, 7 when the server lines have arrived.
    EXPECT_EQ(Status(), 5u);
    std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    {
        // The command gets a clone to read from. The sent original stays in m_Owned and is freed
        // by the fixture's destructor.
        OpenConnectCommand command(AsReceived(sent[0]));
        EXPECT_EQ(command.strHost, "127.0.0.1");
        EXPECT_EQ(command.strPort, "7000");
        EXPECT_EQ(command.nConnectKind, 0u);
    }
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CONNECT_STATE}));
    // The first word matches the connect kind of the command just sent: 0 for the login server
    // here, 1 for the game server further down.
    auto state = Notices()[0].Payload();
    EXPECT_EQ(state.U32(), 0u);
    EXPECT_EQ(state.U32(), 0u);

    OpenSlot(0, CONNECT_KIND_LOGIN);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    uint32_t v1 = 0, v2 = 0, v3 = 0;
    std::string version;
    ReadSent(sent[0], v1, v2, v3, version);
    EXPECT_EQ(sent[0]->GetMessageId(), RequestProtocolVersion::kId);
    EXPECT_EQ(v1, 10u);
    EXPECT_EQ(v2, 20u);
    EXPECT_EQ(v3, 0u);
    EXPECT_EQ(version, "1.0.1.8480");

    // The same message is answered by connection: on the login connection with account and
    // password, on the game server connection below with the login value and the account name.
    Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    std::string account, password;
    ReadSent(sent[0], account, password);
    EXPECT_EQ(sent[0]->GetMessageId(), RequestAuthLogin::kId);
    EXPECT_EQ(account, "player01");
    EXPECT_EQ(password, "secret99");
    EXPECT_FALSE(g_pLoginSpec->HoldsPassword());

    ClearNotices();
    Receive(LoginOk::kId, 0, uint32_t(77), uint32_t(0), std::string("welcome"));
    // This value must outlive the login connection, since the game server login below sends it as
    // its first field.
    EXPECT_EQ(g_pLoginSpec->GetLoginValue(), 77u);
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_AUTH_LOGIN_OK}));

    ClearNotices();
    Receive(RegionServerList::kId, 0, uint8_t(1), std::vector<RegionServerEntry>{GameServer("127.0.0.2", 7000)});
    EXPECT_EQ(Status(), 6u);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    {
        OpenConnectCommand command(AsReceived(sent[0]));
        EXPECT_EQ(command.strHost, "127.0.0.2");
        EXPECT_EQ(command.strPort, "7000");
        EXPECT_EQ(command.nConnectKind, 1u);
    }
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CONNECT_STATE}));
    auto state2 = Notices()[0].Payload();
    EXPECT_EQ(state2.U32(), 1u);
    EXPECT_EQ(state2.U32(), 0u);
    EXPECT_EQ(g_pLoginSpec->GetServerRecord()->wChatPort, 7002);
    EXPECT_STREQ(g_pLoginSpec->GetServerRecord()->szChatAddress, "127.0.0.3");

    OpenSlot(0, CONNECT_KIND_REGION);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{RequestProtocolVersion::kId}));
    Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    uint32_t loginValue = 0;
    std::string serverAccount;
    ReadSent(sent[0], loginValue, serverAccount);
    EXPECT_EQ(sent[0]->GetMessageId(), RequestServerLogin::kId);
    EXPECT_EQ(loginValue, 77u);
    EXPECT_EQ(serverAccount, "player01");

    ClearNotices();
    Receive(ServerLineList::kId, 0, uint32_t(0),
            std::vector<ServerLineEntry>{{11, 2}, {12, 3}, {13, 1}, {14, 1}});
    EXPECT_EQ(Status(), 7u);
    // The vectors are compared whole, so the order counts too: profile, account login, then the
    // line list.
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_S2C_LOAD_ACCOUNT_PROFILE, INLMSG_S2C_ACCOUNT_LOGIN,
                                                     INLMSG_SERVER_THREAD_LIST}));
    EXPECT_EQ(g_pLoginSpec->GetServerLineCount(), 4u);
    for (int i = 0; i < 8; ++i) {
        const uint32_t line = g_pLoginSpec->ChooseServerLine();
        EXPECT_TRUE(line == 13 || line == 14) << line;
    }
    EXPECT_TRUE(g_pLoginSpec->IsServerLineOpen(11));
    EXPECT_FALSE(g_pLoginSpec->IsServerLineOpen(12));
    EXPECT_FALSE(g_pLoginSpec->IsServerLineOpen(99));

    EXPECT_EQ(Request(INLMSG_SERVER_THREAD_CONFIRM, [](IMessageWriter& w) { w.WriteBits(13, 32); }), 1);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    uint32_t lineId = 0;
    ReadSent(sent[0], lineId);
    EXPECT_EQ(sent[0]->GetMessageId(), ServerLineSelect::kId);
    EXPECT_EQ(lineId, 13u);
}

TEST_F(LoginSpecTest, FailureRowsNotifyAndClose)
{
    // One way for the road to fail. The lambdas capture nothing and get the fixture as a
    // parameter, so the table can be built before any row has run.
    struct Row {
        const char* name;
        std::function<void(LoginSpecTest&)> fail;
        std::vector<uint32_t> notices; // the disconnect adds the account logout
        bool disconnects;
    };
    const Row rows[] = {
        {"connect failed", [](LoginSpecTest& t) { t.OpenSlot(0, CONNECT_KIND_LOGIN, OpenConnectResult::kFailed); },
         {INLMSG_CONNECT_TO_SERVER_FAILED},
         false},
        {"version refused", [](LoginSpecTest& t) { t.Receive(VersionFail::kId, 0, uint32_t(3)); },
         {INLMSG_PROTOCOL_VERSION_FAILED, INLMSG_S2C_ACCOUNT_LOGOUT}, true},
        {"login refused",
         [](LoginSpecTest& t) {
             t.Receive(LoginFail::kId, 0, uint32_t(5), uint32_t(6), std::string("bad"), std::string("pw"));
         },
         {INLMSG_AUTH_LOGIN_FAILED, INLMSG_S2C_ACCOUNT_LOGOUT}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp, so each row tears down first and then starts with
        // new specs; the last row's state is left to the framework's own TearDown. The engine and
        // m_Owned are members and live through this, so old notices must be cleared explicitly.
        TearDown();
        SetUp();
        Connect(0, "player01");
        // In the first row the failure is the open result itself, so the slot must not have been
        // opened successfully before.
        if (std::string(row.name) != "connect failed")
            OpenSlot(0, CONNECT_KIND_LOGIN);
        TakeSent();
        ClearNotices();
        row.fail(*this);
        EXPECT_EQ(NoticeEvents(), row.notices);
        const std::vector<uint16_t> ids = TakeSentIds();
        EXPECT_EQ(ids.size(), row.disconnects ? 1u : 0u);
        // EXPECT_EQ does not stop the test on a mismatch, so the list is checked again before its
        // first element is read.
        if (row.disconnects && !ids.empty()) {
            EXPECT_EQ(ids[0], DisconnectCommandPacket::kId);
        }
    }
}

// A message shorter than its layout is taken with what it carries: missing
// scalars read 0, lists hold what the payload holds.
TEST_F(LoginSpecTest, ShortMessagesAreTakenAsRead)
{
    struct Row {
        const char* name;
        std::function<void(LoginSpecTest&)> receive;
        std::function<void(LoginSpecTest&)> check;
    };
    const Row rows[] = {
        {"LoginOk without its text",
         [](LoginSpecTest& t) { t.Receive(LoginOk::kId, 0, uint32_t(42)); },
         [](LoginSpecTest& t) {
             // The value is taken even though the text is missing, replacing the 77 from the road,
             // but the login-ok notice is not raised.
             EXPECT_EQ(g_pLoginSpec->GetLoginValue(), 42u);
             EXPECT_TRUE(t.Notices().empty());
         }},
        {"ServerLineList announcing two lines and carrying one",
         [](LoginSpecTest& t) {
             // The list is spelled out by hand, a 16-bit count of 2 and then a single id and
             // status pair, because passing a vector would write a count that matches its entries.
             t.Receive(ServerLineList::kId, 0, uint32_t(0), uint16_t(2), uint32_t(21), uint32_t(1));
         },
         [](LoginSpecTest& t) {
             ASSERT_EQ(g_pLoginSpec->GetServerLineCount(), 1u);
             EXPECT_EQ(g_pLoginSpec->GetServerLine(0)->nLineId, 21u);
             EXPECT_EQ(g_pLoginSpec->GetServerLine(0)->nLineStatus, 1u);
             EXPECT_EQ(t.Status(), 7u);
             EXPECT_EQ(t.NoticeEvents(), (std::vector<uint32_t>{INLMSG_S2C_LOAD_ACCOUNT_PROFILE,
                                                                 INLMSG_S2C_ACCOUNT_LOGIN, INLMSG_SERVER_THREAD_LIST}));
         }},
        {"ServerLineList update without its list",
         [](LoginSpecTest& t) { t.Receive(ServerLineList::kIdUpdate, 0, uint32_t(0)); },
         [](LoginSpecTest& t) {
             // With no count to read the list is empty, and it still replaces the three lines kept
             // before; the update notice goes out all the same.
             EXPECT_EQ(g_pLoginSpec->GetServerLineCount(), 0u);
             EXPECT_EQ(t.NoticeEvents(), (std::vector<uint32_t>{INLMSG_SERVER_LINE_LIST_UPDATE}));
         }},
        {"RegionServerList whose record stops after the address",
         [](LoginSpecTest& t) {
             RegionServerEntry entry = GameServer("127.0.0.9", 7001);
             // Fields go in the record's payload order up to the address. The port would come
             // next, so it reads as 0 and the spec still connects, with "0" as the port text.
             t.Receive(RegionServerList::kId, 0, uint8_t(1), uint16_t(1), entry.wValue1, entry.szText1,
                       entry.szAddress);
         },
         [](LoginSpecTest& t) {
             EXPECT_EQ(t.Status(), 6u);
             std::vector<CPacketBuffer*> sent = t.TakeSent();
             ASSERT_EQ(sent.size(), 1u);
             OpenConnectCommand command(AsReceived(sent[0]));
             EXPECT_EQ(command.strHost, "127.0.0.9");
             EXPECT_EQ(command.strPort, "0");
         }},
        {"ServerKickOut without reason and text",
         [](LoginSpecTest& t) { t.Receive(ServerKickOut::kId, 0, uint64_t(501)); },
         [](LoginSpecTest& t) {
             ASSERT_EQ(t.NoticeEvents(), (std::vector<uint32_t>{INLMSG_NOTIFY_KICKOUT}));
             auto payload = t.Notices()[0].Payload();
             // The id is 64 bits wide and has to be read in one piece, or the reason after it
             // would be taken from the wrong bits.
             EXPECT_EQ(payload.Bits(64), 501u);
             EXPECT_EQ(payload.U32(), 0u);
         }},
        {"NotifyPlayedTime without its time",
         [](LoginSpecTest& t) { t.Receive(NotifyPlayedTime::kId, 0, uint32_t(501), uint32_t(0x01000005)); },
         [](LoginSpecTest& t) { EXPECT_TRUE(t.Notices().empty()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        ReachGameServer();
        // A kept list that the short one replaces, and the road's character.
        Receive(ServerLineList::kId, 0, uint32_t(0), std::vector<ServerLineEntry>{{1, 1}, {2, 2}, {3, 3}});
        CHAR_DATA data{};
        // CHAR_DATA is written by word index, so the byte offset of nCharId is converted first.
        // The id matches the 501 given to the object manager and used by the kick-out and
        // played-time rows.
        data.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), 501);
        g_pServerObjectMgr->SetMainPlayerData(501, data, true);
        // The line list above has moved the status to 7. Setting it back to 6 means a row that
        // expects 7 proves its own message made the change.
        g_pGameStatusSpec->SetStatus(6);
        TakeSent();
        ClearNotices();
        row.receive(*this);
        row.check(*this);
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetMainPlayerData(0, CHAR_DATA{}, false);
    }
}

TEST_F(LoginSpecTest, LoginFailCarriesItsFields)
{
    ReachLoginVersion();
    Receive(LoginFail::kId, 0, uint32_t(5), uint32_t(6), std::string("bad"), std::string("pw"));
    // ASSERT stops the test here, so the indexing below never touches an empty list. Element 0 is
    // the login failure; the account logout caused by the disconnect comes after it.
    ASSERT_FALSE(Notices().empty());
    auto payload = Notices()[0].Payload();
    EXPECT_EQ(payload.U32(), 5u);
    EXPECT_EQ(payload.U32(), 6u);
}

TEST_F(LoginSpecTest, AccountSuffixAndBlanks)
{
    // The account as typed, as it must go out to the login server, and as the spec keeps it as the
    // account name.
    struct Row {
        uint32_t type;
        const char* account;
        const char* sent;
        const char* kept;
    };
    // Type 1 splits off the last two characters: "player01" is kept as "player" and "01" is joined
    // on again for sending. Type 0 keeps the name whole, and trailing blanks are cut from the kept
    // name only.
    const Row rows[] = {
        {1, "player01", "player01", "player"},
        {0, "player01", "player01", "player01"},
        {0, "player  ", "player  ", "player"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.account);
        // A new spec per row matters here, since a type-1 suffix stays set: without it the second
        // row would send "player0101".
        TearDown();
        SetUp();
        ReachLoginVersion(row.type, row.account);
        Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
        std::vector<CPacketBuffer*> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        std::string account, password;
        ReadSent(sent[0], account, password);
        EXPECT_EQ(account, row.sent);
        EXPECT_STREQ(g_pLoginSpec->GetAccountName(), row.kept);
        EXPECT_FALSE(g_pLoginSpec->HoldsPassword());
    }
}

// Other login types keep the suffix of an earlier type-1 login.
TEST_F(LoginSpecTest, TheSuffixOutlivesItsLogin)
{
    // The first login leaves "01" behind as the suffix. The second has type 0 and does not reset
    // it, so "other" goes out as "other01".
    ReachLoginVersion(1, "player01");
    ReachLoginVersion(0, "other");
    Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
    std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    std::string account, password;
    ReadSent(sent[0], account, password);
    EXPECT_EQ(account, "other01");
}

// The spec keeps the password only until the login request is made: then
// its copy is wiped, and so are the request's own copies, so neither the
// request nor the spec's end gives the password back to the heap.
TEST_F(LoginSpecTest, ThePasswordsCopiesAreWipedOnceTheLoginRequestIsMade)
{
    // At 23 characters the text is too long for the in-object buffer of the common std::string
    // implementations, so copies lie on the heap, where the watch can see them being freed.
    const std::string password = "Saffron-Keel-5309-Anvil";
    Connect(0, "player01", password.c_str());
    OpenSlot(0, CONNECT_KIND_LOGIN);
    TakeSent();
    ASSERT_TRUE(g_pLoginSpec->HoldsPassword());
    {
        // The watch covers both making the login request and deleting the spec. It ends before the
        // queue is read, because the sent packet has to carry the password.
        CFreedSecretWatch watch(password);
        Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
        EXPECT_FALSE(g_pLoginSpec->HoldsPassword());
        CDataObject* spec = g_pLoginSpec;
        // The global is cleared before the delete, so nothing can reach the freed spec through it,
        // including the fixture's teardown.
        g_pLoginSpec = nullptr;
        delete spec;
        // Shows that the watch did see blocks being freed; without that, a count of zero below
        // would prove nothing.
        EXPECT_GT(watch.BlocksFreed(), 0u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    const std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    std::string account, sentPassword;
    ReadSent(sent[0], account, sentPassword);
    EXPECT_EQ(sentPassword, password);
}

// The connect request's texts reach the spec as engine strings: the
// password's is read without a copy left behind and wiped before it is
// freed.
TEST_F(LoginSpecTest, TheConnectRequestLeavesNoCopyOfThePassword)
{
    const std::string password = "Saffron-Keel-5309-Anvil";
    // Request() is not used here because it releases the reader and writer itself. Both hold the
    // password as message data, so they must outlive the watch, which is to judge only what the
    // handler frees.
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    writer->WriteBits(0, 32);
    writer->WriteString("127.0.0.1");
    writer->WriteString("7000");
    writer->WriteString("player01");
    writer->WriteString(password.c_str());
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    {
        CFreedSecretWatch watch(password);
        EXPECT_EQ(m_pDispatcher->HandleRequest(INLMSG_CONNECT_TO_SERVER, reader), 1);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    reader->Release();
    writer->Release();
    // The password is still needed at this point: no connection is open yet, and the login request
    // is made only after VersionOk.
    EXPECT_TRUE(g_pLoginSpec->HoldsPassword());
}

TEST_F(LoginSpecTest, TypeOneAccountTooShortForItsSuffixIsRefused)
{
    // One character cannot give up a two-character suffix. The request ends before any open
    // command is queued, with status 1, a failure notice and no password kept.
    Connect(1, "a");
    EXPECT_EQ(Status(), 1u);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CONNECT_TO_SERVER_FAILED}));
    EXPECT_FALSE(g_pLoginSpec->HoldsPassword());
}

TEST_F(LoginSpecTest, MessagesOutOfTurnChangeNothing)
{
    ReachLoginVersion();
    // Status 8 is the one set on return to character selection, where login answers are no longer
    // expected. VersionOk then draws no login request, and the server list is neither stored nor
    // acted on.
    g_pGameStatusSpec->SetStatus(8);
    Receive(VersionOk::kId, 0, uint32_t(1), uint32_t(2));
    EXPECT_TRUE(TakeSent().empty());

    Receive(RegionServerList::kId, 0, uint8_t(0), std::vector<RegionServerEntry>{GameServer("127.0.0.2", 7001)});
    EXPECT_EQ(Status(), 8u);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(g_pLoginSpec->GetServerRecord()->wPort, 0);

    // LoginOk differs from the other two: its value is stored in this status as well, and only the
    // notice is held back.
    Receive(LoginOk::kId, 0, uint32_t(42), uint32_t(0), std::string());
    EXPECT_EQ(g_pLoginSpec->GetLoginValue(), 42u);
    EXPECT_TRUE(Notices().empty() || NoticeEvents() == std::vector<uint32_t>{});
}

TEST_F(LoginSpecTest, HostileServerRecordsAreReadBounded)
{
    ReachLoginVersion();
    // An address that fills its field without a terminator.
    RegionServerEntry entry;
    memset(entry.szAddress, 'a', sizeof(entry.szAddress));
    entry.wPort = 7001;
    Receive(RegionServerList::kId, 0, uint8_t(1), std::vector<RegionServerEntry>{entry});
    std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    OpenConnectCommand command(AsReceived(sent[0]));
    // The text is cut at 31 characters instead of running on past a field that has no terminator.
    EXPECT_EQ(command.strHost, std::string(31, 'a'));

    // A list that claims more records than it carries is taken as far as it
    // goes: the one record begun, its missing fields zero (no address).
    auto* buffer = new CPacketBuffer();
    // Built by hand so that count and content can disagree: one byte, a count of 5, then four
    // bytes of the first record, seven payload bytes in all.
    buffer->InitForSend(PACKET_HEADER_SIZE + 64, RegionServerList::kId, 0);
    buffer->AppendU8(1);
    buffer->AppendU16(5);
    buffer->AppendU32(0);
    StoreLE16(buffer->GetData(), uint16_t(buffer->GetLength()));
    // Leaves the read position at the payload, as MakeMessage does, since the handlers read from
    // where the buffer stands.
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    Deliver(buffer);
    sent = TakeSent();
    // A second list is acted on as well, although the first has already started a connection.
    ASSERT_EQ(sent.size(), 1u);
    OpenConnectCommand cut(AsReceived(sent[0]));
    EXPECT_EQ(cut.strHost, "");
    EXPECT_EQ(cut.strPort, "0");
}

TEST_F(LoginSpecTest, ServerLineRequestsAndAnswers)
{
    ReachGameServer();
    // The request carries the flag first and then 100 and 200; the packet carries 200, 100 and the
    // flag last. The two different numbers make the swap visible.
    EXPECT_EQ(Request(INLMSG_SERVER_LINE_SWITCH_REQUEST, [](IMessageWriter& w) {
                  w.WriteBits(1, 8);
                  w.WriteBits(100, 32);
                  w.WriteBits(200, 32);
              }),
              1);
    std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    uint32_t a = 0, b = 0;
    uint8_t flag = 0;
    ReadSent(sent[0], a, b, flag);
    EXPECT_EQ(a, 200u);
    EXPECT_EQ(b, 100u);
    EXPECT_EQ(flag, 1);

    Receive(ServerLineSwitchResponse::kId, 0, uint32_t(9), uint8_t(1));
    // An answer of 0 becomes the choose-failed notice. The three messages must give their notices
    // in the order they arrived.
    Receive(ServerLineResponse::kId, 0, uint8_t(0));
    Receive(ServerLineList::kIdUpdate, 0, uint32_t(0), std::vector<ServerLineEntry>{{4, 4}});
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_SERVER_LINE_SWITCH_RESPONSE,
                                                     INLMSG_SERVER_THREAD_CHOOSE_FAILED,
                                                     INLMSG_SERVER_LINE_LIST_UPDATE}));
    auto payload = Notices()[0].Payload();
    EXPECT_EQ(payload.U32(), 9u);
    // The flag came in as one byte and is passed on as a full 32-bit word.
    EXPECT_EQ(payload.U32(), 1u);
    // The update left a single line with status 4, which is not on offer, and 0 is the answer when
    // no line can be chosen.
    EXPECT_EQ(g_pLoginSpec->ChooseServerLine(), 0u);
}

TEST_F(LoginSpecTest, ReturnToLoginAndToCharacterSelection)
{
    EXPECT_EQ(Request(INLMSG_RETURN_TO_LOGIN), 1);
    EXPECT_EQ(Status(), 3u);
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_RETURN_TO_LOGIN}));
    ClearNotices();

    g_pWorldInfoSpec->SetMapId(2001);
    // Setting the map id may record notices of its own; they are dropped so that only those of the
    // return request are compared.
    ClearNotices();
    EXPECT_EQ(Request(INLMSG_RETURN_TO_CHARSEL), 1);
    EXPECT_EQ(Status(), 8u);
    EXPECT_EQ(g_pWorldInfoSpec->GetMapId(), 999u);
    // 999 is a template of its own: the selection scene loads.
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_WORLD_PRE_LOADING, INLMSG_RETURN_TO_CHARSEL}));
}

TEST_F(LoginSpecTest, RequestsThatSendNeedAnOpenConnection)
{
    // The fixture has opened no slot, so these requests return 0, where a served request returns
    // 1, and nothing is queued.
    EXPECT_EQ(Request(INLMSG_REQUEST_PROTOCOL_VERSION), 0);
    EXPECT_EQ(Request(INLMSG_REQUEST_SERVER_LOGIN), 0);
    EXPECT_EQ(Request(INLMSG_SERVER_THREAD_CONFIRM, [](IMessageWriter& w) { w.WriteBits(1, 32); }), 0);
    EXPECT_TRUE(TakeSent().empty());
    // An id between the named events and INLMSG_LAST, which no spec serves.
    EXPECT_EQ(Request(999), 0);
}

} // namespace
