// The action spec: emotion requests, the server's emotion reports and the
// key lists they play.
#include "FightSpecTestSupport.h"
#include "SpecTestSupport.h"

#include <cstring>

#include "ActionSpec.h"
#include "AnimationKeys.h"
#include "GuideEmotionMessages.h"
#include "KyvEngine.h"

#include <cmath>
#include "SpecPointers.h"

namespace {

// Feeds emotion requests and server messages into the action spec and compares what comes out:
// payloads sent to the server, message codes shown, turns of the player and key lists recorded by
// the engine. Each test sets up its emotion templates through SetActs, triggers one path and reads
// the keys back with Played. Requests and reports share the remembered emotion target. SetUp must
// run first, because Played expects every recorded object message to be aimed at the handle
// created there.
class ActionSpecTest : public FightSpecTest {
protected:
    void SetUp() override
    {
        FightSpecTest::SetUp();
        m_Player.m_hHandle = m_Engine.CreateTestObject("player");
    }
    // The key lists played on the player's engine object: per message the
    // keys as (mode, first name, second name, value).
    struct Key {
        uint32_t mode;
        uint32_t first;
        uint32_t second;
        int32_t value;
        bool operator==(const Key&) const = default;
    };
    // Decodes the engine's recorded messages without clearing them, so lists add up over a test. A
    // message holds the word 111 at bit 0, the key count at bit 32 and keys of four 32-bit words
    // from bit 64; two keys therefore take 64 + 2 * 128 = 320 bits.
    std::vector<std::vector<Key>> Played()
    {
        std::vector<std::vector<Key>> out;
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToObject)) {
            EXPECT_EQ(message.m_hTarget, m_Player.m_hHandle);
            EXPECT_EQ(RecordedU32(message, 0), 111u);
            const uint32_t count = RecordedU32(message, 32);
            EXPECT_EQ(message.m_SizeBits, 64 + count * 128);
            std::vector<Key> keys;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t at = 64 + i * 128;
                keys.push_back({RecordedU32(message, at), RecordedU32(message, at + 32),
                                RecordedU32(message, at + 64), int32_t(RecordedU32(message, at + 96))});
            }
            out.push_back(keys);
        }
        return out;
    }
    // Taken from the animation table rather than written out, so the expected closing key follows
    // the table's data.
    Key Stand() const
    {
        const AnimationKeyRecord* stand = GetStandardAnimKey(3, false);
        return {stand->nMode, stand->nFirstName, stand->nSecondName, stand->nValue};
    }
    // Copies the names without their terminators, so the fields must hold zeros beforehand; a
    // shorter name over a longer one would keep the old tail. An empty name writes nothing.
    void SetActs(uint32_t id, const char* begin, const char* going, const char* end, int32_t flag)
    {
        EmotionTemplate& emotion = m_Tables.Emotion(id);
        std::memcpy(emotion.szBeginAct, begin, std::strlen(begin));
        std::memcpy(emotion.szGoingAct, going, std::strlen(going));
        std::memcpy(emotion.szEndAct, end, std::strlen(end));
        emotion.iFlag = flag;
    }
};

TEST_F(ActionSpecTest, RefusedRequestShowsMessageButKeepsTheTarget)
{
    m_Calls.m_bCanAct = false;
    auto request = [&](uint64_t target, uint32_t emotion, uint32_t flag) {
        // The write order is the request's layout: 64 bits of target, 32 of emotion, one of flag.
        return Request(INLMSG_CAHR_REQUEST_EMOTION, [&](IMessageWriter& w) {
            w.WriteBits64(target);
            w.WriteBits(emotion, 32);
            w.WriteBits(flag, 1);
        });
    };
    // The target has bits set in both halves, so cutting it to 32 bits would show.
    EXPECT_EQ(request(0x1234567800000042ull, 5, 1), 1);
    EXPECT_EQ(m_Messenger.m_Codes, std::vector<uint32_t>{59});
    EXPECT_EQ(g_pActionSpec->m_nEmotionTarget, 0x1234567800000042ull);
    EXPECT_TRUE(TakePayloads().empty());

    m_Calls.m_bCanAct = true;
    EXPECT_EQ(request(0x77, 6, 1), 1);
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, CharRequestActEmotion::kId);
    // Thirteen bytes: eight of target, four of emotion and one for the flag bit, lowest byte
    // first.
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{0x77, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1}));

    // Without a player object nothing is asked, the target is still kept.
    Objects().m_pPlayer = nullptr;
    EXPECT_EQ(request(0x99, 6, 0), 1);
    EXPECT_EQ(g_pActionSpec->m_nEmotionTarget, 0x99u);
    EXPECT_TRUE(TakePayloads().empty());

    // Stopping sends the same message with target, emotion and flag all zero. It ignores the kept
    // target 0x99 and needs no player object, which is still null here.
    EXPECT_EQ(Request(INLMSG_STOP_EMOTION), 1);
    sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, std::vector<uint8_t>(13, 0));
}

TEST_F(ActionSpecTest, ServerCommandAimsAtTheSelection)
{
    TurningPlayer other(kObjectKindOtherPlayer);
    other.SetObjectId(0x55);
    Objects().AddOtherPlayer(other, MakeCharData(0x55));
    ASSERT_EQ(g_pMiscSpec->SelectTarget(0x55), 1);
    // Drops whatever the selection itself sent, so the next take holds the emotion request alone.
    TakePayloads();
    // The command carries only the emotion; the target 0x55 in the reply comes from the selection.
    Receive(CommandCharUseEmotionMessage::kId, 0, uint32_t(9));
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{0x55, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0}));

    SetActs(9, "wave", "", "", 0);
    Receive(CurrentEmotionMessage::kId, 0, uint32_t(9));
    EXPECT_EQ(m_Player.m_Faced, std::vector<CGameObjectBase*>{&other});
    EXPECT_EQ(g_pActionSpec->m_nCurrentEmotion, 9);
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(ActionSpecTest, KeyListsFromTheTemplate)
{
    // Emotion 1 fills all three acts and gives three keys; emotion 2 has only the middle one, and
    // its empty acts add no key.
    SetActs(1, "bow", "bowing", "unknown", 0);
    SetActs(2, "", "dance", "", 1);
    const uint32_t bow = InternAnimationName("bow");
    const uint32_t bowing = InternAnimationName("bowing");
    const uint32_t unknown = InternAnimationName("unknown");
    const uint32_t dance = InternAnimationName("dance");
    const struct {
        uint32_t emotion;
        int result;
        std::vector<Key> keys; // empty: nothing played
    } cases[] = {
        // Types 8 and 10 play their second name.
        {1, 1, {{8, 0, bow, 0}, {8, 0, bowing, 0}, {8, 0, unknown, 0}, Stand()}},
        {2, 1, {{10, 0, dance, 0}, Stand()}},
        {3, 0, {}},        // no template
        {0, 1, {Stand()}}, // emotion 0: the stand key alone
    };
    for (const auto& c : cases) {
        // Played returns everything recorded so far, so each case needs an empty record.
        m_Engine.ClearRecordedMessages();
        EXPECT_EQ(g_pActionSpec->PlayEmotion(&m_Player, c.emotion, LTVector()), c.result) << c.emotion;
        const auto played = Played();
        if (c.keys.empty())
            EXPECT_TRUE(played.empty()) << c.emotion;
        else
            EXPECT_EQ(played, std::vector<std::vector<Key>>{c.keys}) << c.emotion;
    }
    EXPECT_EQ(g_pActionSpec->PlayEmotion(nullptr, 1, LTVector()), 0);
}

TEST_F(ActionSpecTest, DeadCharactersGetNoKeys)
{
    SetActs(4, "wave", "", "", 0);
    // Only word 47 of the player's data differs between the two reports: at 2 nothing plays, at 1
    // the same emotion does.
    Objects().PlayerData().SetWordAt(47, 2);
    Receive(CharNotifyActEmotion::kId, 0, uint64_t(kPlayerId), uint32_t(4), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Played().empty());
    Objects().PlayerData().SetWordAt(47, 1);
    Receive(CharNotifyActEmotion::kId, 0, uint64_t(kPlayerId), uint32_t(4), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(ActionSpecTest, PointTurnsOnTheHorizontalPlaneOnly)
{
    SetActs(4, "wave", "", "", 0);
    // Away from the origin on purpose: if (0, 0, 0) counted as a point, it would lie at offset
    // (-10, -10) and turn the player.
    m_Player.m_Position = LTVector(10, 5, 10);
    Receive(CharNotifyActEmotion::kId, 0, uint64_t(kPlayerId), uint32_t(4), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(m_Player.m_Rotations.empty()) << "no point keeps the heading";
    // Straight above: no horizontal offset, the heading stays.
    Receive(CharNotifyActEmotion::kId, 0, uint64_t(kPlayerId), uint32_t(4), 10.0f, 50.0f, 10.0f);
    EXPECT_TRUE(m_Player.m_Rotations.empty());
    // Far above and to the east: a quarter turn about the up axis.
    Receive(CharNotifyActEmotion::kId, 0, uint64_t(kPlayerId), uint32_t(4), 20.0f, 500.0f, 10.0f);
    ASSERT_EQ(m_Player.m_Rotations.size(), 1u);
    const LTRotation& turned = m_Player.m_Rotations[0];
    EXPECT_NEAR(turned.m_Quat[0], 0.0f, 1e-6f);
    // A quarter turn about the up axis has sin(45 degrees) = sqrt(0.5) as its second component.
    // The height difference of 495 must not tilt it, hence the zeros beside it.
    EXPECT_NEAR(turned.m_Quat[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(turned.m_Quat[2], 0.0f, 1e-6f);
    // All three reports played their list, whether or not the player turned.
    EXPECT_EQ(Played().size(), 3u);
    // Another character that is not known plays nothing.
    Receive(CharNotifyActEmotion::kId, 0, uint64_t(0x12345), uint32_t(4), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Played().size(), 3u);
}

} // namespace
