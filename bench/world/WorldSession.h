// The product in one process on a copy of the sample game folder: the shared
// module's and the client module's code bound to a headless engine as the
// host binds them, the server shell and the client shell started, and the
// character taken into the world the way the game server takes it there
// (the road's own messages, from tests/specs/LoginRoad.peer, put into the
// game connection's receive queue). From then on a frame is the engine's
// frame: the server shell pumps what was received, the client shell runs
// the toolkit and draws.
//
// The network worker is held: nothing leaves the process, and what the
// servers would send is put into the receive queue by Receive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KyvEngine.h"

class CPacketBuffer;

namespace worldbench {

// A message payload built field by field, little-endian.
class CPayload {
public:
    CPayload& U8(uint8_t value);
    CPayload& U16(uint16_t value);
    CPayload& U32(uint32_t value);
    CPayload& U64(uint64_t value);
    CPayload& Float(float value);
    // A text: its 16-bit byte count, then its bytes.
    CPayload& Str(const std::string& text);
    // A character array: the 16-bit count 'size', then the text cut or
    // padded with zeros to that size.
    CPayload& Chars(const std::string& text, size_t size);
    CPayload& Raw(const void* bytes, size_t size);
    CPayload& Hex(const std::string& hex);
    // Fields as the protocol peer's script writes them: "u32=0 u16=2
    // hex=0a0b str=\"text\" char31=text" (no spaces inside a text).
    CPayload& Fields(const std::string& fields);
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

class CWorldSession {
public:
    static constexpr uint32_t kCharId = 501;
    static constexpr int32_t kWidth = 1024;
    static constexpr int32_t kHeight = 768;

    enum EStart { kStartOnly, kEnterWorld };

    // Starts everything and (unless asked not to) enters the world; Ready()
    // tells whether it got there (Why() says what failed).
    explicit CWorldSession(EStart start = kEnterWorld);
    ~CWorldSession();
    CWorldSession(const CWorldSession&) = delete;
    CWorldSession& operator=(const CWorldSession&) = delete;

    bool Ready() const { return m_Why.empty(); }
    const std::string& Why() const { return m_Why; }

    CKyvEngine& Engine() { return m_Engine; }
    const std::filesystem::path& GameFolder() const { return m_Game; }

    // One engine frame after the clock moved by the step.
    void Frame(uint32_t milliseconds = 16);
    void Frames(uint32_t count, uint32_t milliseconds = 16);

    // A message of the game (slot 0) or chat (slot 1) server, queued as the
    // network worker queues what it decoded; the next frame pumps it.
    void Receive(uint16_t messageId, const CPayload& payload, int32_t slot = 0);
    // A request as a window sends it: {6, event, fields} to the server
    // shell, each field {bits, value}.
    void Request(uint32_t eventId, const std::vector<std::pair<uint32_t, uint32_t>>& fields);

    // The messages the client sent to the servers since the last call.
    size_t DropSent();

private:
    bool Start();
    bool EnterWorld();
    std::string RoadPayload(const std::string& trigger, uint16_t messageId) const;

    std::filesystem::path m_Root;
    std::filesystem::path m_Game;
    std::string m_PreviousFolder;
    CKyvEngine m_Engine;
    bool m_bServerStarted = false;
    bool m_bClientStarted = false;
    std::string m_Why;
};

} // namespace worldbench
