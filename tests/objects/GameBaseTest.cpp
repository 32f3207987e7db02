// The world object base: fallback names, the dims box, the numbered
// attribute strings and the partner mood effect.
#include <cstring>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "ButeMgr.h"
#include "GameBase.h"
#include "iltphysics.h"

namespace {

using GameBaseTest = WorldTest;

// The length is passed along with the text, so the parser does not depend on a terminator. A
// failed parse marks the test as failed but lets it go on.
void ParseText(ButeMgr& file, const std::string& text)
{
    EXPECT_TRUE(file.ParseBuffer(text.data(), text.size(), 0, "test.txt"));
}

} // namespace

TEST_F(GameBaseTest, UnnamedObjectsAreNamedByCreationKind)
{
    // The rows depend on their order, because the number is shared by all objects and moves on
    // only when a fallback name is handed out. Kinds 0 and 2 get a name, 1 and 3 leave it empty,
    // and 2.5 is cut to 2. The numbered rows thus run 0, 1, 2, 3 although each row uses a new
    // object.
    const struct {
        float kind;
        const char* name;
    } cases[] = {
        {0.0f, "noname0"}, {1.0f, ""}, {2.0f, "noname1"}, {3.0f, ""}, {2.5f, "noname2"}, {0.0f, "noname3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        GameBase object;
        ObjectCreateStruct record{};
        EXPECT_EQ(object.EngineMessageFn(MID_PRECREATE, &record, c.kind), 1u);
        EXPECT_STREQ(record.m_Name, c.name);
    }
    GameBase object;
    ObjectCreateStruct named{};
    std::strcpy(named.m_Name, "tree");
    object.EngineMessageFn(MID_PRECREATE, &named, 0.0f);
    EXPECT_STREQ(named.m_Name, "tree");
    // Kind 0 has to write a name and answers 0 without a record; kind 1 writes none, so the
    // missing record does not matter.
    EXPECT_EQ(object.EngineMessageFn(MID_PRECREATE, nullptr, 0.0f), 0u) << "no record";
    EXPECT_EQ(object.EngineMessageFn(MID_PRECREATE, nullptr, 1.0f), 1u);

    // The engine's objects of the class get the same names.
    ILTBaseClass* made = Server()->CreateObject(Server()->GetClass("GameBase"), &named);
    ASSERT_NE(made, nullptr);
    ObjectCreateStruct unnamed{};
    ASSERT_NE(Server()->CreateObject(Server()->GetClass("GameBase"), &unnamed), nullptr);
    // Numbers 0 to 3 went to the table above. "tree" kept its own name both times and used up no
    // number, so 4 is next.
    EXPECT_STREQ(unnamed.m_Name, "noname4");
}

TEST_F(GameBaseTest, AtLevelZeroOnlyTypesAboveTwoShowTheirDims)
{
    HOBJECT prop = m_Engine.CreateTestObject("prop");
    HOBJECT marker = m_Engine.CreateTestObject("marker");
    const LTVector dims(3, 4, 5);
    m_Engine.GetPhysics()->SetObjectDims(marker, &dims, 0);

    GameBase propBase(1);
    // The engine did not make this object, so its handle is set by hand; the dims box code works
    // through that handle.
    propBase.m_hObject = prop;
    propBase.UpdateDimsBox();
    EXPECT_EQ(propBase.GetDimsBox(), nullptr);

    GameBase markerBase(3);
    markerBase.m_hObject = marker;
    markerBase.UpdateDimsBox();
    HOBJECT box = markerBase.GetDimsBox();
    ASSERT_NE(box, nullptr);
    // The id is kept as text because it is still needed for the log check after the box is
    // removed.
    const std::string boxId = Id(box);
    EXPECT_TRUE(Logged("CreateAttachment " + Id(marker) + " " + boxId));
    // Dims are half sizes, so the box is scaled to twice each of them: 3 4 5 becomes 6 8 10.
    EXPECT_TRUE(Logged("SetObjectScale " + boxId + " 6 8 10"));
    EXPECT_TRUE(Logged("SetObjectColor " + boxId + " 1 1 1 1")); // "DimsAlpha" made with 1.0
    EXPECT_EQ(Flags(box, OFT_Flags), 0x200201u);

    // A second update keeps the one box.
    markerBase.UpdateDimsBox();
    EXPECT_EQ(markerBase.GetDimsBox(), box);
    markerBase.RemoveDimsBox();
    EXPECT_EQ(markerBase.GetDimsBox(), nullptr);
    EXPECT_FALSE(m_Engine.IsObjectAlive(box));
    EXPECT_TRUE(Logged("RemoveAttachment " + Id(marker) + " " + boxId));
}

TEST_F(GameBaseTest, DimsBoxesTakeTheirColourAndAlphaAndForgetBoxesThatGo)
{
    // Set before the boxes are made, since each box takes its alpha at creation.
    m_Engine.RunConsoleCommand("DimsAlpha 0.5");
    const struct {
        uint8_t type;
        const char* color;
    } cases[] = {{0, "1 1 1"}, {1, "1 0 0"}, {2, "0 0 1"}, {7, "1 1 1"}};
    // CreateDimsBox makes a box for every type, including those that UpdateDimsBox leaves without
    // one at level zero. Type 7 has no colour of its own and falls back to white.
    for (const auto& c : cases) {
        GameBase object(c.type);
        object.m_hObject = m_Engine.CreateTestObject("o");
        object.CreateDimsBox();
        ASSERT_NE(object.GetDimsBox(), nullptr);
        EXPECT_TRUE(Logged("SetObjectColor " + Id(object.GetDimsBox()) + " " + c.color + " 0.5"));
    }
    GameBase object(3);
    object.m_hObject = m_Engine.CreateTestObject("o");
    object.CreateDimsBox();
    HOBJECT box = object.GetDimsBox();
    // The box is removed without telling its owner; the owner's reference has to empty by itself
    // and the attachment has to go with the box.
    Server()->RemoveObject(box);
    EXPECT_EQ(object.GetDimsBox(), nullptr);
    HATTACHMENT attachment = nullptr;
    EXPECT_EQ(Server()->FindAttachment(object.m_hObject, box, &attachment), LT_NOTFOUND);

    GameBase detached(3); // no engine object: no box
    detached.CreateDimsBox();
    EXPECT_EQ(detached.GetDimsBox(), nullptr);
}

TEST_F(GameBaseTest, ObjectListsAndUpdateDelays)
{
    GameBase object;
    object.m_hObject = m_Engine.CreateTestObject("o");
    // The links are built from the tail, as first points to second. The tested object sits in
    // second, behind another object.
    ObjectLink second{object.m_hObject, nullptr};
    ObjectLink first{m_Engine.CreateTestObject("other"), &second};
    ObjectList list{&first, 2};
    // The object is already in the list through second: with 1 nothing is applied, with 0 the call
    // is made all the same.
    object.AddToObjectList(&list, 1);
    EXPECT_FALSE(Logged("ApplyObjectValue " + Id(object.m_hObject)));
    object.AddToObjectList(&list, 0);
    EXPECT_TRUE(Logged("ApplyObjectValue " + Id(object.m_hObject)));
    // A node without an object ends the list.
    first.m_hObject = nullptr;
    EXPECT_FALSE(IsHandleInObjectList(&list, object.m_hObject));
    object.AddToObjectList(nullptr, 0);

    bool active = false;
    // A negative delay makes the object active. A positive one with true leaves that state alone,
    // and with false switches it off.
    object.SetUpdateDelay(-2.0f, false);
    Server()->GetObjectActive(object.m_hObject, &active);
    EXPECT_TRUE(active);
    object.SetUpdateDelay(1.0f, true);
    Server()->GetObjectActive(object.m_hObject, &active);
    EXPECT_TRUE(active) << "kept";
    object.SetUpdateDelay(1.0f, false);
    Server()->GetObjectActive(object.m_hObject, &active);
    EXPECT_FALSE(active);
}

TEST_F(GameBaseTest, NumberedStringsAreReadUpToTheFirstGap)
{
    ButeMgr file;
    // Skin2 is missing, so reading ends there: the count is 2 and Skin3 is not picked up.
    ParseText(file, "[Type]\nSkin0 = \"a.dtx\"\nSkin1 = \"b.dtx\"\nSkin3 = \"d.dtx\"\n[Empty]\nSkin1 = \"x\"\n");
    AttributeStringList list;
    list.Load(file, "Type", "Skin");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.Get(1), "b.dtx");
    list.Load(file, "Empty", "Skin"); // no Skin0: kept
    EXPECT_EQ(list.GetCount(), 2);

    std::string many = "[Many]\n";
    // 300 entries go past the list's limit of 255, and the 200 characters of the first one are
    // there for the cutting check further down.
    for (int i = 0; i < 300; ++i)
        many += "Skin" + std::to_string(i) + " = \"" + std::string(i == 0 ? 200 : 3, 'k') + "\"\n";
    ButeMgr big;
    ParseText(big, many);
    list.Load(big, "Many", "Skin");
    EXPECT_EQ(list.GetCount(), 255);

    // Slots are written only as far as the caller has them, each cut to fit.
    std::vector<char> slots(4 * 128 + 1, '#');
    // Starting at index 1 with four slots fills slots 1 to 3; the other strings of the list have
    // no room and are left out.
    list.CopyTo(1, slots.data(), 4, 128);
    EXPECT_EQ(slots[0], '#') << "slot 0 is before the first index";
    EXPECT_STREQ(&slots[128], "kkk");
    EXPECT_STREQ(&slots[3 * 128], "kkk");
    EXPECT_EQ(slots[4 * 128], '#');
    list.CopyTo(0, slots.data(), 4, 128);
    // The 200 characters are cut to 127, which leaves the last byte of the slot for the
    // terminator.
    EXPECT_EQ(std::strlen(&slots[0]), 127u);
}

TEST_F(GameBaseTest, PartnerMoodEffects)
{
    auto mood = [](int32_t type, int32_t min, int32_t max) {
        PartnerMoodTemplate record{};
        record.iMoodType = type;
        record.iMoodRangeMin = min;
        record.iMoodRangeMax = max;
        return record;
    };
    m_Data.m_Moods = {mood(1, 0, 9), mood(2, 10, 19), mood(3, 20, 29), mood(4, 30, 39), mood(5, 40, 49),
                      mood(9, 90, 99)};
    // Without a bad state the value picks a range and its mood type picks the effect: 15 lies in
    // 10 to 19, type 2, giving PartnerMood7. Types 3 and 9 have no effect, and 500 lies in no
    // range. A bad state from 1 to 4 wins over the mood, even where the mood has no effect, while
    // 5 and -1 are ignored.
    const struct {
        int32_t value, badState;
        const char* effect;
    } cases[] = {
        {5, 0, "PartnerMood1"},   {15, 0, "PartnerMood7"}, {25, 0, nullptr},       {35, 0, "PartnerMood6"},
        {45, 0, "PartnerMood5"},  {95, 0, nullptr},        {500, 0, nullptr},      {25, 1, "PartnerBadState1"},
        {25, 4, "PartnerBadState4"}, {5, 3, "PartnerBadState3"}, {5, 5, "PartnerMood1"}, {5, -1, "PartnerMood1"},
    };
    for (const auto& c : cases) {
        // Joins both inputs into one number that differs for each row, such as 254 for value 25
        // with bad state 4.
        SCOPED_TRACE(c.value * 10 + c.badState);
        const char* effect = GetPartnerMoodEffectName(c.value, c.badState);
        if (c.effect) {
            EXPECT_STREQ(effect, c.effect);
        } else {
            EXPECT_EQ(effect, nullptr);
        }
    }
}
