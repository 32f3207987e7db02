// The spec set: creation order, the reset broadcast and destruction.
#include "SpecTestSupport.h"

#include "GameStatusManage.h"
#include "SpecDispatcher.h"
#include "SpecPlaceholders.h"
#include "SpecPointers.h"

namespace {

using DataObjectTest = SpecModuleTest;

TEST_F(DataObjectTest, CreatesTheSpecSetInItsFixedOrder)
{
    ASSERT_TRUE(GetDataObjectList().empty());
    CreateDataObjects();
    const auto& list = GetDataObjectList();
    ASSERT_EQ(list.size(), 63u);
    EXPECT_EQ(list[0], static_cast<CDataObject*>(g_pLoginSpec));
    EXPECT_EQ(list[2], static_cast<CDataObject*>(g_pWorldInfoSpec));
    EXPECT_EQ(list[12], static_cast<CDataObject*>(g_pP2PTradeSpec));
    EXPECT_EQ(list[36], static_cast<CDataObject*>(g_pItemDAO));
    EXPECT_EQ(list[39], static_cast<CDataObject*>(g_pMiscSpec));
    EXPECT_EQ(list[55], static_cast<CDataObject*>(g_pMovementSpec));
    EXPECT_EQ(list[62], static_cast<CDataObject*>(g_pLaborageSpec));

    DestroyDataObjects();
    EXPECT_TRUE(GetDataObjectList().empty());
    EXPECT_EQ(g_pLoginSpec, nullptr);
    EXPECT_EQ(g_pTussleDao, nullptr);
    EXPECT_EQ(g_pLaborageSpec, nullptr);
    EXPECT_EQ(g_pGameStatusSpec, nullptr);
}

TEST_F(DataObjectTest, ResetReachesEveryLiveObjectInConstructionOrder)
{
    std::vector<std::string> log;
    auto* first = new RecordingSpec("first", log);
    auto* second = new RecordingSpec("second", log);
    auto* third = new RecordingSpec("third", log);
    ReleaseAllDataObjects();
    EXPECT_EQ(log, (std::vector<std::string>{"first reset", "second reset", "third reset"}));

    delete second;
    log.clear();
    ReleaseAllDataObjects();
    EXPECT_EQ(log, (std::vector<std::string>{"first reset", "third reset"}));
    delete first;
    delete third;
}

TEST_F(DataObjectTest, ADestroyedSpecTakesItsRoutesWithIt)
{
    std::vector<std::string> log;
    auto* gone = new RecordingSpec("gone", log);
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    dispatcher->RegisterRequestHandler(30, gone);
    dispatcher->RegisterRawPacketHandler(1026, gone);
    delete gone;

    // The ids are free again for a spec made later.
    RecordingSpec later("later", log);
    dispatcher->RegisterRequestHandler(30, &later);
    EXPECT_EQ(dispatcher->HandleRequest(30, nullptr), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"later request 30 none"}));
}

TEST_F(DataObjectTest, PlaceholdersServeNothing)
{
    CreateDataObjects();
    for (CDataObject* spec : GetDataObjectList()) {
        // The specs of the login road are built.
        if (spec == static_cast<CDataObject*>(g_pLoginSpec) || spec == static_cast<CDataObject*>(g_pCharListInfoSpec) ||
            spec == static_cast<CDataObject*>(g_pWorldInfoSpec) || spec == static_cast<CDataObject*>(g_pSystemInfoSpec) ||
            spec == static_cast<CDataObject*>(g_pChatSpec))
            continue;
        EXPECT_EQ(spec->OnRequest(30, nullptr), 0);
        EXPECT_EQ(spec->OnPacket(23, nullptr), 0);
        EXPECT_EQ(spec->OnRawPacket(1026, nullptr), 0);
    }
    DestroyDataObjects();
}

} // namespace
