// kyvlayoutrender [--game-folder DIR] LAYOUT OUT.png [WIDTH HEIGHT]: boots the
// widget toolkit on a copy of a game folder (the sample game folder by
// default) with its resource list, style sheets, textures, fonts and string
// tables and the client's control factories, loads one layout of its HUD
// folder (a dialog, a panel or a menu; the panels and scripts it names come
// from the same folder), shows its root window and writes one painted frame
// of a WIDTH x HEIGHT screen (1024 x 768 by default) as a PNG. The window's
// rectangle is laid under it in a faint shade, so that a window that paints
// nothing at start still shows where it sits. LAYOUT is a file name in the
// game folder's HUD folder, or a path to a layout elsewhere, which goes into
// that folder with the files beside it. Prints what it painted (the root
// window's kind, name and place, the pixels the frame painted and the
// colours of the picture); exit code 0
// when the picture was written, 1 with the reason on the error output when
// the layout did not load or show, 2 for a usage error.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "GuiFactories.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDMenu.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "OwnFolder.h"

namespace {

constexpr uint32_t kBackground = 0xFF202020;
constexpr uint32_t kWindowShade = 0xFF2C2C34;
constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;

const char kUsage[] = "usage: kyvlayoutrender [--game-folder DIR] LAYOUT OUT.png [WIDTH HEIGHT]\n";

int Fail(const char* format, const std::string& what)
{
    std::fprintf(stderr, format, what.c_str());
    std::fputc('\n', stderr);
    return 1;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The tag of the layout's root element: "HUDDialog", "HUDPanel" or
// "ChildMenu" for the layouts the toolkit loads; empty when it does not
// parse.
std::string RootTag(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    return root ? root->Value() : "";
}

} // namespace

int main(int argc, char** argv)
{
    std::string gameFolder = KyvBesideProgram(KYV_SAMPLE_GAME_FOLDER);
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--game-folder") == 0) {
        gameFolder = argv[2];
        first = 3;
    }
    const int rest = argc - first;
    if (rest != 2 && rest != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string layoutArgument = argv[first];
    const std::string outPath = argv[first + 1];
    CHudTestBed::Options options;
    options.width = kDefaultWidth;
    options.height = kDefaultHeight;
    if (rest == 4) {
        options.width = std::atoi(argv[first + 2]);
        options.height = std::atoi(argv[first + 3]);
        if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192) {
            std::fprintf(stderr, "bad size\n");
            return 2;
        }
    }
    if (!std::filesystem::is_directory(gameFolder))
        return Fail("no game folder %s", gameFolder);
    options.gameFolder = gameFolder;
    options.boot = false;
    CHudTestBed bed(options);

    // A layout given by its path goes into the copy's HUD folder with the
    // files beside it; a bare name is a layout of the game folder.
    std::string layout = layoutArgument;
    const std::filesystem::path given(layoutArgument);
    if (given.has_parent_path() || (std::filesystem::is_regular_file(given) && !bed.FileExists("HUD/" + layoutArgument))) {
        if (!std::filesystem::is_regular_file(given))
            return Fail("cannot read %s", layoutArgument);
        std::error_code error;
        const std::filesystem::path folder = given.parent_path().empty() ? "." : given.parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file())
                bed.WriteFile("HUD/" + entry.path().filename().string(), ReadAll(entry.path()));
        layout = given.filename().string();
    }
    if (!bed.FileExists("HUD/" + layout))
        return Fail("no layout %s in the game folder's HUD folder", layout);
    if (!bed.Boot())
        return Fail("the game folder's styles did not load (%s)", "HUD\\HUDRes.xml");
    RegisterGuiFactories(*GetFactoryMgr());

    auto* screen = new CHUDScreen(1, "ScreenRender");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    const std::string tag = RootTag(bed.ReadFile("HUD/" + layout));
    CHUDWindow* root = nullptr;
    std::unique_ptr<CHUDMenu> menu;
    if (tag == "HUDDialog") {
        CHUDDialog* dialog = GetFactoryMgr()->LoadDialog(layout.c_str(), nullptr);
        if (!dialog)
            return Fail("the dialog %s did not load", layout);
        if (!screen->AddWindow(dialog)) {
            delete dialog;
            return Fail("the screen refused the dialog of %s", layout);
        }
        root = dialog;
    } else if (tag == "HUDPanel") {
        // A panel lives in a dialog: a bare one over the whole screen,
        // whose own frame is transparent.
        auto* host = new CHUDDialog(nullptr, 1, HUD_RECT(0, 0, options.width, options.height));
        host->SetAlpha(0);
        screen->AddWindow(host);
        root = GetFactoryMgr()->LoadPanel(layout.c_str(), host);
        if (!root)
            return Fail("the panel %s did not load", layout);
    } else if (tag == "ChildMenu") {
        menu.reset(GetFactoryMgr()->LoadMenu(layout.c_str()));
        if (!menu)
            return Fail("the menu %s did not load", layout);
        menu->Popup(menu->GetPos(), nullptr);
        root = menu.get();
    } else {
        return Fail("%s is no dialog, panel or menu layout", layout);
    }
    root->Show(true);
    if (!root->IsVisibleInTree())
        return Fail("the root window of %s does not show", layout);

    const CHudFrame& frame = bed.Frame();
    const CHudImage plain = bed.Rasterise(frame, kBackground);
    size_t painted = 0;
    for (uint32_t pixel : plain.m_Pixels)
        painted += pixel != kBackground ? 1 : 0;
    // The picture: what the window painted over its shaded rectangle.
    CHudImage over = plain;
    std::fill(over.m_Pixels.begin(), over.m_Pixels.end(), kBackground);
    const HUD_RECT rect = root->GetScreenRect();
    for (int64_t y = std::max(0, rect.y); y < std::min<int64_t>(options.height, int64_t(rect.y) + rect.height); ++y)
        for (int64_t x = std::max(0, rect.x); x < std::min<int64_t>(options.width, int64_t(rect.x) + rect.width); ++x)
            over.m_Pixels[size_t(y) * over.m_Width + size_t(x)] = kWindowShade;
    PaintDraws(bed.Engine(), frame.m_Draws, over);
    if (!over.SavePng(outPath) || !std::filesystem::exists(outPath))
        return Fail("cannot write %s", outPath);
    const std::set<uint32_t> colours(over.m_Pixels.begin(), over.m_Pixels.end());
    std::printf("%s: %s %s at %d,%d %dx%d, %zu pixels painted, %zu colours\n", layout.c_str(), tag.c_str(),
                root->GetWindowName().c_str(), rect.x, rect.y, rect.width, rect.height, painted, colours.size());
    if (menu)
        screen->RemovePopup(menu.get());
    return 0;
}
