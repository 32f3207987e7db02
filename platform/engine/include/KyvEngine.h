// The headless stand-in for the engine host: publishes the engine interfaces
// in a master interface database, carries engine messages between the client
// and the server side, keeps console variables and commands, engine strings,
// files under the game folder, a small object store, and the one clock.
//
// Everything a module sees goes through the interfaces; this header is for
// the host program and for tests, which drive frames and read what the
// modules did.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "iltdrawprim.h"
#include "iltmessage.h"
#include "ilttexinterface.h"
#include "ltbasedefs.h"
#include "iltsoundmgr.h"

class CInterfaceDatabase;
class ILTServer;
class ILTClient;
class ILTCommon;
class ILTPhysics;
class ILTModel;
class ILTSoundMgr;
class ILTDrawPrim;
class ILTModelClient;
class ILTTexInterface;
struct RMode;

// Where a message went.
enum class EMessageRoute : uint8_t {
    ToServer,     // ILTClient::SendToServer, delivered to the server shell
    ToClient,     // ILTServer::SendToClient, delivered to the client shell
    ToObject,     // ILTServer::SendToObject
    Positional,   // ILTServer::SendPositionalMessage
};

// One sent message as the engine recorded it. A redacted message keeps its
// first 64 bits (group and event id) and its length; the rest is dropped.
struct CRecordedMessage {
    EMessageRoute m_Route = EMessageRoute::ToServer;
    uint32_t m_Flags = 0;
    HCLIENT m_hClient = nullptr;
    HOBJECT m_hTarget = nullptr;
    LTVector m_Position; // where a positional message was sent
    uint32_t m_SizeBits = 0;
    bool m_bRedacted = false;
    std::vector<uint8_t> m_Data; // the bits, low bit first

    uint32_t GetGroup() const;      // first 32 bits, 0 when shorter
    uint32_t GetEventId() const;    // next 32 bits, 0 when shorter
    // One line for traces: route, flags, group, event, length; never the
    // payload of a redacted message.
    std::string Describe() const;
};

// A played sound as the sound manager recorded it.
struct CRecordedSound {
    PlaySoundInfo m_Info;
    // The engine's id of the object the sound was played on (0: none), which
    // outlives the object.
    uint32_t m_nObjectId = 0;
    HLTSOUND m_hSound = nullptr;
    bool m_bKilled = false;
    bool m_bStopped = false;
    bool m_bEnded = false; // played to its end (CKyvEngine::EndSound)
};

// A model file as the engine knows it: its animations (with their lengths),
// its sockets (with their offsets from the object's origin) and the half
// dimensions an object of it gets.
struct CModelDesc {
    struct Animation {
        std::string m_Name;
        uint32_t m_LengthMs = 0;
    };
    // A string key at a time of an animation (its name): the key's words
    // ("foot_key1", "snd 12" ...).
    struct StringKey {
        std::string m_Animation;
        uint32_t m_TimeMs = 0;
        std::vector<std::string> m_Words;
    };
    struct Socket {
        std::string m_Name;
        LTVector m_Offset;
    };
    // A named subset of the animations (the "upper" body set of players).
    struct AnimationSet {
        std::string m_Name;
        std::vector<std::string> m_Animations;
    };
    std::vector<Animation> m_Animations;
    std::vector<StringKey> m_StringKeys;
    std::vector<Socket> m_Sockets;
    std::vector<AnimationSet> m_AnimationSets;
    std::vector<std::string> m_Pieces;
    // Nodes: a name and a place on the model (its m_Scale.z the node's mark).
    struct Node {
        std::string m_Name;
        LTransform m_Transform;
    };
    std::vector<Node> m_Nodes;
    LTVector m_Dims;
};

// One list drawn through ILTDrawPrim: its kind, the texture set for it, and
// (unless recording was reduced to counting) its primitives.
enum class EDrawKind : uint8_t { FlatQuads, TexturedQuads, Triangles, Lines };
struct CRecordedDraw {
    EDrawKind m_Kind = EDrawKind::FlatQuads;
    HTEXTURE m_hTexture = nullptr;
    // The render target it went to (-1 the screen) and the effect bound for
    // it (0 none).
    int32_t m_RenderTarget = -1;
    uint32_t m_Effect = 0;
    uint32_t m_Count = 0;
    // The depth pass it was drawn in: a clear of the depth buffer
    // (ILTClient::ClearScreen with CLEARSCREEN_RENDER) starts the next one,
    // and a later pass lies in front of an earlier one whatever the depths.
    uint32_t m_DepthPass = 0;
    std::vector<LT_POLYF4> m_Flat;
    std::vector<LT_POLYGT4> m_Quads;
    std::vector<LT_POLYGT3> m_Triangles;
    std::vector<LT_LINEF> m_Lines;
};

// What the engine holds of one texture.
struct CTextureSnapshot {
    bool m_bAlive = false;
    std::string m_FileName; // empty for a texture made in memory
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Format = 0; // TEXFMT_*
    int32_t m_References = 0;
    bool m_bRenderTarget = false; // CreateEmptyTexture with its flag
    std::vector<uint8_t> m_Pixels; // rows top to bottom; empty once released
};

// What the engine holds of a water grid and of a particle system.
struct CPolyGridSnapshot {
    uint32_t m_Width = 0, m_Height = 0, m_Flags = 0;
    std::vector<int8_t> m_Cells;
    std::vector<uint8_t> m_Valid;
    std::vector<uint32_t> m_Colours;
    std::string m_Texture, m_EnvMap;
    float m_Pan[6] = {};
    HTEXTURE m_hWaterTexture = nullptr;
    float m_WaterValue = 0.0f;
    uint32_t m_Value = 0;
};
struct CParticleSystemSnapshot {
    std::string m_Texture;
    float m_Gravity = 0.0f;
    uint32_t m_Flags = 0;
    float m_Radius = 0.0f;
    std::vector<LTParticle> m_Particles;
};

struct ClassDef;
struct ObjectCreateStruct;
class ILTBaseClass;

// One property of a world object as a world file gives it (type PT_*).
struct CWorldProp {
    std::string m_Name;
    int32_t m_Type = 0;
    std::string m_Text;
    LTVector m_Vector;
    float m_Real = 0.0f;
    LTRotation m_Rotation;
    int32_t m_Long = 0; // integers keep all 32 bits

    static CWorldProp Text(const char* name, const char* text) { return {name, 0, text, {}, 0.0f, {}, 0}; }
    static CWorldProp Vector(const char* name, LTVector v) { return {name, 1, "", v, 0.0f, {}, 0}; }
    static CWorldProp Color(const char* name, LTVector v) { return {name, 2, "", v, 0.0f, {}, 0}; }
    static CWorldProp Real(const char* name, float value)
    {
        return {name, 3, "", {}, value, {}, static_cast<int32_t>(value)};
    }
    static CWorldProp Bool(const char* name, bool value) { return {name, 5, "", {}, value ? 1.0f : 0.0f, {}, value}; }
    static CWorldProp Long(const char* name, int32_t value) { return {name, 6, "", {}, float(value), {}, value}; }
    static CWorldProp Rotation(const char* name, LTRotation r) { return {name, 7, "", {}, 0.0f, r, 0}; }
};

class CKyvEngine {
public:
    CKyvEngine();
    ~CKyvEngine();
    CKyvEngine(const CKyvEngine&) = delete;
    CKyvEngine& operator=(const CKyvEngine&) = delete;

    // The database handed to each module's SetMasterDatabase.
    CInterfaceDatabase* GetMasterDatabase();

    ILTServer* GetServer();
    ILTClient* GetClient();
    ILTCommon* GetCommon();
    ILTPhysics* GetPhysics();
    ILTModel* GetModel();
    ILTSoundMgr* GetSoundMgr();
    ILTDrawPrim* GetDrawPrim();
    ILTModelClient* GetModelClient();
    ILTTexInterface* GetTexInterface();
    // Takes a published interface out of the master database, so that a
    // module bound afterwards finds none under the name. False when the
    // engine publishes nothing under it.
    bool WithdrawInterface(const char* name);

    // The in-process client (the local player).
    HCLIENT GetLocalClient();

    // --- frames -----------------------------------------------------------
    // One frame: the frame time is measured on the platform clock since the
    // previous frame; messages queued to the server side are delivered to
    // the server shell, the server shell updates (and with it the network),
    // the objects update and move, every model's animations play on by the
    // whole milliseconds since they last played (PlayAnimations, raising the
    // keys they pass), a world the server side ran starts there
    // (the local client leaves the old one, the server shell prepares the
    // new one, caches its files and lets the client enter; the object it
    // answers becomes the client's object), then messages queued to the
    // client side are delivered to a running client shell, the world is
    // entered on the client side, and the client shell, told first when its
    // own object moved or turned since its last frame and, in a world,
    // switching the effects near the camera, updates (its timers, input and
    // windows) and draws. An object the server side removes is reported to
    // a running client shell first. Each message is delivered on
    // its own, so a modal loop in a message handler runs the next frames
    // inside it (ILTClient::IsShutdownRequested), which deliver the
    // messages after that one, in order. A frame inside another skips only
    // what the outer one is in the middle of: the server side, world entry,
    // and the client shell's update while the client shell draws (between
    // its Start3D and End3D). Main thread (the one the engine was made on)
    // only.
    void RunFrame();
    // One frame at a fixed step: on a manual platform clock the clock moves
    // by the step, on the real one the thread sleeps for it. The step is the
    // pace of the frames modal loops run (10 ms until the first call).
    void StepFrame(uint32_t stepMs);
    uint32_t GetFrameCount() const;
    // Engine time starts again at 'seconds' from the platform clock's present
    // reading, and so does the frame timer: for a caller that takes the clock
    // over after the engine was built (else engine time counts from a reading
    // of the real clock, far from the one taken over).
    void RestartClock(float seconds = 0.0f);

    // --- the client shell -----------------------------------------------
    // Starts the published client shell with the render mode; its answer,
    // or LT_NOTFOUND without one. A shell that answers 0 runs: it gets the
    // messages of the server side and a frame after the server side's.
    uint32_t StartClientShell(RMode* mode);
    // Ends a started client shell (leaving its world first).
    void EndClientShell();
    bool IsClientShellRunning() const;
    // Told of each message as it is handed to the running client shell
    // (main thread); null stops it.
    void SetClientDeliveryObserver(std::function<void(const CRecordedMessage&)> observer);
    // Told of each file name as either side opens it (any thread, called
    // under the engine's lock); null stops it.
    void SetOpenFileObserver(std::function<void(const char*)> observer);

    // --- what the client side is told, and what it did --------------------
    void SetEngineBuild(uint32_t build);
    void SetRenderStatus(uint32_t status);
    void SetStartGameResult(uint32_t result);
    // What BeginRenderTarget answers for a valid, free target (LT_OK draws
    // into it).
    void SetBeginRenderTargetResult(uint32_t result);
    void SetRenderModeResult(uint32_t result);
    void SetReadConfigResult(uint32_t result);
    void SetClientObject(HOBJECT object);
    void SetCommandOn(uint32_t command, bool on);
    // The main window, published as the engine object "HWND" (the host makes
    // it before it starts the client shell). Key messages that reach its
    // procedure become the client shell's key calls and the input commands
    // bound to the key (by default those the client's key table knows).
    void* CreateMainWindow();
    // The engine's key configuration: {virtual key, command} pairs.
    void SetKeyCommands(const std::vector<std::pair<uint32_t, uint32_t>>& keyCommands);
    // What the next GetMouseMovement answers.
    void SetMouseMovement(float dx, float dy);
    // The device's shader version tokens QueryShaderVersions answers (3.0
    // and 3.0 until set), or its failure when 'result' is not LT_OK.
    void SetShaderVersions(uint32_t vertexToken, uint32_t pixelToken, uint32_t result);
    // Effect files whose LoadEffectShader fails.
    void SetEffectShaderLoadFails(const char* fileName);
    void SetEngineObject(const char* name, void* object);
    // The client's render, draw-primitive, start-up and object calls, one
    // line each ("Start3D", "SetPrimStateG 0", "StartGame" ...), oldest
    // first: at least the latest 32,768 of them.
    std::vector<std::string> GetClientCalls() const;
    void ClearClientCalls();
    // The bytes of the last start request, empty before one.
    std::vector<uint8_t> GetStartGameRequest() const;
    RMode GetRenderMode() const;
    std::vector<std::string> GetShutdownMessages() const;
    // ShutdownWithMessage and Shutdown calls together.
    uint32_t GetShutdownCount() const;

    // --- messages ---------------------------------------------------------
    // Every message sent through the engine, oldest first.
    std::vector<CRecordedMessage> GetRecordedMessages() const;
    // Those from the index on (a reader that keeps its place copies only
    // what is new).
    std::vector<CRecordedMessage> GetRecordedMessagesFrom(size_t first) const;
    void ClearRecordedMessages();
    // Messages of this group and event id are recorded without their
    // payload (they carry passwords and the like).
    void RedactMessages(uint32_t group, uint32_t eventId);
    // Engine messages alive (writers and readers not yet released).
    int32_t GetLiveMessageCount() const;
    // Reads that ran past the end of a message, over all messages.
    uint64_t GetReadPastEndCount() const;
    // Messages waiting for delivery.
    size_t GetQueuedMessageCount() const;

    // --- console ----------------------------------------------------------
    // Lines printed through PrintToConsole and DebugPrint, oldest first.
    std::vector<std::string> GetConsoleLines() const;
    // Those from the index on.
    std::vector<std::string> GetConsoleLinesFrom(size_t first) const;
    void ClearConsoleLines();
    // Also write console lines to standard output (the host does).
    void SetConsoleEcho(bool echo);
    bool RunConsoleCommand(const char* line);

    // --- strings ----------------------------------------------------------
    int32_t GetLiveStringCount() const;

    // --- objects ----------------------------------------------------------
    // A plain object for tests and for the object system to grow from.
    HOBJECT CreateTestObject(const char* name);
    bool IsObjectAlive(HOBJECT object) const;
    // The number messages and the call log name the object by (0 for none).
    uint32_t GetObjectId(HOBJECT object) const;
    // The module's classes, as ObjectDLLSetup gave them.
    void RegisterObjectClasses(ClassDef** classes, int32_t count);
    // Destroys every object of the module's classes and forgets the
    // classes (before the module's code goes away).
    void ReleaseObjectClasses();
    // A world object of a registered class, made as a world file makes it
    // (creation parameter 1.0) from these properties; null when the class
    // is unknown or refuses. 'record' (optional) receives the final record.
    ILTBaseClass* CreateWorldObject(const char* className, const std::vector<CWorldProp>& props,
                                    ObjectCreateStruct* record = nullptr);
    // The module object behind an engine object, or null.
    ILTBaseClass* GetServerObject(HOBJECT object) const;
    // What the client side asks of an object.
    void SetObjectType(HOBJECT object, uint32_t type);
    void SetObjectKind(HOBJECT object, uint32_t kind);
    // Segment tests hit the object within this radius of its position;
    // without one, within the box of its dimensions (a segment that starts
    // inside that box does not hit it).
    void SetObjectHitRadius(HOBJECT object, float radius);
    void SetObjectSurfaceValues(HOBJECT object, uint32_t first, uint32_t second);
    // The engine takes a reference to the texture.
    void SetObjectModelTexture(HOBJECT object, HTEXTURE texture);
    HTEXTURE GetObjectModelTexture(HOBJECT object) const;
    // The model file, first skin and first render style of an object the
    // client made.
    std::string GetObjectModelFile(HOBJECT object) const;
    std::string GetObjectSkin(HOBJECT object) const;
    std::string GetObjectRenderStyle(HOBJECT object) const;
    // What the model shows (EngineModelPieces.cpp): the file put on it at
    // (kind, index), empty for none; the names of its shown pieces in model
    // order; the object attached at a parent's socket, null for none.
    std::string GetObjectModelFileAt(HOBJECT object, uint32_t kind, uint32_t index) const;
    std::vector<std::string> GetShownPieces(HOBJECT object) const;
    HOBJECT GetAttachedAt(HOBJECT parent, const char* socket) const;
    // Light, colour and sky calls of the object classes, one line each
    // ("SetObjectLightValue 3", "AddObjectToSky 3 1" ...: object ids), and
    // the calls on scale, attachments, animations and physics flags: at
    // least the latest 32,768 of them.
    std::vector<std::string> GetObjectCallLog() const;
    void ClearObjectCallLog();
    // The effect message attached to the object (route ToObject, target the
    // object); empty (no bits) when none is.
    CRecordedMessage GetObjectEffectMessage(HOBJECT object) const;
    // A water grid or particle system the client set up; false for an object
    // that is none.
    bool GetPolyGrid(HOBJECT grid, CPolyGridSnapshot* snapshot) const;
    bool GetParticleSystem(HOBJECT system, CParticleSystemSnapshot* snapshot) const;
    // Every object's code 14, in creation order (a world has been loaded).
    void NotifyAllObjectsCreated();

    // --- the world ---------------------------------------------------------
    // The world's box (GetWorldBox); empty at the origin until set.
    void SetWorldBox(const LTVector& min, const LTVector& max);
    // The client's view box (ILTClient::GetViewBox); empty until set.
    void SetViewBox(const LTVector& min, const LTVector& max);
    // A box that segment queries hit: the world's when 'object' is null,
    // else that object's.
    void AddCollisionBox(const LTVector& min, const LTVector& max, HOBJECT object = nullptr);
    void ClearCollisionBoxes();
    // Segment queries the server interface answered so far.
    uint64_t GetSegmentQueryCount() const;
    // Motion (EngineMotion.cpp): the velocity an object moves with each
    // frame, the last speed factor it was given, and the surface it stands
    // on (null: none).
    LTVector GetObjectVelocity(HOBJECT object) const;
    float GetObjectSpeed(HOBJECT object) const;
    void SetStandingSurface(HOBJECT object, HOBJECT surface);
    // Level data that QueryObjectData gives for (index, kind).
    void SetBlindObjectData(uint32_t index, uint32_t kind, std::vector<uint8_t> data);
    // The client's world data blocks (ILTClient::ReadWorldData) come from the
    // same level data; how many reads are not yet released.
    int32_t GetHeldWorldDataCount() const;
    // A world surface that box queries find when its box touches theirs;
    // its id.
    uint32_t AddWorldSurface(const LTVector& min, const LTVector& max, const LTPlane& plane,
                             std::vector<LTPlane> edges);
    // The callback a canvas object was given; false for an object without.
    bool GetCanvasCallback(HOBJECT object, LTCanvasCallback* callback) const;
    // A model file the object system knows (file names match without regard
    // to case or to the kind of slash).
    void RegisterModel(const char* fileName, CModelDesc model);
    // Plays every model's animations on, as each frame does with the time
    // since the last (RunFrame): every tracker's time moves by the
    // milliseconds (at its rate; a looping animation wraps, a one-shot stops
    // at its end), and each string key passed on the way is raised, in
    // order: code 5 to the object's class (the key's words, the tracker),
    // then the running client shell's OnModelKey.
    void PlayAnimations(uint32_t milliseconds);
    // The length GetSoundValue answers for sounds of this file.
    void SetSoundLength(const char* fileName, float seconds);

    // --- the client's screen, loops and 2-D drawing -----------------------
    // The screen surface's size (1024 x 768 until set).
    void SetScreenSize(uint32_t width, uint32_t height);
    // ILTClient::IsShutdownRequested, the modal loops' pass: true once
    // RequestShutdown was called; else the poll's answer when one is set
    // (tests answer modal loops with it); else one frame at the pace of the
    // last StepFrame, as an engine step runs one, and then whether
    // RequestShutdown was called meanwhile.
    void SetShutdownPoll(std::function<bool()> poll);
    void RequestShutdown();
    uint32_t GetRefreshCount() const;
    bool IsGameInputEnabled() const;
    // Every list drawn since the last clear, oldest first. With
    // keepPrimitives off, draws are only counted.
    std::vector<CRecordedDraw> GetRecordedDraws() const;
    void ClearRecordedDraws();
    void SetDrawRecording(bool keepPrimitives);
    // Whether the client's calls (GetClientCalls), the object system's call
    // log and the messages sent (GetRecordedMessages) are kept; on from the
    // start. Off, the engine keeps nothing of them and builds nothing for
    // them: what a benchmark of a long run wants.
    void SetCallRecording(bool keep);
    uint64_t GetDrawCallCount() const;
    // False for a handle the engine never made.
    bool GetTexture(HTEXTURE texture, CTextureSnapshot* snapshot) const;
    // The image files (textures and animated images) that a load asked for
    // and could not read or decode, each once, in order.
    std::vector<std::string> GetMissingImages() const;
    int32_t GetLiveTextureCount() const;

    // --- sound, physics and cache ----------------------------------------
    // The sounds played, in order: every one with a handle, and of the rest
    // the latest few thousand.
    std::vector<CRecordedSound> GetRecordedSounds() const;
    // The sound has played to its end.
    bool EndSound(HLTSOUND sound);
    // What PlaySound answers from now on (LT_OK plays and records).
    void SetSoundPlayResult(LTRESULT result);
    // The 3-D providers the sound system offers ("DirectSound Hardware",
    // "DirectSound Software" until set), and InitSound's answer.
    void SetSoundProviders(std::vector<std::string> names);
    void SetSoundInitResult(LTRESULT result);
    // The client's start-up record, when InitSound was called.
    std::optional<InitSoundInfo> GetSoundInitRecord() const;
    uint16_t GetSoundVolume() const;
    // Where GetSoundListener puts the listener (the origin until set).
    void SetSoundListener(const LTVector& position);
    // The client's EnableByHandle and EnableByCode calls ("handle 7 1",
    // "code 3 0"), oldest first.
    std::vector<std::string> GetSwitchCalls() const;
    void ClearSwitchCalls();
    // Values GetRandomFloat and GetRandomInt answer first (clamped to the
    // range asked, truncated for integers), one per call, before the
    // generator's.
    void QueueRandomValues(std::vector<double> values);
    std::vector<std::string> GetCachedFiles() const;
    // What went to the server interface's text output, oldest first.
    std::vector<std::string> GetOutputTexts() const;

    // --- textures -----------------------------------------------------------
    // A texture with one reference, which the caller releases through the
    // texture interface.
    HTEXTURE CreateTexture(uint32_t width, uint32_t height);

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};
