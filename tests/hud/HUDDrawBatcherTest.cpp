// The draw batcher: depths, batch choice per texture and layer, layer order
// when batches are drawn early, clipping; and the animated sprites.
#include "HUDDrawBatcher.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDGlyphRun.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

HTEXTURE Texture(uintptr_t n)
{
    return reinterpret_cast<HTEXTURE>(n << 4);
}

HUDTexturedQuad Quad(int32_t x)
{
    return HUDTexturedQuad{x, 0, 4, 4, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF};
}

struct Call {
    EDrawKind kind;
    HTEXTURE texture;
    uint32_t count;
    bool operator==(const Call&) const = default;
};

std::vector<Call> Calls(CHudTestBed& bed)
{
    std::vector<Call> calls;
    for (const CRecordedDraw& draw : bed.Engine().GetRecordedDraws())
        calls.push_back({draw.m_Kind, draw.m_hTexture, draw.m_Count});
    bed.Engine().ClearRecordedDraws();
    return calls;
}

class HUDDrawBatcherTest : public ::testing::Test {
protected:
    HUDDrawBatcherTest()
    {
        m_pBatcher = GetDrawBatcher();
        m_Bed.Engine().ClearRecordedDraws();
    }
    CHudTestBed m_Bed;
    CHUDDrawBatcher* m_pBatcher;
};

TEST_F(HUDDrawBatcherTest, EachAddLowersTheDepthOnce)
{
    HUDFlatQuad quad{0, 0, 1, 1, 0xFFFFFFFF};
    for (int i = 0; i < 3; ++i)
        m_pBatcher->AddQuads(&quad, 1);
    HUDFlatQuad pair[2] = {quad, quad};
    m_pBatcher->AddQuads(pair, 2);
    m_pBatcher->FreezeDepth();
    m_pBatcher->AddQuads(&quad, 1);
    m_pBatcher->AddQuads(&quad, 1);
    m_pBatcher->UnfreezeDepth();
    m_pBatcher->Flush();
    const std::vector<CRecordedDraw> draws = m_Bed.Engine().GetRecordedDraws();
    ASSERT_EQ(draws.size(), 1u);
    const float first = 1.0f, second = first - 0.00001f, third = second - 0.00001f, fourth = third - 0.00001f;
    const float expected[7] = {first, second, third, fourth, fourth, fourth - 0.00001f, fourth - 0.00001f};
    ASSERT_EQ(draws[0].m_Flat.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(draws[0].m_Flat[i].verts[0].z, expected[i]) << i;
    EXPECT_FLOAT_EQ(second, 0.99999f);
    EXPECT_FLOAT_EQ(third, 0.99998f);
    EXPECT_EQ(m_pBatcher->GetDepth(), fourth - 0.00001f);
}

TEST_F(HUDDrawBatcherTest, TheSeventeenthTextureTakesTheFullestBatch)
{
    // Batch i holds 1 + i % 5 records: batches 4, 9 and 14 hold 5.
    for (uintptr_t t = 0; t < 16; ++t) {
        m_pBatcher->SetTexture(Texture(t + 1));
        std::vector<HUDTexturedQuad> quads(1 + t % 5, Quad(int32_t(t)));
        m_pBatcher->AddTexturedQuads(quads.data(), int32_t(quads.size()));
    }
    EXPECT_TRUE(Calls(m_Bed).empty());
    m_pBatcher->SetTexture(Texture(17));
    HUDTexturedQuad quad = Quad(99);
    m_pBatcher->AddTexturedQuads(&quad, 1);
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::TexturedQuads, Texture(5), 5}}));
    EXPECT_EQ(m_pBatcher->GetBatchTexture(0, 4), Texture(17));
    EXPECT_EQ(m_pBatcher->GetBatchCount(0, 4), 1);
    // The same texture again joins its batch.
    m_pBatcher->SetTexture(Texture(3));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    EXPECT_EQ(m_pBatcher->GetBatchCount(0, 2), 4);
}

TEST_F(HUDDrawBatcherTest, AnAddLargerThanABatchAddsNothing)
{
    std::vector<HUDTexturedQuad> quads(2000, Quad(0));
    m_pBatcher->SetTexture(Texture(1));
    m_pBatcher->AddTexturedQuads(quads.data(), 2000);
    EXPECT_EQ(m_pBatcher->GetDepth(), 1.0f - 0.00001f);
    m_pBatcher->Flush();
    EXPECT_TRUE(Calls(m_Bed).empty());
    // 1024 fit; one more draws the batch first.
    m_pBatcher->SetTexture(Texture(1));
    m_pBatcher->AddTexturedQuads(quads.data(), 1024);
    m_pBatcher->AddTexturedQuads(quads.data(), 1);
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::TexturedQuads, Texture(1), 1024}}));
}

TEST_F(HUDDrawBatcherTest, HigherLayersNeverDrawBeforeEarlierLowerOnes)
{
    HUDFlatQuad flat{0, 0, 2, 2, 0xFF0000FF};
    HUDTexturedQuad quad = Quad(0);
    m_pBatcher->AddQuads(&flat, 1);
    m_pBatcher->SetTexture(Texture(7));
    m_pBatcher->AddSpriteQuads(&quad, 1);
    m_pBatcher->SetTexture(Texture(8));
    m_pBatcher->AddTextQuads(&quad, 1);
    m_pBatcher->AddOverlayQuads(&flat, 1);
    // A full sprite batch is drawn early: the base, overlay and text layers
    // go first.
    std::vector<HUDTexturedQuad> many(128, quad);
    m_pBatcher->SetTexture(Texture(7));
    m_pBatcher->AddSpriteQuads(many.data(), 128);
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::FlatQuads, nullptr, 1},
                                               {EDrawKind::FlatQuads, nullptr, 1},
                                               {EDrawKind::TexturedQuads, Texture(8), 1},
                                               {EDrawKind::TexturedQuads, Texture(7), 1}}));
    m_pBatcher->Flush();
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::TexturedQuads, Texture(7), 128}}));

    // A full overlay batch draws the base layer first, not the text layer.
    m_pBatcher->SetTexture(Texture(8));
    m_pBatcher->AddTextQuads(&quad, 1);
    m_pBatcher->AddQuads(&flat, 1);
    std::vector<HUDFlatQuad> flats(1024, flat);
    m_pBatcher->AddOverlayQuads(flats.data(), 1024);
    m_pBatcher->AddOverlayQuads(&flat, 1);
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::FlatQuads, nullptr, 1}, {EDrawKind::FlatQuads, nullptr, 1024}}));
    m_pBatcher->Flush();
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::FlatQuads, nullptr, 1}, {EDrawKind::TexturedQuads, Texture(8), 1}}));
}

TEST_F(HUDDrawBatcherTest, FlushDrawsLayerByLayerAndUnbinds)
{
    HUDFlatQuad flat{0, 0, 2, 2, 0xFF0000FF};
    HUDTexturedQuad quad = Quad(0);
    HUDTriangle triangle{};
    m_pBatcher->SetTexture(Texture(9));
    m_pBatcher->AddSpriteQuads(&quad, 1);
    m_pBatcher->SetTexture(Texture(4));
    m_pBatcher->AddTextQuads(&quad, 1);
    m_pBatcher->AddOverlayQuads(&flat, 1);
    m_pBatcher->SetTexture(Texture(2));
    m_pBatcher->AddTriangles(&triangle, 1);
    m_pBatcher->SetTexture(Texture(1));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    m_pBatcher->SetTexture(Texture(3));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    m_pBatcher->AddQuads(&flat, 1);
    m_pBatcher->Flush();
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::FlatQuads, nullptr, 1},
                                               {EDrawKind::TexturedQuads, Texture(1), 1},
                                               {EDrawKind::TexturedQuads, Texture(3), 1},
                                               {EDrawKind::Triangles, Texture(2), 1},
                                               {EDrawKind::FlatQuads, nullptr, 1},
                                               {EDrawKind::TexturedQuads, Texture(4), 1},
                                               {EDrawKind::TexturedQuads, Texture(9), 1}}));
    EXPECT_EQ(m_pBatcher->GetTexture(), nullptr);
    EXPECT_EQ(m_pBatcher->GetBatchTexture(0, 0), nullptr);
    EXPECT_EQ(m_pBatcher->GetBatchTexture(1, 0), nullptr);
    m_pBatcher->Flush();
    EXPECT_TRUE(Calls(m_Bed).empty());
}

// A text's glyph quads are put one by one into the batcher's room for them.
// Whatever comes between them, they reach the engine as the same adds
// handed over as copies would: the same draws, records and depths, with a
// batch too full for a whole add drawn first, and anything else added
// before the next glyph ending the add (it lies over the glyphs before it).
TEST_F(HUDDrawBatcherTest, GlyphQuadsWrittenInPlaceAreTheirAdds)
{
    struct Step {
        enum { kGlyphs, kFlat, kFlush } what;
        uintptr_t page = 0;
        int32_t count = 0;
    };
    struct Case {
        const char* name;
        int32_t filled; // text records on page 1 already in the batch
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one page", 0, {{Step::kGlyphs, 1, 5}}},
        {"more than an add holds", 0, {{Step::kGlyphs, 1, 150}}},
        {"pages in turn", 0, {{Step::kGlyphs, 1, 3}, {Step::kGlyphs, 2, 4}, {Step::kGlyphs, 1, 2}}},
        {"a batch too full for a whole add", 8192 - 10, {{Step::kGlyphs, 1, 20}}},
        {"room for exactly one add", 8192 - 64, {{Step::kGlyphs, 1, 64}, {Step::kGlyphs, 1, 1}}},
        {"a line between glyphs", 0, {{Step::kGlyphs, 1, 2}, {Step::kFlat}, {Step::kGlyphs, 1, 3}}},
        {"a flush between glyphs", 0, {{Step::kGlyphs, 1, 2}, {Step::kFlush}, {Step::kGlyphs, 1, 3}}},
    };
    std::vector<HUDTexturedQuad> many(200);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = Quad(int32_t(i));
    const HUDFlatQuad flat{0, 0, 2, 2, 0xFF0000FF};
    // Steps through glyph quads (inPlace) or as whole adds of copies.
    auto run = [&](const Case& c, bool inPlace) {
        m_pBatcher->SetDepth(1.0f);
        m_pBatcher->SetTexture(Texture(1));
        for (int32_t i = 0; i < c.filled; i += 128)
            m_pBatcher->AddTextQuads(many.data(), std::min(128, c.filled - i));
        m_Bed.Engine().ClearRecordedDraws();
        {
            CHUDGlyphQuads quads;
            for (const Step& step : c.steps) {
                if (step.what == Step::kFlat) {
                    m_pBatcher->AddQuads(&flat, 1);
                } else if (step.what == Step::kFlush) {
                    m_pBatcher->Flush();
                } else if (inPlace) {
                    for (int32_t i = 0; i < step.count; ++i)
                        quads.Put(Texture(step.page), many[size_t(i)]);
                } else {
                    m_pBatcher->SetTexture(Texture(step.page));
                    for (int32_t i = 0; i < step.count; i += CHUDGlyphQuads::kCapacity)
                        m_pBatcher->AddTextQuads(many.data() + i, std::min(CHUDGlyphQuads::kCapacity, step.count - i));
                }
            }
        }
        m_pBatcher->Flush();
        std::vector<CRecordedDraw> draws = m_Bed.Engine().GetRecordedDraws();
        m_Bed.Engine().ClearRecordedDraws();
        return draws;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRecordedDraw> copied = run(c, false);
        const std::vector<CRecordedDraw> inPlace = run(c, true);
        ASSERT_EQ(inPlace.size(), copied.size());
        for (size_t i = 0; i < copied.size(); ++i) {
            EXPECT_EQ(inPlace[i].m_Kind, copied[i].m_Kind) << i;
            EXPECT_EQ(inPlace[i].m_hTexture, copied[i].m_hTexture) << i;
            ASSERT_EQ(inPlace[i].m_Quads.size(), copied[i].m_Quads.size()) << i;
            EXPECT_EQ(std::memcmp(inPlace[i].m_Quads.data(), copied[i].m_Quads.data(),
                                  copied[i].m_Quads.size() * sizeof(LT_POLYGT4)),
                      0)
                << "records and depths of draw " << i;
            EXPECT_EQ(inPlace[i].m_Flat.size(), copied[i].m_Flat.size()) << i;
        }
    }
    // The full batch's case draws it (in the engine's pieces) before the add.
    const std::vector<CRecordedDraw> full = run(cases[3], true);
    ASSERT_GE(full.size(), 2u);
    uint32_t before = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i)
        before += full[i].m_Count;
    EXPECT_EQ(before, 8192u - 10u);
    EXPECT_EQ(full.back().m_Count, 20u);
}

// The batcher keeps its textured batches as the engine's entries, made as
// each add comes. What reaches the engine is what CHUDSystem::DrawTexturedRects
// makes of the same records with the depth of their add: every layer, moved
// text quads (moved on the integer place, so a place past a float's 24 bits
// rounds as the moved record does), and a text batch over the engine's 1024
// per call.
TEST_F(HUDDrawBatcherTest, TexturedBatchesReachTheEngineAsTheirRecords)
{
    struct Add {
        enum { kBase, kText, kTextMoved, kSprite } layer;
        int32_t count;
        float depth;
        int32_t dx = 0;
        int32_t dy = 0;
    };
    const Add adds[] = {
        {Add::kBase, 3, 0.75f},
        {Add::kText, 2, 0.5f},
        {Add::kTextMoved, 5, 0.4f, 16778217, -3},
        {Add::kSprite, 2, 0.3f},
        {Add::kTextMoved, 2400, 0.25f, -40, 16777215},
        {Add::kBase, 1, 0.125f},
        {Add::kTextMoved, 64, -0.0f, 2147483000, -2147483000},
    };
    // Records with every field different and float sums that round.
    auto record = [](int32_t i) {
        return HUDTexturedQuad{i * 7 - 900, 11 - i, 3 + i % 5, 2 + i % 3, 0.1f * float(i % 9), 0.7f / float(1 + i % 4),
                               0.3f, 1e-3f * float(i), 0x80000001u + uint32_t(i)};
    };
    const HTEXTURE textures[] = {Texture(1), Texture(2), Texture(2), Texture(3)};
    // What each layer's batch holds, as records moved and their depths.
    std::vector<HUDTexturedQuad> held[4];
    std::vector<float> depths[4];
    int32_t next = 0;
    for (const Add& add : adds) {
        std::vector<HUDTexturedQuad> quads;
        for (int32_t i = 0; i < add.count; ++i)
            quads.push_back(record(next++));
        m_pBatcher->SetDepth(add.depth);
        m_pBatcher->SetTexture(textures[add.layer]);
        switch (add.layer) {
        case Add::kBase:
            m_pBatcher->AddTexturedQuads(quads.data(), add.count);
            break;
        case Add::kText:
            m_pBatcher->AddTextQuads(quads.data(), add.count);
            break;
        case Add::kTextMoved:
            m_pBatcher->AddTextQuadsMoved(quads.data(), add.count, add.dx, add.dy);
            break;
        case Add::kSprite:
            m_pBatcher->AddSpriteQuads(quads.data(), add.count);
            break;
        }
        const int layer = add.layer == Add::kTextMoved ? Add::kText : add.layer;
        for (HUDTexturedQuad quad : quads) {
            quad.x = int32_t(uint32_t(quad.x) + uint32_t(add.dx));
            quad.y = int32_t(uint32_t(quad.y) + uint32_t(add.dy));
            held[layer].push_back(quad);
            depths[layer].push_back(add.depth);
        }
    }
    m_pBatcher->Flush();
    const std::vector<CRecordedDraw> batched = m_Bed.Engine().GetRecordedDraws();
    m_Bed.Engine().ClearRecordedDraws();

    CHUDSystem* system = GetHUDSystem();
    for (int layer : {Add::kBase, Add::kText, Add::kSprite}) {
        system->SetBatchTexture(textures[layer]);
        system->DrawTexturedRects(held[layer].data(), depths[layer].data(), int32_t(held[layer].size()));
    }
    const std::vector<CRecordedDraw> direct = m_Bed.Engine().GetRecordedDraws();
    std::vector<uint32_t> counts;
    for (const CRecordedDraw& draw : batched)
        counts.push_back(draw.m_Count);
    EXPECT_EQ(counts, (std::vector<uint32_t>{4, 1024, 1024, 423, 2}));
    ASSERT_EQ(batched.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batched[i].m_Kind, EDrawKind::TexturedQuads);
        EXPECT_EQ(batched[i].m_hTexture, direct[i].m_hTexture);
        ASSERT_EQ(batched[i].m_Quads.size(), direct[i].m_Quads.size());
        EXPECT_EQ(std::memcmp(batched[i].m_Quads.data(), direct[i].m_Quads.data(),
                              direct[i].m_Quads.size() * sizeof(LT_POLYGT4)),
                  0);
    }
    // The second moved quad (record 6) by hand: x = 6 * 7 - 900 + 16778217
    // = 16777359, which a float rounds to the even 16777360 (the move added
    // in floats, -858 + 16778216, would give 16777358); y = 11 - 6 - 3 = 2.
    const LT_VERTGT& corner = batched[1].m_Quads[3].verts[0];
    EXPECT_EQ(corner.x, 16777360.0f);
    EXPECT_EQ(corner.y, 2.0f);
    EXPECT_EQ(corner.z, 0.4f);
}

// After the batch a texture was bound to is drawn and bound to another,
// the texture takes a batch again by the rules (the first empty one), not
// the one it had.
TEST_F(HUDDrawBatcherTest, ATextureWhoseBatchWasTakenChoosesAgain)
{
    HUDTexturedQuad quad = Quad(0);
    for (uintptr_t t = 1; t <= 16; ++t) {
        m_pBatcher->SetTexture(Texture(t));
        std::vector<HUDTexturedQuad> quads(t == 2 ? 9 : 1, quad);
        m_pBatcher->AddTexturedQuads(quads.data(), int32_t(quads.size()));
    }
    // Texture 2's batch, the fullest, goes to texture 17.
    m_pBatcher->SetTexture(Texture(17));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::TexturedQuads, Texture(2), 9}}));
    EXPECT_EQ(m_pBatcher->GetBatchTexture(0, 1), Texture(17));
    // Texture 2 again: no batch is bound to it or empty, so the fullest (the
    // first of those holding one) is drawn and taken.
    m_pBatcher->SetTexture(Texture(2));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    EXPECT_EQ(Calls(m_Bed), (std::vector<Call>{{EDrawKind::TexturedQuads, Texture(1), 1}}));
    EXPECT_EQ(m_pBatcher->GetBatchTexture(0, 0), Texture(2));
    EXPECT_EQ(m_pBatcher->GetBatchCount(0, 0), 1);
    // Texture 17 still adds to its own batch.
    m_pBatcher->SetTexture(Texture(17));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    EXPECT_EQ(m_pBatcher->GetBatchCount(0, 1), 2);
    // After a flush every batch is free: texture 17 takes the first.
    m_pBatcher->Flush();
    Calls(m_Bed);
    m_pBatcher->SetTexture(Texture(17));
    m_pBatcher->AddTexturedQuads(&quad, 1);
    EXPECT_EQ(m_pBatcher->GetBatchTexture(0, 0), Texture(17));
    EXPECT_EQ(m_pBatcher->GetBatchCount(0, 0), 1);
    EXPECT_EQ(m_pBatcher->GetBatchCount(0, 1), 0);
    m_pBatcher->Flush();
}

TEST(HUDDrawBatcherClip, Intersections)
{
    struct Case {
        HUD_RECT a, b, out;
        int result;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}, 0},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, 1},
        {{2, 2, 3, 3}, {0, 0, 10, 10}, {2, 2, 3, 3}, 1},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, 0},
        {{0, 0, 10, 1}, {0, 0, 10, 10}, {0, 0, 10, 1}, 1},
        {{0, 0, 10, 10}, {3, 3, 0, 0}, {3, 3, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        HUD_RECT out;
        EXPECT_EQ(CHUDDrawBatcher::IntersectRect(c.a, c.b, out), c.result);
        EXPECT_TRUE(RectEqual(out, c.out)) << out.x << "," << out.y << "," << out.width << "," << out.height;
        HUD_RECT a = c.a;
        EXPECT_EQ(CHUDDrawBatcher::IntersectClip(a, c.b), c.result);
        EXPECT_TRUE(RectEqual(a, c.out));
    }
}

TEST(HUDDrawBatcherClip, TexturedQuadsKeepTheirTextureInProportion)
{
    HUDTexturedQuad quad{0, 0, 100, 50, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF};
    EXPECT_EQ(CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(0, 0, 100, 50), HUD_RECT(10, 5, 50, 100), quad), 1);
    EXPECT_TRUE(RectEqual(HUD_RECT(quad.x, quad.y, quad.width, quad.height), HUD_RECT(10, 5, 50, 45)));
    EXPECT_FLOAT_EQ(quad.u, 0.1f);
    EXPECT_FLOAT_EQ(quad.v, 0.1f);
    EXPECT_FLOAT_EQ(quad.uExtent, 0.5f);
    EXPECT_FLOAT_EQ(quad.vExtent, 0.9f);

    const HUDTexturedQuad source{0, 0, 0, 0, 0.5f, 0.5f, 0.25f, 0.25f, 0x11223344};
    HUDTexturedQuad out;
    EXPECT_EQ(CHUDDrawBatcher::ClipTexturedQuadTo(HUD_RECT(100, 100, 8, 8), HUD_RECT(104, 96, 100, 100), source, out), 1);
    EXPECT_EQ(out.x, 104);
    EXPECT_EQ(out.width, 4);
    EXPECT_FLOAT_EQ(out.u, 0.625f);
    EXPECT_FLOAT_EQ(out.uExtent, 0.125f);
    EXPECT_EQ(out.color, 0x11223344u);

    // A zero-sized clip rectangle leaves nothing to draw, and no NaN.
    HUDTexturedQuad cut = source;
    EXPECT_EQ(CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(0, 0, 8, 8), HUD_RECT(4, 4, 0, 0), cut), 0);
    EXPECT_EQ(cut.width, 0);
    EXPECT_EQ(cut.uExtent, 0.0f);
    HUDTexturedQuad flat = source;
    EXPECT_EQ(CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(0, 0, 0, 8), HUD_RECT(0, 0, 10, 10), flat), 0);
    EXPECT_EQ(flat.u, 0.5f);

    // Wholly inside: the texture rectangle stays exactly as given.
    HUDTexturedQuad inside{0, 0, 0, 0, 0.3f, 0.7f, 0.1f, 0.3f, 0};
    EXPECT_EQ(CHUDDrawBatcher::ClipTexturedQuad(HUD_RECT(5, 6, 3, 7), HUD_RECT(5, 6, 3, 7), inside), 1);
    EXPECT_TRUE(RectEqual(HUD_RECT(inside.x, inside.y, inside.width, inside.height), HUD_RECT(5, 6, 3, 7)));
    EXPECT_EQ(inside.u, 0.3f);
    EXPECT_EQ(inside.v, 0.7f);
    EXPECT_EQ(inside.uExtent, 0.1f);
    EXPECT_EQ(inside.vExtent, 0.3f);
}

// Pixels of a and b that differ, inside or outside the region.
int CountDiffering(const CHudImage& a, const CHudImage& b, const HUD_RECT& region, bool inside)
{
    int count = 0;
    for (uint32_t y = 0; y < a.m_Height; ++y)
        for (uint32_t x = 0; x < a.m_Width; ++x) {
            const bool in = int32_t(x) >= region.x && int32_t(x) < region.x + region.width && int32_t(y) >= region.y &&
                            int32_t(y) < region.y + region.height;
            if (in == inside && a.At(x, y) != b.At(x, y))
                ++count;
        }
    return count;
}

// A panel of a full-screen dialog holding an outlined label and a framed
// button: the panel's rectangle clips both, as a window clips its controls.
TEST(HUDDrawBatcherClip, ControlsCutByTheirParentPaintTheUncutPictureInsideTheClip)
{
    CHudTestBed bed;
    auto* screen = new CHUDScreen(1, "ScreenTest");
    GetWindowManager()->AddScreen(screen);
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    screen->AddWindow(dialog);
    auto build = [&](int32_t id, const HUD_RECT& rect) {
        auto* panel = new CHUDContainer(dialog, id, rect);
        auto* label = new CHUDLabel(panel, 1, HUD_RECT(4, 4, 120, 20));
        label->SetFontStyle(GetHUDRes()->GetFontStyle(10002));
        label->SetCaption(u"HHHH");
        auto* button = new CHUDButton(panel, 2, HUD_RECT(4, 30, 60, 30));
        button->SetSplitStyle(GetHUDRes()->GetSplitStyle(1000));
        return panel;
    };
    CHUDContainer* panel = build(7, HUD_RECT(100, 100, 200, 100));
    const CHudImage whole = bed.Rasterise(bed.Frame());
    panel->Show(false);
    const CHudImage empty = bed.Rasterise(bed.Frame());
    panel->Show(true);
    const HUD_RECT panelRect(100, 100, 200, 100);
    ASSERT_GT(CountDiffering(whole, empty, panelRect, true), 0) << "the label and the button show";

    // Cut through the second glyph and across the button, both drawn whole
    // a frame before.
    const HUD_RECT cut(100, 100, 18, 45);
    panel->SetSize(cut.GetSize());
    const CHudImage clipped = bed.Rasterise(bed.Frame());
    EXPECT_GT(CountDiffering(whole, empty, cut, false), 0) << "something lies beyond the cut";
    EXPECT_EQ(CountDiffering(clipped, whole, cut, true), 0) << "inside the cut, as drawn whole";
    EXPECT_EQ(CountDiffering(clipped, empty, cut, false), 0) << "beyond the cut, nothing";

    // Moved, the cut controls paint as ones made there.
    panel->SetPos(HUD_POSITION(300, 250));
    const CHudImage moved = bed.Rasterise(bed.Frame());
    panel->Show(false);
    build(8, HUD_RECT(300, 250, 18, 45));
    const CHudImage made = bed.Rasterise(bed.Frame());
    EXPECT_EQ(CountDiffering(moved, made, HUD_RECT(), false), 0);

    // The dialog's frame takes a new alpha at the next draw, and gives it back.
    dialog->SetAlpha(0x40);
    EXPECT_GT(CountDiffering(bed.Rasterise(bed.Frame()), made, HUD_RECT(), false), 0);
    dialog->SetAlpha(0xFF);
    EXPECT_EQ(CountDiffering(bed.Rasterise(bed.Frame()), made, HUD_RECT(), false), 0);
}

// A sprite of three frames, each a texture of its own file.
class HUDSpriteTest : public ::testing::Test {
protected:
    HUDSpriteTest()
    {
        for (int i = 0; i < 3; ++i)
            m_Bed.WriteImage("fx/f" + std::to_string(i) + ".png", 6 + i, 4, std::vector<uint32_t>(32, 0xFFFFFFFF));
        m_Bed.WriteFile("fx/three.spr", "3000\nfx\\f0.png\nfx\\f1.png\nfx\\f2.png\n");
        m_pSprite = GetHUDSystem()->AllocSprite();
        m_pSprite->SetFile("fx\\three.spr");
    }
    ~HUDSpriteTest() override { GetHUDSystem()->FreeSprite(m_pSprite); }

    // The frame drawn now, or -1 when the sprite drew nothing.
    int DrawnFrame(const HUD_RECT& clip = HUD_RECT(0, 0, 800, 600))
    {
        m_Bed.Engine().ClearRecordedDraws();
        m_pSprite->Draw(HUD_POSITION(10, 20), clip);
        GetDrawBatcher()->Flush();
        const std::vector<CRecordedDraw> draws = m_Bed.Engine().GetRecordedDraws();
        if (draws.empty())
            return -1;
        m_LastQuad = draws[0].m_Quads[0];
        CTextureSnapshot snapshot;
        m_Bed.Engine().GetTexture(draws[0].m_hTexture, &snapshot);
        return snapshot.m_FileName.empty() ? -2 : snapshot.m_FileName[snapshot.m_FileName.size() - 5] - '0';
    }

    CHudTestBed m_Bed;
    CHUDSprite* m_pSprite = nullptr;
    LT_POLYGT4 m_LastQuad{};
};

TEST_F(HUDSpriteTest, FramesFollowTheClock)
{
    m_pSprite->SetPlayTime(1.5f);
    struct Step {
        uint32_t atMs;
        int frame;
    };
    const Step looping[] = {{0, 0}, {400, 0}, {600, 1}, {1200, 2}, {1600, 0}, {2600, 2}};
    uint32_t now = 0;
    for (const Step& step : looping) {
        m_Bed.AdvanceClock(step.atMs - now);
        now = step.atMs;
        EXPECT_EQ(DrawnFrame(), step.frame) << "looping at " << step.atMs;
    }
    m_pSprite->SetLoop(false); // restarts
    // At exactly the play time the frame index wraps to 0; after it nothing.
    const Step once[] = {{0, 0}, {1200, 2}, {1500, 0}, {1501, -1}};
    now = 0;
    for (const Step& step : once) {
        m_Bed.AdvanceClock(step.atMs - now);
        now = step.atMs;
        EXPECT_EQ(DrawnFrame(), step.frame) << "once at " << step.atMs;
    }
}

TEST_F(HUDSpriteTest, LoadingSizesAndPlayTime)
{
    EXPECT_FALSE(m_pSprite->IsLoaded());
    EXPECT_TRUE(SizeEqual(m_pSprite->GetSize(), HUD_SIZE(6, 4))) << "the first frame's size";
    EXPECT_TRUE(m_pSprite->IsLoaded());
    EXPECT_FLOAT_EQ(m_pSprite->GetPlayTime(), float(3.0 / (3000.0 / 3.0))) << "the animation's play length";
    EXPECT_EQ(DrawnFrame(), 0);
    EXPECT_EQ(m_LastQuad.verts[2].x, 16.0f);
    EXPECT_EQ(m_LastQuad.verts[2].y, 24.0f);
    EXPECT_EQ(m_LastQuad.verts[0].rgba, 0xFFFFFFFFu);

    CHUDSprite* broken = GetHUDSystem()->AllocSprite();
    broken->SetFile("fx\\none.spr");
    broken->Draw(HUD_POSITION(0, 0), HUD_RECT(0, 0, 10, 10));
    EXPECT_FALSE(broken->IsLoaded()) << "the next draw tries again";
    GetHUDSystem()->FreeSprite(broken);
}

// A sprite whose file is missing draws nothing and stays unloaded; a file
// that turns up later shows at the next draw, and the next size is its
// size. A window's own sprite is drawn with the window, so a frame shows it.
TEST_F(HUDSpriteTest, AFailedFileIsTriedAgainAtTheNextDrawAndCall)
{
    CHUDSprite* late = GetHUDSystem()->AllocSprite();
    late->SetFile("fx\\late.spr");
    auto drawn = [&] {
        m_Bed.Engine().ClearRecordedDraws();
        late->Draw(HUD_POSITION(0, 0), HUD_RECT(0, 0, 100, 100));
        GetDrawBatcher()->Flush();
        return !m_Bed.Engine().GetRecordedDraws().empty();
    };
    EXPECT_FALSE(drawn());
    EXPECT_FALSE(late->IsLoaded());
    m_Bed.WriteFile("fx/late.spr", "3000\nfx\\f0.png\n");
    EXPECT_TRUE(drawn()) << "the next draw tried again";
    EXPECT_TRUE(late->IsLoaded());

    CHUDSprite* other = GetHUDSystem()->AllocSprite();
    other->SetFile("fx\\later.spr");
    EXPECT_TRUE(SizeEqual(other->GetSize(), HUD_SIZE(0, 0)));
    m_Bed.WriteFile("fx/later.spr", "3000\nfx\\f1.png\n");
    EXPECT_TRUE(SizeEqual(other->GetSize(), HUD_SIZE(7, 4))) << "the next call tried again";
    GetHUDSystem()->FreeSprite(other);
    GetHUDSystem()->FreeSprite(late);

    // Through a frame: a button whose sprite file comes later.
    CHUDScreen* screen = new CHUDScreen(1, "Sprites");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    auto* dialog = new CHUDDialog(nullptr, 5, HUD_RECT(0, 0, 200, 200));
    screen->AddWindow(dialog);
    dialog->Show(true);
    auto* button = new CHUDButton(dialog, 7, HUD_RECT(20, 20, 60, 24));
    ASSERT_EQ(button->SetSprite("fx\\latest.spr"), 1);
    button->ShowSprite(true);
    const auto texturesDrawn = [&] {
        size_t quads = 0;
        for (const CRecordedDraw& draw : m_Bed.Frame().m_Draws)
            quads += draw.m_Kind == EDrawKind::TexturedQuads ? draw.m_Quads.size() : 0;
        return quads;
    };
    const size_t without = texturesDrawn();
    EXPECT_EQ(texturesDrawn(), without);
    m_Bed.WriteFile("fx/latest.spr", "3000\nfx\\f2.png\n");
    EXPECT_EQ(texturesDrawn(), without + 1) << "the next frame drew it";
}

TEST_F(HUDSpriteTest, ShowLoopLimitAndClip)
{
    m_pSprite->SetPlayTime(1.5f);
    m_pSprite->SetLoopLimit(2);
    EXPECT_EQ(DrawnFrame(), 0);
    m_Bed.AdvanceClock(600);
    m_pSprite->Show(true); // already visible: no restart
    EXPECT_EQ(DrawnFrame(), 1);
    m_Bed.AdvanceClock(2401);
    EXPECT_EQ(DrawnFrame(), -1) << "two plays are over";
    m_pSprite->Show(false);
    EXPECT_EQ(DrawnFrame(), -1);
    m_pSprite->Show(true); // a change: restart
    EXPECT_EQ(DrawnFrame(), 0);

    EXPECT_EQ(DrawnFrame(HUD_RECT(12, 0, 100, 100)), 0);
    EXPECT_EQ(m_LastQuad.verts[0].x, 12.0f) << "cut to the clip rectangle";
    m_pSprite->m_bClip = false;
    EXPECT_EQ(DrawnFrame(HUD_RECT(12, 0, 100, 100)), 0);
    EXPECT_EQ(m_LastQuad.verts[0].x, 10.0f);
}

} // namespace
