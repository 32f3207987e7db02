// kyvlayoutrender LAYOUT.xml OUT.png [WIDTH HEIGHT]: loads a dialog layout
// on the window test bed (its fixture styles, fonts and string table) and
// writes one rendered frame as a PNG for a person to look at. The files
// beside the layout (the panels and scripts it names) go into the HUD
// folder with it. Exit code 0 when the picture was written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s LAYOUT.xml OUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream layout;
    layout << in.rdbuf();

    CHudTestBed::Options options;
    if (argc == 5) {
        options.width = std::atoi(argv[3]);
        options.height = std::atoi(argv[4]);
        if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192) {
            std::fprintf(stderr, "bad size\n");
            return 2;
        }
    }
    CHudTestBed bed(options);
    const std::filesystem::path folder = std::filesystem::path(argv[1]).parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        bed.WriteFile("HUD/" + entry.path().filename().string(), bytes.str());
    }
    bed.WriteFile("HUD/Render.xml", layout.str());
    auto* screen = new CHUDScreen(1, "ScreenRender");
    GetWindowManager()->AddScreen(screen);
    CHUDDialog* dialog = GetFactoryMgr()->LoadDialog("Render.xml", nullptr);
    if (!dialog || !screen->AddWindow(dialog)) {
        delete dialog;
        std::fprintf(stderr, "the layout did not load\n");
        return 1;
    }
    const CHudImage picture = bed.Rasterise(bed.Frame(), 0xFF202020);
    if (!picture.SavePng(argv[2]) || !std::filesystem::exists(argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
