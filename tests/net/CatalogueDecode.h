// Builder-driven decode tables for received message classes: each row holds
// the payload bytes built from the message's layout; the class must read all
// of them (valid, nothing left), and writing its fields back must give the
// very same bytes, which shows every field was read in order and width. The
// same payload cut by one byte must clear the valid flag without reading past
// the end.
#pragma once

#include "WireBytes.h"

#include <gtest/gtest.h>

#include <span>

namespace wire {

struct Decoded {
    uint16_t wClassId = 0;
    bool bValid = false;
    int32_t nRemaining = 0;
    Bytes reencoded;
};

template <class M>
Decoded DecodeAndReencode(const Bytes& payload)
{
    M m(Received(M::kId, payload));
    Decoded d;
    d.wClassId = M::kId;
    d.bValid = m.IsValid();
    d.nRemaining = m.GetBuffer()->Remaining();
    CPacketBuffer out;
    out.InitForSend(0, M::kId, 0);
    m.VisitFields([&out](const auto&... f) { Codec::PutFields(out, f...); });
    d.reencoded.assign(out.GetData() + PACKET_HEADER_SIZE, out.GetData() + out.GetLength());
    return d;
}

struct RecvRow {
    const char* szName;
    uint16_t wId;
    Bytes payload;
    Decoded (*pfnDecode)(const Bytes&);
};

inline void CheckRecvRows(std::span<const RecvRow> rows)
{
    for (const RecvRow& row : rows) {
        SCOPED_TRACE(row.szName);
        const Decoded full = row.pfnDecode(row.payload);
        EXPECT_EQ(full.wClassId, row.wId);
        EXPECT_TRUE(full.bValid);
        EXPECT_EQ(full.nRemaining, 0);
        EXPECT_EQ(full.reencoded, row.payload);
        if (row.payload.empty())
            continue;
        const Bytes cut(row.payload.begin(), row.payload.end() - 1);
        const Decoded shortened = row.pfnDecode(cut);
        EXPECT_FALSE(shortened.bValid);
        EXPECT_GE(shortened.nRemaining, 0);
    }
}

struct SentRow {
    const char* szName;
    uint16_t wId;
    uint16_t wClassId;
    Bytes payload;
    Bytes expected;
};

inline void CheckSentRows(std::span<const SentRow> rows)
{
    for (const SentRow& row : rows) {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(row.wClassId, row.wId);
        EXPECT_EQ(row.payload, row.expected);
    }
}

} // namespace wire

// One sent row: the class, its id from the text, the message built, the bytes expected.
#define KYV_SENT(Class, id, msg, ...) {#Class, id, Class::kId, ::wire::Payload(msg), ::wire::W() __VA_ARGS__}
// One received row: the class, its id from the text, the payload builder chain.
#define KYV_RECV(Class, id, ...) {#Class, id, ::wire::W() __VA_ARGS__, &::wire::DecodeAndReencode<Class>}
