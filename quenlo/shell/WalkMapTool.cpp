// The client's walk-map tool.
#include "WalkMapTool.h"

#include <FreeImage.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "HUDSystem.h"
#include "PlayerController.h"
#include "DebugLineList.h"
#include "iltclient.h"
#include "kyvwin.h"

namespace quenlo {

namespace {

CAStarTools* g_pWalkMapTool = nullptr;

// What the module keeps between two drawings: the player's cell at the last
// one, the last ground height a probe found and the number of lines drawn.
struct OverlayState {
    int32_t iCellX = 0;
    int32_t iCellZ = 0;
    // Not reset between drawings: a probe that finds no ground takes the height of the last one
    // that did.
    float fGround = 0.0f;
    // Also the id counter: the drawn lines own the ids from kFirstLineId up to kFirstLineId +
    // nLines - 1.
    uint32_t nLines = 0;
};
OverlayState g_Overlay;

// Ten points a side enclose nine by nine cells.
constexpr int kGridPoints = 10;         // per side
constexpr float kProbe = 100.0f;        // above and below the player
constexpr float kLift = 10.0f;          // of a point above the ground it found
constexpr float kInset = 20.0f;         // of a cell's lines from its edges
constexpr float kMarkerOffset = 50.0f;  // of an adjust marker from the cell corner
constexpr float kMarkerHeight = 100.0f;
constexpr uint32_t kProbeFlags = IGNORE_NONSOLID | INTERSECT_HPOLY;

struct Colour {
    uint8_t red, green, blue;
};
constexpr Colour kLattice{136, 136, 136};
constexpr Colour kMarker{255, 255, 0};

// Takes the next free id and counts it. Draw removes lines by that unbroken run of ids, so every
// overlay line has to be added here.
void AddLine(const LTVector& start, const LTVector& end, Colour colour)
{
    DebugLineRecord line;
    line.m_Start = start;
    line.m_End = end;
    line.m_Colour[0] = colour.red;
    line.m_Colour[1] = colour.green;
    line.m_Colour[2] = colour.blue;
    line.m_Colour[3] = 255;
    line.m_nId = CAStarTools::kFirstLineId + g_Overlay.nLines++;
    CDebugLineList::GetInstance()->AddOrReplace(line);
}

LTVector Midpoint(const LTVector& a, const LTVector& b)
{
    return LTVector((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

// The whole file at a game path, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = KyvOpenFile(path.c_str(), "rb");
    if (!file)
        return false;
    // A failed open leaves the caller's buffer as it was.
    bytes.clear();
    char buffer[16384];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike, so the error flag decides; it
    // must be read before the file is closed.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Closes the file in every case, so the caller must not use it afterwards.
bool WriteWholeFile(FILE* file, std::string_view bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the buffered bytes and can fail by itself. It stands first in the condition
    // so that it also runs after a short write.
    return std::fclose(file) == 0 && written;
}

// The image as a BMP file, written to a game path; false on any failure.
bool SaveBitmap(FIBITMAP* bitmap, const std::string& path)
{
    FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
    if (!memory)
        return false;
    BYTE* data = nullptr;
    DWORD size = 0;
    // The image is encoded in memory first, so an encoding failure does not truncate the file on
    // disk.
    bool saved = FreeImage_SaveToMemory(FIF_BMP, bitmap, memory, BMP_DEFAULT) &&
                 FreeImage_AcquireMemory(memory, &data, &size);
    if (saved) {
        FILE* file = KyvOpenFile(path.c_str(), "wb");
        saved = file && WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    }
    // The acquired data belongs to this memory stream, so the stream is closed only after the
    // write.
    FreeImage_CloseMemory(memory);
    return saved;
}

} // namespace

CAStarTools& CAStarTools::GetInstance()
{
    if (!g_pWalkMapTool)
        g_pWalkMapTool = new CAStarTools();
    return *g_pWalkMapTool;
}

void CAStarTools::DestroyInstance()
{
    delete g_pWalkMapTool;
    g_pWalkMapTool = nullptr;
    // The overlay's memory lives as long as the module does.
    g_Overlay = OverlayState();
}

CAStarTools::CAStarTools()
{
    FreeImage_Initialise(FALSE);
}

// The order matters: saving needs the bitmap, and both saving and unloading need FreeImage still
// initialised.
CAStarTools::~CAStarTools()
{
    SaveFiles();
    ReleaseMap();
    FreeImage_DeInitialise();
}

// The palette pointer points into the bitmap, so both go together. The paths and the adjustments
// stay.
void CAStarTools::ReleaseMap()
{
    m_Grid.Destroy();
    if (m_pBitmap)
        FreeImage_Unload(m_pBitmap);
    m_pBitmap = nullptr;
    m_pPalette = nullptr;
    m_bLoaded = false;
}

bool CAStarTools::SetMap(const MapData& map)
{
    ReleaseMap();
    // Bounded by the array size, for a path that fills the array without a terminator.
    const std::string_view mapPath(map.szPath, strnlen(map.szPath, sizeof(map.szPath)));
    if (GetWalkMapName(mapPath).empty())
        return false;
    m_BitmapPath = GetWalkBitmapPath(mapPath);
    // The two sides count only for a new bitmap; an existing one keeps its own size.
    if (!LoadMonoBitmap(GetWalkBitmapSide(map.fRealAxisX), GetWalkBitmapSide(map.fRealAxisY), m_BitmapPath))
        return false;
    // Set only once the bitmap has loaded, so after a failure above the old adjust path still
    // belongs to the adjustments in memory.
    m_AdjustPath = GetWalkAdjustPath(mapPath);
    // The result is ignored because a map without an adjust file is valid and just has no moved
    // points.
    LoadAdjustFile(m_AdjustPath);
    m_bLoaded = true;
    return true;
}

// Loads the walk bitmap or makes a new one, fills the grid from it and takes ownership of it. The
// old bitmap pointer is overwritten without an unload, so ReleaseMap has to run first, as in
// SetMap.
bool CAStarTools::LoadMonoBitmap(int32_t width, int32_t height, const std::string& path)
{
    FIBITMAP* bitmap = nullptr;
    std::string file;
    // A file that is missing, unreadable or not decodable leaves the bitmap null and leads to the
    // new map below. The size limit keeps the cast to DWORD exact.
    if (ReadWholeFile(path, file) && file.size() <= UINT32_MAX) {
        FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(file.data()), DWORD(file.size()));
        if (memory) {
            bitmap = FreeImage_LoadFromMemory(FIF_BMP, memory, BMP_DEFAULT);
            FreeImage_CloseMemory(memory);
        }
    }
    if (bitmap) {
        // FillWalkGrid unpacks nibbles, so no other depth can be used.
        if (FreeImage_GetBPP(bitmap) != 4) {
            FreeImage_Unload(bitmap);
            return false;
        }
    } else {
        // No walk map yet: a new one, every cell blocked, on the grey
        // palette. A size no grid can hold is refused before the pixels are
        // allocated.
        if (width <= 0 || height <= 0 || int64_t(width) * height > INT32_MAX)
            return false;
        // FreeImage clears the new pixels, so each cell has palette index 0 and with it the walk
        // value 0.
        bitmap = FreeImage_Allocate(width, height, 4);
        RGBQUAD* grey = bitmap ? FreeImage_GetPalette(bitmap) : nullptr;
        if (!grey) {
            if (bitmap)
                FreeImage_Unload(bitmap);
            return false;
        }
        for (int i = 0; i < 16; ++i) {
            // The greys run 0, 17, 34 up to 255, so entry i divided by 16 gives i again and each
            // entry meets its own colour in GetWalkColour.
            grey[i].rgbRed = grey[i].rgbGreen = grey[i].rgbBlue = BYTE(17 * i);
            grey[i].rgbReserved = 0;
        }
    }

    const unsigned imageWidth = FreeImage_GetWidth(bitmap);
    const unsigned imageHeight = FreeImage_GetHeight(bitmap);
    // FreeImage pads rows to four bytes: a 4-bit row of 5 pixels uses 3 bytes but has a pitch of
    // 4.
    const unsigned pitch = FreeImage_GetPitch(bitmap);
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const unsigned colours = palette ? FreeImage_GetColorsUsed(bitmap) : 0;
    // The red values are copied out because FillWalkGrid takes one byte per entry, not whole
    // RGBQUADs.
    uint8_t red[256] = {};
    for (unsigned i = 0; i < colours && i < 256; ++i)
        red[i] = palette[i].rgbRed;
    // FreeImage keeps the bottom row first, which is the order the grid expects.
    const char* bits = reinterpret_cast<const char*>(FreeImage_GetBits(bitmap));
    const bool sized = imageWidth <= unsigned(INT32_MAX) && imageHeight <= unsigned(INT32_MAX) && bits;
    if (!sized || !FillWalkGrid(m_Grid, int32_t(imageWidth), int32_t(imageHeight),
                                std::string_view(bits, size_t(pitch) * imageHeight), pitch, red,
                                colours < 256 ? colours : 256)) {
        FreeImage_Unload(bitmap);
        return false;
    }
    // Members change only from here on; until now each failure unloads the bitmap itself.
    m_pBitmap = bitmap;
    m_pPalette = palette;
    m_nWidth = int32_t(imageWidth);
    m_nHeight = int32_t(imageHeight);
    return true;
}

bool CAStarTools::LoadAdjustFile(const std::string& path)
{
    // Emptied before the open, so a map without a file does not keep the previous map's entries.
    m_Adjustments.clear();
    ILTStream* stream = nullptr;
    if (!g_pLTClient || g_pLTClient->OpenFile(path.c_str(), &stream) != LT_OK || !stream) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Warring CAStarTools, Not Load Adjust File %s", path.c_str());
        return false;
    }
    uint32_t length = 0;
    std::string file;
    // An empty file or a failed read leaves the string empty, which parses to no entries; the
    // function still returns true.
    if (stream->GetLen(&length) == LT_OK && length > 0) {
        file.assign(length, '\0');
        if (stream->Read(file.data(), length) != LT_OK)
            file.clear();
    }
    stream->Release();
    ParseWalkAdjust(file, m_Adjustments);
    return true;
}

// Writes the bitmap when one is loaded, and the adjust file whenever its path is known. The two
// are independent, so a failed bitmap write does not stop the adjust file.
void CAStarTools::SaveFiles()
{
    if (m_pBitmap && !m_BitmapPath.empty()) {
        // Clears a read-only attribute, which would make the open for writing fail.
        SetFileAttributesA(m_BitmapPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        SaveBitmap(m_pBitmap, m_BitmapPath);
    }
    if (m_AdjustPath.empty())
        return;
    FILE* file = KyvOpenFile(m_AdjustPath.c_str(), "wb");
    if (!file) {
        // Here the attribute is cleared only after a first open has failed, and the open is tried
        // once more.
        SetFileAttributesA(m_AdjustPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        file = KyvOpenFile(m_AdjustPath.c_str(), "wb");
    }
    if (!file) {
        if (CHUDSystem* hud = GetHUDSystem())
            hud->DebugMsg("Error, save file %s failed, is that file read-only?", m_AdjustPath.c_str());
        return;
    }
    // With no adjustments this still writes the four-byte count 0.
    WriteWholeFile(file, WriteWalkAdjust(m_Adjustments));
}

uint32_t CAStarTools::GetDrawnLineCount() const
{
    return g_Overlay.nLines;
}

// Reads the bitmap rather than the grid, with row 0 at the bottom. Anything outside gives 0, so
// Draw shows it like a blocked cell.
uint8_t CAStarTools::GetBitmapValue(int64_t col, int64_t row) const
{
    if (!m_pBitmap || !m_pPalette || col < 0 || row < 0 || col >= m_nWidth || row >= m_nHeight)
        return 0;
    BYTE index = 0;
    // A pixel may hold an index past the palette's used colours; it is refused before the lookup.
    if (!FreeImage_GetPixelIndex(m_pBitmap, unsigned(col), unsigned(row), &index) ||
        index >= FreeImage_GetColorsUsed(m_pBitmap))
        return 0;
    return m_pPalette[index].rgbRed;
}

void CAStarTools::Update()
{
    if (!m_bLoaded || !g_pLTClient)
        return;
    const float now = g_pLTClient->GetTime();
    // The timer stands ahead of the player checks, so saving goes on while there is no player
    // object.
    if (now - m_fLastSave > kSaveInterval) {
        m_fLastSave = now;
        SaveFiles();
    }
    const HOBJECT player = CPlayerController::GetInstance()->GetObject();
    LTVector position;
    if (!player || g_pLTClient->GetObjectPos(player, &position) != LT_OK)
        return;
    const int32_t cellX = WorldToCell(position.x);
    const int32_t cellZ = WorldToCell(position.z);
    // A position off every grid (or not a number) draws nothing.
    if (cellX == INT32_MIN || cellZ == INT32_MIN)
        return;
    // The overlay is rebuilt only when the player enters another cell, which spares a hundred
    // probes per update.
    if (cellX == g_Overlay.iCellX && cellZ == g_Overlay.iCellZ)
        return;
    g_Overlay.iCellX = cellX;
    g_Overlay.iCellZ = cellZ;
    Draw(cellX, cellZ, position);
}

// Probes the ground at the lattice points, replaces the old overlay, then draws the lattice and
// each cell's sign. It uses the client interface unchecked, so the caller tests it first, as
// Update does.
void CAStarTools::Draw(int32_t cellX, int32_t cellZ, const LTVector& player)
{
    LTVector points[kGridPoints][kGridPoints];
    for (int a = 0; a < kGridPoints; ++a) {
        for (int b = 0; b < kGridPoints; ++b) {
            LTVector& p = points[a][b];
            // For cellX 12 the points run from x 700 (a = 0) to 1600 (a = 9). The 64-bit sum
            // cannot overflow near the ends of the cell range.
            p.x = float((int64_t(cellX) + a) * 100 - 500);
            p.z = float((int64_t(cellZ) + b) * 100 - 500);
            IntersectQuery query;
            query.m_From = LTVector(p.x, player.y + kProbe, p.z);
            query.m_To = LTVector(p.x, player.y - kProbe, p.z);
            query.m_Flags = kProbeFlags;
            IntersectInfo hit;
            // On a miss the point gets the height of the one probed before it, so the probing
            // order shapes the result.
            if (g_pLTClient->IntersectSegment(query, &hit))
                g_Overlay.fGround = hit.m_Point.y + kLift;
            p.y = g_Overlay.fGround;
        }
    }

    CDebugLineList* lines = CDebugLineList::GetInstance();
    // Removed before the counter restarts. AddOrReplace would only overwrite the ids used again,
    // and a drawing with fewer markers would leave old lines behind.
    for (uint32_t i = 0; i < g_Overlay.nLines; ++i)
        lines->RemoveById(kFirstLineId + i);
    g_Overlay.nLines = 0;

    // Ninety lines in this direction and ninety in the other.
    for (int a = 0; a < kGridPoints; ++a)
        for (int b = 0; b + 1 < kGridPoints; ++b)
            AddLine(points[a][b], points[a][b + 1], kLattice);
    for (int b = 0; b < kGridPoints; ++b)
        for (int a = 0; a + 1 < kGridPoints; ++a)
            AddLine(points[a][b], points[a + 1][b], kLattice);

    for (int a = 0; a + 1 < kGridPoints; ++a) {
        for (int b = 0; b + 1 < kGridPoints; ++b) {
            const LTVector& p00 = points[a][b];
            const LTVector& p01 = points[a][b + 1];
            const LTVector& p10 = points[a + 1][b];
            const LTVector& p11 = points[a + 1][b + 1];
            // The cell is read at its corner, converted as every world
            // position is (so a corner on a positive multiple of 100 reads
            // the cell below and to the left).
            const int32_t col = WorldToCell(p00.x);
            const int32_t row = WorldToCell(p00.z);
            const uint8_t value = GetBitmapValue(col, row);
            const WalkColour walk = GetWalkColour(value);
            const Colour colour{walk.red, walk.green, walk.blue};
            // A blocked cell gets a diagonal cross, any other value an upright one. With the
            // inset, a diagonal runs from 20 to 80 along both axes of the cell.
            if (value == 0) {
                AddLine(LTVector(p00.x + kInset, p00.y, p00.z + kInset),
                        LTVector(p11.x - kInset, p11.y, p11.z - kInset), colour);
                AddLine(LTVector(p01.x + kInset, p01.y, p01.z - kInset),
                        LTVector(p10.x - kInset, p10.y, p10.z + kInset), colour);
            } else {
                LTVector west = Midpoint(p00, p01);
                LTVector east = Midpoint(p10, p11);
                west.x += kInset;
                east.x -= kInset;
                AddLine(west, east, colour);
                LTVector south = Midpoint(p00, p10);
                LTVector north = Midpoint(p01, p11);
                south.z += kInset;
                north.z -= kInset;
                AddLine(south, north, colour);
            }
            // Without this test a column past the edge would match a cell of another row: at width
            // 50, column 50 of row 0 has the index of column 0 in row 1.
            if (col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight) {
                const auto found = m_Adjustments.find(int32_t(int64_t(col) + int64_t(row) * m_nWidth));
                if (found != m_Adjustments.end()) {
                    // Half a cell from the corner is the centre, and the stored offset is added to
                    // it: corner (700, 300) with offset (10, -5) puts the marker at (760, 345).
                    const LTVector base(p00.x + kMarkerOffset + found->second.fX, p00.y,
                                        p00.z + kMarkerOffset + found->second.fZ);
                    AddLine(base, LTVector(base.x, base.y + kMarkerHeight, base.z), kMarker);
                }
            }
        }
    }
}

} // namespace quenlo
