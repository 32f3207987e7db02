// The client interface: messages to the server side, console commands, the
// start-up calls, the render calls (recorded), client objects and the
// segment test.
#include "EngineClient.h"

#include <sys/stat.h>

#include <cstdlib>

#include "kyvwin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "EngineCore.h"
#include "EngineFigure.h"
#include "ltserverobj.h"

namespace {

float Distance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Where along from -> to (0 to 1) the segment enters the sphere; negative
// when it misses. A start inside the sphere hits at 0.
float SegmentSphere(const LTVector& from, const LTVector& to, const LTVector& centre, float radius)
{
    // The segment is the point from + t * d. Putting that into the sphere's equation gives a*t² +
    // b*t + c = 0, where d is the segment and f runs from the centre to the start.
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float fx = from.x - centre.x, fy = from.y - centre.y, fz = from.z - centre.z;
    const float a = dx * dx + dy * dy + dz * dz;
    const float c = fx * fx + fy * fy + fz * fz - radius * radius;
    // c is the squared distance from start to centre less the squared radius, so zero or below
    // means the start is on or in the sphere. This test must come first: it also answers a
    // zero-length segment that lies inside.
    if (c <= 0.0f)
        return 0.0f;
    // A segment of no length that starts outside cannot reach the sphere, and going on would
    // divide by zero below.
    if (a <= 0.0f)
        return -1.0f;
    const float b = 2.0f * (fx * dx + fy * dy + fz * dz);
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return -1.0f;
    // The smaller root is the entry point. From x = 0 to x = 10 with a sphere of radius 1 at x =
    // 5: a = 100, b = -100, c = 24, disc = 400, so t = (100 - 20) / 200 = 0.4, which is x = 4.
    const float t = (-b - std::sqrt(disc)) / (2.0f * a);
    // A root outside 0 to 1 means the sphere lies behind the start or past the end. The start is
    // known to be outside here, so a negative smaller root means the other is negative too.
    return t >= 0.0f && t <= 1.0f ? t : -1.0f;
}

// Where the segment enters the box of half dimensions 'half' around the
// centre, as a fraction of the segment; -1 when it misses it or starts
// inside it (a ray leaving a body does not hit that body).
float SegmentBox(const LTVector& from, const LTVector& to, const LTVector& centre, const LTVector& half)
{
    const float start[3] = {from.x - centre.x, from.y - centre.y, from.z - centre.z};
    const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float extent[3] = {half.x, half.y, half.z};
    // Stays true only when the start is within the extents on all three axes; a start exactly on a
    // face counts as inside.
    bool inside = true;
    // The part of the segment still inside the slabs of the axes handled so far. Each axis narrows
    // it, and an empty range means a miss.
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (start[axis] < -extent[axis] || start[axis] > extent[axis])
            inside = false;
        // The segment runs parallel to this pair of faces, so dividing by delta is not possible.
        // It either lies between them for its whole length, and the axis sets no limit, or it
        // misses the box.
        if (delta[axis] == 0.0f) {
            if (start[axis] < -extent[axis] || start[axis] > extent[axis])
                return -1.0f;
            continue;
        }
        // The fractions at which the segment crosses the two faces of this axis. From -10 to 10
        // with a half dimension of 2: t0 = (-2 + 10) / 20 = 0.4 and t1 = (2 + 10) / 20 = 0.6.
        float t0 = (-extent[axis] - start[axis]) / delta[axis];
        float t1 = (extent[axis] - start[axis]) / delta[axis];
        // A segment running towards the negative side meets the far face first, so the pair is put
        // back in order before it narrows the range.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return -1.0f;
    }
    return inside ? -1.0f : enter;
}

} // namespace

LTRESULT CEngineClient::SendToServer(IMessageReader* message, uint32_t flags)
{
    // The record carries the route, the flags and the address of the engine's own local client as
    // sender; Send gets it by move, so it must not be used after the call.
    CRecordedMessage record;
    record.m_Route = EMessageRoute::ToServer;
    record.m_Flags = flags;
    record.m_hClient = &m_pEngine->m_LocalClient;
    return m_pEngine->Send(message, std::move(record));
}

LTRESULT CEngineClient::RegisterConsoleCommand(const char* name, LTCommandFn command)
{
    if (!name || !command)
        return LT_INVALIDPARAMS;
    // A false answer from the console is reported as a name already taken; a missing name or
    // function has been turned away before that.
    return m_pEngine->m_Console.AddCommand(name, command) ? LT_OK : LT_ALREADYEXISTS;
}

LTRESULT CEngineClient::UnregisterConsoleCommand(const char* name)
{
    return m_pEngine->m_Console.RemoveCommand(name) ? LT_OK : LT_NOTFOUND;
}

LTRESULT CEngineClient::RunConsoleCommand(const char* line)
{
    // A null line is logged as empty text, but Run still receives the pointer as it came.
    m_pEngine->m_ClientState.Log("RunConsoleCommand ", (line ? line : ""));
    return m_pEngine->m_Console.Run(line) ? LT_OK : LT_NOTFOUND;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down
// ---------------------------------------------------------------------------

LTRESULT CEngineClient::GetEngineInfo(LTEngineInfo* info)
{
    // The caller must put kSize into the first field before the call; any other value is refused
    // and nothing is written. On success the build field is the one filled in.
    if (!info || info->m_Fields[0] != LTEngineInfo::kSize)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_pEngine->m_ClientState.m_Lock);
    info->m_Fields[LTEngineInfo::kFieldBuild] = m_pEngine->m_ClientState.m_Build;
    return LT_OK;
}

LTRESULT CEngineClient::SetRenderMode(RMode* mode)
{
    if (!mode)
        return LT_INVALIDPARAMS;
    CEngineClientState& state = m_pEngine->m_ClientState;
    // Log is called before m_Lock is taken, here and in the other methods that use both.
    // std::mutex cannot be locked twice by one thread, so keep calls that may need the lock out of
    // the guarded part.
    state.Log("SetRenderMode ", mode->m_Width, " ", mode->m_Height, " ",
              mode->m_BitDepth);
    std::lock_guard<std::mutex> guard(state.m_Lock);
    // The mode is kept whatever the preset result is, so a call that answers with a failure still
    // replaces the stored mode.
    state.m_RenderMode = *mode;
    return state.m_SetRenderModeResult;
}

LTRESULT CEngineClient::StartGame(StartGameRequest* request)
{
    if (!request)
        return LT_INVALIDPARAMS;
    CEngineClientState& state = m_pEngine->m_ClientState;
    state.Log("StartGame");
    std::lock_guard<std::mutex> guard(state.m_Lock);
    // The request is kept as a plain byte copy of its fixed size. Anything it might point to is
    // not copied with it.
    const auto* bytes = reinterpret_cast<const uint8_t*>(request);
    state.m_StartRequest.assign(bytes, bytes + sizeof(StartGameRequest));
    return state.m_StartGameResult;
}

LTRESULT CEngineClient::ReadConfigFile(const char* fileName)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    state.Log("ReadConfigFile ", (fileName ? fileName : ""));
    std::lock_guard<std::mutex> guard(state.m_Lock);
    return state.m_ReadConfigResult;
}

LTRESULT CEngineClient::ShutdownWithMessage(const char* text)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    state.Log("ShutdownWithMessage ", (text ? text : ""));
    std::lock_guard<std::mutex> guard(state.m_Lock);
    // A null text is stored as an empty string, so each call adds one message. Shutdown raises the
    // same counter without adding a message, so the count can exceed the number of messages.
    state.m_ShutdownMessages.push_back(text ? text : "");
    ++state.m_ShutdownCount;
    return LT_OK;
}

LTRESULT CEngineClient::Shutdown()
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    state.Log("Shutdown");
    std::lock_guard<std::mutex> guard(state.m_Lock);
    ++state.m_ShutdownCount;
    return LT_OK;
}

LTRESULT CEngineClient::AttachClientShell()
{
    m_pEngine->m_ClientState.Log("AttachClientShell");
    return LT_OK;
}

LTRESULT CEngineClient::GetEngineObject(const char* name, void** object)
{
    if (!object)
        return LT_INVALIDPARAMS;
    *object = nullptr;
    // The result has been cleared by this point, so a missing or unknown name leaves the caller
    // with null rather than an old pointer.
    if (!name)
        return LT_INVALIDPARAMS;
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    auto entry = state.m_EngineObjects.find(name);
    if (entry == state.m_EngineObjects.end())
        return LT_NOTFOUND;
    *object = entry->second;
    return LT_OK;
}

LTRESULT CEngineClient::SetReflectionTexture(HTEXTURE texture)
{
    m_pEngine->m_ClientState.Log(texture ? "SetReflectionTexture" : "SetReflectionTexture null");
    return LT_OK;
}

LTRESULT CEngineClient::QueryShaderVersions(uint32_t* vertexToken, uint32_t* pixelToken)
{
    if (!vertexToken || !pixelToken)
        return LT_INVALIDPARAMS;
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    // With a failure preset, both outputs are left untouched; the caller must check the result
    // before reading them.
    if (state.m_ShaderCapsResult != LT_OK)
        return state.m_ShaderCapsResult;
    *vertexToken = state.m_VertexShaderToken;
    *pixelToken = state.m_PixelShaderToken;
    return LT_OK;
}

// The stand-in world has no water volumes: still water that reflects.
LTRESULT CEngineClient::GetWaterParams(HOBJECT water, float* factor)
{
    (void)water;
    if (!factor)
        return LT_INVALIDPARAMS;
    *factor = 0.0f;
    return LT_OK;
}

uint32_t CEngineClient::GetWaterReflection(HOBJECT water)
{
    (void)water;
    return 0;
}

LTRESULT CEngineClient::GetGlobalLightDir(LTVector* direction)
{
    // The answer is a fixed unit vector along negative y and takes nothing from the engine's
    // state.
    if (!direction)
        return LT_INVALIDPARAMS;
    *direction = LTVector(0.0f, -1.0f, 0.0f);
    return LT_OK;
}

bool CEngineClient::IsCommandOn(uint32_t command)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    // Ids in the low range are answered without m_Lock; the rest are looked up under it. Code that
    // changes the low ids cannot count on this lock to keep readers out.
    if (state.m_CommandsOn.IsLowId(command))
        return state.m_CommandsOn.IsLowOn(command);
    std::lock_guard<std::mutex> guard(state.m_Lock);
    return state.m_CommandsOn.IsOtherOn(command);
}

// ---------------------------------------------------------------------------
// Rendering: every call is recorded.
// ---------------------------------------------------------------------------

uint32_t CEngineClient::GetRenderStatus()
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    return state.m_RenderStatus;
}

LTRESULT CEngineClient::ClearScreen(const LTRect* rect, uint32_t flags, const uint32_t* colour)
{
    (void)colour;
    m_pEngine->m_ClientState.Log("ClearScreen ", flags, (rect ? " rect" : ""));
    // The colour is not kept (draws are recorded, not painted); the depth
    // clear orders what is drawn after it in front of what came before.
    if (flags & CLEARSCREEN_RENDER)
        m_pEngine->m_DrawPrim.ClearDepth();
    return LT_OK;
}

LTRESULT CEngineClient::Start3D()
{
    m_pEngine->m_ClientState.Log("Start3D");
    // The depth counts open 3D passes of the main thread. Calls from other threads are logged but
    // leave the counter alone, and it is changed here without a lock.
    if (m_pEngine->IsMainThread())
        ++m_pEngine->m_nMainDrawDepth;
    return LT_OK;
}

LTRESULT CEngineClient::End3D(uint32_t flags)
{
    m_pEngine->m_ClientState.Log("End3D ", flags);
    // The check against zero keeps an End3D without a matching Start3D from taking the depth below
    // zero.
    if (m_pEngine->IsMainThread() && m_pEngine->m_nMainDrawDepth > 0)
        --m_pEngine->m_nMainDrawDepth;
    return LT_OK;
}

LTRESULT CEngineClient::Begin2D()
{
    m_pEngine->m_ClientState.Log("Begin2D");
    return LT_OK;
}

LTRESULT CEngineClient::End2D()
{
    m_pEngine->m_ClientState.Log("End2D");
    return LT_OK;
}

LTRESULT CEngineClient::FlipScreen(uint32_t flags)
{
    m_pEngine->m_ClientState.Log("FlipScreen ", flags);
    return LT_OK;
}

// ---------------------------------------------------------------------------
// Client objects
// ---------------------------------------------------------------------------

HOBJECT CEngineClient::GetClientObject()
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    // The stored handle goes through Resolve instead of being returned as it is, and this happens
    // while m_Lock is held.
    return m_pEngine->m_Objects.Resolve(state.m_hClientObject);
}

HOBJECT CEngineClient::CreateObject(ObjectCreateStruct* record)
{
    if (!record)
        return nullptr;
    // The object enters the store first and is filled in afterwards, since the animation below
    // needs its handle. A failure after this point has to take the object out again.
    HOBJECT object = m_pEngine->m_Objects.Create(record->m_Name);
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return nullptr;
    // An animated image reads its frames from the file it names.
    if (record->m_ObjectType == OT_SPRITE) {
        // The buffer is zeroed and one byte longer than the name field, so a name that fills the
        // whole field still ends in a null.
        char file[kCreateNameLength + 1] = {};
        std::memcpy(file, record->m_Filename, kCreateNameLength);
        if (!m_pEngine->m_TexInterface.AddAnimation(object, file)) {
            // Without this a sprite whose file gives no animation would stay in the store with no
            // caller holding its handle.
            m_pEngine->m_Objects.Remove(object);
            return nullptr;
        }
    }
    // The position goes through the store instead of straight into m_Position. FindNearbyObjects
    // relies on the store's GetPlacements count to tell whether its kept list is still current.
    m_pEngine->m_Objects.PlaceObject(*target, record->m_Pos);
    target->m_Rotation = record->m_Rotation;
    target->m_Flags[OFT_Flags] = record->m_Flags;
    target->m_Flags[OFT_Flags2] = record->m_Flags2;
    target->m_Type = record->m_ObjectType;
    // strnlen stops at the field's length, so a name with no closing null is not read past its
    // end. The skin and render style below are read the same way, and only the first of each is
    // kept.
    target->m_ModelFile.assign(record->m_Filename, strnlen(record->m_Filename, kCreateNameLength));
    m_pEngine->m_Objects.NoteModelChange();
    target->m_Skin.assign(record->m_SkinNames[0], strnlen(record->m_SkinNames[0], kCreateNameLength));
    target->m_RenderStyle.assign(record->m_RenderStyleNames[0],
                                 strnlen(record->m_RenderStyleNames[0], kCreateNameLength));
    m_pEngine->m_ClientState.Log("CreateObject ", target->m_ModelFile);
    return object;
}

LTRESULT CEngineClient::RemoveObject(HOBJECT object)
{
    // Removal is refused off the main thread, before anything is looked up or logged.
    if (!m_pEngine->IsMainThread())
        return LT_ERROR;
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_ClientState.Log("RemoveObject");
    // The animation is keyed by the object's handle, so it is dropped while the object still
    // exists. The call is made for every kind of object, not just sprites.
    m_pEngine->m_TexInterface.RemoveAnimation(object);
    // Through the object system, so that an object a module made ends as the
    // server side's removal ends it: its record, update request and
    // attachments go at once, and its module object at the end of the frame.
    return m_pEngine->m_ObjectSystem.Remove(object) ? LT_OK : LT_ERROR;
}

LTRESULT CEngineClient::GetObjectKind(HOBJECT object, uint32_t* kind)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !kind)
        return LT_INVALIDPARAMS;
    *kind = target->m_Kind;
    return LT_OK;
}

LTRESULT CEngineClient::FindNearbyObjects(const LTVector& center, HOBJECT* objects, uint32_t capacity,
                                          uint32_t* count)
{
    // A null list is accepted when the capacity is 0; the count then comes back as 0.
    if (!count || (!objects && capacity))
        return LT_INVALIDPARAMS;
    float radius = 0.0f;
    {
        // The radius is copied out under the lock, so the walk over the objects does not hold it.
        std::lock_guard<std::mutex> guard(m_pEngine->m_ClientState.m_Lock);
        radius = m_pEngine->m_ClientState.m_NearbyRadius;
    }
    // Nearest first, equal distances in creation order; the list is kept
    // for its capacity, so a query every frame allocates nothing.
    std::vector<NearbyObject>& near = m_NearbyScratch;
    const uint64_t placements = m_pEngine->m_Objects.GetPlacements();
    // The kept list serves again if centre, radius and placement count are unchanged and its
    // sorted front is long enough. With 10 objects found and 4 sorted, a repeat for 3 is served
    // from it, while one for 8 sorts anew. With 2 found, any larger capacity still wants only 2.
    const size_t wanted = std::min<size_t>(capacity, near.size());
    const bool kept = m_bNearbyKept && m_NearbyCenter == center && m_fNearbyRadius == radius &&
                      m_nNearbyPlacements == placements && wanted <= m_nNearbySorted;
    if (!kept) {
        near.clear();
        m_pEngine->m_Objects.ForEach([&](LTObjectHandle* object) {
            const float distance = Distance(center, object->m_Position);
            // An object exactly at the radius is included. The list's size at that moment becomes
            // the entry's order number, which settles ties later.
            if (distance <= radius)
                near.push_back({distance, uint32_t(near.size()), object});
        });
        // Only the first 'capacity' are answered: only they are put in order.
        const auto nearer = [](const NearbyObject& a, const NearbyObject& b) {
            // partial_sort does not keep equal elements in order, so the order number is compared
            // when the distances match.
            return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
        };
        m_nNearbySorted = std::min<size_t>(capacity, near.size());
        std::partial_sort(near.begin(), near.begin() + std::ptrdiff_t(m_nNearbySorted), near.end(), nearer);
        // These values describe the list just built and must be set together with it, or a later
        // query would reuse a list made for another question.
        m_bNearbyKept = true;
        m_NearbyCenter = center;
        m_fNearbyRadius = radius;
        m_nNearbyPlacements = placements;
    }
    uint32_t written = 0;
    for (const NearbyObject& entry : near) {
        if (written >= capacity)
            break;
        objects[written++] = entry.object;
    }
    *count = written;
    return LT_OK;
}

bool CEngineClient::IntersectSegment(const IntersectQuery& query, IntersectInfo* result)
{
    // Fractions along the segment end at 1, so 2 stands for no hit yet and any real hit beats it.
    float best = 2.0f;
    HOBJECT hit = nullptr;
    for (HOBJECT object : m_pEngine->m_Objects.GetAll()) {
        LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
        // An object is hit within its hit radius when it has one, else
        // within the box of its dimensions.
        const bool sized = target && (target->m_Dims.x > 0.0f || target->m_Dims.y > 0.0f || target->m_Dims.z > 0.0f);
        if (!target || (target->m_HitRadius <= 0.0f && !sized))
            continue;
        // With no ignore list the count is disregarded, so a stray count beside a null pointer
        // does no harm.
        const HOBJECT* ignoreEnd = query.m_pIgnoreObjects + (query.m_pIgnoreObjects ? query.m_nIgnoreObjects : 0);
        if (query.m_pIgnoreObjects && std::find(query.m_pIgnoreObjects, ignoreEnd, object) != ignoreEnd)
            continue;
        // This filter runs before the geometry, so it sees objects the segment may not touch. The
        // two filters further down are asked only about a hit nearer than the best so far.
        if (query.m_FilterFn && !query.m_FilterFn(object, query.m_pUserData))
            continue;
        // The hit radius wins over the box when both are set. A segment starting inside the volume
        // hits a radius object at 0 but does not hit a box object.
        const float t = target->m_HitRadius > 0.0f
                            ? SegmentSphere(query.m_From, query.m_To, target->m_Position, target->m_HitRadius)
                            : SegmentBox(query.m_From, query.m_To, target->m_Position, target->m_Dims);
        // At equal fractions the object found first stays the answer.
        if (t < 0.0f || t >= best)
            continue;
        if (query.m_FilterActualIntersectFn && !query.m_FilterActualIntersectFn(object))
            continue;
        if (query.m_PolyFilterFn && !query.m_PolyFilterFn(object, 0))
            continue;
        // Set only after all the filters have agreed, so a rejected object does not hide one
        // behind it.
        best = t;
        hit = object;
    }
    if (!hit)
        return false;
    // A caller that only wants yes or no may pass null. On a miss the result is left as it was.
    if (result) {
        result->m_hObject = hit;
        // The stand-in's objects have one polygon each.
        if (query.m_Flags & INTERSECT_HPOLY)
            result->m_hPoly[0] = result->m_hPoly[1] = 0;
        // The fraction is turned back into a point: from x = 0 to x = 10 with a best of 0.4 gives
        // x = 4.
        result->m_Point = LTVector(query.m_From.x + (query.m_To.x - query.m_From.x) * best,
                                   query.m_From.y + (query.m_To.y - query.m_From.y) * best,
                                   query.m_From.z + (query.m_To.z - query.m_From.z) * best);
    }
    return true;
}
LTRESULT CEngineClient::GetViewBox(LTVector* min, LTVector* max)
{
    if (!min || !max)
        return LT_INVALIDPARAMS;
    *min = m_pEngine->m_ViewMin;
    *max = m_pEngine->m_ViewMax;
    return LT_OK;
}

// ---------------------------------------------------------------------------
// Cameras and the mouse: recorded; the mouse moves by what tests set.
// ---------------------------------------------------------------------------

LTRESULT CEngineClient::SetCameraRect(HOBJECT camera, const LTRect& rect)
{
    if (!m_pEngine->m_Objects.Resolve(camera))
        return LT_INVALIDPARAMS;
    m_pEngine->m_ClientState.Log("SetCameraRect ", rect.m_Left, " ", rect.m_Top,
                                 " ", rect.m_Right, " ", rect.m_Bottom);
    return LT_OK;
}

LTRESULT CEngineClient::SetCameraFOV(HOBJECT camera, float fovX, float fovY)
{
    if (!m_pEngine->m_Objects.Resolve(camera))
        return LT_INVALIDPARAMS;
    {
        // The angles are stored per camera handle for GetCameraFOV. The lock ends with this block,
        // before the call to Log.
        std::lock_guard<std::mutex> guard(m_pEngine->m_ClientState.m_Lock);
        m_pEngine->m_ClientState.m_CameraFOV[camera] = {fovX, fovY};
    }
    char line[96];
    std::snprintf(line, sizeof(line), "SetCameraFOV %.6f %.6f", double(fovX), double(fovY));
    m_pEngine->m_ClientState.Log(line);
    return LT_OK;
}

LTRESULT CEngineClient::RenderCamera(HOBJECT camera, float frameTime, int32_t fullScreenShader)
{
    (void)frameTime;
    if (!m_pEngine->m_Objects.Resolve(camera))
        return LT_INVALIDPARAMS;
    m_pEngine->m_ClientState.Log("RenderCamera ", fullScreenShader);
    return LT_OK;
}

LTRESULT CEngineClient::GetCameraFOV(HOBJECT camera, float* fovX, float* fovY)
{
    if (!m_pEngine->m_Objects.Resolve(camera) || !fovX || !fovY)
        return LT_INVALIDPARAMS;
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    const auto found = state.m_CameraFOV.find(camera);
    // A camera whose angles were never set gets 90 degrees, in radians, on both axes.
    constexpr float kQuarterTurn = 1.57079633f;
    *fovX = found != state.m_CameraFOV.end() ? found->second.first : kQuarterTurn;
    *fovY = found != state.m_CameraFOV.end() ? found->second.second : kQuarterTurn;
    return LT_OK;
}

LTRESULT CEngineClient::RenderObjects(HOBJECT camera, HOBJECT* objects, uint32_t count, float frameTime)
{
    (void)frameTime;
    if (!m_pEngine->m_Objects.Resolve(camera) || (count && !objects))
        return LT_INVALIDPARAMS;
    std::string line = "RenderObjects";
    // The ids go into the log in the caller's order; PaintFigures sorts a list of its own and
    // leaves this one alone.
    for (uint32_t i = 0; i < count; ++i)
        line += " " + std::to_string(m_pEngine->m_Objects.GetId(objects[i]));
    m_pEngine->m_ClientState.Log(line);
    PaintFigures(camera, objects, count);
    return LT_OK;
}

// The camera is used here without a check, so the caller must have resolved it, as RenderObjects
// does. Without an open render target nothing is painted.
void CEngineClient::PaintFigures(HOBJECT camera, HOBJECT* objects, uint32_t count)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    HTEXTURE target = nullptr;
    {
        // The lock covers only the read of the target. GetCameraFOV below takes the same mutex, so
        // holding it any longer would block this thread on itself.
        std::lock_guard<std::mutex> guard(state.m_Lock);
        target = state.m_hRenderTarget;
    }
    if (!target)
        return;
    CFigureCamera view;
    view.m_Position = camera->m_Position;
    float fovX = 0.0f, fovY = 0.0f;
    GetCameraFOV(camera, &fovX, &fovY);
    // The tangent of half the angle is half the view's width at distance one. The default 90
    // degrees gives tan(45°) = 1, a view as far to each side as it is deep.
    view.m_TanHalfX = std::tan(fovX * 0.5f);
    view.m_TanHalfY = std::tan(fovY * 0.5f);
    // The models of the list, the farthest first, each a flat figure in
    // its box; what has no model (an effect) draws nothing here.
    std::vector<std::pair<LTVector, LTVector>>& figures = m_FigureScratch;
    figures.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const LTObjectHandle* object = m_pEngine->m_Objects.Resolve(objects[i]);
        const CModelDesc* model = object ? m_pEngine->m_ObjectSystem.FindModel(object->m_ModelFile) : nullptr;
        if (!model)
            continue;
        // One positive dimension is enough for the object's own box to be used; otherwise the
        // model's box stands in.
        const bool sized = object->m_Dims.x > 0.0f || object->m_Dims.y > 0.0f || object->m_Dims.z > 0.0f;
        figures.emplace_back(object->m_Position, sized ? object->m_Dims : model->m_Dims);
    }
    // Larger z is painted first, so figures with smaller z cover it. The stable sort keeps the
    // caller's order for equal z.
    std::stable_sort(figures.begin(), figures.end(),
                     [](const auto& a, const auto& b) { return a.first.z > b.first.z; });
    m_pEngine->m_TexInterface.PaintRenderTarget(target, [&](uint8_t* pixels, uint32_t width, uint32_t height) {
        for (const auto& [position, dims] : figures)
            PaintFigure(pixels, width, height, view, position, dims);
    });
}

LTRESULT CEngineClient::BeginRenderTarget(HTEXTURE texture)
{
    uint32_t width = 0, height = 0;
    if (!m_pEngine->m_TexInterface.IsRenderTarget(texture, &width, &height))
        return LT_INVALIDPARAMS;
    CEngineClientState& state = m_pEngine->m_ClientState;
    {
        std::lock_guard<std::mutex> guard(state.m_Lock);
        // One target can be open at a time; a second begin fails until EndRenderTarget has run.
        if (state.m_hRenderTarget)
            return LT_ERROR;
        if (state.m_BeginRenderTargetResult != LT_OK)
            return state.m_BeginRenderTargetResult;
        // Set only after both checks have passed, so a failed begin leaves no target open and
        // needs no matching end.
        state.m_hRenderTarget = texture;
    }
    // A pass starts on a clear target.
    m_pEngine->m_TexInterface.PaintRenderTarget(texture, [](uint8_t* pixels, uint32_t w, uint32_t h) {
        // Four bytes a pixel, all set to zero. The cast comes before the products because 32768 *
        // 32768 * 4 is 2^32, which would wrap to 0 in 32 bits.
        std::fill(pixels, pixels + size_t(w) * h * 4, uint8_t(0));
    });
    state.Log("BeginRenderTarget ", width, " ", height);
    return LT_OK;
}

LTRESULT CEngineClient::EndRenderTarget()
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    {
        std::lock_guard<std::mutex> guard(state.m_Lock);
        if (!state.m_hRenderTarget)
            return LT_ERROR;
        // From here PaintFigures finds no target and paints nothing; the pixels of the finished
        // pass are not touched.
        state.m_hRenderTarget = nullptr;
    }
    state.Log("EndRenderTarget");
    return LT_OK;
}

LTRESULT CEngineClient::UpdateEffectState()
{
    return LT_OK;
}

uint32_t CEngineClient::ResolveObjectHandle(HOBJECT object)
{
    return m_pEngine->m_Objects.Resolve(object) ? 1u : 0u;
}

// ---------------------------------------------------------------------------
// Resource files: the game folder's own files.
// ---------------------------------------------------------------------------

FileEntry* CEngineClient::GetFileList(const char* directory)
{
    if (!directory)
        return nullptr;
    std::string folder = directory;
    // Trailing separators are dropped so that exactly one is put back when names are joined:
    // "maps\\" becomes "maps" and the pattern "maps\*". An empty name searches the current folder.
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    std::string pattern = folder.empty() ? std::string("*") : folder + "\\*";
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    const std::string path = KyvMapPath(folder.empty() ? "." : folder.c_str());
    struct stat info{};
    // Whether the folder exists is decided by stat on the mapped path, not by the search, which
    // may find nothing in an empty folder. The search handle is closed on this way out too.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
        return nullptr;
    }
    // A listing of an empty folder is one entry-less list: a lone folder
    // entry for the folder itself keeps the result apart from "missing".
    FileEntry* first = nullptr;
    // tail points at the link to fill next, first the head and then each entry's m_pNext, so
    // entries keep the order the search gives.
    FileEntry** tail = &first;
    auto add = [&](int32_t type, const std::string& base) {
        auto* entry = new FileEntry;
        entry->m_Type = type;
        const std::string full = folder.empty() ? base : folder + "\\" + base;
        // Both names come from strdup and the entry from new; FreeFileList releases them with free
        // and delete, and the two places must change together.
        entry->m_pBaseFilename = strdup(base.c_str());
        entry->m_pFullFilename = strdup(full.c_str());
        *tail = entry;
        tail = &entry->m_pNext;
    };
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            add((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileEntry::kDirectory : FileEntry::kFile, name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    if (!first)
        add(FileEntry::kDirectory, ".");
    return first;
}

void CEngineClient::FreeFileList(FileEntry* list)
{
    while (list) {
        // The next pointer is read before its entry is deleted. A null list is accepted and does
        // nothing.
        FileEntry* next = list->m_pNext;
        std::free(list->m_pBaseFilename);
        std::free(list->m_pFullFilename);
        delete list;
        list = next;
    }
}

LTRESULT CEngineClient::CopyFileToLocal(const char* resource, const char* localPath)
{
    if (!resource || !localPath)
        return LT_INVALIDPARAMS;
    // Leading backslashes are dropped from the resource name only; the local path is opened as
    // given.
    while (*resource == '\\')
        ++resource;
    FILE* from = KyvOpenFile(resource, "rb");
    if (!from)
        return LT_MISSINGFILE;
    FILE* to = std::fopen(localPath, "wb");
    if (!to) {
        std::fclose(from);
        return LT_ERROR;
    }
    char buffer[8192];
    size_t read = 0;
    bool ok = true;
    // The loop ends when nothing more is read or when a write comes up short, as on a full disk.
    while (ok && (read = std::fread(buffer, 1, sizeof(buffer), from)) > 0)
        ok = std::fwrite(buffer, 1, read, to) == read;
    std::fclose(from);
    // Closing flushes the last buffered bytes and can itself fail, so its result counts. It stands
    // before ok in the test so that the file is closed even after a failed write.
    ok = std::fclose(to) == 0 && ok;
    m_pEngine->m_ClientState.Log("CopyFileToLocal ", resource);
    return ok ? LT_OK : LT_ERROR;
}

LTRESULT CEngineClient::GetMouseMovement(float* dx, float* dy)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    if (dx)
        *dx = state.m_MouseDx;
    if (dy)
        *dy = state.m_MouseDy;
    // Reading uses the movement up: a second call gives 0 until new movement is set. An axis whose
    // pointer was null is cleared as well.
    state.m_MouseDx = state.m_MouseDy = 0.0f;
    return LT_OK;
}
