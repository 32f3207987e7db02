// kyvfuzzseeds DIR: writes the fuzz targets' starting inputs into
// DIR/messages, DIR/data, DIR/attrib, DIR/hud, DIR/markup, DIR/sfx, DIR/fxf, DIR/chat and DIR/tip,
// one file per
// seed.
#include "ChatLineSeeds.h"
#include "FuzzSeeds.h"
#include "FxfSeeds.h"
#include "MarkupSeeds.h"
#include "SpecialFXInput.h"
#include "TipSeeds.h"

#include <cstdio>
#include <filesystem>

namespace {

// Each seed's bytes go unchanged into one binary file named after the seed, in a folder for its
// target. main hands WriteSeeds nine folders under the root, joined by &&, so the first failure
// stops the run and leaves the later folders unwritten. Missing parent folders are made on the
// way, and a file of the same name is replaced, so the tool can run again over an older tree.
bool WriteSeeds(const std::filesystem::path& folder, const std::vector<fuzz::Seed>& seeds)
{
    std::filesystem::create_directories(folder);
    for (const fuzz::Seed& seed : seeds) {
        FILE* f = std::fopen((folder / seed.first).c_str(), "wb");
        if (!f)
            return false;
        std::fwrite(seed.second.data(), 1, seed.second.size(), f);
        std::fclose(f);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a seed file that could not be opened.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kyvfuzzseeds DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const bool ok = WriteSeeds(root / "messages", fuzz::MessageSeeds()) &&
                    WriteSeeds(root / "data", fuzz::DataStreamSeeds()) &&
                    WriteSeeds(root / "attrib", fuzz::ButeSeeds()) && WriteSeeds(root / "hud", fuzz::HudSeeds()) &&
                    WriteSeeds(root / "markup", fuzz::MarkupSeeds()) &&
                    WriteSeeds(root / "sfx", fuzz::SpecialFXSeeds()) && WriteSeeds(root / "fxf", fuzz::FxfSeeds()) &&
                    WriteSeeds(root / "chat", fuzz::ChatLineSeeds()) && WriteSeeds(root / "tip", fuzz::TipSeeds());
    if (!ok)
        std::fprintf(stderr, "kyvfuzzseeds: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
