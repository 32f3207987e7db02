// The event table's look-ups and its printout.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "InlMsgTable.h"
#include "kyvwin.h"

namespace {

// The ids have a gap: after 768 the next one is 1768. Ids inside the gap, at both of its ends, and
// negative ids give null.
TEST(InlMsg, NamesById)
{
    const struct {
        int32_t id;
        const char* name;
    } cases[] = {
        {0, "INLMSG_NULL"},
        {1, "INLMSG_S2C_ACCOUNT_LOGIN"},
        {768, "INLMSG_CHAR_DATA_UPDATE"},
        {1768, "INLMSG_LAST"},
        {769, nullptr},
        {1767, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const char* name = GetInlMsgName(c.id);
        if (!c.name)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, c.name);
    }
}

TEST(InlMsg, EntriesByIndex)
{
    // Ids 0 to 768 make 769 entries and INLMSG_LAST is the 770th. Index and id agree up to 768;
    // index 769 then holds id 1768.
    EXPECT_EQ(GetInlMsgCount(), 770);
    ASSERT_NE(GetInlMsgEntry(0), nullptr);
    EXPECT_EQ(GetInlMsgEntry(0)->nId, 0);
    ASSERT_NE(GetInlMsgEntry(768), nullptr);
    EXPECT_EQ(GetInlMsgEntry(768)->nId, 768);
    ASSERT_NE(GetInlMsgEntry(769), nullptr);
    EXPECT_EQ(GetInlMsgEntry(769)->nId, 1768);
    EXPECT_STREQ(GetInlMsgEntry(769)->pName, "INLMSG_LAST");
    EXPECT_EQ(GetInlMsgEntry(770), nullptr);
    EXPECT_EQ(GetInlMsgEntry(-1), nullptr);
    // The enum and the table agree.
    EXPECT_EQ(int32_t(INLMSG_CHAR_DATA_UPDATE), 768);
    EXPECT_EQ(int32_t(INLMSG_LAST), 1768);
}

std::string ReadFile(const char* path)
{
    // Binary mode keeps the bytes as written, which the size and checksum below depend on. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(InlMsg, PrintoutWrittenTwiceHoldsTheTableOnce)
{
    // Written in the game folder, as every file the client writes.
    const char* file = "InlMsg.txt";
    ASSERT_TRUE(WriteInlMsgFile(file));
    // The second write must replace the first: appending would double the size checked below.
    ASSERT_TRUE(WriteInlMsgFile(file));
    const std::string text = ReadFile((KyvGetGameFolder() + "/" + file).c_str());

    EXPECT_EQ(text.size(), 59245u);
    // The checksum covers the whole printout, so a changed name, id or column width has to be
    // followed by new numbers here.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())), 0x65035B84u);
    // Names are padded to 40 columns, and INLMSG_NULL has 11 characters.
    const std::string first = "MsgName: INLMSG_NULL" + std::string(40 - 11, ' ') + " \t\tMsgId: 0 \t 0x00000000 \n";
    EXPECT_EQ(text.substr(0, first.size()), first);
}

TEST(InlMsg, PrintoutToAnUnopenableFileFails)
{
    EXPECT_FALSE(WriteInlMsgFile("no-such-folder/InlMsg.txt"));
}

} // namespace
