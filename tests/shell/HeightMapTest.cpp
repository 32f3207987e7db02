/*
 * Checks how a HeightMap finds the height file of a map, reads its samples, answers height queries
 * and builds its triangle grid. Three fixtures feed it: one through a reader that hands over a
 * string from memory, one with a console variable that sets the grid size, and one through real
 * files in a temporary game folder. Each puts a map record in a CMapTemplate and points
 * g_pDataTemplate at it before the first query. The HeightMap is a singleton that remembers what
 * it read, even a failed read, so a test that wants another file read must destroy the instance
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DataTemplate.h"
#include "HeightMap.h"
#include "PackedFileWriter.h"
#include "ShellTestSupport.h"
#include "kyvwin.h"

namespace {

// Answers map look-ups from a table the fixtures fill. An id that is absent gives null, which the
// tests use for maps 8, 9 and 4, the ones without a record.
class CMapTemplate : public CDataTemplate {
public:
    std::map<uint32_t, MapData> m_Maps;
    const MapData* GetMapData(uint32_t id) const override
    {
        auto found = m_Maps.find(id);
        return found == m_Maps.end() ? nullptr : &found->second;
    }
};

// Writes the value little-endian whatever the host's byte order: 54 becomes the bytes 36 00 00 00
// in hex. The four bytes must already exist, since the string is not grown.
void PutU32(std::string& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = char(value >> (8 * i));
}

// A height-map file: a 54-byte header, the samples (sample i at 2i), and the
// heights A and B.
std::string MakeFile(uint32_t width = 1024, float top = 200.0f, float base = -100.0f)
{
    // The zero fill matters: a sample left alone is 0 and so reads as the base height, and the
    // header fields not set below stay 0.
    std::string file(54 + HeightMapData::kSampleBytes + 8, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutU32(file, 10, 54);
    PutU32(file, 18, width);
    PutU32(file, 22, 1024);
    // The two heights are the last eight bytes, top first. A sample s means base + s / 65536 *
    // (top - base), so 32768 between -100 and 200 gives 50.
    std::memcpy(&file[file.size() - 8], &top, 4);
    std::memcpy(&file[file.size() - 4], &base, 4);
    return file;
}

void PutSample(std::string& file, uint32_t row, uint32_t column, uint16_t value)
{
    // A row is 1024 samples long here whatever width the header states. Row 3, column 2 lies at 54
    // + 2 * 3074 = 6202.
    const size_t at = 54 + 2 * (size_t(row) * 1024 + column);
    file[at] = char(value & 0xFF);
    file[at + 1] = char(value >> 8);
}

class HeightMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapData map{};
        map.nMapId = 7;
        std::strcpy(map.szPath, "Worlds/a/Worlds");
        // With 1024 samples a side, a column is 10 units wide and a row 2 units deep, from which
        // the bounds cases below are worked out.
        map.fHightMapX = 10240.0f;
        map.fHightMapY = 2048.0f;
        m_Data.m_Maps[7] = map;
        g_pDataTemplate = &m_Data;
        m_File = MakeFile();
        // The reader copies m_File when it is called, not now, so a test can still patch samples
        // up to the first height query. It captures this fixture, which is why TearDown destroys
        // the singleton.
        HeightMap::GetInstance()->SetFileReader([this](const std::string& name, std::string* contents) {
            m_Names.push_back(name);
            *contents = m_File;
            return true;
        });
    }
    void TearDown() override
    {
        HeightMap::DestroyInstance();
        g_pDataTemplate = nullptr;
    }

    CMapTemplate m_Data;
    std::string m_File;
    std::vector<std::string> m_Names;
};

TEST_F(HeightMapTest, FileNameAndSingleRead)
{
    HeightMap* map = HeightMap::GetInstance();
    float height = 0.0f;
    EXPECT_TRUE(map->GetHeight(7, 1.0f, 1.0f, &height));
    EXPECT_TRUE(map->GetHeight(7, 2.0f, 1.0f, &height));
    // Two queries on one map must cost one read.
    ASSERT_EQ(m_Names.size(), 1u);
    // The path was "Worlds/a/Worlds": both occurrences turn into "maps", the folder and the file's
    // own name alike.
    EXPECT_EQ(m_Names[0], "maps/a/maps_heightmap.wesk2");
}

TEST_F(HeightMapTest, NearestSampleAndBounds)
{
    PutSample(m_File, 0, 0, 0);
    PutSample(m_File, 0, 1023, 65535);
    PutSample(m_File, 1023, 5, 32768);
    HeightMap* map = HeightMap::GetInstance();
    const float base = -100.0f, top = 200.0f;
    // The divisor is 65536, so the largest sample stays just under the top: about 199.995 rather
    // than 200.
    const float full = base + 65535.0f / 65536.0f * (top - base);
    // The expected values fit column = trunc(x * 1024 / 10240 + 0.5), and the same for rows with z
    // and 2048. For x = -15 that is trunc(-1.0) = -1, outside; for x = -10 it is trunc(-0.5) = 0,
    // still inside. NAN and 1e30 have to be turned away before the conversion to an integer, which
    // is undefined for them.
    struct Case {
        float x, z;
        bool found;
        float height;
    } cases[] = {
        {0.0f, 0.0f, true, base},
        {-0.0004f * 10240.0f, 0.0f, true, base},            // truncation toward zero
        {10240.0f * 1023.49f / 1024.0f, 0.0f, true, full}, // column 1023
        {10240.0f, 0.0f, false, 0.0f},                     // column 1024
        {-10240.0f / 1024.0f, 0.0f, true, base},           // -0.5 truncates to column 0
        {-1.5f * 10240.0f / 1024.0f, 0.0f, false, 0.0f},   // -1
        {50.0f, 2046.0f, true, base + 0.5f * (top - base)}, // row 1023, column 5
        {0.0f, 2048.0f, false, 0.0f},
        {NAN, 0.0f, false, 0.0f},
        {1e30f, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        float height = -1.0f;
        EXPECT_EQ(map->GetHeight(7, c.x, c.z, &height), c.found) << c.x << "," << c.z;
        if (c.found) {
            EXPECT_FLOAT_EQ(height, c.height) << c.x << "," << c.z;
        }
    }
}

TEST_F(HeightMapTest, DamagedFilesGiveNoDataOnce)
{
    std::string wide = MakeFile(512);
    std::string shortFile = MakeFile();
    shortFile.resize(shortFile.size() - 1);
    std::string badOffset = MakeFile();
    // An offset this large wraps past zero if a sample's offset of 16 or more is added in 32 bits,
    // so a bounds check done that way would let it through.
    PutU32(badOffset, 10, 0xFFFFFFF0u);
    std::string badSignature = MakeFile();
    badSignature[0] = 'X';
    std::string compressed = MakeFile();
    PutU32(compressed, 30, 1);
    for (const std::string& file : {wide, shortFile, badOffset, badSignature, compressed, std::string(),
                                    std::string("BM")}) {
        EXPECT_EQ(HeightMap::Parse(file), nullptr);
        m_File = file;
        m_Names.clear();
        HeightMap* map = HeightMap::GetInstance();
        float height = 0.0f;
        EXPECT_FALSE(map->GetHeight(7, 1.0f, 1.0f, &height));
        // The file is whole again, yet the second query must fail without a read: a failed load is
        // remembered for the map.
        m_File = MakeFile();
        EXPECT_FALSE(map->GetHeight(7, 1.0f, 1.0f, &height)); // not read again
        EXPECT_EQ(m_Names.size(), 1u);
        EXPECT_EQ(map->GetHeightAt(1.0f, 1.0f), 0.0f);
        HeightMap::DestroyInstance();
        // The new instance has no reader of its own yet, so SetUp installs it again and also
        // restores a whole m_File.
        SetUp();
    }
}

TEST_F(HeightMapTest, MissingRecordOrFile)
{
    HeightMap* map = HeightMap::GetInstance();
    float height = 0.0f;
    EXPECT_FALSE(map->GetHeight(8, 1.0f, 1.0f, &height));
    // The record is looked up before the reader is called, so an unknown map asks for no file.
    EXPECT_TRUE(m_Names.empty());
    map->SetFileReader([](const std::string&, std::string*) { return false; });
    EXPECT_FALSE(map->GetHeight(7, 1.0f, 1.0f, &height));
}

TEST_F(HeightMapTest, SetMapWithoutGridSizeKeepsTheMapCurrent)
{
    HeightMap* map = HeightMap::GetInstance();
    EXPECT_EQ(map->GetCurrentMap(), 0u);
    EXPECT_FALSE(map->SetMap(9));
    EXPECT_EQ(map->GetCurrentMap(), 9u);
    EXPECT_TRUE(map->SetMap(7)); // no console: grid size 0
    EXPECT_EQ(map->GetTriangleCount(), 0u);
    PutSample(m_File, 0, 0, 65535);
    // With data the height here cannot be 0: it is -100 for a zero sample and nearly 200 for the
    // largest one.
    EXPECT_NE(map->GetHeightAt(0.0f, 0.0f), 0.0f);
}

} // namespace

namespace {

using namespace shelltest;

class HeightMapGridTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        MapData map{};
        map.nMapId = 3;
        std::strcpy(map.szPath, "Worlds/b");
        map.fHightMapX = 400.0f;
        map.fHightMapY = 800.0f;
        m_Maps.m_Maps[3] = map;
        g_pDataTemplate = &m_Maps;
        std::string file = MakeFile(1024, 100.0f, 0.0f);
        PutSample(file, 512, 256, 32768); // x = 100, z = 400
        // The file is captured by value, so this reader does not depend on the fixture's lifetime.
        HeightMap::GetInstance()->SetFileReader([file](const std::string&, std::string* contents) {
            *contents = file;
            return true;
        });
    }

    CMapTemplate m_Maps;
};

TEST_F(HeightMapGridTest, GridOfFourLeavesTheFarEdgeZero)
{
    ASSERT_EQ(g_pLTClient->SetConsoleVariable("HeightMapGridSize", "4"), LT_OK);
    HeightMap* map = HeightMap::GetInstance();
    ASSERT_TRUE(map->SetMap(3));
    // Sixteen cells of two triangles. Cell (i, j) is k = 4i + j and owns triangles 2k and 2k + 1;
    // vertices lie 400 / 4 = 100 apart in x and 800 / 4 = 200 in z.
    ASSERT_EQ(map->GetTriangleCount(), 32u);
    const HeightMapTriangle* t = map->GetTriangles();
    // Cell (1, 2) is k = 6: V(1, 2), V(1, 3), V(2, 3) and V(1, 2), V(2, 3), V(2, 2).
    const HeightMapVertex& sampled = t[12].v[0];
    EXPECT_EQ(sampled.x, 100.0f);
    EXPECT_EQ(sampled.z, 400.0f);
    // The sample gives 50 and the grid's vertices are drawn 10 higher; the neighbour with sample 0
    // lies at 10 for the same reason.
    EXPECT_EQ(sampled.y, 60.0f);
    EXPECT_EQ(sampled.green, 232);
    EXPECT_EQ(sampled.alpha, 255);
    EXPECT_EQ(t[13].v[2].x, 200.0f);
    EXPECT_EQ(t[13].v[2].y, 10.0f);
    // Cell (3, 3), the last: its vertices at i + 1 = 4 or j + 1 = 4 lie outside.
    const HeightMapTriangle& last = t[31];
    EXPECT_EQ(last.v[0].x, 300.0f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(last.v[i].x, 0.0f);
        EXPECT_EQ(last.v[i].alpha, 0);
    }

    ASSERT_EQ(g_pLTClient->SetConsoleVariable("HeightMapGridSize", "2"), LT_OK);
    EXPECT_FALSE(map->SetMap(4));
    EXPECT_EQ(map->GetTriangleCount(), 32u); // no record: the old grid stays
    // The current map is now 4, which has no data, so the height is 0 although the triangles of
    // map 3 remain.
    EXPECT_EQ(map->GetHeightAt(100.0f, 400.0f), 0.0f);
    ASSERT_TRUE(map->SetMap(3));
    EXPECT_EQ(map->GetTriangleCount(), 8u);
    // Height queries leave out the 10 units the vertices are raised by.
    EXPECT_EQ(map->GetHeightAt(100.0f, 400.0f), 50.0f);
}

} // namespace

namespace {

using namespace shelltest;

// The default reader: the engine's files through the packed-file reader, so a
// packed height map reads as its plain form does.
class HeightMapFileTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        namespace fs = std::filesystem;
        m_Root = shelltest::TestFolder("height_map_files");
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "maps" / "c");
        m_Previous = KyvGetGameFolder();
        KyvSetGameFolder(m_Root.string().c_str());
        MapData map{};
        map.nMapId = 5;
        // Backslashes in a record's path must lead to the same kind of file name as slashes do.
        std::strcpy(map.szPath, "Worlds\\c\\c");
        map.fHightMapX = 1024.0f;
        map.fHightMapY = 1024.0f;
        m_Maps.m_Maps[5] = map;
        g_pDataTemplate = &m_Maps;
    }
    void TearDown() override
    {
        HeightMap::DestroyInstance();
        g_pDataTemplate = nullptr;
        // The game folder is a process-wide setting, so it goes back to its old value before the
        // temporary folder is deleted.
        KyvSetGameFolder(m_Previous.c_str());
        std::filesystem::remove_all(m_Root);
        ClientTest::TearDown();
    }
    void Write(const std::string& bytes)
    {
        std::ofstream(m_Root / "maps" / "c" / "c_heightmap.wesk2", std::ios::binary) << bytes;
    }
    // The claimed size goes to the writer; the table below passes 100 to get a file whose stated
    // size is smaller than its contents.
    static std::string Packed(const std::string& plain, int64_t claimed = -1)
    {
        const std::vector<uint8_t> file =
            WritePackedFile(std::vector<uint8_t>(plain.begin(), plain.end()), claimed);
        return std::string(file.begin(), file.end());
    }

    std::filesystem::path m_Root;
    std::string m_Previous;
    CMapTemplate m_Maps;
};

TEST_F(HeightMapFileTest, PlainAndPackedFilesReadAlike)
{
    std::string plain = MakeFile(1024, 100.0f, 0.0f);
    PutSample(plain, 3, 2, 32768); // x = 2, z = 3
    std::string truncated = Packed(plain);
    truncated.resize(truncated.size() / 2);
    std::string wrongKey = Packed(plain);
    // An exclusive-or with a value other than 0 is sure to change the byte, here the first one
    // after the header.
    wrongKey[PACKED_FILE_HEADER_SIZE] = char(wrongKey[PACKED_FILE_HEADER_SIZE] ^ 0x5A);
    const struct {
        const char* what;
        std::string bytes;
        bool found;
    } cases[] = {
        {"plain", plain, true},
        {"packed", Packed(plain), true},
        {"packed, cut in half", truncated, false},
        {"packed, body damaged", wrongKey, false},
        {"packed, header only", Packed(plain).substr(0, PACKED_FILE_HEADER_SIZE), false},
        {"packed, size claims too little", Packed(plain, 100), false},
        {"signature alone", Packed(plain).substr(0, sizeof(PACKED_FILE_SIGNATURE)), false},
        {"empty", std::string(), false},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        float height = -1.0f;
        EXPECT_EQ(HeightMap::GetInstance()->GetHeight(5, 2.0f, 3.0f, &height), c.found) << c.what;
        if (c.found) {
            EXPECT_FLOAT_EQ(height, 50.0f) << c.what;
        }
        // Without this the next case would be answered from the file already loaded and its own
        // bytes would not be read.
        HeightMap::DestroyInstance();
    }
    // No file at all.
    std::filesystem::remove(m_Root / "maps" / "c" / "c_heightmap.wesk2");
    float height = -1.0f;
    EXPECT_FALSE(HeightMap::GetInstance()->GetHeight(5, 2.0f, 3.0f, &height));
}

} // namespace
