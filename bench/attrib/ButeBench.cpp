// Parse rate of a large attribute file with the heap allocations per token,
// and lookups through "Parent" chains.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "ButeMgr.h"
#include "GameButeMgr.h"

namespace {

// Tokens of one section below: the tag (3), twelve keys with "=" and a value
// (36), the cast of the DWORD value (1). Comments and blanks are no tokens.
constexpr int kTokensPerSection = 40;

struct AttributeFile {
    std::string text;
    int sections = 0;
};

// About 1 MB of sections with every common kind of value and comments.
const AttributeFile& MegabyteFile()
{
    static const AttributeFile file = [] {
        AttributeFile f;
        std::string& t = f.text;
        for (int s = 0; t.size() < (1u << 20); ++s, ++f.sections) {
            const std::string n = std::to_string(s);
            t += "// Section " + n + "\r\n[Sound" + n + "]\r\n";
            t += "Path0 = \"Snd\\Env\\Wind" + n + ".wav\"\r\n";
            t += "Weight0 = 1.5\r\nOuterRadius = 1200.0\r\nInnerRadius = 300.0\r\n";
            t += "Volume = 80\r\nPriority = -3\r\nFlags = (DWORD)4096\r\nLoop = TRUE\r\n";
            t += "Pitch = 0.95f\r\nBox = (0, 0, 640, 480)\r\nDir = <1.0, 0.5, -2.25>\r\nSpan = [0.5, 10]\r\n";
            t += "/* tuned by hand */\r\n";
        }
        return f;
    }();
    return file;
}

// Each round parses into a new manager. The one before it lives until then,
// as the module's managers live side by side: the heap keeps what a round
// frees for the next one, so that a round measures the parse, not the system
// taking back and handing out the same pages again.
void BM_ParseMegabyte(benchmark::State& state)
{
    const AttributeFile& file = MegabyteFile();
    uint64_t allocations = 0;
    std::unique_ptr<ButeMgr> previous;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        auto mgr = std::make_unique<ButeMgr>();
        const bool ok = mgr->ParseBuffer(file.text.data(), file.text.size(), 0, "bench.txt");
        allocations += scope.Count();
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError(mgr->GetErrorString());
        previous = std::move(mgr);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
    const double tokens = double(state.iterations()) * (double(file.sections) * kTokensPerSection + 1);
    state.counters["tokens/s"] = benchmark::Counter(tokens, benchmark::Counter::kIsRate);
    state.counters["allocs/token"] = double(allocations) / tokens;
}
BENCHMARK(BM_ParseMegabyte)->Unit(benchmark::kMillisecond);

// A manager whose file is a chain Level0 -> ... -> Level{depth}; the key
// sits in the last section, so a lookup from Level0 walks the whole chain.
class ChainMgr : public CHierarchicalButeMgr {
public:
    explicit ChainMgr(int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "[Level" + std::to_string(i) + "]\nParent = \"Level" + std::to_string(i + 1) +
                    "\"\nOwn = 1\n";
        text += "[Level" + std::to_string(depth) + "]\nValue = 42\nReal = 1.5\nText = \"deep\"\n";
        m_buteMgr.ParseBuffer(text.data(), text.size(), 0, "chain.txt");
    }
};

void BM_HierarchicalLookup(benchmark::State& state)
{
    ChainMgr mgr(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(mgr.GetInt("Level0", "Value", 0));
        benchmark::DoNotOptimize(mgr.GetFloat("Level0", "Real", 0.0));
        benchmark::DoNotOptimize(mgr.GetString("Level0", "Text", ""));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}
BENCHMARK(BM_HierarchicalLookup)->Arg(1)->Arg(10);

} // namespace
