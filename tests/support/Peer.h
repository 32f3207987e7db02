// A scriptable stand-in for the login, game and chat servers. It listens on
// 127.0.0.1 (one ephemeral port per listener), sends each client that connects
// the opening handshake with the compression and cipher chosen for that
// listener, decodes the client's frames, records every message and answers
// from a script. Tests drive it through this class; the program kyvpeer runs
// it from a script file.
//
// Script lines (blank lines and lines starting with '#' are skipped):
//
//   handshake <listener> [compress=0|1] [cipher=N] [key=HEX]
//   on <listener|any> <message|connect> [<path>=<value> ...]: <action> [; <action> ...]
//   expect <listener> <message> [<path>=<value> ...] [: <action> [; <action> ...]]
//   and <listener> <message> [<path>=<value> ...] [: <action> [; <action> ...]]
//
// A message is a class name of the message catalogue (varnis/net/catalogue,
// as the client sends it) or an id. An 'on' rule answers every message of
// its kind whose fields hold the values given (none given: every one); a
// condition <path>~="text" holds when the field contains the text.
// 'expect' lines are the road: on each listener, the messages the client must
// send next, in script order, with the fields they must carry. A script with
// expectations checks every message: one that is neither the next expected
// on its listener nor taken by an 'on' rule, an expected one whose fields
// differ, and a message of the catalogue that does not read by its layout
// are failures (Failures(); kyvpeer reports them as "kyvpeer: FAIL: ...").
// The next expected message comes before the 'on' rules. An 'and' line
// joins the expectation before it: the messages of such a group may come in
// any order (two windows that ask at once).
//
// Actions:
//   send [listener] <name> <path>=<value> ...   a message of the catalogue,
//                           its fields by path (PeerMessages.h), to the
//                           connection the rule answers or to the newest
//                           connection of the listener named
//   send <id> <field> ...   a message with that id and these payload fields
//   let <name>=<value>      keeps a value for later rules ($name)
//   wait <ms>               the rule's further actions follow that much later
//   raw <HEX>               bytes written to the socket as they stand
//   close                   the peer closes the connection
//
// Values of the named forms: a number (decimal, 0x hex, negative, with a
// fraction for float fields), "text" (\" \\ \n \t \xHH), hex:HEX (bytes),
// $now (ms since 1970), $now_s (seconds since 1970), $host, $login_port, $game_port, $chat_port, $name
// (a 'let' value or one the peer's owner set) or $in.<path> (a field of the
// message the rule answers).
//
// Fields of the numbered form: u8=V u16=V u32=V i32=V u64=V (decimal or 0x
// hex), str=TEXT (u16 length and the bytes), charN=TEXT (u16 N and N bytes,
// zero-filled), hex=HEX (raw bytes), copy=OFFSET+LENGTH (bytes of the
// received message, counted from its header). TEXT is "quoted" or one of the
// variables $host, $login_port, $game_port, $chat_port; V may also be $now or
// a port variable.
//
// Commands (RunCommand, and the lines of the control listener): a listener
// and one action, "game send 1234 u32=1 hex=00ff", "chat close", "game raw
// 0a0b"; the action goes to the listener's newest connection. And the
// checks of a driver that walks parts of the road again:
//   mark NAME       remembers which expectations are met here
//   goto NAME       the expectations met since the mark are expected again
//                   (what their answers still had to send later is dropped)
//   since NAME      refused ("no expectation met since NAME") when none was
//                   met since the mark
//   rearm A B       the expectations met at mark B and not at mark A are
//                   expected again (a client that walks that part again)
//   replay A B      their answers are sent again, in script order and at
//                   once, to the newest connection of their listener (the
//                   server's side of that part, for a client that comes back
//                   into the world)
//   hold on|off     while on, a request the next expectation of its listener
//                   would take is a failure (the player confirmed nothing),
//                   and it is neither met nor answered
//   quiet on|off    while on, an expectation met sends no answer (the server
//                   ignores the request, so the client's state stays)
//   loose on|off    while on, a request no rule takes is no failure
//   ignore on|off   while on, no expectation takes a request (nor fails
//                   it); the 'on' rules still answer
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum PeerListener : int { PEER_LOGIN = 0, PEER_GAME = 1, PEER_CHAT = 2, PEER_LISTENER_COUNT = 3 };

struct PeerHandshake {
    bool bCompressed = false;
    int32_t nCipher = 0;
    std::vector<uint8_t> key;
};

// One message the peer received, from its header on, as the client built it
// (the first u16 is the frame length or, for compressed frames, the message
// length).
struct PeerMessage {
    int nListener = 0;
    int nConnection = 0; // counts the listener's connections from 0
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> frame; // the frame as it came off the wire

    uint16_t Id() const;
    // The class name the catalogue gives the id, else "id N".
    std::string Name() const;
    // Payload bytes (after the 16-byte header).
    std::vector<uint8_t> Payload() const;
};

struct PeerConnectionStats {
    int nAccepted = 0;
    int nClosedByClient = 0;
    int nBadFrames = 0; // frames that failed to decipher or decompress
};

class CPeer {
public:
    CPeer();
    ~CPeer();
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    // Binds the three listeners and starts the peer's thread. False when a
    // listener cannot be bound.
    bool Start();
    void Stop();

    uint16_t GetPort(int listener) const;
    static const char* ListenerName(int listener);

    // Takes effect for connections accepted afterwards.
    void SetHandshake(int listener, const PeerHandshake& handshake);
    // A text the script reads as $name (e.g. the address of the web folder
    // served beside the peer), as if a rule had let it.
    void SetVariable(const std::string& name, const std::string& text);
    // Adds the script's rules and handshakes; false with a line-numbered
    // error text when a line cannot be read (nothing of the script is kept).
    bool LoadScript(const std::string& text, std::string* error);

    // To the newest connection of the listener: a message (header first; the
    // length word is filled in), or bytes as they stand. False when the
    // listener has no open connection.
    bool Send(int listener, const std::vector<uint8_t>& message);
    bool SendRaw(int listener, const std::vector<uint8_t>& bytes);
    void CloseClient(int listener);
    // While paused the peer reads nothing from the listener's connections, so
    // the client's sends back up.
    void PauseReading(int listener, bool paused);

    // Waits for the next message with this id (any id for -1) that no earlier
    // wait has taken. False on timeout.
    bool WaitForMessage(int listener, int id, int timeoutMs, PeerMessage* out);
    bool WaitForConnection(int listener, int count, int timeoutMs);
    bool WaitForClientClose(int listener, int count, int timeoutMs);
    std::vector<PeerMessage> Received(int listener) const;
    PeerConnectionStats Stats(int listener) const;

    // Called on the peer's thread for every message received (after the
    // script has answered it); used by kyvpeer to report traffic.
    void SetObserver(std::function<void(const PeerMessage&)> observer);
    // Called on the peer's thread for every failure of a checking script.
    void SetFailureObserver(std::function<void(const std::string&)> observer);

    // A checking script's verdict: the failures so far, the expectations not
    // met yet (each a line of text) and how many were met.
    std::vector<std::string> Failures() const;
    std::vector<std::string> Unmet() const;
    int ExpectationsMet() const;
    // Waits until every expectation is met or a failure came; false on time-out.
    bool WaitForExpectations(int timeoutMs);

    // Runs one command (see above) on the peer's thread and waits for it:
    // true once its bytes went to the connection, false with the reason
    // when the line cannot be read or the listener has no open connection.
    bool RunCommand(const std::string& line, std::string* error);
    // Opens the control listener on 127.0.0.1 (after Start): each line a
    // client writes is run as a command and answered with "ok" or
    // "error REASON", in order, once it ran. Its port; 0 when it cannot be
    // bound.
    uint16_t StartControl();

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};

// Builds a message: the 16-byte header (size, id, slot 0, time 0) and the
// payload. Size is filled in when it is sent.
std::vector<uint8_t> PeerBuildMessage(uint16_t id, const std::vector<uint8_t>& payload);
