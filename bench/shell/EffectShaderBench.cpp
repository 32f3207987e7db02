#include <benchmark/benchmark.h>

#include <cstring>

#include "EffectShaderMgr.h"
#include "iltrendermgr.h"

namespace {

// A shader that takes every parameter and keeps nothing, and fixed
// transforms: what is measured is the manager's own work.
class CNullShader final : public IEffectShader {
public:
    LTRESULT SetFloat(const char*, float) override { return LT_OK; }
    LTRESULT SetInt(const char*, int32_t) override { return LT_OK; }
    LTRESULT SetMatrix(const char*, const float*) override { return LT_OK; }
    LTRESULT SetMatrixAlt(const char*, const float*) override { return LT_OK; }
    LTRESULT SetTechnique(const char*) override { return LT_OK; }
    LTRESULT SetTexture(const char*, HTEXTURE) override { return LT_OK; }
    LTRESULT SetTargetTexture(const char*, uint32_t) override { return LT_OK; }
    LTRESULT SetVector(const char*, const float*) override { return LT_OK; }
    LTRESULT GetTechniqueName(char*, uint32_t) override { return LT_ERROR; }
};

class CFixedTransforms final : public IEffectTransforms {
public:
    LTRESULT GetMatrix(uint32_t kind, uint32_t, float* matrix) override
    {
        ShaderMatrix source = ShaderMatrix::Identity();
        source.m[3][0] = float(kind);
        std::memcpy(matrix, &source.m[0][0], sizeof(source));
        return LT_OK;
    }
};

// 10,000 parameter sets per iteration over the shaders the engine draws
// most: skinned models, the fake water (matrix inverse) and the floor.
void BM_SetShaderParams10000(benchmark::State& state)
{
    const uint32_t id = uint32_t(state.range(0));
    CEffectShaderMgr shaders;
    CNullShader shader;
    CFixedTransforms transforms;
    for (auto _ : state) {
        for (int call = 0; call < 10000; ++call)
            shaders.SetShaderParams(&shader, id, nullptr, &transforms);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SetShaderParams10000)->Arg(9)->Arg(35)->Arg(39)->Arg(80);

} // namespace
