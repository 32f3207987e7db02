// The effect-shader manager: the device's shader versions, the water
// reflection target and its size, the fade-in clock of appearing objects
// and the parameters the engine asks for before it draws with a shader.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ltbasedefs.h"

// 4 x 4 floats in row order.
struct ShaderMatrix {
    float m[4][4] = {};
    static ShaderMatrix Identity();
};

ShaderMatrix MatrixMultiply(const ShaderMatrix& a, const ShaderMatrix& b);
// Gauss-Jordan with partial pivoting; a column whose largest remaining
// absolute value is not above 0.001 answers the input unchanged.
ShaderMatrix MatrixInverse(const ShaderMatrix& matrix);

class CEffectShaderMgr {
public:
    static CEffectShaderMgr* GetInstance();
    static void Create();
    static void Destroy();

    CEffectShaderMgr();
    ~CEffectShaderMgr();
    CEffectShaderMgr(const CEffectShaderMgr&) = delete;
    CEffectShaderMgr& operator=(const CEffectShaderMgr&) = delete;

    void SetViewer(HOBJECT camera) { m_hViewer = camera; }
    void ResetFrameFlag() { m_bBackBufferCaptured = 0; }
    void SetReflectionSize(uint32_t width, uint32_t height);
    void SetReflectionEnabled(bool enabled) { m_bReflectionsEnabled = enabled ? 1 : 0; }
    // Null unless vertex shaders reach 1.1 and pixel shaders 2.0.
    HTEXTURE GetReflectionTexture();
    // Loaded from "Textures/WaterNormal2.dtx" on first use.
    HTEXTURE GetWaterNormalTexture();
    // The texture of the water surfaces: the water normal texture, or null
    // unless vertex shaders reach 2.0 and pixel shaders 1.1.
    HTEXTURE GetWaterTexture();
    void ReleaseReflection();
    uint32_t GetReflectionSize() const { return m_nReflectionWidth; }

    // 0, or 1 when the device capabilities cannot be read.
    int32_t QueryGraphicDevice();
    // Takes the device's vertex and pixel shader version tokens.
    void ApplyShaderVersions(uint32_t vertexToken, uint32_t pixelToken);
    int32_t GetVertexShaderVersion() const { return m_nVertexVersion; }
    int32_t GetPixelShaderVersion() const { return m_nPixelVersion; }

    // 0.5 on the first draw of a fading object, rising to 1.0 over three
    // seconds; then the object's fade-in flag is cleared.
    float GetFadeInFactor(HOBJECT object);

    // The shell's per-draw callback: 'effect' is the engine's IEffectShader
    // and 'transforms' its IEffectTransforms.
    void SetShaderParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms);

    // Loads one effect file under the id and selects its first technique;
    // the engine's answer (0 on success).
    static uint32_t LoadShader(const char* fileName, int32_t id, const void* declaration, uint32_t size);

private:
    // A texture loaded on first use; a failed load is not retried.
    struct LazyTexture {
        const char* file;
        HTEXTURE texture = nullptr;
        bool tried = false;
    };
    static HTEXTURE Load(LazyTexture& slot);
    // Water animation seconds, restarting after 20 s.
    static float WaterTime(uint32_t& start, bool& started);

    HOBJECT m_hViewer = nullptr;
    int32_t m_bBackBufferCaptured = 0;
    HTEXTURE m_hReflection = nullptr;
    uint32_t m_nReflectionWidth = 512;
    uint32_t m_nReflectionHeight = 512;
    int32_t m_bReflectionsEnabled = 0;
    int32_t m_nVertexVersion = 0;
    int32_t m_nPixelVersion = 0;
    std::map<HOBJECT, uint32_t> m_FadeIn;
    LazyTexture m_WaterNormal{"Textures/WaterNormal2.dtx"};
    LazyTexture m_BackBufferTexture{"../Textures/bb_1.dtx"};
    LazyTexture m_EquipTexture{"Textures/EquipEvn.dtx"};
    LazyTexture m_MiniMapMask{"hud/Texture/mini_map_mask.dtx"};
    LazyTexture m_BloodTexture{"hud/Texture/Blood.dtx"};
    uint32_t m_WaterStartA = 0;
    uint32_t m_WaterStartB = 0;
    bool m_bWaterStartedA = false;
    bool m_bWaterStartedB = false;
};
