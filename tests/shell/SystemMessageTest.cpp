// The client's system messages: the data tables' records as bulletins, the
// built-in table as bottom prompts, checked formatting, and the XML export.
#include "ShellTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataTemplate.h"
#include "KyvText.h"
#include "SystemMessage.h"
#include "SystemMessageTable.h"
#include "kyvwin.h"

namespace {

using shelltest::ClientTest;
using shelltest::CRecordReader;

class ClientSystemMessageTest : public ClientTest {
protected:
    CSystemMessage& Messages() { return *CSystemMessage::GetInstance(); }

    // The built-in text of a code, as the client shows it (UTF-8).
    std::string BuiltIn(int32_t code)
    {
        const std::string* text = Messages().GetTable().FindBuiltInText(code);
        std::string utf8 = text ? *text : std::string();
        AnsiToUtf8(utf8);
        return utf8;
    }
    // The one notification the client sent itself, read after its event id
    // into 'read'.
    const CRecordedMessage& OnlyNotice()
    {
        m_Sent = SentToSelf();
        EXPECT_EQ(m_Sent.size(), 1u);
        static const CRecordedMessage none;
        return m_Sent.empty() ? none : m_Sent[0];
    }
    // A bottom prompt's text, type and colour.
    struct Prompt {
        std::string text;
        uint32_t type = 0, colour = 0;
    };
    Prompt ReadPrompt(const CRecordedMessage& notice)
    {
        EXPECT_EQ(notice.GetEventId(), uint32_t(INLMSG_GS2C_BOTTOM_PROMPT));
        CRecordReader read(notice, 64);
        Prompt prompt;
        prompt.text = read.Text();
        prompt.type = read.U32();
        prompt.colour = read.U32();
        EXPECT_TRUE(read.AtEnd());
        return prompt;
    }

    std::vector<CRecordedMessage> m_Sent;
};

TEST_F(ClientSystemMessageTest, ADataTableRecordIsABulletin)
{
    m_Data.AddError(4711, "%d items for %s", 0x00FF00, 12, 3);
    Messages().ShowById(4711, 5, "you");
    const CRecordedMessage& notice = OnlyNotice();
    EXPECT_EQ(notice.GetGroup(), 7u);
    EXPECT_EQ(notice.GetEventId(), uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY));
    EXPECT_EQ(notice.m_Flags, 0u);
    CRecordReader read(notice, 64);
    EXPECT_EQ(read.U32(), 0x00FF00u);
    EXPECT_EQ(read.U32(), 12u);
    EXPECT_EQ(read.U32(), 3u);
    EXPECT_EQ(read.Text(), "5 items for you");
    EXPECT_TRUE(read.AtEnd());
}

TEST_F(ClientSystemMessageTest, ABuiltInTextIsABottomPrompt)
{
    m_Data.m_Errors.clear();
    Messages().ShowById(16703);
    const Prompt prompt = ReadPrompt(OnlyNotice());
    EXPECT_EQ(prompt.text, BuiltIn(16703));
    EXPECT_FALSE(prompt.text.empty());
    EXPECT_EQ(prompt.type, 10000u);
    EXPECT_EQ(prompt.colour, 0xFFFFFFFFu);
    EXPECT_EQ(m_Engine.GetLiveStringCount(), 0); // the text's engine string is freed
}

TEST_F(ClientSystemMessageTest, SpecialCodes)
{
    m_Data.m_Errors.clear();
    // The built-in texts that are empty show nothing.
    for (uint32_t id : {10094u, 10097u, 10164u, 10200u, 15261u, 15262u, 15285u}) {
        Messages().ShowById(id);
        EXPECT_TRUE(SentToSelf().empty()) << id;
    }
    // An unknown code shows the fixed text, whatever the arguments.
    Messages().ShowById(99999999, 1, 2);
    EXPECT_EQ(ReadPrompt(OnlyNotice()).text, "Unknown error message");
    m_Engine.ClearRecordedMessages();
    // A conversion without its argument stays as text: no argument is ever
    // read that was not passed ("%s...%d" given one text).
    Messages().ShowById(6, "data.pak");
    const std::string text = ReadPrompt(OnlyNotice()).text;
    EXPECT_EQ(text.rfind("data.pak", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "%d");
}

TEST_F(ClientSystemMessageTest, FormattedTextsAreCutAtTheBuffer)
{
    const std::string longText(3000, 'x');
    Messages().ShowText("%s!", longText.c_str());
    const Prompt prompt = ReadPrompt(OnlyNotice());
    EXPECT_EQ(prompt.text, std::string(CSystemMessageTable::kMaxText, 'x'));

    m_Engine.ClearRecordedMessages();
    m_Data.AddError(77, "%s", 0, 0, 0);
    Messages().ShowById(77, longText.c_str());
    CRecordReader read(OnlyNotice(), 64 + 96);
    EXPECT_EQ(read.Text().size(), CSystemMessageTable::kMaxText);

    m_Engine.ClearRecordedMessages();
    Messages().SendText(nullptr, 1, 2);
    EXPECT_TRUE(SentToSelf().empty());
}

TEST_F(ClientSystemMessageTest, TheBuiltInTableHoldsTheGameTexts)
{
    // A few codes from the game content's own messages, in table order or
    // appended after it.
    const struct {
        int32_t code;
        const char* utf8;
    } rows[] = {
        {281, "你死亡，交易失败。"},
        {763, "你没有该技能，无法使用"},
        {15100, "你接受了邀请"},
        {15101, "[%s]接受了你的邀请"},
        {16375, "请至少输入1文单价"},
        {16703, "中断跟随"},
        {19563, "战斗状态下无法活动传送"},
        {19580, "你的等级不足，无法将该法宝提升至%d级！"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BuiltIn(row.code), row.utf8) << row.code;
    // Codes the game content gives no text keep the fixed one.
    EXPECT_EQ(BuiltIn(19304), CSystemMessageTable::kUnknownText);
    EXPECT_EQ(BuiltIn(640), CSystemMessageTable::kUnknownText);

    // Without a record a code shows its built-in text as a bottom prompt.
    m_Data.m_Errors.clear();
    Messages().ShowById(15101, "Brenna");
    EXPECT_EQ(ReadPrompt(OnlyNotice()).text, "[Brenna]接受了你的邀请");
}

// The sample game folder's own error records (in English: its font has no
// CJK glyphs) come before the built-in texts, as bulletins in the middle of
// the screen.
TEST_F(ClientSystemMessageTest, TheSampleGamesRecordsComeBeforeTheBuiltInTexts)
{
    const std::string previousFolder = KyvGetGameFolder();
    KyvSetGameFolder(KYV_SAMPLE_GAME_FOLDER);
    g_pDataTemplate = nullptr;
    InitDataTemplate(".xds", m_Engine.GetClient());
    struct Restore {
        std::string folder;
        ~Restore()
        {
            FreeDataTemplate();
            KyvSetGameFolder(folder.c_str());
        }
    } restore{previousFolder};
    ASSERT_NE(g_pDataTemplate, nullptr);

    const struct {
        uint32_t code;
        const char* text;
    } rows[] = {
        {640, "Loot mode: free pick."},
        {641, "Loot mode: random."},
        {642, "Loot mode: on demand."},
        {15100, "You accepted the invitation."},
        {15101, "[Brenna] accepted your invitation."},
        {19304, "Your item password is set."},
    };
    for (const auto& row : rows) {
        m_Engine.ClearRecordedMessages();
        Messages().ShowById(row.code, "Brenna");
        const CRecordedMessage& notice = OnlyNotice();
        EXPECT_EQ(notice.GetEventId(), uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY)) << row.code;
        CRecordReader read(notice, 64);
        read.U32(); // colour style
        EXPECT_EQ(int32_t(read.U32()), -1) << row.code; // no sound
        EXPECT_EQ(read.U32(), 2u) << row.code;          // the middle of the screen
        EXPECT_EQ(read.Text(), row.text);
    }
}

class ClientExportTest : public ClientSystemMessageTest {
protected:
    void SetUp() override
    {
        ClientSystemMessageTest::SetUp();
        m_Path = std::filesystem::temp_directory_path() / ("kyv_export_" + std::to_string(::getpid()) + ".xml");
        std::filesystem::remove(m_Path);
    }
    void TearDown() override
    {
        std::filesystem::remove(m_Path);
        ClientSystemMessageTest::TearDown();
    }
    std::string Read() const
    {
        std::ifstream file(m_Path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::filesystem::path m_Path;
};

TEST_F(ClientExportTest, TheTableAsErrorRecords)
{
    EXPECT_FALSE(Messages().ExportXml(nullptr));
    g_pDataTemplate = nullptr;
    EXPECT_FALSE(Messages().ExportXml(m_Path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_Path));
    g_pDataTemplate = &m_Data;

    m_Data.AddError(1, "from the <tables> & co", 7, 8, 9);
    ASSERT_TRUE(Messages().ExportXml(m_Path.c_str()));
    const std::string text = Read();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<LocalDatas xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                             "<LocalData>\n"
                             "<g_Error>\n"
                             "<entry>\n"
                             "<iID>0</iID>\n"
                             "<szErrorCode></szErrorCode>\n"
                             "<szInfo>" + BuiltIn(0) + "</szInfo>\n"
                             "<szChinese>" + BuiltIn(0) + "</szChinese>\n"
                             "<szEnglish></szEnglish>\n"
                             "<iPoint>0</iPoint>\n"
                             "<iColor>0</iColor>\n"
                             "<iSound>0</iSound>\n"
                             "</entry>\n"
                             "<entry>\n"
                             "<iID>1</iID>\n"
                             "<szErrorCode></szErrorCode>\n"
                             "<szInfo></szInfo>\n"
                             "<szChinese>from the &lt;tables&gt; &amp; co</szChinese>\n"
                             "<szEnglish></szEnglish>\n"
                             "<iPoint>9</iPoint>\n"
                             "<iColor>7</iColor>\n"
                             "<iSound>8</iSound>\n"
                             "</entry>\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail = "</g_Error>\n</LocalData>\n</LocalDatas>\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')),
              4 + 10 * Messages().GetTable().GetTable().size() + 3);

    // A second export appends a second document.
    ASSERT_TRUE(Messages().ExportXml(m_Path.c_str()));
    EXPECT_EQ(Read(), text + text);
}

} // namespace
