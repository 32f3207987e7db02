// Inside the engine: the client interface (ILTClient) and what it keeps of
// the client side: the engine build it reports, the render status, the
// client's own object, the input commands that are on, the calls the client
// made (for tests and the host) and the last start request and render mode.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "CallRecord.h"
#include "EngineInterfaceBase.h"
#include "iltclient.h"

// The engine's build, which the client checks at start-up.
constexpr uint32_t kKyvEngineBuild = 20100910;

// The commands whose keys are held. The shell asks for several every frame,
// so the low ids (every command the game binds) are bits read without the
// state's lock; a change is made where the set was changed before.
class CCommandsOn {
public:
    void Set(uint32_t command, bool on)
    {
        if (command < kBitIds) {
            const uint64_t bit = uint64_t(1) << (command % 64);
            if (on)
                m_Bits[command / 64].fetch_or(bit, std::memory_order_release);
            else
                m_Bits[command / 64].fetch_and(~bit, std::memory_order_release);
        } else if (on) {
            m_Others.insert(command);
        } else {
            m_Others.erase(command);
        }
    }
    bool IsLowId(uint32_t command) const { return command < kBitIds; }
    bool IsLowOn(uint32_t command) const
    {
        return (m_Bits[command / 64].load(std::memory_order_acquire) >> (command % 64)) & 1;
    }
    // Under the state's lock.
    bool IsOtherOn(uint32_t command) const { return m_Others.count(command) != 0; }

private:
    static constexpr uint32_t kBitIds = 256;
    std::atomic<uint64_t> m_Bits[kBitIds / 64] = {};
    std::set<uint32_t> m_Others;
};

struct CEngineClientState {
    mutable std::mutex m_Lock;
    uint32_t m_Build = kKyvEngineBuild;
    uint32_t m_RenderStatus = 0;
    LTRESULT m_StartGameResult = LT_OK;
    LTRESULT m_SetRenderModeResult = LT_OK;
    LTRESULT m_ReadConfigResult = LT_MISSINGFILE;
    HOBJECT m_hClientObject = nullptr;
    CCommandsOn m_CommandsOn;
    std::map<std::string, void*> m_EngineObjects;
    // Radius of FindNearbyObjects.
    float m_NearbyRadius = 10000.0f;
    std::vector<std::string> m_Calls;
    std::vector<uint8_t> m_StartRequest;
    RMode m_RenderMode;
    std::vector<std::string> m_ShutdownMessages;
    uint32_t m_ShutdownCount = 0;
    // What GetMouseMovement answers next (then 0, 0).
    float m_MouseDx = 0.0f, m_MouseDy = 0.0f;
    // The sound listener, and the switch calls made ("handle 7 1", "code 3
    // 0"), oldest first.
    LTVector m_SoundListener;
    std::vector<std::string> m_Switches;
    // The device's shader version tokens and whether they can be read;
    // effect files whose load fails.
    uint32_t m_VertexShaderToken = 0xFFFE0300u;
    uint32_t m_PixelShaderToken = 0xFFFF0300u;
    LTRESULT m_ShaderCapsResult = LT_OK;
    std::set<std::string> m_FailingEffectFiles;
    // The fields of view given to cameras.
    std::map<HOBJECT, std::pair<float, float>> m_CameraFOV;
    // The render target being drawn (null: the screen), and what
    // BeginRenderTarget answers for a valid target.
    HTEXTURE m_hRenderTarget = nullptr;
    LTRESULT m_BeginRenderTargetResult = LT_OK;

    // Records a call made of these parts (texts and numbers), unless calls
    // are not recorded: then nothing is built. The latest kCallRecordLimit
    // calls are kept.
    template <class... Parts>
    void Log(const Parts&... parts)
    {
        if (!m_bRecordCalls.load(std::memory_order_relaxed))
            return;
        std::string call;
        (AppendCallPart(call, parts), ...);
        std::lock_guard<std::mutex> guard(m_Lock);
        AppendCallRecord(m_Calls, std::move(call));
    }
    std::atomic<bool> m_bRecordCalls{true};

private:
    static void AppendCallPart(std::string& call, const char* part) { call += part ? part : ""; }
    static void AppendCallPart(std::string& call, const std::string& part) { call += part; }
    template <class Number, class = std::enable_if_t<std::is_arithmetic_v<Number>>>
    static void AppendCallPart(std::string& call, Number part)
    {
        call += std::to_string(part);
    }
};

class CEngineClient final : public TEngineCSBase<ILTClient> {
public:
    using TEngineCSBase::TEngineCSBase;
    const char* GetClassName() override { return "CLTClient"; }

    LTRESULT SendToServer(IMessageReader* message, uint32_t flags) override;
    LTRESULT RegisterConsoleCommand(const char* name, LTCommandFn command) override;
    LTRESULT UnregisterConsoleCommand(const char* name) override;
    LTRESULT RunConsoleCommand(const char* line) override;

    LTRESULT GetEngineInfo(LTEngineInfo* info) override;
    LTRESULT SetRenderMode(RMode* mode) override;
    LTRESULT StartGame(StartGameRequest* request) override;
    LTRESULT ReadConfigFile(const char* fileName) override;
    LTRESULT ShutdownWithMessage(const char* text) override;
    LTRESULT Shutdown() override;
    LTRESULT AttachClientShell() override;
    LTRESULT GetEngineObject(const char* name, void** object) override;
    LTRESULT SetReflectionTexture(HTEXTURE texture) override;
    LTRESULT QueryShaderVersions(uint32_t* vertexToken, uint32_t* pixelToken) override;
    LTRESULT GetWaterParams(HOBJECT water, float* factor) override;
    uint32_t GetWaterReflection(HOBJECT water) override;
    LTRESULT GetGlobalLightDir(LTVector* direction) override;
    bool IsCommandOn(uint32_t command) override;

    uint32_t GetRenderStatus() override;
    LTRESULT ClearScreen(const LTRect* rect, uint32_t flags, const uint32_t* colour) override;
    LTRESULT Start3D() override;
    LTRESULT End3D(uint32_t flags) override;
    LTRESULT Begin2D() override;
    LTRESULT End2D() override;
    LTRESULT FlipScreen(uint32_t flags) override;

    HOBJECT GetClientObject() override;
    HOBJECT CreateObject(ObjectCreateStruct* record) override;
    LTRESULT RemoveObject(HOBJECT object) override;
    LTRESULT GetObjectKind(HOBJECT object, uint32_t* kind) override;
    LTRESULT FindNearbyObjects(const LTVector& center, HOBJECT* objects, uint32_t capacity,
                               uint32_t* count) override;
    bool IntersectSegment(const IntersectQuery& query, IntersectInfo* result) override;
    // The widget toolkit's calls (EngineClientToolkit.cpp).
    void RefreshClientShell() override;
    LTBOOL IsShutdownRequested() override;
    LTRESULT SetGameInputEnabled(bool enabled) override;
    HSURFACE GetScreenSurface() override;
    LTRESULT GetSurfaceDims(HSURFACE surface, uint32_t* width, uint32_t* height) override;
    LTRESULT QueryTextureInfo(HOBJECT object, ILTTextureInfo** info) override;
    LTRESULT GetViewBox(LTVector* min, LTVector* max) override;
    LTRESULT SetCameraRect(HOBJECT camera, const LTRect& rect) override;
    LTRESULT SetCameraFOV(HOBJECT camera, float fovX, float fovY) override;
    LTRESULT RenderCamera(HOBJECT camera, float frameTime, int32_t fullScreenShader) override;
    LTRESULT GetMouseMovement(float* dx, float* dy) override;
    LTRESULT GetCameraFOV(HOBJECT camera, float* fovX, float* fovY) override;
    LTRESULT RenderObjects(HOBJECT camera, HOBJECT* objects, uint32_t count, float frameTime) override;
    LTRESULT UpdateEffectState() override;
    LTRESULT BeginRenderTarget(HTEXTURE texture) override;
    LTRESULT EndRenderTarget() override;
    uint32_t ResolveObjectHandle(HOBJECT object) override;
    FileEntry* GetFileList(const char* directory) override;
    void FreeFileList(FileEntry* list) override;
    LTRESULT CopyFileToLocal(const char* resource, const char* localPath) override;
    // EngineClientSound.cpp.
    LTRESULT GetSoundListener(bool* inside, LTVector* position, LTRotation* rotation) override;
    LTRESULT EnableByHandle(uint32_t handle, bool on) override;
    LTRESULT EnableByCode(uint8_t code, bool on) override;
    LTRESULT GetObjectColor(HOBJECT object, float* r, float* g, float* b, float* a) override;
    LTRESULT SetObjectColor(HOBJECT object, float r, float g, float b, float a) override;
    LTRESULT ConfigureEffectObject(HOBJECT system, const char* texture, float gravity, uint32_t flags,
                                   float radius) override;
    LTParticle* AddParticle(HOBJECT system, const LTVector& position, const LTVector& velocity,
                            const LTVector& colour, float lifetime) override;
    LTParticle* GetParticles(HOBJECT system) override;
    LTRESULT RemoveParticle(HOBJECT system, LTParticle* particle) override;
    LTRESULT SetupPolyGrid(HOBJECT grid, uint32_t width, uint32_t height, uint32_t flags, const bool* valid) override;
    LTRESULT GetPolyGridData(HOBJECT grid, int8_t** cells, uint32_t* width, uint32_t* height) override;
    LTRESULT SetPolyGridColorTable(HOBJECT grid, const uint32_t* colours) override;
    LTRESULT SetPolyGridTexture(HOBJECT grid, const char* texture) override;
    LTRESULT SetPolyGridEnvMap(HOBJECT grid, const char* envMap) override;
    LTRESULT GetPolyGridPan(HOBJECT grid, float* values) override;
    LTRESULT SetPolyGridPan(HOBJECT grid, const float* values) override;
    LTRESULT SetPolyGridWaterTexture(HOBJECT grid, HTEXTURE texture, float value) override;
    LTRESULT GetPolyGridWaterTexture(HOBJECT grid, HTEXTURE* texture, float* value) override;
    LTRESULT SetPolyGridValue(HOBJECT grid, uint32_t value) override;
    LTRESULT GetAttachments(HOBJECT object, HOBJECT* children, uint32_t capacity, uint32_t* count) override;
    LTRESULT ReadWorldData(uint32_t id, uint32_t tag, const uint8_t** data, uint32_t* size) override;
    LTRESULT ReleaseWorldData(uint32_t id, uint32_t tag) override;
    LTRESULT SetRenderCallback(HOBJECT object, const LTCanvasCallback& callback) override;
    LTRESULT QueryBoxSurfaces(const LTVector& min, const LTVector& max, uint32_t* surfaces, uint32_t capacity,
                              uint32_t* count) override;
    LTRESULT GetSurfacePlane(uint32_t surface, LTSurfacePlanes* planes) override;

private:
    // What a render target gets of the objects a camera renders: the
    // figures of their models (EngineFigure.h).
    void PaintFigures(HOBJECT camera, HOBJECT* objects, uint32_t count);
    // The figures' places and boxes, kept from pass to pass.
    std::vector<std::pair<LTVector, LTVector>> m_FigureScratch;

    struct NearbyObject {
        float distance;
        uint32_t order;
        HOBJECT object;
    };
    std::vector<NearbyObject> m_NearbyScratch;
    // What the list above answered last: the same question with no object
    // made, removed or moved since (the store's count of placements) has
    // the same answer, its first 'm_nNearbySorted' in order.
    bool m_bNearbyKept = false;
    LTVector m_NearbyCenter;
    float m_fNearbyRadius = 0.0f;
    uint64_t m_nNearbyPlacements = 0;
    size_t m_nNearbySorted = 0;
};
