// The draw-primitive interface: every call is recorded.
#include "EngineDrawPrim.h"

#include <cstdio>
#include <string>

#include "EngineClient.h"

const char* CEngineDrawPrim::GetClassName()
{
    return "CLTDrawPrim";
}

LTRESULT CEngineDrawPrim::Record(const char* call, uint32_t value)
{
    m_pRecord->Log(std::string(call) + " " + std::to_string(value));
    return LT_OK;
}

LTRESULT CEngineDrawPrim::SetTexture(HTEXTURE texture)
{
    m_pRecord->Log(texture ? "SetTexture" : "SetTexture null");
    return LT_OK;
}

LTRESULT CEngineDrawPrim::DrawPrim(const LT_POLYGT4* quads, uint32_t count)
{
    if (!quads && count)
        return LT_INVALIDPARAMS;
    char line[160] = "DrawPrim 0";
    if (count) {
        const LT_VERTGT& a = quads[0].verts[0];
        const LT_VERTGT& c = quads[0].verts[2];
        std::snprintf(line, sizeof(line), "DrawPrim %u (%g,%g)-(%g,%g) uv (%g,%g)-(%g,%g)", count, a.x, a.y, c.x, c.y,
                      a.u, a.v, c.u, c.v);
    }
    m_pRecord->Log(line);
    return LT_OK;
}
