/*
 * Collects the toolkit's quads and triangles in fixed-size batches and hands them to CHUDSystem
 * when a batch is full, when its place is needed for another texture, or at Flush. Each add closes
 * an open text add, sets m_DrawingLayer, picks a batch, copies its records in at the current depth
 * and steps the depth. The layer must be set before a batch is picked or filled, because either
 * may draw, and a draw first flushes the layers below m_DrawingLayer. One shared batcher is made
 * on first use under a mutex.
 */
#include "HUDDrawBatcher.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "HUDAtUnload.h"
#include "HUDGlyphRun.h"
#include "HUDQuadEntry.h"
#include "HUDSystem.h"
#include "kyvwin.h"

namespace {

// The values are the drawing order: Flush and FlushBelow count through them, so reordering them
// changes what is drawn first.
enum Layer { kBase, kOverlay, kText, kSprite };

constexpr int32_t kBaseTexturedBatches = 16;
constexpr int32_t kTextBatches = 10;
constexpr int32_t kSpriteBatches = 20;

std::mutex g_BatcherMake;
// Numbers the draw passes of every batcher, from 1.
std::atomic<uint64_t> g_DrawPasses{0};

int DrawRecords(const HUDFlatQuad* records, const float* depths, int32_t count)
{
    return GetHUDSystem()->DrawRects(records, depths, count);
}
int DrawRecords(const HUDTriangle* records, const float* depths, int32_t count)
{
    return GetHUDSystem()->DrawTriangles(records, depths, count);
}

} // namespace

std::atomic<CHUDDrawBatcher*> g_pHUDDrawBatcher{nullptr};

CHUDDrawBatcher::CHUDDrawBatcher()
{
    // fetch_add gives the old value, so the first pass is number 1 and 0 stays free to mean
    // "none". Relaxed order is enough, since only the uniqueness of the number matters.
    m_Pass = g_DrawPasses.fetch_add(1, std::memory_order_relaxed) + 1;
    // The groups never grow after this, which keeps the batch pointers in pChosen and m_pOpenText
    // valid.
    auto make = [](QuadGroup& group, int32_t batches, int32_t capacity) {
        group.batches.reserve(size_t(batches));
        for (int32_t i = 0; i < batches; ++i)
            group.batches.emplace_back(capacity);
    };
    make(m_BaseTextured, kBaseTexturedBatches, 1024);
    make(m_Text, kTextBatches, 8192);
    make(m_Sprites, kSpriteBatches, 128);
}

CHUDDrawBatcher::~CHUDDrawBatcher() = default;

void CHUDDrawBatcher::StepDepth()
{
    if (!m_bDepthFrozen)
        m_Depth -= kDepthStep;
}

template <typename Record>
void CHUDDrawBatcher::Draw(HUDDrawBatch<Record>& batch)
{
    if (batch.count <= 0)
        return;
    // Nothing added earlier to a lower layer may end up drawn after this.
    FlushBelow(m_DrawingLayer);
    CHUDSystem* system = GetHUDSystem();
    system->SetBatchTexture(batch.texture);
    DrawRecords(batch.records.get(), batch.depths.get(), batch.count);
    // Only the count is reset. The batch stays bound to its texture, so the add that filled it can
    // go on in the same batch.
    batch.count = 0;
}

void CHUDDrawBatcher::Draw(QuadBatch& batch)
{
    if (batch.count <= 0)
        return;
    FlushBelow(m_DrawingLayer);
    CHUDSystem* system = GetHUDSystem();
    system->SetBatchTexture(batch.texture);
    system->DrawQuadEntries(batch.entries.get(), batch.count);
    batch.count = 0;
}

template <typename Record>
Record* CHUDDrawBatcher::Reserve(HUDDrawBatch<Record>& batch, int32_t count)
{
    // An add larger than a whole batch is dropped, not split: 129 sprite quads do not fit a batch
    // of 128, and none of them is drawn.
    if (count <= 0 || count > batch.capacity)
        return nullptr;
    // With 1000 of 1024 records in use, an add of 50 would need 1050, so the 1000 are drawn and
    // the new ones start at index 0. The records of one add thus always stay together.
    if (batch.count + count > batch.capacity)
        Draw(batch);
    Record* room = batch.records.get() + batch.count;
    std::fill_n(batch.depths.get() + batch.count, count, m_Depth);
    batch.count += count;
    return room;
}

LT_POLYGT4* CHUDDrawBatcher::Reserve(QuadBatch& batch, int32_t count)
{
    if (count <= 0 || count > batch.capacity)
        return nullptr;
    if (batch.count + count > batch.capacity)
        Draw(batch);
    LT_POLYGT4* room = batch.entries.get() + batch.count;
    batch.count += count;
    return room;
}

void CHUDDrawBatcher::Append(QuadBatch& batch, const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy)
{
    // Checked before Reserve, which already counts the room as used; entries left unwritten there
    // would be drawn.
    if (!quads)
        return;
    LT_POLYGT4* room = Reserve(batch, count);
    if (!room)
        return;
    const float depth = m_Depth;
    for (int32_t i = 0; i < count; ++i)
        WriteQuadEntry(quads[i], dx, dy, depth, room[i]);
}

template <typename Record>
void CHUDDrawBatcher::Append(HUDDrawBatch<Record>& batch, const Record* records, int32_t count)
{
    if (!records)
        return;
    if (Record* room = Reserve(batch, count))
        std::memcpy(static_cast<void*>(room), records, sizeof(Record) * size_t(count));
}

// Picks the batch for the current texture: one already bound to it, else an empty one, else the
// fullest, which is drawn to make room. With 16 base batches all holding quads, a 17th texture
// forces such a draw.
CHUDDrawBatcher::QuadBatch& CHUDDrawBatcher::Choose(QuadGroup& group)
{
    // A texture binds at most one batch of a group (a batch is bound only
    // when none is bound to its texture), so the batch chosen last, still
    // bound to the texture, is the first one bound to it. Unbound batches
    // share the null texture: it is looked up.
    if (group.pChosen && m_hTexture && group.pChosen->texture == m_hTexture)
        return *group.pChosen;
    QuadBatch* chosen = nullptr;
    for (QuadBatch& batch : group.batches) {
        if (batch.texture == m_hTexture) {
            chosen = &batch;
            break;
        }
    }
    if (!chosen) {
        // An empty batch may still be bound to another texture; with no records waiting, it can be
        // rebound freely.
        for (QuadBatch& batch : group.batches) {
            if (batch.count == 0) {
                chosen = &batch;
                break;
            }
        }
    }
    if (!chosen) {
        chosen = &group.batches.front();
        for (QuadBatch& batch : group.batches)
            if (batch.count > chosen->count)
                chosen = &batch;
        Draw(*chosen);
    }
    chosen->texture = m_hTexture;
    group.pChosen = chosen;
    return *chosen;
}

// The flat batches are never bound to a texture, so they are drawn with a null one whatever
// SetTexture was given.
void CHUDDrawBatcher::AddQuads(const HUDFlatQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kBase;
    Append(m_BaseFlat, quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddOverlayQuads(const HUDFlatQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kOverlay;
    Append(m_Overlay, quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTexturedQuads(const HUDTexturedQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kBase;
    Append(Choose(m_BaseTextured), quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTextQuads(const HUDTexturedQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kText;
    Append(Choose(m_Text), quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTextQuadsMoved(const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy)
{
    CloseOpenText();
    m_DrawingLayer = kText;
    Append(Choose(m_Text), quads, count, dx, dy);
    StepDepth();
}

// The batch is chosen now, from the texture current at opening, while the quads wait in
// m_OpenTextRoom. That room is shared by all owners, so an earlier text has to be closed before it
// is handed out again.
HUDTexturedQuad* CHUDDrawBatcher::OpenTextAdd(CHUDGlyphQuads* owner)
{
    CloseOpenText();
    m_DrawingLayer = kText;
    m_pOpenText = &Choose(m_Text);
    m_pOpenTextOwner = owner;
    return m_OpenTextRoom;
}

void CHUDDrawBatcher::CloseTextAdd(int32_t count)
{
    QuadBatch* batch = m_pOpenText;
    // Cleared before anything else, so that no later add or flush finds this text still open.
    m_pOpenTextOwner = nullptr;
    m_pOpenText = nullptr;
    if (!batch)
        return;
    m_DrawingLayer = kText;
    // The quads get the depth current at the close, not at the opening. A count outside 1 to 64
    // adds nothing but still steps the depth, as the other adds do.
    if (count > 0 && count <= kMostOpenText)
        Append(*batch, m_OpenTextRoom, count);
    StepDepth();
}

void CHUDDrawBatcher::CloseOpenTextOf(CHUDGlyphQuads* owner)
{
    // The close goes through the owner because CloseTextAdd needs the number of quads written,
    // which the batcher does not track.
    owner->Flush();
}

void CHUDDrawBatcher::AddSpriteQuads(const HUDTexturedQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kSprite;
    Append(Choose(m_Sprites), quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTriangles(const HUDTriangle* triangles, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kBase;
    // One triangle batch: it is bound to the texture of each add.
    if (m_BaseTriangles.texture != m_hTexture) {
        // The batch holds one texture for all its triangles, so those waiting must be drawn before
        // it is rebound.
        Draw(m_BaseTriangles);
        m_BaseTriangles.texture = m_hTexture;
    }
    Append(m_BaseTriangles, triangles, count);
    StepDepth();
}

void CHUDDrawBatcher::FlushLayer(int layer)
{
    // A layer's own batches are drawn alone; the layers below are already
    // empty when a layer is flushed in order.
    const int saved = m_DrawingLayer;
    // Draw flushes the layers below m_DrawingLayer before it zeroes its count. Left at kText,
    // drawing a base batch would flush the base layer again and recurse on that same batch without
    // end; at kBase there is nothing below to flush.
    m_DrawingLayer = kBase;
    auto drawAndUnbind = [this](auto& batch) {
        Draw(batch);
        // Unbinding also ends the shortcut in Choose, which trusts pChosen only while it is bound
        // to the wanted texture.
        batch.texture = nullptr;
    };
    switch (layer) {
    case kBase:
        drawAndUnbind(m_BaseFlat);
        for (QuadBatch& batch : m_BaseTextured.batches)
            drawAndUnbind(batch);
        drawAndUnbind(m_BaseTriangles);
        break;
    case kOverlay:
        drawAndUnbind(m_Overlay);
        break;
    case kText:
        for (QuadBatch& batch : m_Text.batches)
            drawAndUnbind(batch);
        break;
    default:
        for (QuadBatch& batch : m_Sprites.batches)
            drawAndUnbind(batch);
        break;
    }
    m_DrawingLayer = saved;
}

void CHUDDrawBatcher::FlushBelow(int layer)
{
    for (int below = kBase; below < layer; ++below)
        FlushLayer(below);
}

void CHUDDrawBatcher::Flush()
{
    // Must come first, so that the open text's quads reach their batch before the text layer is
    // drawn.
    CloseOpenText();
    for (int layer = kBase; layer <= kSprite; ++layer)
        FlushLayer(layer);
    // The current texture is forgotten too: a caller has to set it again before its next textured
    // add.
    m_hTexture = nullptr;
    m_Pass = g_DrawPasses.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CHUDDrawBatcher::GetPassClock()
{
    // m_ClockPass starts at 0, which no pass has as its number, so the first ask reads the clock.
    if (m_ClockPass != m_Pass) {
        m_PassClock = timeGetTime();
        m_ClockPass = m_Pass;
    }
    return m_PassClock;
}

// These numbers are not the Layer values: 1 means text here, but kOverlay there. The flat, overlay
// and triangle batches cannot be asked for.
const CHUDDrawBatcher::QuadGroup* CHUDDrawBatcher::TexturedGroup(int layer) const
{
    switch (layer) {
    case 0:
        return &m_BaseTextured;
    case 1:
        return &m_Text;
    case 2:
        return &m_Sprites;
    default:
        return nullptr;
    }
}

int32_t CHUDDrawBatcher::GetBatchCount(int layer, int index) const
{
    const QuadGroup* group = TexturedGroup(layer);
    return group && index >= 0 && size_t(index) < group->batches.size() ? group->batches[size_t(index)].count : 0;
}

HTEXTURE CHUDDrawBatcher::GetBatchTexture(int layer, int index) const
{
    const QuadGroup* group = TexturedGroup(layer);
    return group && index >= 0 && size_t(index) < group->batches.size() ? group->batches[size_t(index)].texture
                                                                          : nullptr;
}

// For a rect 100 wide at x 0 with uExtent 1, su is 0.01; a clip from x 25 to 75 gives u + 0.25 and
// uExtent 0.5. The quad is overwritten even when nothing is left of it, so callers must heed the
// result. The offsets are taken in 64 bits because distant coordinates could overflow 32.
int CHUDDrawBatcher::CutTexturedQuad(const HUD_RECT& rect, const HUD_RECT& clip, HUDTexturedQuad& quad)
{
    HUD_RECT cut;
    const int result = IntersectRect(rect, clip, cut);
    // A rectangle of no width or height has no texture scale; its quad keeps
    // nothing of the texture.
    const float su = rect.width != 0 ? quad.uExtent / float(rect.width) : 0.0f;
    const float sv = rect.height != 0 ? quad.vExtent / float(rect.height) : 0.0f;
    quad.u += su * float(int64_t(cut.x) - rect.x);
    quad.v += sv * float(int64_t(cut.y) - rect.y);
    quad.uExtent = su * float(cut.width);
    quad.vExtent = sv * float(cut.height);
    quad.x = cut.x;
    quad.y = cut.y;
    quad.width = cut.width;
    quad.height = cut.height;
    return result;
}

CHUDDrawBatcher* MakeDrawBatcher()
{
    std::lock_guard<std::mutex> guard(g_BatcherMake);
    // Looked at again under the lock, since another thread may have made the batcher after the
    // caller saw null.
    if (CHUDDrawBatcher* batcher = g_pHUDDrawBatcher.load())
        return batcher;
    auto* batcher = new CHUDDrawBatcher;
    // Published only once fully built, as GetDrawBatcher reads the pointer without the lock.
    g_pHUDDrawBatcher.store(batcher);
    static const CHUDAtUnload teardown(DestroyDrawBatcher);
    return batcher;
}

// Quads not yet flushed are discarded, and pointers obtained earlier become invalid. A second call
// deletes null, which does nothing, and a later GetDrawBatcher makes a new batcher.
void DestroyDrawBatcher()
{
    std::lock_guard<std::mutex> guard(g_BatcherMake);
    delete g_pHUDDrawBatcher.exchange(nullptr);
}
