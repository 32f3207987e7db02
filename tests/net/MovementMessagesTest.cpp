// Movement and transfer messages.
#include "CatalogueTestSupport.h"

#include "MovementMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

// Pins the byte layout of the movement and transfer messages in both directions. Sent messages are
// built through their constructors and their payloads compared with bytes put together field by
// field. Received ones go the other way, from such bytes through DecodeAs to the fields. The sent
// test also collects its ids and hands them to ExpectCovered with the table's name and the
// received ids. The last test compares against literal bytes, so its byte order does not rest on
// Builder.
TEST(MovementMessages, SentMessagesOnTheWire)
{
    // Both 32-bit halves are non-zero and differ, so a time cut to 32 bits or with its halves
    // swapped fails.
    const uint64_t t = 0x0000018C00000001ull;
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The constructors' leading 0 does not show in the expected bytes. Builder fixes each width:
    // RequestFlightArrive's 1 to 6 go out as two u32, three f32 and one u32.
    const Case cases[] = {
        {62, Payload(RequestMoveForward(0, 1, 2, 3, 4, 5, 6, t)),
         Builder().f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).u64(t)},
        {63, Payload(RequestStopMove(0, 1.5f, 0, -2, t)), Builder().f32(1.5f).f32(0).f32(-2).u64(t)},
        {64, Payload(RequestValidatePosition(0, 0, 7, 8, 9, t)), Builder().u64(0).f32(7).f32(8).f32(9).u64(t)},
        {65, Payload(RequestJumpMessage(0, 1, 2, 3, 4, 5, 6, 0, 0, 0, t)),
         Builder().f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).u32s(3).u64(t)},
        {67, Payload(RequestMoveTo(0, 12, 1, 2, 3)), Builder().u32(12).f32(1).f32(2).f32(3)},
        {68, Payload(RequestFlightArrive(0, 1, 2, 3, 4, 5, 6)), Builder().u32(1).u32(2).f32(3).f32(4).f32(5).u32(6)},
        {69, Payload(RequestFlightState(0, 4711, 151602, 0.25f)), Builder().u64(4711).u32(151602).f32(0.25f)},
        {237, Payload(FreeFlightStartRequest(0, 4711, 151602, 0, 0, 1, 2, 3, 4, 5, 6)),
         Builder().u64(4711).u32(151602).u64(0).u8(0).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6)},
        {240, Payload(QuitTransferRequest(0, 3)), Builder().u32(3)},
        {242, Payload(ClientUnDownMap(0, 1, 2, {101, 2002})), Builder().u32(1).u32(2).u16(2).u32(101).u32(2002)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // The received ids are listed by hand, not gathered from the decode test below, so a new
    // received class needs an entry in both places.
    wire::ExpectCovered("MovementMessages", ids,
                        {1067, 1068, 1069, 1072, 1075, 1076, 1074, 1071, 1023, 1333, 1363, 1129});
}

TEST(MovementMessages, ReceivedMessagesDecode)
{
    const uint64_t id = 0x6F00000000000042ull;
    auto forward =
        DecodeAs<NotifyMoveForward>(Builder().u64(id).f32(1).f32(2).f32(3).f32(1).f32(2).f32(3).u64(99));
    EXPECT_EQ(forward->nObjectId, id);
    EXPECT_EQ(forward->fToZ, 3.0f);
    EXPECT_EQ(forward->nTime, 99u);

    auto stop = DecodeAs<NotifyStopMove>(Builder().u64(id).f32(4).f32(5).f32(6).u64(7));
    EXPECT_EQ(stop->fY, 5.0f);

    auto placed = DecodeAs<NotifyNewPosition>(Builder().u64(id).u32(1001).f32(1).f32(2).f32(3).u32(0).u8(0));
    EXPECT_EQ(placed->nMapId, 1001u);
    EXPECT_EQ(placed->byFlag, 0);

    // One byte string serves two classes: the 8-byte id and nine 4-byte floats put the time at
    // offset 44 in both.
    const Bytes jump = Builder().u64(id).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(0.5f).f32(1).f32(0).u64(8);
    EXPECT_EQ(DecodeAs<NotifyJumpMessage>(jump)->fVelX, 0.5f);
    EXPECT_EQ(DecodeAs<NotifyMoveToLocation>(jump)->nTime, 8u);

    auto flight = DecodeAs<NotifyFlightStart>(
        Builder().u64(id).u32(99999).u32(0).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).u32(77));
    EXPECT_EQ(flight->nFlightId, 99999u);
    EXPECT_EQ(flight->fToY, 5.0f);
    EXPECT_EQ(flight->nParam, 77u);

    EXPECT_EQ(DecodeAs<NotifyChangeMoveMode>(Builder().u64(id).u32(2))->nMoveMode, 2u);
    EXPECT_EQ(DecodeAs<NotifyGotoMap>(Builder().u32(5001005).u32s(3))->nMapKey, 5001005u);
    // The first word lies outside stStartPoint, whose four values begin with 1001.
    auto start = DecodeAs<NotifyResetStartPoint>(Builder().u32(0).u32(1001).u32(10).u32(20).u32(30));
    EXPECT_EQ(start->stStartPoint.nValue1, 1001u);
    EXPECT_EQ(start->stStartPoint.nValue4, 30u);
    EXPECT_EQ(DecodeAs<FindPathNotify>(Builder().u32(4))->nValue, 4u);
    EXPECT_EQ(DecodeAs<TransferNotifyPacket>(Builder().u32(12).f32(1).f32(2).f32(3))->fZ, 3.0f);
    auto line = DecodeAs<NotifyDrawLine>(
        Builder().u64(0).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).u8(0xFF).u8(0x80).u8(0).u8(1));
    EXPECT_EQ(line->abyColor[1], 0x80);
    EXPECT_EQ(line->abyColor[3], 1);
}

TEST(MovementMessages, FloatsTravelAsTheirBits)
{
    // -0.0 and a value that is not exact in decimal keep every bit.
    const RequestStopMove stop(0, -0.0f, 0.1f, 3.4028235e38f, 1);
    // In little-endian order -0.0f is 0x80000000, 0.1f is 0x3DCCCCCD and the largest float
    // 0x7F7FFFFF. Comparing floats would not do, since -0.0f == 0.0f.
    EXPECT_EQ(Payload(stop), Bytes({0, 0, 0, 0x80, 0xCD, 0xCC, 0xCC, 0x3D, 0xFF, 0xFF, 0x7F, 0x7F, 1, 0, 0, 0, 0, 0, 0,
                                     0}));
}
