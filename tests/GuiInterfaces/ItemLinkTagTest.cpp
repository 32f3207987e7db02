// The item-link tag: sizes, byte-exact tags, round trips and every way a
// changed or foreign tag fails its check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base64.h"
#include "ItemLinkTag.h"
#include "KyvText.h"
#include "RichTextMarkup.h"

namespace {

// Fills byte i with seed + i * 37, cut to 8 bits: Pattern(236, 9) starts 9, 46, 83. Since 37 is
// odd, the sequence repeats after 256 bytes and not sooner, so a shifted or shortened copy shows
// up in a compare.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 37);
    return bytes;
}

// A tag's parts rebuilt around another digest text.
std::string WithDigestBytes(const std::string& recordPart, const std::vector<uint8_t>& digest)
{
    std::string digestPart;
    Base64Encode(digest.data(), digest.size(), digestPart);
    return recordPart + "*" + digestPart;
}

// The link key outlives a single test, so a test that changes it holds one of these. Passing null
// brings the default key back, and the destructor does so even when a failed ASSERT leaves the
// test early.
struct KeyGuard {
    ~KeyGuard() { SetItemLinkKey(nullptr); }
};

TEST(ItemLinkTag, RecordSizesAndTemplateIds)
{
    // The offset is where the template id lies inside a record of that type: at the start for four
    // types, at byte 240 for type 4 and at byte 40 for type 5.
    const struct {
        int32_t type;
        int32_t size;
        size_t offset;
    } cases[] = {{1, 236, 0}, {2, 4, 0}, {3, 368, 0}, {4, 320, 240}, {5, 1340, 40}, {6, 376, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetItemRecordSize(c.type), c.size);
        // The buffer has the largest record size, so each offset in the table stays in range.
        std::vector<uint8_t> record(1340, 0);
        // Read in little-endian order these bytes give 0x92345678. The top bit is set, so the
        // expected id is a negative int32_t.
        const uint8_t id[4] = {0x78, 0x56, 0x34, 0x92};
        std::memcpy(record.data() + c.offset, id, 4);
        EXPECT_EQ(GetItemRecordTemplateId(c.type, record.data()), int32_t(0x92345678u)) << c.type;
    }
    for (int32_t type : {0, 7, -1, 100}) {
        EXPECT_EQ(GetItemRecordSize(type), 0);
        // Filled with ones, so that a zero id must come from the refused type and not from the
        // record.
        std::vector<uint8_t> record(1340, 1);
        EXPECT_EQ(GetItemRecordTemplateId(type, record.data()), 0);
    }
}

TEST(ItemLinkTag, ByteExactTagUnderTheDefaultKey)
{
    // The little-endian form of 12345. Its four bytes encode to OTAAAA==, the part before the
    // star.
    const uint8_t record[4] = {0x39, 0x30, 0, 0};
    std::string tag;
    ASSERT_TRUE(BuildItemLinkTag(2, record, tag));
    EXPECT_EQ(tag, "OTAAAA==*AMs5bil/3kj3lPrtLBXlceEiH6NophwetFGI1ibpcwk=");

    std::string element;
    ASSERT_EQ(WriteRichItem(element, 0, 2, record), 1);
    EXPECT_EQ(element, "<Item type = \"2\" data = \"OTAAAA==*AMs5bil/3kj3lPrtLBXlceEiH6NophwetFGI1ibpcwk=\"></Item>");

    KeyGuard guard;
    // Another key leaves the record part as it was and changes the digest part alone.
    ASSERT_TRUE(SetItemLinkKey(std::string(43, 'A').c_str()));
    ASSERT_TRUE(BuildItemLinkTag(2, record, tag));
    EXPECT_EQ(tag, "OTAAAA==*pvvSCabC9JHZyFA93cIGHkNzotF2yDRPDlrKzgGFx/0=");
}

TEST(ItemLinkTag, EveryTypeRoundTrips)
{
    for (int32_t type = 1; type <= 6; ++type) {
        const auto record = Pattern(size_t(GetItemRecordSize(type)), uint8_t(type));
        std::string tag;
        ASSERT_TRUE(BuildItemLinkTag(type, record.data(), tag)) << type;
        const size_t star = tag.find('*');
        ASSERT_NE(star, std::string::npos);
        // A 32-byte digest makes ten full Base64 groups and one of two bytes: 11 * 4 = 44
        // characters, the last a single '='.
        EXPECT_EQ(tag.size() - star - 1, 44u);
        EXPECT_EQ(tag.back(), '=');

        // The 0xCC fill makes the loop below meaningful: bytes behind the record read zero just
        // when the check has cleared them.
        std::vector<uint8_t> decoded(kItemLinkRecordCapacity, 0xCC);
        ASSERT_TRUE(CheckItemLinkTag(type, tag.c_str(), decoded.data(), decoded.size())) << type;
        EXPECT_EQ(std::memcmp(decoded.data(), record.data(), record.size()), 0) << type;
        for (size_t i = record.size(); i < decoded.size(); ++i)
            ASSERT_EQ(decoded[i], 0) << type;
    }
}

TEST(ItemLinkTag, FailingTags)
{
    const auto item = Pattern(236, 9);
    std::string tag;
    ASSERT_TRUE(BuildItemLinkTag(1, item.data(), tag));
    const std::string recordPart = tag.substr(0, tag.find('*'));
    // Repeats the digest step by hand: the MD5 runs over the Base64 text of the record, not its
    // raw bytes, and its 32 hex characters are then encrypted in place under the current key. The
    // digests of wrong length below are cut from or added to this result.
    std::string digest = Md5Hex(recordPart.data(), recordPart.size());
    Rc4CryptText(GetItemLinkKey(), digest.data(), digest.size());
    std::vector<uint8_t> good(digest.begin(), digest.end());

    std::string changedRecord = tag;
    // Swapping A for B and anything else for A guarantees a different character that is still
    // valid Base64.
    changedRecord[5] = changedRecord[5] == 'A' ? 'B' : 'A';
    std::string changedDigest = tag;
    // The star sits at recordPart.size(), so + 3 is the third character of the digest part.
    changedDigest[recordPart.size() + 3] = changedDigest[recordPart.size() + 3] == 'A' ? 'B' : 'A';
    std::vector<uint8_t> short31(good.begin(), good.begin() + 31);
    std::vector<uint8_t> long33 = good;
    long33.push_back(1);
    std::vector<uint8_t> long34 = good;
    long34.push_back(0);
    long34.push_back(0);

    const struct {
        const char* name;
        std::string tag;
        int32_t type;
    } cases[] = {
        {"record part changed", changedRecord, 1},
        {"digest part changed", changedDigest, 1},
        {"no separator", recordPart, 1},
        {"digest of 31 bytes", WithDigestBytes(recordPart, short31), 1},
        {"digest of 33 bytes, the last not zero", WithDigestBytes(recordPart, long33), 1},
        {"digest of 34 bytes", WithDigestBytes(recordPart, long34), 1},
        {"invalid type", tag, 7},
        {"empty", "", 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> decoded(kItemLinkRecordCapacity, 0);
        EXPECT_FALSE(CheckItemLinkTag(c.type, c.tag.c_str(), decoded.data(), decoded.size())) << c.name;
    }
    std::vector<uint8_t> decoded(kItemLinkRecordCapacity, 0);
    // A 33rd byte of zero is the terminator the comparison accepts.
    std::vector<uint8_t> zero33 = good;
    zero33.push_back(0);
    EXPECT_TRUE(CheckItemLinkTag(1, WithDigestBytes(recordPart, zero33).c_str(), decoded.data(), decoded.size()));
    EXPECT_FALSE(CheckItemLinkTag(1, nullptr, decoded.data(), decoded.size()));
    // The tag itself is good, but its 236 record bytes do not fit into 100.
    EXPECT_FALSE(CheckItemLinkTag(1, tag.c_str(), decoded.data(), 100));
}

// The digest covers the record text and not the type, so a tag passes under another type as long
// as its record fits that type's size. 236 bytes pass as type 6 with 376, while 1340 bytes fail as
// type 1.
TEST(ItemLinkTag, TypeMismatchAndForeignKey)
{
    const auto item = Pattern(236, 3);
    std::string tag;
    ASSERT_TRUE(BuildItemLinkTag(1, item.data(), tag));
    std::vector<uint8_t> decoded(kItemLinkRecordCapacity, 0xEE);
    // 236 bytes fit into 376: the partner part stays zero.
    ASSERT_TRUE(CheckItemLinkTag(6, tag.c_str(), decoded.data(), decoded.size()));
    EXPECT_EQ(std::memcmp(decoded.data(), item.data(), 236), 0);
    for (size_t i = 236; i < 376; ++i)
        ASSERT_EQ(decoded[i], 0);

    const auto goods = Pattern(1340, 5);
    ASSERT_TRUE(BuildItemLinkTag(5, goods.data(), tag));
    EXPECT_FALSE(CheckItemLinkTag(1, tag.c_str(), decoded.data(), decoded.size()));

    ASSERT_TRUE(BuildItemLinkTag(1, item.data(), tag));
    KeyGuard guard;
    ASSERT_TRUE(SetItemLinkKey("0123456789012345678901234567890123456789012"));
    EXPECT_FALSE(CheckItemLinkTag(1, tag.c_str(), decoded.data(), decoded.size()));
    // The check uses the key set at the moment of the call, so the same tag is good again once the
    // default is back.
    SetItemLinkKey(nullptr);
    EXPECT_TRUE(CheckItemLinkTag(1, tag.c_str(), decoded.data(), decoded.size()));
}

TEST(ItemLinkTag, EmptyRecordPartAndTypeTwoShape)
{
    std::vector<uint8_t> decoded(kItemLinkRecordCapacity, 0x55);
    // Nothing before the star is accepted when the digest matches, and the whole buffer is then
    // cleared.
    EXPECT_TRUE(CheckItemLinkTag(1, "*AM88Pnd9g0GskfO8dxXmcLAtF/A6/hQQtQON3SO+fFQ=", decoded.data(), decoded.size()));
    for (uint8_t b : decoded)
        ASSERT_EQ(b, 0);

    const uint8_t id[4] = {1, 2, 3, 4};
    std::string tag;
    ASSERT_TRUE(BuildItemLinkTag(2, id, tag));
    // Four bytes take two Base64 groups, so the star is at index 8. The second group holds one
    // byte and ends in two '='.
    EXPECT_EQ(tag.find('*'), 8u);
    EXPECT_EQ(tag.substr(6, 2), "==");
}

TEST(ItemLinkTag, KeySetting)
{
    KeyGuard guard;
    const std::string defaultKey = GetItemLinkKey();
    EXPECT_EQ(defaultKey.size(), 43u);
    EXPECT_FALSE(SetItemLinkKey("short"));
    EXPECT_FALSE(SetItemLinkKey(std::string(44, 'a').c_str()));
    // The length is right here, 42 + 1 = 43, so it is the newline that gets the key refused.
    EXPECT_FALSE(SetItemLinkKey((std::string(42, 'a') + "\n").c_str()));
    // A refused key must leave the one in use untouched.
    EXPECT_EQ(GetItemLinkKey(), defaultKey);
    std::string unused;
    EXPECT_FALSE(BuildItemLinkTag(0, "abcd", unused));
}

} // namespace
