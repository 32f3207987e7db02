// The host loads the shared module in-process and binds it to the engine.
#include <gtest/gtest.h>

#include "KyvEngine.h"
#include "KyvHost.h"
#include "ModuleBinding.h"
#include "iltclient.h"
#include "iltserver.h"
#include "iservershell.h"

#include <algorithm>

namespace {

const CModuleBindReport::Holder* FindHolder(const CModuleBindReport& report, const char* name)
{
    for (const CModuleBindReport::Holder& holder : report.m_Holders)
        if (holder.m_Name == name)
            return &holder;
    return nullptr;
}

} // namespace

TEST(Host, LoadsTheModuleBindsItsHoldersAndFindsItsInstanceHandle)
{
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;

    const CModuleBindReport& report = host.GetReport();
    EXPECT_NE(std::find(report.m_Published.begin(), report.m_Published.end(), "IInstanceHandleServer.Default"),
              report.m_Published.end());
    EXPECT_TRUE(report.m_VersionError.empty()) << report.m_VersionError;
    struct Case {
        const char* name;
        int32_t holders;
    };
    for (const Case& c : {Case{"ILTServer.Default", 3}, Case{"ILTClient.Default", 2}, Case{"ILTCommon.Server", 2},
                          Case{"ILTPhysics.Server", 1}, Case{"ILTModel.Server", 1}, Case{"ILTSoundMgr.Server", 1},
                          Case{"ILTDrawPrim.Default", 1}}) {
        SCOPED_TRACE(c.name);
        const CModuleBindReport::Holder* holder = FindHolder(report, c.name);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->m_Count, c.holders);
        EXPECT_TRUE(holder->m_bBound);
    }

    // The module's holders hold exactly the engine's interfaces.
    CInterfaceNameMgr* server = engine.GetMasterDatabase()->FindEntry("ILTServer.Default");
    ASSERT_NE(server, nullptr);
    for (int32_t i = 0; i < server->m_Holders.GetCount(); ++i)
        EXPECT_EQ(static_cast<CAPIHolderBase*>(server->m_Holders.Get(i))->Get(), engine.GetServer());

    IInstanceHandleServer* handle = host.GetInstanceHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(handle->GetClassName(), "CInstanceHandleServer");
    EXPECT_EQ(handle->GetInstanceHandle(), host.GetModuleHandle());
    EXPECT_TRUE(report.m_bServerShell);

    host.RunFrames(3, 33);
    EXPECT_EQ(engine.GetFrameCount(), 3u);

    host.UnloadModule();
    CInterfaceDatabase* master = engine.GetMasterDatabase();
    EXPECT_EQ(master->FindEntry("IInstanceHandleServer.Default"), nullptr);
    for (int32_t i = 0; i < master->GetEntryCount(); ++i)
        EXPECT_EQ(master->GetEntry(i)->m_Holders.GetCount(), 0) << master->GetEntry(i)->GetName();
    EXPECT_EQ(engine.GetLiveStringCount(), 0);
    EXPECT_EQ(engine.GetLiveMessageCount(), 0);
}

TEST(Host, LoadsAgainAfterUnload)
{
    CKyvEngine engine;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CKyvHost host(engine);
        std::string error;
        ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        EXPECT_NE(host.GetInstanceHandle(), nullptr);
        const CModuleBindReport::Holder* holder = FindHolder(host.GetReport(), "ILTServer.Default");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->m_Count, 3);
    }
    EXPECT_EQ(engine.GetMasterDatabase()->FindEntry("IInstanceHandleServer.Default"), nullptr);
}

TEST(Host, RefusesAMissingModuleWithAReason)
{
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    EXPECT_FALSE(host.LoadModule("./no-such-module.so", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host.IsLoaded());
}
