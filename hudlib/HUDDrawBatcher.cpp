#include "HUDDrawBatcher.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "HUDAtUnload.h"
#include "HUDGlyphRun.h"
#include "HUDSystem.h"
#include "kyvwin.h"

namespace {

enum Layer { kBase, kOverlay, kText, kSprite };

constexpr int32_t kBaseTexturedBatches = 16;
constexpr int32_t kTextBatches = 10;
constexpr int32_t kSpriteBatches = 20;

std::mutex g_BatcherMake;
// Numbers the draw passes of every batcher, from 1.
std::atomic<uint64_t> g_DrawPasses{0};

int64_t ClampTo(int64_t value, int64_t low, int64_t high)
{
    if (value > high)
        value = high;
    return value < low ? low : value;
}

int DrawRecords(const HUDFlatQuad* records, const float* depths, int32_t count)
{
    return GetHUDSystem()->DrawRects(records, depths, count);
}
int DrawRecords(const HUDTexturedQuad* records, const float* depths, int32_t count)
{
    return GetHUDSystem()->DrawTexturedRects(records, depths, count);
}
int DrawRecords(const HUDTriangle* records, const float* depths, int32_t count)
{
    return GetHUDSystem()->DrawTriangles(records, depths, count);
}

} // namespace

std::atomic<CHUDDrawBatcher*> g_pHUDDrawBatcher{nullptr};

CHUDDrawBatcher::CHUDDrawBatcher()
{
    m_Pass = g_DrawPasses.fetch_add(1, std::memory_order_relaxed) + 1;
    m_BaseTextured.reserve(kBaseTexturedBatches);
    for (int32_t i = 0; i < kBaseTexturedBatches; ++i)
        m_BaseTextured.emplace_back(1024);
    m_Text.reserve(kTextBatches);
    for (int32_t i = 0; i < kTextBatches; ++i)
        m_Text.emplace_back(8192);
    m_Sprites.reserve(kSpriteBatches);
    for (int32_t i = 0; i < kSpriteBatches; ++i)
        m_Sprites.emplace_back(128);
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
    batch.count = 0;
}

template <typename Record>
Record* CHUDDrawBatcher::Reserve(HUDDrawBatch<Record>& batch, int32_t count)
{
    if (count <= 0 || count > batch.capacity)
        return nullptr;
    if (batch.count + count > batch.capacity)
        Draw(batch);
    Record* room = batch.records.get() + batch.count;
    std::fill_n(batch.depths.get() + batch.count, count, m_Depth);
    batch.count += count;
    return room;
}

template <typename Record>
void CHUDDrawBatcher::Append(HUDDrawBatch<Record>& batch, const Record* records, int32_t count)
{
    if (!records)
        return;
    if (Record* room = Reserve(batch, count))
        std::memcpy(static_cast<void*>(room), records, sizeof(Record) * size_t(count));
}

template <typename Record>
HUDDrawBatch<Record>& CHUDDrawBatcher::Choose(std::vector<HUDDrawBatch<Record>>& group, int)
{
    for (auto& batch : group)
        if (batch.texture == m_hTexture)
            return batch;
    for (auto& batch : group) {
        if (batch.count == 0) {
            batch.texture = m_hTexture;
            return batch;
        }
    }
    HUDDrawBatch<Record>* fullest = &group.front();
    for (auto& batch : group)
        if (batch.count > fullest->count)
            fullest = &batch;
    Draw(*fullest);
    fullest->texture = m_hTexture;
    return *fullest;
}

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
    Append(Choose(m_BaseTextured, kBase), quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTextQuads(const HUDTexturedQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kText;
    Append(Choose(m_Text, kText), quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTextQuadsMoved(const HUDTexturedQuad* quads, int32_t count, int32_t dx, int32_t dy)
{
    CloseOpenText();
    m_DrawingLayer = kText;
    QuadBatch& batch = Choose(m_Text, kText);
    if (quads) {
        if (HUDTexturedQuad* room = Reserve(batch, count))
            CopyMoved(room, quads, count, dx, dy);
    }
    StepDepth();
}

HUDTexturedQuad* CHUDDrawBatcher::OpenTextAdd(CHUDGlyphQuads* owner)
{
    CloseOpenText();
    m_DrawingLayer = kText;
    QuadBatch& batch = Choose(m_Text, kText);
    m_pOpenTextOwner = owner;
    m_pOpenText = &batch;
    // With room for a whole add the quads go in place: AddTextQuads would
    // put them there and draw nothing first.
    m_bOpenTextInBatch = batch.count + kMostOpenText <= batch.capacity;
    return m_bOpenTextInBatch ? batch.records.get() + batch.count : m_OpenTextSpare;
}

void CHUDDrawBatcher::CloseTextAdd(int32_t count)
{
    QuadBatch* batch = m_pOpenText;
    m_pOpenTextOwner = nullptr;
    m_pOpenText = nullptr;
    if (!batch)
        return;
    m_DrawingLayer = kText;
    if (count > 0 && count <= kMostOpenText) {
        if (m_bOpenTextInBatch)
            Reserve(*batch, count); // the quads are in place already
        else
            Append(*batch, m_OpenTextSpare, count);
    }
    StepDepth();
}

void CHUDDrawBatcher::CloseOpenTextOf(CHUDGlyphQuads* owner)
{
    owner->Flush();
}

void CHUDDrawBatcher::AddSpriteQuads(const HUDTexturedQuad* quads, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kSprite;
    Append(Choose(m_Sprites, kSprite), quads, count);
    StepDepth();
}

void CHUDDrawBatcher::AddTriangles(const HUDTriangle* triangles, int32_t count)
{
    CloseOpenText();
    m_DrawingLayer = kBase;
    // One triangle batch: it is bound to the texture of each add.
    if (m_BaseTriangles.texture != m_hTexture) {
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
    m_DrawingLayer = kBase;
    auto drawAndUnbind = [this](auto& batch) {
        Draw(batch);
        batch.texture = nullptr;
    };
    switch (layer) {
    case kBase:
        drawAndUnbind(m_BaseFlat);
        for (QuadBatch& batch : m_BaseTextured)
            drawAndUnbind(batch);
        drawAndUnbind(m_BaseTriangles);
        break;
    case kOverlay:
        drawAndUnbind(m_Overlay);
        break;
    case kText:
        for (QuadBatch& batch : m_Text)
            drawAndUnbind(batch);
        break;
    default:
        for (QuadBatch& batch : m_Sprites)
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
    CloseOpenText();
    for (int layer = kBase; layer <= kSprite; ++layer)
        FlushLayer(layer);
    m_hTexture = nullptr;
    m_Pass = g_DrawPasses.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CHUDDrawBatcher::GetPassClock()
{
    if (m_ClockPass != m_Pass) {
        m_PassClock = timeGetTime();
        m_ClockPass = m_Pass;
    }
    return m_PassClock;
}

std::vector<CHUDDrawBatcher::QuadBatch>* CHUDDrawBatcher::TexturedGroup(int layer)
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
    auto* group = const_cast<CHUDDrawBatcher*>(this)->TexturedGroup(layer);
    return group && index >= 0 && size_t(index) < group->size() ? (*group)[size_t(index)].count : 0;
}

HTEXTURE CHUDDrawBatcher::GetBatchTexture(int layer, int index) const
{
    auto* group = const_cast<CHUDDrawBatcher*>(this)->TexturedGroup(layer);
    return group && index >= 0 && size_t(index) < group->size() ? (*group)[size_t(index)].texture : nullptr;
}

int CHUDDrawBatcher::IntersectRect(const HUD_RECT& a, const HUD_RECT& b, HUD_RECT& out)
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

int CHUDDrawBatcher::IntersectClip(HUD_RECT& a, const HUD_RECT& b)
{
    HUD_RECT out;
    const int result = IntersectRect(a, b, out);
    a = out;
    return result;
}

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
    if (CHUDDrawBatcher* batcher = g_pHUDDrawBatcher.load())
        return batcher;
    auto* batcher = new CHUDDrawBatcher;
    g_pHUDDrawBatcher.store(batcher);
    static const CHUDAtUnload teardown(DestroyDrawBatcher);
    return batcher;
}

void DestroyDrawBatcher()
{
    std::lock_guard<std::mutex> guard(g_BatcherMake);
    delete g_pHUDDrawBatcher.exchange(nullptr);
}
