/*
 * Checks that packed files unpack to the bytes they were made from, that files without the
 * signature pass through unchanged, and that damaged ones are refused. Fixtures are literal bytes
 * or the output of WritePackedFile; UnpackBytes hands them to the reader and gathers verdict,
 * contents and size into one Result. Writer and reader take the same current key unless a test
 * names another, and that key is static state of the reader, so a test that sets it has to put the
 * default back.
 */
#include "PackedFileReader.h"
#include "KyvText.h"

#include "PackedFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Result {
    bool ok;
    Bytes contents;
    uint32_t size;
};

// Unpacks a copy of the file bytes, as Read does with the bytes it read.
Result UnpackBytes(const Bytes& file)
{
    // Only the contents handed back are freed below, never this block, so it counts as given up to
    // Unpack. An empty file still asks for one byte, since malloc(0) may return null.
    auto* block = static_cast<uint8_t*>(std::malloc(file.size() ? file.size() : 1));
    if (!file.empty())
        std::memcpy(block, file.data(), file.size());
    // Start values that must not survive the call: a refusal has to set null and 0 itself, or the
    // pointer 1 would reach free.
    uint8_t* contents = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 99;
    const bool ok = CPackedFileReader::Unpack(block, uint32_t(file.size()), &contents, &size);
    Result r{ok, {}, size};
    if (contents)
        r.contents.assign(contents, contents + size);
    std::free(contents);
    return r;
}

Bytes Patterned(size_t n)
{
    Bytes out(n);
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    // Runs of 64 bytes: 0 to 63 are random, 64 to 191 repeat with period 17, 192 to 255 are random
    // again, so the compressor meets both literals and matches.
    for (size_t i = 0; i < n; ++i)
        out[i] = (i / 64) % 3 == 0 ? uint8_t(random()) : uint8_t(i % 17);
    return out;
}

TEST(Rc4, PublishedKeystream)
{
    // 40-bit key 0102030405: the first 16 keystream bytes.
    const uint8_t key[5] = {1, 2, 3, 4, 5};
    // RC4 XORs its keystream into the data, so zeros come out as the keystream itself.
    Bytes data(16, 0);
    Rc4Crypt(key, 5, data.data(), data.size());
    const Bytes expect = {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27,
                          0xcc, 0xc3, 0x52, 0x4a, 0x0a, 0x11, 0x18, 0xa8};
    EXPECT_EQ(data, expect);
}

TEST(PackedFileReader, ReadsAFileMadeByHand)
{
    // "abc" as LZO1X (literal run of 3, end marker) under the default key.
    const Bytes file = {0xFD, 0xCA, 0x21, 0x21, 0x00, 0, 0, 0, 3, 0, 0, 0,
                        0x4D, 0x3E, 0xA6, 0x58, 0x60, 0x59, 0xDE};
    const Result r = UnpackBytes(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.size, 3u);
    EXPECT_EQ(r.contents, Bytes({'a', 'b', 'c'}));
}

TEST(PackedFileReader, WrittenFilesReadBack)
{
    for (size_t n : {size_t(1), size_t(100), size_t(4096), size_t(300000)}) {
        const Bytes plain = Patterned(n);
        const Result r = UnpackBytes(WritePackedFile(plain));
        ASSERT_TRUE(r.ok) << n;
        EXPECT_EQ(r.size, n);
        EXPECT_EQ(r.contents, plain) << n;
    }
}

TEST(PackedFileReader, PlainFilesComeBackUnchanged)
{
    // None has the whole five-byte signature: the first differs at once, the second ends after
    // three bytes, the third differs in the fifth.
    for (const Bytes& plain : {Bytes{'B', 'M', 1, 2, 3, 4, 5, 6}, Bytes{0xFD, 0xCA, 0x21}, Bytes{0xFD, 0xCA, 0x21, 0x21, 0x01, 9}}) {
        const Result r = UnpackBytes(plain);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.contents, plain);
        EXPECT_EQ(r.size, plain.size());
    }
}

TEST(PackedFileReader, ShortDataReportsTheHeaderSizeZeroFilled)
{
    const Bytes plain = Patterned(1000);
    // The body yields 1000 bytes but the header claims 1500; the claimed size wins and the last
    // 500 bytes must be zero.
    const Result r = UnpackBytes(WritePackedFile(plain, 1500));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.size, 1500u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), r.contents.begin()));
    EXPECT_EQ(Bytes(r.contents.begin() + 1000, r.contents.end()), Bytes(500, 0));
}

TEST(PackedFileReader, DamagedFilesAreRefused)
{
    const Bytes plain = Patterned(5000);
    const Bytes good = WritePackedFile(plain);
    const uint8_t otherKey[4] = {1, 2, 3, 4};
    Bytes trailing = WritePackedFile(plain);
    trailing.push_back(0);
    // These files keep the full signature, so none may fall back to being a plain file.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"signature alone", Bytes(good.begin(), good.begin() + 5)},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 11)},
        {"header and no body", Bytes(good.begin(), good.begin() + 12)},
        {"body cut short", Bytes(good.begin(), good.end() - 40)},
        {"data longer than the header says", WritePackedFile(plain, 4000)},
        {"size beyond what the body can unpack to", WritePackedFile(plain, int64_t(good.size()) * 300)},
        {"size beyond the reader's cap", WritePackedFile(plain, 0xFFFFFFF0)},
        {"another key", WritePackedFile(plain, -1, otherKey, 4)},
        {"bytes after the end marker", trailing},
    };
    for (const Case& c : cases) {
        const Result r = UnpackBytes(c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.size, 0u) << c.name;
        EXPECT_TRUE(r.contents.empty()) << c.name;
    }
}

TEST(PackedFileReader, KeyIsASetting)
{
    const uint8_t key[7] = {9, 8, 7, 6, 5, 4, 3};
    const Bytes plain = Patterned(2000);
    const Bytes file = WritePackedFile(plain, -1, key, sizeof(key));
    EXPECT_FALSE(UnpackBytes(file).ok);
    ASSERT_TRUE(CPackedFileReader::SetKey(key, sizeof(key)));
    EXPECT_EQ(UnpackBytes(file).contents, plain);
    EXPECT_FALSE(CPackedFileReader::SetKey(key, 0));
    EXPECT_FALSE(CPackedFileReader::SetKey(nullptr, 4));
    // Without this, later tests that rely on the default key would fail.
    CPackedFileReader::ResetKey();
    size_t length = 0;
    const uint8_t* current = CPackedFileReader::GetKey(&length);
    EXPECT_EQ(Bytes(current, current + length),
              Bytes({0x3e, 0x71, 0xa9, 0x04, 0x2b, 0xd8, 0x5f, 0x1c, 0x6e, 0x93, 0xb7, 0xa0, 0xd2, 0x4c, 0x58}));
    // The refusal shows that the reset reaches Unpack and not just GetKey.
    EXPECT_FALSE(UnpackBytes(file).ok);
}

} // namespace
