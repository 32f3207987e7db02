// The client's effect objects: particle systems and water grids, kept on
// the object itself; nothing is drawn, tests read them back.
#include <algorithm>
#include <cstring>

#include "EngineCore.h"

namespace {

// The largest grid side the engine sets up.
constexpr uint32_t kMaxGridSide = 1024;

// Resolves the handle to the particle system its object owns. Null means the handle does not
// resolve, or there is no system and 'create' is false. Writers pass true, so AddParticle works
// before any ConfigureEffectObject; readers pass false, so that asking does not give an object an
// empty system.
LTObjectHandle::ParticleSystem* Particles(CKyvEngine::Impl* engine, HOBJECT system, bool create)
{
    LTObjectHandle* target = engine->m_Objects.Resolve(system);
    if (!target)
        return nullptr;
    if (!target->m_pParticles && create)
        target->m_pParticles = std::make_unique<LTObjectHandle::ParticleSystem>();
    return target->m_pParticles.get();
}

// Unlike Particles, this does not create anything: an object without a grid gives null just as a
// bad handle does. So the grid calls below answer LT_INVALIDPARAMS until SetupPolyGrid has
// succeeded.
LTObjectHandle::PolyGrid* Grid(CKyvEngine::Impl* engine, HOBJECT grid)
{
    LTObjectHandle* target = engine->m_Objects.Resolve(grid);
    return target ? target->m_pGrid.get() : nullptr;
}

// Relinks the particles in list order.
void Relink(std::list<LTParticle>& particles)
{
    // Rebuilds the links from scratch: for A, B, C the loop sets A to B and B to C. An empty list
    // leaves 'previous' null and nothing is written.
    LTParticle* previous = nullptr;
    for (LTParticle& particle : particles) {
        if (previous)
            previous->m_pNext = &particle;
        previous = &particle;
    }
    // Needed when the tail was removed: the new last particle would otherwise still point at the
    // erased one.
    if (previous)
        previous->m_pNext = nullptr;
}

} // namespace

// Makes the system on first use. A later call replaces the settings but leaves the particles
// already in the list as they are, sizes included.
LTRESULT CEngineClient::ConfigureEffectObject(HOBJECT system, const char* texture, float gravity, uint32_t flags,
                                              float radius)
{
    LTObjectHandle::ParticleSystem* particles = Particles(m_pEngine, system, true);
    if (!particles)
        return LT_INVALIDPARAMS;
    // A null name is kept as empty text, since a std::string cannot be assigned from a null
    // pointer.
    particles->m_Texture = texture ? texture : "";
    particles->m_Gravity = gravity;
    particles->m_Flags = flags;
    particles->m_Radius = radius;
    return LT_OK;
}

LTParticle* CEngineClient::AddParticle(HOBJECT system, const LTVector& position, const LTVector& velocity,
                                       const LTVector& colour, float lifetime)
{
    LTObjectHandle::ParticleSystem* particles = Particles(m_pEngine, system, true);
    if (!particles)
        return nullptr;
    // The particles live in a std::list, so the address returned here stays good while others come
    // and go, until this particle is itself removed.
    LTParticle& particle = particles->m_Particles.emplace_back();
    particle.m_Pos = position;
    particle.m_Velocity = velocity;
    particle.m_Color = colour;
    particle.m_Lifetime = lifetime;
    particle.m_TotalLifetime = lifetime;
    // The size is copied from the radius now, so a radius configured later affects only particles
    // added after it.
    particle.m_Size = particles->m_Radius;
    Relink(particles->m_Particles);
    return &particle;
}

// Gives the head of the chain, which the caller follows through m_pNext to null. A bad handle, a
// missing system and an empty one all give null.
LTParticle* CEngineClient::GetParticles(HOBJECT system)
{
    LTObjectHandle::ParticleSystem* particles = Particles(m_pEngine, system, false);
    return particles && !particles->m_Particles.empty() ? &particles->m_Particles.front() : nullptr;
}

LTRESULT CEngineClient::RemoveParticle(HOBJECT system, LTParticle* particle)
{
    LTObjectHandle::ParticleSystem* particles = Particles(m_pEngine, system, false);
    if (!particles || !particle)
        return LT_INVALIDPARAMS;
    // Matches by address, not content. A pointer that is not in this system is only compared, not
    // read, and ends as LT_NOTFOUND.
    auto it = std::find_if(particles->m_Particles.begin(), particles->m_Particles.end(),
                           [particle](const LTParticle& p) { return &p == particle; });
    if (it == particles->m_Particles.end())
        return LT_NOTFOUND;
    particles->m_Particles.erase(it);
    // Must follow the erase: until then the particle before the gap still points at freed memory.
    Relink(particles->m_Particles);
    return LT_OK;
}

// Replaces any earlier grid as a whole, so its textures, pan and colours are gone and cell
// pointers from GetPolyGridData are no longer valid.
LTRESULT CEngineClient::SetupPolyGrid(HOBJECT grid, uint32_t width, uint32_t height, uint32_t flags,
                                      const bool* valid)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(grid);
    if (!target || width == 0 || height == 0 || width > kMaxGridSide || height > kMaxGridSide)
        return LT_INVALIDPARAMS;
    // Filled aside and attached last, so an allocation that throws leaves the object's old grid in
    // place.
    auto state = std::make_unique<LTObjectHandle::PolyGrid>();
    state->m_Width = width;
    state->m_Height = height;
    state->m_Flags = flags;
    state->m_Cells.assign(size_t(width) * height, 0);
    // Without a 'valid' array each cell counts as valid. With one, it must hold width * height
    // entries: a 4 by 3 grid reads 12.
    state->m_Valid.assign(size_t(width) * height, 1);
    if (valid)
        for (size_t i = 0; i < state->m_Valid.size(); ++i)
            state->m_Valid[i] = valid[i] ? 1 : 0;
    state->m_Colours.assign(256, 0);
    target->m_pGrid = std::move(state);
    return LT_OK;
}

// Hands out the grid's own cells, not a copy, so what the caller writes changes the grid. The
// pointer lasts until SetupPolyGrid replaces it.
LTRESULT CEngineClient::GetPolyGridData(HOBJECT grid, int8_t** cells, uint32_t* width, uint32_t* height)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state || !cells || !width || !height)
        return LT_INVALIDPARAMS;
    *cells = state->m_Cells.data();
    *width = state->m_Width;
    *height = state->m_Height;
    return LT_OK;
}

LTRESULT CEngineClient::SetPolyGridColorTable(HOBJECT grid, const uint32_t* colours)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state || !colours)
        return LT_INVALIDPARAMS;
    // Reads 256 entries whatever the grid's size, so the caller's table must be at least that
    // long.
    state->m_Colours.assign(colours, colours + 256);
    return LT_OK;
}

LTRESULT CEngineClient::SetPolyGridTexture(HOBJECT grid, const char* texture)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state)
        return LT_INVALIDPARAMS;
    state->m_Texture = texture ? texture : "";
    return LT_OK;
}

LTRESULT CEngineClient::SetPolyGridEnvMap(HOBJECT grid, const char* envMap)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state)
        return LT_INVALIDPARAMS;
    state->m_EnvMap = envMap ? envMap : "";
    return LT_OK;
}

LTRESULT CEngineClient::GetPolyGridPan(HOBJECT grid, float* values)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state || !values)
        return LT_INVALIDPARAMS;
    // The length comes from the grid's field, so the caller's buffer must have room for all of
    // m_Pan.
    std::memcpy(values, state->m_Pan, sizeof(state->m_Pan));
    return LT_OK;
}

LTRESULT CEngineClient::SetPolyGridPan(HOBJECT grid, const float* values)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state || !values)
        return LT_INVALIDPARAMS;
    std::memcpy(state->m_Pan, values, sizeof(state->m_Pan));
    return LT_OK;
}

LTRESULT CEngineClient::SetPolyGridWaterTexture(HOBJECT grid, HTEXTURE texture, float value)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state)
        return LT_INVALIDPARAMS;
    state->m_hWaterTexture = texture;
    state->m_WaterValue = value;
    return LT_OK;
}

LTRESULT CEngineClient::GetPolyGridWaterTexture(HOBJECT grid, HTEXTURE* texture, float* value)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state || !texture || !value)
        return LT_INVALIDPARAMS;
    *texture = state->m_hWaterTexture;
    *value = state->m_WaterValue;
    return LT_OK;
}

LTRESULT CEngineClient::SetPolyGridValue(HOBJECT grid, uint32_t value)
{
    LTObjectHandle::PolyGrid* state = Grid(m_pEngine, grid);
    if (!state)
        return LT_INVALIDPARAMS;
    state->m_Value = value;
    return LT_OK;
}

bool CKyvEngine::GetPolyGrid(HOBJECT grid, CPolyGridSnapshot* snapshot) const
{
    LTObjectHandle::PolyGrid* state = Grid(m_pImpl.get(), grid);
    if (!state || !snapshot)
        return false;
    *snapshot = *state;
    return true;
}

bool CKyvEngine::GetParticleSystem(HOBJECT system, CParticleSystemSnapshot* snapshot) const
{
    LTObjectHandle::ParticleSystem* particles = Particles(m_pImpl.get(), system, false);
    if (!particles || !snapshot)
        return false;
    snapshot->m_Texture = particles->m_Texture;
    snapshot->m_Gravity = particles->m_Gravity;
    snapshot->m_Flags = particles->m_Flags;
    snapshot->m_Radius = particles->m_Radius;
    snapshot->m_Particles.assign(particles->m_Particles.begin(), particles->m_Particles.end());
    // The copied links still point into the live list, whose particles may be removed later, so
    // they are cleared; readers go by the snapshot's own order.
    for (LTParticle& particle : snapshot->m_Particles)
        particle.m_pNext = nullptr;
    return true;
}

// --- World data, canvases and surfaces ---------------------------------------

LTRESULT CEngineClient::GetAttachments(HOBJECT object, HOBJECT* children, uint32_t capacity, uint32_t* count)
{
    if (!count || (!children && capacity) || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    *count = m_pEngine->m_ObjectSystem.ListAttached(object, children, capacity);
    return LT_OK;
}

LTRESULT CEngineClient::ReadWorldData(uint32_t id, uint32_t tag, const uint8_t** data, uint32_t* size)
{
    if (!data || !size)
        return LT_INVALIDPARAMS;
    *data = nullptr;
    *size = 0;
    // The outputs are already null and 0 here, so a miss leaves no stale values with the caller.
    auto found = m_pEngine->m_BlindData.find({id, tag});
    if (found == m_pEngine->m_BlindData.end())
        return LT_NOTFOUND;
    *data = found->second.data();
    *size = uint32_t(found->second.size());
    // Each successful read adds a hold, starting from 0 for a new key, and needs its own
    // ReleaseWorldData: two reads and one release leave 1.
    ++m_pEngine->m_WorldDataHeld[{id, tag}];
    return LT_OK;
}

LTRESULT CEngineClient::ReleaseWorldData(uint32_t id, uint32_t tag)
{
    auto held = m_pEngine->m_WorldDataHeld.find({id, tag});
    if (held == m_pEngine->m_WorldDataHeld.end() || held->second <= 0)
        return LT_NOTFOUND;
    // Only the count drops; the data stays stored. At 0 the entry remains, and a further release
    // answers LT_NOTFOUND.
    --held->second;
    return LT_OK;
}

LTRESULT CEngineClient::SetRenderCallback(HOBJECT object, const LTCanvasCallback& callback)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || target->m_Type != OT_CANVAS)
        return LT_INVALIDPARAMS;
    if (!target->m_pCanvas)
        target->m_pCanvas = std::make_unique<LTObjectHandle::Canvas>();
    target->m_pCanvas->m_Callback = callback;
    target->m_pCanvas->m_Texture = callback.m_pTexture ? callback.m_pTexture : "";
    // The struct copied above still holds the caller's texture pointer. It is turned to the
    // canvas's own text, so the caller's string need not outlive the call.
    target->m_pCanvas->m_Callback.m_pTexture = target->m_pCanvas->m_Texture.c_str();
    return LT_OK;
}

LTRESULT CEngineClient::QueryBoxSurfaces(const LTVector& min, const LTVector& max, uint32_t* surfaces,
                                         uint32_t capacity, uint32_t* count)
{
    if (!count || (!surfaces && capacity))
        return LT_INVALIDPARAMS;
    uint32_t found = 0;
    const auto& all = m_pEngine->m_Surfaces;
    for (uint32_t i = 0; i < all.size(); ++i) {
        const auto& s = all[i];
        // The tests are strict, so boxes that only touch count as overlapping: a query ending at x
        // = 10 finds a surface starting at 10.
        if (s.m_Max.x < min.x || s.m_Min.x > max.x || s.m_Max.y < min.y || s.m_Min.y > max.y ||
            s.m_Max.z < min.z || s.m_Min.z > max.z)
            continue;
        // Counting goes on past the capacity: 5 matches with room for 2 write two ids and report
        // 5. Capacity 0 with a null array just counts.
        if (found < capacity)
            surfaces[found] = i + 1;
        ++found;
    }
    *count = found;
    return LT_OK;
}

LTRESULT CEngineClient::GetSurfacePlane(uint32_t surface, LTSurfacePlanes* planes)
{
    const auto& all = m_pEngine->m_Surfaces;
    // Ids are the index plus one, so 0 is no surface; with 3 surfaces, ids 1 to 3 read indexes 0
    // to 2.
    if (!planes || surface == 0 || surface > all.size())
        return LT_INVALIDPARAMS;
    const auto& s = all[surface - 1];
    planes->m_Plane = s.m_Plane;
    // Points at the edges the engine stores; the caller does not own them.
    planes->m_pEdges = s.m_Edges.data();
    planes->m_nEdges = uint32_t(s.m_Edges.size());
    return LT_OK;
}

// Sums the holds over all keys, so it is 0 once each successful read has been released.
int32_t CKyvEngine::GetHeldWorldDataCount() const
{
    int32_t held = 0;
    for (const auto& [key, count] : m_pImpl->m_WorldDataHeld)
        held += count;
    return held;
}

uint32_t CKyvEngine::AddWorldSurface(const LTVector& min, const LTVector& max, const LTPlane& plane,
                                     std::vector<LTPlane> edges)
{
    m_pImpl->m_Surfaces.push_back({min, max, plane, std::move(edges)});
    // The size after the push is the new surface's id, 1 for the first, as QueryBoxSurfaces
    // reports and GetSurfacePlane expects.
    return uint32_t(m_pImpl->m_Surfaces.size());
}

// The texture pointer in the copy leads to the canvas's own text, so it holds only until the next
// SetRenderCallback on that object or the canvas's end.
bool CKyvEngine::GetCanvasCallback(HOBJECT object, LTCanvasCallback* callback) const
{
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    if (!target || !target->m_pCanvas || !callback)
        return false;
    *callback = target->m_pCanvas->m_Callback;
    return true;
}
