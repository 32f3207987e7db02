// Engine support types: message holder, object references, rotations,
// bounded formatting and the appearance tests.
#include <gtest/gtest.h>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "KyvEngine.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltserver.h"

#include <cmath>
#include <cstring>

namespace {

// Points the module's pointers at a fresh engine for one test.
class EngineTypesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The server and the client pointers are both bound here, so a test about a missing
        // interface has to clear the one it wants gone.
        g_pLTCommon = m_Engine.GetCommon();
        g_pObjRefLTServer = m_Engine.GetServer();
        g_pObjRefLTClient = m_Engine.GetClient();
    }
    void TearDown() override
    {
        // gtest runs TearDown before it destroys the fixture, so the globals are emptied while
        // m_Engine still exists and no later test sees a pointer to a dead engine.
        g_pLTCommon = nullptr;
        g_pObjRefLTServer = nullptr;
        g_pObjRefLTClient = nullptr;
    }
    CKyvEngine m_Engine;
};

} // namespace

TEST_F(EngineTypesTest, MessageRefHoldsOneReferenceToItsWriterAndReader)
{
    {
        // The inner scope ends the life of both holders before the live message count is read
        // again after it.
        CMessageRef message;
        message.Create();
        ASSERT_NE(message.Writer(), nullptr);
        message.Writer()->WriteBits(17, 32);
        CMessageRef read;
        message.GetRead(read);
        ASSERT_NE(read.Reader(), nullptr);
        EXPECT_EQ(read.Reader()->ReadBits(32), 17u);
        // Two messages are alive: the one being written and the separate one that GetRead produced
        // from it.
        EXPECT_EQ(m_Engine.GetLiveMessageCount(), 2);
        EXPECT_EQ(message.Release(), 0u); // the last reference
        EXPECT_TRUE(message.IsEmpty());
        // Releasing an empty holder is allowed and gives 0 again.
        EXPECT_EQ(message.Release(), 0u);
        message.GetRead(read); // no writer: the read holder is emptied
        EXPECT_TRUE(read.IsEmpty());
    }
    EXPECT_EQ(m_Engine.GetLiveMessageCount(), 0);

    // Without the common interface, Create has nowhere to get a writer from, and the holder must
    // stay empty.
    g_pLTCommon = nullptr;
    CMessageRef unbound;
    unbound.Create();
    EXPECT_TRUE(unbound.IsEmpty());
}

TEST_F(EngineTypesTest, ObjectReferenceIsClearedWhenTheEngineRemovesTheObject)
{
    HOBJECT npc = m_Engine.CreateTestObject("npc");
    LTObjRef reference;
    reference.SetObject(npc);
    EXPECT_EQ(reference.GetObject(), npc);
    // A copy must be linked to the object in its own right, since the single removal below has to
    // clear both references.
    LTObjRef copy(reference);
    EXPECT_EQ(copy.GetObject(), npc);

    m_Engine.GetServer()->RemoveObject(npc);
    EXPECT_EQ(reference.GetObject(), nullptr);
    EXPECT_EQ(copy.GetObject(), nullptr);
    EXPECT_FALSE(reference.IsLinked());

    // A handle the engine refuses leaves the reference empty.
    reference.SetObject(npc);
    EXPECT_EQ(reference.GetObject(), nullptr);
}

TEST_F(EngineTypesTest, ObjectReferenceUsesTheClientWhenNoServerIsBound)
{
    HOBJECT npc = m_Engine.CreateTestObject("npc");
    // With the server pointer gone, both linking and the later unlinking by assigning null have to
    // go through the client.
    g_pObjRefLTServer = nullptr;
    LTObjRef reference(npc);
    EXPECT_EQ(reference.GetObject(), npc);
    reference = nullptr;
    EXPECT_EQ(reference.GetObject(), nullptr);
}

TEST_F(EngineTypesTest, ObjectReferenceWithNoInterfaceKeepsWhatItHeld)
{
    HOBJECT first = m_Engine.CreateTestObject("first");
    HOBJECT second = m_Engine.CreateTestObject("second");
    LTObjRef reference(first);
    g_pObjRefLTServer = nullptr;
    g_pObjRefLTClient = nullptr;
    // With neither interface bound, SetObject changes nothing, not even for a null handle. The
    // link made earlier stays in the engine.
    reference.SetObject(second);
    EXPECT_EQ(reference.GetObject(), first);
    reference.SetObject(nullptr);
    EXPECT_EQ(reference.GetObject(), first);
    // The engine still clears it.
    m_Engine.GetServer()->RemoveObject(first);
    EXPECT_EQ(reference.GetObject(), nullptr);
}

namespace {

// Keeps the arguments of the last notice, so a test can check who was told about what.
class CReceiver final : public ILTObjRefReceiver {
public:
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override
    {
        m_pReference = reference;
        m_hObject = object;
    }
    LTObjRefNotifier* m_pReference = nullptr;
    HOBJECT m_hObject = nullptr;
};

} // namespace

TEST_F(EngineTypesTest, NotifierTellsItsReceiver)
{
    HOBJECT npc = m_Engine.CreateTestObject("npc");
    CReceiver receiver;
    LTObjRefNotifier reference(&receiver);
    reference = npc;
    m_Engine.GetServer()->RemoveObject(npc);
    // The receiver gets the address of the notifier itself and the handle that was lost, although
    // the notifier reads null once the removal is done.
    EXPECT_EQ(receiver.m_pReference, &reference);
    EXPECT_EQ(receiver.m_hObject, npc);
    EXPECT_EQ(reference.GetObject(), nullptr);
}

namespace {

// Compares component by component in x, y, z, w order. A quaternion and its negation describe the
// same rotation but do not pass as equal here, so the sign matters too.
void ExpectRotation(const LTRotation& actual, float x, float y, float z, float w)
{
    EXPECT_NEAR(actual.m_Quat[0], x, 1e-6f);
    EXPECT_NEAR(actual.m_Quat[1], y, 1e-6f);
    EXPECT_NEAR(actual.m_Quat[2], z, 1e-6f);
    EXPECT_NEAR(actual.m_Quat[3], w, 1e-6f);
}

} // namespace

TEST(Rotation, QuaternionToMatrixIgnoresScale)
{
    // The squared length is 1 + 4 + 9 + 16 = 30, so dividing each component by the root of 30
    // gives the unit quaternion of the same rotation.
    const LTRotation raw(1.0f, 2.0f, 3.0f, 4.0f);
    const float n = std::sqrt(30.0f);
    const LTRotation unit(1.0f / n, 2.0f / n, 3.0f / n, 4.0f / n);
    LTMatrix a, b;
    QuaternionToMatrix(raw, a);
    QuaternionToMatrix(unit, b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6f) << r << "," << c;
    EXPECT_EQ(a.m[3][3], 1.0f);
    EXPECT_EQ(a.m[0][3], 0.0f);

    // The way back gives the unit quaternion, not the raw one, because the matrix no longer
    // carries the scale.
    LTRotation back;
    MatrixToQuaternion(back, a);
    ExpectRotation(back, unit.m_Quat[0], unit.m_Quat[1], unit.m_Quat[2], unit.m_Quat[3]);
}

TEST(Rotation, MatrixToQuaternionTakesTheLargestDiagonalPathAtHalfTurns)
{
    // A half turn has w = 0. About x the rotation's diagonal is 1, -1, -1, its sum is -1, and 1 +
    // sum = 0, so a conversion that divides by w has nothing to divide by.
    struct Case {
        const char* name;
        LTRotation rotation;
        float expected[4];
    };
    const Case cases[] = {
        {"identity", LTRotation(0, 0, 0, 1), {0, 0, 0, 1}},
        {"half turn about x", LTRotation(1, 0, 0, 0), {1, 0, 0, 0}},
        {"half turn about y", LTRotation(0, 1, 0, 0), {0, 1, 0, 0}},
        {"half turn about z", LTRotation(0, 0, 1, 0), {0, 0, 1, 0}},
        {"quarter turn about y", LTRotation(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)),
         {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LTMatrix matrix;
        QuaternionToMatrix(c.rotation, matrix);
        // Starts from values that no expected result contains, so a component left unwritten shows
        // up.
        LTRotation back(9, 9, 9, 9);
        MatrixToQuaternion(back, matrix);
        ExpectRotation(back, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }
}

TEST(VectorMath, SubtractAndLength)
{
    LTVector out;
    Vec3Subtract(LTVector(4, 6, 3), LTVector(1, 2, 3), out);
    EXPECT_EQ(out, LTVector(3, 4, 0));
    EXPECT_FLOAT_EQ(Vec3Length(out), 5.0f);
}

TEST(FormatText, KeepsSizeMinusOneCharactersAndANul)
{
    char buffer[8];
    // The fill removes any zero bytes, so the terminator found below must come from FormatText.
    // The full text "abcdef-42" has nine characters, of which a buffer of eight keeps seven.
    std::memset(buffer, 'x', sizeof(buffer));
    FormatText(buffer, sizeof(buffer), "%s-%d", "abcdef", 42);
    EXPECT_STREQ(buffer, "abcdef-");
    FormatText(buffer, sizeof(buffer), "%d", 7);
    EXPECT_STREQ(buffer, "7");

    // Size 0 leaves no room even for the terminator, so neither byte may change.
    char untouched[2] = {'a', 'b'};
    FormatText(untouched, 0, "%d", 1);
    EXPECT_EQ(untouched[0], 'a');
    EXPECT_EQ(untouched[1], 'b');
}

TEST(Appearance, ComponentTypesAttachedAsModels)
{
    // The attached types form two ranges, 1 to 3 and 12 to 15, tested on both sides of their
    // edges. The negative values wrap to huge unsigned ones and must fall outside too.
    const struct {
        uint32_t type;
        bool attached;
    } cases[] = {{0, false},  {1, true},   {2, true},   {3, true},         {4, false},
                 {9, false},  {11, false}, {12, true},  {13, true},        {14, true},
                 {15, true},  {16, false}, {uint32_t(-1), false}, {uint32_t(-12), false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsObjectComponentType(c.type), c.attached) << c.type;
}

TEST(Appearance, BasePieceNamesMatchExactly)
{
    for (const char* name : {"hair00", "head00", "body00", "arm00", "cuff00", "hand00", "thigh00", "leg00", "foot00"})
        EXPECT_TRUE(IsBasePieceName(name)) << name;
    // Each name misses by one detail: case, a digit too few or too many, a trailing space, no text
    // at all, or an unlisted piece.
    for (const char* name : {"Hair00", "HEAD00", "body0", "arm000", "foot00 ", "", "cape00"})
        EXPECT_FALSE(IsBasePieceName(name)) << name;
    EXPECT_FALSE(IsBasePieceName(nullptr));
}
