// Lite objects and their manager: registration by name and serial number,
// activation, renaming, class searches and the world resets.
#include <memory>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "GameBaseLite.h"
#include "LiteObjectMgr.h"
#include "ltserverobj.h"

// Drives CLiteObjectMgr with objects built in the engine's order, a constructor call followed by
// Init with a creation record. The fixture installs its own manager before each test and the
// objects are registered with it as they are created, so the tests act on objects and read the
// outcome from the manager's lists, name lookup and serial numbers. The fixture owns the objects,
// while the manager is handed plain pointers.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// Counts the InitialUpdate calls, which shows how often NotifyAdded has started an object; the
// base behaviour still runs.
class CountingLite : public GameBaseLite {
public:
    using GameBaseLite::GameBaseLite;
    void InitialUpdate(float kind) override
    {
        GameBaseLite::InitialUpdate(kind);
        ++m_InitialUpdates;
    }
    int m_InitialUpdates = 0;
};

class LiteObjectTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        SetLiteObjectMgr(&m_Manager);
    }
    // Empties the manager while the module is still loaded. The objects themselves live until the
    // fixture is destroyed, and they go before m_Manager because they are declared after it.
    void TearDown() override
    {
        SetLiteObjectMgr(nullptr);
        m_Manager.Reset();
        ModuleTest::TearDown();
    }

    // A lite object made as the engine makes one: construction, then the
    // creation step with the record.
    CountingLite* Make(const char* name, bool active = true, HCLASS objectClass = nullptr)
    {
        // The vector holds owning pointers, so the raw pointers given to the tests stay valid when
        // it grows.
        m_Objects.push_back(std::make_unique<CountingLite>(active));
        CountingLite* object = m_Objects.back().get();
        ObjectCreateStruct record{};
        std::snprintf(record.m_Name, sizeof(record.m_Name), "%s", name);
        record.m_hClass = objectClass;
        EXPECT_EQ(object->Init(&record, PRECREATE_NORMAL), 1u);
        return object;
    }

    // Searches the whole console log, so the result is a running total for the test and not the
    // number since the last call.
    size_t WarningCount() const
    {
        size_t count = 0;
        for (const std::string& line : m_Engine.GetConsoleLines())
            if (line.find("WARNING: Duplicate lite object name") != std::string::npos)
                ++count;
        return count;
    }

    CLiteObjectMgr m_Manager;
    std::vector<std::unique_ptr<CountingLite>> m_Objects;
};

} // namespace

TEST_F(LiteObjectTest, RegistersByNameAndWarnsOnceForADuplicate)
{
    CountingLite* first = Make("Volume");
    EXPECT_TRUE(first->IsRegistered());
    // The lookup ignores case, which is also why "volume" below counts as a duplicate of "Volume".
    EXPECT_EQ(m_Manager.FindByName("VOLUME"), first);
    EXPECT_EQ(WarningCount(), 0u);

    CountingLite* second = Make("volume");
    EXPECT_EQ(WarningCount(), 1u);
    // The newer object takes over the name, yet both stay in the active list.
    EXPECT_EQ(m_Manager.FindByName("Volume"), second);
    EXPECT_EQ(m_Manager.GetActiveCount(), 2u);
    // Adding an object that is already listed only warns.
    m_Manager.Add(second);
    EXPECT_EQ(WarningCount(), 2u);
    EXPECT_EQ(m_Manager.GetActiveCount(), 2u);
    EXPECT_EQ(std::string(m_Engine.GetConsoleLines().back()),
              "WARNING: Duplicate lite object name volume encountered");
}

TEST_F(LiteObjectTest, SerialsFollowTheActiveThenTheInactiveList)
{
    CountingLite* a = Make("a");
    CountingLite* b = Make("b");
    CountingLite* c = Make("c");
    CountingLite* off = Make("off", false);
    EXPECT_EQ(m_Manager.GetSerial(a), 0);
    // a, b and c are active and take 0 to 2, so the first inactive object gets 3.
    EXPECT_EQ(m_Manager.GetSerial(off), 3);
    EXPECT_EQ(m_Manager.GetSerial(nullptr), -1);

    // b goes behind off in the inactive list, which gives the order a 0, c 1, off 2, b 3.
    b->Deactivate();
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(m_Manager.GetActiveCount(), 2u);
    EXPECT_EQ(m_Manager.GetInactiveCount(), 2u);
    // Once the numbers are reassigned, b follows the two active objects.
    EXPECT_EQ(m_Manager.GetSerial(b), 3);
    EXPECT_EQ(m_Manager.GetBySerial(0), a);
    EXPECT_EQ(m_Manager.GetBySerial(1), c);
    EXPECT_EQ(m_Manager.GetBySerial(2), off);
    EXPECT_EQ(m_Manager.GetBySerial(3), b);
    // Four objects use 0 to 3, so 4 and -1 are both out of range and give null.
    EXPECT_EQ(m_Manager.GetBySerial(4), nullptr);
    EXPECT_EQ(m_Manager.GetBySerial(-1), nullptr);

    // Activating through the manager sets the flag and moves the object back.
    m_Manager.OnActivated(off);
    EXPECT_TRUE(off->IsActive());
    // off joins the end of the active list, after a with 0 and c with 1.
    EXPECT_EQ(m_Manager.GetSerial(off), 2);
    EXPECT_EQ(m_Manager.GetActiveCount(), 3u);
    EXPECT_EQ(m_Manager.GetInactiveCount(), 1u);
}

TEST_F(LiteObjectTest, RenameMovesTheNameEntry)
{
    CountingLite* object = Make("Before");
    object->SetName("After");
    EXPECT_STREQ(object->GetName(), "After");
    EXPECT_EQ(m_Manager.FindByName("Before"), nullptr);
    EXPECT_EQ(m_Manager.FindByName("after"), object);
}

TEST_F(LiteObjectTest, FindObjectsOfClassCountsAndCollects)
{
    int32_t count = 0;
    int32_t value = 0;
    ClassDef** classes = ObjectDLLSetup(&count, Server(), &value);
    // Must come before the GetClass calls, which can find the module's classes only after the
    // engine has been given them.
    m_Engine.RegisterObjectClasses(classes, count);
    HCLASS kVolume = Server()->GetClass("AIVolume");
    HCLASS kOther = Server()->GetClass("Container");
    Make("v1", true, kVolume);
    Make("o1", true, kOther);
    CountingLite* v2 = Make("v2", false, kVolume);
    EXPECT_EQ(m_Manager.FindObjectsOfClass(kVolume, nullptr), 2u);
    std::vector<GameBaseLite*> found;
    EXPECT_EQ(m_Manager.FindObjectsOfClass(kVolume, &found), 2u);
    ASSERT_EQ(found.size(), 2u);
    // Inactive objects are found too, and v2 follows the active v1.
    EXPECT_EQ(found[1], v2);
    // A class counts its derived classes' objects as well.
    Make("fly", true, Server()->GetClass("AIVolumeFly"));
    // v1, v2 and fly all derive from this class and make 3; the container does not count.
    EXPECT_EQ(m_Manager.FindObjectsOfClass(Server()->GetClass("AISpatialRepresentation"), nullptr), 3u);
    EXPECT_EQ(m_Manager.FindObjectsOfClass(Server()->GetClass("AIVolumeFly"), nullptr), 1u);
}

TEST_F(LiteObjectTest, WorldResetsReleaseAndStartTheObjects)
{
    m_Manager.ResetLists();
    EXPECT_EQ(m_Manager.GetActiveCount(), 0u);
    ASSERT_NE(Server()->FindConsoleVariable("ShowLiteObjectInfo"), nullptr);
    EXPECT_EQ(Server()->GetConsoleVariableFloat(Server()->FindConsoleVariable("ShowLiteObjectInfo")), 0.0f);
    Server()->SetConsoleVariable("ShowLiteObjectInfo", "1");
    m_Manager.ResetLists(); // bound once: the value stays
    EXPECT_EQ(Server()->GetConsoleVariableFloat(Server()->FindConsoleVariable("ShowLiteObjectInfo")), 1.0f);

    CountingLite* a = Make("a");
    CountingLite* b = Make("b", false);
    EXPECT_EQ(m_Manager.GetAddedCount(), 2u);
    m_Manager.NotifyAdded();
    EXPECT_EQ(a->m_InitialUpdates, 1);
    // The inactive object gets its first update as well.
    EXPECT_EQ(b->m_InitialUpdates, 1);
    EXPECT_EQ(m_Manager.GetAddedCount(), 0u);
    m_Manager.NotifyAdded();
    // The first call emptied the list of added objects, so a second one starts nothing again.
    EXPECT_EQ(a->m_InitialUpdates, 1);

    m_Manager.ResetLists();
    EXPECT_EQ(m_Manager.GetActiveCount() + m_Manager.GetInactiveCount(), 0u);
    // The reset moves active and inactive objects alike to the released list, and the next
    // NotifyAdded empties that list.
    EXPECT_EQ(m_Manager.GetReleasedCount(), 2u);
    EXPECT_EQ(m_Manager.FindByName("a"), nullptr);
    m_Manager.NotifyAdded();
    EXPECT_EQ(m_Manager.GetReleasedCount(), 0u);
}

TEST_F(LiteObjectTest, SavesAndLoadsTheActiveFlag)
{
    CountingLite* object = Make("saved", false);
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    // Fills the 32 bits that LoadState passes over ahead of the flag.
    writer->WriteBits(0x12345678, 32);
    object->SaveState(writer);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    // Turned on after saving, so the object can end up inactive only if LoadState really applies
    // the saved flag.
    object->Activate();
    // Layout {32 bits ignored, 1 bit active} when the version is not 2001.
    object->LoadState(reader);
    EXPECT_FALSE(object->IsActive());
    reader->Release();
    writer->Release();
    // Without a creation record Init answers 0.
    EXPECT_EQ(object->Init(nullptr, PRECREATE_NORMAL), 0u);
}
