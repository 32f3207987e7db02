// The engine's texture interface ("ILTTexInterface.Default").
#pragma once

#include "ltbasedefs.h"

// One layer of a composed texture: 148 bytes whose layout is the engine's;
// the client passes the records on as they arrive.
struct TextureLayerRecord {
    uint8_t m_Data[148];
};
static_assert(sizeof(TextureLayerRecord) == 148);

class ILTTexInterface : public IBase {
public:
    // Composes the layers into the texture at the given size.
    virtual LTRESULT CreateTexture(HTEXTURE texture, const TextureLayerRecord* layers, uint32_t count,
                                   uint32_t width, uint32_t height) = 0;
    virtual LTRESULT GetTextureDims(HTEXTURE texture, uint32_t* width, uint32_t* height) = 0;
    // Drops one reference to the texture.
    virtual LTRESULT ReleaseTextureHandle(HTEXTURE texture) = 0;

protected:
    ~ILTTexInterface() = default;
};
