#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DebugLineList.h"
#include "PlayerController.h"
#include "ShellTestSupport.h"
#include "WalkMapTool.h"

namespace {

using namespace shelltest;
using namespace std::string_literals;
using quenlo::CAStarTools;
namespace fs = std::filesystem;

std::string Le32(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i)));
    return out;
}

// A 4-bit BMP as the tool writes it: file header, 40-byte info header, the
// 16-entry palette (blue, green, red, 0) and the rows (image size 0, as
// uncompressed rows allow; 2835 pixels a metre), bottom row first, each
// padded to 4 bytes. 'red' gives each entry's grey level.
std::string FourBitBmp(uint32_t width, uint32_t height, const std::string& rows, const uint8_t (&grey)[16])
{
    const uint32_t offset = 14 + 40 + 64;
    std::string out = "BM" + Le32(offset + uint32_t(rows.size())) + Le32(0) + Le32(offset);
    out += Le32(40) + Le32(width) + Le32(height) + "\x01\x00\x04\x00"s + Le32(0) + Le32(0) +
           Le32(2835) + Le32(2835) + Le32(16) + Le32(16);
    for (uint8_t level : grey)
        out += std::string{char(level), char(level), char(level), '\0'};
    return out + rows;
}

constexpr uint8_t kGrey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// Entry bytes: cell index, dx, dz (1.0f = 00 00 80 3F, -2.5f = 00 00 20 C0).
const std::string kCell7First = "\x07\x00\x00\x00"s "\x00\x00\x80\x3F"s "\x00\x00\x20\xC0"s;
const std::string kCell7Again = "\x07\x00\x00\x00"s "\x00\x00\x00\x00"s "\x00\x00\x00\x00"s;
const std::string kCell2 = "\x02\x00\x00\x00"s "\x00\x00\x20\xC0"s "\x00\x00\x80\x3F"s;

// The game runs in <root>/Game; the walk files are in <root>/Maps.
class WalkMapToolTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_Root = shelltest::TestFolder("walk_map_tool");
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "Game");
        fs::create_directories(m_Root / "Maps");
        m_Previous = KyvGetGameFolder();
        KyvSetGameFolder((m_Root / "Game").string().c_str());
        CDebugLineList::GetInstance()->Clear();
    }
    void TearDown() override
    {
        CAStarTools::DestroyInstance();
        CDebugLineList::GetInstance()->Clear();
        KyvSetGameFolder(m_Previous.c_str());
        fs::remove_all(m_Root);
        ClientTest::TearDown();
    }
    static MapData Map(const char* path, float extentX, float extentZ)
    {
        MapData map{};
        std::strncpy(map.szPath, path, sizeof(map.szPath) - 1);
        map.fRealAxisX = extentX;
        map.fRealAxisY = extentZ;
        return map;
    }
    void Write(const char* name, const std::string& bytes)
    {
        std::ofstream(m_Root / "Maps" / name, std::ios::binary) << bytes;
    }
    std::string Read(const char* name) const
    {
        std::ifstream in(m_Root / "Maps" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool HasConsoleLine(const std::string& line) const
    {
        const auto lines = m_Engine.GetConsoleLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(line) != std::string::npos; });
    }
    fs::path m_Root;
    std::string m_Previous;
};

TEST_F(WalkMapToolTest, SetMapLoadsOrMakesTheBitmap)
{
    // 3 x 2 pixels, bottom row first: entries (1, 0, 15) then (8, 0, 3).
    const std::string rows = "\x10\xF0\x00\x00"s "\x80\x30\x00\x00"s;
    Write("have.dat_mono.bmp", FourBitBmp(3, 2, rows, kGrey));
    std::string eightBit = FourBitBmp(3, 2, rows, kGrey);
    eightBit[28] = 8; // bits per pixel
    Write("eight_mono.bmp", eightBit);

    struct Case {
        const char* path;
        float extentX, extentZ;
        bool loaded;
        int32_t width, height;
        const char* bitmap;
    } cases[] = {
        {"Worlds/m1/m1.dat", 25600.0f, 150.0f, true, 256, 2, "..\\Maps\\m1.dat_mono.bmp"},
        {"Worlds\\m2\\m2.dat", 25650.0f, 0.0f, true, 257, 1, "..\\Maps\\m2.dat_mono.bmp"},
        {"Worlds/have.dat", 99999.0f, 99999.0f, true, 3, 2, "..\\Maps\\have.dat_mono.bmp"}, // the file's size
        {"Worlds/eight", 100.0f, 100.0f, false, 0, 0, "..\\Maps\\eight_mono.bmp"},
        {"Worlds/none", -500.0f, 100.0f, false, 0, 0, "..\\Maps\\none_mono.bmp"},        // no size to make
        {"m3.dat", 100.0f, 100.0f, false, 0, 0, ""},                                  // no name
    };
    for (const Case& c : cases) {
        CAStarTools::DestroyInstance();
        CAStarTools& tool = CAStarTools::GetInstance();
        EXPECT_EQ(tool.SetMap(Map(c.path, c.extentX, c.extentZ)), c.loaded) << c.path;
        EXPECT_EQ(tool.IsLoaded(), c.loaded) << c.path;
        EXPECT_EQ(tool.GetBitmapPath(), c.bitmap) << c.path;
        if (!c.loaded)
            continue;
        EXPECT_EQ(tool.GetWidth(), c.width) << c.path;
        EXPECT_EQ(tool.GetHeight(), c.height) << c.path;
        EXPECT_EQ(tool.GetGrid().GetWidth(), c.width) << c.path;
    }
    CAStarTools::DestroyInstance();
    CAStarTools& tool = CAStarTools::GetInstance();
    ASSERT_TRUE(tool.SetMap(Map("Worlds/have.dat", 0.0f, 0.0f)));
    const uint8_t expected[2][3] = {{0x11, 0x00, 0xFF}, {0x88, 0x00, 0x33}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(tool.GetGrid().GetWalkValue(col, row), expected[row][col]) << col << "," << row;
}

TEST_F(WalkMapToolTest, NewMapSavesABlockedBitmapAndAnEmptyAdjustFile)
{
    CAStarTools& tool = CAStarTools::GetInstance();
    ASSERT_TRUE(tool.SetMap(Map("Worlds/m1/m1.dat", 250.0f, 150.0f)));
    EXPECT_TRUE(HasConsoleLine("Warring CAStarTools, Not Load Adjust File ..\\Maps\\m1.dat_mono.adj"));
    EXPECT_TRUE(tool.GetAdjustments().empty());
    tool.SaveFiles();
    // 3 x 2, every pixel index 0, the grey palette.
    EXPECT_EQ(Read("m1.dat_mono.bmp"), FourBitBmp(3, 2, std::string(8, '\0'), kGrey));
    EXPECT_EQ(Read("m1.dat_mono.adj"), "\x00\x00\x00\x00"s);

    // Read back, the saved bitmap gives the same grid.
    CAStarTools::DestroyInstance();
    CAStarTools& again = CAStarTools::GetInstance();
    ASSERT_TRUE(again.SetMap(Map("Worlds/m1/m1.dat", 9999.0f, 9999.0f)));
    EXPECT_EQ(again.GetWidth(), 3);
    EXPECT_EQ(again.GetHeight(), 2);
}

TEST_F(WalkMapToolTest, AdjustFileSavesOneEntryPerCellAscending)
{
    struct Case {
        std::string file;
        std::string saved;
    } cases[] = {
        {"\x03\x00\x00\x00"s + kCell7First + kCell2 + kCell7Again, "\x02\x00\x00\x00"s + kCell2 + kCell7First},
        {"\x02\x00\x00\x00"s + kCell2 + kCell7First, "\x02\x00\x00\x00"s + kCell2 + kCell7First}, // byte for byte
        {"\x09\x00\x00\x00"s + kCell7First + kCell2.substr(0, 5), "\x01\x00\x00\x00"s + kCell7First},
        {"", "\x00\x00\x00\x00"s},
    };
    for (const Case& c : cases) {
        Write("a_mono.adj", c.file);
        CAStarTools::DestroyInstance();
        ASSERT_TRUE(CAStarTools::GetInstance().SetMap(Map("W/a", 100.0f, 100.0f)));
        CAStarTools::DestroyInstance(); // saves on the way out
        EXPECT_EQ(Read("a_mono.adj"), c.saved) << c.file.size();
    }
}

TEST_F(WalkMapToolTest, ReadOnlyFilesAreMadeWritableAndAMissingFolderIsReported)
{
    Write("r_mono.adj", "\x01\x00\x00\x00"s + kCell2);
    CAStarTools& tool = CAStarTools::GetInstance();
    ASSERT_TRUE(tool.SetMap(Map("W/r", 100.0f, 100.0f)));
    tool.SaveFiles();
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const char* name : {"r_mono.bmp", "r_mono.adj"})
        fs::permissions(m_Root / "Maps" / name, write, fs::perm_options::remove);
    tool.SaveFiles();
    EXPECT_NE(fs::status(m_Root / "Maps" / "r_mono.bmp").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(Read("r_mono.adj"), "\x01\x00\x00\x00"s + kCell2);

    fs::remove_all(m_Root / "Maps");
    m_Engine.ClearConsoleLines();
    tool.SaveFiles();
    std::ifstream log(m_Root / "Game" / "HudDebugMsg.log", std::ios::binary);
    const std::string logged(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logged.find("Error, save file ..\\Maps\\r_mono.adj failed, is that file read-only?"), std::string::npos)
        << logged;
}

// The overlay around a player.
class WalkMapOverlayTest : public WalkMapToolTest {
protected:
    void SetUp() override
    {
        WalkMapToolTest::SetUp();
        // 10 x 10 cells; cell (2, 3) walkable (value 0xFF), the rest blocked;
        // cell 2 + 3 x 10 = 32 has an adjustment.
        std::string rows(10 * 8, '\0');
        rows[3 * 8 + 1] = '\xF0';
        Write("o_mono.bmp", FourBitBmp(10, 10, rows, kGrey));
        Write("o_mono.adj", "\x01\x00\x00\x00"s + "\x20\x00\x00\x00"s + "\x00\x00\x80\x3F"s + "\x00\x00\x20\xC0"s);
        ASSERT_TRUE(CAStarTools::GetInstance().SetMap(Map("W/o", 1000.0f, 1000.0f)));
        m_Player = m_Engine.CreateTestObject("player");
        CPlayerController::GetInstance()->BindObject(m_Player);
    }
    void Stand(float x, float z)
    {
        CPlayerController::GetInstance()->SetPosition(LTVector(x, 5.0f, z));
        CAStarTools::GetInstance().Update();
    }
    std::vector<DebugLineRecord> Lines() const { return CDebugLineList::GetInstance()->GetLines(); }
    static bool Coloured(const DebugLineRecord& line, uint8_t r, uint8_t g, uint8_t b)
    {
        return line.m_Colour[0] == r && line.m_Colour[1] == g && line.m_Colour[2] == b && line.m_Colour[3] == 255;
    }
    HOBJECT m_Player = nullptr;
};

TEST_F(WalkMapOverlayTest, DrawsTheCellsAroundThePlayerOncePerCell)
{
    // Cell (7, 8): corners from x = 200, z = 300; the cell read at corner
    // (200, 300) is (1, 2), so cell (a, b) = (1, 1) of the drawing, whose
    // corner is (300, 400), reads cell (2, 3).
    Stand(750.0f, 850.0f);
    const uint32_t expected = 180 + 81 * 2 + 1;
    EXPECT_EQ(CAStarTools::GetInstance().GetDrawnLineCount(), expected);
    std::vector<DebugLineRecord> lines = Lines();
    ASSERT_EQ(lines.size(), expected);
    for (uint32_t i = 0; i < expected; ++i)
        EXPECT_EQ(lines[i].m_nId, CAStarTools::kFirstLineId + i);

    // The lattice: grey; with no ground under the probes, at the remembered
    // height (0 at the start).
    EXPECT_TRUE(Coloured(lines[0], 136, 136, 136));
    EXPECT_EQ(lines[0].m_Start.x, 200.0f);
    EXPECT_EQ(lines[0].m_Start.z, 300.0f);
    EXPECT_EQ(lines[0].m_End.z, 400.0f);
    EXPECT_EQ(lines[0].m_Start.y, 0.0f);

    // Cell lines, (a, b) in row-major order of a: blocked cells get red
    // diagonals inset 20, the walkable one green mid-lines.
    const DebugLineRecord* cell = &lines[180];
    EXPECT_TRUE(Coloured(cell[0], 255, 0, 0));
    EXPECT_EQ(cell[0].m_Start.x, 220.0f);
    EXPECT_EQ(cell[0].m_Start.z, 320.0f);
    EXPECT_EQ(cell[0].m_End.x, 280.0f);
    EXPECT_EQ(cell[0].m_End.z, 380.0f);
    EXPECT_EQ(cell[1].m_Start.x, 220.0f);
    EXPECT_EQ(cell[1].m_Start.z, 380.0f);
    EXPECT_EQ(cell[1].m_End.x, 280.0f);
    EXPECT_EQ(cell[1].m_End.z, 320.0f);

    const DebugLineRecord* walk = &lines[180 + (1 * 9 + 1) * 2];
    EXPECT_TRUE(Coloured(walk[0], 0, 255, 0));
    EXPECT_EQ(walk[0].m_Start.x, 320.0f);
    EXPECT_EQ(walk[0].m_Start.z, 450.0f);
    EXPECT_EQ(walk[0].m_End.x, 380.0f);
    EXPECT_EQ(walk[1].m_Start.z, 420.0f);
    EXPECT_EQ(walk[1].m_End.z, 480.0f);
    // Its adjust marker: corner + 50 + (1, -2.5), 100 high.
    const DebugLineRecord& marker = walk[2];
    EXPECT_TRUE(Coloured(marker, 255, 255, 0));
    EXPECT_EQ(marker.m_Start.x, 351.0f);
    EXPECT_EQ(marker.m_Start.z, 447.5f);
    EXPECT_EQ(marker.m_End.y - marker.m_Start.y, 100.0f);

    // Standing still, or elsewhere in the same cell, draws nothing new.
    CDebugLineList::GetInstance()->Clear();
    Stand(750.0f, 850.0f);
    Stand(701.0f, 899.0f);
    EXPECT_TRUE(Lines().empty());

    // The next cell: the old lines go, a new set (no marker in view) comes.
    CDebugLineList::GetInstance()->AddOrReplace(DebugLineRecord(LTVector(), LTVector(), 1, 2, 3, 255, 5));
    Stand(5050.0f, 850.0f);
    lines = Lines();
    EXPECT_EQ(CAStarTools::GetInstance().GetDrawnLineCount(), 180u + 81 * 2);
    ASSERT_EQ(lines.size(), 1u + 180 + 81 * 2);
    EXPECT_EQ(lines[0].m_nId, 5u); // others' lines stay
}

TEST_F(WalkMapOverlayTest, CellsTruncateTowardZeroAndSavesComeEvery30Seconds)
{
    struct Case {
        float x;
        bool draws;
    } cases[] = {
        {50.0f, false},   // the remembered cell starts as (0, 0)
        {250.0f, true},   // column 2
        {50.0f, true},    // column 0
        {-50.0f, false},  // -0.5 truncates to column 0 too
        {100.0f, false},  // 100 x 0.0099999998 is just below 1
        {100.01f, true},  // column 1
        {NAN, false},     // no cell at all
    };
    for (const Case& c : cases) {
        CDebugLineList::GetInstance()->Clear();
        Stand(c.x, 50.0f);
        EXPECT_EQ(!Lines().empty(), c.draws) << c.x;
    }

    // Engine time starts at 1: the first save comes once it is past 30.
    Write("o_mono.adj", "");
    KyvClockAdvance(29000);
    CAStarTools::GetInstance().Update();
    EXPECT_EQ(Read("o_mono.adj"), "");
    KyvClockAdvance(1500);
    CAStarTools::GetInstance().Update();
    EXPECT_EQ(Read("o_mono.adj").size(), 4u + 12);
}

} // namespace
