// The engine's render manager interface ("ILTRenderMgr.Default"): the effect
// pool, the effect shaders loaded into it and the back-buffer capture the
// water shader reads. The client binds it and checks it at start-up.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

struct D3DVERTEXELEMENT9;

// One loaded effect shader: the parameter setters the client uses before
// the engine draws with it. Matrices are 16 floats, 4 x 4 in row order.
class IEffectShader {
public:
    virtual LTRESULT SetFloat(const char* name, float value) = 0;
    virtual LTRESULT SetInt(const char* name, int32_t value) = 0;
    virtual LTRESULT SetMatrix(const char* name, const float* matrix) = 0;
    // The second matrix setter (transposed upload).
    virtual LTRESULT SetMatrixAlt(const char* name, const float* matrix) = 0;
    virtual LTRESULT SetTechnique(const char* name) = 0;
    virtual LTRESULT SetTexture(const char* name, HTEXTURE texture) = 0;
    virtual LTRESULT SetTargetTexture(const char* name, uint32_t target) = 0;
    virtual LTRESULT SetVector(const char* name, const float* vector4) = 0;
    // The shader's first technique into the buffer; 0 on success.
    virtual LTRESULT GetTechniqueName(char* buffer, uint32_t size) = 0;

protected:
    ~IEffectShader() = default;
};

// What the engine passes with a draw: a matrix by kind (0 world, 4 view,
// 6 view-projection) and flag (1 for the full-screen passes).
class IEffectTransforms {
public:
    virtual LTRESULT GetMatrix(uint32_t kind, uint32_t flag, float* matrix) = 0;

protected:
    ~IEffectTransforms() = default;
};

class ILTRenderMgr : public IBase {
public:
    virtual LTRESULT CreateEffectPool(uint32_t pool) = 0;
    // The render targets of the pool: size, count, format and flags.
    virtual LTRESULT ConfigureEffectPool(uint32_t width, uint32_t height, uint32_t count, uint32_t format,
                                         uint32_t flags) = 0;
    // Loads a compiled effect file under the id with its vertex declaration
    // (size in bytes, end marker included); 0 on success.
    virtual LTRESULT LoadEffectShader(const char* fileName, int32_t id, const D3DVERTEXELEMENT9* declaration,
                                      uint32_t declarationSize, uint32_t pool) = 0;
    // Null for an id never loaded.
    virtual IEffectShader* GetEffectShader(int32_t id) = 0;
    virtual LTRESULT CaptureBackBuffer() = 0;
    virtual LTRESULT BindBackBuffer(IEffectShader* shader, const char* name) = 0;

protected:
    ~ILTRenderMgr() = default;
};
