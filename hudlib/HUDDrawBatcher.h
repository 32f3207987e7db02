// CHUDDrawBatcher: every drawing of the toolkit goes through it. Controls
// hand it flat quads, textured quads and triangles, which it keeps in
// batches per texture and per layer and draws later through CHUDSystem in
// few engine calls. Every record carries a depth, lowered a little after
// each add, so later drawing lies in front of earlier drawing although
// batches are drawn grouped by texture. It also offers the clipping every
// control uses.
//
// Only the thread that draws (under the client's render lock) uses it; it
// has no lock of its own. Adding never allocates.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "HUDDrawRecords.h"
#include "HUDGeometry.h"
#include "iltdrawprim.h"
#include "ilttexinterface.h"

class CHUDGlyphQuads;

// One batch: its records and their depths, and the texture it is bound to.
template <typename Record>
struct HUDDrawBatch {
    std::unique_ptr<Record[]> records;
    std::unique_ptr<float[]> depths;
    int32_t capacity = 0;
    int32_t count = 0;
    HTEXTURE texture = nullptr;

    explicit HUDDrawBatch(int32_t size) : records(new Record[size]), depths(new float[size]), capacity(size) {}
};

// A batch of textured quads, kept as the engine draws them: each quad is
// made into its entry (corners at its depth, WriteQuadEntry) as it is added,
// and a draw hands the entries over as they are.
struct HUDQuadBatch {
    std::unique_ptr<LT_POLYGT4[]> entries;
    int32_t capacity = 0;
    int32_t count = 0;
    HTEXTURE texture = nullptr;

    explicit HUDQuadBatch(int32_t size) : entries(new LT_POLYGT4[size]), capacity(size) {}
};

class CHUDDrawBatcher {
public:
    static constexpr float kDepthStep = 0.00001f;

    CHUDDrawBatcher();
    ~CHUDDrawBatcher();
    CHUDDrawBatcher(const CHUDDrawBatcher&) = delete;
    CHUDDrawBatcher& operator=(const CHUDDrawBatcher&) = delete;

    // --- depth --------------------------------------------------------------
    void SetDepth(float depth) { m_Depth = depth; }
    float GetDepth() const { return m_Depth; }
    void FreezeDepth() { m_bDepthFrozen = true; }
    void UnfreezeDepth() { m_bDepthFrozen = false; }
    // Lowers the depth by one step unless frozen; every add does it once.
    void StepDepth();

    // --- adding -------------------------------------------------------------
    void SetTexture(HTEXTURE texture) { m_hTexture = texture; }
    HTEXTURE GetTexture() const { return m_hTexture; }
    void AddQuads(const HUDFlatQuad* quads, int32_t count);
    void AddOverlayQuads(const HUDFlatQuad* quads, int32_t count);
    void AddTexturedQuads(const HUDTexturedQuad* quads, int32_t count);
    void AddTextQuads(const HUDTexturedQuad* quads, int32_t count);
    // As AddTextQuads with a copy of the quads moved by (dx, dy): a text
    // drawing kept quads at another place hands them over in one copy.
    void AddTextQuadsMoved(const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy);
    void AddSpriteQuads(const HUDTexturedQuad* quads, int32_t count);
    void AddTriangles(const HUDTriangle* triangles, int32_t count);
    // Writes count quads moved by (dx, dy) to out.
    static void CopyMoved(HUDTexturedQuad* out, const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy)
    {
        // Moved on the way: each record is written once, not written and
        // read back.
        for (int32_t i = 0; i < count; ++i) {
            HUDTexturedQuad moved = quads[i];
            moved.x += dx;
            moved.y += dy;
            out[i] = moved;
        }
    }

    // --- text quads put one by one --------------------------------------------
    // A text's glyph quads (CHUDGlyphQuads, the owner) are written into room
    // the batcher keeps for them, for the text batch of the current texture:
    // OpenTextAdd gives room for up to kMostOpenText quads, and
    // CloseTextAdd(count) ends the add as AddTextQuads of the count quads
    // written there would have. An add or a flush while one is open has its
    // owner close it first, so that what the owner put lies under what comes
    // after.
    static constexpr int32_t kMostOpenText = 64;
    HUDTexturedQuad* OpenTextAdd(CHUDGlyphQuads* owner);
    void CloseTextAdd(int32_t count);

    // Draws every layer in order (base, overlay, text, sprite) and unbinds
    // every batch; the depth stays. It ends the draw pass.
    void Flush();

    // --- draw passes --------------------------------------------------------
    // A draw pass is what is added between two flushes (a frame draws a
    // pass or two). Its number changes at every flush and is never used
    // again, not even by another batcher: what holds for a whole pass can be
    // read at its first use and kept under that number.
    uint64_t GetPass() const { return m_Pass; }
    // The clock (timeGetTime) as read at the first ask of this pass: the
    // time of every draw in the pass.
    uint32_t GetPassClock();

    // --- clipping (rectangles are {x, y, width, height}) --------------------
    // a cut to b: 1 when the result is at least 1 x 1. Rectangles that do
    // not overlap give an empty rectangle on b's edge and 0. Every control
    // clips with them on every draw: they are made here, without a call.
    static int IntersectRect(const HUD_RECT& a, const HUD_RECT& b, HUD_RECT& out)
    {
        const int64_t bLeft = b.x, bRight = int64_t(b.x) + b.width;
        const int64_t bTop = b.y, bBottom = int64_t(b.y) + b.height;
        const int64_t left = ClampTo(a.x, bLeft, bRight);
        const int64_t right = ClampTo(int64_t(a.x) + a.width, bLeft, bRight);
        const int64_t top = ClampTo(a.y, bTop, bBottom);
        const int64_t bottom = ClampTo(int64_t(a.y) + a.height, bTop, bBottom);
        out = HUD_RECT(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
        return out.width >= 1 && out.height >= 1 ? 1 : 0;
    }
    static int IntersectClip(HUD_RECT& a, const HUD_RECT& b)
    {
        HUD_RECT out;
        const int result = IntersectRect(a, b, out);
        a = out;
        return result;
    }
    // Whether rect, at least 1 x 1, lies wholly inside clip.
    static bool IsInside(const HUD_RECT& rect, const HUD_RECT& clip)
    {
        return rect.width >= 1 && rect.height >= 1 && rect.x >= clip.x && rect.y >= clip.y &&
               int64_t(rect.x) + rect.width <= int64_t(clip.x) + clip.width &&
               int64_t(rect.y) + rect.height <= int64_t(clip.y) + clip.height;
    }
    // The quad, meant to cover rect, cut to clip with its texture
    // coordinates following; 1 when the result is at least 1 x 1. A quad
    // wholly inside the clip keeps its texture rectangle as it is.
    static int ClipTexturedQuad(const HUD_RECT& rect, const HUD_RECT& clip, HUDTexturedQuad& quad)
    {
        if (!IsInside(rect, clip))
            return CutTexturedQuad(rect, clip, quad);
        quad.x = rect.x;
        quad.y = rect.y;
        quad.width = rect.width;
        quad.height = rect.height;
        return 1;
    }
    static int ClipTexturedQuadTo(const HUD_RECT& rect, const HUD_RECT& clip, const HUDTexturedQuad& source,
                                  HUDTexturedQuad& out)
    {
        out = source;
        return ClipTexturedQuad(rect, clip, out);
    }

    // The batches' counts and bindings, for tests: layer 0 base textured
    // (16), 1 text (10), 2 sprite (20).
    int32_t GetBatchCount(int layer, int index) const;
    HTEXTURE GetBatchTexture(int layer, int index) const;

private:
    static int64_t ClampTo(int64_t value, int64_t low, int64_t high)
    {
        if (value > high)
            value = high;
        return value < low ? low : value;
    }
    // ClipTexturedQuad for a quad that crosses the clip's edge.
    static int CutTexturedQuad(const HUD_RECT& rect, const HUD_RECT& clip, HUDTexturedQuad& quad);

    using QuadBatch = HUDQuadBatch;
    using FlatBatch = HUDDrawBatch<HUDFlatQuad>;
    using TriangleBatch = HUDDrawBatch<HUDTriangle>;
    // A group of textured batches and the batch it last chose (see Choose).
    struct QuadGroup {
        std::vector<QuadBatch> batches;
        QuadBatch* pChosen = nullptr;
    };

    // Room for count records at the end of the batch (drawn first when
    // full), with their depths set; null when count is not a valid add.
    template <typename Record>
    Record* Reserve(HUDDrawBatch<Record>& batch, int32_t count);
    // Room for count entries at the end of the batch (drawn first when
    // full); null when count is not a valid add.
    LT_POLYGT4* Reserve(QuadBatch& batch, int32_t count);
    template <typename Record>
    void Append(HUDDrawBatch<Record>& batch, const Record* records, int32_t count);
    // The quads moved by (dx, dy) made into entries at the current depth.
    void Append(QuadBatch& batch, const HUDTexturedQuad* quads, int32_t count, int32_t dx = 0, int32_t dy = 0);
    QuadBatch& Choose(QuadGroup& group);
    template <typename Record>
    void Draw(HUDDrawBatch<Record>& batch);
    void Draw(QuadBatch& batch);
    // Flushes every layer below the given one (layer order 0 base,
    // 1 overlay, 2 text, 3 sprite) completely.
    void FlushBelow(int layer);
    void CloseOpenText()
    {
        if (m_pOpenTextOwner)
            CloseOpenTextOf(m_pOpenTextOwner);
    }
    static void CloseOpenTextOf(CHUDGlyphQuads* owner);
    void FlushLayer(int layer);
    const QuadGroup* TexturedGroup(int layer) const;

    FlatBatch m_BaseFlat{1024};
    QuadGroup m_BaseTextured;
    TriangleBatch m_BaseTriangles{128};
    FlatBatch m_Overlay{1024};
    QuadGroup m_Text;
    QuadGroup m_Sprites;

    HTEXTURE m_hTexture = nullptr;
    float m_Depth = 1.0f;
    bool m_bDepthFrozen = false;
    // The layer whose batch is being drawn (lower layers are flushed first).
    int m_DrawingLayer = 0;
    uint64_t m_Pass = 0;
    // The pass whose clock m_PassClock is (0: none read yet).
    uint64_t m_ClockPass = 0;
    uint32_t m_PassClock = 0;
    // The open text add: its owner, its batch, and the room its quads are
    // written to (made into the batch's entries at its close).
    CHUDGlyphQuads* m_pOpenTextOwner = nullptr;
    QuadBatch* m_pOpenText = nullptr;
    HUDTexturedQuad m_OpenTextRoom[kMostOpenText];
};

// The batcher once made, else null; only GetDrawBatcher reads it.
extern std::atomic<CHUDDrawBatcher*> g_pHUDDrawBatcher;
// Makes the batcher when none is made yet; the batcher.
CHUDDrawBatcher* MakeDrawBatcher();

// Built on first use; destroyed at module exit or by DestroyDrawBatcher.
// Every text, image and frame asks for it at each draw: the made batcher is
// read here, without a call.
inline CHUDDrawBatcher* GetDrawBatcher()
{
    if (CHUDDrawBatcher* batcher = g_pHUDDrawBatcher.load(std::memory_order_acquire))
        return batcher;
    return MakeDrawBatcher();
}
void DestroyDrawBatcher();
