// The effect instances' frame (500 instances of 5 keys each, updated and
// rendered; the allocations of a frame are counted) and the load of a text
// effect list of 10,000 keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "AllocationCounter.h"
#include "ClientFXDB.h"
#include "ClientFXTestModule.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "FxInstanceMgr.h"
#include "FxfWriter.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "TempFolder.h"
#include "iltclient.h"
#include "kyvwin.h"

namespace {

// Never called: its address tells KyvGetModuleFolderOf which module to look up, and so the folder
// where ClientFX.fxd is expected.
void BenchFolderMarker() {}

// The client's code bound to a headless engine with a game folder of its
// own, and the effect module stand-in copied beside this program.
class CBoundEffects {
public:
    // The game folder is set before the module load and the bindings, and it is the same root
    // under which Write puts its files. A failed library load is not reported here: the handle
    // stays null, Control then returns null and the destructor skips FreeLibrary.
    CBoundEffects()
    {
        m_Root = m_Folder.Path().string();
        std::filesystem::create_directories(m_Root + "/ClientFX");
        KyvSetGameFolder(m_Root.c_str());
        QuenloModuleLoad();
        BindMasterDatabase(m_Engine.GetMasterDatabase());
        CheckEngineInterfaces();
        char folder[512] = {};
        KyvGetModuleFolderOf(reinterpret_cast<const void*>(&BenchFolderMarker), folder, sizeof(folder));
        m_hModule = LoadLibraryExA((std::string(folder) + "/ClientFX.fxd").c_str(), nullptr,
                                   LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    // Takes things down in roughly the reverse order: the effect list is unloaded while the effect
    // module is still loaded, and only then do the module and the client code go. The members are
    // destroyed after this body, so the temporary folder and the engine outlast all of it.
    ~CBoundEffects()
    {
        ClientFXDB::GetInstance().Unload();
        if (m_hModule)
            FreeLibrary(m_hModule);
        QuenloModuleUnload();
        KyvSetGameFolder(nullptr);
    }
    // Null when the module did not load or does not export fxTestControl, so callers must test the
    // result before using it.
    FxTestControl* Control()
    {
        auto control = m_hModule ? reinterpret_cast<FxTestControlFn>(GetProcAddress(m_hModule, "fxTestControl"))
                                 : nullptr;
        return control ? control() : nullptr;
    }
    // The name is relative to the ClientFX folder, and a file of that name is replaced. A failed
    // open is not reported to the caller.
    void Write(const std::string& name, const std::string& bytes)
    {
        FILE* file = std::fopen((m_Root + "/ClientFX/" + name).c_str(), "wb");
        if (!file)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    CKyvEngine& Engine() { return m_Engine; }

private:
    // Declared before the folder and therefore destroyed after it.
    CKyvEngine m_Engine;
    CBenchTempFolder m_Folder{"kyv_fxbench_"};
    std::string m_Root;
    HMODULE m_hModule = nullptr;
};

void BM_FxInstanceFrame(benchmark::State& state)
{
    using namespace fxtest;
    CBoundEffects bound;
    FxTestControl* control = bound.Control();
    if (!control) {
        state.SkipWithError("ClientFX.fxd is not beside the program");
        return;
    }
    control->Reset();
    // Recording is switched off so that it adds neither time nor allocations to the frames
    // measured.
    control->bRecordCalls = false;
    Group group{"glow", 2000, {}};
    for (uint32_t i = 0; i < 5; ++i) {
        Key key;
        key.nId = i + 1;
        key.nLinkId = i + 1;
        // Each key starts 0.2 after the one before and lasts 1.0, so their spans overlap: the
        // first covers 0 to 1.0, the fifth 0.8 to 1.8.
        key.fStart = 0.2f * float(i);
        key.fEnd = key.fStart + 1.0f;
        group.Keys.push_back(key);
    }
    bound.Write("glow.fxf", TextForm({group}));
    if (!ClientFXDB::GetInstance().Load(g_pLTClient)) {
        state.SkipWithError("the effect list did not load");
        return;
    }
    // Declared after the bound client, so it is destroyed first, while the engine, the effect list
    // and the module are still there.
    CFxInstanceMgr manager(g_pLTClient);
    manager.SetCamera(bound.Engine().CreateTestObject("camera"));
    for (int i = 0; i < 500; ++i)
        manager.Create(MakeFxCreateRecord("glow", FxCreateRecord::kLoop, LTVector(float(i), 0, 0),
                                          LTRotation(0, 0, 0, 1)),
                       true, false);
    // The clock is made manual before the engine's clock restarts, so engine time begins from the
    // fixed value. Every pass then moves it by the same 16 ms, however long the pass really took.
    KyvClockSetManual(1000, 1700000000000ull);
    bound.Engine().RestartClock(1.0f);
    uint64_t allocations = 0;
    for (auto _ : state) {
        KyvClockAdvance(16);
        bound.Engine().RunFrame();
        // Counting starts after RunFrame: the engine's own frame is in the time shown but not in
        // the allocation figure, which covers just the manager's update and render.
        kyvbench::CAllocationScope scope;
        manager.UpdateClientFX(true);
        manager.RenderClientFX(true);
        allocations += scope.Count();
    }
    // The clock is shared by the whole process, so it is set back for the benchmarks that run
    // after this one.
    KyvClockSetReal();
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations) / double(state.iterations() ? state.iterations() : 1));
}
BENCHMARK(BM_FxInstanceFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadTextEffectList(benchmark::State& state)
{
    using namespace fxtest;
    CBoundEffects bound;
    std::vector<Group> groups;
    // 100 groups of 100 keys make the 10,000. Key ids start again from 1 in each group, so they
    // are unique only within their group.
    for (uint32_t g = 0; g < 100; ++g) {
        Group group{"group" + std::to_string(g), 3000, {}};
        for (uint32_t i = 0; i < 100; ++i) {
            Key key;
            key.nId = i + 1;
            key.nLinkId = i + 1;
            key.Props = {IntProp("Layer", 1), FloatProp("MaxStartOffset", 0.5f), TextProp("DetailLevel", "2")};
            group.Keys.push_back(key);
        }
        groups.push_back(group);
    }
    bound.Write("many.fxf", TextForm(groups));
    for (auto _ : state) {
        ClientFXDB::GetInstance().Load(g_pLTClient);
        benchmark::DoNotOptimize(ClientFXDB::GetInstance().GetGroups().size());
        // Unloading is timed too, and it makes the next pass load the whole list again.
        ClientFXDB::GetInstance().Unload();
    }
    // A fixed figure, 100 x 100 from the loops above; it has to be changed along with them.
    state.counters["keys"] = 10000;
}
BENCHMARK(BM_LoadTextEffectList)->Unit(benchmark::kMillisecond);

} // namespace
