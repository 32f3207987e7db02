// Props, prop types and their editor plug-ins.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "DeferredCreateMgr.h"
#include "KyvText.h"
#include "Prop.h"
#include "PropTypeMgr.h"
#include "iltphysics.h"

namespace {

// Runs props through their whole life: type attributes are parsed from this text, placed props are
// recorded as deferred entries, and entries near the view become objects that are removed once out
// of range for long enough. The type manager registers itself in a global that the props and the
// editor plug-ins look up, so one manager can exist at a time. The deferred manager has two
// states: before its first Update a placed prop is only recorded, afterwards it is created at
// once. The sections vary on purpose: "bush" lacks most keys, "Nothing" has no model, and number 4
// is skipped.
const char* kPropTypes =
    "[PropType0]\n"
    "Type = \"Tree\"\n"
    "Filename = \"Props\\Tree.ltb\"\n"
    "Skin0 = \"Props\\Bark.dtx\"\n"
    "Skin1 = \"Props\\Leaves.dtx\"\n"
    "RenderStyle0 = \"rs\\leaves.ltb\"\n"
    "Scale = <2.0, 3.0, 4.0>\n"
    "ObjectColor = <255.0, 128.0, 0.0>\n"
    "Alpha = 0.5\n"
    "Visible = 1\nSolid = 1\nGravity = 0\nShadow = 0\nMoveToFloor = 0\n"
    "Additive = 1\n"
    "[PropType1]\n"
    "Type = \"bush\"\n"
    "Filename = \"Props\\Bush.ltb\"\n"
    "[PropType2]\n"
    "Type = \"Nothing\"\n"
    "[PropType3]\n"
    "Type = \"apple\"\n"
    "Filename = \"Props\\Apple.ltb\"\n"
    "Scale = <1.0, 1.0, 1.0>\nObjectColor = <255.0, 255.0, 255.0>\nAlpha = 1.0\n"
    "Visible = 1\nSolid = 0\nGravity = 0\nShadow = 0\nMoveToFloor = 1\n"
    "[PropType5]\n"
    "Type = \"Unreached\"\n";

class PropTest : public WorldTest {
protected:
    // The base fixture comes first, and the attribute file must be on disk before Init reads it.
    void SetUp() override
    {
        WorldTest::SetUp();
        m_Folder.Write("Game/Attributes/PropTypes.txt", kPropTypes);
        m_pTypes = std::make_unique<CPropTypeMgr>();
        ASSERT_EQ(m_pTypes->Init("Attributes\\PropTypes.txt"), 1);
    }
    // Undoes SetUp backwards: the object classes are released while the type manager still exists,
    // and the manager goes before the base fixture.
    void TearDown() override
    {
        m_Engine.ReleaseObjectClasses();
        m_pTypes.reset();
        WorldTest::TearDown();
    }
    // Without a record of the caller's own, the scale starts at (1, 1, 1), which a prop type
    // treats as "no scale of its own" and replaces with its type's scale. Pass a record to inspect
    // what creation wrote into it. The result is null when the prop was deferred or refused.
    ILTBaseClass* MakeProp(const char* className, std::vector<CWorldProp> props, ObjectCreateStruct* record = nullptr)
    {
        ObjectCreateStruct local{};
        local.m_Scale = LTVector(1, 1, 1);
        return m_Engine.CreateWorldObject(className, props, record ? record : &local);
    }
    // Ends the loading state, so that later prop types are created immediately instead of being
    // recorded. Tests that count entries must not call it before placing their props.
    void StartWorld() { CDeferredCreateMgr::GetInstance()->Update(); }

    // Owns the manager behind g_pPropTypeMgr. Resetting it sets that global back to null, which
    // tests use to make room for another manager or to try out a missing one.
    std::unique_ptr<CPropTypeMgr> m_pTypes;
};

} // namespace

TEST_F(PropTest, PropTypesAreReadSectionBySection)
{
    EXPECT_EQ(g_pPropTypeMgr, m_pTypes.get());
    ASSERT_EQ(m_pTypes->GetNumTypes(), 4) << "the sections end at the first missing number";
    // The file says "Tree": type names are found regardless of case.
    const PropTypeInfo* tree = m_pTypes->FindType("TREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_nIndex, 0);
    EXPECT_EQ(tree->m_Filename, "Props\\Tree.ltb");
    EXPECT_EQ(tree->m_Skins.GetCount(), 2);
    EXPECT_EQ(tree->m_vScale, LTVector(2, 3, 4));
    EXPECT_EQ(tree->m_vColor, LTVector(255, 128, 0));
    EXPECT_EQ(tree->m_fAlpha, 0.5f);
    EXPECT_EQ(tree->m_bAdditive, 1);
    EXPECT_EQ(tree->m_bMoveToFloor, 0);

    // Missing keys: the parser's no-values, and the log.
    const PropTypeInfo* bush = m_pTypes->FindType("bush");
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(bush->m_vScale, LTVector(0, 0, 0));
    EXPECT_EQ(bush->m_fAlpha, 0.0f);
    // A missing number reads as INT32_MIN here, so a flag must not be tested for non-zero alone.
    // The additive flag below is different and falls back to 0.
    EXPECT_EQ(bush->m_bVisible, INT32_MIN);
    EXPECT_EQ(bush->m_bAdditive, 0);
    EXPECT_EQ(bush->m_Skins.GetCount(), 0);
    EXPECT_NE(std::string(m_pTypes->GetButeMgr().GetErrorString()).find("Symbol not found - [PropType"),
              std::string::npos);

    EXPECT_EQ(m_pTypes->FindType("Nowhere"), nullptr);
    EXPECT_EQ(m_pTypes->GetTypeByIndex(3)->m_TypeName, "apple");
    // Index 4 is one past the last type and gives null, not a neighbouring entry.
    EXPECT_EQ(m_pTypes->GetTypeByIndex(4), nullptr);

    // The first manager still holds the global, so a second Init is refused even though the file
    // is valid.
    CPropTypeMgr second;
    EXPECT_EQ(second.Init("Attributes\\PropTypes.txt"), 0) << "one manager at a time";
    m_pTypes.reset();
    EXPECT_EQ(g_pPropTypeMgr, nullptr);
    // The global is free by now, so the failure comes from the file. A failed Init must leave the
    // global null, or props would look up types in an empty manager.
    CPropTypeMgr missing;
    EXPECT_EQ(missing.Init("Attributes\\Nowhere.txt"), 0);
    EXPECT_EQ(g_pPropTypeMgr, nullptr);
    EXPECT_EQ(missing.Init(nullptr), 0);
}

TEST_F(PropTest, TypeFilesFitTheCreationRecord)
{
    std::string many = "[PropType0]\nType = \"Big\"\nFilename = \"" + std::string(200, 'f') + "\"\n";
    // Forty skins and, below, twelve render styles exceed what a creation record can take. Skin 31
    // is also far too long for its slot.
    for (int i = 0; i < 40; ++i)
        many += "Skin" + std::to_string(i) + " = \"" + std::string(i == 31 ? 250 : 4, char('a' + i % 26)) + "\"\n";
    for (int i = 0; i < 12; ++i)
        many += "RenderStyle" + std::to_string(i) + " = \"rs" + std::to_string(i) + "\"\n";
    m_Folder.Write("Game/Attributes/Many.txt", many);
    // The fixture's manager must go first, or the Init below would return 0.
    m_pTypes.reset();
    CPropTypeMgr types;
    ASSERT_EQ(types.Init("Attributes\\Many.txt"), 1);
    const PropTypeInfo* big = types.FindType("Big");
    ASSERT_NE(big, nullptr);
    // The 200 characters are already cut once while parsing. ApplyFiles cuts again, to the
    // record's smaller slot.
    EXPECT_EQ(big->m_Filename.size(), PropTypeInfo::kMaxText);
    EXPECT_EQ(big->m_Skins.GetCount(), 40);

    auto record = std::make_unique<ObjectCreateStruct>();
    *record = ObjectCreateStruct{};
    big->ApplyFiles(*record);
    // 99 characters and the terminator fill the 100-byte file name.
    EXPECT_EQ(std::string(record->m_Filename), std::string(99, 'f'));
    EXPECT_STREQ(record->m_SkinNames[0], "aaaa");
    EXPECT_EQ(std::strlen(record->m_SkinNames[31]), 127u) << "cut to the slot";
    EXPECT_STREQ(record->m_RenderStyleNames[9], "rs9");
    EXPECT_EQ(std::string(record->m_Name), "") << "nothing past the ten render styles";

    // No render style: the default one.
    const PropTypeInfo plain;
    *record = ObjectCreateStruct{};
    plain.ApplyFiles(*record);
    EXPECT_STREQ(record->m_RenderStyleNames[0], "rs\\default.ltb");
}

TEST_F(PropTest, PropTypesDeferWhileTheWorldLoads)
{
    // StartWorld is not called here, so the world counts as loading: creation returns null and
    // leaves an entry behind.
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    EXPECT_EQ(MakeProp("PropType", {CWorldProp::Text("Type", "Tree"), CWorldProp::Vector("Pos", LTVector(1, 2, 3)),
                                    CWorldProp::Rotation("Rotation", LTRotation(0, 1, 0, 0)),
                                    CWorldProp::Long("CullDistance", 0)}),
              nullptr);
    ASSERT_EQ(deferred->GetEntryCount(), 1u);
    EXPECT_EQ(deferred->GetEntry(0)->m_Kind, uint32_t(kDeferredProp));
    EXPECT_EQ(deferred->GetEntry(0)->m_Pos, LTVector(1, 2, 3));
    EXPECT_EQ(deferred->GetEntry(0)->m_CullDistance, 0);
    EXPECT_EQ(deferred->GetPropCount(), 1u);

    // Console variable "Prop" works as an off switch: at 1 the prop is neither created nor
    // recorded.
    m_Engine.RunConsoleCommand("Prop 1");
    EXPECT_EQ(MakeProp("PropType", {CWorldProp::Text("Type", "Tree")}), nullptr);
    EXPECT_EQ(deferred->GetEntryCount(), 1u) << "\"Prop\" 1: no prop at all";
    // The switch has to be released first, or the refusal below would prove nothing about the cap.
    m_Engine.RunConsoleCommand("Prop 0");
    // One prop is already recorded, so a cap of 1 is reached and the next one is dropped.
    m_Engine.RunConsoleCommand("PropCount 1");
    EXPECT_EQ(MakeProp("PropType", {CWorldProp::Text("Type", "Tree")}), nullptr);
    EXPECT_EQ(deferred->GetEntryCount(), 1u) << "\"PropCount\" caps the props";
}

TEST_F(PropTest, APropTypeTakesItsTypesLook)
{
    CModelDesc tree;
    tree.m_Dims = LTVector(10, 20, 10);
    // The model is registered before the prop exists, because creation looks it up by file name.
    m_Engine.RegisterModel("Props\\Tree.ltb", tree);
    StartWorld();
    ObjectCreateStruct record{};
    record.m_Scale = LTVector(1, 1, 1);
    // The type is written in lower case here and still matches "Tree".
    auto* prop = static_cast<PropType*>(MakeProp("PropType", {CWorldProp::Text("Type", "tree"),
                                                              CWorldProp::Bool("Solid", true),
                                                              CWorldProp::Bool("Multiply", true)},
                                                 &record));
    ASSERT_NE(prop, nullptr);
    EXPECT_STREQ(record.m_Filename, "Props\\Tree.ltb");
    EXPECT_STREQ(record.m_SkinNames[1], "Props\\Leaves.dtx");
    EXPECT_STREQ(record.m_RenderStyleNames[0], "rs\\leaves.ltb");
    const HOBJECT object = prop->m_hObject;
    EXPECT_TRUE(Logged("SetObjectFilenames " + Id(object) + " Props\\Tree.ltb"));
    // The solid flag is raised by the level and taken away again.
    EXPECT_EQ(Flags(object, OFT_Flags) & (0x400u | 0x200u | 0x1u | 0x2000u), 0x400u | 0x200u | 0x1u);
    // File colours run from 0 to 255 and the object's from 0 to 1: 128 / 255 is the 0.501961 in
    // the log line below, where the type's alpha of 0.5 follows as the fourth number.
    EXPECT_EQ(prop->GetColor(), LTVector(1.0f, 128.0f / 255.0f, 0.0f));
    EXPECT_TRUE(Logged("SetObjectColor " + Id(object) + " 1 0.501961 0 0.5"));
    EXPECT_EQ(prop->GetScale(), LTVector(2, 3, 4)) << "its own scale was (1, 1, 1)";
    EXPECT_TRUE(Logged("SetObjectScale " + Id(object) + " 2 3 4"));

    // A scale of its own stays; a type without "Scale" gives (0, 0, 0).
    auto* scaled = static_cast<PropType*>(MakeProp("PropType", {CWorldProp::Text("Type", "Tree"),
                                                                CWorldProp::Vector("Scale", LTVector(1, 1, 2))}));
    EXPECT_EQ(scaled->GetScale(), LTVector(1, 1, 2));
    auto* bush = static_cast<PropType*>(MakeProp("PropType", {CWorldProp::Text("Type", "Bush")}));
    EXPECT_EQ(bush->GetScale(), LTVector(0, 0, 0));

    // No type, or a type without a model: no prop.
    EXPECT_EQ(MakeProp("PropType", {CWorldProp::Text("Type", "Nothing")}), nullptr);
    EXPECT_EQ(MakeProp("PropType", {CWorldProp::Text("Type", "Missing")}), nullptr);
    // Comes last because the lookups above need the manager.
    m_pTypes.reset();
    EXPECT_EQ(MakeProp("PropType", {CWorldProp::Text("Type", "Tree")}), nullptr) << "no manager, no type";
}

TEST_F(PropTest, IdleAnimationsStartAtARandomTime)
{
    CModelDesc still;
    // "Idle2" exists, but the search counts up from "Idle1" and stops at the first gap, so it is
    // not found.
    still.m_Animations = {{"Idle2", 500}};
    m_Engine.RegisterModel("Props\\Still.ltb", still);
    CModelDesc swaying;
    // "Walk" sits between the idle animations so that the position in the idle list and the
    // model's animation index differ: the second idle animation has index 2.
    swaying.m_Animations = {{"Idle1", 1000}, {"Walk", 50}, {"Idle2", 2000}, {"Idle3", 3000}};
    m_Engine.RegisterModel("Props\\Sway.ltb", swaying);
    auto* none = static_cast<Prop*>(MakeProp("Prop", {CWorldProp::Text("Filename", "Props\\Still.ltb")}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetIdleAnimationCount(), 0u) << "no \"Idle1\": none";
    win_srand(3);
    auto* sway = static_cast<Prop*>(MakeProp("Prop", {CWorldProp::Text("Filename", "Props\\Sway.ltb")}));
    ASSERT_EQ(sway->GetIdleAnimationCount(), 3u);
    // Seeding again replays the draws the prop made during creation. The order matters: first
    // which animation, then the time within it. A further draw in the prop's constructor or
    // creation code would break this test.
    win_srand(3);
    const int pick = RandomRange(0, 2);
    const uint32_t indexes[] = {0, 2, 3};
    const uint32_t lengths[] = {1000, 2000, 3000};
    // The upper limit is the length of the chosen animation: if pick is 1, animation 2 starts
    // somewhere from 0 to 2000.
    const int time = RandomRange(0, int(lengths[pick]));
    const std::string id = Id(sway->m_hObject);
    EXPECT_TRUE(Logged("SetObjectAnimation " + id + " " + std::to_string(indexes[pick])));
    EXPECT_TRUE(Logged("SetAnimationLooping " + id + " 1"));
    EXPECT_TRUE(Logged("ResetObjectAnimation " + id));
    EXPECT_TRUE(Logged("SetAnimationTime " + id + " " + std::to_string(time)));
}

TEST_F(PropTest, SixtyPropsInRangeUnderABudgetOfFiftyMakeTheFiftyNearest)
{
    // Positions run from z = 10 to z = 600 in recording order, so entry 0 is the nearest and
    // distance order equals index order.
    for (int i = 0; i < 60; ++i)
        MakeProp("PropType", {CWorldProp::Text("Type", "Apple"),
                              CWorldProp::Vector("Pos", LTVector(0, 0, 10.0f * float(i + 1)))});
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    ASSERT_EQ(deferred->GetEntryCount(), 60u);
    // The box holds all sixty, which leaves the budget as the only reason to hold a prop back.
    m_Engine.SetViewBox(LTVector(-5000, 0, -5000), LTVector(5000, 0, 5000));
    // Build comes after the last prop is recorded and before the Update that creates objects.
    deferred->Build();
    deferred->Update();
    for (size_t i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        // Entry 49 at z = 500 is the last one made; entry 50 at z = 510 has to wait.
        EXPECT_EQ(deferred->GetEntry(i)->m_bCreated, i < 50 ? 1 : 0);
    }
    auto* nearest = static_cast<PropType*>(Server()->HandleToObject(deferred->GetEntry(0)->m_hObject.GetObject()));
    ASSERT_NE(nearest, nullptr);
    // The link runs both ways: the entry holds the object's handle and the prop points back to its
    // entry.
    EXPECT_EQ(nearest->GetDeferredEntry(), deferred->GetEntry(0));
    EXPECT_EQ(nearest->GetTypeName(), "Apple");
}

// A map of many props: entries stay where they were recorded while more
// come, each made prop holds its own, and a new map's entries replace them.
TEST_F(PropTest, AManyPropMapKeepsEveryEntryInPlaceUntilTheNextMap)
{
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    // The nearest last: what is made comes from the latest entries.
    const int kProps = 700;
    // Entry i lies at z = 10 * (700 - i): entry 0 at 7000, entry 650 at 500 and entry 699 at 10.
    for (int i = 0; i < kProps; ++i) {
        MakeProp("PropType", {CWorldProp::Text("Type", "Apple"),
                              CWorldProp::Vector("Pos", LTVector(0, 0, 10.0f * float(kProps - i)))});
        if (i == 0) {
            ASSERT_EQ(deferred->GetEntryCount(), 1u);
        }
    }
    const DeferredCreateEntry* first = deferred->GetEntry(0);
    ASSERT_EQ(deferred->GetEntryCount(), size_t(kProps));
    EXPECT_EQ(first->m_Pos, LTVector(0, 0, 10.0f * kProps));
    // Wider than in the test before, because entry 0 at z = 7000 must be in range as well.
    m_Engine.SetViewBox(LTVector(-10000, 0, -10000), LTVector(10000, 0, 10000));
    deferred->Build();
    deferred->Update();
    std::vector<PropType*> made;
    for (int i = 0; i < kProps; ++i) {
        SCOPED_TRACE(i);
        DeferredCreateEntry* entry = deferred->GetEntry(size_t(i));
        EXPECT_EQ(entry->m_Pos, LTVector(0, 0, 10.0f * float(kProps - i)));
        // The fifty nearest are entries 650 to 699, the reverse of the recording order, so
        // creation goes by distance and not by index.
        ASSERT_EQ(entry->m_bCreated, i >= kProps - 50 ? 1 : 0);
        if (!entry->m_bCreated)
            continue;
        auto* prop = static_cast<PropType*>(Server()->HandleToObject(entry->m_hObject.GetObject()));
        ASSERT_NE(prop, nullptr);
        // The prop keeps a plain pointer to its entry, so entries must not move in memory while
        // props are alive.
        EXPECT_EQ(prop->GetDeferredEntry(), entry);
        made.push_back(prop);
    }
    EXPECT_EQ(deferred->GetEntry(0), first);

    // The next map: the props still alive lose their entries, and the new
    // map's are recorded afresh.
    deferred->Clear();
    for (PropType* prop : made)
        EXPECT_EQ(prop->GetDeferredEntry(), nullptr);
    // Update ran earlier, yet this prop is recorded and not created: Clear also returns to the
    // loading state. The prop count starts again from 1.
    MakeProp("PropType", {CWorldProp::Text("Type", "Apple"), CWorldProp::Vector("Pos", LTVector(5, 0, 5))});
    ASSERT_EQ(deferred->GetEntryCount(), 1u);
    EXPECT_EQ(deferred->GetEntry(0)->m_Pos, LTVector(5, 0, 5));
    EXPECT_EQ(deferred->GetEntry(0)->m_bCreated, 0);
    EXPECT_EQ(deferred->GetPropCount(), 1u);
}

TEST_F(PropTest, PlacedPropsGoFiveSecondsAfterTheyLeftTheView)
{
    CModelDesc apple;
    apple.m_Dims = LTVector(3, 4, 12);
    m_Engine.RegisterModel("Props\\Apple.ltb", apple);
    // The top of this box, y = 0, is the floor under the prop's starting height of 50.
    m_Engine.AddCollisionBox(LTVector(-100, -10, -100), LTVector(100, 0, 100));
    MakeProp("PropType", {CWorldProp::Text("Type", "Apple"), CWorldProp::Vector("Pos", LTVector(0, 50, 20))});
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    DeferredCreateEntry* entry = deferred->GetEntry(0);
    m_Engine.SetViewBox(LTVector(-500, 0, -500), LTVector(500, 0, 500));
    deferred->Build();
    deferred->Update();
    ASSERT_EQ(entry->m_bCreated, 1);
    auto* prop = static_cast<PropType*>(Server()->HandleToObject(entry->m_hObject.GetObject()));
    ASSERT_NE(prop, nullptr);

    // The first update places it on the floor.
    Run(1000);
    EXPECT_EQ(entry->m_bNeedsPlacement, 0);
    // Floor height 0, plus the model's half height of 4, plus a gap of 0.1.
    EXPECT_EQ(entry->m_Pos, LTVector(0, 4.1f, 20));
    // The length of the half dimensions: the square root of 9 + 16 + 144 is 13.
    EXPECT_EQ(entry->m_Radius, 13.0f);

    // Moves the view away from the prop. Leaving the range does not remove it at once; the time
    // since it was last in range decides.
    m_Engine.SetViewBox(LTVector(5000, 0, 5000), LTVector(6000, 0, 6000));
    deferred->Update();
    EXPECT_EQ(entry->m_bInRange, 0);
    // Sets the time stamp back instead of waiting. Exactly 5000 ms still counts as inside the
    // limit.
    entry->m_LastInRangeTime = timeGetTime() - 5000;
    prop->OnUpdate();
    EXPECT_TRUE(m_Engine.IsObjectAlive(prop->m_hObject)) << "5000 ms out of range: kept";
    // Frozen props never go.
    m_Engine.RunConsoleCommand("PropNoUpdate 1");
    entry->m_LastInRangeTime = timeGetTime() - 5001;
    // Already past the limit, but the frozen update returns before the removal check.
    EXPECT_EQ(prop->OnUpdate(), 0u);
    EXPECT_TRUE(m_Engine.IsObjectAlive(prop->m_hObject));
    m_Engine.RunConsoleCommand("PropNoUpdate 0");
    // Same time stamp as before: only the freeze was lifted, so this update removes the prop.
    prop->OnUpdate();
    EXPECT_FALSE(m_Engine.IsObjectAlive(prop->m_hObject)) << "5001 ms: removed";
    // The entry outlives its object and records that none exists now.
    EXPECT_EQ(entry->m_bCreated, 0);
}

TEST_F(PropTest, APropOfItsOwnHasNoEntryToKeep)
{
    // A plain "Prop" names its model directly and is created at once, without StartWorld and
    // without a prop type.
    auto* prop = static_cast<Prop*>(MakeProp("Prop", {CWorldProp::Text("Filename", "Props\\Rock.ltb"),
                                                      CWorldProp::Bool("Additive", true)}));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(Flags(prop->m_hObject, OFT_Flags) & 0x200u, 0x200u);
    Run(3000);
    EXPECT_TRUE(m_Engine.IsObjectAlive(prop->m_hObject));
    // With no entry there is no range to leave, so the removal rule for placed props does not
    // apply.
    EXPECT_EQ(prop->GetDeferredEntry(), nullptr);
}

TEST_F(PropTest, EditorPlugInsListTypesAndPreviewModels)
{
    // The plug-in interface fills slots supplied by the caller: here eight slots of 32 characters
    // cut from one buffer.
    std::vector<char> text(8 * 32);
    std::vector<char*> slots(8);
    for (size_t i = 0; i < 8; ++i)
        slots[i] = &text[i * 32];
    uint32_t count = 0;
    CPropTypePlugin types;
    // The property name matches in lower case too. Names come back sorted without regard to case,
    // while the file order is Tree, bush, Nothing, apple.
    ASSERT_EQ(types.GetPropertyStrings("", "type", slots.data(), &count, 8, 32), LT_OK);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(slots[0], "apple");
    EXPECT_STREQ(slots[1], "bush");
    EXPECT_STREQ(slots[2], "Nothing");
    EXPECT_STREQ(slots[3], "Tree");
    count = 0;
    // A property the plug-in does not list is not an error: the call succeeds and adds no strings.
    EXPECT_EQ(types.GetPropertyStrings("", "Skin", slots.data(), &count, 8, 32), LT_OK);
    EXPECT_EQ(count, 0u);
    // Room for two while the count plus one stays below three.
    CPropTypeMgrPlugin names;
    count = 0;
    // With a limit of 3, counts 0 and 1 pass the test and 2 does not, so two of the four names are
    // returned.
    EXPECT_EQ(names.GetPropertyStrings("", "Type", slots.data(), &count, 3, 32), LT_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(names.GetPropertyStrings("", "Type", nullptr, &count, 3, 32), LT_UNSUPPORTED);

    char model[64];
    EXPECT_EQ(types.GetPreviewModel("", "TREE", model, sizeof(model), nullptr), LT_OK);
    // The preview uses the type's file name with the extension changed from ltb to ltc.
    EXPECT_STREQ(model, "Props\\Tree.ltc");
    // This type exists but has no model, which is reported in the same way as an unusable buffer
    // below.
    EXPECT_EQ(types.GetPreviewModel("", "Nothing", model, sizeof(model), nullptr), LT_UNSUPPORTED);
    EXPECT_EQ(types.GetPreviewModel("", "Tree", model, 0, nullptr), LT_UNSUPPORTED);
    EXPECT_EQ(types.GetPreviewModel("", "Tree", nullptr, 64, nullptr), LT_UNSUPPORTED);

    CPropPlugin plain;
    EXPECT_EQ(plain.GetPropertyStrings("", "Type", slots.data(), &count, 8, 32), LT_OK);
    // The plain prop plug-in has no previews, even for a name that is a valid type.
    EXPECT_EQ(plain.GetPreviewModel("", "Tree", model, sizeof(model), nullptr), LT_UNSUPPORTED);
}

TEST_F(PropTest, WithoutTheServersManagerThePlugInReadsItsOwn)
{
    m_pTypes.reset();
    // A different folder and a type name absent from the fixture's file, so "Fern" can only come
    // from this copy.
    m_Folder.Write("Game/Res/Attributes/PropTypes.txt", "[PropType0]\nType = \"Fern\"\nFilename = \"f.ltb\"\n");
    CPropTypeMgrPlugin names;
    std::vector<char> text(4 * 32);
    std::vector<char*> slots{&text[0], &text[32], &text[64], &text[96]};
    uint32_t count = 0;
    // The first argument is the folder in which the plug-in looks for Attributes, and it is used
    // because no manager is registered.
    ASSERT_EQ(names.GetPropertyStrings("Res", "Type", slots.data(), &count, 4, 32), LT_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(slots[0], "Fern");
}
