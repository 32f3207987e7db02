/*
 * Pins down the packet buffer: its 16-byte header, little-endian appends and reads, growth, short
 * input, and the reuse of freed memory. A holder points to a block that carries the bytes with
 * their capacity, length and read offset; tests either start one with InitForSend or fill a bare
 * block and attach it, as for a received frame. Free gives back holder and block together, first
 * to the calling thread and from there to shared lists, so the reuse tests depend on the order of
 * frees and on the thread that makes them. The last test trades messages between two threads over
 * a pair of queues.
 */
#include "PacketBuffer.h"
#include "MessageQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Gives holder and block back through Free, also when an ASSERT leaves the test early.
struct BufferDeleter {
    void operator()(CPacketBuffer* b) const { CPacketBuffer::Free(b); }
};
using BufferPtr = std::unique_ptr<CPacketBuffer, BufferDeleter>;

// Copies everything written, header included, wherever the read offset stands.
std::vector<uint8_t> Bytes(const CPacketBuffer& b)
{
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength());
}

// A received buffer holding a header and the given payload, read offset 16.
BufferPtr Received(const std::vector<uint8_t>& payload, uint16_t id = 1002)
{
    // The block needs its full size now, because AppendToBlock does not grow it.
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    std::vector<uint8_t> frame(16, 0);
    // With a 3-byte payload the length word is 19, stored as 13 00, and the id 1002 follows as EA
    // 03.
    StoreLE16(frame.data(), uint16_t(16 + payload.size()));
    StoreLE16(frame.data() + 2, id);
    frame.insert(frame.end(), payload.begin(), payload.end());
    CPacketBuffer::AppendToBlock(block, frame.data(), int32_t(frame.size()));
    // A fresh block has read offset 0; once attached here it reads from 16, the first payload
    // byte.
    return BufferPtr(CPacketBuffer::AttachBlock(block, 0));
}

TEST(PacketBuffer, InitForSendWritesTheHeader)
{
    // Zero and negative capacities fall back to 512; others are taken as asked.
    struct Case {
        int32_t capacity;
        int32_t expectCapacity;
    } cases[] = {{0, 512}, {-5, 512}, {128, 128}, {70000, 70000}};
    for (const Case& c : cases) {
        CPacketBuffer b;
        ASSERT_TRUE(b.InitForSend(c.capacity, 0x1234, 1));
        EXPECT_EQ(b.GetCapacity(), c.expectCapacity);
        EXPECT_EQ(b.GetLength(), 16);
        // Unlike a received buffer, one made for sending starts reading at its header, which is
        // why tests that read back their own appends call Skip(16) first.
        EXPECT_EQ(b.GetReadOffset(), 0);
        EXPECT_TRUE(b.IsValid());
        EXPECT_FALSE(b.IsShared());
        // The first word holds the low 16 bits of the capacity: 70000 is 0x11170, so 70 11 is
        // written. The id follows, low byte first, and the third argument lands in byte 4.
        const std::vector<uint8_t> header = {uint8_t(c.expectCapacity), uint8_t(c.expectCapacity >> 8), 0x34, 0x12,
                                             1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Bytes(b), header) << "capacity " << c.capacity;
        EXPECT_EQ(b.GetMessageId(), 0x1234);
    }
}

TEST(PacketBuffer, AppendsAreLittleEndian)
{
    CPacketBuffer b;
    ASSERT_TRUE(b.InitForSend(128, 7, 0));
    b.AppendU8(0xAB);
    b.AppendU16(0x1234);
    b.AppendU32(0xDEADBEEF);
    b.AppendU64(0x0102030405060708ULL);
    b.AppendBytes("xy", 2);
    // The explicit length 4 keeps the inner zero. The string goes out as the length word 04 00 and
    // its four bytes, with no terminator.
    b.AppendString(std::string("ab\0c", 4));
    const std::vector<uint8_t> payload(b.GetData() + 16, b.GetData() + b.GetLength());
    const std::vector<uint8_t> expect = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 8, 7, 6, 5, 4, 3, 2, 1,
                                         'x', 'y', 4, 0, 'a', 'b', 0, 'c'};
    EXPECT_EQ(payload, expect);
}

// Capacity after one append to a block of the given capacity and fill.
TEST(PacketBuffer, GrowthFollowsTheRules)
{
    enum Op { U8, U16, U64, Str, Raw };
    // When the bytes do not fit, scalars and strings grow to twice the larger of the capacity and
    // the bytes to write. A u64 in a block of 4 gives 2 * 8 = 16; a string of 100 with its length
    // word gives 2 * 102 = 204; one of 10 needs 12, less than 32, so 64. Raw bytes grow to the
    // exact need: 30 + 10 = 42.
    struct Case {
        const char* name;
        int32_t capacity;
        int32_t fill; // bytes already written (header included)
        Op op;
        int32_t n; // bytes of a string or raw run
        int32_t expectCapacity;
    } cases[] = {
        {"u8 into a full 128-byte block doubles", 128, 128, U8, 0, 256},
        {"u8 with room keeps the block", 128, 127, U8, 0, 128},
        {"u64 with 3 free bytes of 4 doubles the width", 4, 1, U64, 0, 16},
        {"u16 into a full block doubles", 20, 20, U16, 0, 40},
        {"string beyond the block doubles the larger", 32, 30, Str, 100, 204},
        {"string within the block doubles the block", 32, 30, Str, 10, 64},
        {"raw bytes grow by exactly what they need", 32, 30, Raw, 10, 42},
        {"raw bytes that fit keep the block", 32, 20, Raw, 10, 32},
    };
    for (const Case& c : cases) {
        CPacketBuffer b;
        ASSERT_TRUE(b.InitForSend(16, 1, 0));
        // Shape the block: grow it to the capacity, then set the fill.
        PacketBlock* block = b.GetBlock();
        if (c.capacity > 16) {
            // Raw growth is exact, so the 16 header bytes plus this run give just the capacity
            // wanted.
            b.AppendBytes(std::vector<uint8_t>(size_t(c.capacity - 16)).data(), c.capacity - 16);
            // Growing may have moved the bytes to another block, so the earlier pointer must not
            // be used.
            block = b.GetBlock();
        } else {
            block->nCapacity = c.capacity; // a smaller block than the header needs: only the cursor matters here
        }
        ASSERT_EQ(b.GetCapacity(), c.capacity) << c.name;
        // Moving the length back leaves the capacity alone, so the append under test meets exactly
        // capacity minus fill free bytes, such as 32 - 30 = 2.
        block->nLength = c.fill;
        const std::string text(size_t(c.n), 'q');
        switch (c.op) {
        case U8: EXPECT_TRUE(b.AppendU8(1)); break;
        case U16: EXPECT_TRUE(b.AppendU16(1)); break;
        case U64: EXPECT_TRUE(b.AppendU64(1)); break;
        case Str: EXPECT_TRUE(b.AppendString(text)); break;
        case Raw: EXPECT_TRUE(b.AppendBytes(text.data(), c.n)); break;
        }
        EXPECT_EQ(b.GetCapacity(), c.expectCapacity) << c.name;
    }
}

TEST(PacketBuffer, GrownBlockKeepsItsBytesAndCursors)
{
    CPacketBuffer b;
    ASSERT_TRUE(b.InitForSend(16, 0x55, 1));
    // Skipping before the appends gives growth a read offset other than zero to carry over.
    b.Skip(16);
    // 16 + 4000 bytes take the block from 16 to 4096, eight doublings.
    for (uint32_t i = 0; i < 1000; ++i)
        b.AppendU32(i);
    EXPECT_EQ(b.GetMessageId(), 0x55);
    EXPECT_EQ(b.GetReadOffset(), 16);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(b.ReadU32(), i);
    EXPECT_TRUE(b.IsValid());
}

TEST(PacketBuffer, ShortScalarReadClearsTheFlagAndKeepsTheOffset)
{
    BufferPtr b = Received({0x01, 0x02, 0x03});
    EXPECT_EQ(b->ReadU32(), 0u);
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->GetReadOffset(), 16);
    // A cleared flag does not stop later reads. The offset stayed at 16, so this takes 01 02; the
    // u64 then fails on the one byte left, and the u8 still gets it.
    EXPECT_EQ(b->ReadU16(), 0x0201);
    EXPECT_EQ(b->ReadU64(), 0u);
    EXPECT_EQ(b->ReadU8(), 0x03);
    EXPECT_EQ(b->ReadU8(), 0);
    EXPECT_EQ(b->Remaining(), 0);
}

TEST(PacketBuffer, StringReads)
{
    // A string that fails after its length word keeps those two bytes consumed, whereas a failed
    // scalar, or a length word that is itself cut short, moves nothing.
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        bool exact;
        std::string expect;
        bool valid;
        // Counts the length word too: 2 + 5 = 7, even where the returned text is cut to "ab".
        int32_t consumed;
    } cases[] = {
        {"cut at the first zero", {5, 0, 'a', 'b', 0, 'c', 'd'}, false, "ab", true, 7},
        {"exact keeps every byte", {5, 0, 'a', 'b', 0, 'c', 'd'}, true, std::string("ab\0cd", 5), true, 7},
        {"length beyond the bytes consumes the length word", {10, 0, 'a', 'b', 'c', 'd'}, true, "", false, 2},
        {"one byte is not a length word", {3}, false, "", false, 0},
        {"empty", {0, 0, 'z'}, false, "", true, 2},
    };
    for (const Case& c : cases) {
        BufferPtr b = Received(c.payload);
        const std::string s = c.exact ? b->ReadString() : b->ReadCString();
        EXPECT_EQ(s, c.expect) << c.name;
        EXPECT_EQ(b->IsValid(), c.valid) << c.name;
        EXPECT_EQ(b->GetReadOffset() - 16, c.consumed) << c.name;
    }
}

TEST(PacketBuffer, CloneCopiesTheWholeBlock)
{
    BufferPtr b = Received({1, 0, 0, 0, 2, 0, 0, 0});
    // Of these three settings only the slot carries over: the copy starts valid and unshared.
    b->SetShared(true);
    b->Invalidate();
    b->SetSlot(1);
    BufferPtr copy(b->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetReadOffset(), 16);
    EXPECT_EQ(copy->GetCapacity(), b->GetCapacity());
    EXPECT_EQ(copy->GetSlot(), 1);
    EXPECT_TRUE(copy->IsValid());
    EXPECT_FALSE(copy->IsShared());
    EXPECT_EQ(copy->ReadU32(), 1u);
    EXPECT_EQ(copy->ReadU32(), 2u);
    // The copy has been read to its end and the source not at all, yet the bytes match, as reading
    // moves only the copy's own offset.
    EXPECT_EQ(Bytes(*copy), Bytes(*b));
}

TEST(PacketBuffer, AppendToBlockNeverGrows)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(CPacketBuffer::AppendToBlock(block, "abc", 3), 0);
    // 3 + 2 is more than 4, so the append is refused whole: the length stays 3 and no part of "de"
    // counts as written. One byte more still fits.
    EXPECT_EQ(CPacketBuffer::AppendToBlock(block, "de", 2), -1);
    EXPECT_EQ(block->nLength, 3);
    EXPECT_EQ(CPacketBuffer::AppendToBlock(block, "d", 1), 0);
    EXPECT_EQ(block->nLength, 4);
    // No holder took this block, so it goes back by itself.
    CPacketBuffer::FreeBlock(block);
}

TEST(PacketBuffer, OverlongStringKeepsItsLengthWordTrue)
{
    CPacketBuffer b;
    ASSERT_TRUE(b.InitForSend(0, 1, 0));
    // The length word has 16 bits, so the string is cut to 65535 bytes. Wrapping would instead
    // claim 70000 - 65536 = 4464 and leave later reads out of step.
    const std::string big(70000, 'x');
    b.AppendString(big);
    // A marker right behind the string: it reads back only if the bytes written match the length
    // word.
    b.AppendU8(0x7E);
    b.Skip(16);
    EXPECT_EQ(b.ReadString().size(), 65535u);
    EXPECT_EQ(b.ReadU8(), 0x7E);
}

TEST(PacketBuffer, FreeAcceptsNull)
{
    CPacketBuffer::Free(nullptr);
    CPacketBuffer b;
    EXPECT_EQ(b.Remaining(), 0);
    // Without a block a read acts like any short read: it returns 0 and clears the flag.
    EXPECT_EQ(b.ReadU32(), 0u);
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(b.AppendU8(9)); // a holder without a block gets one on the first append
    // The usual growth rule with capacity 0: twice the one byte to write.
    EXPECT_EQ(b.GetCapacity(), 2);
}

// A steady stream of messages reuses the same blocks and holders: what is
// freed is handed out again for the next request of its size.
TEST(PacketBuffer, FreedBlocksAndHoldersAreReused)
{
    // Reuse goes by size step, not by exact capacity: 100 and 120 share a step, as do 16 and 64,
    // while 100 and 200 do not.
    struct Case {
        int32_t first, second; // capacities asked for, in turn
        bool reused;
    } cases[] = {
        {100, 100, true}, {100, 120, true}, {16, 64, true}, {100, 200, false}, {5000, 8000, true},
        {70000, 70000, false}, // beyond the largest step every block is the heap's
    };
    for (const Case& c : cases) {
        PacketBlock* first = CPacketBuffer::AllocBlock(c.first);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->nCapacity, c.first);
        // The capacity is what was asked for, while the room is what the block really holds; the
        // spare room lets a block freed at 100 serve 120.
        EXPECT_GE(CPacketBuffer::GetBlockRoom(first), c.first);
        CPacketBuffer* holder = CPacketBuffer::AttachBlock(first, 1);
        // From here on, first and holder are kept only to compare addresses.
        CPacketBuffer::Free(holder);
        PacketBlock* second = CPacketBuffer::AllocBlock(c.second);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->nCapacity, c.second) << c.first << " then " << c.second;
        EXPECT_EQ(second->nLength, 0);
        EXPECT_EQ(second->nReadOffset, 0);
        // Only reuse is asserted. In the other cases the heap may return the same address by
        // chance, so a difference cannot be demanded.
        if (c.reused) {
            EXPECT_EQ(second, first) << c.first << " then " << c.second;
        }
        CPacketBuffer* again = CPacketBuffer::AttachBlock(second, 0);
        if (c.reused) {
            EXPECT_EQ(again, holder);
        }
        // The holder was last attached with slot 1, so 0 shows that attaching sets the slot anew.
        EXPECT_EQ(again->GetSlot(), 0);
        EXPECT_TRUE(again->IsValid());
        CPacketBuffer::Free(again);
    }
}

// A freed message keeps its holder and block together for the next message
// of its size; any other request still gets the holder or the block it freed
// last, and a thread that ends hands the pair back as well.
TEST(PacketBuffer, AFreedMessageServesTheNextRequestOfEitherKind)
{
    // Blocks of the largest step: a thread keeps one of them, so that the
    // shared list hands back exactly the one that was freed last.
    enum Next { SameSize, OtherSize, BareBlockAndHolder, OtherThread };
    for (const Next next : {SameSize, OtherSize, BareBlockAndHolder, OtherThread}) {
        SCOPED_TRACE(int(next));
        CPacketBuffer* first = nullptr;
        PacketBlock* firstBlock = nullptr;
        auto makeAndFree = [&] {
            first = CPacketBuffer::Create(40000, 3);
            ASSERT_NE(first, nullptr);
            firstBlock = first->GetBlock();
            // Leaves a length of 100 behind, so that the later check for 0 proves a reset.
            first->AdvanceWrite(100);
            CPacketBuffer::Free(first);
        };
        if (next == OtherThread) {
            // Joined before the taking thread starts, so the pair is already in the shared lists
            // when that thread, with nothing kept of its own, asks for a block.
            std::thread ending([&] {
                makeAndFree();
                CPacketBuffer::ReleaseThreadCache();
            });
            ending.join();
            std::thread taking([&] {
                PacketBlock* block = CPacketBuffer::AllocBlock(40000);
                EXPECT_EQ(block, firstBlock);
                CPacketBuffer::FreeBlock(block);
                CPacketBuffer::ReleaseThreadCache();
            });
            taking.join();
            continue;
        }
        makeAndFree();
        if (next == BareBlockAndHolder) {
            // Asking for a bare block splits the kept pair: 33000 falls in the same step as 40000
            // and gets the block, and the next attach gets the holder.
            PacketBlock* block = CPacketBuffer::AllocBlock(33000);
            EXPECT_EQ(block, firstBlock);
            EXPECT_EQ(block->nCapacity, 33000);
            CPacketBuffer* holder = CPacketBuffer::AttachBlock(block, 0);
            EXPECT_EQ(holder, first);
            CPacketBuffer::Free(holder);
            continue;
        }
        // 50000 fits the step of the freed 40000 block and gets the whole pair; 1000 takes the
        // holder but a block of its own step.
        CPacketBuffer* again = CPacketBuffer::Create(next == SameSize ? 50000 : 1000, 5);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->GetBlock() == firstBlock, next == SameSize);
        EXPECT_EQ(again->GetSlot(), 5);
        EXPECT_TRUE(again->IsValid());
        EXPECT_FALSE(again->IsShared());
        EXPECT_EQ(again->GetLength(), 0);
        EXPECT_EQ(again->GetReadOffset(), 0);
        EXPECT_EQ(again->GetCapacity(), next == SameSize ? 50000 : 1000);
        if (next == OtherSize) {
            // The large block was set free when its holder went to the 1000-byte message, so it
            // must still be there for this request.
            PacketBlock* block = CPacketBuffer::AllocBlock(40000);
            EXPECT_EQ(block, firstBlock);
            CPacketBuffer::FreeBlock(block);
        }
        CPacketBuffer::Free(again);
    }
}

// A thread keeps what it freed for its own next requests; what it still
// keeps when it ends goes back to the shared lists for the other threads.
TEST(PacketBuffer, AnEndingThreadHandsItsKeptBlocksBack)
{
    // The two rounds differ only in the call to ReleaseThreadCache. Without it, the block the
    // first thread kept must not turn up in the second, so a thread has to make that call before
    // it ends.
    for (const bool released : {true, false}) {
        PacketBlock* made = nullptr;
        std::thread first([&] {
            made = CPacketBuffer::AllocBlock(40000);
            CPacketBuffer::FreeBlock(made);
            if (released)
                CPacketBuffer::ReleaseThreadCache();
        });
        first.join();
        PacketBlock* taken = nullptr;
        std::thread second([&] {
            taken = CPacketBuffer::AllocBlock(40000);
            CPacketBuffer::FreeBlock(taken);
            CPacketBuffer::ReleaseThreadCache();
        });
        second.join();
        EXPECT_EQ(taken == made, released) << (released ? "released" : "kept");
    }
}

// Blocks made on one thread and freed on another, both ways at once, as the
// main thread and the network thread trade them.
TEST(PacketBuffer, BlocksCrossBetweenThreads)
{
    constexpr int kMessages = 20000;
    // Ownership travels with the pointer: whoever pops a buffer has to free it.
    MessageQueue toWorker, toMain;
    std::thread worker([&] {
        for (int got = 0; got < kMessages;) {
            CPacketBuffer* b = toWorker.Pop();
            // Pop returns null on an empty queue instead of waiting, so the worker polls and gives
            // up its time slice.
            if (!b) {
                std::this_thread::yield();
                continue;
            }
            ++got;
            b->Skip(16);
            // The first value tells how many follow: 53 % 50 is 3, so 53 is followed by 54 and 55.
            // Values with remainder 0 or 1 stand alone.
            const uint32_t n = b->ReadU32();
            for (uint32_t i = 1; i < n % 50; ++i)
                ASSERT_EQ(b->ReadU32(), n + i);
            // The answer is a copy, as a received frame becomes a new block.
            CPacketBuffer* answer = b->Clone();
            // The clone has its own block, so the original can go back here, on a thread other
            // than the one that made it.
            CPacketBuffer::Free(b);
            toMain.Push(answer);
        }
    });
    int answered = 0;
    // A turn sends at most one message and takes at most one answer, so traffic runs both ways
    // until the sending is done; after that the loop only collects.
    for (int sent = 0; sent < kMessages || answered < kMessages;) {
        if (sent < kMessages) {
            auto* b = new CPacketBuffer;
            // Capacities run from 16 to 256 in steps of 40, while the longest message takes 16 +
            // 49 * 4 = 212 bytes, so some grow and others never do.
            ASSERT_TRUE(b->InitForSend(int32_t(16 + (sent % 7) * 40), 7, 0));
            const uint32_t n = uint32_t(sent);
            b->AppendU32(n);
            for (uint32_t i = 1; i < n % 50; ++i)
                b->AppendU32(n + i); // grows some of them past their step
            // The worker may free the buffer as soon as it is pushed, so b must not be touched
            // after this.
            toWorker.Push(b);
            ++sent;
        }
        if (CPacketBuffer* answer = toMain.Pop()) {
            // The id lies in the header bytes, so it reaches the answer through the clone.
            EXPECT_EQ(answer->GetMessageId(), 7);
            ++answered;
            CPacketBuffer::Free(answer);
        }
    }
    worker.join();
    EXPECT_EQ(answered, kMessages);
}

} // namespace
