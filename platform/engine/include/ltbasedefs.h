// Basic types of the engine host's interfaces: result codes, handles,
// vectors and rotations, and the records the modules hand to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ModuleBinding.h"

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------
typedef uint32_t LTRESULT;

enum : LTRESULT {
    LT_OK = 0,
    LT_ERROR = 1,
    LT_FINISHED = 2,
    LT_MISSINGFILE = 22,
    LT_NOTINWORLD = 21,
    LT_OBJECTNOTINWORLD = 25,
    LT_MISSINGCLASS = 52,
    LT_INVALIDPARAMS = 60,
    LT_NOTFOUND = 61,
    LT_ALREADYEXISTS = 62,
    LT_INVALIDDATA = 66,
    LT_OUTOFMEMORY = 67,
    LT_NOCHANGE = 70,
    LT_NOTINITIALIZED = 73,
    LT_INVALIDFILE = 77,
    LT_UNSUPPORTED = 83,
    LT_YES = 86,
    LT_NO = 87,
    LT_BUFFERTOOSMALL = 91,
    LT_ALREADYINITIALIZED = 92,
};

typedef int32_t LTBOOL;
#ifndef LTTRUE
#define LTTRUE 1
#define LTFALSE 0
#endif

// ---------------------------------------------------------------------------
// Handles. Opaque to the modules; the engine owns what they point at.
// ---------------------------------------------------------------------------
struct LTObjectHandle;
struct LTClassHandle;
struct LTStringHandle;
struct LTConsoleVarHandle;
struct LTClientHandle;
struct LTSoundHandle;
struct LTTextureHandle;

typedef LTObjectHandle* HOBJECT;
typedef LTClassHandle* HCLASS;
typedef LTStringHandle* HSTRING;
typedef LTConsoleVarHandle* HCONSOLEVAR;
typedef LTClientHandle* HCLIENT;
typedef LTSoundHandle* HLTSOUND;
typedef LTTextureHandle* HTEXTURE;
struct LTAttachmentHandle;
typedef LTAttachmentHandle* HATTACHMENT;

// Model parts a model file defines, by number; the invalid value means none.
typedef uint32_t HMODELSOCKET;
typedef uint32_t HMODELPIECE;
typedef uint32_t HMODELANIM;
typedef uint8_t ANIMTRACKERID;
constexpr uint32_t INVALID_MODEL_SOCKET = 0xFFFFFFFFu;
constexpr uint32_t INVALID_MODEL_PIECE = 0xFFFFFFFFu;
constexpr uint32_t INVALID_ANI = 0xFFFFFFFFu;
// The tracker that plays an object's main animation.
constexpr ANIMTRACKERID MAIN_TRACKER = 0xFF;

// The words of a string key an animation passed (engine code 5 to the
// object, and the client shell's model-key notice).
struct ModelStringKey {
    const char* const* m_ppWords = nullptr;
    int32_t m_nWords = 0;
};

// ---------------------------------------------------------------------------
// Vectors and rotations
// ---------------------------------------------------------------------------
struct LTVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    LTVector() = default;
    LTVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    bool operator==(const LTVector&) const = default;
};
static_assert(sizeof(LTVector) == 12);

// A quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct LTRotation {
    float m_Quat[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    LTRotation() = default;
    LTRotation(float x, float y, float z, float w) : m_Quat{x, y, z, w} {}
    bool operator==(const LTRotation&) const = default;
};
static_assert(sizeof(LTRotation) == 16);

// A particle of a particle-system object: where it is (relative to the
// system), how it moves, its colour (0 to 255 per channel), alpha (0 to 1),
// size, and its life left and total life in seconds.
struct LTParticle {
    LTVector m_Pos;
    LTVector m_Velocity;
    LTVector m_Color;
    float m_Alpha = 1.0f;
    float m_Size = 1.0f;
    float m_Lifetime = 0.0f;
    float m_TotalLifetime = 0.0f;
    LTParticle* m_pNext = nullptr;
};

// A plane: the points p with dot(m_Normal, p) = m_Dist.
struct LTPlane {
    LTVector m_Normal;
    float m_Dist = 0.0f;
};
struct LTSurfacePlanes {
    LTPlane m_Plane;
    const LTPlane* m_pEdges = nullptr;
    uint32_t m_nEdges = 0;
};

// What a canvas object's callback writes: vertices (colour ARGB) and,
// when asked, one light record per particle.
struct LTCanvasVertex {
    LTVector m_Pos;
    float m_U = 0.0f, m_V = 0.0f;
    uint32_t m_Colour = 0;
};
struct LTCanvasLight {
    LTVector m_Pos;
    LTVector m_Colour;
};
// One fetch: vertices from m_nFirstVertex on, at most m_nMaxVertices; the
// callback sets the counts written and answers whether it wrote its last.
struct LTCanvasRequest {
    uint32_t m_nFirstVertex = 0;
    LTCanvasVertex* m_pVertices = nullptr;
    uint32_t m_nMaxVertices = 0;
    uint32_t m_nVertices = 0;
    LTCanvasLight* m_pLights = nullptr;
    uint32_t m_nMaxLights = 0;
    uint32_t m_nLights = 0;
};
typedef bool (*LTCanvasFn)(LTCanvasRequest& request, void* owner);
struct LTCanvasCallback {
    LTCanvasFn m_pFn = nullptr;
    void* m_pOwner = nullptr;
    LTVector m_Min, m_Max;
    const char* m_pTexture = nullptr;
    uint32_t m_Flags = 0;
    uint32_t m_Flags2 = 0;
};

// Sixteen floats, row-major: rotation in the upper-left 3 x 3, translation in
// the last column of the first three rows.
struct LTMatrix {
    float m[4][4] = {};
};
static_assert(sizeof(LTMatrix) == 64);

// A screen rectangle in pixels: left, top, right, bottom.
struct LTRect {
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
};
static_assert(sizeof(LTRect) == 16);
// A position, rotation and scale (a model socket's place).
struct LTransform {
    LTVector m_Pos;
    LTRotation m_Rot;
    LTVector m_Scale{1.0f, 1.0f, 1.0f};
};

// ---------------------------------------------------------------------------
// Console commands
// ---------------------------------------------------------------------------
typedef void (*LTCommandFn)(int argc, char** argv);

// ---------------------------------------------------------------------------
// Kinds of object flags (ILTCommon::SetObjectFlags)
// ---------------------------------------------------------------------------
enum : uint32_t {
    OFT_Flags = 0,
    OFT_Flags2 = 1,
    OFT_User = 2,
    OFT_Client = 3,
    OFT_Count = 4,
};

// Message send flags.
enum : uint32_t {
    MESSAGE_GUARANTEED = 1,
};

// Files the server may be asked to cache (ILTServer::CacheFile).
enum : uint32_t {
    FT_MODEL = 0,
    FT_SPRITE = 1,
    FT_TEXTURE = 2,
    FT_SOUND = 3,
};

// The engine's root of every object class; defined with the object classes.
class ILTBaseClass;
// A property value as the engine gives it to GetPropGeneric; defined with the
// object classes.
struct GenericProp;
// The creation record of an object; defined with the object classes.
struct ObjectCreateStruct;
