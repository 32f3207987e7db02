#include "Peer.h"

#include "CryptTool.h"
#include "NetFrame.h"
#include "PacketBuffer.h"
#include "PeerMessages.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <sstream>
#include <stdexcept>

namespace {

struct ToolDeleter {
    void operator()(iCryptTool* tool) const { DeleteCryptTool(tool); }
};

enum class FieldKind { U8, U16, U32, U64, Str, Chars, Hex, Copy };

struct Field {
    FieldKind kind = FieldKind::U32;
    std::string value; // number text, variable or text
    size_t n = 0;      // charN size, copy offset
    size_t length = 0; // copy length
    std::vector<uint8_t> bytes;
};

// A value of the named forms: given as it stands, a variable ($now, the
// ports, a name a 'let' gave) or a field of the message that set the rule off
// ($in.PATH).
struct ValueSource {
    enum Kind { Literal, Variable, Received } kind = Literal;
    PeerValue literal;
    std::string name; // the variable, or the received field's path
};

struct NamedField {
    std::string path;
    ValueSource value;
};

enum class ActionKind { Send, SendNamed, Raw, Close, Let, Wait };

struct Action {
    ActionKind kind = ActionKind::Send;
    uint16_t id = 0; // Send: the message id; Wait: the milliseconds
    std::vector<Field> fields;
    std::vector<uint8_t> bytes;
    const PeerMessageLayout* layout = nullptr; // SendNamed
    std::vector<NamedField> named;              // SendNamed; Let: one, its path the variable
    int listener = -1;                          // SendNamed: -1 the connection the rule answers
};

constexpr int kOnConnect = -2;

struct Rule {
    int listener = -1; // -1: any
    int id = 0;        // kOnConnect: when a client connects
    bool expect = false;
    int group = 0;     // expectations of one group may come in any order
    int line = 0;      // in the script, for reports
    size_t index = 0;  // among the peer's rules
    const PeerMessageLayout* layout = nullptr; // the trigger's, when the catalogue has it
    std::vector<PeerAssignment> conditions;    // resolved paths
    std::vector<Action> actions;
};

// A client of the control listener: command lines in, answers out.
struct ControlConnection {
    int fd = -1;
    std::string in;
    std::string out;
};

struct Connection {
    int fd = -1;
    int listener = 0;
    int index = 0;
    bool compressed = false;
    int32_t cipher = 0;
    std::unique_ptr<iCryptTool, ToolDeleter> tool;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    NetFrame::FrameBytes frame;
    bool closing = false; // close once the output is flushed
};

bool ParseHex(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[i + k];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        out.push_back(uint8_t(value));
    }
    return true;
}

size_t FindOutsideQuotes(const std::string& text, char wanted)
{
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoted && text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && text[i] == wanted)
            return i;
    }
    return std::string::npos;
}

int ListenerByName(const std::string& name)
{
    for (int i = 0; i < PEER_LISTENER_COUNT; ++i)
        if (name == CPeer::ListenerName(i))
            return i;
    return name == "any" ? -1 : -3;
}

// Splits at blanks; a "quoted text" stays one token, quotes and escapes kept.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        std::string token;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (quoted && text[i] == '\\' && i + 1 < text.size()) {
                token += text[i++];
                token += text[i++];
                continue;
            }
            if (text[i] == '"')
                quoted = !quoted;
            token += text[i++];
        }
        out.push_back(token);
    }
    return out;
}

// The text of a "quoted" token: \" \\ \n \t and \xHH stand for their bytes.
bool Unquote(const std::string& token, std::string& text)
{
    text.clear();
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < token.size(); ++i) {
        if (token[i] != '\\') {
            text += token[i];
            continue;
        }
        if (i + 2 >= token.size())
            return false;
        const char e = token[++i];
        if (e == 'n')
            text += '\n';
        else if (e == 't')
            text += '\t';
        else if (e == 'x') {
            std::vector<uint8_t> byte;
            if (i + 3 >= token.size() || !ParseHex(token.substr(i + 1, 2), byte))
                return false;
            text += char(byte[0]);
            i += 2;
        } else
            text += e;
    }
    return true;
}

// The value of a path=value word of the named forms.
bool ParseValue(const std::string& word, ValueSource& value, std::string& why)
{
    value = ValueSource{};
    if (word.rfind("$in.", 0) == 0 && word.size() > 4) {
        value.kind = ValueSource::Received;
        value.name = word.substr(4);
        return true;
    }
    if (word.size() > 1 && word[0] == '$') {
        value.kind = ValueSource::Variable;
        value.name = word.substr(1);
        return true;
    }
    if (!word.empty() && word[0] == '"') {
        std::string text;
        if (!Unquote(word, text)) {
            why = "bad text " + word;
            return false;
        }
        value.literal = PeerValue::Bytes(text);
        return true;
    }
    if (word.rfind("hex:", 0) == 0) {
        std::vector<uint8_t> bytes;
        if (!ParseHex(word.substr(4), bytes)) {
            why = "bad hex " + word;
            return false;
        }
        value.literal = PeerValue::Bytes(std::string(bytes.begin(), bytes.end()));
        return true;
    }
    char* end = nullptr;
    if (word.empty() || (std::strtod(word.c_str(), &end), !end || *end)) {
        if (word.rfind("0x", 0) != 0 || (std::strtoull(word.c_str(), &end, 16), !end || *end)) {
            why = "bad value " + word;
            return false;
        }
    }
    value.literal = PeerValue::Number(word);
    return true;
}

// path=value words into fields; false with the reason.
bool ParseNamedFields(const std::vector<std::string>& words, size_t from, std::vector<NamedField>& out,
                      std::string& why)
{
    for (size_t i = from; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            why = "field without '=': " + words[i];
            return false;
        }
        NamedField f;
        const bool contains = eq > 0 && words[i][eq - 1] == '~';
        f.path = words[i].substr(0, contains ? eq - 1 : eq);
        if (!ParseValue(words[i].substr(eq + 1), f.value, why))
            return false;
        if (contains) {
            if (f.value.kind != ValueSource::Literal || !f.value.literal.bBytes) {
                why = "~= compares with a text: " + words[i];
                return false;
            }
            f.value.literal.bContains = true;
        }
        out.push_back(std::move(f));
    }
    return true;
}

uint64_t NowUnixMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

uint16_t PeerMessage::Id() const { return bytes.size() >= 4 ? LoadLE16(bytes.data() + 2) : 0; }

std::vector<uint8_t> PeerMessage::Payload() const
{
    if (bytes.size() <= size_t(PACKET_HEADER_SIZE))
        return {};
    return std::vector<uint8_t>(bytes.begin() + PACKET_HEADER_SIZE, bytes.end());
}

std::vector<uint8_t> PeerBuildMessage(uint16_t id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> message(PACKET_HEADER_SIZE, 0);
    StoreLE16(message.data() + PACKET_HDR_MSGID, id);
    message.insert(message.end(), payload.begin(), payload.end());
    StoreLE16(message.data(), uint16_t(message.size()));
    return message;
}

struct CPeer::Impl {
    int listenFd[PEER_LISTENER_COUNT] = {-1, -1, -1};
    uint16_t port[PEER_LISTENER_COUNT] = {};
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> stop{false};

    mutable std::mutex lock;
    std::condition_variable changed;
    PeerHandshake handshake[PEER_LISTENER_COUNT];
    std::vector<Rule> rules;
    std::vector<PeerMessage> received[PEER_LISTENER_COUNT];
    std::vector<bool> taken[PEER_LISTENER_COUNT];
    PeerConnectionStats stats[PEER_LISTENER_COUNT];
    int openCount[PEER_LISTENER_COUNT] = {};
    bool paused[PEER_LISTENER_COUNT] = {};
    std::deque<std::function<void()>> commands;
    std::function<void(const PeerMessage&)> observer;
    std::function<void(const std::string&)> failureObserver;
    std::vector<bool> met;              // per rule: an expectation that was met
    std::vector<PeerMessage> metBy;     // per rule: the request that met it, for a replay
    std::map<std::string, PeerValue> variables;
    std::vector<std::string> failures;
    bool strict = false;                // the script expects: every message is checked
    int checked = 0;                    // expectations met
    // The road's places (mark NAME): which expectations were met there.
    std::map<std::string, std::vector<bool>> marks;
    // hold: a request the next expectation of its listener takes is a
    // failure (the player confirmed nothing); quiet: an expectation met
    // sends no answer (the server ignores the request); loose: a request no
    // rule takes is no failure; ignore: no expectation takes a request.
    bool held = false;
    bool quiet = false;
    bool loose = false;
    bool ignoring = false; // ignore: no expectation takes a request

    // Touched only by the peer's thread.
    std::vector<std::unique_ptr<Connection>> connections;
    struct Deferred {
        std::chrono::steady_clock::time_point due;
        Connection* connection = nullptr; // connections are kept until the peer stops
        Rule rule;
        size_t next = 0;
        PeerMessage message;
        bool hasMessage = false;
    };
    std::vector<Deferred> deferred;
    int controlFd = -1;
    uint16_t controlPort = 0;
    std::vector<std::unique_ptr<ControlConnection>> controls;

    void Post(std::function<void()> command)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            commands.push_back(std::move(command));
        }
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t r = write(wakeFd, &one, sizeof(one));
    }

    Connection* Newest(int listener)
    {
        for (auto it = connections.rbegin(); it != connections.rend(); ++it)
            if ((*it)->listener == listener && (*it)->fd >= 0 && !(*it)->closing)
                return it->get();
        return nullptr;
    }

    void Flush(Connection& c)
    {
        while (!c.out.empty() && c.fd >= 0) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            c.out.erase(c.out.begin(), c.out.begin() + n);
        }
        if (c.closing && c.out.empty())
            Drop(c, false);
    }

    void Drop(Connection& c, bool byClient)
    {
        if (c.fd < 0)
            return;
        ::close(c.fd);
        c.fd = -1;
        std::lock_guard<std::mutex> guard(lock);
        --openCount[c.listener];
        if (byClient)
            ++stats[c.listener].nClosedByClient;
        changed.notify_all();
    }

    void SendMessage(Connection& c, std::vector<uint8_t> message)
    {
        if (message.size() < 2)
            return;
        StoreLE16(message.data(), uint16_t(message.size()));
        if (NetFrame::Encode(message.data(), int32_t(message.size()), c.compressed, c.cipher, c.tool.get(), c.frame) !=
            NetFrame::EncodeResult::Ok)
            return;
        c.out.insert(c.out.end(), c.frame.begin(), c.frame.end());
        Flush(c);
    }

    std::string Resolve(const std::string& value) const
    {
        if (value == "$host")
            return "127.0.0.1";
        if (value == "$login_port")
            return std::to_string(port[PEER_LOGIN]);
        if (value == "$game_port")
            return std::to_string(port[PEER_GAME]);
        if (value == "$chat_port")
            return std::to_string(port[PEER_CHAT]);
        if (value == "$now")
            return std::to_string(NowUnixMs());
        if (value == "$now_s")
            return std::to_string(NowUnixMs() / 1000);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            return value.substr(1, value.size() - 2);
        return value;
    }

    std::vector<uint8_t> BuildPayload(const std::vector<Field>& fields, const PeerMessage* context) const
    {
        std::vector<uint8_t> out;
        auto put = [&out](uint64_t v, size_t width) {
            for (size_t i = 0; i < width; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        };
        for (const Field& f : fields) {
            switch (f.kind) {
            case FieldKind::U8: put(std::stoull(Resolve(f.value), nullptr, 0), 1); break;
            case FieldKind::U16: put(std::stoull(Resolve(f.value), nullptr, 0), 2); break;
            case FieldKind::U32: put(uint32_t(std::stoll(Resolve(f.value), nullptr, 0)), 4); break;
            case FieldKind::U64: put(std::stoull(Resolve(f.value), nullptr, 0), 8); break;
            case FieldKind::Str: {
                const std::string text = Resolve(f.value);
                put(text.size(), 2);
                out.insert(out.end(), text.begin(), text.end());
                break;
            }
            case FieldKind::Chars: {
                std::string text = Resolve(f.value);
                text.resize(f.n, '\0');
                put(f.n, 2);
                out.insert(out.end(), text.begin(), text.end());
                break;
            }
            case FieldKind::Hex: out.insert(out.end(), f.bytes.begin(), f.bytes.end()); break;
            case FieldKind::Copy:
                for (size_t i = 0; i < f.length; ++i) {
                    const size_t at = f.n + i;
                    out.push_back(context && at < context->bytes.size() ? context->bytes[at] : 0);
                }
                break;
            }
        }
        return out;
    }

    void Fail(const std::string& text)
    {
        std::function<void(const std::string&)> watch;
        {
            std::lock_guard<std::mutex> guard(lock);
            failures.push_back(text);
            watch = failureObserver;
            changed.notify_all();
        }
        if (watch)
            watch(text);
    }

    // The received message's fields, read once; null when it has no layout
    // or does not read (the reason in 'error').
    struct Received {
        const PeerMessage* message = nullptr;
        const PeerMessageLayout* layout = nullptr;
        bool read = false;
        bool ok = false;
        PeerFields fields;
        std::string error;

        const PeerFields* Fields()
        {
            if (!read && message && layout) {
                read = true;
                const std::vector<uint8_t> payload = message->Payload();
                ok = CPeerLayouts::Get().Read(*layout, payload.data(), payload.size(), fields, &error);
            }
            return ok ? &fields : nullptr;
        }
    };

    bool ResolveValue(const ValueSource& source, Received& in, PeerValue& value, std::string& why)
    {
        switch (source.kind) {
        case ValueSource::Literal:
            value = source.literal;
            return true;
        case ValueSource::Received: {
            const PeerFields* fields = in.Fields();
            if (fields) {
                auto it = fields->find(source.name);
                if (it != fields->end()) {
                    value = it->second;
                    return true;
                }
            }
            why = "$in." + source.name + ": the message that set the rule off has no such field";
            return false;
        }
        case ValueSource::Variable:
            if (source.name == "host") {
                value = PeerValue::Bytes("127.0.0.1");
                return true;
            }
            if (source.name == "now" || source.name == "now_s" || source.name == "login_port" ||
                source.name == "game_port" || source.name == "chat_port") {
                value = PeerValue::Number(Resolve("$" + source.name));
                return true;
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                auto it = variables.find(source.name);
                if (it != variables.end()) {
                    value = it->second;
                    return true;
                }
            }
            why = "$" + source.name + " is not set";
            return false;
        }
        return false;
    }

    // The differences between a rule's conditions and the message; empty
    // when they hold.
    std::string Mismatch(const Rule& r, Received& in)
    {
        if (r.conditions.empty())
            return {};
        const PeerFields* fields = in.Fields();
        if (!fields)
            return in.error;
        std::string out;
        for (const PeerAssignment& want : r.conditions) {
            auto it = fields->find(want.path);
            if (it == fields->end()) {
                out += (out.empty() ? "" : ", ") + want.path + " is missing";
                continue;
            }
            const bool holds = want.value.bContains
                                   ? it->second.bBytes && it->second.text.find(want.value.text) != std::string::npos
                                   : it->second.Equals(want.value);
            if (!holds)
                out += (out.empty() ? "" : ", ") + want.path + " is " + it->second.Describe() +
                       (want.value.bContains ? ", without " : ", not ") + want.value.Describe();
        }
        return out;
    }

    std::string NameOf(int id) const
    {
        const PeerMessageLayout* layout = id >= 0 ? CPeerLayouts::Get().Find(uint16_t(id), true) : nullptr;
        return layout ? layout->name : "message " + std::to_string(id);
    }

    void RunRules(Connection& c, int id, const PeerMessage* context)
    {
        Received in;
        in.message = context;
        in.layout = id >= 0 ? CPeerLayouts::Get().Find(uint16_t(id), true) : nullptr;
        const std::string where = std::string(CPeer::ListenerName(c.listener)) + ": ";
        std::vector<Rule> matching;
        std::vector<std::string> problems;
        int expected = -1;
        bool unanswered = false; // held, or met quietly
        bool lenient = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            lenient = loose || ignoring;
            if (id != kOnConnect && !ignoring)
                for (size_t i = 0; i < rules.size(); ++i)
                    if (rules[i].expect && !met[i] && rules[i].listener == c.listener) {
                        expected = int(i);
                        break;
                    }
            // The message may be any of the group's expectations not met yet.
            int taken = -1;
            for (size_t i = size_t(std::max(expected, 0)); expected >= 0 && i < rules.size() && taken < 0; ++i)
                if (rules[i].expect && rules[i].group == rules[size_t(expected)].group && !met[i] &&
                    rules[i].listener == c.listener && rules[i].id == id)
                    taken = int(i);
            if (taken >= 0 && held) {
                problems.push_back(where + NameOf(id) + " came though the player confirmed nothing (line " +
                                   std::to_string(rules[size_t(taken)].line) + " expects it after a confirmation)");
                unanswered = true;
            } else if (taken >= 0) {
                met[size_t(taken)] = true;
                if (context)
                    metBy[size_t(taken)] = *context;
                ++checked;
                changed.notify_all();
                matching.push_back(rules[size_t(taken)]);
                unanswered = quiet;
            } else {
                for (const Rule& r : rules)
                    if (!r.expect && (r.listener == -1 || r.listener == c.listener) && r.id == id)
                        matching.push_back(r);
            }
        }
        if (!matching.empty() && matching.front().expect) {
            const std::string why = Mismatch(matching.front(), in);
            if (!why.empty())
                problems.push_back(where + NameOf(id) + " (line " + std::to_string(matching.front().line) + "): " + why);
        } else {
            // Rules with conditions answer only the messages that meet them.
            matching.erase(std::remove_if(matching.begin(), matching.end(),
                                          [&](const Rule& r) { return !Mismatch(r, in).empty(); }),
                           matching.end());
            if (matching.empty() && strict && !lenient && !unanswered && id != kOnConnect) {
                if (expected >= 0) {
                    const Rule& next = rules[size_t(expected)];
                    problems.push_back(where + NameOf(id) + " where line " + std::to_string(next.line) + " expects " +
                                       NameOf(next.id));
                } else {
                    problems.push_back(where + "unexpected " + NameOf(id));
                }
            }
        }
        // A message of the catalogue that does not read by its layout.
        if (strict && in.layout && !in.Fields())
            problems.push_back(where + in.error);
        for (const std::string& p : problems)
            Fail(p);
        if (unanswered)
            return;
        for (const Rule& r : matching)
            RunActions(c, r, 0, in);
    }

    // The road's places and modes (mark, goto, since, rearm, replay, hold,
    // quiet, loose, ignore); false
    // for a line that is none of them.
    bool ExecuteCheckCommand(const std::vector<std::string>& words, std::string& error)
    {
        const std::string& verb = words[0];
        if (verb == "rearm" || verb == "replay") {
            // The expectations met at the second mark and not at the first:
            // expected again, or their answers sent again in script order
            // (the server's side of that part of the road, for a client that
            // comes back into the world).
            if (words.size() != 3) {
                error = verb + " takes two marks";
                return true;
            }
            std::vector<size_t> between;
            {
                std::lock_guard<std::mutex> guard(lock);
                auto from = marks.find(words[1]);
                auto to = marks.find(words[2]);
                if (from == marks.end() || to == marks.end()) {
                    error = "no mark " + (from == marks.end() ? words[1] : words[2]);
                    return true;
                }
                for (size_t i = 0; i < rules.size() && i < to->second.size(); ++i)
                    if (rules[i].expect && to->second[i] && !from->second[i])
                        between.push_back(i);
                if (verb == "rearm") {
                    for (size_t i : between)
                        met[i] = false;
                    checked = int(std::count(met.begin(), met.end(), true));
                    return true;
                }
            }
            for (size_t i : between) {
                const Rule& rule = rules[i];
                Connection* c = Newest(rule.listener);
                if (!c) {
                    error = std::string("no ") + CPeer::ListenerName(rule.listener) + " connection";
                    return true;
                }
                Received in;
                in.message = &metBy[i];
                in.layout = CPeerLayouts::Get().Find(metBy[i].Id(), true);
                RunActions(*c, rule, 0, in, true);
            }
            return true;
        }
        if (verb == "mark" || verb == "goto" || verb == "since") {
            if (words.size() != 2) {
                error = verb + " takes a name";
                return true;
            }
            std::lock_guard<std::mutex> guard(lock);
            if (verb == "mark") {
                marks[words[1]] = met;
                return true;
            }
            auto place = marks.find(words[1]);
            if (place == marks.end()) {
                error = "no mark " + words[1];
                return true;
            }
            if (verb == "since") {
                if (place->second == met)
                    error = "no expectation met since " + words[1];
                return true;
            }
            met = place->second;
            checked = int(std::count(met.begin(), met.end(), true));
            changed.notify_all();
            // What the expectations met since the mark still had to send
            // later goes with them.
            deferred.erase(std::remove_if(deferred.begin(), deferred.end(),
                                          [this](const Deferred& later) {
                                              return later.rule.expect && later.rule.index < met.size() &&
                                                     !met[later.rule.index];
                                          }),
                           deferred.end());
            return true;
        }
        bool* mode = verb == "hold"     ? &held
                     : verb == "quiet"  ? &quiet
                     : verb == "loose"  ? &loose
                     : verb == "ignore" ? &ignoring
                                        : nullptr;
        if (!mode)
            return false;
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) {
            error = verb + " takes on or off";
            return true;
        }
        std::lock_guard<std::mutex> guard(lock);
        *mode = words[1] == "on";
        return true;
    }

    // The rule's actions from the index on; a 'wait' leaves the rest for
    // later (the peer's loop runs it when it is due).
    // A replay runs every action at once, a 'wait' included.
    void RunActions(Connection& c, const Rule& r, size_t from, Received& in, bool replay = false)
    {
        for (size_t k = from; k < r.actions.size(); ++k) {
            const Action& a = r.actions[k];
            if (c.fd < 0)
                return;
            switch (a.kind) {
            case ActionKind::Wait: {
                if (replay)
                    break;
                Deferred later;
                later.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(a.id);
                later.connection = &c;
                later.rule = r;
                later.next = k + 1;
                if (in.message)
                    later.message = *in.message;
                later.hasMessage = in.message != nullptr;
                deferred.push_back(std::move(later));
                return;
            }
            case ActionKind::Send: {
                std::vector<uint8_t> payload;
                try {
                    payload = BuildPayload(a.fields, in.message);
                } catch (const std::exception&) {
                    break; // a variable that is not a number where one is needed
                }
                SendMessage(c, PeerBuildMessage(a.id, payload));
                break;
            }
            case ActionKind::SendNamed: {
                std::vector<PeerAssignment> assignments;
                std::string why;
                bool ok = true;
                for (const NamedField& f : a.named) {
                    PeerValue value;
                    if (!ResolveValue(f.value, in, value, why)) {
                        ok = false;
                        break;
                    }
                    assignments.push_back({f.path, value});
                }
                std::vector<uint8_t> payload;
                if (ok && !CPeerLayouts::Get().Build(*a.layout, assignments, payload, &why))
                    ok = false;
                if (!ok) {
                    Fail("line " + std::to_string(r.line) + ": cannot send " + a.layout->name + ": " + why);
                    break;
                }
                Connection* to = a.listener < 0 ? &c : Newest(a.listener);
                if (to)
                    SendMessage(*to, PeerBuildMessage(a.layout->wId, payload));
                else
                    Fail("line " + std::to_string(r.line) + ": no " + CPeer::ListenerName(a.listener) +
                         " connection for " + a.layout->name);
                break;
            }
            case ActionKind::Let: {
                PeerValue value;
                std::string why;
                if (!ResolveValue(a.named.front().value, in, value, why)) {
                    Fail("line " + std::to_string(r.line) + ": let " + a.named.front().path + ": " + why);
                    break;
                }
                std::lock_guard<std::mutex> guard(lock);
                variables[a.named.front().path] = value;
                break;
            }
            case ActionKind::Raw:
                c.out.insert(c.out.end(), a.bytes.begin(), a.bytes.end());
                Flush(c);
                break;
            case ActionKind::Close:
                c.closing = true;
                Flush(c);
                break;
            }
        }
    }

    // The actions that a 'wait' put off, whose time has come.
    void RunDeferred()
    {
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < deferred.size();) {
            if (deferred[i].due > now) {
                ++i;
                continue;
            }
            Deferred later = std::move(deferred[i]);
            deferred.erase(deferred.begin() + long(i));
            Received in;
            in.message = later.hasMessage ? &later.message : nullptr;
            in.layout = later.hasMessage ? CPeerLayouts::Get().Find(later.message.Id(), true) : nullptr;
            RunActions(*later.connection, later.rule, later.next, in);
        }
    }

    // One command (a listener and an action of the script form, or a check
    // command), on the peer's thread: "" once it ran, else the reason.
    std::string Execute(const std::string& line)
    {
        const std::vector<std::string> words = Tokens(line);
        std::string checkError;
        if (!words.empty() && ExecuteCheckCommand(words, checkError))
            return checkError;
        if (words.size() < 2)
            return "a command is: <listener> <action>";
        const int listener = ListenerByName(words[0]);
        if (listener < 0)
            return "unknown listener " + words[0];
        // Read as the script line of a rule, by a peer of its own.
        CPeer reader;
        std::string error;
        const size_t rest = line.find(words[0]) + words[0].size();
        if (!reader.LoadScript("on " + words[0] + " 0: " + line.substr(rest), &error))
            return error.substr(error.find(": ") == std::string::npos ? 0 : error.find(": ") + 2);
        Connection* c = Newest(listener);
        if (!c)
            return "no open connection on " + words[0];
        for (const Rule& rule : reader.m_pImpl->rules) {
            Received none;
            RunActions(*c, rule, 0, none);
        }
        return std::string();
    }

    void AcceptControl()
    {
        const int fd = ::accept(controlFd, nullptr, nullptr);
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto control = std::make_unique<ControlConnection>();
        control->fd = fd;
        controls.push_back(std::move(control));
    }

    void FlushControl(ControlConnection& control)
    {
        while (!control.out.empty() && control.fd >= 0) {
            const ssize_t n = ::send(control.fd, control.out.data(), control.out.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            control.out.erase(0, size_t(n));
        }
    }

    // Runs each whole line the client wrote and answers it.
    void ReadControl(ControlConnection& control)
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(control.fd, chunk, sizeof(chunk), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ::close(control.fd);
                control.fd = -1;
                return;
            }
            if (n < 0)
                break;
            control.in.append(chunk, size_t(n));
        }
        size_t end;
        while ((end = control.in.find('\n')) != std::string::npos) {
            std::string line = control.in.substr(0, end);
            control.in.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            const std::string error = Execute(line);
            control.out += error.empty() ? "ok\n" : "error " + error + "\n";
        }
        FlushControl(control);
    }

    void Accept(int listener)
    {
        const int fd = ::accept(listenFd[listener], nullptr, nullptr);
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->listener = listener;
        PeerHandshake hs;
        {
            std::lock_guard<std::mutex> guard(lock);
            hs = handshake[listener];
            c->index = stats[listener].nAccepted++;
            ++openCount[listener];
            changed.notify_all();
        }
        c->compressed = hs.bCompressed;
        c->cipher = hs.nCipher;
        c->tool.reset(CreateCryptTool(hs.nCipher, hs.key.data(), int32_t(hs.key.size())));
        const size_t keyLength = hs.key.size() < 255 ? hs.key.size() : 255;
        c->out.push_back(uint8_t((hs.bCompressed ? 0x80 : 0) | (hs.nCipher & 0x7F)));
        c->out.push_back(uint8_t(keyLength));
        c->out.insert(c->out.end(), hs.key.begin(), hs.key.begin() + keyLength);
        connections.push_back(std::move(c));
        Connection& added = *connections.back();
        Flush(added);
        RunRules(added, kOnConnect, nullptr);
    }

    void Read(Connection& c)
    {
        uint8_t chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(c.fd, chunk, sizeof(chunk), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                Drop(c, true);
                return;
            }
            if (n < 0)
                break;
            c.in.insert(c.in.end(), chunk, chunk + n);
        }
        size_t at = 0;
        while (c.in.size() - at > 2 && c.fd >= 0) {
            const uint16_t length = LoadLE16(c.in.data() + at);
            if (length < 2) {
                at += 2;
                continue;
            }
            if (length > c.in.size() - at)
                break;
            const std::vector<uint8_t> wire(c.in.begin() + long(at), c.in.begin() + long(at) + length);
            NetFrame::DecodeResult why;
            PacketBlock* block = NetFrame::Decode(c.in.data() + at, length, c.compressed, c.cipher, c.tool.get(), why);
            at += length;
            if (!block) {
                std::lock_guard<std::mutex> guard(lock);
                ++stats[c.listener].nBadFrames;
                continue;
            }
            PeerMessage message;
            message.nListener = c.listener;
            message.nConnection = c.index;
            message.bytes.assign(block->Data(), block->Data() + block->nLength);
            message.frame = wire;
            CPacketBuffer::FreeBlock(block);
            std::function<void(const PeerMessage&)> watch;
            {
                std::lock_guard<std::mutex> guard(lock);
                received[c.listener].push_back(message);
                taken[c.listener].push_back(false);
                watch = observer;
                changed.notify_all();
            }
            RunRules(c, message.Id(), &message);
            if (watch)
                watch(message);
        }
        c.in.erase(c.in.begin(), c.in.begin() + at);
    }

    void Loop()
    {
        std::vector<pollfd> fds;
        std::vector<Connection*> owners;
        while (!stop.load()) {
            std::deque<std::function<void()>> pending;
            bool pausedNow[PEER_LISTENER_COUNT];
            {
                std::lock_guard<std::mutex> guard(lock);
                pending.swap(commands);
                std::memcpy(pausedNow, paused, sizeof(paused));
            }
            for (auto& command : pending)
                command();
            RunDeferred();
            fds.clear();
            owners.clear();
            fds.push_back({wakeFd, POLLIN, 0});
            owners.push_back(nullptr);
            for (int i = 0; i < PEER_LISTENER_COUNT; ++i) {
                fds.push_back({listenFd[i], POLLIN, 0});
                owners.push_back(nullptr);
            }
            for (auto& c : connections) {
                if (c->fd < 0)
                    continue;
                short events = 0;
                if (!pausedNow[c->listener])
                    events |= POLLIN;
                if (!c->out.empty())
                    events |= POLLOUT;
                fds.push_back({c->fd, events, 0});
                owners.push_back(c.get());
            }
            // The control listener and its clients come after the game
            // connections.
            std::erase_if(controls, [](const auto& control) { return control->fd < 0; });
            const size_t controlAt = fds.size();
            if (controlFd >= 0)
                fds.push_back({controlFd, POLLIN, 0});
            const size_t clientsAt = fds.size();
            for (auto& control : controls)
                fds.push_back({control->fd, short(POLLIN | (control->out.empty() ? 0 : POLLOUT)), 0});
            if (poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                uint64_t value;
                [[maybe_unused]] ssize_t r = read(wakeFd, &value, sizeof(value));
            }
            for (int i = 0; i < PEER_LISTENER_COUNT; ++i)
                if (fds[1 + i].revents & POLLIN)
                    Accept(i);
            for (size_t k = 1 + PEER_LISTENER_COUNT; k < controlAt; ++k) {
                Connection* c = owners[k];
                if (c->fd < 0)
                    continue;
                if (fds[k].revents & POLLOUT)
                    Flush(*c);
                if (c->fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    Read(*c);
            }
            for (size_t k = clientsAt; k < fds.size(); ++k) {
                ControlConnection& control = *controls[k - clientsAt];
                if (fds[k].revents & POLLOUT)
                    FlushControl(control);
                if (control.fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    ReadControl(control);
            }
            if (controlAt < clientsAt && (fds[controlAt].revents & POLLIN))
                AcceptControl();
        }
        for (auto& control : controls)
            if (control->fd >= 0)
                ::close(control->fd);
        controls.clear();
        for (auto& c : connections)
            Drop(*c, false);
        connections.clear();
    }
};

CPeer::CPeer() : m_pImpl(std::make_unique<Impl>()) {}

CPeer::~CPeer() { Stop(); }

const char* CPeer::ListenerName(int listener)
{
    static const char* const names[PEER_LISTENER_COUNT] = {"login", "game", "chat"};
    return listener >= 0 && listener < PEER_LISTENER_COUNT ? names[listener] : "?";
}

bool CPeer::Start()
{
    Impl& d = *m_pImpl;
    if (d.thread.joinable())
        return true;
    for (int i = 0; i < PEER_LISTENER_COUNT; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        // A small window (inherited by accepted sockets), so that a client's
        // output backs up soon once the peer stops reading.
        const int window = 64 * 1024;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof(address);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ::close(fd);
            return false;
        }
        d.listenFd[i] = fd;
        d.port[i] = ntohs(address.sin_port);
    }
    d.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d.wakeFd < 0)
        return false;
    d.stop = false;
    d.thread = std::thread([&d] { d.Loop(); });
    return true;
}

void CPeer::Stop()
{
    Impl& d = *m_pImpl;
    if (d.thread.joinable()) {
        d.stop = true;
        d.Post([] {});
        d.thread.join();
    }
    for (int& fd : d.listenFd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (d.wakeFd >= 0)
        ::close(d.wakeFd);
    d.wakeFd = -1;
    if (d.controlFd >= 0)
        ::close(d.controlFd);
    d.controlFd = -1;
    d.controlPort = 0;
}

uint16_t CPeer::StartControl()
{
    Impl& d = *m_pImpl;
    if (!d.thread.joinable())
        return 0;
    if (d.controlPort != 0)
        return d.controlPort;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return 0;
    }
    const uint16_t port = ntohs(address.sin_port);
    // The peer's thread takes the listener over at its next turn.
    std::promise<void> taken;
    std::future<void> done = taken.get_future();
    d.Post([&d, fd, port, &taken] {
        d.controlFd = fd;
        d.controlPort = port;
        taken.set_value();
    });
    done.wait();
    return port;
}

bool CPeer::RunCommand(const std::string& line, std::string* error)
{
    Impl* d = m_pImpl.get();
    if (!d->thread.joinable()) {
        if (error)
            *error = "the peer is not running";
        return false;
    }
    std::promise<std::string> result;
    std::future<std::string> answer = result.get_future();
    d->Post([d, &line, &result] { result.set_value(d->Execute(line)); });
    const std::string why = answer.get();
    if (error)
        *error = why;
    return why.empty();
}

uint16_t CPeer::GetPort(int listener) const
{
    return listener >= 0 && listener < PEER_LISTENER_COUNT ? m_pImpl->port[listener] : 0;
}

void CPeer::SetHandshake(int listener, const PeerHandshake& handshake)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return;
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    m_pImpl->handshake[listener] = handshake;
}

bool CPeer::LoadScript(const std::string& text, std::string* error)
{
    std::vector<Rule> rules;
    std::vector<std::pair<int, PeerHandshake>> handshakes;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> head = Tokens(line);
        if (head[0] == "handshake") {
            if (head.size() < 2 || ListenerByName(head[1]) < 0)
                return fail("handshake needs a listener (login, game, chat)");
            PeerHandshake hs;
            for (size_t i = 2; i < head.size(); ++i) {
                const size_t eq = head[i].find('=');
                const std::string key = head[i].substr(0, eq);
                const std::string value = eq == std::string::npos ? "" : head[i].substr(eq + 1);
                if (key == "compress")
                    hs.bCompressed = value == "1";
                else if (key == "cipher")
                    hs.nCipher = std::atoi(value.c_str());
                else if (key == "key") {
                    if (!ParseHex(value, hs.key))
                        return fail("key is not hexadecimal");
                } else
                    return fail("unknown handshake setting " + key);
            }
            handshakes.emplace_back(ListenerByName(head[1]), hs);
            continue;
        }
        const bool expect = head[0] == "expect" || head[0] == "and";
        if ((head[0] != "on" && !expect) || head.size() < 3)
            return fail("expected 'handshake', 'on <listener> <message>: <actions>', 'expect <listener> <message>' "
                        "or 'and <listener> <message>'");
        if (head[0] == "and" && (rules.empty() || !rules.back().expect))
            return fail("'and' follows an expectation");
        const size_t colon = FindOutsideQuotes(line, ':');
        if (colon == std::string::npos && !expect)
            return fail("missing ':' after the message id");
        const std::vector<std::string> trigger = Tokens(line.substr(0, colon));
        Rule rule;
        rule.expect = expect;
        rule.line = number;
        rule.group = head[0] == "and" ? rules.back().group : number;
        rule.listener = ListenerByName(trigger[1]);
        if (rule.listener == -3 || (expect && rule.listener < 0))
            return fail("unknown listener " + trigger[1]);
        if (trigger[2] == "connect" && !expect)
            rule.id = kOnConnect;
        else {
            const bool numeric = std::isdigit(static_cast<unsigned char>(trigger[2][0])) != 0;
            rule.layout = CPeerLayouts::Get().Find(trigger[2], true);
            if (numeric) {
                char* end = nullptr;
                rule.id = int(std::strtol(trigger[2].c_str(), &end, 0));
                if (!end || *end || rule.id < 0 || rule.id > 0xFFFF)
                    return fail("bad message id " + trigger[2]);
            } else if (!rule.layout) {
                return fail("no message " + trigger[2] + " the client sends");
            } else {
                rule.id = rule.layout->wId;
            }
        }
        if (trigger.size() > 3) {
            if (!rule.layout)
                return fail("conditions need a message of the catalogue");
            std::vector<NamedField> conditions;
            std::string why;
            if (!ParseNamedFields(trigger, 3, conditions, why))
                return fail(why);
            std::vector<PeerAssignment> given;
            for (const NamedField& f : conditions) {
                if (f.value.kind != ValueSource::Literal)
                    return fail("a condition compares with a value as it stands: " + f.path);
                given.push_back({f.path, f.value.literal});
            }
            if (!CPeerLayouts::Get().Resolve(*rule.layout, given, rule.conditions, &why))
                return fail(why);
        }
        std::string rest = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        size_t from = 0;
        while (from <= rest.size()) {
            // Actions are separated by ';' outside quotes.
            size_t to = from;
            bool quoted = false;
            while (to < rest.size() && (quoted || rest[to] != ';')) {
                if (quoted && rest[to] == '\\') {
                    to += 2;
                    continue;
                }
                if (rest[to] == '"')
                    quoted = !quoted;
                ++to;
            }
            const std::vector<std::string> words = Tokens(rest.substr(from, to < rest.size() ? to - from : std::string::npos));
            from = to + 1;
            if (words.empty())
                continue;
            Action action;
            if (words[0] == "close") {
                action.kind = ActionKind::Close;
            } else if (words[0] == "raw") {
                action.kind = ActionKind::Raw;
                if (words.size() != 2 || !ParseHex(words[1], action.bytes))
                    return fail("raw needs one hexadecimal word");
            } else if (words[0] == "wait") {
                action.kind = ActionKind::Wait;
                char* end = nullptr;
                const long ms = words.size() == 2 ? std::strtol(words[1].c_str(), &end, 10) : -1;
                if (words.size() != 2 || !end || *end || ms < 0 || ms > 60000)
                    return fail("wait needs a number of milliseconds up to 60000");
                action.id = uint16_t(ms);
            } else if (words[0] == "let") {
                action.kind = ActionKind::Let;
                std::string why;
                if (!ParseNamedFields(words, 1, action.named, why))
                    return fail(why);
                if (action.named.size() != 1)
                    return fail("let needs one NAME=VALUE");
                if (action.named.front().value.kind == ValueSource::Received && !rule.layout)
                    return fail("$in needs a message of the catalogue");
            } else if (words[0] == "send" && words.size() >= 2 && !std::isdigit(static_cast<unsigned char>(words[1][0]))) {
                // send [listener] MESSAGE path=value ...
                action.kind = ActionKind::SendNamed;
                size_t at = 1;
                if (ListenerByName(words[1]) >= 0) {
                    action.listener = ListenerByName(words[1]);
                    ++at;
                }
                if (at >= words.size())
                    return fail("send needs a message");
                action.layout = CPeerLayouts::Get().Find(words[at], false);
                if (!action.layout)
                    return fail("no message " + words[at] + " the server sends");
                std::string why;
                if (!ParseNamedFields(words, at + 1, action.named, why))
                    return fail(why);
                // Paths and the values as they stand are checked now, the
                // paths of the others too.
                std::vector<PeerAssignment> given, paths;
                for (const NamedField& f : action.named) {
                    if (f.value.kind == ValueSource::Received && !rule.layout)
                        return fail("$in needs a message of the catalogue");
                    if (f.value.literal.bContains)
                        return fail("~= belongs to conditions: " + f.path);
                    if (f.value.kind == ValueSource::Literal)
                        given.push_back({f.path, f.value.literal});
                    else
                        paths.push_back({f.path, PeerValue::Number("0")});
                }
                std::vector<uint8_t> payload;
                std::vector<PeerAssignment> resolved;
                if (!CPeerLayouts::Get().Build(*action.layout, given, payload, &why) ||
                    !CPeerLayouts::Get().Resolve(*action.layout, paths, resolved, &why))
                    return fail(why);
                for (NamedField& f : action.named)
                    if (f.value.kind == ValueSource::Received) {
                        std::vector<PeerAssignment> path;
                        if (!CPeerLayouts::Get().Resolve(*rule.layout, {{f.value.name, PeerValue::Number("0")}}, path, &why) ||
                            path.size() != 1)
                            return fail("$in." + f.value.name + ": " + why);
                        f.value.name = path.front().path;
                    }
            } else if (words[0] == "send") {
                if (words.size() < 2)
                    return fail("send needs a message id");
                char* end = nullptr;
                const long id = std::strtol(words[1].c_str(), &end, 0);
                if (!end || *end || id < 0 || id > 0xFFFF)
                    return fail("bad message id " + words[1]);
                action.id = uint16_t(id);
                for (size_t i = 2; i < words.size(); ++i) {
                    const size_t eq = words[i].find('=');
                    if (eq == std::string::npos)
                        return fail("field without '=': " + words[i]);
                    const std::string type = words[i].substr(0, eq);
                    Field f;
                    f.value = words[i].substr(eq + 1);
                    if (type == "u8")
                        f.kind = FieldKind::U8;
                    else if (type == "u16")
                        f.kind = FieldKind::U16;
                    else if (type == "u32" || type == "i32")
                        f.kind = FieldKind::U32;
                    else if (type == "u64")
                        f.kind = FieldKind::U64;
                    else if (type == "str")
                        f.kind = FieldKind::Str;
                    else if (type.rfind("char", 0) == 0 && type.size() > 4) {
                        f.kind = FieldKind::Chars;
                        f.n = size_t(std::atoi(type.c_str() + 4));
                        if (f.n == 0 || f.n > 0xFFFF)
                            return fail("bad character array size " + type);
                    } else if (type == "hex") {
                        f.kind = FieldKind::Hex;
                        if (!ParseHex(f.value, f.bytes))
                            return fail("hex field is not hexadecimal");
                    } else if (type == "copy") {
                        f.kind = FieldKind::Copy;
                        const size_t plus = f.value.find('+');
                        if (plus == std::string::npos)
                            return fail("copy needs OFFSET+LENGTH");
                        f.n = size_t(std::atoi(f.value.c_str()));
                        f.length = size_t(std::atoi(f.value.c_str() + plus + 1));
                    } else
                        return fail("unknown field type " + type);
                    if (f.kind == FieldKind::U8 || f.kind == FieldKind::U16 || f.kind == FieldKind::U32 ||
                        f.kind == FieldKind::U64) {
                        const std::string v = f.value;
                        const bool variable = !v.empty() && v[0] == '$';
                        char* end2 = nullptr;
                        if (!variable && (std::strtoll(v.c_str(), &end2, 0), !end2 || *end2 || v.empty()))
                            return fail("bad number " + v);
                    }
                    action.fields.push_back(std::move(f));
                }
            } else
                return fail("unknown action " + words[0]);
            rule.actions.push_back(std::move(action));
        }
        rules.push_back(std::move(rule));
    }
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    for (auto& [listener, hs] : handshakes)
        m_pImpl->handshake[listener] = hs;
    for (auto& r : rules) {
        m_pImpl->strict = m_pImpl->strict || r.expect;
        r.index = m_pImpl->rules.size();
        m_pImpl->rules.push_back(std::move(r));
        m_pImpl->met.push_back(false);
        m_pImpl->metBy.emplace_back();
    }
    return true;
}

bool CPeer::Send(int listener, const std::vector<uint8_t>& message)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_pImpl->lock);
        if (m_pImpl->openCount[listener] <= 0)
            return false;
    }
    Impl* d = m_pImpl.get();
    d->Post([d, listener, message] {
        if (Connection* c = d->Newest(listener))
            d->SendMessage(*c, message);
    });
    return true;
}

bool CPeer::SendRaw(int listener, const std::vector<uint8_t>& bytes)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_pImpl->lock);
        if (m_pImpl->openCount[listener] <= 0)
            return false;
    }
    Impl* d = m_pImpl.get();
    d->Post([d, listener, bytes] {
        if (Connection* c = d->Newest(listener)) {
            c->out.insert(c->out.end(), bytes.begin(), bytes.end());
            d->Flush(*c);
        }
    });
    return true;
}

void CPeer::CloseClient(int listener)
{
    Impl* d = m_pImpl.get();
    d->Post([d, listener] {
        if (Connection* c = d->Newest(listener)) {
            c->closing = true;
            d->Flush(*c);
        }
    });
}

void CPeer::PauseReading(int listener, bool paused)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return;
    {
        std::lock_guard<std::mutex> guard(m_pImpl->lock);
        m_pImpl->paused[listener] = paused;
    }
    m_pImpl->Post([] {});
}

bool CPeer::WaitForMessage(int listener, int id, int timeoutMs, PeerMessage* out)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return false;
    Impl& d = *m_pImpl;
    std::unique_lock<std::mutex> guard(d.lock);
    auto find = [&]() -> int {
        for (size_t i = 0; i < d.received[listener].size(); ++i)
            if (!d.taken[listener][i] && (id < 0 || d.received[listener][i].Id() == id))
                return int(i);
        return -1;
    };
    int at = -1;
    d.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return (at = find()) >= 0; });
    if (at < 0)
        return false;
    d.taken[listener][size_t(at)] = true;
    if (out)
        *out = d.received[listener][size_t(at)];
    return true;
}

bool CPeer::WaitForConnection(int listener, int count, int timeoutMs)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return false;
    std::unique_lock<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_pImpl->stats[listener].nAccepted >= count; });
}

bool CPeer::WaitForClientClose(int listener, int count, int timeoutMs)
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return false;
    std::unique_lock<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_pImpl->stats[listener].nClosedByClient >= count; });
}

std::vector<PeerMessage> CPeer::Received(int listener) const
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return {};
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->received[listener];
}

PeerConnectionStats CPeer::Stats(int listener) const
{
    if (listener < 0 || listener >= PEER_LISTENER_COUNT)
        return {};
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->stats[listener];
}

void CPeer::SetObserver(std::function<void(const PeerMessage&)> observer)
{
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    m_pImpl->observer = std::move(observer);
}

void CPeer::SetVariable(const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    m_pImpl->variables[name] = PeerValue::Bytes(text);
}

void CPeer::SetFailureObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    m_pImpl->failureObserver = std::move(observer);
}

std::vector<std::string> CPeer::Failures() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->failures;
}

std::vector<std::string> CPeer::Unmet() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    std::vector<std::string> out;
    for (size_t i = 0; i < m_pImpl->rules.size(); ++i) {
        const Rule& r = m_pImpl->rules[i];
        if (r.expect && !m_pImpl->met[i])
            out.push_back("line " + std::to_string(r.line) + ": " + ListenerName(r.listener) + " " +
                          m_pImpl->NameOf(r.id) + " never came");
    }
    return out;
}

int CPeer::ExpectationsMet() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->checked;
}

bool CPeer::WaitForExpectations(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_pImpl->lock);
    return m_pImpl->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return std::find(m_pImpl->met.begin(), m_pImpl->met.end(), false) == m_pImpl->met.end() ||
               !m_pImpl->failures.empty();
    });
}

std::string PeerMessage::Name() const
{
    const PeerMessageLayout* layout = CPeerLayouts::Get().Find(Id(), true);
    return layout ? layout->name : "id " + std::to_string(Id());
}
