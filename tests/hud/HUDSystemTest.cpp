// CHUDSystem: debug output, files and script packages, the draw batches,
// textures and animations, clipboard, input method, loops and text helpers.
#include "HUDSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "BlockCiphers.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDGlyphRun.h"
#include "HUDLabel.h"
#include "HUDMultilineEditBox.h"
#include "HUDObjectPool.h"
#include "HUDRes.h"
#include "HUDScriptPackage.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDText.h"
#include "HUDTextureManager.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Returns the whole log as raw bytes, so the cases can check exact newlines and not just the
// presence of a message.
std::string LogText(const CHudTestBed& bed)
{
    return bed.ReadFile("HudDebugMsg.log");
}

TEST(HUDSystemDebugMsg, LinesOnConsoleAndLog)
{
    struct Case {
        const char* name;
        std::string message;
        std::string printed;
    };
    // 509 letters, the newline and ten more letters make 520 characters, enough to overfill the
    // buffer.
    std::string filled(509, 'a');
    filled += "\nbbbbbbbbbb"; // its 510th character is a newline
    // Both long messages come out 511 characters long: 510 letters and an added newline in the
    // first case, 509 letters, a newline and one b in the fourth. The fourth gets no closing
    // newline, because a newline already stands in the 510th place.
    const Case cases[] = {
        {"600 characters keep 510 and a newline", std::string(600, 'x'), std::string(510, 'x') + "\n"},
        {"a newline at the end stays the only one", "done\n", "done\n"},
        {"an empty message is one newline", "", "\n"},
        {"a full buffer whose 510th character is a newline keeps 511", filled,
         std::string(509, 'a') + "\nb"},
        {"percent signs are plain text", "rate 100%d %s", "rate 100%d %s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bed for each case starts with an empty log, so the log can be compared as a
        // whole.
        CHudTestBed bed;
        bed.Engine().ClearConsoleLines();
        // The message goes in as an argument of %s, so percent signs inside it are not read as a
        // format.
        EXPECT_EQ(GetHUDSystem()->DebugMsg("%s", c.message.c_str()), 0);
        const std::vector<std::string> lines = bed.Engine().GetConsoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.printed);
        // The log appends each entry and one newline of its own.
        EXPECT_EQ(LogText(bed), c.printed + "\n");
    }
}

TEST(HUDSystemDebugMsg, FormatsItsArgumentsAndTheLogStartsEmpty)
{
    CHudTestBed bed;
    EXPECT_EQ(LogText(bed), "");
    GetHUDSystem()->DebugMsg("Load Control Failed %s, File %s, Line %d", "BtnOk", "Dlg.xml", 42);
    // A format that asks for more than it is given leaves the rest as text.
    GetHUDSystem()->DebugMsg("%s and %d", "one");
    // Each message gets a closing newline and the log adds another, so a blank line follows every
    // entry.
    EXPECT_EQ(LogText(bed), "Load Control Failed BtnOk, File Dlg.xml, Line 42\n\none and %d\n\n");
}

// A script package of the payload under the default key.
std::string Package(const std::string& payload, uint32_t claimedLength)
{
    // Padding always adds between 1 and 8 zero bytes, even when the payload already fills its
    // 8-byte blocks: 16 bytes become 24, and so do 17. The reader has to work out the same size
    // from the length field.
    std::string body = payload;
    body.resize(payload.size() + 8 - payload.size() % 8, '\0');
    DesCryptBuffer(kScriptPackageKeyDefault, body.data(), body.size(), 0);
    std::string file = "Rar!lua!";
    // The length is written as four bytes, lowest first, after the 8-byte signature, so the
    // enciphered body starts at byte 12. It is passed in separately from the payload so that a
    // case can claim a length that does not fit.
    for (int i = 0; i < 4; ++i)
        file.push_back(char(claimedLength >> (8 * i)));
    return file + body;
}

TEST(HUDSystemFiles, PlainFilesAndScriptPackages)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();

    // The eighth character differs from the package signature, so the file counts as plain and
    // comes back whole, its first bytes included.
    bed.WriteFile("plain.lua", "Rar!lua?print(1)");
    std::string text;
    ASSERT_EQ(system->ReadTextFile("plain.lua", text), 1);
    EXPECT_EQ(text, "Rar!lua?print(1)");

    const std::string payload = "print('sixteen!')"; // 17 bytes
    ASSERT_EQ(payload.size(), 17u);
    bed.WriteFile("sixteen.lua", Package(payload.substr(0, 16), 16));
    EXPECT_EQ(bed.ReadFile("sixteen.lua").size(), 12u + 24u) << "L = 16 pads to 24 enciphered bytes";
    // A starting value that cannot be the right answer, so the check below proves that the call
    // wrote the length.
    uint32_t length = 99;
    uint8_t* data = system->ReadFileData("sixteen.lua", length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 16), payload.substr(0, 16));
    // The buffer belongs to the caller and is given back with free, not delete.
    std::free(data);
    ASSERT_EQ(system->ReadTextFile("sixteen.lua", text), 1);
    EXPECT_EQ(text, payload.substr(0, 16));

    // 17 bytes also fill 24 enciphered ones; the length field is what cuts the seven padding bytes
    // off the result.
    bed.WriteFile("odd.lua", Package(payload, 17));
    ASSERT_EQ(system->ReadTextFile("odd.lua", text), 1);
    EXPECT_EQ(text, payload);
}

TEST(HUDSystemFiles, PackagesThatCannotBeReadFailCleanly)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first three packages hold 24 enciphered bytes. A claim of 1000 needs 1008, and a claim
    // of 24 needs 32 because padding is never left out. 0xFFFFFFF8 plus 8 is 0 in 32 bits, so a
    // size check done in that width would find the file long enough. The fourth text ends at its
    // zero byte, which leaves one byte after the signature where the length needs four.
    const Case cases[] = {
        {"length beyond the file", Package("0123456789abcdef", 1000)},
        {"length that wraps a 32-bit padding", Package("0123456789abcdef", 0xFFFFFFF8u)},
        {"length one byte too long for its padding", Package("0123456789abcdef", 24)},
        {"no length field", "Rar!lua!\x10\x00"},
        {"signature alone", "Rar!lua!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHudTestBed bed;
        bed.WriteFile("lying.lua", c.bytes);
        uint32_t length = 7;
        EXPECT_EQ(GetHUDSystem()->ReadFileData("lying.lua", length), nullptr);
        // A package that is recognised but cannot be read sets the length to 0, unlike a missing
        // file, which leaves it as it was.
        EXPECT_EQ(length, 0u);
        std::string text = "kept";
        EXPECT_EQ(GetHUDSystem()->ReadTextFile("lying.lua", text), 0);
    }
    // Short plain files are plain.
    CHudTestBed bed;
    // Three bytes are fewer than the signature has, so the signature test must cope with a file
    // that ends early.
    bed.WriteFile("short.txt", "Rar");
    std::string text;
    EXPECT_EQ(GetHUDSystem()->ReadTextFile("short.txt", text), 1);
    EXPECT_EQ(text, "Rar");
}

// Both readers report a missing file in the same way: a failed result, outputs left as they were,
// and one log entry for each call with the path as it was given.
TEST(HUDSystemFiles, AMissingFileIsLoggedAndLeavesTheOutputs)
{
    CHudTestBed bed;
    std::string text = "kept";
    EXPECT_EQ(GetHUDSystem()->ReadTextFile("HUD\\Missing.xml", text), 0);
    EXPECT_EQ(text, "kept");
    uint32_t length = 5;
    EXPECT_EQ(GetHUDSystem()->ReadFileData("HUD\\Missing.xml", length), nullptr);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(LogText(bed), "Error, Open File Failed HUD\\Missing.xml\n\nError, Open File Failed HUD\\Missing.xml\n\n");
}

// Lists the record count of each engine draw of one kind, in the order the draws were made, which
// shows how a call was split into batches. The cast is only there to reach Engine() through a
// const bed; nothing is changed.
std::vector<uint32_t> DrawCounts(const CHudTestBed& bed, EDrawKind kind)
{
    std::vector<uint32_t> counts;
    for (const CRecordedDraw& draw : const_cast<CHudTestBed&>(bed).Engine().GetRecordedDraws())
        if (draw.m_Kind == kind)
            counts.push_back(draw.m_Count);
    return counts;
}

TEST(HUDSystemDraw, RecordsReachTheEngineInFullBatches)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    bed.Engine().ClearRecordedDraws();
    // This handle is a bare number with no texture behind it. The case only checks that the same
    // value arrives with each draw.
    auto* texture = reinterpret_cast<HTEXTURE>(uintptr_t(0x7700));
    system->SetBatchTexture(texture);

    std::vector<HUDTexturedQuad> quads(2500);
    std::vector<float> depths(2500);
    // Each quad has its own index as x and a depth of its own, so an entry found in a later batch
    // can be traced back to its record.
    for (size_t i = 0; i < quads.size(); ++i) {
        quads[i] = HUDTexturedQuad{int32_t(i), 2, 10, 20, 0.25f, 0.5f, 0.125f, 0.0625f, 0x80FF8040u};
        depths[i] = 1.0f - float(i) * 0.001f;
    }
    system->DrawTexturedRects(quads.data(), depths.data(), 2500);
    // 2500 records are sent as 1024 + 1024 + 452, so the last batch carries the rest.
    EXPECT_EQ(DrawCounts(bed, EDrawKind::TexturedQuads), (std::vector<uint32_t>{1024, 1024, 452}));

    std::vector<HUDTriangle> triangles(300);
    // Only the last corner of the last triangle is filled in. It can arrive correctly only if the
    // final, partly filled batch is copied to its end.
    triangles[299].corners[2] = HUDTriangleCorner{7.5f, 8.5f, 0.75f, 0.25f, 0xFF00FF00u};
    system->DrawTriangles(triangles.data(), depths.data(), 300);
    // Triangles have a smaller batch of 128: 300 = 128 + 128 + 44.
    EXPECT_EQ(DrawCounts(bed, EDrawKind::Triangles), (std::vector<uint32_t>{128, 128, 44}));

    HUDFlatQuad flat{3, 4, 5, 6, 0xFF112233u};
    system->DrawRects(&flat, depths.data(), 1);
    // A count of zero returns 0 and sends no empty draw; the single flat draw counted below comes
    // from the line above.
    EXPECT_EQ(system->DrawRects(&flat, depths.data(), 0), 0);
    EXPECT_EQ(DrawCounts(bed, EDrawKind::FlatQuads), (std::vector<uint32_t>{1}));

    // Draws 0 to 2 are the quads, 3 to 5 the triangles and 6 the flat quad; the indexes below rely
    // on that order.
    const std::vector<CRecordedDraw> draws = bed.Engine().GetRecordedDraws();
    for (const CRecordedDraw& draw : draws)
        EXPECT_EQ(draw.m_hTexture, texture);
    // Record 1030 is the seventh entry of the second call.
    const LT_POLYGT4& quad = draws[1].m_Quads[6];
    const float x = 1030.0f;
    // Corners run from the top left to the top right, bottom right and bottom left. The record
    // holds sizes and the engine gets sums: 2 + 20 = 22 for the bottom edge, 0.25 + 0.125 = 0.375
    // for u and 0.5 + 0.0625 = 0.5625 for v. These fractions are exact in binary, so plain
    // equality works.
    const LT_VERTGT expected[4] = {{x, 2, depths[1030], 0x80FF8040u, 0.25f, 0.5f},
                                   {x + 10, 2, depths[1030], 0x80FF8040u, 0.375f, 0.5f},
                                   {x + 10, 22, depths[1030], 0x80FF8040u, 0.375f, 0.5625f},
                                   {x, 22, depths[1030], 0x80FF8040u, 0.25f, 0.5625f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quad.verts[i].x, expected[i].x);
        EXPECT_EQ(quad.verts[i].y, expected[i].y);
        EXPECT_EQ(quad.verts[i].z, expected[i].z);
        EXPECT_EQ(quad.verts[i].rgba, expected[i].rgba);
        EXPECT_EQ(quad.verts[i].u, expected[i].u);
        EXPECT_EQ(quad.verts[i].v, expected[i].v);
    }
    // Triangle 299 is entry 43 of the third triangle batch, since 299 - 2 * 128 = 43.
    const LT_VERTGT& corner = draws[5].m_Triangles[43].verts[2];
    EXPECT_EQ(corner.x, 7.5f);
    EXPECT_EQ(corner.y, 8.5f);
    EXPECT_EQ(corner.z, depths[299]);
    EXPECT_EQ(corner.u, 0.75f);
    EXPECT_EQ(corner.rgba, 0xFF00FF00u);
    // Corner 2 is the bottom right one: 3 + 5 = 8 and 4 + 6 = 10. A flat quad carries one colour
    // for all its corners.
    const LT_POLYF4& flatEntry = draws[6].m_Flat[0];
    EXPECT_EQ(flatEntry.verts[2].x, 8.0f);
    EXPECT_EQ(flatEntry.verts[2].y, 10.0f);
    EXPECT_EQ(flatEntry.rgba, 0xFF112233u);
}

// Corners whose sums round in floats, negative places, a colour with its top
// bit set and a negative zero: each corner's bytes are those of the quad's
// rectangle and texture rectangle added up one float at a time.
TEST(HUDSystemDraw, TexturedCornersKeepTheirBytes)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    bed.Engine().ClearRecordedDraws();
    system->SetBatchTexture(reinterpret_cast<HTEXTURE>(uintptr_t(0x7700)));
    // 16777217 is one more than a float can hold exactly and becomes 16777216; adding the width 3
    // gives 16777219, which rounds again to 16777220. The last quad has no size at all and must
    // still be sent, as the count of three below shows.
    const HUDTexturedQuad quads[] = {
        {16777217, -16777219, 3, -5, 0.1f, 0.7f, 0.3f, 1e-9f, 0xFFFFFFFFu},
        {-7, -1, 2147483647, 1, -0.0f, 0.333333f, 0.666667f, -0.25f, 0x80000001u},
        {0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0u},
    };
    const float depths[] = {0.99999f, -0.0f, 1.0f};
    system->DrawTexturedRects(quads, depths, 3);
    const std::vector<CRecordedDraw> draws = bed.Engine().GetRecordedDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].m_Quads.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const HUDTexturedQuad& q = quads[i];
        // Position and size are each turned into a float before they are added. Changing the order
        // of the conversions and sums could change the last bits.
        const float left = float(q.x), top = float(q.y);
        const float right = left + float(q.width), bottom = top + float(q.height);
        const float u1 = q.u + q.uExtent, v1 = q.v + q.vExtent;
        const LT_VERTGT expected[4] = {{left, top, depths[i], q.color, q.u, q.v},
                                       {right, top, depths[i], q.color, u1, q.v},
                                       {right, bottom, depths[i], q.color, u1, v1},
                                       {left, bottom, depths[i], q.color, q.u, v1}};
        // The bytes are compared because == takes -0.0 and 0.0 as equal and would miss a lost
        // sign. This also fixes the layout: an engine quad has to begin with its four corners in
        // this order.
        EXPECT_EQ(std::memcmp(&draws[0].m_Quads[i], expected, sizeof(expected)), 0);
    }
}

TEST(HUDSystemScreen, ScaleStaysOneAndRaisesNegativesByOne)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    system->SetScreenSize(1920, 1080);
    EXPECT_EQ(system->GetUIScale(), 1.0f);
    EXPECT_TRUE(RectEqual(system->GetScreenRect(), HUD_RECT(0, 0, 1920, 1080)));
    struct Case {
        HUD_RECT in, out;
    };
    // Each of the four numbers is treated alone: -5 becomes -4 and -1 becomes 0, while zero and
    // positive numbers stay. The results are those of adding a half and cutting toward zero, as -5
    // + 0.5 = -4.5 gives -4.
    const Case cases[] = {
        {{-5, -3, 10, 20}, {-4, -2, 10, 20}},
        {{0, 7, 1, 0}, {0, 7, 1, 0}},
        {{3, 4, -1, -2}, {3, 4, 0, -1}},
    };
    for (const Case& c : cases) {
        HUD_RECT rect = c.in;
        system->ScaleRect(rect);
        EXPECT_TRUE(RectEqual(rect, c.out)) << rect.x << "," << rect.y << "," << rect.width << "," << rect.height;
    }
    HUD_POSITION point(-1, 5);
    // Points follow the same rule as rectangles.
    system->ScalePoint(point);
    EXPECT_TRUE(PosEqual(point, HUD_POSITION(0, 5)));
    EXPECT_TRUE(SizeEqual(GetDefaultIconSize(), HUD_SIZE(32, 32)));
}

TEST(HUDSystemTextures, KindsRegistryAndSizes)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    const int32_t before = bed.Engine().GetLiveTextureCount();
    // Kind 3 is refused, and the unchanged count shows that no engine texture is left behind by
    // the failed call.
    EXPECT_EQ(system->CreateTexture(4, 4, nullptr, 3), nullptr);
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before);

    const std::vector<uint16_t> pixels(16, 0xF00F);
    // Kind 2 makes a 16-bit texture with four bits for each channel. The snapshot holds bytes,
    // lowest first, so a pixel of 0xF00F reads 0x0F and then 0xF0.
    HTEXTURE inner = system->CreateTexture(4, 4, pixels.data(), 2);
    ASSERT_NE(inner, nullptr);
    CTextureSnapshot snapshot;
    ASSERT_TRUE(bed.Engine().GetTexture(inner, &snapshot));
    EXPECT_EQ(snapshot.m_Format, uint32_t(TEXFMT_ARGB4444));
    EXPECT_EQ(snapshot.m_Pixels[0], 0x0F);
    EXPECT_EQ(snapshot.m_Pixels[1], 0xF0);
    EXPECT_TRUE(SizeEqual(system->GetTextureSize(inner), HUD_SIZE(4, 4)));

    auto* texels = static_cast<uint16_t*>(system->BeginTextureWrite(inner));
    ASSERT_NE(texels, nullptr);
    // Texel 5 takes bytes 10 and 11 of the snapshot, and the low byte 0x34 comes first. The
    // snapshot is taken only after EndTextureWrite has closed the write.
    texels[5] = 0x1234;
    system->EndTextureWrite(inner);
    ASSERT_TRUE(bed.Engine().GetTexture(inner, &snapshot));
    EXPECT_EQ(snapshot.m_Pixels[10], 0x34);

    HTEXTURE file = system->LoadTexture("HUD\\Textures\\BG.png");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(SizeEqual(system->GetTextureSize(file), HUD_SIZE(32, 32)));
    const auto entries = GetTextureManager()->GetEntries();
    // The manager files a texture under its path in lower case, so spellings that differ only in
    // case lead to one entry.
    EXPECT_EQ(entries.count("hud\\textures\\bg.png"), 1u);
    EXPECT_EQ(system->LoadTexture("HUD\\Textures\\none.png"), nullptr);

    system->ReleaseTexture(file);
    system->ReleaseTexture(inner);
    // A released texture has no entry to take a size from, and its old handle answers 0 by 0.
    EXPECT_TRUE(SizeEqual(system->GetTextureSize(inner), HUD_SIZE(0, 0)));
}

TEST(HUDSystemTextures, AnimationKeepsAtMost72FramesAndFreesThemAll)
{
    CHudTestBed bed;
    bed.WriteImage("fx/frame.png", 6, 4, std::vector<uint32_t>(24, 0xFFFFFFFF));
    // A sprite list starts with a number, the V of the play length below, and then names one frame
    // on each line. A hundred lines are written so that the limit of 72 has something to cut.
    std::string list = "1000\n";
    for (int i = 0; i < 100; ++i)
        list += "fx\\frame.png\n";
    bed.WriteFile("fx/spin.spr", list);
    const int32_t before = bed.Engine().GetLiveTextureCount();

    CHUDSystem* system = GetHUDSystem();
    HUDAnimation* animation = system->LoadAnimation("fx\\spin.spr");
    ASSERT_NE(animation, nullptr);
    // The play length is worked out from the 72 frames kept, not the 100 listed: 1000 / 72 is
    // about 13.89, and 72 / 13.89 is about 5.18.
    EXPECT_EQ(animation->frameCount, 72u);
    // count / (V / count) with V = 1000.
    EXPECT_FLOAT_EQ(animation->playLength, float(72.0 / (1000.0 / 72.0)));
    EXPECT_NE(animation->frames[71], nullptr);
    // All frames name the same file, so they share one texture and the live count rises by only
    // one. Freeing the animation has to give back every frame's share, or that texture would stay
    // alive.
    EXPECT_EQ(animation->frames[0], animation->frames[71]);
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before + 1);
    system->FreeAnimation(animation);
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before);

    EXPECT_EQ(system->LoadAnimation("fx\\missing.spr"), nullptr);
}

// Sprites of one file (the icons of a bag refill, say) share one image while
// any holds it: the engine makes it once, the last holder frees it, and once
// the resources change a new load makes a new one.
TEST(HUDSystemTextures, SpritesOfOneFileShareTheirImageUntilTheLastGoes)
{
    CHudTestBed bed;
    bed.WriteImage("fx/frame.png", 6, 4, std::vector<uint32_t>(24, 0xFFFFFFFF));
    bed.WriteImage("fx/other.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    bed.WriteFile("fx/spin.spr", "1000\nfx\\frame.png\n");
    bed.WriteFile("fx/glow.spr", "500\nfx\\other.png\n");
    const int32_t before = bed.Engine().GetLiveTextureCount();
    CHUDSystem* system = GetHUDSystem();
    // Takes a sprite from the system and points it at a file. The case hands each one back with
    // FreeSprite, because those returns are what it measures.
    const auto sprite = [&](const char* file) {
        CHUDSprite* made = system->AllocSprite();
        made->SetFile(file);
        return made;
    };

    CHUDSprite* first = sprite("fx\\spin.spr");
    CHUDSprite* second = sprite("fx\\spin.spr");
    CHUDSprite* other = sprite("fx\\glow.spr");
    // The two images differ in size, so the size alone tells which one a sprite shows.
    EXPECT_TRUE(SizeEqual(first->GetSize(), HUD_SIZE(6, 4)));
    EXPECT_TRUE(SizeEqual(second->GetSize(), HUD_SIZE(6, 4)));
    EXPECT_TRUE(SizeEqual(other->GetSize(), HUD_SIZE(2, 2)));
    // Three sprites use two files, so there are two live textures and two shared animations.
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before + 2);
    EXPECT_EQ(system->GetSharedAnimationCount(), 2u);

    system->FreeSprite(first);
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before + 2) << "the second sprite still shows the image";
    // A new sprite of the file while one holds it takes the same image.
    CHUDSprite* third = sprite("fx\\spin.spr");
    EXPECT_TRUE(SizeEqual(third->GetSize(), HUD_SIZE(6, 4)));
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before + 2);
    // With the second and third sprites gone nobody holds the first image, so its texture and its
    // shared entry go. The other image stays with its own holder.
    system->FreeSprite(second);
    system->FreeSprite(third);
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before + 1);
    EXPECT_EQ(system->GetSharedAnimationCount(), 1u);

    // After the resources change, the held image stays with its holder and a
    // new load makes another; each goes with its last holder.
    system->OnResourcesChanged();
    // The table of shared animations is emptied at once, although a sprite still holds the old
    // image. Later loads then cannot find it.
    EXPECT_EQ(system->GetSharedAnimationCount(), 0u);
    CHUDSprite* fresh = sprite("fx\\glow.spr");
    EXPECT_TRUE(SizeEqual(fresh->GetSize(), HUD_SIZE(2, 2)));
    EXPECT_EQ(system->GetSharedAnimationCount(), 1u);
    // The old and the new image come from the same file. Dropping the old one by file name would
    // remove the new one's entry, and the next sprite would load a third copy.
    system->FreeSprite(other);
    EXPECT_EQ(system->GetSharedAnimationCount(), 1u) << "the old image went without touching the new one";
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before + 1);
    system->FreeSprite(fresh);
    EXPECT_EQ(bed.Engine().GetLiveTextureCount(), before);
    EXPECT_EQ(system->GetSharedAnimationCount(), 0u);
}

TEST(HUDSystemClipboard, TextRoundTripsThroughTheBlock)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    // The text mixes ASCII, accented letters and Chinese, so a conversion through a narrow code
    // page on the way would show up as a difference.
    const std::u16string text = u"Größe 42 \u4e2d\u6587";
    system->SetClipboardText(text);
    std::u16string read = u"old";
    ASSERT_EQ(system->GetClipboardText(read), 1);
    EXPECT_EQ(read, text);

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    // The block holds 11 characters of two bytes each and a two-byte terminator, 24 bytes in all.
    EXPECT_EQ(GlobalSize(block), 2 * text.size() + 2);
    // A block too short for even its terminator reads empty.
    HGLOBAL tiny = GlobalAlloc(GMEM_ZEROINIT, 1);
    // From here on the clipboard owns the block, so the case does not free it. The clipboard also
    // has to be closed before the system is asked for the text, because the system opens it
    // itself.
    SetClipboardData(CF_UNICODETEXT, tiny);
    CloseClipboard();
    ASSERT_EQ(system->GetClipboardText(read), 1);
    EXPECT_EQ(read, u"");
}

TEST(HUDSystemClipboard, AClipboardHeldElsewhereIsLeftAlone)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    system->SetClipboardText(u"first");
    // The thread opens the clipboard and ends without closing it, so it is still held when the
    // main thread tries. The join makes sure this happens before the next call.
    std::thread holder([] { ASSERT_TRUE(OpenClipboard(nullptr)); });
    holder.join();
    system->SetClipboardText(u"second");
    std::u16string read = u"untouched";
    // A clipboard that cannot be opened and one without text both return 0 and leave the output
    // alone. The one-byte block in the case above differs: it returns 1 and an empty text.
    EXPECT_EQ(system->GetClipboardText(read), 0);
    EXPECT_EQ(read, u"untouched");
    KyvClipboardReset();
    EXPECT_EQ(system->GetClipboardText(read), 0) << "empty clipboard";
    EXPECT_EQ(read, u"untouched");
}

TEST(HUDSystemInput, InputMethodFollowsTheFlag)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    HWND window = bed.GetMainWindow();
    // The window starts without an input context. EnableIME attaches one to the main window or
    // takes it away, and the flag and the window have to agree after each call.
    EXPECT_EQ(KyvImmGetAssociated(window), nullptr);
    EXPECT_EQ(system->EnableIME(1), 1);
    EXPECT_TRUE(system->IsIMEEnabled());
    EXPECT_NE(KyvImmGetAssociated(window), nullptr);
    system->EnableIME(0);
    EXPECT_FALSE(system->IsIMEEnabled());
    EXPECT_EQ(KyvImmGetAssociated(window), nullptr);
}

TEST(HUDSystemInput, KeysSoundsAndTime)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    EXPECT_EQ(system->IsKeyDown(17), 0);
    KyvSetAsyncKeyState(17, true);
    EXPECT_EQ(system->IsKeyDown(17), 1);
    system->PlaySound(321);
    EXPECT_EQ(bed.GetPlayedSounds(), std::vector<int32_t>{321});
    // The clock moves in milliseconds and GetTime answers in seconds. Only the difference is
    // checked, so the clock may start anywhere.
    const float start = system->GetTime();
    bed.AdvanceClock(1500);
    EXPECT_FLOAT_EQ(system->GetTime() - start, 1.5f);
}

TEST(HUDSystemFonts, FolderLookups)
{
    CHudTestBed bed;
    bed.WriteFile("Windows/Fonts/thing.ttf", "font");
    std::string out = "unchanged";
    // Only the name after the last separator is used, and either slash counts as one. The folders
    // in the given path are ignored and the name is looked up in the system font folder.
    EXPECT_EQ(FindSystemFontFile(out, "C:\\fonts\\old/thing.ttf"), 1);
    EXPECT_EQ(out, "Windows\\Fonts\\thing.ttf");
    EXPECT_EQ(FindSystemFontFile(out, "thing.ttf"), 1);
    EXPECT_EQ(FindSystemFontFile(out, "a\\missing.ttf"), 0);
    // A name that is not found returns 0 but still writes the path that was tried, so callers have
    // to go by the result and not by the text.
    EXPECT_EQ(out, "Windows\\Fonts\\missing.ttf");
    out = "unchanged";
    // A path that ends in a separator has no name to look up, and then the output is left alone.
    EXPECT_EQ(FindSystemFontFile(out, "folder\\"), 0);
    EXPECT_EQ(out, "unchanged");

    // The font path is appended to what the text already holds, so a caller who wants the path
    // alone has to pass an empty text.
    std::string path = "at:";
    EXPECT_EQ(GetHUDSystem()->GetDefaultFontPath(path), 1);
    EXPECT_EQ(path, "at:/usr/share/fonts/truetype/dejavu\\DejaVuSans.ttf");
}

TEST(HUDSystemText, ReplaceLowerAndConvert)
{
    CHudTestBed bed;
    std::u16string text = u"one\\ntwo\\nthree";
    CHUDSystem::ReplaceAll(text, u"\\n", u"\n");
    EXPECT_EQ(text, u"one\ntwo\nthree");
    text = u"axbx";
    // The new text contains the old one. The search has to go on behind each inserted piece, or it
    // would find its own x again and never end.
    CHUDSystem::ReplaceAll(text, u"x", u"xx");
    EXPECT_EQ(text, u"axxbxx");
    // Only the letters A to Z are lowered; the accented capital stays as it is.
    text = u"ÄBC Déf";
    CHUDSystem::ToLower(text);
    EXPECT_EQ(text, u"Äbc déf");

    CHUDSystem* system = GetHUDSystem();
    std::u16string wide = u"old";
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and \x9Fe would be read as a single number.
    system->Utf8ToWide("Gr\xC3\xB6\xC3\x9F" "e", wide);
    EXPECT_EQ(wide, u"Größe");
    // The last argument picks the encoding: 0 is the double-byte Chinese one, where D6 D0 is
    // U+4E2D, and 1 is UTF-8, where the same character is E4 B8 AD.
    system->MultiByteToWide("\xD6\xD0\xCE\xC4", wide, 0);
    EXPECT_EQ(wide, u"\u4e2d\u6587");
    // A null source gives an empty text and does not leave the old one in place.
    system->MultiByteToWide(nullptr, wide, 1);
    EXPECT_EQ(wide, u"");
    std::string narrow;
    system->WideToMultiByte(u"\u4e2d\u6587", narrow, 0);
    EXPECT_EQ(narrow, "\xD6\xD0\xCE\xC4");
    system->WideToMultiByte(u"\u4e2d", narrow, 1);
    EXPECT_EQ(narrow, "\xE4\xB8\xAD");
    // A long text after a short one: the buffer grows and the result is whole.
    const std::string longText(5000, 'q');
    system->Utf8ToWide(longText.c_str(), wide);
    EXPECT_EQ(wide.size(), 5000u);
}

TEST(HUDSystemLife, ShutdownEmptiesEachPoolOnceItsObjectsAreBack)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    CHUDText* text = system->AllocText(__FILE__, __LINE__);
    ASSERT_NE(text, nullptr);
    CHUDGlyphRun* run = system->AllocGlyphRun();
    // The run is given back before the shutdown and the text is not, so one pool is free to let go
    // while another has to wait.
    system->FreeGlyphRun(run);
    EXPECT_EQ(system->GetPool(1).GetAllocator().GetBlockCount(), 1u);
    system->Shutdown();
    EXPECT_FALSE(system->IsInitialised());
    // The text is still held: its pool keeps its memory, the others let go.
    EXPECT_EQ(system->GetPool(1).GetAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(system->GetLiveTextCount(), 1u);
    for (int pool : {0, 2, 3, 4})
        EXPECT_EQ(system->GetPool(pool).GetAllocator().GetBlockCount(), 0u) << pool;
    system->ReleaseIdleTexts();
    // The last object to come back releases the block of a pool that was already shut down. Until
    // then the text stays valid memory for whoever holds it.
    system->FreeText(text);
    EXPECT_EQ(system->GetPool(1).GetAllocator().GetBlockCount(), 0u);
    EXPECT_EQ(system->GetLiveTextCount(), 0u);
    // A second shutdown must be harmless, and the pools must still work afterwards.
    system->Shutdown();
    // A take after the shutdown builds a new block, given up when it is back.
    CHUDSprite* sprite = system->AllocSprite();
    EXPECT_EQ(system->GetPool(2).GetAllocator().GetBlockCount(), 1u);
    system->FreeSprite(sprite);
    EXPECT_EQ(system->GetPool(2).GetAllocator().GetBlockCount(), 0u);
}

// The toolkit started again after a shutdown (the client's start on the
// same toolkit) shuts down again: its screens go, its pools let go.
TEST(HUDSystemLife, AToolkitStartedAgainShutsDownAgain)
{
    CHudTestBed::Options options;
    // The bed is made without starting the toolkit, so that both starts happen inside the loop and
    // can be checked in the same way.
    options.boot = false;
    CHudTestBed bed(options);
    CHUDSystem* system = GetHUDSystem();
    EXPECT_FALSE(system->IsInitialised());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(bed.Boot(), 1);
        EXPECT_TRUE(system->IsInitialised());
        // The window manager takes the screen over: the case never deletes it, and the shutdown
        // has to remove it.
        GetWindowManager()->AddScreen(new CHUDScreen(7, "Seven"));
        // Taking one run and giving it back leaves a block in pool 0. Without it the count of 0
        // after the shutdown would prove nothing.
        system->FreeGlyphRun(system->AllocGlyphRun());
        EXPECT_EQ(system->GetPool(0).GetAllocator().GetBlockCount(), 1u);
        system->Shutdown();
        EXPECT_FALSE(system->IsInitialised());
        EXPECT_EQ(GetWindowManager()->FindScreen(7), nullptr);
        EXPECT_EQ(system->GetPool(0).GetAllocator().GetBlockCount(), 0u);
    }
}

// Windows that no screen holds outlive the toolkit's shutdown, or the toolkit
// system itself: deleting them then gives their texts, sprites, tooltips,
// glyph runs and edit lines back without touching freed memory (the
// sanitizer build would report it).
TEST(HUDSystemLife, WindowsDeletedAfterTheToolkitShutsDown)
{
    // The lambdas capture nothing, so each converts to a plain function pointer and the table can
    // hold the different ways to end the toolkit.
    const struct {
        const char* name;
        void (*shutDown)();
    } cases[] = {
        {"shutdown", [] { GetHUDSystem()->Shutdown(); }},
        {"system destroyed", [] { DestroyHUDSystem(); }},
        {"shutdown, then system destroyed", [] {
             GetHUDSystem()->Shutdown();
             DestroyHUDSystem();
         }},
    };
    for (const auto& c : cases) {
        CHudTestBed bed;
        // The dialog has no parent and is never given to a screen, so the shutdown does not reach
        // it. The next three windows name it as their parent and are not deleted separately here.
        auto* dialog = new CHUDDialog(nullptr, 1, HUD_RECT(0, 0, 400, 300));
        auto* label = new CHUDLabel(dialog, 2, HUD_RECT(0, 0, 100, 20));
        // Caption, tip and sprite make the label hold several kinds of pooled object at once, so
        // deleting it gives back to more than one pool.
        label->SetCaption(u"caption");
        label->SetTipsText(u"tip", true);
        label->SetSprite("fx\\a.spr");
        auto* edit = new CHUDEditBox(dialog, 3, HUD_RECT(0, 30, 100, 20));
        edit->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        edit->SetText(u"text");
        auto* lines = new CHUDMultilineEditBox(dialog, 4, HUD_RECT(0, 60, 200, 100));
        lines->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        lines->SetText(u"one\ntwo\nthree");
        // Another window keeps the pools busy after the dialog has gone.
        auto* other = new CHUDLabel(nullptr, 5, HUD_RECT(0, 0, 100, 20));
        other->SetCaption(u"other");

        c.shutDown();
        // The order is the point of the case: the windows give their objects back only after the
        // system has shut down or gone.
        delete dialog;
        // A system made afresh hands out and takes back its own objects
        // while the old pools wait for the last window.
        CHUDText* text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        ASSERT_NE(text, nullptr) << c.name;
        GetHUDSystem()->FreeText(text);
        // This is the last window from before the shutdown, so the old pools must stay usable up
        // to this line.
        delete other;
    }
}

// Texts released for idleness and measured again without a draw give their
// runs back at the next frame; when only they can be idle, that frame looks
// at them alone instead of every live text. A text freed before that frame
// is forgotten, more of them than are kept make the frame walk, and a text
// drawn again afterwards shows as it did.
TEST(HUDSystemIdleTexts, MeasuredTextsGoBackWithoutAWalk)
{
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    std::vector<CHUDText*> texts;
    // Eleven texts are enough to lose one further down and still have nine to measure at once.
    // Taking the size makes each build its runs.
    for (int i = 0; i < 11; ++i) {
        CHUDText* text = system->AllocText(__FILE__, __LINE__);
        text->SetFont(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
        text->SetText(u"idle");
        text->GetSize();
        texts.push_back(text);
    }
    CHUDText* shown = texts[0];
    bed.SetDrawHook([&] { shown->Draw(HUD_POSITION(10, 10), system->GetScreenRect()); });
    // The picture is taken while the text has never been released, and the last step compares
    // against it.
    const CHudImage before = bed.Rasterise(bed.Frame());
    EXPECT_EQ(bed.DecodeText(bed.LastFrame()), std::vector<std::u16string>{u"idle"});
    // Without the hook nothing draws the shown text, so the long frame below finds it as idle as
    // the others.
    bed.SetDrawHook(nullptr);
    bed.Frame(300001);
    for (CHUDText* text : texts) {
        EXPECT_TRUE(text->IsPurged());
        EXPECT_TRUE(text->GetRuns().empty());
    }
    // The count is read only now because the long frame may itself have walked the texts; the
    // checks below look at the change from here.
    const uint64_t walks = system->GetIdleWalkCount();
    // Asking for a character's size makes a released text build its runs again without drawing it,
    // which is the state the next frame has to clean up.
    auto measure = [](CHUDText* text) {
        EXPECT_GT(text->GetCharSize(0).width, 0);
        EXPECT_FALSE(text->GetRuns().empty());
    };

    measure(texts[0]);
    measure(texts[1]);
    measure(texts[1]); // noted once
    // The frame comes only 16 milliseconds later, so the runs go because the texts were noted, not
    // because they have become idle again.
    bed.Frame(16);
    EXPECT_TRUE(texts[0]->GetRuns().empty());
    EXPECT_TRUE(texts[1]->GetRuns().empty());
    EXPECT_EQ(system->GetIdleWalkCount(), walks);

    measure(texts[2]);
    // The text is freed while it is still noted. The note has to go with it, or the next frame
    // would touch an object that is back in its pool.
    system->FreeText(texts[2]);
    // Taking it out of the list keeps the later loops away from the freed text; ten remain.
    texts.erase(texts.begin() + 2);
    bed.Frame(16);
    EXPECT_EQ(system->GetIdleWalkCount(), walks);

    // Nine measured: one more than are kept.
    for (size_t i = 1; i < 10; ++i)
        measure(texts[i]);
    // Eight notes can be kept, so the ninth is lost and the frame has to walk all live texts once
    // to find it.
    bed.Frame(16);
    EXPECT_EQ(system->GetIdleWalkCount(), walks + 1);
    for (CHUDText* text : texts)
        EXPECT_TRUE(text->GetRuns().empty());

    bed.SetDrawHook([&] { shown->Draw(HUD_POSITION(10, 10), system->GetScreenRect()); });
    // Drawing builds the runs again and ends the released state. Equal pixels show that nothing
    // about the text's look was lost with its runs.
    const CHudImage after = bed.Rasterise(bed.Frame(16));
    EXPECT_FALSE(shown->IsPurged());
    EXPECT_EQ(after.m_Pixels, before.m_Pixels);
    // The hook draws the shown text, so it has to go before that text is freed.
    bed.SetDrawHook(nullptr);
    for (CHUDText* text : texts)
        system->FreeText(text);
}

} // namespace
