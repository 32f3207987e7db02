// The host loads the modules in-process, binds each to the engine and reports
// what each bound.
#include <gtest/gtest.h>

#include "ChaosPlayer.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "ModuleBinding.h"
#include "SampleGameCopy.h"
#include "iclientshell.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltserver.h"
#include "iservershell.h"
#include "kyvwin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The client's start reads its HUD resources from the game folder: a copy
// of the sample one while it lives.
class CSampleGameFolder : public CSampleGameCopy {
public:
    CSampleGameFolder() : CSampleGameCopy(KYV_SAMPLE_GAME_FOLDER) {}
};

const CModuleBindReport::Holder* FindHolder(const CModuleBindReport& report, const char* name)
{
    for (const CModuleBindReport::Holder& holder : report.m_Holders)
        if (holder.m_Name == name)
            return &holder;
    return nullptr;
}

bool Publishes(const CModuleBindReport& report, const char* name)
{
    return std::find(report.m_Published.begin(), report.m_Published.end(), name) != report.m_Published.end();
}

// Nothing of a module stays in the engine's database once it is closed.
void ExpectNothingBound(CKyvEngine& engine)
{
    CInterfaceDatabase* master = engine.GetMasterDatabase();
    EXPECT_EQ(master->FindEntry("IInstanceHandleServer.Default"), nullptr);
    EXPECT_EQ(master->FindEntry("IServerShell.Default"), nullptr);
    for (int32_t i = 0; i < master->GetEntryCount(); ++i)
        EXPECT_EQ(master->GetEntry(i)->m_Holders.GetCount(), 0) << master->GetEntry(i)->GetName();
}

} // namespace

TEST(Host, LoadsTheModuleBindsItsHoldersAndFindsItsInstanceHandle)
{
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;

    ASSERT_EQ(host.GetReports().size(), 1u);
    const CModuleBindReport& report = host.GetReports()[0];
    EXPECT_TRUE(Publishes(report, "IInstanceHandleServer.Default"));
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
    EXPECT_EQ(handle->GetInstanceHandle(), host.GetModuleHandle(0));
    EXPECT_TRUE(report.m_bInstanceHandle);
    EXPECT_TRUE(report.m_bServerShell);

    host.RunFrames(3, 33);
    EXPECT_EQ(engine.GetFrameCount(), 3u);

    host.UnloadModules();
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_TRUE(host.GetReports().empty());
    ExpectNothingBound(engine);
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
        const CModuleBindReport::Holder* holder = FindHolder(host.GetReports().at(0), "ILTServer.Default");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->m_Count, 3);
    }
    EXPECT_EQ(engine.GetMasterDatabase()->FindEntry("IInstanceHandleServer.Default"), nullptr);
}

TEST(Host, LoadsBothModulesEachWithItsOwnReport)
{
    CSampleGameFolder folder;
    CKyvEngine engine;
    // The second round finds both modules bound afresh: their static objects
    // went with the unload and came back with the load.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CKyvHost host(engine);
        std::string error;
        ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        ASSERT_TRUE(host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
        ASSERT_EQ(host.GetReports().size(), 2u);

        const CModuleBindReport& shared = host.GetReports()[0];
        EXPECT_EQ(shared.m_Path, KYV_VARNIS_MODULE);
        EXPECT_TRUE(Publishes(shared, "IServerShell.Default"));
        EXPECT_TRUE(Publishes(shared, "IInstanceHandleServer.Default"));
        EXPECT_TRUE(shared.m_bServerShell);
        EXPECT_TRUE(shared.m_bInstanceHandle);
        EXPECT_EQ(shared.m_ClassCount, 82);
        const CModuleBindReport::Holder* holder = FindHolder(shared, "ILTServer.Default");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->m_Count, 3);

        // The client module holds its twelve interfaces and publishes its
        // shell and instance handle, which it is handed its own handle through.
        const CModuleBindReport& client = host.GetReports()[1];
        EXPECT_EQ(client.m_Path, KYV_QUENLO_MODULE);
        EXPECT_EQ(client.m_Published,
                  (std::vector<std::string>{"IClientShell.Default", "IInstanceHandleClient.Default"}));
        EXPECT_EQ(client.m_Holders.size(), 12u);
        for (const CModuleBindReport::Holder& clientHolder : client.m_Holders) {
            EXPECT_EQ(clientHolder.m_Count, 1) << clientHolder.m_Name;
            EXPECT_TRUE(clientHolder.m_bBound) << clientHolder.m_Name;
        }
        EXPECT_FALSE(client.m_bHasObjectDLLSetup);
        EXPECT_FALSE(client.m_bServerShell);
        EXPECT_FALSE(client.m_bInstanceHandle);
        EXPECT_TRUE(client.m_bClientShell);
        EXPECT_TRUE(client.m_bClientInstanceHandle);
        EXPECT_TRUE(client.m_VersionError.empty());
        ASSERT_NE(host.GetClientInstanceHandle(), nullptr);
        EXPECT_EQ(host.GetClientInstanceHandle()->GetInstanceHandle(), host.GetModuleHandle(1));
        const std::string text = DescribeBindReports(host.GetReports());
        const std::string clientTail = "  IInstanceHandleClient.Default: found\n  IClientShell.Default: found\n";
        ASSERT_GE(text.size(), clientTail.size());
        EXPECT_EQ(text.substr(text.size() - clientTail.size()), clientTail);
        EXPECT_NE(text.find("  IServerShell.Default: found\n"), std::string::npos);

        // The shared module keeps its own handle; the client module's load
        // does not hand over another.
        ASSERT_NE(host.GetInstanceHandle(), nullptr);
        EXPECT_EQ(host.GetInstanceHandle()->GetInstanceHandle(), host.GetModuleHandle(0));
        EXPECT_NE(host.GetModuleHandle(1), nullptr);
        EXPECT_NE(host.GetModuleHandle(1), host.GetModuleHandle(0));

        // The shells start and, at unload, end before the modules close
        // (without the game's attribute files here the server shell reports
        // a failed start, which the host does not treat differently); the
        // client shell gets its frames.
        EXPECT_NE(host.StartServerShell(), uint32_t(LT_NOTFOUND));
        EXPECT_EQ(host.StartClientShell(), uint32_t(LT_OK));
        engine.ClearClientCalls();
        host.RunFrames(2, 33);
        const std::vector<std::string> calls = engine.GetClientCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "FlipScreen 0"), 2);
        host.UnloadModules();
        EXPECT_FALSE(host.IsLoaded());
        ExpectNothingBound(engine);
        EXPECT_EQ(engine.GetLiveStringCount(), 0);
    }
}

// Each module checks its start-up table of hooks as its shell starts and
// names every hook that nothing installed: the product's own start leaves
// none to the tests.
TEST(Host, BothShellsStartWithEveryHookInstalled)
{
    CSampleGameFolder folder;
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
    ASSERT_TRUE(host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
    engine.ClearConsoleLines();
    EXPECT_NE(host.StartServerShell(), uint32_t(LT_NOTFOUND));
    EXPECT_EQ(host.StartClientShell(), uint32_t(LT_OK));
    const std::vector<std::string> lines = engine.GetConsoleLines();
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Hook not installed"), std::string::npos) << line;
    // The guide's start-up step runs through the service the module installed.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("InitGuideSystem done in (", 0) == 0;
    }));
    host.UnloadModules();
}

// A foot key of the local player's walk reaches the footstep effect the
// object's effect data made: the engine hands the data to the client shell,
// which makes the effect, and the animation's key to the client shell, which
// passes it to the effects.
TEST(Host, TheLocalPlayersFootKeysReachItsFootstepEffect)
{
    CSampleGameFolder folder;
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
    ASSERT_TRUE(host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
    host.StartServerShell();
    ASSERT_EQ(host.StartClientShell(), uint32_t(LT_OK));

    CModelDesc model;
    model.m_Animations = {{"walk", 1000}};
    model.m_StringKeys = {{"walk", 250, {"foot_key1"}}, {"walk", 750, {"foot_key2"}}};
    engine.RegisterModel("Models\\Walker.ltb", model);
    HOBJECT walkers[2] = {};
    for (HOBJECT& walker : walkers) {
        ObjectCreateStruct record{};
        record.m_ObjectType = OT_MODEL;
        std::strcpy(record.m_Filename, "Models\\Walker.ltb");
        walker = engine.GetClient()->CreateObject(&record);
        ASSERT_NE(walker, nullptr);
        ASSERT_EQ(engine.GetModel()->SetCurrentAnimation(walker, MAIN_TRACKER, 0), LT_OK);
        engine.GetModel()->SetTrackerLooping(walker, MAIN_TRACKER, true);
        IMessageWriter* writer = nullptr;
        engine.GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(24, 8);
        writer->WriteObject(walker);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        ASSERT_EQ(engine.GetServer()->SetObjectEffectMessage(walker, reader), LT_OK);
        reader->Release();
        writer->Release();
    }
    engine.SetClientObject(walkers[0]);
    engine.RunFrame();
    ASSERT_TRUE(engine.RunConsoleCommand("ModelKey 1"));
    engine.ClearConsoleLines();

    engine.PlayAnimations(800);
    // The other walker's keys make no steps: two lines, the player's feet.
    const std::vector<std::string> lines = engine.GetConsoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("ModelKey:") != std::string::npos; }),
              2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Player ModelKey: 'foot_key1'"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Player ModelKey: 'foot_key2'"), lines.end());
    host.UnloadModules();
}

TEST(Host, TakesNoExportOfALinkedModuleForTheModulesOwn)
{
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
    ASSERT_TRUE(host.LoadModule(KYV_DEPENDENT_MODULE, &error)) << error;
    ASSERT_EQ(host.GetReports().size(), 2u);
    EXPECT_TRUE(host.GetReports()[0].m_bHasObjectDLLSetup);
    EXPECT_FALSE(host.GetReports()[1].m_bHasObjectDLLSetup);
    EXPECT_EQ(host.GetReports()[1].m_ClassCount, 0);
    EXPECT_TRUE(host.GetReports()[1].m_Published.empty());
    host.UnloadModules();
    ExpectNothingBound(engine);
    EXPECT_EQ(engine.GetServer()->GetClass("Sound"), nullptr);
    EXPECT_EQ(engine.GetLiveStringCount(), 0);
}

TEST(Host, RefusesWithAReason)
{
    CKyvEngine engine;
    CKyvHost host(engine);
    std::string error;
    EXPECT_FALSE(host.LoadModule("./no-such-module.so", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host.IsLoaded());

    // The same module twice binds once.
    ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
    error.clear();
    EXPECT_FALSE(host.LoadModule(KYV_VARNIS_MODULE, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(host.GetReports().size(), 1u);
    CInterfaceNameMgr* server = engine.GetMasterDatabase()->FindEntry("ILTServer.Default");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->m_Holders.GetCount(), 3);

    // A module that cannot be opened leaves the loaded ones as they were.
    EXPECT_FALSE(host.LoadModule("./no-such-module.so", &error));
    EXPECT_EQ(host.GetReports().size(), 1u);
    EXPECT_NE(host.GetServerShell(), nullptr);
    host.UnloadModules();
    ExpectNothingBound(engine);
}

TEST(Host, DescribesEachModuleAndTheServerNamesOnce)
{
    CModuleBindReport shared;
    shared.m_Path = "libVarnis.so";
    shared.m_Published = {"IInstanceHandleServer.Default", "IServerShell.Default"};
    shared.m_Holders = {{"ILTClient.Default", 2, true}, {"ILTModel.Server", 1, false}};
    shared.m_bHasObjectDLLSetup = true;
    shared.m_ClassCount = 82;
    shared.m_bServerShell = true;
    shared.m_bInstanceHandle = true;
    CModuleBindReport client;
    client.m_Path = "libQuenlo.so";
    CModuleBindReport clientShell;
    clientShell.m_Path = "libQuenlo.so";
    clientShell.m_Published = {"IClientShell.Default", "IInstanceHandleClient.Default"};
    clientShell.m_bClientShell = true;
    clientShell.m_bClientInstanceHandle = true;
    CModuleBindReport shellOnly;
    shellOnly.m_Path = "shell.so";
    shellOnly.m_Published = {"IServerShell.Default"};
    shellOnly.m_bServerShell = true;
    shellOnly.m_VersionError = "ILTServer.Default";

    const std::string sharedText = "kyvhost: loaded libVarnis.so\n"
                                   "  published IInstanceHandleServer.Default\n"
                                   "  published IServerShell.Default\n"
                                   "  holds ILTClient.Default (2 holders, bound)\n"
                                   "  holds ILTModel.Server (1 holder, not offered by the engine)\n"
                                   "  ObjectDLLSetup: 82 classes\n"
                                   "  IInstanceHandleServer.Default: found\n"
                                   "  IServerShell.Default: found\n";
    const std::string missing = "  IInstanceHandleServer.Default: missing\n"
                                "  IServerShell.Default: missing\n";
    struct Case {
        const char* name;
        std::vector<CModuleBindReport> reports;
        std::string expected;
    };
    const Case cases[] = {
        {"the shared module alone", {shared}, sharedText},
        {"both modules", {shared, client}, sharedText + "kyvhost: loaded libQuenlo.so\n"},
        {"both modules with the client shell", {shared, clientShell},
         sharedText + "kyvhost: loaded libQuenlo.so\n"
                      "  published IClientShell.Default\n"
                      "  published IInstanceHandleClient.Default\n"
                      "  IInstanceHandleClient.Default: found\n"
                      "  IClientShell.Default: found\n"},
        {"the client module alone", {client}, "kyvhost: loaded libQuenlo.so\n" + missing},
        {"neither publishes", {client, client},
         "kyvhost: loaded libQuenlo.so\nkyvhost: loaded libQuenlo.so\n" + missing},
        // The missing name keeps its place before the found one.
        {"a shell without an instance handle", {shellOnly},
         "kyvhost: loaded shell.so\n"
         "  published IServerShell.Default\n"
         "  version mismatch: ILTServer.Default\n"
         "  IInstanceHandleServer.Default: missing\n"
         "  IServerShell.Default: found\n"},
        {"nothing loaded", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeBindReports(c.reports), c.expected) << c.name;
}
// The chaos player's watchdog takes a main thread for stopped only when
// nothing moves: a loaded machine that runs frames slowly, without an event
// for minutes, goes on.
TEST(ChaosWatchdog, FramesKeepAPlayerAliveAndOnlyAStandstillStopsIt)
{
    using namespace std::chrono;
    const CChaosStallWatch::Clock::time_point start{};
    const struct {
        const char* what;
        uint64_t progressPerStep, framesPerStep;
        bool stalled; // after ten minutes in steps of ten seconds
    } cases[] = {
        {"events and frames", 1, 5, false},
        {"frames alone, slowly", 0, 1, false},
        {"nothing moves", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CChaosStallWatch watch(seconds(120), start);
        bool stalled = false;
        uint64_t progress = 0, frames = 0;
        for (int step = 1; step <= 60 && !stalled; ++step) {
            progress += c.progressPerStep;
            frames += c.framesPerStep;
            stalled = watch.Stalled(progress, frames, start + seconds(10 * step));
        }
        EXPECT_EQ(stalled, c.stalled);
    }
}
