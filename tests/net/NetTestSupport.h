// Small helpers shared by the connection, session and peer tests.
#pragma once

#include "kyvsock.h"
#include "PacketBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// WinSock is started by the module's load; tests that use sockets start it.
class WinsockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

inline Bytes U32Bytes(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

inline Bytes StrBytes(const std::string& s)
{
    Bytes out(2 + s.size());
    StoreLE16(out.data(), uint16_t(s.size()));
    std::copy(s.begin(), s.end(), out.begin() + 2);
    return out;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The message's bytes from its header on.
inline Bytes BufferBytes(const CPacketBuffer* b) { return Bytes(b->GetData(), b->GetData() + b->GetLength()); }

inline bool TimedOut(std::chrono::steady_clock::time_point start, int ms)
{
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ms);
}

// The packet pool hands the block it took back last out again: whether the
// block freed at 'freed' (capacity bytes) still holds the secret when it
// comes back. Fails the test when the pool hands out another block.
inline bool ReusedBlockHolds(const PacketBlock* freed, int32_t capacity, const std::string& secret)
{
    PacketBlock* again = CPacketBuffer::AllocBlock(capacity);
    EXPECT_EQ(again, freed) << "the pool did not hand the freed block out again";
    const std::string bytes(reinterpret_cast<const char*>(again->Data()), size_t(capacity));
    CPacketBuffer::FreeBlock(again);
    return bytes.find(secret) != std::string::npos;
}
