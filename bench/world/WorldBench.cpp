// The world screen as the player has it, on the sample game (WorldSession.h):
//
// BM_WorldEnter: the world screen's windows created from their layouts as
// ScreenWorld::CreateDialogs creates them, and torn down, against reading
// and parsing the layouts that creation loads (every load, through the
// engine's file interface and TinyXML, as the toolkit reads them):
// x_read_parse is the entry's time over theirs.
//
// BM_WorldSteadyFrame: a frame of the world screen as at entry.
// BM_WorldBusyFrame: a frame with 300 other players (name plates, chat
// bubbles) and 300 NPCs in view, each with its looks taken, 20 chat lines
// a second, the bag and the shortcut bar refilled by the server once a
// second, quests tracked, and six windows open (bag, property, skill book,
// chat, big map, an NPC shop), all of it arriving as server messages.
// Each frame is quoted against its floor: the same frame's quads handed to
// the engine stand-in through the toolkit's draw calls with nothing else
// (x_floor, the frame's time over the floor's).
//
// Times are the thread's processor time; allocations are counted on the
// thread. Run pinned and repeated, e.g.
//   taskset -c 3 bench_world --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GuiScreens.h"
#include "HUDSystem.h"
#include "WorldScenes.h"
#include "WorldSession.h"
#include "iltdrawprim.h"
#include "tinyxml.h"

namespace {

using worldbench::CWorldSession;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What one reading of the processor clock adds to an interval between two
// readings. The clock is a system call here (over a microsecond), as large as
// a steady frame's floor, so each frame and floor interval has it taken off.
double ClockReadSeconds()
{
    static const double cost = [] {
        double least = 1.0;
        for (int i = 0; i < 1000; ++i) {
            const double a = CpuSeconds();
            const double b = CpuSeconds();
            least = std::min(least, b - a);
        }
        return least;
    }();
    return cost;
}

// The time between two readings, less one reading's own cost.
double Between(double start, double end)
{
    return std::max(0.0, end - start - ClockReadSeconds());
}

bool EndsWithXml(const std::string& name)
{
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".xml") == 0;
}

// --- entering the world ------------------------------------------------------------

void BM_WorldEnter(benchmark::State& state)
{
    CWorldSession session(CWorldSession::kStartOnly);
    if (!session.Ready()) {
        state.SkipWithError(session.Why().c_str());
        return;
    }
    // The layouts one entry loads, in load order.
    std::vector<std::string> layouts;
    session.Engine().SetOpenFileObserver([&](const char* name) {
        if (EndsWithXml(name))
            layouts.push_back(name);
    });
    size_t windows = 0;
    {
        ScreenWorld screen;
        screen.CreateDialogs();
        windows = screen.GetTopWindows().size();
    }
    session.Engine().SetOpenFileObserver(nullptr);

    CHUDSystem* system = GetHUDSystem();
    double enterSeconds = 0, anchorSeconds = 0;
    uint64_t allocations = 0;
    std::string text;
    for (auto _ : state) {
        const double start = CpuSeconds();
        {
            kyvbench::CAllocationScope scope;
            {
                ScreenWorld screen;
                screen.CreateDialogs();
            }
            allocations += scope.Count();
        }
        const double middle = CpuSeconds();
        for (const std::string& layout : layouts) {
            TiXmlDocument document;
            if (system->ReadTextFile(layout.c_str(), text))
                document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
            benchmark::DoNotOptimize(document.RootElement());
        }
        const double end = CpuSeconds();
        enterSeconds += middle - start;
        anchorSeconds += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double n = double(state.iterations());
    state.counters["windows"] = double(windows);
    state.counters["layouts"] = double(layouts.size());
    state.counters["allocations"] = double(allocations) / n;
    state.counters["read_parse_ms"] = anchorSeconds / n * 1e3;
    state.counters["x_read_parse"] = anchorSeconds > 0 ? enterSeconds / anchorSeconds : 0.0;
}
BENCHMARK(BM_WorldEnter)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- frames -------------------------------------------------------------------------

// Runs the scene's frames, each followed by its floor, and reports both.
void RunFrames(benchmark::State& state, worldbench::CWorldScene& scene)
{
    CWorldSession& session = scene.Session();
    const worldbench::CFrameFloor floor = scene.RecordFloor();
    ClockReadSeconds(); // measured before the first frame
    double frameSeconds = 0, floorSeconds = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        scene.BeforeFrame();
        const double start = CpuSeconds();
        {
            kyvbench::CAllocationScope scope;
            session.Frame();
            allocations += scope.Count();
        }
        const double middle = CpuSeconds();
        floor.Submit();
        const double end = CpuSeconds();
        scene.AfterFrame();
        frameSeconds += Between(start, middle);
        floorSeconds += Between(middle, end);
        state.SetIterationTime(Between(start, middle));
    }
    const double n = double(state.iterations());
    state.counters["clock_read_us"] = ClockReadSeconds() * 1e6;
    state.counters["allocations/frame"] = double(allocations) / n;
    state.counters["quads"] = double(floor.QuadCount());
    state.counters["floor_us"] = floorSeconds / n * 1e6;
    state.counters["x_floor"] = floorSeconds > 0 ? frameSeconds / floorSeconds : 0.0;
}

void BM_WorldSteadyFrame(benchmark::State& state)
{
    worldbench::CSteadyScene scene;
    if (!scene.Ready()) {
        state.SkipWithError(scene.Why().c_str());
        return;
    }
    RunFrames(state, scene);
}
BENCHMARK(BM_WorldSteadyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WorldBusyFrame(benchmark::State& state)
{
    worldbench::CBusyScene scene;
    if (!scene.Ready()) {
        state.SkipWithError(scene.Why().c_str());
        return;
    }
    RunFrames(state, scene);
    state.counters["in_view"] = double(scene.CountInView());
}
BENCHMARK(BM_WorldBusyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
