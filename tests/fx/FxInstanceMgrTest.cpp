#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ClientFXDB.h"
#include "FxInstanceMgr.h"
#include "FxTestSupport.h"
#include "KyvEngine.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "kyvwin.h"
#include "ltserverobj.h"

using namespace fxtest;

namespace {

Key TimedKey(const std::string& type, uint32_t id, float start, float end, std::vector<Prop> props = {})
{
    Key key;
    key.strType = type;
    key.nId = id;
    key.nLinkId = id;
    key.fStart = start;
    key.fEnd = end;
    key.Props = std::move(props);
    return key;
}

} // namespace

class FxInstanceMgrTest : public FxTest {
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        const std::vector<Group> groups = {
            {"blink", 2000, {TimedKey("Sprite", 1, 0.5f, 1.0f)}},
            {"offset", 2000,
             {TimedKey("Sprite", 1, 0.0f, 1.0f, {FloatProp("MaxStartOffset", 1.0f), FloatProp("StartOffsetInterval", 0.3f)})}},
            {"near", 2000, {TimedKey("Sprite", 1, 0.0f, 2.0f)}},
            {"random", 2000,
             {TimedKey("Sprite", 1, 0.0f, 1.0f, {FloatProp("MaxStartOffset", 1.0f), TextProp("RandomizeStartOffset", "1")})}},
            {"far", 2000,
             {TimedKey("Sprite", 1, 0.0f, 2.0f, {TextProp("DisableAtDist", "1"), FloatProp("VisibleDistance", 3500.0f)})}},
            {"spawn", 2000, {TimedKey("Spawner", 1, 0.0f, 2.0f, {TextProp("Spawn", "blink")})}},
            {"broken", 2000, {TimedKey("Broken", 1, 0.0f, 2.0f, {TextProp("Fallback", "near")})}},
        };
        ASSERT_TRUE(LoadGroups("a.fxf", TextForm(groups)));
        m_hCamera = m_Engine.CreateTestObject("camera");
        m_pMgr = std::make_unique<CFxInstanceMgr>(g_pLTClient);
        m_pMgr->SetCamera(m_hCamera);
        m_pControl->Calls.clear();
    }
    void TearDown() override
    {
        m_pMgr.reset();
        EXPECT_EQ(CFxInstanceMgr::GetInstancesInUse(), 0u);
        FxTest::TearDown();
    }
    FxInstance* Play(const char* name, uint32_t flags = 0, LTVector position = LTVector())
    {
        return m_pMgr->Create(MakeFxCreateRecord(name, flags, position, LTRotation(0, 0, 0, 1)), true, false);
    }
    void Step(uint32_t milliseconds)
    {
        KyvClockAdvance(milliseconds);
        m_Engine.RunFrame();
        m_pMgr->UpdateClientFX(true);
    }
    // The calls of one kind ("Update", "Render" ...) for the effect of the
    // instance's first key.
    std::vector<std::string> Calls(const std::string& kind)
    {
        return CallsStartingWith(kind + " ");
    }
    bool Shown(HOBJECT object)
    {
        uint32_t flags = 0;
        m_Engine.GetCommon()->GetObjectFlags(object, 0, &flags);
        return (flags & 1) != 0;
    }
    void Message(HOBJECT object, const std::function<void(IMessageWriter&)>& fields)
    {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pMgr->OnEffectMessage(object, reader);
        reader->Release();
        writer->Release();
    }

    HOBJECT m_hCamera = nullptr;
    std::unique_ptr<CFxInstanceMgr> m_pMgr;
};

// A 2 s group with one key from 0.5 to 1.0 s, played once and looping.
TEST_F(FxInstanceMgrTest, KeysStartAndEndByTheGroupClock)
{
    FxInstance* once = Play("blink");
    ASSERT_NE(once, nullptr);
    ASSERT_EQ(once->m_Keys.size(), 1u);
    HOBJECT object = once->m_Keys.front().m_pEffect->m_hObject;
    const std::string id = std::to_string(m_pControl->InitRecords.back().m_nId);

    struct Case {
        uint32_t nMilliseconds;
        std::vector<std::string> Updates; // since the step before
        bool bShown;
        size_t nInstances;
    };
    const Case cases[] = {
        {400, {}, false, 1},
        {200, {"Update " + id + " 0.10"}, true, 1},
        // 1.1 s: the key ends at 1.0, its module says it has finished, and
        // the instance without keys goes.
        {500, {"Update " + id + " 0.40", "Update " + id + " 0.10"}, false, 0},
    };
    for (const Case& c : cases) {
        m_pControl->Calls.clear();
        Step(c.nMilliseconds);
        EXPECT_EQ(Calls("Update"), c.Updates) << c.nMilliseconds;
        EXPECT_EQ(m_pMgr->GetActive().size(), c.nInstances) << c.nMilliseconds;
        if (c.nInstances) {
            EXPECT_EQ(Shown(object), c.bShown) << c.nMilliseconds;
        }
    }
    EXPECT_EQ(Calls("Delete"), std::vector<std::string>{"Delete " + id});
}

TEST_F(FxInstanceMgrTest, ALoopingFrameLongerThanTheGroupRunsBothSpans)
{
    FxInstance* loop = Play("blink", FxCreateRecord::kLoop);
    ASSERT_NE(loop, nullptr);
    const std::string id = std::to_string(m_pControl->InitRecords.back().m_nId);
    Step(300);
    m_pControl->Calls.clear();
    // [0.3, 2.0]: starts at 0.5, runs to its end at 1.0, waits; then
    // [0, 0.8]: starts again at 0.5.
    Step(2500);
    EXPECT_EQ(Calls("Update"),
              (std::vector<std::string>{"Update " + id + " 0.50", "Update " + id + " 1.00", "Update " + id + " 0.30"}));
    EXPECT_NEAR(loop->m_tmElapsed, 0.8f, 1e-4f);
    EXPECT_EQ(m_pMgr->GetActive().size(), 1u);
    EXPECT_TRUE(Shown(loop->m_Keys.front().m_pEffect->m_hObject));
}

TEST_F(FxInstanceMgrTest, AStartOffsetAdvancesTheKeyInSteps)
{
    ASSERT_NE(Play("offset"), nullptr);
    const std::string id = std::to_string(m_pControl->InitRecords.back().m_nId);
    EXPECT_EQ(Calls("Update"), (std::vector<std::string>{"Update " + id + " 0.30", "Update " + id + " 0.30",
                                                         "Update " + id + " 0.30", "Update " + id + " 0.10",
                                                         "Update " + id + " 0.00"}));
}

// A random start offset comes from the run-time generator, which a test
// seeds: the same seed gives the same offset, 0 to the key's largest.
TEST_F(FxInstanceMgrTest, ARandomStartOffsetComesFromTheSeededGenerator)
{
    auto firstUpdate = [&](unsigned seed) {
        win_srand(seed);
        m_pControl->Calls.clear();
        EXPECT_NE(Play("random"), nullptr);
        const auto updates = Calls("Update");
        return updates.empty() ? std::string() : updates.front();
    };
    for (unsigned seed : {123456789u, 987654321u, 31337u}) {
        win_srand(seed);
        const float expected = float(win_rand()) * (1.0f / 32767.0f);
        char seconds[16];
        std::snprintf(seconds, sizeof(seconds), "%.2f", double(expected));
        const std::string first = firstUpdate(seed);
        ASSERT_FALSE(first.empty()) << seed;
        EXPECT_EQ(first.substr(first.rfind(' ') + 1), seconds) << seed;
        // Again with the same seed: the same offset (for a new instance id).
        const std::string again = firstUpdate(seed);
        EXPECT_EQ(again.substr(again.rfind(' ') + 1), seconds) << seed;
    }
}

TEST_F(FxInstanceMgrTest, TheDetailTableChoosesTheKeys)
{
    // Rows: the key's DetailLevel; columns: the manager's level 0, 1, 2.
    struct Row {
        int32_t nKeyLevel;
        bool Allowed[3];
    };
    const Row rows[] = {
        {-1, {true, true, true}},  {0, {true, true, true}},  {1, {false, false, true}}, {2, {false, true, false}},
        {3, {true, false, false}}, {4, {false, true, true}}, {5, {true, true, false}},  {6, {true, false, true}},
        {9, {true, true, true}},
    };
    for (const Row& row : rows)
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(CFxInstanceMgr::DetailAllows(row.nKeyLevel, level), row.Allowed[level])
                << row.nKeyLevel << " at " << level;

    // Through a loaded group: DetailLevel 1 is left out at level 0.
    ClientFXDB::GetInstance().Unload();
    ASSERT_TRUE(LoadGroups("a.fxf", TextForm({{"detail", 1000,
                                               {TimedKey("Sprite", 1, 0, 1, {TextProp("DetailLevel", "1")}),
                                                TimedKey("Sound", 2, 0, 1)}}})));
    m_pMgr->SetDetailLevel(0);
    FxInstance* low = Play("detail");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->m_Keys.size(), 1u);
    m_pMgr->SetDetailLevel(7);
    EXPECT_EQ(m_pMgr->GetDetailLevel(), 2);
    EXPECT_EQ(Play("detail")->m_Keys.size(), 2u);
}

TEST_F(FxInstanceMgrTest, FarInstancesAreHiddenUnlessAKeyKeepsThem)
{
    m_pMgr->SetViewDistanceLevel(1);
    struct Case {
        const char* szGroup;
        float fDistance;
        bool bRendered;
    };
    const Case cases[] = {
        {"near", 2900.0f, true},  // inside the view distance (3000)
        {"near", 4000.0f, true},  // a key without DisableAtDist: up to 35000
        {"far", 4000.0f, false},  // DisableAtDist with VisibleDistance 3500
        {"far", 3400.0f, true},
    };
    for (const Case& c : cases) {
        m_pMgr->ClearAll();
        ASSERT_NE(Play(c.szGroup, 0, LTVector(c.fDistance, 0, 0)), nullptr);
        m_pControl->Calls.clear();
        Step(100);
        m_pMgr->RenderClientFX(true);
        EXPECT_EQ(Calls("Render").size(), c.bRendered ? 1u : 0u) << c.szGroup << " " << c.fDistance;
        EXPECT_EQ(Calls("Suspended").size(), c.bRendered ? 0u : 1u) << c.szGroup << " " << c.fDistance;
    }
    // Level 2 and back.
    m_pMgr->ApplyViewDistanceLevel(2);
    EXPECT_FLOAT_EQ(m_pMgr->GetViewDistance(), 36000000.0f);
    m_pMgr->RestoreViewDistance();
    EXPECT_FLOAT_EQ(m_pMgr->GetViewDistance(), 9000000.0f);
}

TEST_F(FxInstanceMgrTest, ConsoleVariablesPauseFreezeAndHide)
{
    FxInstance* instance = Play("near");
    ASSERT_NE(instance, nullptr);
    m_Engine.RunConsoleCommand("RenderClientFX 0");
    m_pControl->Calls.clear();
    Step(100);
    m_pMgr->RenderClientFX(true);
    EXPECT_TRUE(Calls("Render").empty());
    EXPECT_EQ(Calls("Update").size(), 1u);

    m_Engine.RunConsoleCommand("RenderClientFX 1");
    m_Engine.RunConsoleCommand("UpdateClientFX 0");
    m_pControl->Calls.clear();
    Step(100);
    EXPECT_TRUE(Calls("Update").empty());

    m_Engine.RunConsoleCommand("UpdateClientFX 1");
    m_Engine.RunConsoleCommand("PauseFx 1");
    m_pControl->Calls.clear();
    Step(100);
    m_pMgr->RenderClientFX(true);
    EXPECT_TRUE(Calls("Render").empty());
    EXPECT_EQ(Calls("Suspended").size(), 1u);
    // The value read last holds for every manager until it is read again.
    m_Engine.RunConsoleCommand("PauseFx 0");
    Step(100);
    m_pMgr->RenderClientFX(true);
    EXPECT_EQ(Calls("Render").size(), 1u);
}

// The three variables are read every frame; while one does not exist its
// name is looked up again only after some variable was made. Made on the
// console in any case after many frames without it, and after many other
// variables, each reaches the next frame; a variable of another name made
// meanwhile changes nothing.
TEST_F(FxInstanceMgrTest, AVariableMadeAfterFramesWithoutItReachesTheNextFrame)
{
    FxInstance* instance = Play("near");
    ASSERT_NE(instance, nullptr);
    const auto frame = [&] {
        m_pControl->Calls.clear();
        Step(10);
        m_pMgr->RenderClientFX(true);
        return std::make_pair(Calls("Update").size(), Calls("Render").size());
    };
    const std::pair<size_t, size_t> both{1u, 1u};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(frame(), both);
    m_Engine.RunConsoleCommand("RenderClientFXs 0");
    m_Engine.RunConsoleCommand("UpdateClientF 0");
    EXPECT_EQ(frame(), both);
    for (int i = 0; i < 600; ++i)
        m_Engine.RunConsoleCommand(("FxTestFiller" + std::to_string(i) + " 0").c_str());
    EXPECT_EQ(frame(), both);

    const struct {
        const char* line;
        std::pair<size_t, size_t> calls; // updates, renders
    } steps[] = {
        {"renderclientfx 0", {1u, 0u}},
        {"RENDERCLIENTFX 1", {1u, 1u}},
        {"updateCLIENTfx 0", {0u, 1u}},
        {"UpdateClientFX 2", {1u, 1u}},
        {"pausefx 1", {0u, 0u}},
        {"PauseFX 0", {1u, 1u}},
    };
    for (const auto& step : steps) {
        m_Engine.RunConsoleCommand(step.line);
        EXPECT_EQ(frame(), step.calls) << step.line;
    }
}

TEST_F(FxInstanceMgrTest, EffectMessagesPlayAndStopLoopsOnObjects)
{
    HOBJECT torch = m_Engine.CreateTestObject("torch");
    m_Engine.GetCommon()->SetObjectFlags(torch, 2, 0x200, 0x200);
    auto play = [&](uint32_t flags) {
        Message(torch, [&](IMessageWriter& w) {
            w.WriteBits(100, 8);
            w.WriteString("near");
            w.WriteBits(flags, 32);
            w.WriteBits(0, 8);
        });
    };
    play(FxCreateRecord::kLoop);
    ASSERT_EQ(m_pMgr->GetActive().size(), 1u);
    EXPECT_EQ(m_pMgr->GetActive().front()->m_hParent, torch);
    EXPECT_EQ(m_pMgr->GetLoopNameCount(), 1u);
    m_Engine.ClearConsoleLines();
    play(FxCreateRecord::kLoop);
    EXPECT_EQ(m_pMgr->GetActive().size(), 1u);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"FindLoopFx duplicate name = near"});
    play(0);
    EXPECT_EQ(m_pMgr->GetActive().size(), 2u);

    // 102 stops the loop and every other instance of the group there.
    Message(torch, [&](IMessageWriter& w) {
        w.WriteBits(102, 8);
        w.WriteString("near");
        w.WriteObject(torch);
        w.WriteBits(0, 8);
        w.WriteBits(0, 32);
    });
    EXPECT_EQ(m_pMgr->GetLoopNameCount(), 0u);
    Step(10);
    EXPECT_TRUE(m_pMgr->GetActive().empty());

    // Unknown ids are ignored.
    Message(torch, [&](IMessageWriter& w) { w.WriteBits(7, 8); });
    EXPECT_TRUE(m_pMgr->GetActive().empty());
}

TEST_F(FxInstanceMgrTest, TheModuleCreatesIntoThePendingListAndFallsBack)
{
    ASSERT_NE(Play("spawn"), nullptr);
    // The Spawner asked for "blink" during its first Update: pending until
    // the next frame joins it.
    ASSERT_EQ(m_pControl->SpawnResults, std::vector<bool>{true});
    EXPECT_EQ(m_pMgr->GetPending().size(), 1u);
    EXPECT_EQ(m_pMgr->GetActive().size(), 1u);
    Step(10);
    EXPECT_TRUE(m_pMgr->GetPending().empty());
    EXPECT_EQ(m_pMgr->GetActive().size(), 2u);

    // A key whose Init fails plays the group its module named instead.
    m_pMgr->ClearAll();
    FxInstance* broken = Play("broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->m_Keys.empty());
    ASSERT_EQ(m_pMgr->GetActive().size(), 2u);
    EXPECT_STREQ(m_pMgr->GetActive().back()->m_pGroup->m_szName, "near");
    Step(10);
    EXPECT_EQ(m_pMgr->GetActive().size(), 1u);
}

TEST_F(FxInstanceMgrTest, RemovedObjectsAndSmoothShutdownsEndTheirInstances)
{
    HOBJECT torch = m_Engine.CreateTestObject("torch");
    FxCreateRecord record = MakeFxCreateRecord("near", FxCreateRecord::kLoop, LTVector(), LTRotation(0, 0, 0, 1));
    record.m_hParent = torch;
    FxInstance* loop = m_pMgr->Create(record, true, false);
    ASSERT_NE(loop, nullptr);
    m_pMgr->RegisterLoopFx(loop, "hand");
    EXPECT_EQ(m_pMgr->FindLoopFx("Near", "HAND", torch), loop);
    EXPECT_EQ(m_pMgr->FindLoopFx("near", "", torch), nullptr);
    m_pMgr->RemoveFxOfObject(torch);
    EXPECT_EQ(m_pMgr->GetLoopNameCount(), 0u);
    EXPECT_TRUE(loop->m_Keys.empty());
    Step(10);
    EXPECT_TRUE(m_pMgr->GetActive().empty());

    // A smooth shutdown keeps a key its module has not finished on an
    // anchor, which goes with the instance.
    m_pControl->bFinishedAnswer = false;
    FxInstance* smooth = Play("near", 0, LTVector(10, 0, 0));
    Step(10);
    m_pMgr->ShutdownInstance(smooth, true);
    ASSERT_EQ(smooth->m_Keys.size(), 1u);
    HOBJECT anchor = smooth->m_hAnchor;
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(smooth->m_Keys.front().m_pEffect->m_hParent, anchor);
    Step(10);
    EXPECT_EQ(m_pMgr->GetActive().size(), 1u);
    m_pControl->bFinishedAnswer = true;
    Step(10);
    EXPECT_TRUE(m_pMgr->GetActive().empty());
    EXPECT_FALSE(m_Engine.IsObjectAlive(anchor));
}

TEST_F(FxInstanceMgrTest, WithoutACameraNothingRuns)
{
    ASSERT_NE(Play("near"), nullptr);
    m_pMgr->SetCamera(nullptr);
    EXPECT_FALSE(m_pMgr->UpdateClientFX(true));
    EXPECT_FALSE(m_pMgr->RenderClientFX(true));
    EXPECT_EQ(m_pMgr->Create(MakeFxCreateRecord("missing", 0, LTVector(), LTRotation(0, 0, 0, 1)), true, false),
              nullptr);
}

// Node requests play on the model's nodes: 101 on the marked nodes whose
// name holds the text in capitals, 103 on every node whose name holds it as
// written, 104 stops the group there.
TEST_F(FxInstanceMgrTest, NodeMessagesPlayOnTheModelsNodes)
{
    CModelDesc model;
    for (const auto& [name, mark] : std::vector<std::pair<const char*, float>>{
             {"fx_hand_l", 5.0f}, {"FX_HAND_U", 6.0f}, {"fx_hand_x", 1.0f}, {"Bip01 Head", 5.0f}}) {
        CModelDesc::Node node;
        node.m_Name = name;
        node.m_Transform.m_Scale.z = mark;
        model.m_Nodes.push_back(node);
    }
    m_Engine.RegisterModel("Models\\Torch.ltb", model);
    ObjectCreateStruct create{};
    create.m_ObjectType = OT_MODEL;
    std::snprintf(create.m_Filename, sizeof(create.m_Filename), "%s", "Models\\Torch.ltb");
    HOBJECT torch = m_Engine.GetClient()->CreateObject(&create);
    ASSERT_NE(torch, nullptr);
    m_Engine.GetCommon()->SetObjectFlags(torch, 2, 0x200, 0x200);

    Message(torch, [&](IMessageWriter& w) {
        w.WriteBits(101, 8);
        w.WriteString("near");
        w.WriteBits(0, 32);
        for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) { // position, rotation
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            w.WriteBits(bits, 32);
        }
        w.WriteBits(1, 1);
        w.WriteObject(torch);
        w.WriteBits(0, 8);
        w.WriteBits(1, 8);
        w.WriteString("HAND");
        w.WriteBits(7, 32);
        w.WriteBits(9, 32);
    });
    ASSERT_EQ(m_pMgr->GetActive().size(), 2u);
    std::vector<std::string> nodes;
    for (const FxInstance* instance : m_pMgr->GetActive()) {
        EXPECT_EQ(instance->m_bLoop, 1u);
        EXPECT_EQ(instance->m_hParent, torch);
        EXPECT_EQ(instance->m_NodeValues[0], 7u);
        EXPECT_EQ(instance->m_NodeValues[1], 9u);
        nodes.push_back(instance->m_szNodeName);
    }
    EXPECT_EQ(nodes, (std::vector<std::string>{"fx_hand_l", "FX_HAND_U"}));
    EXPECT_EQ(m_pMgr->FindLoopFx("near", "HAND", torch), m_pMgr->GetActive().front());

    auto onNodes = [&](uint8_t id, const char* group, const char* text) {
        Message(torch, [&](IMessageWriter& w) {
            w.WriteBits(id, 8);
            w.WriteObject(torch);
            w.WriteString(group);
            w.WriteString(text);
        });
    };
    onNodes(103, "blink", "fx_hand");
    ASSERT_EQ(m_pMgr->GetActive().size(), 4u);
    const FxInstance* left = m_pMgr->FindLoopFx("blink", "fx_hand_l", torch);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->m_bLoop);
    EXPECT_TRUE(left->m_bStarted);
    EXPECT_NE(m_pMgr->FindLoopFx("blink", "fx_hand_x", torch), nullptr);
    // Playing again finds the loops.
    onNodes(103, "blink", "fx_hand");
    EXPECT_EQ(m_pMgr->GetActive().size(), 4u);
    // 104 stops the group on the object; the other group plays on.
    onNodes(104, "blink", "fx_hand");
    Step(10);
    EXPECT_EQ(m_pMgr->GetActive().size(), 2u);
    EXPECT_EQ(m_pMgr->FindLoopFx("blink", "fx_hand_l", torch), nullptr);
    EXPECT_NE(m_pMgr->FindLoopFx("near", "HAND", torch), nullptr);
}

// A model picture renders the instances of its object and of the object's
// attachments itself: the frame's update and render pass them by.
TEST_F(FxInstanceMgrTest, AnOwnerUpdatesCollectsAndRendersTheInstancesOfItsObject)
{
    HOBJECT doll = m_Engine.CreateTestObject("doll");
    HOBJECT sword = m_Engine.CreateTestObject("sword");
    HOBJECT other = m_Engine.CreateTestObject("other");
    HATTACHMENT attachment = nullptr;
    ASSERT_EQ(m_Engine.GetServer()->CreateAttachment(doll, sword, nullptr, nullptr, nullptr, &attachment), LT_OK);
    // The effect ids the module records, by instance.
    std::map<const FxInstance*, std::string> ids;
    auto playOn = [&](HOBJECT parent) {
        FxCreateRecord record = MakeFxCreateRecord("near", 0, LTVector(), LTRotation(0, 0, 0, 1));
        record.m_hParent = parent;
        FxInstance* instance = m_pMgr->Create(record, true, false);
        EXPECT_NE(instance, nullptr);
        ids[instance] = std::to_string(m_pControl->InitRecords.back().m_nId);
        return instance;
    };
    FxInstance* onDoll = playOn(doll);
    FxInstance* onSword = playOn(sword);
    FxInstance* elsewhere = playOn(other);
    ASSERT_TRUE(onDoll && onSword && elsewhere);

    std::vector<FxInstance*> instances;
    std::vector<HOBJECT> objects;
    m_pMgr->CollectFxOfObject(doll, &instances, objects);
    EXPECT_EQ(instances, (std::vector<FxInstance*>{onDoll, onSword}));
    EXPECT_EQ(objects, (std::vector<HOBJECT>{onDoll->m_Keys.front().m_pEffect->m_hObject,
                                             onSword->m_Keys.front().m_pEffect->m_hObject, sword}));
    EXPECT_TRUE(onDoll->m_bRenderedByOwner);
    EXPECT_FALSE(elsewhere->m_bRenderedByOwner);

    // The frame updates and renders only the other one.
    const std::string dollId = ids[onDoll], otherId = ids[elsewhere];
    m_pControl->Calls.clear();
    Step(100);
    m_pMgr->RenderClientFX(true);
    EXPECT_EQ(CallsStartingWith("Update ").size(), 1u);
    EXPECT_EQ(CallsStartingWith("Update " + otherId + " ").size(), 1u);
    EXPECT_EQ(CallsStartingWith("Render "), std::vector<std::string>{"Render " + otherId});

    // The owner does both with its camera.
    HOBJECT picture = m_Engine.CreateTestObject("picture");
    m_pControl->Calls.clear();
    m_pMgr->UpdateFxOfObject(doll, picture);
    EXPECT_EQ(CallsStartingWith("Update ").size(), 2u);
    EXPECT_EQ(onDoll->m_Keys.front().m_pEffect->m_hCamera, picture);
    m_pMgr->RenderInstance(onDoll, picture);
    EXPECT_EQ(CallsStartingWith("Render "), std::vector<std::string>{"Render " + dollId});
}

// Effect lists whose fallback or at-once spawned group leads back to the
// group itself: the chain ends once kMaxCreateNesting groups are being
// created one inside another, instead of recursing until the stack runs out.
TEST_F(FxInstanceMgrTest, GroupsThatCreateThemselvesEndAtTheNestingBound)
{
    const std::vector<Group> groups = {
        {"selffall", 2000, {TimedKey("Broken", 1, 0.0f, 2.0f, {TextProp("Fallback", "selffall")})}},
        {"selfspawn", 2000, {TimedKey("Spawner", 1, 0.0f, 2.0f, {TextProp("Spawn", "selfspawn")})}},
        {"fallsonce", 2000, {TimedKey("Broken", 1, 0.0f, 2.0f, {TextProp("Fallback", "stands")})}},
        {"stands", 2000, {TimedKey("Sprite", 1, 0.0f, 2.0f)}},
    };
    // Read again with the fixture's, as the client reloads the database.
    m_pMgr->ReleaseAll();
    ClientFXDB::GetInstance().Unload();
    ASSERT_TRUE(LoadGroups("b.fxf", TextForm(groups)));
    m_pControl->bRecordCalls = false;
    ASSERT_NE(Play("selfspawn"), nullptr);
    EXPECT_EQ(m_pMgr->GetActive().size() + m_pMgr->GetPending().size(), size_t(CFxInstanceMgr::kMaxCreateNesting));
    EXPECT_EQ(std::count(m_pControl->SpawnResults.begin(), m_pControl->SpawnResults.end(), false), 1);
    Step(10);
    m_pMgr->ClearAll();
    ASSERT_NE(Play("selffall"), nullptr);
    EXPECT_EQ(m_pMgr->GetActive().size(), size_t(CFxInstanceMgr::kMaxCreateNesting));
    for (const FxInstance* instance : m_pMgr->GetActive())
        EXPECT_TRUE(instance->m_Keys.empty());
    // The bound is on the nesting, not on the count: a group played after
    // the chain ended creates as before.
    m_pMgr->ClearAll();
    EXPECT_NE(Play("fallsonce"), nullptr);
    EXPECT_EQ(m_pMgr->GetActive().size(), 2u);
}
