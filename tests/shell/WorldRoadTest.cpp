// The world road as the run command walks it: both modules loaded as the
// engine host loads them, the client's scripted player logs in through the
// login windows and goes on through the windows of the world, each opened the
// way a player opens it, against the protocol peer playing the servers and
// the other players from tests/specs/WorldRoad.peer. The peer checks every
// request the client sends against the script; the host paints each step.
// The test runs in CI under the sanitizers: a step that does not come about,
// a window that does not open or close, a failure on the console, a system
// message shown as "Unknown error message", a request that differs from the
// script or a window of the coverage table whose step is missing fails it.
// The pictures are read by their pixels: the world screen at entry with the
// portrait's full bars, the bag's items by their icons.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "InlMsg.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "Peer.h"
#include "SampleGameCopy.h"
#include "WebFolder.h"
#include "kyvsock.h"
#include "kyvwin.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Distinct colours in a picture, up to a small bound.
size_t ColourCount(const std::string& path)
{
    FIBITMAP* image = FreeImage_Load(FIF_PNG, path.c_str());
    if (!image)
        return 0;
    FIBITMAP* rgb = FreeImage_ConvertTo32Bits(image);
    FreeImage_Unload(image);
    std::set<uint32_t> colours;
    const unsigned width = FreeImage_GetWidth(rgb), height = FreeImage_GetHeight(rgb);
    for (unsigned y = 0; y < height && colours.size() < 16; y += 7) {
        const auto* line = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(rgb, int(y)));
        for (unsigned x = 0; x < width && colours.size() < 16; x += 7)
            colours.insert(line[x]);
    }
    FreeImage_Unload(rgb);
    return colours.size();
}

// How many pixels of a picture have exactly that colour (0xAARRGGBB).
size_t PixelsOf(const std::string& path, uint32_t argb)
{
    FIBITMAP* image = FreeImage_Load(FIF_PNG, path.c_str());
    if (!image)
        return 0;
    FIBITMAP* rgb = FreeImage_ConvertTo32Bits(image);
    FreeImage_Unload(image);
    size_t count = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(rgb); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(rgb, int(y)));
        count += size_t(std::count(line, line + FreeImage_GetWidth(rgb), argb));
    }
    FreeImage_Unload(rgb);
    return count;
}

// The gallery's list of its pictures: file, window ("-" for the entry) and
// what the picture shows, a line each.
struct GalleryPicture {
    std::string file, window, shows;
};

std::vector<GalleryPicture> ReadGalleryList(const std::filesystem::path& folder)
{
    std::vector<GalleryPicture> pictures;
    std::istringstream list(ReadFile((folder / "steps.txt").string()));
    for (std::string line; std::getline(list, line);) {
        const size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first != std::string::npos && second != std::string::npos)
            pictures.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                                line.substr(second + 1)});
    }
    return pictures;
}

// Whether two pictures hold the same pixels.
bool SamePixels(const std::string& a, const std::string& b)
{
    FIBITMAP* first = FreeImage_Load(FIF_PNG, a.c_str());
    FIBITMAP* second = FreeImage_Load(FIF_PNG, b.c_str());
    FIBITMAP* one = first ? FreeImage_ConvertTo32Bits(first) : nullptr;
    FIBITMAP* two = second ? FreeImage_ConvertTo32Bits(second) : nullptr;
    bool same = one && two && FreeImage_GetWidth(one) == FreeImage_GetWidth(two) &&
                FreeImage_GetHeight(one) == FreeImage_GetHeight(two);
    for (unsigned y = 0; same && y < FreeImage_GetHeight(one); ++y)
        same = std::equal(FreeImage_GetScanLine(one, int(y)),
                          FreeImage_GetScanLine(one, int(y)) + 4 * FreeImage_GetWidth(one),
                          FreeImage_GetScanLine(two, int(y)));
    for (FIBITMAP* image : {first, second, one, two})
        if (image)
            FreeImage_Unload(image);
    return same;
}

struct PictureRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// How many pixels of a picture's rectangle hold the colour (ARGB).
size_t CountColour(const std::string& path, const PictureRect& rect, uint32_t colour)
{
    FIBITMAP* image = FreeImage_Load(FIF_PNG, path.c_str());
    if (!image)
        return 0;
    FIBITMAP* argb = FreeImage_ConvertTo32Bits(image);
    FreeImage_Unload(image);
    const int32_t width = int32_t(FreeImage_GetWidth(argb)), height = int32_t(FreeImage_GetHeight(argb));
    size_t count = 0;
    for (int32_t y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height); ++y) {
        // Scan lines run bottom to top.
        const auto* line = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(argb, height - 1 - y));
        for (int32_t x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width); ++x)
            count += line[x] == colour ? 1 : 0;
    }
    FreeImage_Unload(argb);
    return count;
}

// Where the player said a window stood on the world screen at entry.
bool WindowAtEntry(const std::vector<std::string>& lines, const std::string& window, PictureRect& rect)
{
    const std::string said = "login road: the world screen shows " + window + " at ";
    for (const std::string& line : lines)
        if (line.rfind(said, 0) == 0)
            return std::sscanf(line.c_str() + said.size(), "%d,%d %dx%d", &rect.x, &rect.y, &rect.width,
                               &rect.height) == 4;
    return false;
}

// The colours of the engine's figure of a person (EngineFigure.h).
constexpr uint32_t kSkin = 0xFFE8C09Au;
constexpr uint32_t kTunic = 0xFF3A6EA5u;
constexpr uint32_t kLegs = 0xFF5A4632u;

class WorldRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        // A copy of the sample game of the run's own: the settings files the
        // road writes start afresh, and no other test's client writes them
        // meanwhile.
        m_pSample = std::make_unique<CSampleGameCopy>(KYV_SAMPLE_GAME_FOLDER);
        ASSERT_FALSE(m_pSample->Folder().empty());
        // A folder of this run's own: other runs of the test may share the
        // temporary folder at the same time.
        m_Gallery = std::filesystem::path(::testing::TempDir()) /
                    ("kyv_world_road_gallery_" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::remove_all(m_Gallery);
        std::filesystem::create_directories(m_Gallery);
    }
    void TearDown() override
    {
        m_Host.UnloadModules();
        EXPECT_EQ(m_Engine.GetLiveStringCount(), 0);
        m_Peer.Stop();
        m_pWeb.reset();
        m_pSample.reset();
        WSACleanup();
        std::filesystem::remove_all(m_Gallery);
    }

    CKyvEngine m_Engine;
    CKyvHost m_Host{m_Engine};
    CPeer m_Peer;
    std::unique_ptr<CServerListWeb> m_pWeb;
    std::unique_ptr<CSampleGameCopy> m_pSample;
    std::filesystem::path m_Gallery;
};

TEST_F(WorldRoadTest, ThePlayerWalksTheWorldsWindowsAndThePeerChecksEveryRequest)
{
    std::string error;
    ASSERT_TRUE(m_Peer.LoadScript(ReadFile(KYV_WORLD_ROAD_SCRIPT), &error)) << error;
    ASSERT_TRUE(m_Peer.Start());
    m_pWeb = std::make_unique<CServerListWeb>(KYV_LOGIN_WEB_FOLDER, m_Peer.GetPort(PEER_LOGIN));
    m_Peer.SetVariable("web", "http://127.0.0.1:" + std::to_string(m_pWeb->Server().Port()));
    ASSERT_TRUE(m_Host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
    ASSERT_TRUE(m_Host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
    m_Host.StartServerShell();
    ASSERT_EQ(m_Host.StartClientShell(), uint32_t(LT_OK));

    LoginRoadOptions options;
    options.nLoginPort = m_Peer.GetPort(PEER_LOGIN);
    options.bWorldRoad = true;
    options.strGalleryFolder = m_Gallery.string();
    options.nTimeoutMs = 20000;
    EXPECT_EQ(RunLoginRoad(m_Engine, m_Host, options), 0);

    // Every step of the road came about, in order, and the road ended.
    std::vector<std::string> steps;
    bool done = false;
    for (const std::string& line : m_Engine.GetConsoleLines()) {
        if (line.rfind("world road: ", 0) != 0)
            continue;
        if (line == "world road: done")
            done = true;
        else
            steps.push_back(line);
        EXPECT_EQ(line.find(": failed: "), std::string::npos) << line;
    }
    EXPECT_TRUE(done) << ::testing::PrintToString(steps);
    ASSERT_FALSE(steps.empty());
    // Nothing failed on the way: every file, effect and window the road
    // asks for is there.
    for (const std::string& line : m_Engine.GetConsoleLines()) {
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
        EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
    // Every window the coverage table puts on the road was opened by the
    // step it names.
    std::istringstream table(ReadFile(KYV_WORLD_ROAD_COVERAGE));
    size_t onRoad = 0;
    for (std::string row; std::getline(table, row);) {
        const size_t kind = row.find(" road: ");
        if (row.empty() || row[0] == '#' || kind == std::string::npos)
            continue;
        ++onRoad;
        const std::string line = "world road: " + row.substr(0, kind) + ": " + row.substr(kind + 7) + ": ok";
        EXPECT_NE(std::find(steps.begin(), steps.end(), line), steps.end()) << "missing: " << line;
    }
    EXPECT_GT(onRoad, 10u);

    // Every system message the road shows has a text: none is the lookup's
    // "Unknown error message". The sample's own texts (the accepted
    // invitation among them) come as system bulletins.
    size_t bulletins = 0;
    bool accepted = false;
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
        if (message.m_Route != EMessageRoute::ToClient || message.GetGroup() != 7)
            continue;
        const uint32_t event = message.GetEventId();
        if (event != uint32_t(INLMSG_GS2C_BOTTOM_PROMPT) && event != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
            continue;
        const std::string payload(message.m_Data.begin(), message.m_Data.end());
        EXPECT_EQ(payload.find("Unknown error message"), std::string::npos) << message.Describe();
        if (event == uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY)) {
            ++bulletins;
            accepted = accepted || payload.find("You accepted the invitation.") != std::string::npos;
        }
    }
    EXPECT_GT(bulletins, 0u);
    EXPECT_TRUE(accepted);

    // The servers saw each request the script expects, with its fields, and
    // nothing else.
    m_Peer.Stop();
    EXPECT_TRUE(m_Peer.Failures().empty()) << ::testing::PrintToString(m_Peer.Failures());
    EXPECT_TRUE(m_Peer.Unmet().empty()) << ::testing::PrintToString(m_Peer.Unmet());

    // One picture per step, named by its number and window, with the world
    // screen drawn in it.
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string window = steps[i].substr(12, steps[i].find(": ", 12) - 12);
        const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        const std::filesystem::path picture = m_Gallery / (number + "-" + window + ".png");
        ASSERT_TRUE(std::filesystem::exists(picture)) << picture;
        EXPECT_GT(ColourCount(picture.string()), 3u) << picture;
    }
    // The gallery lists its pictures: the world screen at entry first, then
    // one per step, with the step's window and action.
    const std::vector<GalleryPicture> gallery = ReadGalleryList(m_Gallery);
    ASSERT_EQ(gallery.size(), steps.size() + 1);
    EXPECT_EQ(gallery[0].file, "00-entry.png");
    EXPECT_EQ(gallery[0].window, "-");
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ("world road: " + gallery[i + 1].window + ": " + gallery[i + 1].shows + ": ok", steps[i]);
    auto pictureShowing = [&](const std::string& window, const std::string& shows) {
        for (const GalleryPicture& picture : gallery)
            if (picture.window == window && picture.shows == shows)
                return (m_Gallery / picture.file).string();
        return std::string();
    };

    // The world screen as the player enters it, before the first step: the
    // portrait's health and mana bars stand full in their colours (the
    // server's record gives 84 of 84 and 46 of 46), and no window the road
    // opens is there yet.
    const std::string entry = (m_Gallery / "00-entry.png").string();
    EXPECT_GT(ColourCount(entry), 3u);
    EXPECT_GE(PixelsOf(entry, 0xFFC83C3Cu), 134u * 6u) << "the health bar is not full";
    EXPECT_GE(PixelsOf(entry, 0xFF3C78D8u), 134u * 4u) << "the mana bar is not full";
    EXPECT_TRUE(SamePixels(entry, pictureShowing("DlgChar_Head", "shows the character's health and mana")));
    EXPECT_FALSE(SamePixels(entry, pictureShowing("DlgPackage", "open with the B key")));

    // The bag shows each item the server put in it by its icon, not shaded
    // as unusable: the potion's red, the pelt's fur, the tunic's cloth and
    // the letter's paper are each the colour of that icon alone.
    const std::string bag = pictureShowing("DlgPackage", "shows the items the server put in the bag");
    ASSERT_FALSE(bag.empty());
    const struct {
        const char* item;
        uint32_t argb;
    } icons[] = {{"potion", 0xFFC83232u}, {"pelt", 0xFF8A5A30u}, {"tunic", 0xFF3A6AB8u}, {"letter", 0xFFE8DCB0u}};
    for (const auto& icon : icons)
        EXPECT_GE(PixelsOf(bag, icon.argb), 100u) << "the bag shows no icon of the " << icon.item;

    // A window opened by one step and closed by the next shows in the first
    // picture and not in the second, also when it runs a loop of its own (a
    // modal window): the pictures differ.
    auto pictureOf = [&](size_t i) {
        const std::string window = steps[i].substr(12, steps[i].find(": ", 12) - 12);
        return (m_Gallery / ((i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + "-" + window + ".png")).string();
    };
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const std::string window = steps[i].substr(12, steps[i].find(": ", 12) - 12);
        if (steps[i].rfind("world road: " + window + ": open ", 0) != 0 ||
            steps[i + 1].rfind("world road: " + window + ": close ", 0) != 0)
            continue;
        ++pairs;
        EXPECT_FALSE(SamePixels(pictureOf(i), pictureOf(i + 1))) << steps[i] << " / " << steps[i + 1];
    }
    EXPECT_GT(pairs, 10u);

    // The portrait shows the player's head and shoulders from the first
    // step on: the camera of its layout is at his figure's face.
    PictureRect head;
    ASSERT_TRUE(WindowAtEntry(m_Engine.GetConsoleLines(), "DlgChar_Head", head));
    const PictureRect portrait{head.x + 8, head.y + 8, 64, 64};
    EXPECT_GT(CountColour(pictureOf(0), portrait, kSkin), 400u) << pictureOf(0);
    EXPECT_GT(CountColour(pictureOf(0), portrait, kTunic), 200u) << pictureOf(0);
    EXPECT_EQ(CountColour(pictureOf(0), portrait, kLegs), 0u) << pictureOf(0);
    // The target frame beside it shows the elder's head the same way.
    const auto target =
        std::find(steps.begin(), steps.end(), "world road: DlgTarget: shows the elder the player clicked: ok");
    ASSERT_NE(target, steps.end());
    const std::string elder = pictureOf(size_t(target - steps.begin()));
    EXPECT_GT(CountColour(elder, PictureRect{head.x + head.width, 0, 400, 100}, kSkin), 400u) << elder;
    // The equipment panel shows the whole of him, legs and all.
    const auto equipment = std::find(steps.begin(), steps.end(), "world road: DlgProperty: open with the C key: ok");
    ASSERT_NE(equipment, steps.end());
    const std::string panel = pictureOf(size_t(equipment - steps.begin()));
    const PictureRect screen{0, 0, 1024, 768};
    EXPECT_GT(CountColour(panel, screen, kLegs), 300u) << panel;
    EXPECT_GT(CountColour(panel, screen, kTunic), 1000u) << panel;
}

} // namespace
