// Height maps answer ground heights; asset lists are preloaded.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "HeightMapMgr.h"
#include "ServerAssetMgr.h"

namespace {

// Describes a height map file to build. The defaults give a file the parser accepts, so a test
// names only the field it wants to spoil. The cases use designated initializers, which must follow
// the order of the members here.
struct HeightMapFile {
    uint32_t dataOffset = 1078;
    int32_t width = 1024;
    int32_t height = 1024;
    uint32_t compression = 0;
    uint16_t signature = 0x4D42;
    float top = 156.0f;
    float base = -100.0f;
    int32_t shortBy = 0; // bytes cut off the end
};

// Writes the value lowest byte first over four existing bytes: 1078 is 0x436 and becomes 36 04 00
// 00. The string does not grow, so it must already reach at + 4.
void PutU32(std::string& file, size_t at, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        file[at + b] = char(value >> (8 * b));
}

void PutFloat(std::string& file, size_t at, float value)
{
    uint32_t bits;
    // Copies the bit pattern, since a cast would convert 3.5 to 3 and reading through another
    // pointer type is undefined.
    std::memcpy(&bits, &value, 4);
    PutU32(file, at, bits);
}

// The value at row r, column c: c + 64 r, except the cell (5, 5), which is
// the largest value.
uint16_t CellValue(uint32_t row, uint32_t column)
{
    // The formula would give 5 + 64 * 5 = 325 here. The exception puts 65535 in the grid so the
    // top of the range can be tested.
    if (row == 5 && column == 5)
        return 65535;
    // The cast wraps for the far cells: row 1023, column 1023 is 66495 and is stored as 959. The
    // tests read only cells whose value still fits.
    return uint16_t(column + 64 * row);
}

std::string MakeHeightMap(const HeightMapFile& spec)
{
    // The header and whatever fills it up to dataOffset, then 1024 x 1024 two-byte cells, then two
    // floats. The sum is taken in 32 bits, so an offset close to the limit would wrap to a size
    // too small for the writes below.
    const size_t size = spec.dataOffset + 1024 * 1024 * 2 + 8;
    std::string file(size, '\0');
    file[0] = char(spec.signature & 0xFF);
    file[1] = char(spec.signature >> 8);
    PutU32(file, 10, spec.dataOffset);
    PutU32(file, 14, 40);
    PutU32(file, 18, uint32_t(spec.width));
    PutU32(file, 22, uint32_t(spec.height));
    PutU32(file, 30, spec.compression);
    // The grid is written in full whatever width and height the header claims, so a file with a
    // wrong width differs from a good one in that field alone.
    for (uint32_t row = 0; row < 1024; ++row) {
        for (uint32_t column = 0; column < 1024; ++column) {
            const uint16_t value = CellValue(row, column);
            const size_t at = spec.dataOffset + 2048 * row + 2 * column;
            file[at] = char(value & 0xFF);
            file[at + 1] = char(value >> 8);
        }
    }
    PutFloat(file, size - 8, spec.top);
    PutFloat(file, size - 4, spec.base);
    // The cut comes last, after the trailer is in place, so shortBy takes its bytes from the end
    // of the base height.
    file.resize(size - size_t(spec.shortBy));
    return file;
}

class HeightMapTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The grid has 1024 cells a side, so these extents make a cell 1 unit wide along x and 2
        // units along z. That is why z = 2 reads row 1 and z = 10 reads row 5.
        m_Data.AddMap(7, "Worlds\\Town\\Worlds\\Town", 1024.0f, 2048.0f);
    }
    bool Height(uint32_t map, float x, float z, float* out)
    {
        return CHeightMapMgr::GetInstance()->GetHeight(map, x, z, out);
    }
};

} // namespace

TEST_F(HeightMapTest, GroundHeightsOfTheGrid)
{
    m_Folder.Write("maps/Town/maps/Town_heightmap.wesk2", MakeHeightMap({}));
    // 256 / 65536 is 0.00390625, a power of two, so column 3 gives -99.98828125 exactly and the
    // heights can be compared without a tolerance.
    const float unit = 256.0f / 65536.0f; // (top - base) / 65536
    const float justBelowEnd = std::nextafter(1023.5f, 0.0f);
    // The x edges agree with adding 0.5 and cutting towards zero: 1023.5 becomes 1024 and is
    // outside, -1.4 becomes -0.9 and then column 0, -1.6 becomes -1.1 and then -1, outside. The
    // largest value gives 155.99609375, just under the top of 156.
    const struct {
        const char* name;
        float x, z;
        bool found;
        float height;
    } cases[] = {
        {"origin: value 0 is the base", 0.0f, 0.0f, true, -100.0f},
        {"column 3", 3.0f, 0.0f, true, -100.0f + 3 * unit},
        {"the z extent is the map's own", 0.0f, 2.0f, true, -100.0f + 64 * unit},
        {"just below the last column's end", justBelowEnd, 0.0f, true, -100.0f + 1023 * unit},
        {"the last column's end is outside", 1023.5f, 0.0f, false, 0.0f},
        {"a little below 0 is still column 0", -1.4f, 0.0f, true, -100.0f},
        {"further below 0 is outside", -1.6f, 0.0f, false, 0.0f},
        {"a far coordinate is outside", 3.0e38f, 0.0f, false, 0.0f},
        {"not a number is outside", std::nanf(""), 0.0f, false, 0.0f},
        {"the largest value", 5.0f, 10.0f, true, -100.0f + 65535.0f * (1.0f / 65536.0f) * 256.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A start value that no case expects, so a call that returns true without writing the
        // height is caught.
        float height = 12345.0f;
        EXPECT_EQ(Height(7, c.x, c.z, &height), c.found);
        if (c.found) {
            EXPECT_EQ(height, c.height);
        }
    }
    EXPECT_FALSE(Height(8, 0.0f, 0.0f, nullptr)) << "a map without a record";
}

TEST_F(HeightMapTest, FileNamesReplaceEveryWorldsFolder)
{
    // Both folders named Worlds change, not just the first, and a path without one only gains the
    // suffix. 512 is the size of the field the path would sit in; these paths end at their
    // terminator long before it.
    EXPECT_EQ(CHeightMapMgr::HeightMapFileName("Worlds\\A\\Worlds\\B", 512), "maps\\A\\maps\\B_heightmap.wesk2");
    EXPECT_EQ(CHeightMapMgr::HeightMapFileName("Levels\\Town", 512), "Levels\\Town_heightmap.wesk2");
    // A path that fills its field has no terminator: it ends with the field.
    const char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(CHeightMapMgr::HeightMapFileName(full, sizeof(full)), "abcd_heightmap.wesk2");
}

TEST_F(HeightMapTest, DamagedFilesAreRefusedAndNotReadAgain)
{
    // Each row spoils one property of an otherwise good file, so a refusal can be put down to that
    // property.
    const struct {
        const char* name;
        HeightMapFile spec;
    } cases[] = {
        {"one byte short of the trailer", {.shortBy = 1}},
        {"not a bitmap", {.signature = 0x4D43}},
        {"another width", {.width = 512}},
        {"another height", {.height = 1023}},
        {"compressed", {.compression = 1}},
        {"the block starts past the end", {.dataOffset = 0xFFFFFFF0u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The huge offset cannot go through MakeHeightMap, whose writes would land far outside the
        // string. A good file is built instead and only its offset field is overwritten.
        std::string file = c.spec.dataOffset > 0x10000000u ? MakeHeightMap({}) : MakeHeightMap(c.spec);
        if (c.spec.dataOffset > 0x10000000u)
            PutU32(file, 10, c.spec.dataOffset);
        EXPECT_EQ(CHeightMapMgr::ParseHeightMap(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size())),
                  nullptr);
    }
    // Twenty bytes end inside the width field, which starts at byte 18, so the parser must check
    // the length before it reads the header.
    const std::string tiny(20, 'B');
    EXPECT_EQ(CHeightMapMgr::ParseHeightMap(reinterpret_cast<const uint8_t*>(tiny.data()), 20), nullptr);

    // From here the damage is met through GetHeight, which finds the file by the map's path and
    // keeps the outcome for later calls.
    m_Folder.Write("maps/Town/maps/Town_heightmap.wesk2", MakeHeightMap({.shortBy = 1}));
    float height = 0.0f;
    EXPECT_FALSE(Height(7, 0.0f, 0.0f, &height));
    // Repaired on disk, the map keeps its empty entry until the module goes.
    m_Folder.Write("maps/Town/maps/Town_heightmap.wesk2", MakeHeightMap({}));
    EXPECT_FALSE(Height(7, 0.0f, 0.0f, &height));
    // Clear drops the kept entry, so the next query reads the repaired file.
    CHeightMapMgr::GetInstance()->Clear();
    EXPECT_TRUE(Height(7, 0.0f, 0.0f, &height));
}

TEST_F(HeightMapTest, AssetListsCacheEveryListedFile)
{
    m_Folder.Write("Game/maps/town.txt", "[Models]\nModel000 = \"m\\tree.ltb\"\nModel005 = \"m\\rock.ltb\"\n"
                                         "Model999 = \"\"\n[Sounds]\nSound010 = \"s\\wind.wav\"\n"
                                         "[Sprites]\nSprite001 = \"fx\\glow.spr\"\n"
                                         "[Textures]\nTexture002 = \"t\\bark.dtx\"\n");
    // The list is named by the world file: the extension gives way to .txt, so town.dat reads
    // town.txt. The numbering may have gaps, as Model005 right after Model000 shows.
    BUTEMGR::CServerAssetMgr::Init("maps\\town.dat");
    // Files are cached by section in a fixed order of models, textures, sprites and sounds, not in
    // the order of the list, where sounds come second. The leading digit differs by section: 0, 2,
    // 1 and 3.
    EXPECT_EQ(m_Engine.GetCachedFiles(), (std::vector<std::string>{"0 m\\tree.ltb", "0 m\\rock.ltb",
                                                                   "2 t\\bark.dtx", "1 fx\\glow.spr",
                                                                   "3 s\\wind.wav"}));
    m_Engine.ClearConsoleLines();
    BUTEMGR::CServerAssetMgr::Init("maps\\nowhere");
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"CServerAssetMgr::Init() falied for file: maps\\nowhere.txt"});
    // A list that is there but cannot be parsed preloads nothing either.
    m_Folder.Write("Game/maps/broken.txt", "[Models\nModel000 = \"m\\a.ltb\"\n");
    m_Engine.ClearConsoleLines();
    const size_t cached = m_Engine.GetCachedFiles().size();
    BUTEMGR::CServerAssetMgr::Init("maps\broken.dat");
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"CServerAssetMgr::Init() falied for file: maps\broken.txt"});
    EXPECT_EQ(m_Engine.GetCachedFiles().size(), cached);
    EXPECT_EQ(BUTEMGR::CServerAssetMgr().PreloadAssets(nullptr), 0);
    // The name is cut at its first dot, not its last, so "a.b.c" does not become "a.b.txt".
    EXPECT_EQ(BUTEMGR::CServerAssetMgr::AssetFileOf("a.b.c"), "a.txt");
}
