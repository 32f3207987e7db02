// The special-effect manager: type lists and their eviction, banks, the
// per-frame update and removal, the floating numbers and the water detail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SpecialFxTestSupport.h"
#include "EffectShaderMgr.h"
#include "SpecialFXBank.h"

namespace sfxtest {
namespace {

// An effect off the heap that counts its destructions.
class CCountedFX final : public CSpecialFX {
public:
    explicit CCountedFX(int* destroyed, bool keep = true) : m_pDestroyed(destroyed), m_bKeep(keep) {}
    // Counts through a pointer because the object itself is gone by the time a test looks at the
    // number.
    ~CCountedFX() override { ++*m_pDestroyed; }
    // The return value is the effect's vote to stay: with m_bKeep false the manager removes and
    // destroys it in the same pass.
    bool Update() override
    {
        ++m_nUpdates;
        return m_bKeep;
    }
    int* m_pDestroyed;
    bool m_bKeep;
    int m_nUpdates = 0;
};

// The groups and offsets run in parallel, one entry for each character shown, the sign or exponent
// mark included.
struct FloatingCase {
    int32_t value;
    uint32_t kind;
    std::vector<std::string> groups;
    std::vector<float> offsets;
};

class FloatingNumberTest : public ::testing::TestWithParam<FloatingCase> {};

TEST_P(FloatingNumberTest, DigitsBecomeGroupsSpreadAroundTheCentre)
{
    const FloatingCase& c = GetParam();
    FloatingNumberFx fx[16];
    // The last argument is the room in the array. The longest case needs 11 entries, a minus sign
    // and ten digits.
    const size_t count = BuildFloatingNumberFx(c.value, c.kind, fx, 16);
    // Must stop the test on a mismatch, because the loop indexes the expected vectors by this
    // count.
    ASSERT_EQ(count, c.groups.size());
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(fx[i].m_szGroup, c.groups[i]) << i;
        EXPECT_EQ(fx[i].m_fOffset, c.offsets[i]) << i;
    }
}

// A group name is a two-character prefix chosen by the kind plus the character. Characters are 35
// wide and the row starts at -17.5 times their number: four start at -70, eleven at -192.5. The
// exponent mark counts as one character for the start, -35, but pushes the next digit on by 4 * 35
// to 105. The last value is the smallest int32_t, written as a subtraction because its magnitude
// does not fit the type.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FloatingNumberTest,
    ::testing::Values(FloatingCase{1234, 1, {"101", "102", "103", "104"}, {-70.0f, -35.0f, 0.0f, 35.0f}},
                      // The exponent mark is four digits wide.
                      FloatingCase{5, 10, {"30E", "305"}, {-35.0f, 105.0f}},
                      // Kinds 4 and 5 share prefix 0 with kinds outside the table.
                      FloatingCase{7, 4, {"007"}, {-17.5f}}, FloatingCase{7, 11, {"007"}, {-17.5f}},
                      FloatingCase{-3, 6, {"60-", "603"}, {-35.0f, 0.0f}},
                      FloatingCase{-2147483647 - 1, 9,
                                   {"90-", "902", "901", "904", "907", "904", "908", "903", "906", "904", "908"},
                                   {-192.5f, -157.5f, -122.5f, -87.5f, -52.5f, -17.5f, 17.5f, 52.5f, 87.5f, 122.5f,
                                    157.5f}}));

TEST_F(FxTest, FloatingNumberDataPlaysADigitGroupPerCharacterAndKeepsNoEffect)
{
    HOBJECT object = m_Engine.CreateTestObject("target");
    // Plays are compared with this starting count, so whatever the fixture played earlier does not
    // matter.
    const size_t before = m_Effects.m_Played.size();
    CSpecialFX* effect = Create(object, [](IMessageWriter& w) {
        w.WriteBits(59, 8);
        WriteVector(w, LTVector(1, 2, 3));
        w.WriteBits(1234, 32);
        w.WriteBits(1, 32);
    });
    EXPECT_EQ(effect, nullptr);
    ASSERT_EQ(m_Effects.m_Played.size() - before, 4u);
    EXPECT_EQ(m_Effects.m_Played.back().strName, "104");
    EXPECT_EQ(m_Effects.m_Played.back().Position, LTVector(1, 2, 3));
    // Each digit carries its own horizontal offset (the bits of a float), so
    // the digits stand side by side instead of on top of each other.
    const float offsets[] = {-70.0f, -35.0f, 0.0f, 35.0f};
    for (size_t i = 0; i < 4; ++i) {
        float offset = 0.0f;
        // The pass-through word holds the raw bits of a float, so it is copied bytewise; a numeric
        // conversion would give a different value.
        std::memcpy(&offset, &m_Effects.m_Played[before + i].nLastPassThrough, sizeof(offset));
        EXPECT_EQ(offset, offsets[i]) << i;
    }
    // The null result alone would not rule out an effect left in a list, so each one is checked.
    for (uint32_t id = 0; id < SFX_TOTAL_NUMBER; ++id)
        EXPECT_EQ(m_pManager->GetTypeList(id)->GetCount(), 0u) << id;
}

TEST_F(FxTest, ListsHaveTheirCapacities)
{
    const std::pair<uint32_t, uint32_t> capacities[] = {{0, 10},  {1, 50},  {11, 100}, {24, 200}, {26, 500},
                                                        {29, 10}, {35, 100}, {48, 50}, {53, 50},  {54, 50},
                                                        {57, 500}, {59, 0}};
    for (auto [id, capacity] : capacities)
        EXPECT_EQ(m_pManager->GetTypeList(id)->GetCapacity(), capacity) << id;
    // Looking up an id past the table gives null, whereas AddToTypeList() sends such an id to list
    // 0.
    EXPECT_EQ(m_pManager->GetTypeList(60), nullptr);
    EXPECT_EQ(m_pManager->FindEffectByObject(60, nullptr), nullptr);
}

TEST_F(FxTest, AFullListGivesTheSlotOfItsOldestEffectToTheNewOne)
{
    int destroyed = 0;
    std::vector<CCountedFX*> effects;
    // Fifty is the capacity of list 1, so this fills every slot without evicting.
    for (int i = 0; i < 50; ++i) {
        effects.push_back(new CCountedFX(&destroyed));
        ASSERT_TRUE(m_pManager->AddToTypeList(effects.back(), 1));
    }
    CSpecialFXList* list = m_pManager->GetTypeList(1);
    EXPECT_EQ(list->GetCount(), 50u);
    auto* newest = new CCountedFX(&destroyed);
    ASSERT_TRUE(m_pManager->AddToTypeList(newest, 1));
    EXPECT_EQ(destroyed, 1);
    // The new effect takes over the slot of the evicted one instead of going to the end, so slot
    // order is not age order. The next eviction therefore hits slot 1, and slot 0 keeps its
    // effect.
    EXPECT_EQ(list->GetAt(0), newest);
    EXPECT_EQ(list->GetCount(), 50u);
    // The next one evicts the second oldest.
    ASSERT_TRUE(m_pManager->AddToTypeList(new CCountedFX(&destroyed), 1));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list->GetAt(0), newest);
    m_pManager->Clear();
    // 50 from the loop and 2 added later: each was destroyed exactly once, by eviction or by
    // Clear().
    EXPECT_EQ(destroyed, 52);
    EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(FxTest, IdsBeyondTheTableGoToListZeroAndAnEmptyListRefuses)
{
    int destroyed = 0;
    auto* effect = new CCountedFX(&destroyed);
    ASSERT_TRUE(m_pManager->AddToTypeList(effect, 200));
    EXPECT_EQ(m_pManager->GetTypeList(0)->GetAt(0), effect);
    // List 59 has no room at all.
    CCountedFX refused(&destroyed);
    // The effect lives on the stack, so a refusal must leave it to the caller; deleting it here
    // would be an invalid free.
    EXPECT_FALSE(m_pManager->AddToTypeList(&refused, 59));
    EXPECT_FALSE(m_pManager->GetTypeList(0)->Remove(&refused));
    EXPECT_TRUE(m_pManager->GetTypeList(0)->Remove(effect));
    // Only the removed effect has been destroyed. The refused one is still alive at this point, so
    // the count also shows that neither the refusal nor the failed Remove() touched it.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FxTest, UpdateRunsDueEffectsAndRemovesThoseThatAskToGo)
{
    int destroyed = 0;
    auto* staying = new CCountedFX(&destroyed);
    auto* going = new CCountedFX(&destroyed, false);
    m_pManager->AddToTypeList(staying, 11);
    m_pManager->AddToTypeList(going, 24);
    // An interval in seconds between updates. It does not delay the first one, which runs in the
    // Update() below.
    staying->m_fUpdateDelta = 5.0f;
    m_pManager->Update();
    EXPECT_EQ(staying->m_nUpdates, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(m_pManager->GetTypeList(24)->GetCount(), 0u);
    // Not due again until five seconds later.
    m_pManager->Update();
    EXPECT_EQ(staying->m_nUpdates, 1);
    // Six seconds in milliseconds, past the five-second interval; the frame runs before Update()
    // so that the engine has taken up the new time.
    KyvClockAdvance(6000);
    m_Engine.RunFrame();
    m_pManager->Update();
    EXPECT_EQ(staying->m_nUpdates, 2);
}

TEST_F(FxTest, RemovingAnObjectMarksItsEffectsWhichGoAtTheNextUpdate)
{
    HOBJECT object = m_Engine.CreateTestObject("door");
    m_Engine.SetObjectKind(object, 1);
    // Type 11 data, nearly all zeros. As the fields have no names in the message, a changed width
    // or order here shifts everything read after it.
    auto alpha = [&](IMessageWriter& w) {
        w.WriteBits(11, 8);
        w.WriteBits(1, 1);
        for (int i = 0; i < 2; ++i)
            w.WriteBits(0, 32);
        for (int i = 0; i < 3; ++i)
            WriteVector(w, LTVector());
        w.WriteBits(0, 8);
        w.WriteBits(0, 1);
        w.WriteBits(0, 8);
        WriteVector(w, LTVector());
        for (int i = 0; i < 3; ++i)
            w.WriteBits(0, 32);
        w.WriteBits(0, 8);
        WriteFloat(w, 0.5f);
    };
    CSpecialFX* effect = Create(object, alpha);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(m_pManager->FindEffectByObject(11, object), effect);
    m_pManager->OnObjectRemoved(object);
    EXPECT_EQ(m_pManager->GetTypeList(11)->GetCount(), 1u);
    // The link to the object is cut at once, while the effect keeps its place in the list until
    // the next Update(). Code that walks the list in between must expect a null server object.
    EXPECT_EQ(effect->GetServerObject(), nullptr);
    m_pManager->Update();
    EXPECT_EQ(m_pManager->GetTypeList(11)->GetCount(), 0u);
}

TEST_F(FxTest, UnknownTypesAndDataWithoutAReaderMakeNothing)
{
    HOBJECT object = m_Engine.CreateTestObject("thing");
    // These cover an id inside the table with no reader, ids past its end, and 255, the largest
    // value the 8-bit field can carry.
    for (uint32_t id : {0u, 9u, 60u, 100u, 255u})
        EXPECT_EQ(Create(object, [id](IMessageWriter& w) { w.WriteBits(id, 8); }), nullptr) << id;
    EXPECT_EQ(m_pManager->CreateFromMessage(object, nullptr), nullptr);
    // Type 53 has a list with room for 50, so it is the null data that makes this fail, not a lack
    // of space.
    EXPECT_EQ(m_pManager->CreateByType(53, nullptr, nullptr, object), nullptr);
    EXPECT_EQ(m_pManager->GetTypeList(53)->GetCount(), 0u);
}

// The sent word is the reverse of the shown one: 1 for shown sends 0, and 0 sends 1. The last two
// rows each lower one token, vertex 1.1 or pixel 1.0, because both versions must suffice for the
// change to be accepted.
struct WaterDetailCase {
    uint32_t vertexToken, pixelToken;
    uint32_t shown, shader;
    uint32_t sent;
    uint32_t shownAfter, shaderAfter;
};

class WaterDetailTest : public FxTest, public ::testing::WithParamInterface<WaterDetailCase> {};

TEST_P(WaterDetailTest, TellsTheServerWhetherSurfacesAreHidden)
{
    const WaterDetailCase& c = GetParam();
    CEffectShaderMgr::GetInstance()->ApplyShaderVersions(c.vertexToken, c.pixelToken);
    delete m_pManager;
    // The fixture built its manager before this row's shader versions were set, so it is replaced
    // by one constructed under them. TearDown() deletes the replacement.
    m_pManager = new CSpecialFXMgr();
    const uint32_t initial = m_pManager->IsWaterShown();
    m_pManager->SetWaterDetail(c.shown, c.shader);
    std::vector<CRecordedMessage> sent = SentToServer(24);
    ASSERT_EQ(sent.size(), 1u);
    shelltest::CRecordReader reader(sent[0], 32);
    EXPECT_EQ(reader.U32(), c.sent);
    // The message body is one 32-bit word and nothing more.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(sent[0].m_Flags, 0u);
    EXPECT_EQ(m_pManager->IsWaterShown(), c.shownAfter == 2 ? initial : c.shownAfter);
    EXPECT_EQ(m_pManager->IsWaterShaderUsed(), c.shaderAfter == 2 ? initial : c.shaderAfter);
    // The shader manager is a singleton that outlives the test, so the versions are put back to 0
    // for whichever test runs next.
    CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0, 0);
}

// Tokens: vertex 0xFFFE0200 is 2.0, pixel 0xFFFF0101 is 1.1; 2 after means
// "unchanged".
INSTANTIATE_TEST_SUITE_P(Devices, WaterDetailTest,
                         ::testing::Values(WaterDetailCase{0xFFFE0200u, 0xFFFF0101u, 1, 0, 0, 1, 0},
                                           WaterDetailCase{0xFFFE0200u, 0xFFFF0101u, 0, 1, 1, 0, 1},
                                           // No shader support: nothing local changes, the server still
                                           // hears {24, 1}.
                                           WaterDetailCase{0xFFFE0101u, 0xFFFF0101u, 1, 1, 1, 2, 2},
                                           WaterDetailCase{0xFFFE0200u, 0xFFFF0100u, 1, 1, 1, 2, 2}));

struct Pooled {
    int value = 7;
};

TEST(SpecialFXBankTest, AnEmptiedPageIsReusedWithoutANewBlock)
{
    CSpecialFXBank<Pooled> bank;
    std::vector<Pooled*> objects;
    // A page holds 32 objects, so the 33rd, at index 32, opens a second page.
    for (int i = 0; i < 33; ++i)
        objects.push_back(bank.Allocate());
    EXPECT_EQ(bank.GetPageCount(), 2u);
    EXPECT_EQ(bank.GetPagesAllocated(), 2u);
    // The lowest free slot is taken again.
    bank.Free(objects[3], true);
    EXPECT_EQ(bank.Allocate(), objects[3]);
    // The second page empties and waits as a spare.
    bank.Free(objects[32], true);
    EXPECT_EQ(bank.GetPageCount(), 1u);
    EXPECT_EQ(bank.GetSparePageCount(), 1u);
    // A freed address is not freed twice, and a foreign one is ignored.
    bank.Free(objects[32], true);
    Pooled outside;
    bank.Free(&outside, true);
    // 33 were allocated and one is out, so 32 remain: the repeated and the foreign Free() changed
    // nothing.
    EXPECT_EQ(bank.GetInUseCount(), 32u);
    Pooled* again = bank.Allocate();
    // The spare page has come back with the same address, and the total of pages allocated stays
    // at 2.
    EXPECT_EQ(again, objects[32]);
    EXPECT_EQ(again->value, 7);
    EXPECT_EQ(bank.GetPagesAllocated(), 2u);
    EXPECT_EQ(bank.GetSparePageCount(), 0u);
}

} // namespace
} // namespace sfxtest
