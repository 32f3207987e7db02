// Active models: when they may be operated, the highlight, walking up to
// them, their looped and contest effects, string keys and key messages; and
// the registry of the world models.
#include <cstring>
#include <string>
#include <vector>

#include "ActiveModel.h"
#include "ActiveWorldModelManage.h"
#include "AnimationKeyFactory.h"
#include "AnimationKeys.h"
#include "CharRecords.h"
#include "EffectLog.h"
#include "KeyTestData.h"
#include "ObjectMgrTestSupport.h"
#include "iltmodel.h"

namespace {

constexpr uint64_t kModelId = 0x0300000000000010ull;
constexpr uint32_t kTemplateId = 80;

// What the specs answer through the hooks.
struct SpecState {
    // When false, the quest hook reports that there is no such quest, yet still fills in the
    // counts.
    bool questKnown = false;
    // One count for each of the quest's six objectives.
    uint32_t done[6] = {};
    bool contestKnown = false;
    int32_t contestState = 0;
    int32_t contestMode = 0;
    bool spellKnown = false;
    // Ids in the order in which operating was requested, so a test can tell one request from none
    // or several.
    std::vector<uint64_t> operated;
} g_Spec;

// Hooks are plain functions without a context, so they answer from g_Spec. The quest id is
// ignored: a test sets up a single quest at a time.
bool GetQuest(uint32_t, uint32_t (&done)[6])
{
    std::memcpy(done, g_Spec.done, sizeof(g_Spec.done));
    return g_Spec.questKnown;
}
bool GetContest(uint32_t, int32_t* state, int32_t* mode)
{
    *state = g_Spec.contestState;
    *mode = g_Spec.contestMode;
    return g_Spec.contestKnown;
}
// Only node 7 at level 3 can match, so a template has to pass on both of its spell values in the
// right order.
bool HasSpell(int32_t node, int32_t level)
{
    return g_Spec.spellKnown && node == 7 && level == 3;
}
void RequestOperate(uint64_t id)
{
    g_Spec.operated.push_back(id);
}

// Tests steer the model from two sides: through m_pTemplate, which they edit in place, and through
// g_Spec, which the hooks read. Both are looked at when the model is asked, so a change takes
// effect without adding the model again.
class ActiveModelTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // g_Spec is global and would otherwise carry the answers of the previous test.
        g_Spec = SpecState();
        ActiveModelSpecHooks hooks;
        hooks.pGetQuestObjectives = GetQuest;
        hooks.pGetContestEntry = GetContest;
        hooks.pHasSpellNodeLevel = HasSpell;
        hooks.pRequestOperate = RequestOperate;
        SetActiveModelSpecHooks(hooks);
        g_pDataTemplate = &m_Tables;
        // Template 80 names attachment 40, which supplies the model file and the special effect.
        // The file name has to match the one registered with the engine below.
        SetField(m_Tables.AddAttachment(40, "Models\\Active\\crystal.ltb").szSpecialFx, "crystal_glow");
        // Points into m_Tables, so it must not be used once the templates are cleared.
        m_pTemplate = &m_Tables.AddModelTemplate(kTemplateId, 40);
        m_pTemplate->isDefaultAccess = 1;
        m_pTemplate->iOptDistance = 600;
        CModelDesc model;
        // The order gives the animation indices: "idle" is 0 and "open" is 1.
        model.m_Animations = {{"idle", 1000}, {"open", 800}};
        m_Engine.RegisterModel("Models\\Active\\crystal.ltb", model);
    }
    void TearDown() override
    {
        // Empty hooks replace the test's functions, so no later test gets answers from g_Spec by
        // accident.
        SetActiveModelSpecHooks(ActiveModelSpecHooks());
        m_Engine.ReleaseObjectClasses();
        ObjectMgrTest::TearDown();
    }
    // Adds the model under kModelId, with the template id in nValue3 and the contest id in
    // nValue4. A contest id of 0 gives a model without a contest.
    CActiveModelObject* AddModel(uint32_t contestId = 0)
    {
        ModelInfoEntry record;
        record.nValue3 = kTemplateId;
        record.nValue4 = contestId;
        auto* model = dynamic_cast<CActiveModelObject*>(m_pMgr->AddActiveModel(kModelId, record));
        // Adding the model already plays its special effect. Clearing here leaves the tests with
        // only the messages they cause themselves.
        m_Engine.ClearRecordedMessages();
        return model;
    }
    std::string Self(CGameObjectBase* object) const { return Id(object->GetHandle()); }

    KeyTestData m_Tables;
    ModelTemplate* m_pTemplate = nullptr;
};

} // namespace

TEST_F(ActiveModelTest, TheQuestCheckReadsOneObjectivePerDigit)
{
    CActiveModelObject* model = AddModel();
    ASSERT_NE(model, nullptr);
    m_pTemplate->iLinkQuestId = 33;
    // The check is read as six decimal digits, the leftmost for objective 0. Digit 1 wants the
    // objective open, 2 wants a count of exactly 1, and 0 and 3 ask nothing. So 120000 wants
    // objective 0 open and objective 1 done, while 12 is 000012 and asks the same of objectives 4
    // and 5.
    const struct {
        int32_t check;
        bool known;
        std::vector<uint32_t> done;
        bool operable;
    } cases[] = {
        {120000, true, {0, 1, 0, 0, 0, 0}, true},   // objective 0 open, objective 1 done
        {120000, true, {1, 1, 0, 0, 0, 0}, false},
        {120000, true, {0, 0, 0, 0, 0, 0}, false},
        {120000, true, {0, 2, 0, 0, 0, 0}, false},  // done means exactly 1
        {300000, true, {1, 1, 1, 1, 1, 1}, true},   // digit 3 asks nothing
        {12, true, {0, 0, 0, 0, 0, 1}, true},       // the low digits ask the last objectives
        {12, true, {0, 0, 0, 0, 1, 1}, false},
        {0, true, {5, 5, 5, 5, 5, 5}, true},
        {120000, false, {0, 1, 0, 0, 0, 0}, false}, // no such quest
    };
    for (const auto& c : cases) {
        g_Spec.questKnown = c.known;
        for (int k = 0; k < 6; ++k)
            g_Spec.done[k] = c.done[size_t(k)];
        m_pTemplate->iLinkQuestCheck = c.check;
        EXPECT_EQ(model->IsOperable(), c.operable) << c.check;
    }
}

TEST_F(ActiveModelTest, WithoutAQuestTheContestThenTheSpellDecides)
{
    CActiveModelObject* plain = AddModel();
    EXPECT_TRUE(plain->IsOperable()) << "no condition";
    m_pTemplate->isDefaultAccess = 0;
    EXPECT_FALSE(plain->IsOperable());
    m_pTemplate->isDefaultAccess = 1;
    // With a spell set, default access alone is no longer enough; the spell must be known too.
    m_pTemplate->nSpellId1 = 7;
    m_pTemplate->nSpellId2 = 3;
    EXPECT_FALSE(plain->IsOperable());
    g_Spec.spellKnown = true;
    EXPECT_TRUE(plain->IsOperable());

    // The id has to be free before a model with a contest can be added under it. The pointer plain
    // must not be used after this.
    m_pMgr->RemoveActiveModel(kModelId);
    CActiveModelObject* contested = AddModel(9);
    // The template still names its spell. With the spell unknown, operability in mode 2 shows that
    // the contest decides in its place.
    g_Spec.spellKnown = false;
    g_Spec.contestKnown = true;
    for (int32_t mode : {0, 1, 2, 3}) {
        g_Spec.contestMode = mode;
        EXPECT_EQ(contested->IsOperable(), mode == 2) << mode;
    }
    g_Spec.contestKnown = false;
    EXPECT_FALSE(contested->IsOperable());
}

TEST_F(ActiveModelTest, TheHighlightStartsOnceAndEndsOnce)
{
    CActiveModelObject* model = AddModel();
    m_pTemplate->iLinkQuestId = 33;
    // 100000 wants objective 0 open. Its count is 0 at first, so the model starts out operable.
    m_pTemplate->iLinkQuestCheck = 100000;
    g_Spec.questKnown = true;
    Run(300);
    EXPECT_TRUE(model->IsHighlightShown());
    // Finishing the objective makes the model inoperable, and the next updates have to take the
    // highlight away.
    g_Spec.done[0] = 1;
    Run(300);
    EXPECT_FALSE(model->IsHighlightShown());
    const std::string id = Self(model);
    // The full list is compared, so a highlight played again on each update would fail here.
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play shanguang_Model00 on " + id + " 1",
                                                               "end shanguang_Model00 on " + id + " 1"}));
}

TEST_F(ActiveModelTest, AModelWithoutItsRecordStaysIdle)
{
    CActiveModelObject* model = AddModel();
    // With a changed id the update no longer finds the model's record.
    model->SetObjectId(kModelId + 1);
    Run(300);
    // Putting the id back does not wake the model: the update that found no record did not
    // schedule another.
    model->SetObjectId(kModelId);
    Run(300);
    EXPECT_FALSE(model->IsHighlightShown()) << "no update was asked for again";
    EXPECT_TRUE(EffectLines(m_Engine).empty());
}

TEST_F(ActiveModelTest, OperatingWalksUpUnlessWithinReach)
{
    CActiveModelObject* model = AddModel();
    // The model stands at the origin, so the player's x coordinate below is the distance between
    // them.
    model->SetPosition(LTVector());
    SendObjectMessage(nullptr, model->GetHandle(), CActiveModelObject::kMessageOperate, 32);
    EXPECT_EQ(g_Spec.operated, std::vector<uint64_t>{kModelId}) << "without a main player the request goes out";

    CGameObjectBase* player = MakeMainPlayer();
    // The reach is the template's distance minus 100, and the player must be nearer than that. 600
    // gives 500, so 400 is near enough and 500 is not. 100 gives 0, which not even distance 0
    // meets. 50 gives -50, which as an unsigned 32-bit number is 4294967246.
    const struct {
        int32_t optDistance;
        float playerDistance;
        bool requested; // else the player walks up first
    } cases[] = {
        {600, 400.0f, true}, {600, 500.0f, false}, {100, 0.0f, false},
        {50, 100000.0f, true}, // below 100 the reach wraps round to everything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.optDistance);
        g_Spec.operated.clear();
        m_pTemplate->iOptDistance = c.optDistance;
        player->SetPosition(LTVector(c.playerDistance, 0, 0));
        SendObjectMessage(nullptr, model->GetHandle(), CActiveModelObject::kMessageOperate, 32);
        EXPECT_EQ(g_Spec.operated, c.requested ? std::vector<uint64_t>{kModelId} : std::vector<uint64_t>{});
    }
    // Set before the templates are cleared, because m_pTemplate points into them.
    m_pTemplate->iOptDistance = 600;
    m_Tables.m_ModelTemplates.clear();
    g_Spec.operated.clear();
    SendObjectMessage(nullptr, model->GetHandle(), CActiveModelObject::kMessageOperate, 32);
    EXPECT_TRUE(g_Spec.operated.empty()) << "no template";
}

TEST_F(ActiveModelTest, TheContestMarkerFollowsTheState)
{
    CActiveModelObject* model = AddModel(9);
    // The contest becomes known only after the model was added, so no marker is playing yet and
    // the first case has nothing to end.
    g_Spec.contestKnown = true;
    const std::string id = Self(model);
    // The cases build on each other, since the model keeps its marker from one to the next. State
    // 1 uses the same effect as state 0 but still ends and restarts it. State 5 has no effect of
    // its own and leaves the current one alone, so state 3 ends the marker started by state 1.
    const struct {
        int32_t state;
        std::vector<std::string> effects;
    } cases[] = {
        {0, {"play crystal_00 on " + id + " 1"}},
        {1, {"end crystal_00 on " + id + " 1", "play crystal_00 on " + id + " 1"}},
        {5, {}},
        {3, {"end crystal_00 on " + id + " 1", "play crystal_02 on " + id + " 1"}},
    };
    for (const auto& c : cases) {
        m_Engine.ClearRecordedMessages();
        g_Spec.contestState = c.state;
        model->RefreshContestEffect();
        EXPECT_EQ(EffectLines(m_Engine), c.effects) << c.state;
    }
    EXPECT_EQ(model->GetContestEffect(), "crystal_02");
}

TEST_F(ActiveModelTest, TheModelEffectPlaysOnceAndEndsWithTheModel)
{
    CActiveModelObject* model = AddModel();
    EXPECT_EQ(model->GetModelEffect(), "crystal_glow") << "the manager refreshed it on adding";
    model->RefreshSpecialFx();
    EXPECT_TRUE(EffectLines(m_Engine).empty()) << "the same effect is not played again";
    m_pMgr->RemoveActiveModel(kModelId);
    // The end message is looked for after the engine has let go of its objects, which covers the
    // whole removal.
    m_Engine.ReleaseObjectClasses();
    // The engine object is gone by then; only the name and the value count.
    const std::vector<std::string> effects = EffectLines(m_Engine);
    ASSERT_EQ(effects.size(), 1u);
    // rfind with position 0 tests for a prefix, so the object's id at the end of the text is left
    // open.
    EXPECT_EQ(effects[0].rfind("end crystal_glow on ", 0), 0u) << effects[0];
    EXPECT_EQ(effects[0].substr(effects[0].size() - 2), " 1");
}

TEST_F(ActiveModelTest, StringKeysAndKeyMessagesReachTheModel)
{
    CActiveModelObject* model = AddModel();
    const char* words[] = {"play_specialfx_key", "spark"};
    ModelStringKeyData key{words, 2};
    EXPECT_EQ(model->EngineMessageFn(5, &key, 255.0f), 1u);
    const char* blank[] = {"", "spark"};
    ModelStringKeyData empty{blank, 2};
    // An empty first word and missing key data are both ignored, so the single line expected below
    // comes from the first call.
    model->EngineMessageFn(5, &empty, 255.0f);
    model->EngineMessageFn(5, nullptr, 255.0f);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play spark on " + Self(model) + " 0"}));

    // Message 112: one animation key record, played once on the main tracker.
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
    // Writer and reader are counted: the test takes a reference on each and gives it back once the
    // message is sent.
    writer->AddRef();
    // The message number comes first as 32 bits, and the key record follows directly behind it.
    writer->WriteBits(CActiveModelObject::kMessageSetKey, 32);
    AnimationKeyRecord record;
    record.nMode = 4;
    // The record carries a number for the animation name instead of the text, so the name has to
    // be interned first.
    record.nFirstName = InternAnimationName("open");
    record.WriteTo(*writer);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    Server()->SendToObject(reader, nullptr, model->GetHandle(), 1);
    reader->Release();
    writer->Release();
    HMODELANIM animation = INVALID_ANI;
    ASSERT_EQ(m_Engine.GetModel()->GetCurrentAnimation(model->GetHandle(), MAIN_TRACKER, &animation), LT_OK);
    // Index 1 is "open", the second animation registered for the model.
    EXPECT_EQ(animation, 1u);
    EXPECT_EQ(m_Engine.GetModel()->IsAnimationLooping(model->GetHandle(), MAIN_TRACKER), LT_NO);
}

// --- the world-model registry -------------------------------------------------------

TEST(ActiveWorldModelManageTest, ModelsAndStatesByIdOneInstance)
{
    CActiveWorldModelManage& registry = CActiveWorldModelManage::GetInstance();
    EXPECT_EQ(&registry, &CActiveWorldModelManage::GetInstance());
    // The registry is one instance for the whole process, so it is emptied before the test and
    // again at its end.
    registry.Clear();
    // These live on the stack while the registry holds plain pointers to them, so they must be out
    // of it before the test returns.
    BaseClass first, second;
    EXPECT_EQ(registry.FindModel(7), nullptr);
    registry.RegisterModel(7, &first);
    registry.RegisterModel(7, &second);
    EXPECT_EQ(registry.FindModel(7), &second) << "the later registration wins";
    // Unregistering takes the model along with the id and removes the entry only if that model is
    // still the one registered. A late call for a replaced model therefore cannot remove its
    // successor.
    registry.UnregisterModel(7, &first);
    EXPECT_EQ(registry.FindModel(7), &second) << "a model that was replaced takes nothing with it";
    // A null model is not stored, so the count remains 1 for id 7.
    registry.RegisterModel(8, nullptr);
    EXPECT_EQ(registry.GetModelCount(), 1u);

    uint32_t state = 99;
    EXPECT_FALSE(registry.GetModelState(7, state));
    // When no state is known the output value is left as it was.
    EXPECT_EQ(state, 99u);
    registry.SetModelState(7, 2);
    // Models and states are kept apart: removing the model leaves its state, and only Clear drops
    // both.
    registry.UnregisterModel(7, &second);
    EXPECT_EQ(registry.FindModel(7), nullptr);
    ASSERT_TRUE(registry.GetModelState(7, state)) << "the state outlives the model";
    EXPECT_EQ(state, 2u);
    registry.Clear();
    EXPECT_FALSE(registry.GetModelState(7, state));
}
