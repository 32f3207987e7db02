// What the chaos player draws: a deterministic random source (one seed gives
// one sequence, on every machine), and server messages of the catalogue
// with random and extreme field values built from their wire layouts
// (NetWireLayouts.h): zero, one, all bits set, the signed extremes, odd
// floats (infinities, not-a-number, huge), texts with markup, format and
// Chinese bytes, counts that promise more than follows, and now and then a
// payload cut short or trailed by junk; and data updates of records whose
// words take the extremes of integers and floats alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NetWireLayout;

class CChaosRandom {
public:
    explicit CChaosRandom(uint64_t seed) : m_State(seed) {}
    uint64_t Next();
    // 0 .. count - 1 (0 for a count of 0).
    uint32_t Below(uint32_t count);
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    // A non-negative 31-bit number, as the client hand takes them.
    uint32_t Draw() { return uint32_t(Next() >> 33); }

private:
    uint64_t m_State;
};

struct CChaosMessage {
    uint16_t wId = 0;
    const char* szClass = "";
    bool bChat = false; // sent on the chat connection
    std::vector<uint8_t> payload;
};

// The layouts of the messages the server sends.
const NetWireLayout* ChaosLayouts(size_t& count);
// The layout of the message id; null for an id the tables do not list.
const NetWireLayout* FindChaosLayout(uint16_t id);

// A payload of the layout with drawn values. 'plain' draws only ordinary
// values (small numbers, short plain texts, counts that match), which every
// decoder takes.
std::vector<uint8_t> BuildChaosPayload(const char* layout, CChaosRandom& random, bool plain = false);
// A message of the catalogue, any of them, with a drawn payload.
CChaosMessage DrawChaosMessage(CChaosRandom& random);

// A drawn word of a record, which may hold an integer or a float: mostly
// the extremes of both.
uint32_t ChaosRecordWord(CChaosRandom& random);
// The payload of a data update (1040) of the object's record for the target
// (0 a character, 1 a clan, 2 a gang, 3 a partner): a few of its words, or a
// run of them, each a drawn record word (ChaosRecordWord).
std::vector<uint8_t> BuildChaosDataUpdate(CChaosRandom& random, uint64_t objectId, uint8_t target);

// Little-endian writing of a payload by hand, for the sequences whose
// fields must agree with each other.
class CChaosPayload {
public:
    CChaosPayload& U8(uint32_t value);
    CChaosPayload& U16(uint32_t value);
    CChaosPayload& U32(uint32_t value);
    CChaosPayload& U64(uint64_t value);
    CChaosPayload& F32(float value);
    // u16 length, the bytes.
    CChaosPayload& Str(const std::string& text);
    // u16 count n, then n bytes of the text, zero-filled.
    CChaosPayload& Chars(const std::string& text, size_t n);
    CChaosPayload& Bytes(const std::vector<uint8_t>& bytes);
    CChaosPayload& Zeros(size_t n);
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// The peer command that sends the message: "<listener> send <id> hex=...".
std::string ChaosSendCommand(const CChaosMessage& message);
