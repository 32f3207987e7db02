// The misc spec: the client's requests, the click statistics and their
// timer, the move direction and what a reset keeps.
#include "CharacterSpecTestSupport.h"

#include "../net/CatalogueTestSupport.h"
#include "AnimationKeys.h"
#include "Component.h"
#include "MiscSpec.h"
#include "SpellMessages.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// Each test sends a client request through the spec and compares what then leaves for the game
// server. The helpers here cover what several tests share: moving the clock, counting a click, and
// building both sides of the settings request.
class MiscSpecTest : public CharacterSpecTest {
protected:
    // Ticks the server shell's timer list after the clock moved on.
    void Tick(uint32_t ms)
    {
        // The clock has to move before the list updates. There is one update per call however
        // large the jump, so a test that wants two separate firings calls Tick twice.
        KyvClockAdvance(ms);
        CTimerList::GetInstance()->Update();
    }
    int Click(const std::string& name)
    {
        // The size goes first and counts the terminating zero, so "BtnBag" is announced as 7.
        return Request(INLMSG_SEND_UICLICK_STAT, [&](IMessageWriter& w) {
            w.WriteBits(uint32_t(name.size() + 1), 32);
            w.WriteString(name.c_str());
        });
    }
    // One setting block of request 753: absent, or its buffer size and text.
    static void Block(IMessageWriter& w, const char* text)
    {
        // The presence bit stands alone when there is no text, so the next block's bit follows
        // directly. "recover" gives a 1 bit, the size 8 and then the text.
        w.WriteBits(text ? 1 : 0, 1);
        if (text) {
            w.WriteBits(uint32_t(strlen(text) + 1), 32);
            w.WriteString(text);
        }
    }
    static Bytes Setting(uint32_t charId, uint8_t kind, const std::string& text)
    {
        // The text field has a fixed width, so a record is equally long whatever the text; the
        // cases below copy 263 bytes of it each time.
        return Builder().u32(charId).u8(kind).chars(256, text);
    }
};

TEST_F(MiscSpecTest, RequestsGoToTheGameServer)
{
    // Field order and widths may differ between request and message. The rebirth value arrives in
    // 8 bits and leaves as a u32 behind a zero u64, while the GM command gains a zero u32 in front
    // and an empty string behind.
    const struct Case {
        const char* name;
        uint32_t event;
        std::function<void(IMessageWriter&)> fields;
        uint16_t messageId;
        Bytes payload;
    } cases[] = {
        {"rebirth", INLMSG_C2D_REQUEST_REBIRTH, [](IMessageWriter& w) { w.WriteBits(3, 8); }, 152,
         Builder().u64(0).u32(3)},
        {"window control", INLMSG_C2D_REQUEST_GUICONTROL,
         [](IMessageWriter& w) {
             // The request has the 64-bit value first and the byte second; the message carries
             // them the other way round.
             w.WriteBits64(0x0000000100000004ull, 64);
             w.WriteBits(1, 8);
         },
         75, Builder().u8(1).u64(0x0000000100000004ull)},
        {"GM command", INLMSG_CHAT_GMCOMMAND, [](IMessageWriter& w) { w.WriteString("level 80"); }, 88,
         Builder().u32(0).str("level 80").str("")},
        {"guild base", INLMSG_ENTER_GUILD_BASE_REQ, [](IMessageWriter& w) { w.WriteBits(9, 32); }, 229,
         Builder().u32(9)},
        {"noble privilege", INLMSG_NOBLE_PRIVILEGE_USE, [](IMessageWriter& w) { w.WriteBits(2, 32); }, 233,
         Builder().u32(2)},
        {"offline experience", INLMSG_REQ_EXP_RECOUP, nullptr, 243, Bytes()},
        {"players close by", INLMSG_REQ_CLOSE_PLAYER, [](IMessageWriter& w) { w.WriteBits(5, 32); }, 248,
         Builder().u32(5)},
        {"rank reward", INLMSG_REQ_RANK_REWARD,
         [](IMessageWriter& w) {
             w.WriteBits(1, 32);
             w.WriteBits(2, 32);
         },
         250, Builder().u32(1).u32(2)},
        {"character operation, low byte", INLMSG_CHAR_OP_REQ,
         [](IMessageWriter& w) {
             // The first field is 32 bits wide in the request but one byte in the message. 0x1234
             // does not fit a byte, so the cut to 0x34 shows.
             w.WriteBits(0x1234, 32);
             w.WriteBits(5, 32);
             w.WriteBits(6, 32);
         },
         252, Builder().u8(0x34).u32(5).u32(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.event, c.fields), 1);
        // The whole list is compared, so an extra message fails as well as a wrong one. The rows
        // rely on taking the payloads to empty the record.
        EXPECT_EQ(TakePayloads(), (Payloads{{c.messageId, c.payload}}));
    }
    // An event the spec does not handle answers 0. The map request after it answers 1 although it
    // sends nothing, so the result means handled, not sent.
    EXPECT_EQ(Request(INLMSG_NULL), 0);
    // A map the tables do not hold loads no path data and sends nothing.
    EXPECT_EQ(Request(INLMSG_AUTOPATH_MAP, [](IMessageWriter& w) { w.WriteBits(12, 32); }), 1);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(MiscSpecTest, CharacterSettingsGoKindOneFirstAndAreCut)
{
    // There is a player id but no player object: the settings need just the id.
    Objects().SetPlayer(nullptr, kPlayerId);
    const std::string longText(300, 'x');
    // 256 bytes whose last character (bytes 254-255) would be split at 255.
    const std::string splitText = std::string(254, 'y') + "\xD6\xD0";
    // The first block becomes kind 1 and the second kind 0, behind a u16 count of the blocks
    // present; with neither, a count of 0 is still sent. 300 characters are cut to 255. The split
    // text is cut to 254, because its byte at index 254 would be left as half a character.
    const struct Case {
        const char* name;
        const char* first;
        const char* second;
        Bytes payload;
    } cases[] = {
        {"second only", nullptr, "recover", Builder().u16(1).raw(Setting(kPlayerId, 0, "recover").data(), 263)},
        {"both", "battle", "recover",
         Builder()
             .u16(2)
             .raw(Setting(kPlayerId, 1, "battle").data(), 263)
             .raw(Setting(kPlayerId, 0, "recover").data(), 263)},
        {"a long text", longText.c_str(), nullptr,
         Builder().u16(1).raw(Setting(kPlayerId, 1, longText.substr(0, 255)).data(), 263)},
        {"a character across the cut", splitText.c_str(), nullptr,
         Builder().u16(1).raw(Setting(kPlayerId, 1, splitText.substr(0, 254)).data(), 263)},
        {"none", nullptr, nullptr, Builder().u16(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(INLMSG_SAVE_CHAR_SETTING,
                          [&](IMessageWriter& w) {
                              Block(w, c.first);
                              Block(w, c.second);
                          }),
                  1);
        EXPECT_EQ(TakePayloads(), (Payloads{{249, c.payload}}));
    }
}

TEST_F(MiscSpecTest, ClicksAreCountedByNameInOrderOfTheirFirstClick)
{
    // These clicks come before the start request: counting does not depend on the timer running.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Click("BtnBag"), 1);
    EXPECT_EQ(Click("BtnMap"), 1);
    EXPECT_EQ(Request(INLMSG_START_UICLICK_STAT), 1);
    // One millisecond past the 60000 period, so the result does not hang on whether the exact
    // boundary counts.
    Tick(60001);
    EXPECT_EQ(TakePayloads(),
              (Payloads{{ControlClickStat::kId, Builder().u16(2).str("BtnBag").u32(3).str("BtnMap").u32(1)}}));
    // A name is taken as long as the client's buffer allows.
    Request(INLMSG_SEND_UICLICK_STAT, [](IMessageWriter& w) {
        // A size of 4 leaves room for three characters and the end, so "BtnSkill" is counted as
        // "Btn".
        w.WriteBits(4, 32);
        w.WriteString("BtnSkill");
    });
    Tick(60000);
    // "BtnBag" and "BtnMap" are gone: sending the list also empties it.
    EXPECT_EQ(TakePayloads(), (Payloads{{ControlClickStat::kId, Builder().u16(1).str("Btn").u32(1)}}));
}

TEST_F(MiscSpecTest, TheStatisticsTimerRunsOnlyOnceStarted)
{
    Click("BtnBag");
    // Three default periods pass with a click waiting, and the click is still there for the first
    // send after the start request.
    Tick(180000);
    EXPECT_TRUE(TakeSent().empty()) << "never before the start request";

    Request(INLMSG_START_UICLICK_STAT);
    // 59999 and then 2 more milliseconds close in on the default period from both sides.
    Tick(59999);
    EXPECT_TRUE(TakeSent().empty());
    Tick(2);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{ControlClickStat::kId}));
    Tick(60000);
    EXPECT_TRUE(TakeSent().empty()) << "an empty list sends nothing";

    // The period is given in seconds and applies to the timer already running, without a new start
    // request: 5 means the next list goes after 5001 ms.
    g_pMiscSpec->SetStatPeriod(5);
    Click("BtnBag");
    Tick(5001);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{ControlClickStat::kId}));
    Click("BtnBag");
    Tick(5000);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{ControlClickStat::kId}));

    // A reset stops the timer.
    g_pMiscSpec->Reset();
    // A click after the reset gives the timer something to send, so the silence over twelve
    // five-second periods comes from the stopped timer and not from an empty list.
    Click("BtnBag");
    Tick(60000);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(MiscSpecTest, ClicksWaitWhileTheGameConnectionIsClosed)
{
    Request(INLMSG_START_UICLICK_STAT);
    Click("BtnBag");
    m_pDispatcher->DisconnectGame();
    // Closing the connection itself puts something in the sent record, which has to be dropped
    // before the check below.
    TakeSent();
    Tick(60001);
    EXPECT_TRUE(TakeSent().empty());
    OpenGame();
    Click("BtnBag");
    // The period that ended while the connection was closed kept its count, so the click before it
    // and the one after it arrive together as 2.
    Tick(60000);
    EXPECT_EQ(TakePayloads(), (Payloads{{ControlClickStat::kId, Builder().u16(1).str("BtnBag").u32(2)}}));
}

TEST_F(MiscSpecTest, TheMoveDirectionIsKeptHorizontalAndOfLengthOne)
{
    // The height is dropped before the length is taken: {3, 7, 4} has the horizontal length 5 and
    // becomes {0.6, 0, 0.8}. A horizontal length of zero is stored as zeros, with no division.
    const struct {
        LTVector given, stored;
    } cases[] = {
        {{3, 7, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 5, 0}, {0, 0, 0}}, // straight up has no horizontal direction
        {{-2, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        g_pMiscSpec->SetMoveDirection(c.given);
        const LTVector* stored = g_pMiscSpec->GetMoveDirection();
        EXPECT_FLOAT_EQ(stored->x, c.stored.x);
        EXPECT_FLOAT_EQ(stored->y, c.stored.y);
        EXPECT_FLOAT_EQ(stored->z, c.stored.z);
    }
    g_pMiscSpec->SetMoveMode(3);
    EXPECT_EQ(g_pMiscSpec->GetMoveMode(), 3u);
}

TEST_F(MiscSpecTest, AResetKeepsTheTargetAndTheSettings)
{
    FakeObject model(kObjectKindActiveModel);
    Objects().m_Objects[0x7F00000000000001ull] = &model;
    // The id must belong to a known object, hence the fake model. The check after the reset means
    // nothing unless the selection worked.
    ASSERT_EQ(g_pMiscSpec->SelectTarget(0x7F00000000000001ull), 1);
    g_pMiscSpec->SetPlayerDisplayMode(2);
    g_pMiscSpec->Reset();
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), 0x7F00000000000001ull);
    EXPECT_EQ(g_pMiscSpec->GetDisplayModeBits(3), 2u);
    // A failed lookup must leave the caller's variable alone; 99 would show a write.
    uint32_t value = 99;
    EXPECT_FALSE(g_pMiscSpec->GetGlobalVar(3, value));
    EXPECT_EQ(value, 99u);
}

TEST_F(MiscSpecTest, PlayerOperationsNeedAPlayer)
{
    EXPECT_EQ(g_pMiscSpec->CancelPlayerCast(2), 0);
    EXPECT_TRUE(g_pMiscSpec->GetPlayerPath().empty());
    FakePlayer player;
    player.m_MoveState.m_Path = {{1, 2, 3}, {4, 5, 6}};
    Objects().SetPlayer(&player, kPlayerId);
    // With a player the call hands back a result other than 0, and the argument reaches the player
    // unchanged.
    EXPECT_EQ(g_pMiscSpec->CancelPlayerCast(2), 7);
    EXPECT_EQ(player.m_Cancels, std::vector<int32_t>{2});
    EXPECT_EQ(g_pMiscSpec->GetPlayerPath().size(), 2u);
}

TEST_F(MiscSpecTest, AnAnimationPlaysOnceThenTheStandKey)
{
    g_pMiscSpec->PlayAnimation("wave");
    EXPECT_TRUE(Sent(EMessageRoute::ToObject).empty()) << "no player, nothing played";
    FakePlayer player;
    // The message is addressed to the player's object handle, so the fake needs a real one from
    // the test engine.
    player.m_hHandle = m_Engine.CreateTestObject("player");
    Objects().SetPlayer(&player, kPlayerId);
    g_pMiscSpec->PlayAnimation("wave");
    const auto sent = Sent(EMessageRoute::ToObject);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_hTarget, player.m_hHandle);
    // {111, 2 keys, {8, no name, "wave", value}, the stand key}.
    EXPECT_EQ(sent[0].m_SizeBits, 64u + 2 * 128);
    EXPECT_EQ(sent[0].GetGroup(), 111u);
    EXPECT_EQ(sent[0].GetEventId(), 2u);
    Notice::Reader keys{sent[0]};
    EXPECT_EQ(keys.U32(), 8u);
    EXPECT_EQ(keys.U32(), 0u);
    EXPECT_EQ(keys.U32(), InternAnimationName("wave"));
    // The value is not checked, but it must be read so that the next read starts at the stand key.
    keys.U32();
    EXPECT_EQ(keys.U32(), 21u);
    // The stand key has its name in the second word, where the "wave" key holds 0 and puts its
    // name third. Names travel as interned ids.
    EXPECT_EQ(keys.U32(), InternAnimationName("stand"));
}

TEST_F(MiscSpecTest, TransformComponentsAreNotDrawnAsCharacters)
{
    struct Component : TComponentBase {
        explicit Component(uint32_t type) : m_Type(type) {}
        uint32_t GetComponentType() override { return m_Type; }
        int32_t Build() override { return 0; }
        void Refresh() override {}
        uint32_t m_Type;
    };
    struct Composed : FakePlayer {
        IComponent* GetComponent() override { return m_pComponent; }
        IComponent* m_pComponent = nullptr;
    };
    Composed player;
    Objects().SetPlayer(&player, kPlayerId);
    EXPECT_TRUE(g_pMiscSpec->IsNonNpcObject(kPlayerId)) << "no component";
    // Types 4 and 5 make the answer false and 6 leaves it true. Without a component, or without an
    // object, it is true as well.
    for (uint32_t type : {4u, 5u, 6u}) {
        Component component(type);
        player.m_pComponent = &component;
        EXPECT_EQ(g_pMiscSpec->IsNonNpcObject(kPlayerId), type == 6) << type;
    }
    EXPECT_TRUE(g_pMiscSpec->IsNonNpcObject(99)) << "no object";
}

} // namespace
