// The system messenger: the built-in table, the two notifications, the text
// filling of a server's SystemErrorMessage and an installation's own table.
#include "ShellTestSupport.h"

#include <cstring>

#include "DataTemplate.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "SystemMessenger.h"
#include "PacketBuffer.h"
#include "SystemReportMessages.h"

namespace {

// The error records a test needs, in place of the data tables.
class FakeTemplate : public CDataTemplate {
public:
    // The pointer leads into m_Records and stays good while further records are added, since
    // std::map does not move its nodes. An id that was never added gives nullptr.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        auto it = m_Records.find(id);
        return it == m_Records.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, const char* text, int32_t point, int32_t color, int32_t sound)
    {
        Error& record = m_Records[id];
        std::memset(&record, 0, sizeof(record));
        record.iID = id;
        // strncpy writes no terminator when the text fills the count. The memset above left the
        // last byte zero, so a cut text still ends.
        std::strncpy(record.szChinese, text, sizeof(record.szChinese) - 1);
        record.iPoint = point;
        record.iColor = color;
        record.iSound = sound;
    }

private:
    std::map<uint32_t, Error> m_Records;
};

// FindBuiltInText returns the table's texts in the ANSI code page, so expected literals are
// converted before comparing. Prompts reach the client in UTF-8 and are compared with the bare
// literal.
std::string Gbk(const char* utf8)
{
    std::string text = utf8;
    Utf8ToAnsi(text);
    return text;
}

class MessengerTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The messenger outlives a test unless deleted, and a table changed by one test would
        // break the counts in another. g_pDataTemplate may still point at a FakeTemplate local to
        // the test body, which is gone by now.
        CSystemMessenger::DeleteInstance();
        g_pDataTemplate = nullptr;
    }
    CSystemMessenger& Messenger() { return *CSystemMessenger::GetInstance(); }
    // The one notification sent, or a failure.
    CRecordedMessage Only()
    {
        const auto sent = Sent(EMessageRoute::ToClient);
        EXPECT_EQ(sent.size(), 1u);
        // EXPECT_EQ does not end the test, so an empty list must not be indexed. The default
        // message then goes on to the caller's checks.
        return sent.empty() ? CRecordedMessage() : sent[0];
    }
    // The text of a bottom prompt: {7, INLMSG_GS2C_BOTTOM_PROMPT, text, a, b}.
    void ExpectPrompt(const CRecordedMessage& message, const std::string& text)
    {
        EXPECT_EQ(message.GetGroup(), 7u);
        EXPECT_EQ(message.GetEventId(), uint32_t(INLMSG_GS2C_BOTTOM_PROMPT));
        EXPECT_EQ(message.m_Flags, 0u);
        EXPECT_EQ(RecordedText(message, 64), text);
        // Offsets count bits. The text starts at 64 and takes 8 per byte plus its terminator: "3
        // of five" has 9 bytes, so a stands at 64 + 80 = 144 and b at 176.
        const uint32_t after = 64 + 8 * uint32_t(text.size() + 1);
        EXPECT_EQ(RecordedBits(message, after), 10000u);
        EXPECT_EQ(int32_t(RecordedBits(message, after + 32)), -1);
        // No engine string made for the message may be left alive once it is sent.
        EXPECT_EQ(m_Engine.GetLiveStringCount(), 0);
    }
};

TEST_F(MessengerTest, TheBuiltInTableHoldsItsCodesInOrder)
{
    const auto& table = Messenger().GetTable();
    // Fatal on a mismatch, because front(), back() and the index 34 below need a filled table.
    ASSERT_EQ(table.size(), 2563u);
    EXPECT_EQ(table.front().first, 0);
    EXPECT_EQ(table[34].first, 51); // 0-33, then 51
    // The last entry is not the largest code: 2563 entries of at most 10094 could sum to no more
    // than 25870922, less than the sum expected below. The order is that of the listing, not a
    // sorted one.
    EXPECT_EQ(table.back().first, 10094);
    uint64_t sum = 0;
    for (const auto& entry : table)
        sum += uint64_t(entry.first);
    EXPECT_EQ(sum, 26734447u); // the sum of the listed codes
    // Code 10094 is listed with an empty text, so it gives a valid pointer to an empty string.
    // Code 3 carries as its own text the words that an unknown code is shown with.
    const struct {
        int32_t code;
        const char* utf8;
    } rows[] = {
        {0, "未知错误"},
        {1, "正在与服务器连接，请稍候…………"},
        {2, "无法连接服务器，请检查网络情况后重试"},
        {6, "%s下载已完成%d"},
        {126, "确定丢弃%d个[%s]？"},
        {10056, "物品分解状态，不能执行%s"},
        {10094, ""},
        {3, "Unknown error message"},
    };
    for (const auto& row : rows) {
        const std::string* text = Messenger().FindBuiltInText(row.code);
        ASSERT_NE(text, nullptr) << row.code;
        EXPECT_EQ(*text, Gbk(row.utf8)) << row.code;
    }
    // 34 is an index in use but not a code: it falls in the gap before 51. A missing code gives
    // nullptr here; the fallback text appears only when a message is shown.
    EXPECT_EQ(Messenger().FindBuiltInText(34), nullptr);
}

TEST_F(MessengerTest, ABuiltInTextGoesAsABottomPromptInUtf8)
{
    Messenger().ShowSystemMessage(6, "data.pak", 42);
    ExpectPrompt(Only(), "data.pak下载已完成42");
}

TEST_F(MessengerTest, MissingArgumentsLeaveTheirConversionsAsText)
{
    Messenger().ShowSystemMessage(126, "X"); // the text wants a number first
    // The string is not moved on to the later %s, so both conversions stay. ShowSystemErrorMessage
    // differs: it fills %s even when no number was given.
    ExpectPrompt(Only(), "确定丢弃%d个[%s]？");
}

TEST_F(MessengerTest, UnknownCodesAndEmptyTexts)
{
    Messenger().ShowSystemMessage(99999);
    ExpectPrompt(Only(), "Unknown error message");
    // Recorded messages pile up, so the first prompt would otherwise fail the check for none.
    m_Engine.ClearRecordedMessages();
    Messenger().ShowSystemMessage(10094);
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
}

TEST_F(MessengerTest, AnErrorRecordMakesItASystemBulletin)
{
    FakeTemplate tables;
    tables.Add(2, "Server %d is down", 3, 0xFF00, 12);
    g_pDataTemplate = &tables;
    // Code 2 also has a built-in text; the record wins over it and changes the kind of
    // notification too.
    Messenger().ShowSystemMessage(2, 7);
    const CRecordedMessage bulletin = Only();
    EXPECT_EQ(bulletin.GetGroup(), 7u);
    EXPECT_EQ(bulletin.GetEventId(), uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY));
    EXPECT_EQ(bulletin.m_Flags, 1u);
    // The body's order is not that of Add: color at bit 64, sound at 96, point at 128, then the
    // text at 160.
    EXPECT_EQ(RecordedBits(bulletin, 64), 0xFF00u);
    EXPECT_EQ(RecordedBits(bulletin, 96), 12u);
    EXPECT_EQ(RecordedBits(bulletin, 128), 3u);
    EXPECT_EQ(RecordedText(bulletin, 160), "Server 7 is down");
}

TEST_F(MessengerTest, AServerErrorMessageFillsItsPlaceholdersInOrder)
{
    struct Case {
        uint32_t code;
        SystemErrorParams params;
        const char* utf8;
    };
    // Builds the parameters slot by slot; a slot not given keeps its default. The lists are not
    // checked against the arrays, so none may be longer than its array.
    auto make = [](uint32_t code, std::vector<std::string> texts, std::vector<int32_t> ints,
                   std::vector<float> reals) {
        SystemErrorParams p;
        p.nMessageId = code;
        for (size_t i = 0; i < texts.size(); ++i)
            p.strParam[i] = texts[i];
        for (size_t i = 0; i < ints.size(); ++i)
            p.nIntParam[i] = ints[i];
        for (size_t i = 0; i < reals.size(); ++i)
            p.fParam[i] = reals[i];
        return p;
    };
    // Neither 0 nor -4 fills the %d, which then stays as text. With the integer at 0, the real 1.5
    // takes the %d and is written as 1.500000.
    const Case cases[] = {
        {126, make(126, {"X"}, {3}, {}), "确定丢弃3个[X]？"},
        {126, make(126, {}, {0, -4}, {}), "确定丢弃%d个[%s]？"},
        {126, make(126, {}, {0}, {1.5f}), "确定丢弃1.500000个[%s]？"},
        // A value that looks like a placeholder is text, never a format.
        {126, make(126, {"%n%s"}, {}, {}), "确定丢弃%d个[%n%s]？"},
    };
    for (const Case& c : cases) {
        m_Engine.ClearRecordedMessages();
        Messenger().ShowSystemErrorMessage(c.params);
        // The table's text reaches the client in UTF-8, as every shown text.
        ExpectPrompt(Only(), c.utf8);
    }
    m_Engine.ClearRecordedMessages();
    // An empty table text shows nothing, even when parameters are given.
    Messenger().ShowSystemErrorMessage(make(10094, {"x"}, {1}, {}));
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());

    // A text past 1023 bytes is cut before the character the limit splits:
    // here the closing "？" (bytes 1022 to 1024).
    m_Engine.ClearRecordedMessages();
    // In UTF-8 the text before the closing mark takes 12 + 2 + 3 + 1 + 1003 + 1 = 1022 bytes. Only
    // one of the mark's three bytes would fit within 1023, so the whole mark goes.
    const std::string filler(1003, 'a');
    Messenger().ShowSystemErrorMessage(make(126, {filler}, {}, {}));
    ExpectPrompt(Only(), "确定丢弃%d个[" + filler + "]");

    // A data-table record's text is shown as it stands, as a bulletin.
    FakeTemplate tables;
    tables.Add(126, "Lost %s", 1, 2, 3);
    g_pDataTemplate = &tables;
    m_Engine.ClearRecordedMessages();
    Messenger().ShowSystemErrorMessage(make(126, {"X"}, {}, {}));
    const CRecordedMessage bulletin = Only();
    EXPECT_EQ(bulletin.GetEventId(), uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY));
    EXPECT_EQ(RecordedText(bulletin, 160), "Lost X");
}

TEST_F(MessengerTest, OnlyTheSystemErrorEventIsTaken)
{
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE, SystemErrorMessage::kId, 0);
    // The buffer carries the system error id, yet the event passed in decides. A result of 0
    // leaves the buffer with the caller, who must free it.
    EXPECT_EQ(Messenger().OnPacket(INLMSG_GS2C_CHAR_SELECTTARGET, buffer), 0);
    CPacketBuffer::Free(buffer);
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
}

TEST_F(MessengerTest, AReceivedSystemErrorMessageIsShown)
{
    // {u64 object, u32 code, u32 value, 3 x u32, 3 x f32, 3 texts} as the
    // server sends it.
    auto* buffer = new CPacketBuffer();
    ASSERT_TRUE(buffer->InitForSend(64, SystemErrorMessage::kId, 0));
    buffer->AppendU64(0);
    // Code 126, value 0, then the three integers 3, 0 and 0; the 3 fills the %d.
    for (uint32_t v : {126u, 0u, 3u, 0u, 0u})
        buffer->AppendU32(v);
    for (int i = 0; i < 3; ++i)
        buffer->AppendU32(0); // 0.0f
    buffer->AppendString(std::string("X"));
    buffer->AppendString(std::string());
    buffer->AppendString(std::string());
    // Moves past the header so that reading starts at the object id. After a result of 1 the
    // buffer belongs to the messenger and must not be touched here.
    buffer->Skip(PACKET_HEADER_SIZE);
    EXPECT_EQ(Messenger().OnPacket(INLMSG_GS2C_SYSTEM_ERRORMESSAGE, buffer), 1); // taken over
    ExpectPrompt(Only(), "确定丢弃3个[X]？");

    // A short message shows nothing and is freed all the same.
    auto* shortBuffer = new CPacketBuffer();
    ASSERT_TRUE(shortBuffer->InitForSend(PACKET_HEADER_SIZE + 4, SystemErrorMessage::kId, 0));
    // Four bytes of body cannot even hold the leading u64.
    shortBuffer->AppendU32(126);
    shortBuffer->Skip(PACKET_HEADER_SIZE);
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(Messenger().OnPacket(INLMSG_GS2C_SYSTEM_ERRORMESSAGE, shortBuffer), 1);
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
}

TEST_F(MessengerTest, PromptsAreFormattedAndNullIsNothing)
{
    Messenger().SendBottomPrompt(nullptr, 1, 2);
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
    Messenger().ShowPrompt("%d of %s", 3, "five");
    ExpectPrompt(Only(), "3 of five");
}

TEST_F(MessengerTest, AnInstallationsTableReplacesTheTextsItNames)
{
    // Written before the test's first Messenger() call, so it is there whenever the table gets
    // read. Code and text are split by a tab, the line end (CR LF too) is not part of the text,
    // and a line of another form is passed over.
    m_Folder.Write("Attributes/SystemMessages.txt", "2\tServer down %d\r\nnot a line\n70000\tNew\n");
    Messenger().ShowSystemMessage(2, 9);
    ExpectPrompt(Only(), "Server down 9");
    EXPECT_EQ(*Messenger().FindBuiltInText(70000), "New");
    // Code 2 is replaced in place and only 70000 is new: 2563 + 1.
    EXPECT_EQ(Messenger().GetTable().size(), 2564u);
}

} // namespace
