// Messages by name in the protocol peer: the catalogue's layouts against the
// message classes, building and reading by path, and a script that checks the
// client's requests against its expectations over real connections.
#include "CatalogueTestSupport.h"
#include "ChatMessage.h"
#include "LoginMessages.h"
#include "NetCatalogue.h"
#include "NetTestSupport.h"
#include "Peer.h"
#include "PeerMessages.h"
#include "SystemMessages.h"
#include "WeskConnection.h"
#include "WorldMessages.h"

#include <cstring>
#include <memory>

namespace {

const CPeerLayouts& Layouts() { return CPeerLayouts::Get(); }

std::vector<uint8_t> BuildOrFail(const char* message, const std::vector<PeerAssignment>& fields, bool fromClient = false)
{
    const PeerMessageLayout* layout = Layouts().Find(message, fromClient);
    EXPECT_NE(layout, nullptr) << message;
    std::vector<uint8_t> payload;
    std::string error;
    if (layout) {
        EXPECT_TRUE(Layouts().Build(*layout, fields, payload, &error)) << error;
    }
    return payload;
}

PeerValue N(const char* digits) { return PeerValue::Number(digits); }
PeerValue T(const char* text) { return PeerValue::Bytes(text); }

} // namespace

TEST(PeerLayouts, DescribeEveryClassOfTheCatalogue)
{
    EXPECT_TRUE(Layouts().Problems().empty()) << ::testing::PrintToString(Layouts().Problems());
    for (const NetCatalogueEntry& e : NetCatalogue()) {
        const bool fromClient = e.eDirection != NetDirection::Received;
        const PeerMessageLayout* layout = Layouts().Find(e.wId, fromClient);
        ASSERT_NE(layout, nullptr) << e.wId << " " << e.szClass;
        EXPECT_EQ(layout->name, e.szClass);
        EXPECT_EQ(layout->nDirection, uint8_t(e.eDirection));
    }
    // Records with a memory image agree with the declared structs.
    EXPECT_EQ(Layouts().ImageSize("ItemEntry"), 236u);
    EXPECT_EQ(Layouts().ImageSize("CHAR_DATA"), 1328u);
    EXPECT_EQ(Layouts().ImageSize("CharDataBlockB"), 620u);
}

// A message built from the layout, with numbers, texts and one or two
// elements in every list, is read whole by the class the client decodes it
// with: nothing short, nothing left over.
TEST(PeerLayouts, EveryReceivedClassReadsItsLayoutWhole)
{
    size_t checked = 0;
    for (const NetCatalogueEntry& e : NetCatalogue()) {
        if (!e.pfnDecode)
            continue;
        const PeerMessageLayout* layout = Layouts().Find(e.wId, false);
        ASSERT_NE(layout, nullptr) << e.szClass;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            std::vector<uint8_t> payload;
            std::string error;
            ASSERT_TRUE(Layouts().BuildSample(*layout, seed * 7919u + e.wId, payload, &error)) << error;
            std::unique_ptr<PacketBase> m(e.pfnDecode(Received(e.wId, Bytes(payload.begin(), payload.end()))));
            EXPECT_TRUE(m->IsValid()) << e.szClass << " seed " << seed;
            EXPECT_EQ(m->GetBuffer()->Remaining(), 0) << e.szClass << " seed " << seed;
            // The peer reads back what it built.
            PeerFields fields;
            EXPECT_TRUE(Layouts().Read(*layout, payload.data(), payload.size(), fields, &error)) << error;
        }
        ++checked;
    }
    EXPECT_GT(checked, 280u);
}

TEST(PeerLayouts, BuildByPathAndReadBack)
{
    // A character list: the record's name and level by their memory offsets
    // (+16 the name, +136 the level), the count filled in from the elements.
    const std::vector<uint8_t> list = BuildOrFail(
        "CharPickInfoList", {{"byCharCount", N("1")}, {"vChars[0]@0", N("501")}, {"vChars[0]@16", T("Aldric")},
                             {"vChars[0]@136", N("7")}, {"vChars[0].b.szText1", T("guild")}, {"nValue", N("-1")}});
    const CharPickInfoList decoded(Received(CharPickInfoList::kId, Bytes(list.begin(), list.end())));
    ASSERT_TRUE(decoded.IsValid());
    ASSERT_EQ(decoded.vChars.size(), 1u);
    EXPECT_EQ(decoded.vChars[0].GetCharId(), 501u);
    EXPECT_STREQ(decoded.vChars[0].szName, "Aldric");
    EXPECT_EQ(decoded.vChars[0].nLevel, 7u);
    // The second block's text is the record's place name.
    EXPECT_STREQ(decoded.vChars[0].szPlaceName, "guild");
    EXPECT_EQ(decoded.nValue, 0xFFFFFFFFu);

    PeerFields fields;
    std::string error;
    ASSERT_TRUE(Layouts().Read(*Layouts().Find("CharPickInfoList", false), list.data(), list.size(), fields, &error))
        << error;
    EXPECT_TRUE(fields.at("vChars[0].a.szText1").Equals(T("Aldric")));
    EXPECT_TRUE(fields.at("vChars[0].a.dwValues1[14]").Equals(N("7")));
    EXPECT_TRUE(fields.at("nValue").Equals(N("4294967295")));
    // Offsets resolve to the paths the reader gives.
    std::vector<PeerAssignment> resolved;
    ASSERT_TRUE(Layouts().Resolve(*Layouts().Find("CharPickInfoList", false), {{"vChars[0]@136", N("7")}}, resolved,
                                  &error));
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0].path, "vChars[0].a.dwValues1[14]");

    // A chat line travels compressed when its flag says so.
    const std::vector<uint8_t> chat = BuildOrFail(
        "ChatMessage", {{"bCompressed", N("1")}, {"entry.nChannel", N("3")}, {"entry.strText1", T("hello there")}});
    const ChatMessage line(Received(ChatMessage::kId, Bytes(chat.begin(), chat.end())));
    ASSERT_TRUE(line.IsValid());
    EXPECT_EQ(line.bCompressed, 1);
    EXPECT_EQ(line.entry.nChannel, 3u);
    EXPECT_EQ(line.entry.strText1, "hello there");
    fields.clear();
    ASSERT_TRUE(Layouts().Read(*Layouts().Find("ChatMessage", true), chat.data(), chat.size(), fields, &error)) << error;
    EXPECT_TRUE(fields.at("entry.strText1").Equals(T("hello there")));
}

TEST(PeerLayouts, RefuseWhatTheLayoutCannotCarry)
{
    const PeerMessageLayout* list = Layouts().Find("CharPickInfoList", false);
    ASSERT_NE(list, nullptr);
    struct Case {
        PeerAssignment field;
        const char* error;
    };
    const Case cases[] = {
        {{"nNothing", N("1")}, "CharPickInfoList: nNothing: CharPickInfoList has no field nNothing"},
        {{"vChars[0]@1330", N("1")}, "CharPickInfoList: vChars[0]@1330: offset 1330 lies outside a record of fixed size"},
        {{"vChars[0]@17", N("1")}, "CharPickInfoList: vChars[0]@17: offset 1 falls inside a field"},
        {{"vChars[0].a.szText1", T(std::string(65, 'x').c_str())}, "CharPickInfoList: vChars[0].a.szText1: text longer than 64 bytes"},
        {{"nValue", T("x")}, "CharPickInfoList: nValue: a text where a number belongs"},
        {{"nValue.x", N("1")}, "CharPickInfoList: nValue.x: .x follows a field that is no record"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> payload;
        std::string error;
        EXPECT_FALSE(Layouts().Build(*list, {c.field}, payload, &error)) << c.field.path;
        EXPECT_EQ(error, c.error);
    }
    // A payload shorter or longer than its layout does not read.
    const PeerMessageLayout* ok = Layouts().Find("VersionOk", false);
    PeerFields fields;
    std::string error;
    const uint8_t bytes[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    EXPECT_FALSE(Layouts().Read(*ok, bytes, 7, fields, &error));
    EXPECT_EQ(error, "VersionOk: nValue2: the payload ends");
    EXPECT_FALSE(Layouts().Read(*ok, bytes, 9, fields, &error));
    EXPECT_EQ(error, "VersionOk: 1 bytes beyond its fields");
    EXPECT_TRUE(Layouts().Read(*ok, bytes, 8, fields, &error));
}

class PeerScriptTest : public WinsockTest {
protected:
    CPacketBuffer* Next(WeskConnection& connection)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!TimedOut(start, 2000)) {
            CPacketBuffer* buffer = nullptr;
            if (connection.Receive(&buffer, 20) == 0)
                return nullptr;
            if (buffer)
                return buffer;
        }
        return nullptr;
    }
};

// The script names the requests the client must send, in order, with their
// fields, and answers them by name; a field of the request comes back in
// the answer ($in), a value kept by 'let' in a later one.
TEST_F(PeerScriptTest, ExpectationsCheckTheRequestsAndAnswerByName)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript(R"(handshake login compress=1 cipher=1 key=0011223344556677
on login SystemHeartBeat: send SystemHeartBeat nServerTime=5 nClientTime=$in.nClientTime
expect login RequestAuthLogin strAccount="player": let who=$in.strAccount ; send LoginOk nLoginId=77 strMessage="hi \"you\""
expect login RequestServerLogin nLoginId=77 strAccount="player": send LoginOk nLoginId=78 strMessage=$who
expect login RequestServerLogout nLoginId=78
)",
                                &error))
        << error;
    ASSERT_TRUE(peer.Start());
    WeskConnection login(0);
    ASSERT_EQ(login.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_LOGIN)).c_str(), 10), 0);

    SystemHeartBeat beat(0, 0, 0x1234);
    ASSERT_GT(login.Send(&beat), 0);
    const SystemHeartBeat echo(Next(login));
    EXPECT_EQ(echo.nServerTime, 5u);
    EXPECT_EQ(echo.nClientTime, 0x1234u);

    RequestAuthLogin auth(0, "player", "secret");
    ASSERT_GT(login.Send(&auth), 0);
    const LoginOk first(Next(login));
    EXPECT_EQ(first.nLoginId, 77u);
    EXPECT_EQ(first.strMessage, "hi \"you\"");
    RequestServerLogin server(0, 77, "player");
    ASSERT_GT(login.Send(&server), 0);
    const LoginOk second(Next(login));
    EXPECT_EQ(second.nLoginId, 78u);
    EXPECT_EQ(second.strMessage, "player");
    EXPECT_FALSE(peer.WaitForExpectations(100));
    EXPECT_EQ(peer.Unmet().size(), 1u);

    // The last request carries the wrong login id, then one comes that the
    // script does not expect at all.
    RequestServerLogout logout(0, 79, "player");
    ASSERT_GT(login.Send(&logout), 0);
    RequestServerLogin again(0, 1, "player");
    ASSERT_GT(login.Send(&again), 0);
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogin::kId, 1000, nullptr));
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogin::kId, 1000, nullptr));
    peer.Stop();
    EXPECT_TRUE(peer.Unmet().empty());
    EXPECT_EQ(peer.ExpectationsMet(), 3);
    const std::vector<std::string> failures = peer.Failures();
    ASSERT_EQ(failures.size(), 2u) << ::testing::PrintToString(failures);
    EXPECT_EQ(failures[0], "login: RequestServerLogout (line 5): nLoginId is 79, not 78");
    EXPECT_EQ(failures[1], "login: unexpected RequestServerLogin");
}

TEST_F(PeerScriptTest, AMessageOutOfTurnAndOneNeverSentAreFailures)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript("expect login RequestServerLogin\nexpect login RequestServerLogout\n", &error)) << error;
    ASSERT_TRUE(peer.Start());
    WeskConnection login(0);
    ASSERT_EQ(login.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_LOGIN)).c_str(), 10), 0);
    RequestServerLogout logout(0, 1, "player");
    ASSERT_GT(login.Send(&logout), 0);
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogout::kId, 1000, nullptr));
    peer.Stop();
    const std::vector<std::string> failures = peer.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "login: RequestServerLogout where line 1 expects RequestServerLogin");
    const std::vector<std::string> unmet = peer.Unmet();
    ASSERT_EQ(unmet.size(), 2u);
    EXPECT_EQ(unmet[0], "line 1: login RequestServerLogin never came");
}

// Requests that two windows send at once may come in either order when the
// script groups them with 'and'.
TEST_F(PeerScriptTest, AGroupOfExpectationsComesInAnyOrder)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript("expect login RequestServerLogin\nand login RequestServerLogout\n"
                                "expect login RequestServerLogin nLoginId=3\n",
                                &error))
        << error;
    ASSERT_TRUE(peer.Start());
    WeskConnection login(0);
    ASSERT_EQ(login.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_LOGIN)).c_str(), 10), 0);
    RequestServerLogout logout(0, 1, "player");
    RequestServerLogin first(0, 2, "player"), second(0, 3, "player");
    ASSERT_GT(login.Send(&logout), 0);
    ASSERT_GT(login.Send(&first), 0);
    ASSERT_GT(login.Send(&second), 0);
    EXPECT_TRUE(peer.WaitForExpectations(2000));
    peer.Stop();
    EXPECT_TRUE(peer.Failures().empty()) << ::testing::PrintToString(peer.Failures());
    EXPECT_TRUE(peer.Unmet().empty());
}

// A 'wait' puts the rule's further actions off: the answer before it comes
// at once, those after it later, still carrying the fields of the message
// the rule answers, while the peer answers other messages meanwhile.
TEST_F(PeerScriptTest, AWaitPutsTheRestOfTheAnswerOff)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript(R"(handshake login compress=1 cipher=1 key=0011223344556677
on login SystemHeartBeat: send SystemHeartBeat nServerTime=5 nClientTime=$in.nClientTime
expect login RequestServerLogin nLoginId=7: send LoginOk nLoginId=1 strMessage="now" ; wait 300 ; send LoginOk nLoginId=$in.nLoginId strMessage=$in.strAccount
)",
                                &error))
        << error;
    ASSERT_TRUE(peer.Start());
    WeskConnection login(0);
    ASSERT_EQ(login.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_LOGIN)).c_str(), 10), 0);
    RequestServerLogin server(0, 7, "player");
    ASSERT_GT(login.Send(&server), 0);
    const LoginOk first(Next(login));
    EXPECT_EQ(first.nLoginId, 1u);
    EXPECT_EQ(first.strMessage, "now");
    // The heartbeat is answered before the rest of the login's answer.
    SystemHeartBeat beat(0, 0, 0x1234);
    ASSERT_GT(login.Send(&beat), 0);
    CPacketBuffer* echo = Next(login);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->GetMessageId(), SystemHeartBeat::kId);
    delete new SystemHeartBeat(echo);
    const LoginOk later(Next(login));
    EXPECT_EQ(later.nLoginId, 7u);
    EXPECT_EQ(later.strMessage, "player");
    peer.Stop();
    EXPECT_TRUE(peer.Failures().empty()) << ::testing::PrintToString(peer.Failures());
}

// A driver that walks a part of the road again takes the peer back to a
// mark: the requests met since are expected again. While it holds, the
// next expected request is a failure (nothing the player confirmed asks
// for it) and is neither met nor answered; a quiet request is met but not
// answered; a loose peer lets a request no rule takes pass; an ignoring
// one takes no request at all.
TEST_F(PeerScriptTest, MarksHoldsAndQuietRequestsForAWalkAgain)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript(R"(handshake login compress=1 cipher=1 key=0011223344556677
expect login RequestServerLogin nLoginId=1: send LoginOk nLoginId=11 strMessage="first"
expect login RequestServerLogout nLoginId=2: send LoginOk nLoginId=12 strMessage="second"
)",
                                &error))
        << error;
    ASSERT_TRUE(peer.Start());
    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {"goto nowhere", "no mark nowhere"},
        {"mark", "mark takes a name"},
        {"hold maybe", "hold takes on or off"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(peer.RunCommand(c.line, &error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
    WeskConnection login(0);
    ASSERT_EQ(login.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_LOGIN)).c_str(), 10), 0);
    ASSERT_TRUE(peer.RunCommand("mark start", &error)) << error;
    RequestServerLogin server(0, 1, "player");
    ASSERT_GT(login.Send(&server), 0);
    EXPECT_EQ(LoginOk(Next(login)).strMessage, "first");

    // Held: the logout the script expects next is a failure, not met and
    // not answered; a request no rule takes passes while loose.
    ASSERT_TRUE(peer.RunCommand("hold on", &error)) << error;
    ASSERT_TRUE(peer.RunCommand("loose on", &error)) << error;
    RequestServerLogout early(0, 2, "player");
    ASSERT_GT(login.Send(&early), 0);
    RequestAuthLogin stray(0, "player", "x");
    ASSERT_GT(login.Send(&stray), 0);
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestAuthLogin::kId, 1000, nullptr));
    ASSERT_TRUE(peer.RunCommand("hold off", &error)) << error;
    ASSERT_TRUE(peer.RunCommand("loose off", &error)) << error;
    EXPECT_EQ(peer.ExpectationsMet(), 1);
    ASSERT_EQ(peer.Failures().size(), 1u);
    EXPECT_EQ(peer.Failures()[0],
              "login: RequestServerLogout came though the player confirmed nothing (line 3 expects it after a "
              "confirmation)");

    // Quiet: met, checked, not answered.
    ASSERT_TRUE(peer.RunCommand("mark press", &error)) << error;
    EXPECT_FALSE(peer.RunCommand("since press", &error));
    EXPECT_EQ(error, "no expectation met since press");
    ASSERT_TRUE(peer.RunCommand("quiet on", &error)) << error;
    RequestServerLogout confirmed(0, 2, "player");
    ASSERT_GT(login.Send(&confirmed), 0);
    EXPECT_TRUE(peer.WaitForExpectations(2000));
    ASSERT_TRUE(peer.RunCommand("quiet off", &error)) << error;
    EXPECT_TRUE(peer.RunCommand("since press", &error)) << error;

    // Ignored: a request is neither met nor a failure.
    ASSERT_TRUE(peer.RunCommand("ignore on", &error)) << error;
    ASSERT_GT(login.Send(&server), 0);
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogin::kId, 1000, nullptr));
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogin::kId, 1000, nullptr));
    ASSERT_TRUE(peer.RunCommand("ignore off", &error)) << error;
    EXPECT_EQ(peer.ExpectationsMet(), 2);

    // Back to the start: both are expected again and answered.
    ASSERT_TRUE(peer.RunCommand("goto start", &error)) << error;
    EXPECT_EQ(peer.ExpectationsMet(), 0);
    ASSERT_GT(login.Send(&server), 0);
    ASSERT_GT(login.Send(&confirmed), 0);
    // The first answer after the quiet logout is the login's: nothing was
    // answered for the quiet one.
    EXPECT_EQ(LoginOk(Next(login)).strMessage, "first");
    EXPECT_EQ(LoginOk(Next(login)).strMessage, "second");
    peer.Stop();
    EXPECT_EQ(peer.Failures().size(), 1u) << ::testing::PrintToString(peer.Failures());
    EXPECT_TRUE(peer.Unmet().empty());
}

TEST(PeerScriptNames, RejectsWhatItCannotRead)
{
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"expect login Nowhere", "line 1: no message Nowhere the client sends"},
        {"expect any RequestServerLogin", "line 1: unknown listener any"},
        {"on login 9999 nVersion1=1: close", "line 1: conditions need a message of the catalogue"},
        {"on login RequestServerLogin nLoginId=$x: close", "line 1: a condition compares with a value as it stands: nLoginId"},
        {"on login RequestServerLogin nLoginId=1: send LoginFail nNope=1", "line 1: LoginFail: nNope: LoginFail has no field nNope"},
        {"on login RequestServerLogin: send RequestServerLogin", "line 1: no message RequestServerLogin the server sends"},
        {"on login RequestServerLogin: send LoginOk strMessage=\"open", "line 1: bad text \"open"},
        {"on login RequestServerLogin: send LoginOk nLoginId=$in.nOther", "line 1: $in.nOther: RequestServerLogin: nOther: RequestServerLogin has no field nOther"},
        {"on login RequestServerLogin: let x", "line 1: field without '=': x"},
        {"on login RequestServerLogin: let x=1 y=2", "line 1: let needs one NAME=VALUE"},
        {"and login RequestServerLogin", "line 1: 'and' follows an expectation"},
        {"on login RequestServerLogin: wait", "line 1: wait needs a number of milliseconds up to 60000"},
        {"on login RequestServerLogin: wait 60001", "line 1: wait needs a number of milliseconds up to 60000"},
        {"on login RequestServerLogin: wait soon", "line 1: wait needs a number of milliseconds up to 60000"},
    };
    for (const Case& c : cases) {
        CPeer peer;
        std::string error;
        EXPECT_FALSE(peer.LoadScript(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}
