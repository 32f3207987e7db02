/*
 * Checks the Blowfish cipher, the Ranmar generator and the frame tools from CreateCryptTool, first
 * against fixed values and then against each other. The XOR and mixing tools change state with the
 * frames they handle, separately for sending and receiving, so their tests depend on the number
 * and order of calls. ExpectPairInStep sends frames both ways between two tools of one key, while
 * the mixer test rebuilds the key sequence from its own Ranmar and compares the bytes. The wipe
 * tests search freed heap blocks, or the object itself, for key material.
 */
#include "BlowFish.h"
#include "CryptTool.h"
#include "FreedSecretWatch.h"
#include "PacketBuffer.h"
#include "Ranmar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Tools go back through DeleteCryptTool, the factory's counterpart, and not through a plain
// delete. unique_ptr skips the deleter when it holds null, so a refused creation needs no special
// case.
struct ToolDeleter {
    void operator()(iCryptTool* t) const { DeleteCryptTool(t); }
};
using ToolPtr = std::unique_ptr<iCryptTool, ToolDeleter>;

// Reads two digits per byte, so "4EF9" gives 0x4E, 0xF9. A single digit left at the end is
// dropped, and text that is not hex makes std::stoul throw.
Bytes Hex(const std::string& text)
{
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(BlowFish, StandardEcbVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const Case& c : cases) {
        const Bytes key = Hex(c.key);
        BlowFish bf;
        ASSERT_EQ(bf.SetKey(key.data(), int32_t(key.size())), 0);
        Bytes data = Hex(c.plain);
        ASSERT_EQ(bf.Encrypt(data.data(), 8), 0);
        EXPECT_EQ(data, Hex(c.cipher)) << "key " << c.key;
        // Both calls work in place, so the buffer that now holds the cipher text must turn back
        // into the plain text.
        ASSERT_EQ(bf.Decrypt(data.data(), 8), 0);
        EXPECT_EQ(data, Hex(c.plain)) << "key " << c.key;
    }
}

// The published variable-key-length set: the first n bytes of one key.
TEST(BlowFish, KeyLengthsOneTo24)
{
    const Bytes key = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* expect[24] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
        "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
        "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
    // Entry n - 1 belongs to key length n: n = 1 uses F0 alone, n = 24 the whole key.
    for (int n = 1; n <= 24; ++n) {
        BlowFish bf;
        ASSERT_EQ(bf.SetKey(key.data(), n), 0);
        Bytes data = Hex("FEDCBA9876543210");
        bf.Encrypt(data.data(), 8);
        EXPECT_EQ(data, Hex(expect[n - 1])) << "key length " << n;
    }
}

TEST(BlowFish, RefusesWhatItCannotDo)
{
    BlowFish bf;
    // The key really has 57 bytes, so the refused length still lies within valid memory. 56 bytes,
    // the longest Blowfish key, must pass.
    const Bytes key(57, 0x42);
    EXPECT_EQ(bf.SetKey(key.data(), 57), -1);
    EXPECT_EQ(bf.SetKey(key.data(), 0), -1);
    EXPECT_EQ(bf.SetKey(key.data(), 56), 0);
    // Twelve bytes are one block and a half. The refusal must come before any work: the first
    // eight bytes would make a full block, yet they have to stay as they were.
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bytes before = data;
    EXPECT_EQ(bf.Encrypt(data.data(), 12), -1);
    EXPECT_EQ(bf.Decrypt(data.data(), 12), -1);
    EXPECT_EQ(data, before);
    // Zero blocks count as success, not as a bad length.
    EXPECT_EQ(bf.Encrypt(data.data(), 0), 0);
}

TEST(BlowFish, ToolEnciphersEachBlockAlone)
{
    // Two equal blocks give two equal cipher blocks, each the standard vector.
    const Bytes key = Hex("0123456789ABCDEF");
    ToolPtr tool(CreateCryptTool(CRYPT_BLOWFISH, key.data(), 8));
    ASSERT_TRUE(tool);
    Bytes data = Hex("11111111111111111111111111111111");
    ASSERT_EQ(tool->Encrypt(data.data(), 16), 0);
    EXPECT_EQ(data, Hex("61F9C3802281B09661F9C3802281B096"));
    ASSERT_EQ(tool->Decrypt(data.data(), 16), 0);
    EXPECT_EQ(data, Hex("11111111111111111111111111111111"));
    // One block plus six bytes: the tool refuses a part block just as the bare cipher does, and
    // leaves the buffer alone.
    Bytes odd(14, 0);
    EXPECT_EQ(tool->Encrypt(odd.data(), 14), -1);
    EXPECT_EQ(odd, Bytes(14, 0));
}

// Blocks are enciphered several at a time; every length must give what one
// block at a time gives.
TEST(BlowFish, ManyBlocksAtOnceMatchOneAtATime)
{
    const Bytes key = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F");
    BlowFish bf;
    ASSERT_EQ(bf.SetKey(key.data(), int32_t(key.size())), 0);
    std::mt19937 random(5);
    // Runs from 0 to 17 blocks, so lengths with and without a remainder after a group of blocks
    // are both met.
    for (int32_t length = 0; length <= 136; length += 8) {
        // For length 0 the vector is empty and data() may be null; the calls below must still
        // return 0.
        Bytes plain(static_cast<size_t>(length));
        for (uint8_t& b : plain)
            b = uint8_t(random());
        Bytes whole = plain, single = plain;
        ASSERT_EQ(bf.Encrypt(whole.data(), length), 0);
        for (int32_t at = 0; at < length; at += 8)
            ASSERT_EQ(bf.Encrypt(single.data() + at, 8), 0);
        EXPECT_EQ(whole, single) << "length " << length;
        // The single-block copy is never deciphered, so decryption of several blocks is checked
        // against the plain text instead.
        ASSERT_EQ(bf.Decrypt(whole.data(), length), 0);
        EXPECT_EQ(whole, plain) << "length " << length;
    }
}

TEST(Ranmar, PublishedReferenceValues)
{
    // Seeds 1802 and 9373: after 20000 draws the next six, times 4096 * 4096.
    Ranmar r;
    r.Seed(1802, 9373);
    // The count must be exact, since one draw more or less shifts the six values compared below.
    for (int i = 0; i < 20000; ++i)
        r.Next();
    // The draws are multiples of 1/16777216, so scaling by 4096 * 4096 gives whole numbers.
    // Multiplying by a power of two loses nothing in a double, which is why an exact comparison
    // works here.
    const double expect[6] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
    for (double e : expect)
        EXPECT_EQ(double(r.Next()) * 4096.0 * 4096.0, e);
}

TEST(Ranmar, SeedFromSplitsTheWord)
{
    // 1802 + 31329 * 9373 is the published pair in one word.
    Ranmar a, b;
    a.Seed(1802, 9373);
    // The word is 293648519: its remainder by 31329 is 1802 and its quotient 9373, the two seeds
    // given to the other generator.
    b.SeedFrom(1802u + 31329u * 9373u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Next(), b.Next());
    // Large words wrap kl modulo 30082.
    a.SeedFrom(0xFFFFFFFFu);
    // Here the remainder is 12027 and the quotient 137092, which is too large for the second seed;
    // modulo 30082 it becomes 16764.
    b.Seed(int32_t(0xFFFFFFFFu % 31329u), int32_t((0xFFFFFFFFu / 31329u) % 30082u));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Next(), b.Next());
}

TEST(Ranmar, NextIntStaysInRange)
{
    Ranmar r;
    r.SeedFrom(12345);
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = r.NextInt(500);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 500);
        // The largest int32_t as the bound. As a float it would round up to 2147483648, so this is
        // where a rounding slip in the scaling would show. The mixer draws its key words with this
        // same bound.
        const int32_t w = r.NextInt(2147483647);
        ASSERT_GE(w, 0);
        ASSERT_LT(w, 2147483647);
    }
}

TEST(CryptTool, FactoryRefusesUnknownTypesAndUnusableKeys)
{
    // Longer than the largest length in the table, so the lengths tried stay inside the buffer.
    const Bytes key(64, 0x5A);
    // Type 0 needs no key, type 1 takes 1 to 56 bytes like BlowFish::SetKey, and types 2 and 4
    // need at least 4. The remaining types give no tool even with a usable key length.
    struct Case {
        int32_t type;
        int32_t keyLength;
        bool tool;
    } cases[] = {
        {0, 0, true},   {1, 1, true},   {1, 56, true},  {1, 0, false}, {1, 57, false},
        {2, 4, true},   {2, 3, false},  {2, 0, false},  {4, 4, true},  {4, 3, false},
        {3, 8, false},  {5, 8, false},  {-1, 8, false}, {127, 8, false},
    };
    for (const Case& c : cases) {
        ToolPtr tool(CreateCryptTool(c.type, key.data(), c.keyLength));
        EXPECT_EQ(tool != nullptr, c.tool) << "type " << c.type << " key length " << c.keyLength;
    }
    // ToolPtr never passes null to its deleter, so the null case is called directly; the check is
    // that it returns.
    DeleteCryptTool(nullptr);
}

TEST(CryptTool, NullToolLeavesBytes)
{
    // This type is created without key bytes, so a null key with length 0 must be accepted.
    ToolPtr tool(CreateCryptTool(CRYPT_NONE, nullptr, 0));
    Bytes data = {0, 1, 2, 0xFF, 7};
    EXPECT_EQ(tool->Encrypt(data.data(), 5), 0);
    EXPECT_EQ(tool->Decrypt(data.data(), 5), 0);
    EXPECT_EQ(data, Bytes({0, 1, 2, 0xFF, 7}));
}

TEST(CryptTool, NotOrChainsBytesAndMovesItsKey)
{
    const Bytes key = {1, 2, 3, 4};
    NotOrCryptTool tool(key.data(), 4);
    // Each cipher byte is the plain byte XOR the key byte XOR the cipher byte before it. 0x10 ^ 1
    // = 0x11, then 0x20 ^ 2 ^ 0x11 = 0x33, then 0x30 ^ 3 ^ 0x33 = 0. The fifth byte starts the key
    // over: 0x50 ^ 1 ^ 0x44 = 0x15.
    Bytes frame = {0x10, 0x20, 0x30, 0x40, 0x50};
    ASSERT_EQ(tool.Encrypt(frame.data(), 5), 0);
    EXPECT_EQ(frame, Bytes({0x11, 0x33, 0x00, 0x44, 0x15}));
    // The send key grew by 5 (little-endian), the receive key did not.
    EXPECT_EQ(Bytes(tool.GetSendKey(), tool.GetSendKey() + 4), Bytes({6, 2, 3, 4}));
    EXPECT_EQ(Bytes(tool.GetReceiveKey(), tool.GetReceiveKey() + 4), key);
    // Every frame starts a new chain under the moved key.
    Bytes second = {0x10};
    // 0x10 ^ 6 = 0x16. Had the chain gone on from the last frame's 0x15, the result would be 0x03.
    tool.Encrypt(second.data(), 1);
    EXPECT_EQ(second, Bytes({0x16}));

    // The first four bytes wrap as one 32-bit word.
    const Bytes high = {0xFF, 0xFF, 0xFF, 0xFF, 9};
    // 0xFFFFFFFF plus the frame length 2 wraps to 1, and the carry must not reach the fifth key
    // byte.
    NotOrCryptTool wrap(high.data(), 5);
    Bytes two = {0, 0};
    wrap.Encrypt(two.data(), 2);
    EXPECT_EQ(Bytes(wrap.GetSendKey(), wrap.GetSendKey() + 5), Bytes({1, 0, 0, 0, 9}));
}

// The XOR tool's keys are the connection's secrets: a key that is replaced,
// and the keys of a tool that goes, are wiped before the heap takes them
// back. The first word of each key moves with every frame; the rest is
// looked for.
TEST(CryptTool, TheXorToolsKeysAreWipedWhenReplacedOrDestroyed)
{
    const Bytes key = {0x5A, 0xC3, 0x96, 0xE1, 0x0F, 0x7B, 0xD2, 0x48, 0x33, 0xA7, 0x6C, 0x19, 0xF4, 0x8E, 0x25, 0xB0};
    // Leaves out the first four bytes, which grow by the frame length and would no longer match
    // the key as given.
    const std::string rest(key.begin() + 4, key.end());
    Bytes frame(40, 0x11);
    iCryptTool* tool = CreateCryptTool(CRYPT_NOTOR, key.data(), int32_t(key.size()));
    ASSERT_NE(tool, nullptr);
    // One frame each way moves both keys, so the tool is destroyed in the state it has after use.
    ASSERT_EQ(tool->Encrypt(frame.data(), int32_t(frame.size())), 0);
    ASSERT_EQ(tool->Decrypt(frame.data(), int32_t(frame.size())), 0);
    {
        // The watch lives only around the deletion, because the exact block count would be upset
        // by other frees.
        CFreedSecretWatch watch(rest);
        DeleteCryptTool(tool);
        EXPECT_EQ(watch.BlocksFreed(), 3u); // the tool and its two keys
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }

    // This tool is on the stack, so replacing its key frees just the two old key buffers and not
    // the object.
    NotOrCryptTool replaced(key.data(), int32_t(key.size()));
    const Bytes shorter = {9, 8, 7, 6, 5, 4, 3, 2};
    {
        CFreedSecretWatch watch(rest);
        replaced.SetKey(shorter.data(), int32_t(shorter.size()));
        EXPECT_EQ(watch.BlocksFreed(), 2u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    // The new key starts unmoved: the 40-byte frames above went through another tool.
    EXPECT_EQ(Bytes(replaced.GetSendKey(), replaced.GetSendKey() + 8), shorter);
}

// The Blowfish tool's key schedule is its key in another form: a tool that
// goes wipes it before the heap takes it back, and a new key overwrites it
// whole.
TEST(CryptTool, TheBlowfishKeyScheduleIsWipedWhenReplacedOrDestroyed)
{
    const Bytes key = {0x5A, 0xC3, 0x96, 0xE1, 0x0F, 0x7B, 0xD2, 0x48, 0x33, 0xA7, 0x6C, 0x19, 0xF4, 0x8E, 0x25, 0xB0};
    const Bytes other = {9, 8, 7, 6, 5, 4, 3, 2};
    // 64 bytes of the S-boxes, which fill the end of the tool.
    const auto scheduleOf = [](const BlowFishCryptTool& tool) {
        // Takes the first 64 of the object's last 1024 bytes; 1024 bytes are one S-box of 256
        // words. This relies on the S-boxes being the last member, so a member added behind them
        // would shift the sample.
        return std::string(reinterpret_cast<const char*>(&tool) + sizeof(tool) - 1024, 64);
    };
    iCryptTool* made = CreateCryptTool(CRYPT_BLOWFISH, key.data(), int32_t(key.size()));
    // The factory returns the interface, while the size and layout used by the sample belong to
    // the concrete class. Deletion still goes through the interface pointer.
    auto* tool = dynamic_cast<BlowFishCryptTool*>(made);
    ASSERT_NE(tool, nullptr);
    const std::string schedule = scheduleOf(*tool);
    // A tool without a key must look different here, otherwise the sample would say nothing about
    // the key and the search below would prove nothing.
    ASSERT_NE(schedule, scheduleOf(BlowFishCryptTool()));
    {
        CFreedSecretWatch watch(schedule);
        DeleteCryptTool(made);
        // One block, not three as for the XOR tool: the schedule lies inside the object itself.
        EXPECT_EQ(watch.BlocksFreed(), 1u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }

    BlowFishCryptTool replaced(key.data(), int32_t(key.size()));
    // Proves that the sample is present before the key changes, so that its absence afterwards
    // means something.
    ASSERT_EQ(scheduleOf(replaced), schedule);
    replaced.SetKey(other.data(), int32_t(other.size()));
    EXPECT_FALSE(HoldsSecret(&replaced, sizeof(replaced), schedule));
    // Lost old bytes are not enough: the tool must also encipher like one newly made from the
    // second key.
    Bytes block(8, 0x11);
    ASSERT_EQ(replaced.Encrypt(block.data(), 8), 0);
    ToolPtr fresh(CreateCryptTool(CRYPT_BLOWFISH, other.data(), int32_t(other.size())));
    Bytes expected(8, 0x11);
    ASSERT_EQ(fresh->Encrypt(expected.data(), 8), 0);
    EXPECT_EQ(block, expected);
}

// Frames of random lengths through a pair of tools made from one key: each
// side's send direction must stay in step with the other's receive direction.
void ExpectPairInStep(int32_t type, const Bytes& key, bool blockLengths)
{
    ToolPtr client(CreateCryptTool(type, key.data(), int32_t(key.size())));
    ToolPtr server(CreateCryptTool(type, key.data(), int32_t(key.size())));
    ASSERT_TRUE(client && server);
    // A fixed seed for each type and key length, so a failing frame number can be reproduced.
    std::mt19937 random(type * 7919 + int(key.size()));
    for (int frame = 0; frame < 4000; ++frame) {
        size_t length = random() % 300;
        // Clearing the low three bits rounds down to whole blocks: 299 becomes 296, and lengths
        // below 8 become 0.
        if (blockLengths)
            length &= ~size_t(7);
        Bytes plain(length);
        for (uint8_t& b : plain)
            b = uint8_t(random());
        // The client sends about two frames in three, so the two directions run apart. Tools that
        // shared one state between sending and receiving would soon fail.
        const bool fromClient = random() % 3 != 0;
        iCryptTool* sender = fromClient ? client.get() : server.get();
        iCryptTool* receiver = fromClient ? server.get() : client.get();
        Bytes wire = plain;
        ASSERT_EQ(sender->Encrypt(wire.data(), int32_t(length)), 0) << "frame " << frame;
        // An empty frame always equals itself, and a very short one can: one byte stays unchanged
        // when the key byte is 0.
        if (length >= 8) {
            ASSERT_NE(wire, plain) << "frame " << frame;
        }
        // Empty frames are passed on too, since the mixer counts frames and not bytes.
        ASSERT_EQ(receiver->Decrypt(wire.data(), int32_t(length)), 0) << "frame " << frame;
        ASSERT_EQ(wire, plain) << "frame " << frame;
    }
}

TEST(CryptTool, PairedNotOrToolsStayInStep)
{
    // The fifth key byte is outside the word that moves, so both moving and fixed key bytes are in
    // use.
    ExpectPairInStep(CRYPT_NOTOR, {0x10, 0x32, 0x54, 0x76, 0x98}, false);
}

TEST(CryptTool, PairedMixToolsStayInStep)
{
    // Whole blocks only, because the mixer may pick Blowfish for any key. One key serves at most
    // 999 frames, and with about 2667 and 1333 frames both directions change keys along the way.
    ExpectPairInStep(CRYPT_MIXRND, {0xEF, 0xBE, 0xAD, 0xDE}, true);
}

TEST(CryptTool, PairedBlowFishToolsStayInStep)
{
    ExpectPairInStep(CRYPT_BLOWFISH, {'s', 'e', 'c', 'r', 'e', 't'}, true);
}

// The mixer against a model built from its description: each key is drawn
// from a generator seeded with the first 4 key bytes, in the order countdown,
// type, w0, w1, and serves exactly `countdown` frames.
TEST(CryptTool, MixerRekeysFromItsGenerator)
{
    // Read as a little-endian word, the first four bytes are the seed 0x12345678; 0xAA takes no
    // part in it.
    const Bytes key = {0x78, 0x56, 0x34, 0x12, 0xAA};
    MixRndCryptTool mixer(key.data(), int32_t(key.size()));
    Ranmar model;
    model.SeedFrom(0x12345678u);
    ToolPtr inner;
    // Starting at 0 makes the first frame draw the first key, as the mixer does.
    int32_t left = 0;
    int rekeys = 0;
    int typesSeen[3] = {};
    std::mt19937 random(99);
    for (int frame = 0; frame < 6000; ++frame) {
        if (left == 0) {
            // Gives 500 to 999 frames for a key.
            left = 500 + model.NextInt(500);
            // Only the lowest bit counts: 37 gives type 2, 36 gives type 1. The draws stand in
            // separate statements because their order decides the values, and the evaluation order
            // of function arguments is not fixed.
            const int32_t t = model.NextInt(256);
            uint8_t innerKey[8];
            StoreLE32(innerKey, uint32_t(model.NextInt(2147483647)));
            StoreLE32(innerKey + 4, uint32_t(model.NextInt(2147483647)));
            inner.reset(CreateCryptTool(1 + (t & 1), innerKey, 8));
            ++typesSeen[1 + (t & 1)];
            ++rekeys;
        }
        --left;
        // 0 to 39 blocks; an empty frame uses up the countdown like any other.
        Bytes a((random() % 40) * 8);
        for (uint8_t& b : a)
            b = uint8_t(random());
        Bytes b = a;
        ASSERT_EQ(mixer.Encrypt(a.data(), int32_t(a.size())), 0);
        ASSERT_EQ(inner->Encrypt(b.data(), int32_t(b.size())), 0);
        ASSERT_EQ(a, b) << "frame " << frame;
        // Compared after the frame, so a key drawn for 620 frames shows 619 after its first one.
        ASSERT_EQ(mixer.GetSendCountdown(), left) << "frame " << frame;
    }
    // Six keys cover at most 6 * 999 = 5994 frames, so 6000 frames need at least seven.
    EXPECT_GE(rekeys, 7);
    // The receive direction has not moved.
    EXPECT_EQ(mixer.GetReceiveCountdown(), 0);
    EXPECT_GT(typesSeen[1] + typesSeen[2], 0);
}

TEST(CryptTool, MixersFromOneKeyProduceTheSameCipherText)
{
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8};
    MixRndCryptTool a(key.data(), 8), b(key.data(), 8);
    // More than the 999 frames one key can last, so at least one key change falls within the run.
    for (int frame = 0; frame < 1500; ++frame) {
        // The remainder is taken first, so lengths run from 8 to 512 in steps of 8.
        Bytes x(size_t(8 + frame % 64 * 8), uint8_t(frame));
        Bytes y = x;
        a.Encrypt(x.data(), int32_t(x.size()));
        b.Encrypt(y.data(), int32_t(y.size()));
        ASSERT_EQ(x, y) << "frame " << frame;
    }
}

} // namespace
