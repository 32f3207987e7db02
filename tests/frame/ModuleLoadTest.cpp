// The module's load sequence binds its holders to the engine, publishes its
// instance handle, and unload takes everything out again.
#include <gtest/gtest.h>

#include "AngleConstants.h"
#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "InstanceHandleServer.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "ModuleLoad.h"
#include "ServerClock.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltdrawprim.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "kyvsock.h"

// Declared by hand with C linkage, so the name links to the module's unmangled function.
extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

// Runs the whole cycle twice against one engine. Its master database lives through both rounds, so
// anything the first unload left behind would disturb the second load.
TEST(ModuleLoad, HoldersAreNullUntilTheMasterIsSetAndEmptyAfterUnload)
{
    CKyvEngine engine;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        VarnisModuleLoad();
        ASSERT_TRUE(VarnisModuleIsLoaded());
        EXPECT_EQ(g_pLTServer, nullptr);
        // The clock comes from the load alone and needs no master, unlike the interface pointers.
        EXPECT_NE(g_pServerClock, nullptr);
        EXPECT_EQ(GetAnimationKeyToken(kAnimKeyFire).m_Hash, HashedToken("fire").m_Hash);

        SetMasterDatabase(engine.GetMasterDatabase());
        // The table copies the pointer values when it is built, so it has to come after
        // SetMasterDatabase; earlier it would hold nulls. Several globals share one engine object,
        // such as the three that expect GetServer().
        const struct {
            const void* pointer;
            const void* expected;
        } bound[] = {
            {g_pLTServer, engine.GetServer()},         {g_pLTCommon, engine.GetCommon()},
            {g_pLTPhysics, engine.GetPhysics()},       {g_pLTModel, engine.GetModel()},
            {g_pLTSoundMgr, engine.GetSoundMgr()},     {g_pLTClient, engine.GetClient()},
            {g_pLTDrawPrim, engine.GetDrawPrim()},     {g_pClassLTServer, engine.GetServer()},
            {g_pClassLTCommon, engine.GetCommon()},    {g_pObjRefLTServer, engine.GetServer()},
            {g_pObjRefLTClient, engine.GetClient()},
        };
        for (size_t i = 0; i < std::size(bound); ++i)
            EXPECT_EQ(bound[i].pointer, bound[i].expected) << i;
        // FindCurrent returns an IBase pointer, so the handle server is cast to the same base
        // before the addresses are compared.
        EXPECT_EQ(engine.GetMasterDatabase()->FindCurrent("IInstanceHandleServer.Default"),
                  static_cast<IBase*>(&g_InstanceHandleServer));
        EXPECT_FALSE(engine.GetMasterDatabase()->HasVersionError());

        VarnisModuleUnload();
        EXPECT_FALSE(VarnisModuleIsLoaded());
        EXPECT_EQ(g_pLTServer, nullptr);
        EXPECT_EQ(g_pObjRefLTClient, nullptr);
        EXPECT_EQ(g_pServerClock, nullptr);
        // The module was the only user of this name, so the entry goes away along with its
        // implementation.
        EXPECT_EQ(engine.GetMasterDatabase()->FindEntry("IInstanceHandleServer.Default"), nullptr);
        EXPECT_EQ(ModuleInterfaceState::Peek(), nullptr);
    }
}

TEST(ModuleLoad, StartsSocketsOnceAndReleasesThemAtUnload)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int starts = 0, releases = 0;
        // The counts keep running across loads, so each round takes its own starting values and
        // checks only the difference.
        KyvGetWsaStartupCounts(&starts, &releases);
        VarnisModuleLoad();
        VarnisModuleLoad(); // a second load while loaded does nothing
        int startsAfter = 0, releasesAfter = 0;
        KyvGetWsaStartupCounts(&startsAfter, &releasesAfter);
        EXPECT_EQ(startsAfter, starts + 1);
        // The release count must not move while the module is loaded, even after the repeated
        // load.
        EXPECT_EQ(releasesAfter, releases);
        VarnisModuleUnload();
        KyvGetWsaStartupCounts(&startsAfter, &releasesAfter);
        EXPECT_EQ(startsAfter, starts + 1);
        EXPECT_EQ(releasesAfter, releases + 1);
    }
}

TEST(ModuleLoad, AngleConstantsLiveFromLoadToUnload)
{
    VarnisModuleLoad();
    // These are exact comparisons, so the constants must come out bit for bit the same as these
    // float expressions.
    EXPECT_EQ(g_AngleConstants.fPi, 3.14159274f);
    EXPECT_EQ(g_AngleConstants.fHalfPi, 3.14159274f / 2.0f);
    EXPECT_EQ(g_AngleConstants.fDegToRad, 3.14159274f / 180.0f);
    EXPECT_EQ(g_AngleConstants.fRadToDeg, 180.0f / 3.14159274f);
    VarnisModuleUnload();
    // Unload sets the value back to zero, so code that runs after it can no longer use the
    // constants.
    EXPECT_EQ(g_AngleConstants.fPi, 0.0f);
}
