// The engine's 2-D side: textures with real pixels, draw lists, and the
// client interface's calls of the widget toolkit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "FrameRaster.h"
#include "KyvEngine.h"
#include "iltclient.h"
#include "iltdrawprim.h"
#include "ilttexinterface.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace {

// A game folder of its own for one test.
class EngineDrawTest : public ::testing::Test {
protected:
    // Because m_Engine is a member, it is already constructed when this body runs; the game folder
    // is set afterwards, yet before any test asks the engine for a file.
    EngineDrawTest()
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kyv_engine_draw_XXXXXX";
        m_Root = ::mkdtemp(pattern);
        KyvSetGameFolder(m_Root.c_str());
        m_pTextures = m_Engine.GetTexInterface();
    }
    // The setting is cleared before the folder it names is deleted. m_Engine is destroyed after
    // this body, so by then its files are already gone from the disk.
    ~EngineDrawTest() override
    {
        KyvSetGameFolder(nullptr);
        std::filesystem::remove_all(m_Root);
    }
    // Names are given with forward slashes here, since they go to the host's file system, while
    // the tests ask the engine for the same files with backslashes.
    void Write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories((std::filesystem::path(m_Root) / name).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the engine can read the whole file straight afterwards.
        std::ofstream(std::filesystem::path(m_Root) / name, std::ios::binary) << bytes;
    }
    // A 24-bit BMP of 2 x 2 pixels: top row red, blue; bottom row green, white.
    static std::string Bitmap()
    {
        std::string bmp = "BM";
        // Appends the low byte first, as BMP headers require: 70 becomes 46 00 00 00 in hex,
        // whatever the byte order of the host.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp.push_back(char(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            bmp.push_back(char(v));
            bmp.push_back(char(v >> 8));
        };
        // Size of the whole file: 14 bytes of file header and 40 of info header make 54, and the
        // two padded rows of 8 bytes add 16.
        u32(54 + 16);
        u32(0);
        // Offset of the pixels from the start of the file, which is the length of both headers
        // because a 24-bit image carries no palette.
        u32(54);
        u32(40);
        u32(2);
        // A positive height means that the rows are stored bottom first, which is why the green
        // and white row is appended before the red and blue one.
        u32(2);
        u16(1);
        u16(24);
        u32(0);
        // A row of two pixels takes 6 bytes and is padded to 8, so two rows take 16. This must
        // agree with the size in the file header.
        u32(16);
        u32(2835);
        u32(2835);
        u32(0);
        u32(0);
        // Rows bottom first, pixels B G R, each row padded to 4 bytes.
        bmp += std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8);
        // The length is passed because the data holds zero bytes, at which a plain C string would
        // end. 00 00 FF is red and FF 00 00 is blue; the last two bytes are padding.
        bmp += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
        return bmp;
    }

    std::string m_Root;
    CKyvEngine m_Engine;
    ILTTexInterface* m_pTextures = nullptr;
};

// Reads one four-byte texel at (y * width + x) * 4: in a texture 2 wide, (1, 1) starts at byte 12.
// It fits 32-bit formats only, and the caller must keep x and y inside the texture, as nothing is
// checked here. memcpy avoids an unaligned read through a cast pointer.
uint32_t TexelAt(const CTextureSnapshot& texture, uint32_t x, uint32_t y)
{
    uint32_t value;
    std::memcpy(&value, &texture.m_Pixels[(size_t(y) * texture.m_Width + x) * 4], 4);
    return value;
}

TEST_F(EngineDrawTest, ImageFilesBecomeTexelsTopRowFirst)
{
    Write("Art/Tile.bmp", Bitmap());
    HTEXTURE texture = nullptr;
    ASSERT_EQ(m_pTextures->CreateTextureFromFile(&texture, "Art\\Tile.bmp"), LT_OK);
    CTextureSnapshot snapshot;
    ASSERT_TRUE(m_Engine.GetTexture(texture, &snapshot));
    EXPECT_EQ(snapshot.m_Format, uint32_t(TEXFMT_ARGB8888));
    EXPECT_EQ(snapshot.m_Width, 2u);
    // The file has neither this row order nor an alpha byte: the loader has to turn the rows over
    // and fill alpha with FF.
    EXPECT_EQ(TexelAt(snapshot, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(TexelAt(snapshot, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(TexelAt(snapshot, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(TexelAt(snapshot, 1, 1), 0xFFFFFFFFu);
    uint32_t bytes = 0, width = 0, height = 0;
    EXPECT_EQ(m_pTextures->GetTextureMemorySize(texture, &bytes), LT_OK);
    EXPECT_EQ(bytes, 16u);
    EXPECT_EQ(m_pTextures->GetTextureSize(texture, &width, &height), LT_OK);
    EXPECT_EQ(height, 2u);

    // The handle starts as a value other than null, so the null check below proves that the failed
    // call cleared it.
    HTEXTURE missing = reinterpret_cast<HTEXTURE>(uintptr_t(1));
    EXPECT_EQ(m_pTextures->CreateTextureFromFile(&missing, "Art\\None.bmp"), LT_MISSINGFILE);
    EXPECT_EQ(missing, nullptr);
    // This file exists but cannot be decoded, which has to give a different result from a file
    // that is not there.
    Write("Art/Junk.bmp", "not an image");
    EXPECT_EQ(m_pTextures->CreateTextureFromFile(&missing, "Art\\Junk.bmp"), LT_INVALIDDATA);
}

// FindTexture decodes an image straight from memory. The same bytes given twice make two textures
// with separate lifetimes, unlike files, which are shared by name; each handle therefore needs its
// own release.
TEST_F(EngineDrawTest, ImagesInMemoryBecomeTexturesOfTheirOwn)
{
    const std::string bmp = Bitmap();
    HTEXTURE first = nullptr, second = nullptr;
    ASSERT_EQ(m_pTextures->FindTexture(&first, bmp.data(), uint32_t(bmp.size())), LT_OK);
    ASSERT_EQ(m_pTextures->FindTexture(&second, bmp.data(), uint32_t(bmp.size())), LT_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 2);
    CTextureSnapshot snapshot;
    ASSERT_TRUE(m_Engine.GetTexture(first, &snapshot));
    EXPECT_EQ(snapshot.m_Width, 2u);
    EXPECT_EQ(snapshot.m_Height, 2u);
    EXPECT_EQ(TexelAt(snapshot, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(TexelAt(snapshot, 1, 1), 0xFFFFFFFFu);
    char name[16];
    // A texture made from memory has no file behind it, so there is no name to report.
    EXPECT_EQ(m_pTextures->GetTextureFileName(first, name, sizeof(name)), LT_NOTFOUND);
    EXPECT_EQ(m_pTextures->ReleaseTextureB(first), LT_OK);
    EXPECT_EQ(m_pTextures->ReleaseTextureB(second), LT_OK);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 0);

    // Bytes that are no image, a cut image and no bytes give no texture.
    const struct {
        // The cut case keeps 20 bytes, which ends 6 bytes into the 40-byte info header, so the
        // size of the image cannot even be read in full.
        std::string bytes;
        LTRESULT result;
    } cases[] = {{"<html>missing</html>", LT_INVALIDDATA}, {bmp.substr(0, 20), LT_INVALIDDATA}, {"", LT_INVALIDPARAMS}};
    for (const auto& c : cases) {
        // Set afresh for each case to a value other than null, so that every failure has to clear
        // the output itself.
        HTEXTURE none = reinterpret_cast<HTEXTURE>(uintptr_t(1));
        EXPECT_EQ(m_pTextures->FindTexture(&none, c.bytes.data(), uint32_t(c.bytes.size())), c.result);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(m_pTextures->FindTexture(nullptr, bmp.data(), uint32_t(bmp.size())), LT_INVALIDPARAMS);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 0);
}

// Loading a file again adds a reference to the texture already there, and each release takes one
// away. The texture goes with the last reference, but its handle still answers for its name.
TEST_F(EngineDrawTest, FileTexturesAreSharedAndKeepTheirNames)
{
    Write("Art/Tile.bmp", Bitmap());
    HTEXTURE first = nullptr, second = nullptr;
    ASSERT_EQ(m_pTextures->CreateTextureFromFile(&first, "Art\\Tile.bmp"), LT_OK);
    // Both the folder and the file name differ in case from the first load, and still lead to the
    // same texture.
    ASSERT_EQ(m_pTextures->CreateTextureFromFile(&second, "art\\TILE.bmp"), LT_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 1);
    // Two loads made two references, so this release leaves the texture alive, the next one ends
    // it, and a third is refused.
    EXPECT_EQ(m_pTextures->ReleaseTextureB(first), LT_OK);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 1);
    EXPECT_EQ(m_pTextures->ReleaseTextureB(first), LT_OK);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 0);
    EXPECT_EQ(m_pTextures->ReleaseTextureB(first), LT_INVALIDPARAMS);

    char name[128];
    EXPECT_EQ(m_pTextures->GetTextureFileName(first, name, sizeof(name)), LT_OK) << "after its last release";
    EXPECT_STREQ(name, "Art\\Tile.bmp");
    // Five bytes hold four characters and the terminator, so the name is cut to "Art\"; a cut name
    // still counts as success.
    char small[5];
    EXPECT_EQ(m_pTextures->GetTextureFileName(first, small, sizeof(small)), LT_OK);
    EXPECT_STREQ(small, "Art\\");
    // 77 is no size used here, so finding it unchanged shows that the refused call wrote nothing.
    uint32_t width = 77;
    EXPECT_EQ(m_pTextures->GetTextureSize(first, &width, nullptr), LT_INVALIDPARAMS);
    EXPECT_EQ(width, 77u) << "outputs untouched for a released texture";

    HTEXTURE again = nullptr;
    ASSERT_EQ(m_pTextures->CreateTextureFromFile(&again, "Art\\Tile.bmp"), LT_OK);
    EXPECT_NE(again, first) << "handles are never reused";
}

TEST_F(EngineDrawTest, MemoryTexturesAndPixelWrites)
{
    // Six 16-bit texels make two rows of three. Each has a value of its own, so a byte read back
    // tells which texel it came from.
    const uint16_t pixels[6] = {1, 2, 3, 4, 5, 6};
    HTEXTURE texture = nullptr;
    ASSERT_EQ(m_pTextures->CreateTextureEx(&texture, TEXFMT_ARGB4444, 130, pixels, 3, 2, 1), LT_OK);
    char name[16];
    EXPECT_EQ(m_pTextures->GetTextureFileName(texture, name, sizeof(name)), LT_NOTFOUND);
    uint32_t bytes = 0;
    m_pTextures->GetTextureMemorySize(texture, &bytes);
    // 3 x 2 texels of 2 bytes each.
    EXPECT_EQ(bytes, 12u);
    uint8_t* texels = nullptr;
    uint32_t pitch = 0, width = 0, height = 0, format = 0;
    ASSERT_EQ(m_pTextures->BeginPixelWrite(texture, &texels, &pitch, &width, &height, &format), LT_OK);
    EXPECT_EQ(pitch, 6u);
    EXPECT_EQ(format, uint32_t(TEXFMT_ARGB4444));
    // Byte 8 is row 1, column 1 (1 * 6 + 1 * 2): the low byte of the fifth texel, which was given
    // as 5.
    EXPECT_EQ(texels[8], 5);
    // Written through the pointer that BeginPixelWrite lent; the snapshot taken after
    // EndPixelWrite must show it.
    texels[0] = 0xAB;
    EXPECT_EQ(m_pTextures->EndPixelWrite(texture, 2, 0), LT_OK);
    CTextureSnapshot snapshot;
    m_Engine.GetTexture(texture, &snapshot);
    EXPECT_EQ(snapshot.m_Pixels[0], 0xAB);

    HTEXTURE bad = nullptr;
    // An unsupported format and a zero width are each refused, while missing pixels are allowed
    // and give a texture filled with zeros.
    EXPECT_EQ(m_pTextures->CreateTextureEx(&bad, 3, 0, nullptr, 4, 4, 1), LT_INVALIDPARAMS);
    EXPECT_EQ(m_pTextures->CreateTextureEx(&bad, TEXFMT_ARGB8888, 0, nullptr, 0, 4, 1), LT_INVALIDPARAMS);
    ASSERT_EQ(m_pTextures->CreateTextureEx(&bad, TEXFMT_ARGB8888, 0, nullptr, 2, 2, 1), LT_OK);
    m_Engine.GetTexture(bad, &snapshot);
    EXPECT_EQ(snapshot.m_Pixels, std::vector<uint8_t>(16, 0)) << "no pixels: zeros";
    // An address that was never handed out as a texture handle is answered with false.
    EXPECT_FALSE(m_Engine.GetTexture(reinterpret_cast<HTEXTURE>(&snapshot), &snapshot));
}

TEST_F(EngineDrawTest, DrawListsAreRecordedWithTheirTexture)
{
    ILTDrawPrim* draw = m_Engine.GetDrawPrim();
    LT_POLYGT4 quad{};
    // The last two numbers are a width and a height, not a second corner: 10 + 30 gives the right
    // edge 40 and 20 + 40 the bottom edge 60. The texture coordinates work alike, with 0.25 + 0.5
    // = 0.75 across and 0.5 + 0.25 = 0.75 down.
    ILTDrawPrim::SetVertexPositionsB(&quad, 10, 20, 30, 40);
    ILTDrawPrim::SetVertexUVs(&quad, 0.25f, 0.5f, 0.5f, 0.25f);
    ILTDrawPrim::SetVertexColorB(&quad, 0x80FF0000);
    // The corners run clockwise from the top left, an order that the checks of verts[2] below rely
    // on for the bottom right.
    const float corners[4][4] = {{10, 20, 0.25f, 0.5f}, {40, 20, 0.75f, 0.5f}, {40, 60, 0.75f, 0.75f}, {10, 60, 0.25f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.verts[i].x, corners[i][0]);
        EXPECT_EQ(quad.verts[i].y, corners[i][1]);
        EXPECT_EQ(quad.verts[i].u, corners[i][2]);
        EXPECT_EQ(quad.verts[i].v, corners[i][3]);
        EXPECT_EQ(quad.verts[i].rgba, 0x80FF0000u);
    }
    LT_POLYF4 flat{};
    ILTDrawPrim::SetVertexPositionsA(&flat, 1, 2, 3, 4);
    ILTDrawPrim::SetVertexColorA(&flat, 0xFF00FF00);
    LT_POLYGT3 triangle{};

    // No texture was made for this handle: the draw list simply records the value that was set,
    // without looking it up.
    auto* texture = reinterpret_cast<HTEXTURE>(uintptr_t(0x40));
    draw->SetTexture(texture);
    EXPECT_EQ(draw->DrawPrimListB(&quad, 1), LT_OK);
    draw->SetTexture(nullptr);
    draw->DrawPrimListA(&flat, 1);
    draw->DrawPrimListC(&triangle, 1);
    // A null list with a count above zero is refused. It leaves no record, so three draws remain,
    // and it does not add to the call count checked at the end.
    EXPECT_EQ(draw->DrawPrimListB(nullptr, 2), LT_INVALIDPARAMS);
    const std::vector<CRecordedDraw> draws = m_Engine.GetRecordedDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].m_Kind, EDrawKind::TexturedQuads);
    EXPECT_EQ(draws[0].m_hTexture, texture);
    EXPECT_EQ(draws[0].m_Quads[0].verts[2].x, 40.0f);
    EXPECT_EQ(draws[1].m_Kind, EDrawKind::FlatQuads);
    EXPECT_EQ(draws[1].m_hTexture, nullptr);
    // The bottom edge of the flat quad: 2 + 4.
    EXPECT_EQ(draws[1].m_Flat[0].verts[2].y, 6.0f);
    EXPECT_EQ(draws[2].m_Kind, EDrawKind::Triangles);

    m_Engine.SetDrawRecording(false);
    draw->DrawPrimListA(&flat, 1);
    EXPECT_TRUE(m_Engine.GetRecordedDraws().empty()) << "counted only";
    // The three accepted lists and the one drawn with recording off make four.
    EXPECT_EQ(m_Engine.GetDrawCallCount(), 4u);
}

// The HUD draws the name plates, clears the depth buffer (ClearScreen with
// CLEARSCREEN_RENDER) and then draws the windows: a window lies in front of a
// plate however near the plate's depth, while within one pass the nearer
// depth wins; a colour-only clear leaves the pass as it is.
TEST_F(EngineDrawTest, ADepthClearPutsLaterDrawsInFront)
{
    ILTDrawPrim* draw = m_Engine.GetDrawPrim();
    ILTClient* client = m_Engine.GetClient();
    // Makes a 20 x 20 square with its top left corner at (x, 0) and one depth for all four
    // corners, so that the depth is the same wherever two squares overlap.
    auto quad = [](float x, float depth, uint32_t colour) {
        LT_POLYF4 flat{};
        ILTDrawPrim::SetVertexPositionsA(&flat, x, 0, 20, 20);
        for (LT_VERTF& corner : flat.verts)
            corner.z = depth;
        ILTDrawPrim::SetVertexColorA(&flat, colour);
        return flat;
    };
    const uint32_t plate = 0xFFFF0000, window = 0xFF0000FF;
    const struct {
        const char* name;
        uint32_t clearFlags; // 0: no clear between them
        uint32_t seen;
    } cases[] = {
        {"no clear: the nearer plate wins", 0, plate},
        {"a colour clear keeps the depths", CLEARSCREEN_SCREEN, plate},
        {"a depth clear: the later window wins", CLEARSCREEN_RENDER, window},
        {"both", CLEARSCREEN_SCREEN | CLEARSCREEN_RENDER, window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one engine, so the draws of the case before must go first or they would
        // show up in this picture.
        m_Engine.ClearRecordedDraws();
        const LT_POLYF4 near = quad(0, 0.5f, plate);
        draw->DrawPrimListA(&near, 1);
        if (c.clearFlags)
            client->ClearScreen(nullptr, c.clearFlags, nullptr);
        // The plate covers x from 0 to 20 and the window x from 10 to 30. Column 5 therefore shows
        // the plate alone, 15 the overlap and 25 the window alone. The smaller depth is the nearer
        // one, so without a depth clear 0.5 beats 0.99.
        const LT_POLYF4 far = quad(10, 0.99f, window);
        draw->DrawPrimListA(&far, 1);
        // The picture is made after both squares were drawn, so the effect of a clear between them
        // has to survive in what the engine kept.
        const CFramePicture picture = RasteriseDraws(m_Engine, m_Engine.GetRecordedDraws(), 40, 20, 0);
        EXPECT_EQ(picture.At(5, 5), plate) << "the plate alone";
        EXPECT_EQ(picture.At(15, 5), c.seen) << "where both lie";
        EXPECT_EQ(picture.At(25, 5), window) << "the window alone";
    }
}

// Render targets: a texture made as one can be drawn into, one at a time;
// lists drawn through the draw primitives carry their target and the effect
// bound for them, and the calls are recorded in order.
TEST_F(EngineDrawTest, RenderTargetsAndBoundEffectsAreRecorded)
{
    ILTClient* client = m_Engine.GetClient();
    HTEXTURE target = nullptr, plain = nullptr;
    // The last argument decides whether the texture can be a render target: 1 here, and 0 for the
    // plain one that BeginRenderTarget refuses below.
    ASSERT_EQ(m_pTextures->CreateEmptyTexture(&target, 200, 160, 1), LT_OK);
    ASSERT_EQ(m_pTextures->CreateEmptyTexture(&plain, 8, 8, 0), LT_OK);
    CTextureSnapshot snapshot;
    ASSERT_TRUE(m_Engine.GetTexture(target, &snapshot));
    EXPECT_EQ(snapshot.m_Width, 200u);
    EXPECT_EQ(snapshot.m_Height, 160u);
    EXPECT_EQ(snapshot.m_Format, uint32_t(TEXFMT_ARGB8888));
    EXPECT_TRUE(snapshot.m_bRenderTarget);
    EXPECT_EQ(snapshot.m_Pixels, std::vector<uint8_t>(200u * 160u * 4u, 0));
    HTEXTURE refused = reinterpret_cast<HTEXTURE>(uintptr_t(1));
    EXPECT_EQ(m_pTextures->CreateEmptyTexture(&refused, 0, 160, 1), LT_INVALIDPARAMS);
    EXPECT_EQ(refused, nullptr);

    m_Engine.ClearClientCalls();
    const struct {
        const char* what;
        // The calls run one after another on the same client, and each expected result depends on
        // the target left open or released by the calls before it, so the order of the rows
        // matters.
        std::function<LTRESULT()> call;
        LTRESULT result;
    } cases[] = {
        {"end without a target", [&] { return client->EndRenderTarget(); }, LT_ERROR},
        {"a texture that is no target", [&] { return client->BeginRenderTarget(plain); }, LT_INVALIDPARAMS},
        {"no texture", [&] { return client->BeginRenderTarget(nullptr); }, LT_INVALIDPARAMS},
        {"the target", [&] { return client->BeginRenderTarget(target); }, LT_OK},
        {"a second begin", [&] { return client->BeginRenderTarget(target); }, LT_ERROR},
        {"end", [&] { return client->EndRenderTarget(); }, LT_OK},
        {"a released target", [&] {
             // This drops the one reference the texture had, so the handle is dead when the begin
             // is tried.
             m_pTextures->ReleaseTexture(target);
             return client->BeginRenderTarget(target);
         }, LT_INVALIDPARAMS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.what;
    // Seven cases leave two entries: refused calls are not recorded, and a begin is recorded with
    // the size of its target.
    EXPECT_EQ(m_Engine.GetClientCalls(), (std::vector<std::string>{"BeginRenderTarget 200 160", "EndRenderTarget"}));

    // The engine can refuse a valid target.
    HTEXTURE other = nullptr;
    // A new target is needed, because the last case above released the first one.
    ASSERT_EQ(m_pTextures->CreateEmptyTexture(&other, 4, 4, 1), LT_OK);
    // The forced result stays until it is set back. The refused begin must leave no target open,
    // or the begin after it would fail as a second one.
    m_Engine.SetBeginRenderTargetResult(LT_ERROR);
    EXPECT_EQ(client->BeginRenderTarget(other), LT_ERROR);
    m_Engine.SetBeginRenderTargetResult(LT_OK);
    EXPECT_EQ(client->BeginRenderTarget(other), LT_OK);
    EXPECT_EQ(client->EndRenderTarget(), LT_OK);

    ILTDrawPrim* draw = m_Engine.GetDrawPrim();
    LT_POLYGT4 quad{};
    m_Engine.ClearClientCalls();
    EXPECT_EQ(draw->BindEffect(nullptr, 1), LT_INVALIDPARAMS);
    // The target number stays in force for later lists until it is changed, while a bound effect
    // is used up by one list. Hence the targets 3, 3, -1 and the effects 1, 0, 0 below.
    draw->SetRenderTarget(3);
    EXPECT_EQ(draw->BindEffect(&quad, 1), LT_OK);
    draw->DrawPrimListB(&quad, 1);
    draw->DrawPrimListB(&quad, 1); // the effect went with the first list
    draw->SetRenderTarget(-1);
    draw->DrawPrimListB(&quad, 1);
    const std::vector<CRecordedDraw> draws = m_Engine.GetRecordedDraws();
    ASSERT_EQ(draws.size(), 3u);
    const int32_t targets[] = {3, 3, -1};
    const uint32_t effects[] = {1, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i].m_RenderTarget, targets[i]) << i;
        EXPECT_EQ(draws[i].m_Effect, effects[i]) << i;
    }
    // The quad is all zeros, so its corners and texture coordinates print as zeros. The refused
    // BindEffect is missing from the expected calls.
    const std::string list = "DrawPrimListB 1 (0,0)-(0,0) uv (0,0)-(0,0)";
    EXPECT_EQ(m_Engine.GetClientCalls(), (std::vector<std::string>{"SetRenderTarget 3", "BindEffect 1", list, list,
                                                                   "SetRenderTarget -1", list}));
}

TEST_F(EngineDrawTest, ScreenLoopsAndGameInput)
{
    ILTClient* client = m_Engine.GetClient();
    uint32_t width = 0, height = 0;
    HSURFACE screen = client->GetScreenSurface();
    ASSERT_EQ(client->GetSurfaceDims(screen, &width, &height), LT_OK);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    // The surface handle fetched earlier stays valid and reports the new size.
    m_Engine.SetScreenSize(800, 600);
    client->GetSurfaceDims(screen, &width, &height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(client->GetSurfaceDims(nullptr, &width, &height), LT_INVALIDPARAMS);

    EXPECT_EQ(client->IsShutdownRequested(), LTFALSE);
    int polls = 0;
    // The poll is asked once per question: the first call makes polls 1 and answers no, the second
    // makes it 2 and answers yes.
    m_Engine.SetShutdownPoll([&] { return ++polls == 2; });
    EXPECT_EQ(client->IsShutdownRequested(), LTFALSE);
    EXPECT_EQ(client->IsShutdownRequested(), LTTRUE);
    // The poll is taken away so that the yes below comes from RequestShutdown; it also holds a
    // reference to a local variable.
    m_Engine.SetShutdownPoll(nullptr);
    m_Engine.RequestShutdown();
    EXPECT_EQ(client->IsShutdownRequested(), LTTRUE);

    client->RefreshClientShell();
    client->RefreshClientShell();
    EXPECT_EQ(m_Engine.GetRefreshCount(), 2u);
    EXPECT_TRUE(m_Engine.IsGameInputEnabled());
    client->SetGameInputEnabled(false);
    EXPECT_FALSE(m_Engine.IsGameInputEnabled());
}

TEST_F(EngineDrawTest, AnimatedImageObjects)
{
    Write("Art/Tile.bmp", Bitmap());
    // The first line is the length of the animation and each further line names a frame. Mixed
    // line ends and the blank line must not count as frames, so this file has two.
    Write("Art/Spin.spr", "750\r\nArt\\Tile.bmp\n\nArt\\Tile.bmp\n");
    Write("Art/Broken.spr", "750\nArt\\Tile.bmp\nArt\\None.bmp\n");
    ILTClient* client = m_Engine.GetClient();
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_SPRITE;
    std::strcpy(record.m_Filename, "Art\\Spin.spr");
    HOBJECT object = client->CreateObject(&record);
    ASSERT_NE(object, nullptr);
    ILTTextureInfo* info = nullptr;
    ASSERT_EQ(client->QueryTextureInfo(object, &info), LT_OK);
    uint32_t frames = 0, length = 0;
    EXPECT_EQ(info->GetFrameCount(0, &frames), LT_OK);
    EXPECT_EQ(frames, 2u);
    EXPECT_EQ(info->GetAnimLength(&length, 0), LT_OK);
    EXPECT_EQ(length, 750u);
    HTEXTURE frame = nullptr;
    EXPECT_EQ(info->GetFrameTexture(&frame, 0, 1), LT_OK);
    // Frames count from 0, so index 2 is past the end of two. The refused call must leave the
    // handle alone, because the snapshot below still uses it.
    EXPECT_EQ(info->GetFrameTexture(&frame, 0, 2), LT_INVALIDPARAMS);
    CTextureSnapshot snapshot;
    m_Engine.GetTexture(frame, &snapshot);
    EXPECT_EQ(snapshot.m_References, 3) << "two frames of one file and the caller's";
    // GetFrameTexture gave the caller a reference of its own. Without this release the texture
    // would outlive the object and the live count would not reach 0.
    m_pTextures->ReleaseTextureB(frame);
    EXPECT_EQ(client->RemoveObject(object), LT_OK);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 0);
    EXPECT_EQ(client->RemoveObject(object), LT_INVALIDPARAMS);

    std::strcpy(record.m_Filename, "Art\\Broken.spr");
    // One missing frame refuses the whole object, although its first frame could be loaded.
    EXPECT_EQ(client->CreateObject(&record), nullptr);
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 0) << "frames loaded before the failure are released";

    // The record still names the broken file, yet the object is made: for this type the name is
    // not loaded as frames.
    record.m_ObjectType = OT_NORMAL;
    HOBJECT plain = client->CreateObject(&record);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(client->QueryTextureInfo(plain, &info), LT_NOTFOUND);
    // The pointer still held the address from the removed sprite, so the failed query has to clear
    // it.
    EXPECT_EQ(info, nullptr);
}

TEST_F(EngineDrawTest, ALeadingBackslashIsTheRootOfTheGameFiles)
{
    Write("Fonts/Face.ttf", "face");
    ILTStream* stream = nullptr;
    // Taken as a host path, the leading separator would point outside the test's folder; here it
    // must lead to the file written above.
    ASSERT_EQ(m_Engine.GetClient()->OpenFile("\\Fonts\\Face.ttf", &stream), LT_OK);
    uint32_t length = 0;
    stream->GetLen(&length);
    EXPECT_EQ(length, 4u);
    // An opened stream belongs to the caller, who has to release it.
    stream->Release();
}

} // namespace
