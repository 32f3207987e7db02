// Effect-shader versions, the reflection target, fade-in and matrices.
#include "EffectShaderMgr.h"

#include <cmath>
#include <memory>
#include <utility>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "d3d9.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltrendermgr.h"
#include "ilttexinterface.h"
#include "kyvwin.h"

namespace {

// Owns the single manager. Being local to a function, the pointer is constructed on the first call
// and so is ready however early GetInstance runs.
std::unique_ptr<CEffectShaderMgr>& Slot()
{
    static std::unique_ptr<CEffectShaderMgr> manager;
    return manager;
}

// The vertex layouts of the effect shaders, all in stream 0.
constexpr uint8_t kF2 = D3DDECLTYPE_FLOAT2, kF3 = D3DDECLTYPE_FLOAT3, kF4 = D3DDECLTYPE_FLOAT4,
                  kColour = D3DDECLTYPE_D3DCOLOR, kUByte4 = D3DDECLTYPE_UBYTE4;
// Each element below reads stream, byte offset, type, method, usage, usage index. An offset is the
// sum of the sizes before it: in kDeclA the position takes 12 bytes, so the blend weights start at
// 12, and the texture coordinates at 40 end a 48-byte vertex.
constexpr uint8_t kPos = D3DDECLUSAGE_POSITION, kNormal = D3DDECLUSAGE_NORMAL, kTex = D3DDECLUSAGE_TEXCOORD,
                  kCol = D3DDECLUSAGE_COLOR;
constexpr D3DVERTEXELEMENT9 kDeclA[] = {{0, 0, kF3, 0, kPos, 0},
                                        {0, 12, kF3, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                        {0, 24, kUByte4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                        {0, 28, kF3, 0, kNormal, 0},
                                        {0, 40, kF2, 0, kTex, 0},
                                        D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kDeclB[] = {{0, 0, kF3, 0, kPos, 0},
                                        {0, 12, kF3, 0, kNormal, 0},
                                        {0, 24, kColour, 0, kCol, 0},
                                        {0, 28, kF3, 0, kTex, 0},
                                        {0, 40, kF3, 0, D3DDECLUSAGE_TANGENT, 0},
                                        {0, 52, kF3, 0, D3DDECLUSAGE_BINORMAL, 0},
                                        D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kDeclC[] = {{0, 0, kF3, 0, kPos, 0},
                                        {0, 12, kColour, 0, kCol, 0},
                                        {0, 16, kF3, 0, kNormal, 0},
                                        {0, 28, kF3, 0, kTex, 0},
                                        D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kDeclD[] = {
    {0, 0, kF4, 0, kPos, 0}, {0, 16, kColour, 0, kCol, 0}, {0, 20, kF2, 0, kTex, 0}, D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kDeclE[] = {
    {0, 0, kF4, 0, kPos, 0}, {0, 16, kF2, 0, kTex, 0}, {0, 24, kColour, 0, kCol, 0}, D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kDeclF[] = {{0, 0, kF3, 0, kPos, 0},
                                        {0, 12, kColour, 0, kCol, 0},
                                        {0, 16, kF3, 0, kNormal, 0},
                                        {0, 28, kF2, 0, kTex, 0},
                                        D3DDECL_END()};
constexpr D3DVERTEXELEMENT9 kDeclG[] = {{0, 0, kF4, 0, kPos, 0},
                                        {0, 16, kColour, 0, kCol, 0},
                                        {0, 20, kF2, 0, kTex, 0},
                                        {0, 28, kF2, 0, kTex, 1},
                                        D3DDECL_END()};
// Checks the byte size of the arrays, not of a vertex: an element takes 8 bytes, so the six
// entries of kDeclA, end marker included, make 48. These are the sizes handed to LoadShader.
static_assert(sizeof(kDeclA) == 48 && sizeof(kDeclB) == 56 && sizeof(kDeclC) == 40 && sizeof(kDeclD) == 32 &&
              sizeof(kDeclE) == 32 && sizeof(kDeclF) == 40 && sizeof(kDeclG) == 40);

// One row per shader id. The ids are the same numbers SetShaderParams switches on, so a new row
// also needs a case there, or each draw with it prints the unsupported message.
struct ShaderFile {
    int32_t id;
    const char* file;
    const D3DVERTEXELEMENT9* declaration;
    uint32_t size;
};
// Supplies the pointer and its byte size together. It has to name the array itself, since sizeof
// on the declaration member would give only the size of a pointer.
#define KYV_DECL(d) d, sizeof(d)
// FakeWater.fxo is listed under both 35 and 37 because SetShaderParams picks different techniques
// and parameters for the two ids. Id 60 passes no vertex declaration.
const ShaderFile kShaderFiles[] = {
    {1, "Shaders\\Models\\skinnedmesh.fxo", KYV_DECL(kDeclA)},
    {5, "Shaders\\Models\\skinnedmesh_noculling.fxo", KYV_DECL(kDeclA)},
    {11, "Shaders\\Models\\skinnedmesh_spheremap.fxo", KYV_DECL(kDeclA)},
    {9, "Shaders\\Models\\grayskinnedmesh.fxo", KYV_DECL(kDeclA)},
    {10, "Shaders\\Models\\grayskinnedmesh_noculling.fxo", KYV_DECL(kDeclA)},
    {2, "Shaders\\Models\\shadowmesh.fxo", KYV_DECL(kDeclA)},
    {3, "Shaders\\Models\\EvnRefct.fxo", KYV_DECL(kDeclA)},
    {4, "Shaders\\Models\\Outline.fxo", KYV_DECL(kDeclA)},
    {6, "Shaders\\Models\\Addtive.fxo", KYV_DECL(kDeclA)},
    {7, "Shaders\\Models\\Translucence.fxo", KYV_DECL(kDeclA)},
    {8, "Shaders\\Models\\Translucence_noculling.fxo", KYV_DECL(kDeclA)},
    {34, "shaders\\World\\Water.fxo", KYV_DECL(kDeclB)},
    {35, "shaders\\World\\FakeWater.fxo", KYV_DECL(kDeclC)},
    {37, "shaders\\World\\FakeWater.fxo", KYV_DECL(kDeclC)},
    {38, "shaders\\World\\icon.fxo", KYV_DECL(kDeclD)},
    {39, "shaders\\World\\Floor.fxo", KYV_DECL(kDeclC)},
    {60, "shaders\\Fullscreen\\BlackWhite.fxo", nullptr, 0},
    {61, "shaders\\Fullscreen\\Bloom.fxo", KYV_DECL(kDeclE)},
    {62, "shaders\\Fullscreen\\Blood.fxo", KYV_DECL(kDeclE)},
    {80, "shaders\\World\\Floor_cl.fxo", KYV_DECL(kDeclF)},
    {70, "shaders\\UI\\mini_map.fxo", KYV_DECL(kDeclG)},
};
#undef KYV_DECL

// Transform kinds the engine answers.
constexpr uint32_t kWorld = 0, kView = 4, kViewProj = 6;

ShaderMatrix GetTransform(IEffectTransforms* transforms, uint32_t kind, uint32_t flag = 0)
{
    // Starting from identity gives the caller a usable matrix even if GetMatrix writes nothing.
    ShaderMatrix matrix = ShaderMatrix::Identity();
    transforms->GetMatrix(kind, flag, &matrix.m[0][0]);
    return matrix;
}

void SetVector3(IEffectShader* shader, const char* name, const LTVector& v, float w)
{
    const float vector[4] = {v.x, v.y, v.z, w};
    shader->SetVector(name, vector);
}

constexpr uint32_t kFadeInMs = 3000;
constexpr uint32_t kFadeInFlag = 256;

void Print(const char* text)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", text);
}

// The major and minor version a token reaches: each step passed sets them,
// each step missed prints its warning.
void DecodeVersion(uint32_t token, uint32_t base, const char* kind, int32_t& major, int32_t& minor)
{
    major = 0;
    minor = 0;
    // A minor of -1 leaves the current minor alone. For the pixel token 0xFFFF0200 the first three
    // steps pass and end at 2 and 0, and the last prints its warning. A token for 1.4, 0xFFFF0104,
    // stops at the 1.1 step and so comes out as 1.1.
    const struct {
        uint32_t version;
        int32_t major, minor;
        const char* text;
    } steps[] = {{0x0100, 1, -1, "1.0"}, {0x0101, 1, 1, "1.1"}, {0x0200, 2, 0, "2.0"}, {0x0300, 3, 0, "3.0"}};
    for (const auto& step : steps) {
        // The base holds the high word that marks a pixel or vertex token, so a token of zero
        // fails all four steps and leaves 0.0.
        if (token >= (base | step.version)) {
            major = step.major;
            if (step.minor >= 0)
                minor = step.minor;
        } else if (g_pLTClient) {
            g_pLTClient->PrintToConsole("Warning: %s Shader version less than %s!", kind, step.text);
        }
    }
}

} // namespace

ShaderMatrix ShaderMatrix::Identity()
{
    ShaderMatrix identity;
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    return identity;
}

ShaderMatrix MatrixMultiply(const ShaderMatrix& a, const ShaderMatrix& b)
{
    // The product is built in a separate matrix, so an input may also be the variable the result
    // is assigned to.
    ShaderMatrix c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            c.m[i][j] = sum;
        }
    return c;
}

ShaderMatrix MatrixInverse(const ShaderMatrix& matrix)
{
    // The left half starts as the input and the right half as identity. The row operations that
    // turn the left half into identity turn the right half into the inverse.
    float work[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            work[r][c] = matrix.m[r][c];
            work[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int r = column + 1; r < 4; ++r)
            if (std::fabs(work[r][column]) > std::fabs(work[pivot][column]))
                pivot = r;
        // Written as a negated comparison so that a NaN pivot also takes this exit. The caller
        // gets no signal that the inverse failed, only its own matrix back.
        if (!(std::fabs(work[pivot][column]) > 0.001f))
            return matrix;
        if (pivot != column)
            for (int c = 0; c < 8; ++c)
                std::swap(work[pivot][c], work[column][c]);
        const float scale = work[column][column];
        for (int c = 0; c < 8; ++c)
            work[column][c] /= scale;
        // Clears the column in the rows above the pivot as well as below, so no back substitution
        // is needed afterwards.
        for (int r = 0; r < 4; ++r) {
            if (r == column)
                continue;
            const float factor = work[r][column];
            for (int c = 0; c < 8; ++c)
                work[r][c] -= factor * work[column][c];
        }
    }
    ShaderMatrix inverse;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse.m[r][c] = work[r][c + 4];
    return inverse;
}

CEffectShaderMgr* CEffectShaderMgr::GetInstance()
{
    std::unique_ptr<CEffectShaderMgr>& slot = Slot();
    // The slot is filled only after the constructor has returned, so nothing reached from the
    // constructor may call GetInstance: it would find the slot empty and start building another
    // manager.
    if (!slot)
        slot = std::make_unique<CEffectShaderMgr>();
    return slot.get();
}

void CEffectShaderMgr::Create()
{
    GetInstance();
}

void CEffectShaderMgr::Destroy()
{
    Slot().reset();
}

// The order matters: the effect pool is created before the shaders are loaded, and the shader
// versions are read before anyone can ask for a reflection texture, which stays null while they
// are 0. Failures are only printed, so construction completes even when the engine interfaces are
// null.
CEffectShaderMgr::CEffectShaderMgr()
{
    if (g_pILTRenderMgr && g_pLTClient) {
        const char* format = g_pILTRenderMgr->CreateEffectPool(1) == LT_OK
                                 ? "SUCCESS: Effect Pool %d Created!"
                                 : "FAILURE: Effect Pool %d Creation Failed!";
        g_pLTClient->PrintToConsole(format, 1);
    }
    for (const ShaderFile& shader : kShaderFiles)
        LoadShader(shader.file, shader.id, shader.declaration, shader.size);
    QueryGraphicDevice();
    if (g_pILTRenderMgr && g_pLTClient) {
        // These values are used if GetSurfaceDims does not fill them in.
        uint32_t width = 1024, height = 768;
        g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height);
        if (g_pILTRenderMgr->ConfigureEffectPool(width, height, 1, 0, 1) != LT_OK)
            Print("Failed to create rendertarget");
    }
}

CEffectShaderMgr::~CEffectShaderMgr()
{
    // The manager owns the reflection target and the five lazily loaded textures, and gives each
    // back through the texture interface.
    ReleaseReflection();
    for (LazyTexture* slot : {&m_WaterNormal, &m_BackBufferTexture, &m_EquipTexture, &m_MiniMapMask, &m_BloodTexture})
        if (slot->texture && g_pILTTexInterface)
            g_pILTTexInterface->ReleaseTextureB(slot->texture);
    m_FadeIn.clear();
}

uint32_t CEffectShaderMgr::LoadShader(const char* fileName, int32_t id, const void* declaration, uint32_t size)
{
    if (!g_pILTRenderMgr)
        return LT_ERROR;
    const uint32_t result = g_pILTRenderMgr->LoadEffectShader(
        fileName, id, static_cast<const D3DVERTEXELEMENT9*>(declaration), size, 1);
    if (result != LT_OK) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Error, Effect Shader %s failed to load!", fileName);
        return result;
    }
    // An effect that loads but does not yield a technique name still counts as loaded, as the
    // result returned is that of the load.
    if (IEffectShader* shader = g_pILTRenderMgr->GetEffectShader(id)) {
        char technique[132] = {};
        if (shader->GetTechniqueName(technique, sizeof(technique)) == LT_OK) {
            // Ends the string inside the buffer even if the engine filled all of it.
            technique[sizeof(technique) - 1] = '\0';
            shader->SetTechnique(technique);
        }
    }
    return result;
}

HTEXTURE CEffectShaderMgr::Load(LazyTexture& slot)
{
    // The slot is marked only when the texture interface exists, so calls made before that do not
    // use up the single attempt.
    if (!slot.tried && g_pILTTexInterface) {
        slot.tried = true;
        if (g_pILTTexInterface->CreateTextureFromFile(&slot.texture, slot.file) != LT_OK)
            slot.texture = nullptr;
    }
    return slot.texture;
}

HTEXTURE CEffectShaderMgr::GetWaterNormalTexture()
{
    return Load(m_WaterNormal);
}

float CEffectShaderMgr::WaterTime(uint32_t& start, bool& started)
{
    const uint32_t now = timeGetTime();
    if (!started) {
        start = now;
        started = true;
    }
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps to 0.
    const uint32_t elapsed = now - start;
    // Only the next call sees the restart; this one still returns the full time, for example
    // 20.016 at 20016 ms.
    if (elapsed > 20000)
        start = now;
    return float(elapsed) * 0.001f;
}

// The target is square, sized by the larger side and rounded down to a step below it: 1280 by 720
// gives 1024, and 1024 by 768 gives 512 because the comparisons are strict. At 256 or less the
// current size stays. A texture that already exists keeps its old size until ReleaseReflection
// lets GetReflectionTexture create another.
void CEffectShaderMgr::SetReflectionSize(uint32_t width, uint32_t height)
{
    const uint32_t larger = width > height ? width : height;
    uint32_t size = m_nReflectionWidth;
    if (larger > 1024)
        size = 1024;
    else if (larger > 512)
        size = 512;
    else if (larger > 256)
        size = 256;
    m_nReflectionWidth = size;
    m_nReflectionHeight = size;
}

HTEXTURE CEffectShaderMgr::GetReflectionTexture()
{
    // Versions are stored as major * 100 + minor, so 101 means 1.1 and 200 means 2.0.
    if (m_nVertexVersion < 101 || m_nPixelVersion < 200)
        return nullptr;
    // Created on demand and then reused. While the handle is null each call tries again, unlike
    // the file textures behind Load.
    if (!m_hReflection && g_pILTTexInterface)
        g_pILTTexInterface->CreateTextureEx(&m_hReflection, TEXFMT_ARGB8888, 1, nullptr, m_nReflectionWidth,
                                            m_nReflectionHeight, 1);
    return m_hReflection;
}

void CEffectShaderMgr::ReleaseReflection()
{
    if (m_hReflection && g_pILTTexInterface)
        g_pILTTexInterface->ReleaseTextureB(m_hReflection);
    // Clearing the handle makes the next GetReflectionTexture create a target at the current size.
    m_hReflection = nullptr;
}

int32_t CEffectShaderMgr::QueryGraphicDevice()
{
    uint32_t vertexToken = 0, pixelToken = 0;
    // On failure the stored versions are not touched. After construction that means 0, which keeps
    // both GetReflectionTexture and GetWaterTexture at null.
    if (!g_pLTClient || g_pLTClient->QueryShaderVersions(&vertexToken, &pixelToken) != LT_OK) {
        Print("Error: Could not query the device caps!");
        return 1;
    }
    ApplyShaderVersions(vertexToken, pixelToken);
    return 0;
}

void CEffectShaderMgr::ApplyShaderVersions(uint32_t vertexToken, uint32_t pixelToken)
{
    Print("QueryGraphicDevice:");
    Print("--------------------------------------------------------------------------------");
    int32_t major = 0, minor = 0;
    DecodeVersion(pixelToken, 0xFFFF0000u, "Pixel", major, minor);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Graphic device supports Pixel Shader version %d.%d or greater.", major, minor);
    // The variables are reused for the vertex token below, so the pixel result has to be stored
    // first; DecodeVersion resets them on entry.
    m_nPixelVersion = major * 100 + minor;
    DecodeVersion(vertexToken, 0xFFFE0000u, "Vertex", major, minor);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Graphic device supports Vertex Shader version %d.%d or greater.", major, minor);
    m_nVertexVersion = major * 100 + minor;
    Print("--------------------------------------------------------------------------------");
}

float CEffectShaderMgr::GetFadeInFactor(HOBJECT object)
{
    const uint32_t now = timeGetTime();
    auto it = m_FadeIn.find(object);
    if (it == m_FadeIn.end()) {
        // The clock starts at the first draw that asks, not when the object or its flag was
        // created.
        m_FadeIn[object] = now;
        return 0.5f;
    }
    const uint32_t elapsed = now - it->second;
    // The factor runs from a half to one: 1500 ms gives (0.5 + 1) * 0.5 = 0.75, and 3000 ms gives
    // 1.0.
    if (elapsed <= kFadeInMs)
        return (float(elapsed) / float(kFadeInMs) + 1.0f) * 0.5f;
    // Dropping the entry and clearing the flag go together. With the flag still set, the next draw
    // would find no entry and begin the fade again at 0.5.
    m_FadeIn.erase(it);
    if (g_pILTCommon)
        g_pILTCommon->SetObjectFlags(object, OFT_User, 0, kFadeInFlag);
    return 1.0f;
}

// Sends the parameters one shader id needs for one draw. The lambdas hold the steps several ids
// share, and the switch combines them. Some steps also change the manager: they load textures,
// create the reflection target, or advance the fade and water clocks.
void CEffectShaderMgr::SetShaderParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms)
{
    auto* shader = static_cast<IEffectShader*>(effect);
    auto* source = static_cast<IEffectTransforms*>(transforms);
    if (!shader || !source)
        return;
    auto setMatrix = [shader](const char* name, const ShaderMatrix& matrix) {
        shader->SetMatrix(name, &matrix.m[0][0]);
    };
    auto setMatrixAlt = [shader](const char* name, const ShaderMatrix& matrix) {
        shader->SetMatrixAlt(name, &matrix.m[0][0]);
    };
    // An object without the ambient flag sends nothing, so MaterialAmbient is left as it is.
    auto ambient = [&] {
        if (g_pLTModelClient && g_pLTModelClient->GetAmbientFlag(object)) {
            const float material[4] = {0.9f, 0.9f, 0.9f, 1.0f};
            shader->SetVector("MaterialAmbient", material);
        }
    };
    auto fadeIn = [&] {
        // Starts at 0, so without the common interface the object is drawn with a factor of 1.0
        // and no fade clock is started.
        uint32_t flags = 0;
        if (g_pILTCommon)
            g_pILTCommon->GetObjectFlags(object, OFT_User, &flags);
        shader->SetFloat("fadein", (flags & kFadeInFlag) ? GetFadeInFactor(object) : 1.0f);
    };
    // False when no viewer is set or its position cannot be read; callers then leave the eye
    // parameter alone.
    auto viewerPosition = [&](LTVector* position) {
        return m_hViewer && g_pLTClient && g_pLTClient->GetObjectPos(m_hViewer, position) == LT_OK;
    };
    auto worldViewProj = [&] {
        setMatrixAlt("g_matWorldViewProj",
                     MatrixMultiply(GetTransform(source, kWorld), GetTransform(source, kViewProj)));
    };
    auto texture = [shader](const char* name, HTEXTURE loaded) {
        if (loaded)
            shader->SetTexture(name, loaded);
    };
    // Creates the target if needed, even while reflections are switched off. A true answer also
    // guarantees that m_hReflection is set, which is why the cases below use the member directly.
    auto reflecting = [&] { return GetReflectionTexture() && m_bReflectionsEnabled; };
    auto fullScreen = [&] {
        setMatrix("worldMatrix", GetTransform(source, kWorld, 1));
        setMatrix("viewProjMatrix", GetTransform(source, kViewProj, 1));
        shader->SetTargetTexture("g_txSrcTexture", 1);
    };

    // Declared ahead of the switch because C++ does not allow a jump to a later case label past an
    // initialised variable in the same scope. Cases with such locals of their own use braces for
    // the same reason.
    LTVector eye;
    switch (shaderId) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
        setMatrix("mViewProj", GetTransform(source, kViewProj));
        setMatrix("mView", GetTransform(source, kView));
        ambient();
        texture("texture1", Load(m_BackBufferTexture));
        fadeIn();
        break;
    case 9:
    case 10:
        setMatrix("mViewProj", GetTransform(source, kViewProj));
        ambient();
        break;
    case 11:
        setMatrix("mViewProj", GetTransform(source, kViewProj));
        setMatrix("mView", GetTransform(source, kView));
        ambient();
        fadeIn();
        break;
    case 3:
        setMatrix("mView", GetTransform(source, kView));
        setMatrix("mViewProj", GetTransform(source, kViewProj));
        texture("texture1", Load(m_EquipTexture));
        break;
    case 4: {
        LTVector position;
        if (g_pLTClient)
            g_pLTClient->GetObjectPos(object, &position);
        const LTVector camera = CCameraMgr::GetInstance()->GetCameraPosition();
        const float dx = position.x - camera.x, dy = position.y - camera.y, dz = position.z - camera.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The width grows linearly with the distance to the camera: 0.15 at 88 units and about
        // 0.279 at 188, which offsets the shrinking of distant objects on screen.
        shader->SetFloat("OutlineWidth", (distance - 88.0f) * 0.001285347f + 0.15f);
        setMatrix("mViewProj", GetTransform(source, kViewProj));
        break;
    }
    case 34: {
        worldViewProj();
        float factor = 0.0f;
        if (g_pLTClient)
            g_pLTClient->GetWaterParams(object, &factor);
        shader->SetFloat("g_fFactor", factor);
        if (g_pILTRenderMgr) {
            // The back buffer is captured for the first such surface only; later ones bind the
            // same capture until ResetFrameFlag clears the mark.
            if (!m_bBackBufferCaptured) {
                g_pILTRenderMgr->CaptureBackBuffer();
                m_bBackBufferCaptured = 1;
            }
            g_pILTRenderMgr->BindBackBuffer(shader, "backbuffer");
        }
        // The technique is chosen anew on each draw, because surfaces that share the effect can
        // need different ones and the last choice would otherwise carry over.
        if (g_pLTClient && g_pLTClient->GetWaterReflection(object)) {
            shader->SetTechnique("MultiplyBlend");
        } else if (HTEXTURE reflection = GetReflectionTexture()) {
            shader->SetTechnique("Refl_Refr");
            shader->SetTexture("reflect", reflection);
            if (viewerPosition(&eye))
                SetVector3(shader, "g_vEyePos", eye, 1.0f);
        } else {
            shader->SetTechnique("Refr");
        }
        break;
    }
    case 35: {
        const ShaderMatrix world = GetTransform(source, kWorld);
        setMatrixAlt("g_matWorld", world);
        // If the world matrix cannot be inverted, MatrixInverse hands back the world matrix
        // itself, and that is what the shader receives.
        setMatrixAlt("g_matWorldIT", MatrixInverse(world));
        setMatrixAlt("g_matWorldViewProj", MatrixMultiply(world, GetTransform(source, kViewProj)));
        const bool hasViewer = viewerPosition(&eye);
        if (hasViewer)
            SetVector3(shader, "g_vEyePos", eye, 1.0f);
        LTVector light;
        if (g_pLTClient)
            g_pLTClient->GetGlobalLightDir(&light);
        // Negated so that the vector points towards the light; w is 0 because it is a direction,
        // not a position.
        SetVector3(shader, "ldir", LTVector(-light.x, -light.y, -light.z), 0.0f);
        if (reflecting()) {
            shader->SetTechnique("Fake_Water_Ref");
            shader->SetTexture("reflect", m_hReflection);
            texture("normalmap", GetWaterNormalTexture());
            // Ids 35 and 37 each have their own start time, so a restart of one animation does not
            // make the other jump.
            shader->SetFloat("time", WaterTime(m_WaterStartA, m_bWaterStartedA));
            if (hasViewer)
                SetVector3(shader, "g_vEyePos", eye, 1.0f);
        } else {
            shader->SetTechnique("Fake_Water");
        }
        break;
    }
    case 37:
        worldViewProj();
        if (reflecting()) {
            shader->SetTechnique("Static_Fake_Water_Ref");
            shader->SetTexture("reflect", m_hReflection);
            texture("normalmap", GetWaterNormalTexture());
            shader->SetFloat("time", WaterTime(m_WaterStartB, m_bWaterStartedB));
        } else {
            shader->SetTechnique("Static_Fake_Water");
        }
        break;
    // Needs no parameters, but the case must stay: without it the id would reach the default and
    // print a message on each draw.
    case 38:
        break;
    case 39:
        worldViewProj();
        if (reflecting()) {
            shader->SetTechnique("Floor_Reflect");
            shader->SetTexture("reflect", m_hReflection);
        } else {
            shader->SetTechnique("Floor");
        }
        break;
    case 60:
    case 61:
        fullScreen();
        break;
    case 62: {
        fullScreen();
        texture("g_txBloodTexture", Load(m_BloodTexture));
        // The absolute sine pulses between 0 and 1 and repeats about every 628 ms, which is pi /
        // 0.005.
        const float factor = std::fabs(std::sin(float(timeGetTime()) * 0.005f));
        shader->SetFloat("factor", factor);
        // Packs the pulse into the top byte over 24 set bits: a factor of 0.5 becomes 127 and
        // gives 0x7FFFFFFF. The shift is done unsigned because values from 128 up reach the sign
        // bit.
        shader->SetInt("factor1", int32_t((uint32_t(int32_t(factor * 255.0f)) << 24) | 0x00FFFFFFu));
        break;
    }
    case 70:
        texture("g_txMaskTexture", Load(m_MiniMapMask));
        break;
    case 80: {
        // Kept in a local because it is sent by itself and also multiplied into the combined
        // matrix.
        const ShaderMatrix world = GetTransform(source, kWorld);
        setMatrixAlt("g_matWorld", world);
        setMatrixAlt("g_matWorldViewProj", MatrixMultiply(world, GetTransform(source, kViewProj)));
        if (viewerPosition(&eye))
            SetVector3(shader, "camera_world_pos", eye, 1.0f);
        setMatrix("g_matView", GetTransform(source, kView));
        break;
    }
    default:
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Unsupported EffectShaderID %d.", int32_t(shaderId));
        break;
    }
}

HTEXTURE CEffectShaderMgr::GetWaterTexture()
{
    // The limits are the reverse of those in GetReflectionTexture, so a device with vertex 1.1 and
    // pixel 2.0 gets a reflection target but null here. The water cases above call
    // GetWaterNormalTexture directly and do not pass this check.
    if (m_nPixelVersion < 101 || m_nVertexVersion < 200)
        return nullptr;
    return GetWaterNormalTexture();
}
