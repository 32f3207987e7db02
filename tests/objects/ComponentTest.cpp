// The component switch, the NPC, guild-building and window NPC looks, and the
// transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComponentTestSupport.h"
#include "NpcComponents.h"
#include "TransformComponent.h"
#include "WorldRecords.h"

namespace {

// An owner that writes down what the component system tells it.
class RecordingOwner : public CGameObjectBase {
public:
    // Both switch callbacks are logged as text with the old type before the new, so a change from
    // type 1 to type 4 reads "switching 1>4" here and "switched 1>4" below.
    void OnBodyComponentSwitching(uint32_t oldType, uint32_t newType) override
    {
        m_Calls.push_back("switching " + std::to_string(oldType) + ">" + std::to_string(newType));
    }
    void OnBodyComponentSwitched(uint32_t oldType, uint32_t newType) override
    {
        m_Calls.push_back("switched " + std::to_string(oldType) + ">" + std::to_string(newType));
    }
    void OnComponentReady(uint32_t type) override { m_Calls.push_back("ready " + std::to_string(type)); }
    void OnComponentChanged(uint32_t type) override { m_Calls.push_back("changed " + std::to_string(type)); }
    // One list for all four callbacks, so a test can check their order relative to each other and
    // not just that each was called.
    std::vector<std::string> m_Calls;
};

// A component with a fixed type whose Build and Refresh do nothing, so neither can add entries to
// the owner's log during a switch.
class PlainComponent : public TComponentBase {
public:
    explicit PlainComponent(uint32_t type) : m_nType(type) {}
    uint32_t GetComponentType() override { return m_nType; }
    int32_t Build() override { return 0; }
    void Refresh() override {}

private:
    uint32_t m_nType;
};

constexpr uint64_t kNpcId = 0x6F00000000000001ull;

} // namespace

TEST(ComponentSwitch, TellsTheOwnerAroundTheSwap)
{
    RecordingOwner owner;
    PlainComponent body(1);
    PlainComponent shape(4);
    body.Attach(&owner);
    shape.Attach(&owner);
    IComponent* current = &body;
    // The current pointer is replaced in place, and the return value is the owner that was passed
    // in.
    EXPECT_EQ(SwitchComponent(&owner, current, &shape), &owner);
    EXPECT_EQ(current, &shape);
    // "changed" carries the outgoing type and "ready" the incoming one, both between the two
    // switch calls. Comparing the whole list also catches an extra or repeated call.
    EXPECT_EQ(owner.m_Calls, (std::vector<std::string>{"switching 1>4", "changed 1", "ready 4", "switched 1>4"}));

    // Without a current component nothing happens, not even the swap.
    owner.m_Calls.clear();
    IComponent* none = nullptr;
    EXPECT_EQ(SwitchComponent(&owner, none, &body), &owner);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(owner.m_Calls.empty());
}

TEST(ComponentHelpers, IdListsKeepNonzeroIds)
{
    std::set<uint32_t> ids{7};
    // The list is added to what the set already holds, so 7 survives. Zero, the empty field and
    // "x" are dropped, and the second 12 collapses in the set, which leaves 5, 7 and 12.
    ParseIdList("12;0;5;;x;12", ids);
    EXPECT_EQ(ids, (std::set<uint32_t>{5, 7, 12}));
    ParseIdList("", ids);
    EXPECT_EQ(ids.size(), 3u);
}

class NpcComponentTest : public ComponentTest {
protected:
    // Puts a guard NPC in the manager: template 7001 leads to model 91, whose child list names
    // three items, each with a socket the guard model has. Tests override a part of this data or
    // attach a look of their own to the same NPC.
    void SetUp() override
    {
        ComponentTest::SetUp();
        RegisterModel("Models\\Npc\\Guard.ltb", {"body00"}, {"Head", "LHand", "RHand"});
        RegisterModel("Models\\Npc\\Tower.ltb", {}, {"Head"});
        m_Parts.AddModel(301, "Models\\Item\\Hat.ltb", "Head");
        m_Parts.AddModel(302, "Models\\Item\\Sword.ltb", "RHand");
        m_Parts.AddModel(303, "Models\\Item\\Shield.ltb", "LHand");
        m_Parts.AddNpcTemplate(7001, 91, "Guard");
        // The child ids are deliberately not in ascending order, so the tests can tell the written
        // order from the planned one. The equip type 6 is what the look reports once this model is
        // applied.
        m_Parts.AddModel(91, "Models\\Npc\\Guard.ltb", "", "303;301;302", "fx_guard").nEquipType = 6;
        m_Record.nTemplateId = 7001;
        m_pNpc = m_pMgr->AddNpc(kNpcId, m_Record);
        // Stops the setup here on failure, as the next line would go through a null pointer.
        ASSERT_NE(m_pNpc, nullptr);
        m_hNpc = m_pNpc->GetHandle();
        // The effect readers scan all recorded messages, so whatever was sent while the NPC was
        // created must go first.
        m_Engine.ClearRecordedMessages();
    }
    // Counts the manager's whole table, not just what hangs on this NPC.
    size_t AttachmentCount() { return m_pMgr->GetAttachmentTable().size(); }

    // Tests copy this entry and change single fields, because the manager's replace call takes a
    // complete record.
    NpcInfoEntry m_Record{};
    CGameObjectBase* m_pNpc = nullptr;
    HOBJECT m_hNpc = nullptr;
};

TEST_F(NpcComponentTest, ChildrenAttachFromTheEndOnePerBuildThenTheEffect)
{
    CNpcComponent look;
    look.Attach(m_pNpc);
    // Refresh only applies the model and plans the rest; the attachment count is still 0 below.
    look.Refresh();
    EXPECT_EQ(look.GetData().m_nTemplateId, 7001u);
    EXPECT_EQ(look.GetData().GetModelId(), 91u);
    EXPECT_EQ(look.GetEquipType(), 6);
    // Planned in ascending id order although the record says "303;301;302". Build takes from the
    // back, so 303 is attached first.
    EXPECT_EQ(look.GetData().m_PendingChildren, (std::vector<uint32_t>{301, 302, 303}));
    EXPECT_EQ(AttachmentCount(), 0u);

    // 303 (the shield) first, then 302, then 301.
    const char* sockets[] = {"LHand", "RHand", "Head"};
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(look.Build(), 1);
        // Checks the filled and the still empty sockets after each step: at step 1, LHand and
        // RHand hold something and Head does not.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(At(m_hNpc, sockets[i]) != nullptr, i <= step) << "step " << step << " socket " << sockets[i];
        EXPECT_TRUE(EffectsOn(m_hNpc).empty()) << "effects come after the children";
    }
    EXPECT_EQ(ModelOf(At(m_hNpc, "RHand")), "Models\\Item\\Sword.ltb");
    EXPECT_EQ(look.GetData().m_Children, (std::set<uint32_t>{301, 302, 303}));
    // The fourth call finds no child left and starts the effect.
    EXPECT_EQ(look.Build(), 1);
    EXPECT_EQ(EffectsOn(m_hNpc), (std::vector<std::string>{"fx_guard"}));
    EXPECT_EQ(look.Build(), 1) << "nothing left, still answers 1";
    EXPECT_EQ(AttachmentCount(), 3u);

    // Switching away removes children and the effect.
    HOBJECT hat = At(m_hNpc, "Head");
    // The hat's handle had to be fetched before this call, since its socket is empty afterwards.
    look.NotifyOwnerChanged();
    EXPECT_FALSE(m_Engine.IsObjectAlive(hat));
    EXPECT_EQ(At(m_hNpc, "LHand"), nullptr);
    EXPECT_EQ(AttachmentCount(), 0u);
    EXPECT_EQ(EffectsEndedOn(m_hNpc), (std::vector<std::string>{"fx_guard"}));
    EXPECT_EQ(look.GetData().m_nTemplateId, 0u);
    EXPECT_EQ(look.GetData().GetModelId(), 0u);
    EXPECT_EQ(look.GetEquipType(), 0);

    // ... and it can come back and build from nothing.
    look.Refresh();
    EXPECT_EQ(look.GetData().m_PendingChildren.size(), 3u);
}

TEST_F(NpcComponentTest, TheSameModelIsNotRebuilt)
{
    CNpcComponent look;
    look.Attach(m_pNpc);
    look.Refresh();
    // Loops on the pending list because Build answers 1 even when it has nothing left to do, so
    // its result cannot end the loop.
    while (!look.GetData().m_PendingChildren.empty())
        look.Build();
    m_Engine.ClearObjectCallLog();

    // Another template with the same model: nothing changes, not even the
    // applied template id.
    m_Parts.AddNpcTemplate(7002, 91, "Guard captain");
    m_Parts.AddModel(91, "Models\\Npc\\Guard.ltb", "", "303;301;302", "fx_guard");
    NpcInfoEntry captain = m_Record;
    captain.nTemplateId = 7002;
    ASSERT_EQ(m_pMgr->ReplaceNpcData(kNpcId, captain), 1);
    // The NPC's own look answered the change; only this one is watched.
    m_Engine.ClearObjectCallLog();
    // The comparison is by model: 7002 also leads to 91, so Refresh stops early and the look still
    // reports 7001.
    look.Refresh();
    EXPECT_EQ(look.GetData().m_nTemplateId, 7001u);
    EXPECT_FALSE(Logged("SetObjectFilenames " + Id(m_hNpc) + " Models\\Npc\\Guard.ltb"));
    EXPECT_EQ(AttachmentCount(), 3u);
    EXPECT_TRUE(look.GetData().m_PendingChildren.empty());
}

TEST_F(NpcComponentTest, ModelsWithoutChildListsOrRecordsPlanNothing)
{
    m_Parts.AddModel(92, "Models\\Npc\\Tower.ltb");
    m_Parts.AddNpcTemplate(7003, 92, "Tower");
    m_Parts.AddModel(92, "Models\\Npc\\Tower.ltb");
    NpcInfoEntry tower = m_Record;
    tower.nTemplateId = 7003;
    m_pMgr->ReplaceNpcData(kNpcId, tower);
    CNpcComponent look;
    look.Attach(m_pNpc);
    look.Refresh();
    EXPECT_EQ(ModelOf(m_hNpc), "Models\\Npc\\Tower.ltb");
    EXPECT_TRUE(look.GetData().m_PendingChildren.empty());
    // The model's own id is queued for effects even though its effect name is empty.
    EXPECT_EQ(look.GetData().m_PendingEffects, (std::vector<uint32_t>{92}));

    // An owner the manager does not know builds nothing.
    CNpcComponent stray;
    RecordingOwner unknown;
    stray.Attach(&unknown);
    // Build answers 0 when it cannot reach a known owner, and 1 otherwise, even for a child that
    // failed.
    EXPECT_EQ(stray.Build(), 0);
    stray.Refresh();
    EXPECT_EQ(stray.GetData().m_nTemplateId, 0u);
    CNpcComponent detached;
    EXPECT_EQ(detached.Build(), 0);
}

TEST_F(NpcComponentTest, AChildTheModelRefusesIsRemovedAndNotRetried)
{
    m_Parts.AddModel(304, "Models\\Item\\Tail.ltb", "Tail");
    // 304 has the higher id and is therefore tried first, which shows that a refused child does
    // not hold up 301 behind it.
    m_Parts.AddModel(91, "Models\\Npc\\Guard.ltb", "", "304;301", "");
    CNpcComponent look;
    look.Attach(m_pNpc);
    look.Refresh();
    EXPECT_EQ(look.Build(), 1); // 304: no such socket
    EXPECT_EQ(AttachmentCount(), 0u);
    EXPECT_EQ(look.GetData().m_Children.count(304), 0u);
    EXPECT_EQ(look.Build(), 1); // 301
    EXPECT_EQ(look.GetData().m_Children, (std::set<uint32_t>{301}));
    EXPECT_TRUE(look.GetData().m_PendingChildren.empty());
}

namespace {

// The canned answer and the log of questions live at file scope because AnswerBuilding is a plain
// function. They outlast a test, so the test sets them before use.
GuildBuildingLevelKey g_Building;
bool g_bHasBuilding = false;
std::vector<std::pair<uint32_t, uint32_t>> g_BuildingAsks;

// Fills the entry even when it returns false, so the caller has to go by the return value.
bool AnswerBuilding(uint32_t first, uint32_t second, GuildBuildingLevelKey& entry)
{
    g_BuildingAsks.push_back({first, second});
    entry = g_Building;
    return g_bHasBuilding;
}

} // namespace

TEST_F(NpcComponentTest, GuildBuildingsShowTheirLevelElseTheTemplate)
{
    m_Parts.AddModel(95, "Models\\Npc\\Tower.ltb", "", "301", "fx_tower");
    m_Parts.AddLevel(40, 2, 95);
    g_BuildingAsks.clear();
    g_Building = {40, 2};
    g_bHasBuilding = true;
    SetGuildBuildingSource(AnswerBuilding);
    NpcInfoEntry building = m_Record;
    // Only the low 32 bits are used for the question: 0x0000000900000123 is asked as 0x123,
    // together with building 77.
    building.nOwnerId = 0x0000000900000123ull;
    building.nBuildingId = 77;
    m_pMgr->ReplaceNpcData(kNpcId, building);

    CGBNpcComponent look;
    look.Attach(m_pNpc);
    look.Refresh();
    EXPECT_EQ(g_BuildingAsks.front(), (std::pair<uint32_t, uint32_t>{0x123, 77}));
    // The answer {40, 2} finds the level row, which names model 95 and so the tower file, in place
    // of the template's 91.
    EXPECT_EQ(ModelOf(m_hNpc), "Models\\Npc\\Tower.ltb");
    EXPECT_EQ(look.GetData().GetModelId(), 95u);
    EXPECT_EQ(look.GetComponentType(), uint32_t(kGBNpcComponent));
    // Children and effects of the template's model are planned; Build
    // attaches nothing.
    EXPECT_EQ(look.GetData().m_PendingChildren, (std::vector<uint32_t>{301, 302, 303}));
    EXPECT_EQ(look.Build(), 1);
    EXPECT_EQ(AttachmentCount(), 0u);

    // The same building model again: nothing happens.
    m_Engine.ClearObjectCallLog();
    look.Refresh();
    EXPECT_FALSE(Logged("SetObjectFilenames " + Id(m_hNpc) + " Models\\Npc\\Tower.ltb"));

    // A level without its row falls back to the template's model.
    g_Building = {40, 3};
    EXPECT_EQ(look.GetBuildingModelId(building), 91u);
    g_bHasBuilding = false;
    EXPECT_EQ(look.GetBuildingModelId(building), 91u);
    // The applied model was 95 and is now resolved to 91, so this Refresh does set the model.
    look.Refresh();
    EXPECT_EQ(ModelOf(m_hNpc), "Models\\Npc\\Guard.ltb");
    EXPECT_EQ(look.GetData().GetModelId(), 91u);
    // The source is set globally; clearing it keeps later tests from reaching AnswerBuilding.
    SetGuildBuildingSource(nullptr);
}

TEST_F(NpcComponentTest, WindowNpcsFindTheRecordBehindTheirEntry)
{
    CGuiNpcComponent look;
    EXPECT_EQ(look.GetComponentType(), uint32_t(kGuiNpcComponent));
    EXPECT_EQ(look.GetGuiNpcRecord(nullptr), nullptr);
    NpcInfoEntry shown = m_Record;
    shown.nObjectId = kNpcId;
    const uint64_t windowId = NewLocalObjectId();
    CGameObjectBase* window = m_pMgr->AddGuiNpc(windowId, 501, shown);
    ASSERT_NE(window, nullptr);
    // Compares pointers: the result is the manager's own record for the NPC, found through the
    // object id in the window entry, not the entry itself.
    EXPECT_EQ(look.GetGuiNpcRecord(window), m_pMgr->GetNpcData(kNpcId));
    shown.nObjectId = 0x6F000000000000FFull;
    m_pMgr->ReplaceGuiNpcData(windowId, 501, shown);
    EXPECT_EQ(look.GetGuiNpcRecord(window), nullptr) << "no such NPC";
    EXPECT_EQ(look.GetGuiNpcRecord(m_pNpc), nullptr) << "no window entry";
}

// Adds two shapes to the guard NPC that use the same model file and share child 302, while 301 and
// 303 belong to one shape each.
class TransformTest : public NpcComponentTest {
protected:
    void SetUp() override
    {
        NpcComponentTest::SetUp();
        RegisterModel("Models\\Shape\\Wolf.ltb", {"wolf00", "wolf01"}, {"Head", "RHand", "LHand"});
        m_Parts.AddModel(120, "Models\\Shape\\Wolf.ltb", "", "301;302", "fx_wolf");
        m_Parts.AddModel(121, "Models\\Shape\\Wolf.ltb", "", "302;303", "fx_wolf2");
    }
};

TEST_F(TransformTest, AppliesTheShapeWithItsChildrenAtOnceAndTearsItDown)
{
    CTransformComponent shape;
    EXPECT_EQ(shape.GetComponentType(), uint32_t(kTransformComponent));
    shape.SetComponentType(kTransformComponentAlt);
    EXPECT_EQ(shape.GetComponentType(), uint32_t(kTransformComponentAlt));
    shape.Attach(m_pNpc);
    shape.SetModelId(120);
    // SetModelId only stores the wish; Refresh applies it and attaches the children without
    // waiting for Build.
    shape.Refresh();
    EXPECT_EQ(ModelOf(m_hNpc), "Models\\Shape\\Wolf.ltb");
    EXPECT_EQ(shape.GetAppliedModelId(), 120u);
    EXPECT_NE(At(m_hNpc, "Head"), nullptr);
    EXPECT_NE(At(m_hNpc, "RHand"), nullptr);
    EXPECT_EQ(m_Engine.GetShownPieces(m_hNpc), (std::vector<std::string>{"wolf00", "wolf01"}));
    EXPECT_EQ(EffectsOn(m_hNpc), (std::vector<std::string>{"fx_wolf"}));
    EXPECT_EQ(shape.Build(), 1);

    // The applied model again is refused; the children stay as they are.
    HOBJECT hat = At(m_hNpc, "Head");
    // Refused by model id, not by file: 121 below uses the same wolf file and is applied.
    EXPECT_EQ(shape.ApplyModel(120), 0);
    shape.Refresh();
    EXPECT_EQ(At(m_hNpc, "Head"), hat);
    EXPECT_EQ(EffectsOn(m_hNpc).size(), 1u);

    // Another shape keeps the shared child and swaps the others.
    HOBJECT sword = At(m_hNpc, "RHand");
    // Read while the hat still exists, as the next Refresh destroys it.
    const uint32_t hatId = m_Engine.GetObjectId(hat);
    shape.SetModelId(121);
    shape.Refresh();
    EXPECT_EQ(shape.GetChildren(), (std::set<uint32_t>{302, 303}));
    // (The new child may take the freed handle: the hat is told by its id.)
    EXPECT_EQ(At(m_hNpc, "Head"), nullptr);
    for (CGameObjectBase* child : m_pMgr->GetAttachmentTable())
        EXPECT_NE(m_Engine.GetObjectId(child->GetHandle()), hatId);
    // The same handle as before, so child 302 was kept and not removed and attached again.
    EXPECT_EQ(At(m_hNpc, "RHand"), sword);
    EXPECT_NE(At(m_hNpc, "LHand"), nullptr);

    shape.NotifyOwnerChanged();
    // Covers everything recorded since the setup, so the change from 120 to 121 added no stop
    // message for fx_wolf to this list.
    EXPECT_EQ(EffectsEndedOn(m_hNpc), (std::vector<std::string>{"fx_wolf2"}));
    EXPECT_EQ(At(m_hNpc, "RHand"), nullptr);
    EXPECT_EQ(At(m_hNpc, "LHand"), nullptr);
    EXPECT_EQ(m_pMgr->GetAttachmentTable().size(), 0u);
    EXPECT_EQ(shape.GetAppliedModelId(), 0u);
    // The requested id is cleared along with the applied one, so a later Refresh needs a new
    // SetModelId first.
    EXPECT_EQ(shape.GetModelId(), 0u);
    EXPECT_TRUE(shape.GetChildren().empty());

    // A model id without a record applies nothing.
    shape.SetModelId(999);
    shape.Refresh();
    EXPECT_EQ(shape.GetAppliedModelId(), 0u);
}
