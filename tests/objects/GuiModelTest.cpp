// The models windows show: an NPC's (its key messages, a partner's mood
// effect) and a character's (fashion and transform, the record's changes,
// the throttled rebuild that marks its child models).
#include <cstring>
#include <string>
#include <vector>

#include "AnimationKeys.h"
#include "WorldRecords.h"
#include "Animator.h"
#include "EffectLog.h"
#include "GuiNpc.h"
#include "GuiPlayer.h"
#include "ObjectMgrTestSupport.h"
#include "Player.h"
#include "PlayerWeapon.h"
#include "TransformComponent.h"
#include "iltmessage.h"
#include "SpecObjectCalls.h"

namespace {

// SetUp registers this template, and the NPC records AddGuiNpc builds refer to it. kOwnerId goes
// to the manager as the owner of both kinds of window model, and it is the one owner the partner
// hook answers for.
constexpr uint32_t kNpcTemplate = 7001;
constexpr uint32_t kOwnerId = 501;

// What the partner hook reports. The members are static because the hook is a lambda without
// captures, so a test can steer it only through state that needs no object. They outlive a test,
// which is why SetUp resets them.
struct PartnerSide {
    static inline bool known = false;
    static inline int32_t mood = 0;
    static inline int32_t badState = 0;
};

// Fixture for the window models. SetUp installs the partner hook and fills the tables with one NPC
// template, two mood ranges, three attachments and two items; the tests then create models through
// the manager and compare their components, keys or recorded effects.
class GuiModelTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        PartnerSide::known = false;
        PartnerSide::mood = PartnerSide::badState = 0;
        GuiNpcSpecHooks hooks;
        hooks.pGetPartnerMood = [](uint64_t owner, int32_t& mood, int32_t& badState) {
            // An unknown partner or another owner gives false and leaves both out parameters
            // untouched, so the caller must go by the return value.
            if (!PartnerSide::known || owner != kOwnerId)
                return false;
            mood = PartnerSide::mood;
            badState = PartnerSide::badState;
            return true;
        };
        SetGuiNpcSpecHooks(hooks);
        m_Data.AddNpcTemplate(kNpcTemplate, 91, "Pet");
        // Gives type 1 the range 100 to 199 and type 3 the range 300 to 399. Moods 120 and 150
        // therefore fall in type 1, while 5000 matches no record.
        for (int32_t type : {1, 3}) {
            PartnerMoodTemplate mood{};
            mood.iMoodType = type;
            mood.iMoodRangeMin = type * 100;
            mood.iMoodRangeMax = type * 100 + 99;
            m_Data.m_Moods.push_back(mood);
        }
        // Of the three attachments only 81 gets its model file written here. Attachment 83 keeps
        // naming an absent file, so the tests can see a fashion being refused.
        m_Folder.Write("Fashion.ltb", "model");
        m_Data.AddAttachment(81, "Fashion.ltb");
        m_Data.AddAttachment(83, "Missing.ltb");
        m_Data.AddAttachment(90, "Shape.ltb");
        // Record word 270 holds an item id while ApplyFashion takes an attachment id, and these
        // two entries join them: item 8001 leads to attachment 81, item 8003 to attachment 83.
        m_Data.AddItemTemplate(8001).iAttachId = 81;
        m_Data.AddItemTemplate(8003).iAttachId = 83;
    }
    void TearDown() override
    {
        // Hooks and console variables are shared beyond one test, so both go back to their
        // defaults here. This also covers a test that a failed assertion ended while ShowFashion
        // was "0".
        SetGuiNpcSpecHooks(GuiNpcSpecHooks());
        Server()->SetConsoleVariable("ShowFashion", "1");
        ObjectMgrTest::TearDown();
    }
    // The kind in the record decides the class the manager makes: 14 gives a CGuiNpcPartner. A
    // result of another class comes back as null from the cast, so callers assert it before use.
    CGuiNpc* AddGuiNpc(int8_t kind)
    {
        NpcInfoEntry npc{};
        npc.nTemplateId = kNpcTemplate;
        npc.byKind = uint8_t(kind);
        return dynamic_cast<CGuiNpc*>(m_pMgr->AddGuiNpc(NewLocalObjectId(), kOwnerId, npc));
    }
    CGuiPlayer* AddGuiPlayer(const CHAR_DATA& record)
    {
        // The id is kept because the manager's later calls, replacing the record or attaching a
        // child model, name the player by id. A second call in the same test overwrites it.
        m_nGuiPlayerId = NewLocalObjectId();
        return dynamic_cast<CGuiPlayer*>(m_pMgr->AddGuiPlayer(m_nGuiPlayerId, kOwnerId, record, 3));
    }
    // Sends the words to the object as one message of 32-bit values, with the message number
    // first. The reader is made after the last write. Reader and writer are both referenced here
    // and released after the send. A failed ASSERT_EQ leaves only this helper, and the calling
    // test carries on.
    void SendWords(HOBJECT target, const std::vector<uint32_t>& words)
    {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        for (uint32_t word : words)
            writer->WriteBits(word, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        Server()->SendToObject(reader, nullptr, target, 1);
        reader->Release();
        writer->Release();
    }
    // A missing component counts as type 0, so a comparison fails with a readable value instead of
    // dereferencing null.
    static uint32_t TypeOf(IComponent* component) { return component ? component->GetComponentType() : 0; }
    std::string Self(CGameObjectBase* object) const { return Id(object->GetHandle()); }

    uint64_t m_nGuiPlayerId = 0;
};

} // namespace

TEST_F(GuiModelTest, AWindowNpcPlaysTheKeyItIsSent)
{
    CGuiNpc* npc = AddGuiNpc(0);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetObjectKind(), uint32_t(kObjectKindGuiNpc));
    EXPECT_EQ(TypeOf(npc->GetComponent()), uint32_t(kGuiNpcComponent));

    const uint32_t wave = InternAnimationName("wave");
    // After the message number come the key's fields: 4 arrives as nMode, the interned name as
    // nFirstName and 1200 as nValue.
    SendWords(npc->GetHandle(), {CGuiNpc::kMessagePlayKey, 4, wave, 0, 1200});
    // IsBusy hands back the playing key's record rather than a flag, and null is possible, hence
    // the assertion before the fields are read.
    const AnimationKeyRecord* playing = npc->GetAnimator()->IsBusy();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->nMode, 4u);
    EXPECT_EQ(playing->nFirstName, wave);
    EXPECT_EQ(playing->nValue, 1200);

    // The first key restarts the animator, the others queue behind it.
    AnimationKeyRecord keys[3];
    for (int i = 0; i < 3; ++i)
        keys[i].nFirstName = InternAnimationName(("key" + std::to_string(i)).c_str());
    // The restart drops "wave" and plays key0. GetFollowUpKey then reports key2, the end of the
    // queue, and not key1, which is next in line.
    EXPECT_EQ(npc->PlayAnimationKeys({keys[0], keys[1], keys[2]}), 1);
    EXPECT_EQ(npc->GetAnimator()->IsBusy()->nFirstName, keys[0].nFirstName);
    EXPECT_EQ(npc->GetAnimator()->GetFollowUpKey()->nFirstName, keys[2].nFirstName);
    // An empty list also returns 1, so the result does not tell whether a key was started; the
    // check that key0 is still playing does.
    EXPECT_EQ(npc->PlayAnimationKeys({}), 1);
    EXPECT_EQ(npc->GetAnimator()->IsBusy()->nFirstName, keys[0].nFirstName) << "no key changes nothing";
}

TEST_F(GuiModelTest, APartnersWindowModelShowsItsMood)
{
    CGuiNpc* made = AddGuiNpc(14);
    auto* partner = dynamic_cast<CGuiNpcPartner*>(made);
    ASSERT_NE(partner, nullptr);
    const std::string self = Self(partner);
    // The rows run in order on one partner, so each starts from the effect the row before left. A
    // non-zero bad state wins over the mood: 150 with bad state 2 ends PartnerMood1 and then plays
    // PartnerBadState2. The result is 0 only where the hook knows no partner, and an unchanged
    // effect still returns 1.
    const struct {
        bool known;
        int32_t mood;
        int32_t badState;
        int32_t result;
        std::vector<std::string> effects;
        std::string kept;
    } cases[] = {
        {false, 100, 0, 0, {}, ""},
        {true, 150, 0, 1, {"play PartnerMood1 on " + self + " 1"}, "PartnerMood1"},
        {true, 120, 0, 1, {}, "PartnerMood1"}, // the same effect is not played again
        {true, 150, 2, 1, {"end PartnerMood1 on " + self + " 1", "play PartnerBadState2 on " + self + " 1"},
         "PartnerBadState2"},
        {false, 0, 0, 0, {}, "PartnerBadState2"}, // no partner: left as it is
        {true, 5000, 0, 1, {"end PartnerBadState2 on " + self + " 1"}, ""}, // no mood record: mood type 3
    };
    for (const auto& c : cases) {
        PartnerSide::known = c.known;
        PartnerSide::mood = c.mood;
        PartnerSide::badState = c.badState;
        // Drops the earlier rows' lines, so the comparison sees only what this refresh ended or
        // played.
        m_Engine.ClearRecordedMessages();
        EXPECT_EQ(partner->RefreshPartnerEffect(), c.result) << c.mood << "/" << c.badState;
        EXPECT_EQ(EffectLines(m_Engine), c.effects) << c.mood << "/" << c.badState;
        EXPECT_EQ(partner->GetPartnerEffect(), c.kept);
    }

    // Message 104 and showing refresh it; hiding does not.
    PartnerSide::known = true;
    // The last row left no effect, so a refresh now would play PartnerMood1. That makes the empty
    // list after hiding proof that hiding does not refresh.
    PartnerSide::mood = 150;
    PartnerSide::badState = 0;
    m_Engine.ClearRecordedMessages();
    partner->SetVisible(false);
    EXPECT_TRUE(EffectLines(m_Engine).empty());
    SendWords(partner->GetHandle(), {CGuiNpc::kMessageRefresh});
    EXPECT_EQ(partner->GetPartnerEffect(), "PartnerMood1");
    // The state has to change before the model is shown. With PartnerMood1 still due, the name
    // would be the same whether or not showing refreshed it.
    PartnerSide::badState = 1;
    partner->SetVisible(true);
    EXPECT_EQ(partner->GetPartnerEffect(), "PartnerBadState1");
}

TEST_F(GuiModelTest, AWindowPlayerKeepsItsFashionUnderATransform)
{
    CGuiPlayer* player = AddGuiPlayer(Record(kOwnerId));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetObjectKind(), uint32_t(kObjectKindGuiPlayer));
    EXPECT_EQ(TypeOf(player->GetComponent()), uint32_t(kGuiPlayerComponent));
    // The fashion component has a type of its own, kTransformComponentAlt. In the checks below,
    // that type on the current component means the fashion is what the window shows.
    EXPECT_EQ(player->GetFashionComponent()->GetComponentType(), uint32_t(kTransformComponentAlt));

    player->SetTransformModel(90);
    EXPECT_EQ(player->GetComponent(), player->GetTransformComponent());
    EXPECT_EQ(player->GetTransformComponent()->GetModelId(), 90u);
    // ApplyFashion succeeds under a transform: model 81 is stored in the fashion component while
    // the current component stays the transform.
    EXPECT_TRUE(player->ApplyFashion(81));
    EXPECT_EQ(player->GetComponent(), player->GetTransformComponent()) << "the transform stays";
    EXPECT_EQ(player->GetFashionComponent()->GetModelId(), 81u) << "the choice is kept";
    player->SetTransformModel(90);
    EXPECT_EQ(player->GetComponent(), player->GetTransformComponent());

    // Model 0 takes the transform off, and the appearance component becomes the current one.
    player->SetTransformModel(0);
    EXPECT_EQ(player->GetComponent(), player->GetAppearanceComponent());

    // The fitting room's ride model is the transform.
    SpecObjectCalls().SetRideModel(player, 77);
    EXPECT_EQ(player->GetComponent(), player->GetTransformComponent());
    EXPECT_EQ(player->GetTransformComponent()->GetModelId(), 77u);
    SpecObjectCalls().SetRideModel(player, 0);
    EXPECT_EQ(player->GetComponent(), player->GetAppearanceComponent());

    // The rows share one player and run in order. The first shows fashion 81, so the second has
    // something to take off with attachment 0. The next two start from the plain model and must
    // stay there: 83 lacks its file, and 81 is refused while ShowFashion is "0". Taking off
    // returns true even when no fashion is shown.
    const struct {
        const char* showFashion;
        uint32_t attachment;
        bool result;
        uint32_t type;
    } cases[] = {
        {"1", 81, true, kTransformComponentAlt},
        {"1", 0, true, kGuiPlayerComponent},
        {"1", 83, false, kGuiPlayerComponent}, // the model file is missing
        {"0", 81, false, kGuiPlayerComponent},
        {"1", 0, true, kGuiPlayerComponent},
    };
    for (const auto& c : cases) {
        Server()->SetConsoleVariable("ShowFashion", c.showFashion);
        EXPECT_EQ(player->ApplyFashion(c.attachment), c.result) << c.showFashion << " " << c.attachment;
        EXPECT_EQ(TypeOf(player->GetComponent()), c.type) << c.showFashion << " " << c.attachment;
    }
}

TEST_F(GuiModelTest, AWindowPlayerFollowsItsRecord)
{
    // The words are set before the player is made, so its creation must read them: 21 as 2 makes
    // it female, 270 names the fashion item and 277 switches the fashion on. Item 8001 resolves to
    // attachment 81, the model id checked below.
    CHAR_DATA record = Record(kOwnerId);
    record.SetWordAt(21, 2);
    record.SetWordAt(270, 8001);
    record.SetWordAt(277, 1);
    CGuiPlayer* player = AddGuiPlayer(record);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsFemale());
    EXPECT_EQ(TypeOf(player->GetComponent()), uint32_t(kTransformComponentAlt)) << "the fashion shows";
    EXPECT_EQ(player->GetFashionComponent()->GetModelId(), 81u);

    // The record's changes, as the manager passes them on.
    const struct {
        uint32_t field;
        uint32_t value;
        uint32_t type;
    } cases[] = {
        {277, 0, kGuiPlayerComponent},
        {277, 1, kTransformComponentAlt},
        {270, 8003, kGuiPlayerComponent}, // its model cannot be shown
        {270, 8001, kTransformComponentAlt},
        {270, 0, kGuiPlayerComponent},
    };
    // Each change builds on the ones before it. When word 270 becomes 8003, word 277 is still 1,
    // so the fall back to the plain model comes from the item and not from the switch.
    CHAR_DATA before = record;
    for (const auto& c : cases) {
        CHAR_DATA after = before;
        after.SetWordAt(c.field, c.value);
        player->OnCharDataChanged(before, after, c.field);
        EXPECT_EQ(TypeOf(player->GetComponent()), c.type) << c.field << " = " << c.value;
        before = after;
    }

    // A replaced record dresses the model again (message 104).
    CHAR_DATA plain = Record(kOwnerId);
    // The first replacement shows that the sex is read again; the second brings both fashion words
    // back and must dress the model without any single field change being passed on.
    ASSERT_EQ(m_pMgr->ReplaceGuiPlayerData(m_nGuiPlayerId, kOwnerId, plain), 1);
    EXPECT_FALSE(player->IsFemale());
    CHAR_DATA shown = plain;
    shown.SetWordAt(270, 8001);
    shown.SetWordAt(277, 1);
    ASSERT_EQ(m_pMgr->ReplaceGuiPlayerData(m_nGuiPlayerId, kOwnerId, shown), 1);
    EXPECT_EQ(TypeOf(player->GetComponent()), uint32_t(kTransformComponentAlt));
}

TEST_F(GuiModelTest, AWindowPlayerMarksItsChildModelsAtItsThrottledRebuild)
{
    CGuiPlayer* player = AddGuiPlayer(Record(kOwnerId));
    ASSERT_NE(player, nullptr);
    Attachment cloak{};
    cloak.nID = 77;
    std::strcpy(cloak.szModel, "cloak.ltb");
    CGameObjectBase* child = m_pMgr->AddAttachmentFromModel(NewLocalObjectId(), m_nGuiPlayerId, cloak);
    ASSERT_NE(child, nullptr);
    // The mark has to be clear at the start, or finding it set at the end would prove nothing.
    const uint32_t before = Flags(child->GetHandle(), OFT_User) & 0x2000u;
    EXPECT_EQ(before, 0u);
    // The first 150 ms stay below the 0.2 s between rebuilds; the second 150 ms bring the total to
    // 300 ms, so a rebuild falls between the two checks.
    Run(150);
    EXPECT_EQ(Flags(child->GetHandle(), OFT_User) & 0x2000u, 0u) << "not yet 0.2 s since the last rebuild";
    Run(150);
    EXPECT_EQ(Flags(child->GetHandle(), OFT_User) & 0x2000u, 0x2000u);
}
