// The protocol peer itself: its script form, a scripted login exchange
// against a real connection, and the kyvpeer program.
#include "NetTestSupport.h"
#include "Peer.h"
#include "LoginMessages.h"
#include "WeskConnection.h"
#include "WorldMessages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Asks Receive again and again until a packet turns up, Receive returns 0 or timeoutMs has run
// out. The last two both give nullptr, so a caller that must tell them apart looks at GetState()
// afterwards, as ScriptedLoginRoad does after the logout.
CPacketBuffer* NextOn(WeskConnection& connection, int timeoutMs = 2000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!TimedOut(start, timeoutMs)) {
        CPacketBuffer* buffer = nullptr;
        if (connection.Receive(&buffer, 20) == 0)
            return nullptr;
        if (buffer)
            return buffer;
    }
    return nullptr;
}

// Two sends joined by ';' in one rule leave in that order, so a client reads 1002 before 1006. The
// peer itself fills in $host and $game_port. In the rule for 32 the scripted u64 comes first and
// copy=24+8 puts eight bytes of the request behind it, which is how the client's own time gets
// back to it.
const char* const kLoginScript = R"(# login server, then the region server
handshake login compress=1 cipher=1 key=0011223344556677
handshake game compress=0 cipher=4 key=a1b2c3d4
on login 24: send 1007 u32=0 u32=0
on login 21: send 1002 u32=77 u32=0 str="welcome" ; send 1006 u8=1 u16=1 u16=1 char31="Region" char31=$host u16=$game_port char31="" u16=0 u8=0 u8=0 u32=0
on game 32: send 32 u64=123456789 copy=24+8
on game 27: close
)";

// A plain connection to the control listener; -1 when refused.
int ConnectLoopback(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // When socket() fails, fd is already -1, so the connect is skipped and the last return hands
    // out the same -1 as a refused connect.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendText(int fd, const std::string& text)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

// The next 'count' lines the peer answers (fewer after two seconds).
std::vector<std::string> ReadLines(int fd, size_t count)
{
    std::vector<std::string> lines;
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    while (lines.size() < count && !TimedOut(start, 2000)) {
        pollfd wait{fd, POLLIN, 0};
        // The wait is kept to 50 ms so that the two second limit is looked at often; a quiet or
        // interrupted wait is no reason to give up.
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            break;
        text.append(chunk, size_t(n));
        size_t end;
        // One recv can bring several lines or only part of one. Complete lines are cut off without
        // their newline and the rest waits for the next chunk. Every complete line of a chunk is
        // taken, so the result can hold more than count.
        while ((end = text.find('\n')) != std::string::npos) {
            lines.push_back(text.substr(0, end));
            text.erase(0, end + 1);
        }
    }
    return lines;
}

} // namespace

TEST(PeerScript, RejectsWhatItCannotRead)
{
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"on nowhere 24: close", "line 1: unknown listener nowhere"},
        {"\non login 70000: close", "line 2: bad message id 70000"},
        {"on login 24 close", "line 1: missing ':' after the message id"},
        {"on login 24: send 1007 q32=1", "line 1: unknown field type q32"},
        {"on login 24: send 1007 u32=twelve", "line 1: bad number twelve"},
        {"handshake login key=0g", "line 1: key is not hexadecimal"},
        {"on login 24: dance", "line 1: unknown action dance"},
    };
    for (const Case& c : cases) {
        CPeer peer;
        std::string error;
        EXPECT_FALSE(peer.LoadScript(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    CPeer peer;
    std::string error;
    EXPECT_TRUE(peer.LoadScript(kLoginScript, &error)) << error;
}

class PeerLoginTest : public WinsockTest {};

TEST_F(PeerLoginTest, ScriptedLoginRoad)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript(kLoginScript, &error)) << error;
    ASSERT_TRUE(peer.Start());

    WeskConnection login(0);
    ASSERT_EQ(login.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_LOGIN)).c_str(), 10), 0);
    RequestProtocolVersion version(0, 10, 20, 0, RequestProtocolVersion::kVersionText);
    ASSERT_GT(login.Send(&version), 0);
    CPacketBuffer* answer = NextOn(login);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetMessageId(), VersionOk::kId);
    delete new VersionOk(answer);

    RequestAuthLogin auth(0, "player", "hunter2");
    ASSERT_GT(login.Send(&auth), 0);
    // Both answers come from the single rule for 21 and must be read in the script's order: first
    // the message with 77 and "welcome", then the server list.
    const LoginOk ok(NextOn(login));
    EXPECT_EQ(ok.nLoginId, 77u);
    EXPECT_EQ(ok.strMessage, "welcome");
    const RegionServerList list(NextOn(login));
    ASSERT_EQ(list.vServers.size(), 1u);
    EXPECT_EQ(list.bConnect, 1);
    EXPECT_EQ(list.vServers[0].wPort, peer.GetPort(PEER_GAME));
    // The peer saw the password as sent (it is the server), and only there.
    PeerMessage seen;
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestAuthLogin::kId, 1000, &seen));
    EXPECT_EQ(seen.Payload(), Join({StrBytes("player"), StrBytes("hunter2")}));

    WeskConnection game(0);
    // Address and port are taken from the received list and not from the peer, so the connect also
    // proves that $host and $game_port were replaced by something reachable.
    ASSERT_EQ(game.Connect(list.vServers[0].szAddress, std::to_string(list.vServers[0].wPort).c_str(), 10), 0);
    SystemHeartBeat beat(0, 0, 0xABCDEF);
    ASSERT_GT(game.Send(&beat), 0);
    const SystemHeartBeat echo(NextOn(game));
    EXPECT_EQ(echo.nServerTime, 123456789u);
    EXPECT_EQ(echo.nClientTime, 0xABCDEFu);

    RequestServerLogout logout(0, 77, "player");
    ASSERT_GT(game.Send(&logout), 0);
    EXPECT_EQ(NextOn(game), nullptr);
    // NextOn gives nullptr for a timeout as well, so the state is what shows that the connection
    // ended on the logout.
    EXPECT_EQ(game.GetState(), WESK_STATE_LOST);
    peer.Stop();
}

// Commands send what the script's actions send, on command: through the
// call and through the control listener's lines, each answered once it ran.
TEST_F(PeerLoginTest, CommandsSendMessagesOnCommand)
{
    CPeer peer;
    std::string error;
    ASSERT_TRUE(peer.LoadScript("handshake game compress=1 cipher=4 key=a1b2c3d4", &error)) << error;
    ASSERT_TRUE(peer.Start());
    // Nobody connected yet: refused with the reason.
    EXPECT_FALSE(peer.RunCommand("game send 1007 u32=1 u32=2", &error));
    EXPECT_EQ(error, "no open connection on game");
    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {"game", "a command is: <listener> <action>"},
        {"nowhere close", "unknown listener nowhere"},
        {"game send 1007 q32=1", "unknown field type q32"},
        {"game dance", "unknown action dance"},
    };
    // No connection is open yet, still each line gets its own reason and not the one above: a
    // command is parsed before a connection is looked for. Unlike script errors, these have no
    // line number in front.
    for (const auto& c : refused) {
        EXPECT_FALSE(peer.RunCommand(c.line, &error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }

    WeskConnection game(0);
    ASSERT_EQ(game.Connect("127.0.0.1", std::to_string(peer.GetPort(PEER_GAME)).c_str(), 10), 0);
    // Connect can return on the client before the peer has taken the connection in; without this
    // wait the command could still be refused with "no open connection on game".
    ASSERT_TRUE(peer.WaitForConnection(PEER_GAME, 1, 1000));
    ASSERT_TRUE(peer.RunCommand("game send 1007 u32=5 u32=6", &error)) << error;
    const VersionOk first(NextOn(game));
    EXPECT_EQ(first.nValue1, 5u);

    // The control listener: lines in, answers out, in order.
    const uint16_t port = peer.StartControl();
    ASSERT_NE(port, 0);
    EXPECT_EQ(peer.StartControl(), port);
    const int control = ConnectLoopback(port);
    ASSERT_GE(control, 0);
    SendText(control, "game send 1007 u32=7 u32=8\nnowhere close\n\ngame send 1007 hex=0900000000000000\n");
    // Four lines went out but three answers are due, as the empty line gets none. The refused
    // second line does not stop the ones behind it.
    EXPECT_EQ(ReadLines(control, 3), (std::vector<std::string>{"ok", "error unknown listener nowhere", "ok"}));
    const VersionOk second(NextOn(game));
    EXPECT_EQ(second.nValue1, 7u);
    const VersionOk third(NextOn(game));
    // hex= gives the payload byte by byte: 09 00 00 00 is 9 as a little-endian u32.
    EXPECT_EQ(third.nValue1, 9u);
    SendText(control, "game close\n");
    EXPECT_EQ(ReadLines(control, 1), std::vector<std::string>{"ok"});
    EXPECT_EQ(NextOn(game), nullptr);
    ::close(control);
    peer.Stop();
}

TEST(PeerProgram, PrintsItsPortsAndStops)
{
    // With --seconds 1 the program ends by itself, so the fgets loop reaches the end of the output
    // and pclose can collect the exit status.
    const std::string command = std::string(KYVPEER_PATH) + " --seconds 1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[128];
    std::vector<std::string> lines;
    while (std::fgets(line, sizeof(line), out))
        lines.emplace_back(line);
    EXPECT_EQ(pclose(out), 0);
    ASSERT_EQ(lines.size(), 3u);
    const char* names[] = {"login", "game", "chat"};
    for (size_t i = 0; i < 3; ++i) {
        unsigned port = 0;
        char name[16] = {};
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%15s 127.0.0.1 %u", name, &port), 2) << lines[i];
        EXPECT_STREQ(name, names[i]);
        EXPECT_GT(port, 0u);
    }
}

TEST(PeerScript, ShippedLoginScriptReads)
{
    FILE* file = std::fopen(KYVPEER_LOGIN_SCRIPT, "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, n);
    std::fclose(file);
    CPeer peer;
    std::string error;
    EXPECT_TRUE(peer.LoadScript(text, &error)) << error;
}
