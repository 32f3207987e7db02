// The music manager over a long session: a track ends (the library posts
// the end), the next update closes it and starts the pause between tracks,
// and when the pause is over the next track of the list starts. Each side
// with its heap allocations: an end should take none; a start reads the
// track's file into memory for the library.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "AllocationCounter.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "KyvTime.h"
#include "ModuleBinding.h"
#include "MusicMgr.h"
#include "TempFolder.h"
#include "fmod.h"
#include "kyvwin.h"

namespace {

class CMusicLists : public CDataTemplate {
public:
    const MusicIndex* GetMusicIndex(uint32_t listId) const override
    {
        auto found = m_Lists.find(listId);
        return found == m_Lists.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, MusicIndex> m_Lists;
};

// The client module on a headless engine with one music list of three
// tracks, played in sequence with a pause of 1 to 3 seconds between them.
class CMusicSession {
public:
    CMusicSession()
    {
        KyvClockSetManual(1000, 1700000000000ull);
        QuenloModuleLoad();
        BindMasterDatabase(m_Engine.GetMasterDatabase());
        CheckEngineInterfaces();
        KyvFmodReset();
        MusicIndex list;
        std::memset(&list, 0, sizeof(list));
        list.nListId = 5;
        char* const fields[] = {list.szMusic1, list.szMusic2, list.szMusic3};
        for (int i = 0; i < 3; ++i) {
            const std::string path = (m_Folder.Path() / ("track" + std::to_string(i) + ".mp3")).string();
            if (FILE* file = std::fopen(path.c_str(), "wb")) {
                const std::string bytes(64 << 10, char('a' + i));
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
            }
            std::snprintf(fields[i], sizeof(list.szMusic1), "%s", path.c_str());
        }
        list.nPlayMode = CAudioManager::kSequential;
        list.nMinInterval = 1000;
        list.nMaxInterval = 3000;
        m_Data.m_Lists[5] = list;
        g_pDataTemplate = &m_Data;
        m_pMusic = g_pAudioManager;
        if (m_pMusic && m_pMusic->Init(44100, 32)) {
            m_pMusic->SetMusicOn(true);
            m_pMusic->PlayMusic(5);
        }
    }
    ~CMusicSession()
    {
        if (m_pMusic)
            m_pMusic->Term();
        g_pDataTemplate = nullptr;
        QuenloModuleUnload();
        KyvFmodReset();
        KyvClockSetReal();
    }
    bool Playing() const { return m_pMusic && m_pMusic->GetCurrentStream(); }

    CAudioManager* m_pMusic = nullptr;

private:
    CKyvEngine m_Engine;
    CBenchTempFolder m_Folder{"kyv_bench_music_"};
    CMusicLists m_Data;
};

void BM_MusicTrackEnd(benchmark::State& state)
{
    CMusicSession session;
    if (!session.Playing()) {
        state.SkipWithError("no track plays");
        return;
    }
    CAudioManager& music = *session.m_pMusic;
    uint64_t endAllocations = 0, startAllocations = 0;
    for (auto _ : state) {
        {
            kyvbench::CAllocationScope scope;
            KyvFmodFireStreamEnd(music.GetCurrentStream());
            music.Update();
            endAllocations += scope.Count();
        }
        KyvClockAdvance(3001);
        {
            kyvbench::CAllocationScope scope;
            CTimerList::GetInstance()->Update();
            music.Update();
            startAllocations += scope.Count();
        }
        if (!session.Playing()) {
            state.SkipWithError("the next track did not start");
            return;
        }
    }
    state.counters["allocations/end"] = benchmark::Counter(double(endAllocations), benchmark::Counter::kAvgIterations);
    state.counters["allocations/start"] =
        benchmark::Counter(double(startAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MusicTrackEnd);

} // namespace
