// Effect-shader versions, the reflection target, fade-in and matrices.
#include "EffectShaderMgr.h"

#include <cmath>
#include <memory>
#include <utility>

#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "ilttexinterface.h"
#include "kyvwin.h"

namespace {

std::unique_ptr<CEffectShaderMgr>& Slot()
{
    static std::unique_ptr<CEffectShaderMgr> manager;
    return manager;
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
    const struct {
        uint32_t version;
        int32_t major, minor;
        const char* text;
    } steps[] = {{0x0100, 1, -1, "1.0"}, {0x0101, 1, 1, "1.1"}, {0x0200, 2, 0, "2.0"}, {0x0300, 3, 0, "3.0"}};
    for (const auto& step : steps) {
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
        if (!(std::fabs(work[pivot][column]) > 0.001f))
            return matrix;
        if (pivot != column)
            for (int c = 0; c < 8; ++c)
                std::swap(work[pivot][c], work[column][c]);
        const float scale = work[column][column];
        for (int c = 0; c < 8; ++c)
            work[column][c] /= scale;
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

CEffectShaderMgr::CEffectShaderMgr()
{
    // PLACEHOLDER: the engine's render manager offers no effect pool or
    // shader loading yet; the device query is made.
    QueryGraphicDevice();
}

CEffectShaderMgr::~CEffectShaderMgr()
{
    ReleaseReflection();
    m_FadeIn.clear();
}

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
    if (m_nVertexVersion < 101 || m_nPixelVersion < 200)
        return nullptr;
    if (!m_hReflection && g_pILTTexInterface)
        g_pILTTexInterface->CreateTextureEx(&m_hReflection, TEXFMT_ARGB8888, 1, nullptr, m_nReflectionWidth,
                                            m_nReflectionHeight, 1);
    return m_hReflection;
}

void CEffectShaderMgr::ReleaseReflection()
{
    if (m_hReflection && g_pILTTexInterface)
        g_pILTTexInterface->ReleaseTextureB(m_hReflection);
    m_hReflection = nullptr;
}

int32_t CEffectShaderMgr::QueryGraphicDevice()
{
    // PLACEHOLDER: the engine does not report the device's shader versions
    // yet, so the caps count as unreadable and the versions stay 0.
    Print("Error: Could not query the device caps!");
    return 1;
}

void CEffectShaderMgr::ApplyShaderVersions(uint32_t vertexToken, uint32_t pixelToken)
{
    Print("QueryGraphicDevice:");
    Print("--------------------------------------------------------------------------------");
    int32_t major = 0, minor = 0;
    DecodeVersion(pixelToken, 0xFFFF0000u, "Pixel", major, minor);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Graphic device supports Pixel Shader version %d.%d or greater.", major, minor);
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
        m_FadeIn[object] = now;
        return 0.5f;
    }
    const uint32_t elapsed = now - it->second;
    if (elapsed <= kFadeInMs)
        return (float(elapsed) / float(kFadeInMs) + 1.0f) * 0.5f;
    m_FadeIn.erase(it);
    if (g_pILTCommon)
        g_pILTCommon->SetObjectFlags(object, OFT_User, 0, kFadeInFlag);
    return 1.0f;
}

void CEffectShaderMgr::SetShaderParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms)
{
    (void)effect;
    (void)shaderId;
    (void)object;
    (void)transforms;
}
