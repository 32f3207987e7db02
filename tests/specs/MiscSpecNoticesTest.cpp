// The misc spec's handling of the game server's small notices.
#include "CharacterSpecTestSupport.h"

#include <cstring>

#include "CharMiscMessages.h"
#include "CharNoticeMessages.h"
#include "CurrencyControlMessages.h"
#include "DataTemplate.h"
#include "ItemUseMessages.h"
#include "MiscSpec.h"
#include "MovementMessages.h"
#include "MovementSpec.h"
#include "ServerClock.h"
#include "SpellMessages.h"
#include "SystemMessageSink.h"
#include "SystemReportMessages.h"

namespace {

// The system messages the spec shows, with their arguments as text.
struct RecordingMessenger : ISystemMessageSink {
    // Entries read "code text", so a test compares the message number and its arguments as one
    // string.
    void ShowSystemMessageV(uint32_t code, const KyvFormatArg* args, size_t count) override
    {
        char text[256];
        // The argument count picks the format. Two arguments are printed as a string and a number,
        // so "15200" with a name and 2 ends in "name 2". Any other count leaves the text empty,
        // and the entry is the code followed by one space.
        KyvFormatToBufferA(text, sizeof(text), count == 2 ? "%s %d" : "", args, count);
        m_Shown.push_back(std::to_string(code) + " " + text);
    }
    // The "text " and "error " prefixes keep these entries apart from coded messages, whose
    // entries begin with a digit.
    void ShowSystemText(const char* text) override { m_Shown.push_back(std::string("text ") + text); }
    void ShowSystemErrorMessage(const SystemErrorMessage& message) override
    {
        m_Shown.push_back("error " + std::to_string(message.nMessageId));
    }
    std::vector<std::string> m_Shown;
};

// One item in the tables.
class ItemTables : public CDataTemplate {
public:
    ItemTables()
    {
        // Zeroing first gives every field not set below a known value. The name is then filled to
        // its last byte, so it has no terminator and a reader has to stop at the field's size.
        std::memset(&m_Item, 0, sizeof(m_Item));
        m_Item.nTemplateId = 501;
        std::memset(m_Item.szName, 'J', sizeof(m_Item.szName)); // a name that fills its field
    }
    // Only 501 is found. Any other id, such as the 777 used below, stands for an item missing from
    // the loaded tables.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id == 501 ? &m_Item : nullptr; }
    ItemTemplate m_Item;
};

class MiscNoticesTest : public CharacterSpecTest {
protected:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        SetSystemMessageSink(&m_Messenger);
    }
    void TearDown() override
    {
        // Both globals may point at objects that belong to one test: the messenger is a fixture
        // member and the item tables are a local of the test body. Resetting them here keeps the
        // pointers from reaching the next test.
        SetSystemMessageSink(nullptr);
        g_pDataTemplate = nullptr;
        CharacterSpecTest::TearDown();
    }
    // A received message whose payload is exactly these bytes.
    void ReceiveBytes(uint16_t messageId, const std::vector<uint8_t>& payload)
    {
        // The payload bypasses the codec, so a test can send a count that disagrees with the list
        // behind it. The buffer is not freed here; it is handed to Deliver.
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + payload.size() + 16), messageId, 0);
        buffer->AppendBytes(payload.data(), int32_t(payload.size()));
        // The size field is written by hand once the payload is appended, because the full length
        // is known only then.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        // Rewinding and then skipping the header leaves the read position on the first payload
        // byte, where the handler starts reading.
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        Deliver(buffer);
    }
    RecordingMessenger m_Messenger;
};

TEST_F(MiscNoticesTest, WindowsOpenByTheirSingleFlagBit)
{
    // Three flags have an event of their own, which carries 1 for state 1 and 0 for states 0 and
    // 2. Everything else takes the general event with flag and state unchanged: single bits
    // without their own event (1 and 1 << 30), no bit at all, and 6, which has two bits set
    // although one of them is the storage bit 4.
    const struct {
        uint64_t flag;
        uint8_t state;
        uint32_t event;
        std::vector<uint64_t> payload; // 32-bit values, or for 202 the flag and the state
    } cases[] = {
        {4, 2, INLMSG_GS2C_GUI_STORAGE_CONTROL, {0}},
        {4, 1, INLMSG_GS2C_GUI_STORAGE_CONTROL, {1}},
        {1u << 29, 1, INLMSG_STONEMERGE_SHOW, {1}},
        {1u << 23, 0, INLMSG_MAIL_SHOW, {0}},
        {6, 2, INLMSG_SHOW_GUI, {6, 2}},
        {1, 1, INLMSG_SHOW_GUI, {1, 1}},
        {1u << 30, 1, INLMSG_SHOW_GUI, {1u << 30, 1}},
        {0, 1, INLMSG_SHOW_GUI, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        ClearNotices();
        // The message holds the state before the flag, the reverse of the order in the general
        // notice checked below.
        Receive(GUIServerControlMessage::kId, 0, c.state, c.flag);
        ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{c.event});
        auto payload = Notices()[0].Payload();
        if (c.event == INLMSG_SHOW_GUI) {
            EXPECT_EQ(payload.Bits(64), c.payload[0]);
            EXPECT_EQ(payload.Bits(8), c.payload[1]);
        } else {
            EXPECT_EQ(payload.U32(), c.payload[0]);
        }
        // Reaching the end shows that the notice carries nothing beyond the values just read.
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(MiscNoticesTest, GlobalVariablesKeepTheLastValuePerKey)
{
    // Key 3 comes twice in one list. The entries are applied in order, so 30 replaces 10, and each
    // entry raises its own notice: three notices for two keys.
    Receive(GlobalVarListNotify::kId, 0,
            std::vector<GlobalVarEntry>{{3, 10}, {4, 20}, {3, 30}});
    uint32_t value = 0;
    EXPECT_TRUE(g_pMiscSpec->GetGlobalVar(3, value));
    EXPECT_EQ(value, 30u);
    EXPECT_TRUE(g_pMiscSpec->GetGlobalVar(4, value));
    EXPECT_EQ(value, 20u);
    ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>(3, INLMSG_NOTIFY_GLOBAL_VAL_LIST));
    // The third notice belongs to the second entry for key 3. It holds the key in 8 bits and then
    // the value in 32 bits.
    auto last = Notices()[2].Payload();
    EXPECT_EQ(last.Bits(8), 3u);
    EXPECT_EQ(last.U32(), 30u);
}

TEST_F(MiscNoticesTest, ItemOperationsShowTheirSystemMessage)
{
    ItemTables tables;
    // The fields are the operation, the item id, the amount and one further value. The same
    // message is sent again once the tables are set, so the tables are the only difference between
    // silence and a shown text.
    Receive(ItemOperateNotify::kId, 0, uint16_t(198), uint32_t(501), uint32_t(3), uint32_t(0));
    EXPECT_TRUE(m_Messenger.m_Shown.empty()) << "no tables loaded";
    g_pDataTemplate = &tables;
    Receive(ItemOperateNotify::kId, 0, uint16_t(198), uint32_t(501), uint32_t(3), uint32_t(0));
    Receive(ItemOperateNotify::kId, 0, uint16_t(199), uint32_t(501), uint32_t(3), uint32_t(1));
    Receive(ItemOperateNotify::kId, 0, uint16_t(5), uint32_t(777), uint32_t(3), uint32_t(1));
    // Only the first of the three messages shows a text. The name must come back as exactly 64
    // letters, which fails if the copy runs past the unterminated field or cuts it short.
    EXPECT_EQ(m_Messenger.m_Shown, std::vector<std::string>{"15398 " + std::string(64, 'J') + " 3"});
    EXPECT_TRUE(Notices().empty());

    // Operation 0 does two things: it raises the gain notice with item id and amount, and it shows
    // message 15200. The operations before it raised no notice.
    Receive(ItemOperateNotify::kId, 0, uint16_t(0), uint32_t(501), uint32_t(2), uint32_t(1));
    ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_GAIN_ITEM});
    auto gain = Notices()[0].Payload();
    EXPECT_EQ(gain.U32(), 501u);
    EXPECT_EQ(gain.U32(), 2u);
    EXPECT_EQ(m_Messenger.m_Shown.back(), "15200 " + std::string(64, 'J') + " 2");
}

TEST_F(MiscNoticesTest, CoolDownsAsManyAsTheCountSays)
{
    // Spell cool-downs of 1000 ms left.
    const std::vector<CoolInfoEntry> three = {{11, {0, 1000, 1000}}, {12, {0, 1000, 1000}}, {13, {0, 1000, 1000}}};
    // Received 250 ms ago by the local clock.
    CPacketBuffer* spells = MakeMessage(CoolInfoNotify::kId, 0, uint8_t(0), uint32_t(2), three);
    // The header's time stamp is set back by 250 ms, and the spec takes that travel time off the
    // cool-down: 1000 - 250 leaves 750.
    StoreLE64(spells->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs() - 250);
    Deliver(spells);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(11), 750u);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(12), 750u);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(13), 0u) << "never past the count";
    // Kind 1 goes to the items instead of the spells. The count of 9 exceeds the list of three, so
    // the end of the list stops the loop.
    Receive(CoolInfoNotify::kId, 0, uint8_t(1), uint32_t(9), three);
    EXPECT_EQ(m_Items.m_Cooldowns, (std::vector<uint32_t>{11, 12, 13})) << "never past the list";
    // Kind 2 is neither spells nor items. Its count matches the list, yet spell 13 stays without a
    // cool-down and the items still have three entries.
    Receive(CoolInfoNotify::kId, 0, uint8_t(2), uint32_t(3), three);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(13), 0u);
    EXPECT_EQ(m_Items.m_Cooldowns.size(), 3u);
}

TEST_F(MiscNoticesTest, RewardSpritesThenOneNotice)
{
    // The count of 2 leaves out the third id, 9. The id 0 is passed on like any other, and the
    // whole message raises a single notice.
    Receive(RewardItemSpriteNotify::kId, 0, uint32_t(2), std::vector<uint32_t>{7, 0, 9});
    EXPECT_EQ(m_Items.m_Sprites, (std::vector<uint32_t>{7, 0}));
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_REWARD_WOED_SPRITE});
}

// The 32-bit count before each list is a signed number: at or below 0 it
// takes no entry, whatever the list holds.
TEST_F(MiscNoticesTest, ACountThatIsNegativeAsASignedNumberTakesNoEntry)
{
    // The count is given as its four bytes in little-endian order, as it lies in the message. The
    // list behind it has two entries in every case, so at most two can be taken.
    const struct {
        uint8_t count[4];
        size_t taken;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0}, // -1
        {{0x00, 0x00, 0x00, 0x80}, 0}, // the signed minimum
        {{0x00, 0x00, 0x00, 0x00}, 0},
        {{0x01, 0x00, 0x00, 0x00}, 1},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 2}, // the signed maximum: never past the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<uint8_t>(c.count, c.count + 4)));
        // The recorded items add up over the cases, so they are emptied before each one.
        m_Items.m_Cooldowns.clear();
        m_Items.m_Sprites.clear();
        ClearNotices();
        // Item cool-downs (kind 1): the count, then two entries {u32 item,
        // three u64 times}.
        std::vector<uint8_t> cool = {0x01, c.count[0], c.count[1], c.count[2], c.count[3], 0x02, 0x00};
        // Each entry takes 28 bytes: a four-byte id (11, then 12) and 24 zero bytes for the three
        // times. The bytes 0x02, 0x00 put in front are the list's own 16-bit length, which stays 2
        // whatever the count says.
        for (uint8_t item : {0x0B, 0x0C}) {
            cool.insert(cool.end(), {item, 0x00, 0x00, 0x00});
            cool.insert(cool.end(), 24, 0x00);
        }
        // Cool-downs raise no notice, so the one event checked at the end of the case belongs to
        // the reward message.
        ReceiveBytes(CoolInfoNotify::kId, cool);
        const std::vector<uint32_t> items = {11, 12};
        // The expected ids are the first "taken" ones of the list: none for -1, {11} for 1 and
        // {11, 12} for the signed maximum.
        EXPECT_EQ(m_Items.m_Cooldowns, std::vector<uint32_t>(items.begin(), items.begin() + long(c.taken)));
        // Reward marks: the count, then the ids 7 and 9.
        ReceiveBytes(RewardItemSpriteNotify::kId,
                     {c.count[0], c.count[1], c.count[2], c.count[3], 0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09, 0x00,
                      0x00, 0x00});
        const std::vector<uint32_t> marks = {7, 9};
        EXPECT_EQ(m_Items.m_Sprites, std::vector<uint32_t>(marks.begin(), marks.begin() + long(c.taken)));
        // The notice comes whatever the count.
        EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_REWARD_WOED_SPRITE});
    }
}

TEST_F(MiscNoticesTest, LatencyRecordsPrintAtMostTwenty)
{
    std::vector<LatencyEntry> records(25);
    // Each time is 2^32 + i, and the expected lines show only i, so just the low 32 bits are
    // printed. The "%s" in the description has to appear unchanged, which shows that the text is
    // not used as a format.
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = {"hop%s" + std::to_string(i), 0x100000000ull + i};
    // The records follow the 32-bit count one by one.
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE, SystemLatencyRecord::kId, 0);
    // The message starts with two plain values and the 32-bit count. No 16-bit list length
    // follows, so the records are written one at a time instead of as a vector.
    Codec::PutFields(*buffer, uint32_t(7), uint32_t(1), uint32_t(25));
    for (const LatencyEntry& record : records)
        Codec::PutFields(*buffer, record.strDesc, record.nTime);
    StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    // Lines printed earlier would spoil the exact count of 20 below.
    m_Engine.ClearConsoleLines();
    Deliver(buffer);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "Dec = hop%s0\tTime = 0");
    EXPECT_EQ(lines[19], "Dec = hop%s19\tTime = 19");
}

TEST_F(MiscNoticesTest, ClientParameters)
{
    // Parameter 0 is given in milliseconds and kept in seconds: 250 becomes 0.25.
    Receive(ClientParamModify::kId, 0, uint8_t(0), uint32_t(250));
    EXPECT_FLOAT_EQ(g_pMovementSpec->GetCheckInterval(), 0.25f);
    // These parameters are passed on unchanged as the single 32-bit value of their own notice.
    const struct {
        uint8_t param;
        uint32_t event;
    } notices[] = {{2, INLMSG_NTFY_EXP_RECOUP_OPEN_STATE},
                   {3, INLMSG_NTFY_SVR_MAX_LEVEL},
                   {4, INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL}};
    for (const auto& n : notices) {
        ClearNotices();
        Receive(ClientParamModify::kId, 0, n.param, uint32_t(60));
        ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{n.event});
        EXPECT_EQ(Notices()[0].Payload().U32(), 60u);
    }
    char value[8] = {};
    Receive(ClientParamModify::kId, 0, uint8_t(5), uint32_t(1));
    // GetEnvironmentVariableA returns 0 for a variable that does not exist, so this check shows
    // that parameter 5 created it.
    ASSERT_GT(GetEnvironmentVariableA("env_up_enable", value, sizeof(value)), 0u);
    EXPECT_STREQ(value, "true");
    Receive(ClientParamModify::kId, 0, uint8_t(5), uint32_t(0));
    GetEnvironmentVariableA("env_up_enable", value, sizeof(value));
    EXPECT_STREQ(value, "false");
    // A null value removes the variable. The environment belongs to the whole process, so the
    // setting would otherwise carry over into later tests.
    SetEnvironmentVariableA("env_up_enable", nullptr);
    ClearNotices();
    // Parameters 1 and 6 raise no notice.
    Receive(ClientParamModify::kId, 0, uint8_t(1), uint32_t(1));
    Receive(ClientParamModify::kId, 0, uint8_t(6), uint32_t(1));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(MiscNoticesTest, TheSpousePositionComesOnlyForTheSpouse)
{
    Objects().SetPlayer(nullptr, kPlayerId);
    Objects().PlayerData().nSpouseId = 77;
    // The coordinates travel as the bit patterns of floats, so 0x40000000 is the 2.0 expected for
    // y.
    const IntQuad where = {5001005, 0x3F800000, 0x40000000, 0x40400000}; // 1, 2, 3
    Receive(SyncSpousePos::kId, 0, uint64_t(78), where);
    // The low 32 bits of this id equal the spouse's 77, but bit 32 is set. It has to be ignored,
    // so the comparison must cover all 64 bits.
    Receive(SyncSpousePos::kId, 0, uint64_t(77) | (uint64_t(1) << 32), where);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(g_pMiscSpec->GetSpousePosition()->nMapKey, 0u);
    Receive(SyncSpousePos::kId, 0, uint64_t(77), where);
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_SYNC_SPOUSE_POS});
    const SpousePosition* spouse = g_pMiscSpec->GetSpousePosition();
    EXPECT_EQ(spouse->nMapKey, 5001005u);
    EXPECT_EQ(spouse->y, 2.0f);
}

TEST_F(MiscNoticesTest, PlainNotices)
{
    // Each case holds its own receive call, because the messages differ in shape while the checks
    // on the resulting notice are the same.
    const struct {
        const char* name;
        std::function<void(MiscNoticesTest&)> receive;
        uint32_t event;
        std::vector<uint32_t> payload; // 32-bit values
    } cases[] = {
        {"death drop", [](MiscNoticesTest& t) { t.Deliver(MakeMessage(1395, 0)); }, INLMSG_NOTIFY_DEATH_DROP_ITEM, {}},
        {"fast ride", [](MiscNoticesTest& t) { t.Receive(NotifyEquipRidePet::kId, 0, uint32_t(4)); },
         INLMSG_NOTIFY_FAST_RIDE, {4}},
        {"dead state", [](MiscNoticesTest& t) { t.Receive(RebirthInfoPacket::kId, 0, uint32_t(2)); },
         INLMSG_S2C_DEAD_STATE, {2}},
        {"offline experience",
         [](MiscNoticesTest& t) { t.Receive(NotifyOfflineExp::kId, 0, uint32_t(1), uint32_t(2), uint32_t(3)); },
         INLMSG_EXP_RECOUP, {1, 2, 3}},
        {"offline experience result", [](MiscNoticesTest& t) { t.Receive(ResponseOfflineExp::kId, 0, uint32_t(9)); },
         INLMSG_REQ_EXP_RESULT, {9}},
        {"consume card open",
         [](MiscNoticesTest& t) { t.Receive(ConsumeCardOpenNotify::kId, 0, uint32_t(5), uint32_t(0)); },
         INLMSG_CONSUME_CARD_OPEN_NOTIFY, {}},
        {"rebirth time",
         [](MiscNoticesTest& t) {
             // The 64-bit value arrives as its low half, 1, and its high half, 5. The 7 is
             // followed by a zero word before the 8, which makes five 32-bit values in all.
             t.Receive(RebirthTimePacket::kId, 0, uint64_t(0x500000001ull), uint32_t(7), uint32_t(8));
         },
         INLMSG_S2C_REBIRTH_TIME, {1, 5, 7, 0, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearNotices();
        c.receive(*this);
        ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{c.event});
        auto payload = Notices()[0].Payload();
        for (uint32_t value : c.payload)
            EXPECT_EQ(payload.U32(), value);
        EXPECT_TRUE(payload.AtEnd());
    }
    ClearNotices();
    // With 1 instead of 0 as its second value, the consume card message raises nothing. The
    // rebirth confirmation raises no notice either.
    Receive(ConsumeCardOpenNotify::kId, 0, uint32_t(5), uint32_t(1));
    Receive(RebirthConfirm::kId, 0, uint64_t(1), uint32_t(2));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(MiscNoticesTest, PlayersCloseByAndSettings)
{
    // Each pair becomes one 64-bit id with the first number in the low half and the second in the
    // high half, so {6, 1} turns into 0x100000006. The number of players comes first.
    Receive(NearPlayerList::kId, 0, std::vector<IdValuePair>{{5, 0}, {6, 1}});
    ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NTFY_CLOSE_PLAYER});
    auto near = Notices()[0].Payload();
    EXPECT_EQ(near.U32(), 2u);
    EXPECT_EQ(near.Bits(64), 5u);
    EXPECT_EQ(near.Bits(64), 0x100000006ull);

    ClearNotices();
    CharSettingEntry battle;
    battle.nValue = kPlayerId;
    battle.byValue = 1;
    std::strcpy(battle.szText, "QUJD");
    Receive(CharSettingNotify::kId, 0, std::vector<CharSettingEntry>{battle});
    ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NTFY_CHAR_SETTING});
    auto setting = Notices()[0].Payload();
    EXPECT_EQ(setting.U32(), 1u);
    // The length counts the terminator: four letters and the closing zero make 5.
    EXPECT_EQ(setting.U32(), 5u);
    std::string text;
    // The text follows as single bytes, and the loop consumes the closing zero as well.
    for (uint64_t c = setting.Bits(8); c != 0; c = setting.Bits(8))
        text.push_back(char(c));
    EXPECT_EQ(text, "QUJD");
}

TEST_F(MiscNoticesTest, ServerErrorsGoToTheMessenger)
{
    // A short notice shows nothing.
    Receive(SystemErrorMessage::kId, 0, uint64_t(0), uint32_t(1234));
    EXPECT_TRUE(m_Messenger.m_Shown.empty());
    // Only this full form, with its numbers, floats and three strings, reaches the messenger.
    Receive(SystemErrorMessage::kId, 0, uint64_t(0), uint32_t(1234), uint32_t(0), uint32_t(1), uint32_t(2),
            uint32_t(3), 0.5f, 1.5f, 2.5f, std::string("a"), std::string("b"), std::string("c"));
    EXPECT_EQ(m_Messenger.m_Shown, std::vector<std::string>{"error 1234"});
}

} // namespace
