// The engine's client interface ("ILTClient.Default", version 404).
#pragma once

#include "iltcsbase.h"
#include "ilttexinterface.h"
#include "ltbasedefs.h"

struct ObjectCreateStruct;

// What GetEngineInfo fills: the caller zeroes the record and puts its size
// into the first field; the fifth field is the engine's build.
struct LTEngineInfo {
    uint32_t m_Fields[44] = {};

    static constexpr uint32_t kSize = 176;
    static constexpr int kFieldBuild = 4;
};
static_assert(sizeof(LTEngineInfo) == LTEngineInfo::kSize);

// The render mode the engine starts the client with. Its layout is the
// engine's; the client reads and writes the screen size and bit depth.
struct RMode {
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_BitDepth = 0;
};

// The request that starts the game (StartGame): 4540 bytes, zeroed by the
// caller, of which the client fills the kind, the world and one flag.
struct StartGameRequest {
    uint32_t m_Type;
    char m_WorldName[100];
    uint8_t m_Reserved1[312];
    uint32_t m_Flags;
    uint8_t m_Reserved2[4120];
};
static_assert(sizeof(StartGameRequest) == 4540);
static_assert(offsetof(StartGameRequest, m_WorldName) == 4);
static_assert(offsetof(StartGameRequest, m_Flags) == 416);

// Flags of ClearScreen.
enum : uint32_t {
    CLEARSCREEN_SCREEN = 1,
    CLEARSCREEN_RENDER = 2,
};
struct LTSurfaceHandle;
typedef LTSurfaceHandle* HSURFACE;

// Object kinds the client makes for its effects.
enum : uint16_t {
    OT_PARTICLESYSTEM = 6,
    OT_POLYGRID = 7,
    OT_CANVAS = 11,
};

// One entry of a resource folder's listing (GetFileList): the kind (1 a
// file, 2 a folder), the name without the folder, the name with it, the
// next entry or null.
struct FileEntry {
    enum : int32_t { kFile = 1, kDirectory = 2 };
    int32_t m_Type = 0;
    char* m_pBaseFilename = nullptr;
    char* m_pFullFilename = nullptr;
    FileEntry* m_pNext = nullptr;
};

class ILTClient : public ILTCSBase {
public:
    // Delivery to the server shell.
    virtual LTRESULT SendToServer(IMessageReader* message, uint32_t flags) = 0;
    // LT_ALREADYEXISTS when the name is taken.
    virtual LTRESULT RegisterConsoleCommand(const char* name, LTCommandFn command) = 0;
    virtual LTRESULT UnregisterConsoleCommand(const char* name) = 0;
    // Runs a console line: "name value" sets a variable, a command name runs
    // the command with the rest as its arguments.
    virtual LTRESULT RunConsoleCommand(const char* line) = 0;
    // The part of the world around the camera that the client renders: its
    // minimum and maximum corner.
    virtual LTRESULT GetViewBox(LTVector* min, LTVector* max) = 0;

    // --- start-up and shut-down -------------------------------------------
    virtual LTRESULT GetEngineInfo(LTEngineInfo* info) = 0;
    virtual LTRESULT SetRenderMode(RMode* mode) = 0;
    virtual LTRESULT StartGame(StartGameRequest* request) = 0;
    // Reads an engine configuration file of console lines.
    virtual LTRESULT ReadConfigFile(const char* fileName) = 0;
    // Asks the host to end the application, showing the text.
    virtual LTRESULT ShutdownWithMessage(const char* text) = 0;
    virtual LTRESULT Shutdown() = 0;
    // Tells the engine that the client shell is the one it drives.
    virtual LTRESULT AttachClientShell() = 0;
    // An engine object by name ("hwnd", "d3ddevice"); LT_NOTFOUND and null
    // when the engine has none.
    virtual LTRESULT GetEngineObject(const char* name, void** object) = 0;
    virtual LTRESULT SetReflectionTexture(HTEXTURE texture) = 0;
    // The device's Direct3D vertex and pixel shader version tokens.
    virtual LTRESULT QueryShaderVersions(uint32_t* vertexToken, uint32_t* pixelToken) = 0;
    // The water object's wave factor, and whether it blends instead of
    // reflecting (nonzero).
    virtual LTRESULT GetWaterParams(HOBJECT water, float* factor) = 0;
    virtual uint32_t GetWaterReflection(HOBJECT water) = 0;
    virtual LTRESULT GetGlobalLightDir(LTVector* direction) = 0;

    // --- input ------------------------------------------------------------
    // Whether the engine's input command (bound to keys by its own
    // configuration) is on.
    virtual bool IsCommandOn(uint32_t command) = 0;

    // --- rendering --------------------------------------------------------
    // 0 while the device works; 94 and 95 for the two lost-device states.
    virtual uint32_t GetRenderStatus() = 0;
    // 'rect' null clears the whole screen.
    virtual LTRESULT ClearScreen(const LTRect* rect, uint32_t flags, const uint32_t* colour) = 0;
    virtual LTRESULT Start3D() = 0;
    virtual LTRESULT End3D(uint32_t flags) = 0;
    virtual LTRESULT Begin2D() = 0;
    virtual LTRESULT End2D() = 0;
    virtual LTRESULT FlipScreen(uint32_t flags) = 0;

    // --- client objects -----------------------------------------------------
    // The client's own object (the local player), null before it exists.
    virtual HOBJECT GetClientObject() = 0;
    // A client-side object from the record (its type, position, model file,
    // skins, render styles and name; an animated image, OT_SPRITE, reads its
    // file name); null on refusal.
    virtual HOBJECT CreateObject(ObjectCreateStruct* record) = 0;
    virtual LTRESULT RemoveObject(HOBJECT object) = 0;
    // The objects attached to the object: up to 'capacity' written, 'count'
    // gets how many are attached.
    virtual LTRESULT GetAttachments(HOBJECT object, HOBJECT* children, uint32_t capacity, uint32_t* count) = 0;
    // The engine's kind of an object.
    virtual LTRESULT GetObjectKind(HOBJECT object, uint32_t* kind) = 0;
    // Up to 'capacity' objects near the point, nearest first; 'count' gets
    // how many were written.
    virtual LTRESULT FindNearbyObjects(const LTVector& center, HOBJECT* objects, uint32_t capacity,
                                       uint32_t* count) = 0;
    // The first hit along the segment that the query's filters allow; true
    // with the hit point and object, false when nothing is hit.
    virtual bool IntersectSegment(const IntersectQuery& query, IntersectInfo* result) = 0;
    // What the widget toolkit calls.
    // Lets the client shell run once before a modal or drag loop starts.
    virtual void RefreshClientShell() = 0;
    // Asked once per pass of a modal or drag loop; input and frames reach the
    // client shell meanwhile. Non-zero: the program is ending.
    virtual LTBOOL IsShutdownRequested() = 0;
    // Game keys off while a text control has the focus.
    virtual LTRESULT SetGameInputEnabled(bool enabled) = 0;
    // The screen and its size in pixels.
    virtual HSURFACE GetScreenSurface() = 0;
    virtual LTRESULT GetSurfaceDims(HSURFACE surface, uint32_t* width, uint32_t* height) = 0;
    // The frames of an animated image object (CreateObject with OT_SPRITE
    // reads its file name); LT_NOTFOUND (and null) for any other object.
    virtual LTRESULT QueryTextureInfo(HOBJECT object, ILTTextureInfo** info) = 0;

    // --- cameras and the mouse ----------------------------------------------
    // A camera object (CreateObject with OT_CAMERA): the part of the screen it
    // draws to and its fields of view in radians.
    virtual LTRESULT SetCameraRect(HOBJECT camera, const LTRect& rect) = 0;
    virtual LTRESULT SetCameraFOV(HOBJECT camera, float fovX, float fovY) = 0;
    // Draws the world through the camera; 'fullScreenShader' -1 draws without
    // a full-screen effect shader.
    virtual LTRESULT RenderCamera(HOBJECT camera, float frameTime, int32_t fullScreenShader) = 0;
    // The mouse's movement since the last call.
    virtual LTRESULT GetMouseMovement(float* dx, float* dy) = 0;
    // The fields of view last given to the camera (pi/2 each until set).
    virtual LTRESULT GetCameraFOV(HOBJECT camera, float* fovX, float* fovY) = 0;
    // Draws the objects through the camera in one call; recorded as
    // "RenderObjects" and the object ids.
    virtual LTRESULT RenderObjects(HOBJECT camera, HOBJECT* objects, uint32_t count, float frameTime) = 0;
    // Draws into a render-target texture (ILTTexInterface::CreateEmptyTexture
    // with its flag) instead of the screen until EndRenderTarget; 0 on
    // success. One target at a time: a second begin fails.
    virtual LTRESULT BeginRenderTarget(HTEXTURE texture) = 0;
    // Back to the screen; 0 when a target was being drawn.
    virtual LTRESULT EndRenderTarget() = 0;
    // Lets the engine bring its effect state up to date once per frame.
    virtual LTRESULT UpdateEffectState() = 0;
    // Non-zero while the handle names an object the engine keeps.
    virtual uint32_t ResolveObjectHandle(HOBJECT object) = 0;

    // --- resource files -------------------------------------------------------
    // The entries of a resource folder, in the order of their names; null
    // when the folder is missing. The list is freed with FreeFileList.
    virtual FileEntry* GetFileList(const char* directory) = 0;
    virtual void FreeFileList(FileEntry* list) = 0;
    // Copies a resource file over the local file of that path.
    virtual LTRESULT CopyFileToLocal(const char* resource, const char* localPath) = 0;

    // The listener of positioned sounds; 'inside' tells whether it is in a
    // closed space.
    virtual LTRESULT GetSoundListener(bool* inside, LTVector* position, LTRotation* rotation) = 0;
    // The engine's switchable draw elements: by a 32-bit handle, or by an
    // 8-bit code.
    virtual LTRESULT EnableByHandle(uint32_t handle, bool on) = 0;
    virtual LTRESULT EnableByCode(uint8_t code, bool on) = 0;
    // An object's colour and alpha (0 to 1 each).
    virtual LTRESULT GetObjectColor(HOBJECT object, float* r, float* g, float* b, float* a) = 0;
    virtual LTRESULT SetObjectColor(HOBJECT object, float r, float g, float b, float a) = 0;

    // Particle systems (objects of kind OT_PARTICLESYSTEM): the texture,
    // gravity, flags and particle radius; particles added, listed from the
    // first along m_pNext, and removed.
    virtual LTRESULT ConfigureEffectObject(HOBJECT system, const char* texture, float gravity, uint32_t flags,
                                           float radius) = 0;
    virtual LTParticle* AddParticle(HOBJECT system, const LTVector& position, const LTVector& velocity,
                                    const LTVector& colour, float lifetime) = 0;
    virtual LTParticle* GetParticles(HOBJECT system) = 0;
    virtual LTRESULT RemoveParticle(HOBJECT system, LTParticle* particle) = 0;

    // Water grids (objects of kind OT_POLYGRID): width x height cells of one
    // signed height byte each, drawn through a 256-entry colour table
    // (ARGB), with a panned texture (six values: pan x, pan y, two sweep
    // values and two texture values), an environment map, a water texture
    // with its value, and one value given at set-up. 'valid' holds one flag
    // per cell (null: every cell). Sides above 1024 are refused.
    virtual LTRESULT SetupPolyGrid(HOBJECT grid, uint32_t width, uint32_t height, uint32_t flags,
                                   const bool* valid) = 0;
    virtual LTRESULT GetPolyGridData(HOBJECT grid, int8_t** cells, uint32_t* width, uint32_t* height) = 0;
    virtual LTRESULT SetPolyGridColorTable(HOBJECT grid, const uint32_t* colours) = 0;
    virtual LTRESULT SetPolyGridTexture(HOBJECT grid, const char* texture) = 0;
    virtual LTRESULT SetPolyGridEnvMap(HOBJECT grid, const char* envMap) = 0;
    virtual LTRESULT GetPolyGridPan(HOBJECT grid, float* values) = 0;
    virtual LTRESULT SetPolyGridPan(HOBJECT grid, const float* values) = 0;
    virtual LTRESULT SetPolyGridWaterTexture(HOBJECT grid, HTEXTURE texture, float value) = 0;
    virtual LTRESULT GetPolyGridWaterTexture(HOBJECT grid, HTEXTURE* texture, float* value) = 0;
    virtual LTRESULT SetPolyGridValue(HOBJECT grid, uint32_t value) = 0;

    // Blocks of world data by id and tag (a copy the engine keeps until it is
    // released); LT_NOTFOUND and null for a block the world lacks.
    virtual LTRESULT ReadWorldData(uint32_t id, uint32_t tag, const uint8_t** data, uint32_t* size) = 0;
    virtual LTRESULT ReleaseWorldData(uint32_t id, uint32_t tag) = 0;
    // Gives an object (kind OT_CANVAS) a vertex callback that the engine
    // calls to fetch what it draws inside the box.
    virtual LTRESULT SetRenderCallback(HOBJECT object, const LTCanvasCallback& callback) = 0;
    // The world surfaces that touch the box: up to 'capacity' written,
    // 'count' gets how many touch it.
    virtual LTRESULT QueryBoxSurfaces(const LTVector& min, const LTVector& max, uint32_t* surfaces,
                                      uint32_t capacity, uint32_t* count) = 0;
    // A surface's plane and the planes of its edges (normals outward; the
    // edges stay the engine's).
    virtual LTRESULT GetSurfacePlane(uint32_t surface, LTSurfacePlanes* planes) = 0;

protected:
    ~ILTClient() = default;
};
