/*
 * Builds LiveUpdateConfig.sys files byte by byte and checks what UpdateConfig reads back from
 * sound, cut and oversized ones. A full file is seven texts, a pair count, then the keys and
 * values of the pairs, and each text is a length followed by enciphered bytes. PutInt and PutText
 * write the pieces, File joins them in order, and the temporary game folder holds the result for
 * Load.
 */
#include "UpdateConfig.h"

#include "KyvSystem.h"
#include "KyvText.h"
#include "TempGameFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Writes the low byte first whatever the host's byte order: 2 becomes 02 00 00 00 and -1 becomes
// FF FF FF FF.
void PutInt(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// The cipher works in place on a copy and keeps the length, so the plain length in front also
// counts the enciphered bytes.
void PutText(std::string& out, const std::string& plain)
{
    std::string data = plain;
    Rc4CryptText(KYV_UPDATE_CONFIG_KEY_DEFAULT, data.data(), data.size());
    PutInt(out, static_cast<int32_t>(data.size()));
    out += data;
}

// The count is written as given and not taken from pairTexts, so that a test can make the two
// disagree. pairTexts alternates key and value.
std::string File(const std::vector<std::string>& texts, int32_t count, const std::vector<std::string>& pairTexts)
{
    std::string out;
    for (const std::string& t : texts)
        PutText(out, t);
    PutInt(out, count);
    for (const std::string& t : pairTexts)
        PutText(out, t);
    return out;
}

// The message box record outlives a single test, so it is reset before each one; otherwise a count
// of 1 could include an earlier test's box.
class UpdateConfigTest : public ::testing::Test {
protected:
    TempGameFolder folder;
    void SetUp() override { KyvResetMessageBoxRecord(); }
};

TEST_F(UpdateConfigTest, ReadsTextsAndPairs)
{
    folder.Write("update/LiveUpdateConfig.sys",
                 File({"1.2.3", "b", "0", "d", "e", "f", "-popup x"}, 2, {"k1", "v1", "k2", "v2"}));
    UpdateConfig config;
    ASSERT_TRUE(config.Load("update"));
    EXPECT_EQ(config.GetText(1), "1.2.3");
    EXPECT_EQ(config.GetText(3), "0");
    EXPECT_EQ(config.GetPopUpParameters(), "-popup x");
    ASSERT_EQ(config.GetPairs().size(), 2u);
    EXPECT_EQ(config.GetPairs()[1].first, "k2");
    EXPECT_EQ(config.GetPairs()[1].second, "v2");

    // A second load replaces the pairs.
    folder.Write("update/LiveUpdateConfig.sys", File({"", "", "", "", "", "", ""}, -1, {}));
    // A pair count of -1 reads as no pairs and does not fail the load.
    ASSERT_TRUE(config.Load("update"));
    EXPECT_TRUE(config.GetPairs().empty());
    EXPECT_EQ(config.GetText(1), "") << "the default is replaced by the empty text";
}

TEST_F(UpdateConfigTest, DefaultsAndMissingFile)
{
    UpdateConfig config;
    EXPECT_EQ(config.GetText(1), "0.00.00");
    EXPECT_EQ(config.GetText(3), "1");
    EXPECT_FALSE(config.Load("nowhere"));
    EXPECT_EQ(KyvGetMessageBoxRecord().count, 1);
    EXPECT_EQ(KyvGetMessageBoxRecord().caption, "\xB4\xED\xCE\xF3");
    EXPECT_EQ(config.GetText(1), "0.00.00");
    EXPECT_EQ(config.GetPopUpParameters(), "");
}

TEST_F(UpdateConfigTest, EachRecordHasItsOwnKeystream)
{
    // The same plain text enciphers to the same bytes in every position.
    std::string file = File({"same", "same", "same", "same", "same", "same", "same"}, 0, {});
    // A record here is 4 length bytes and 4 text bytes, so the two slices are the first two whole
    // records.
    EXPECT_EQ(file.substr(0, 8), file.substr(8, 8));
    folder.Write("LiveUpdateConfig.sys", file);
    UpdateConfig config;
    ASSERT_TRUE(config.Load(""));
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(config.GetText(i), "same");
}

TEST_F(UpdateConfigTest, HostileFilesStayBounded)
{
    // Ends early: texts whose length cannot be read are empty, no pairs.
    folder.Write("short/LiveUpdateConfig.sys", File({"a", "b"}, 0, {}).substr(0, 8));
    UpdateConfig config;
    ASSERT_TRUE(config.Load("short"));
    // The first record takes 4 + 1 = 5 bytes, so the cut at 8 leaves only 3 of the 4 length bytes
    // of the second.
    EXPECT_EQ(config.GetText(1), "a");
    EXPECT_EQ(config.GetText(2), "");
    EXPECT_TRUE(config.GetPairs().empty());

    // A huge pair count with no records behind it.
    folder.Write("count/LiveUpdateConfig.sys", File({"", "", "", "", "", "", ""}, 0x7FFFFFFF, {"k", "v"}));
    ASSERT_TRUE(config.Load("count"));
    // Reading ends where the records do, whatever the count promises.
    EXPECT_EQ(config.GetPairs().size(), 1u);

    // An over-long record is cut to 512 bytes and the next one still reads.
    std::string big(600, 'z');
    folder.Write("long/LiveUpdateConfig.sys", File({big, "next", "", "", "", "", ""}, 0, {}));
    ASSERT_TRUE(config.Load("long"));
    EXPECT_EQ(config.GetText(1), big.substr(0, 512));
    // Finding this text shows that the 88 bytes past the cut were skipped and not taken for the
    // next length.
    EXPECT_EQ(config.GetText(2), "next");

    // A length field of -1 (4 GiB) reads what is there.
    std::string neg;
    PutInt(neg, -1);
    neg += "abc";
    folder.Write("neg/LiveUpdateConfig.sys", neg);
    ASSERT_TRUE(config.Load("neg"));
    // Only the size is checked, because "abc" was written without enciphering and comes out
    // changed.
    EXPECT_EQ(config.GetText(1).size(), 3u);
}

} // namespace
