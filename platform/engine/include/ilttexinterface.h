// The engine's textures ("ILTTexInterface.Default"): loaded from image files
// of the game folder or made from pixels in memory, with pixels a module may
// rewrite, and what the engine knows of each (size, memory, file name).
#pragma once

#include "ltbasedefs.h"

// Pixel formats of CreateTextureEx. Rows are top to bottom, each texel a
// little-endian word with alpha in its top bits.
enum : uint32_t {
    TEXFMT_ARGB8888 = 1, // 32-bit texels 0xAARRGGBB
    TEXFMT_ARGB4444 = 2, // 16-bit texels 0xARGB
};

// One layer of a composed texture: 148 bytes whose layout is the engine's;
// the client passes the records on as they arrive.
struct TextureLayerRecord {
    uint8_t m_Data[148];
};
static_assert(sizeof(TextureLayerRecord) == 148);

class ILTTexInterface : public IBase {
public:
    // A texture from an image file of the game folder (any format the
    // engine's image loader reads), as 32-bit texels. Loading the same file
    // again (names compared without regard to case) gives the same texture
    // with one more reference.
    virtual LTRESULT CreateTextureFromFile(HTEXTURE* texture, const char* fileName) = 0;
    // A texture of one of the formats above from pixels (null: zeros), one
    // mip level. The flags are kept and not interpreted.
    virtual LTRESULT CreateTextureEx(HTEXTURE* texture, uint32_t format, uint32_t flags, const void* pixels,
                                     uint32_t width, uint32_t height, uint32_t mipmaps) = 0;
    // The texels of the texture, writable until EndPixelWrite: the memory,
    // the bytes per row, the size in texels and the format.
    virtual LTRESULT BeginPixelWrite(HTEXTURE texture, uint8_t** pixels, uint32_t* pitch, uint32_t* width,
                                     uint32_t* height, uint32_t* format) = 0;
    // Makes the written pixels take effect.
    virtual LTRESULT EndPixelWrite(HTEXTURE texture, uint32_t flags, uint32_t reserved) = 0;
    // Leaves the outputs untouched for a texture that is not alive.
    virtual LTRESULT GetTextureSize(HTEXTURE texture, uint32_t* width, uint32_t* height) = 0;
    virtual LTRESULT GetTextureMemorySize(HTEXTURE texture, uint32_t* bytes) = 0;
    // The name of the file the texture came from, zero-terminated, cut to
    // the buffer; LT_NOTFOUND for a texture made in memory. A texture keeps
    // its name after its last release (handles are never reused).
    virtual LTRESULT GetTextureFileName(HTEXTURE texture, char* buffer, uint32_t size) = 0;
    // Drops one reference; the texture goes with its last one.
    virtual LTRESULT ReleaseTextureB(HTEXTURE texture) = 0;

    // Composes the layers into the texture at the given size.
    virtual LTRESULT CreateTexture(HTEXTURE texture, const TextureLayerRecord* layers, uint32_t count,
                                   uint32_t width, uint32_t height) = 0;
    // The size, both outputs required; LT_INVALIDPARAMS for a texture that
    // is not alive.
    virtual LTRESULT GetTextureDims(HTEXTURE texture, uint32_t* width, uint32_t* height) = 0;
    // Drops one reference, as ReleaseTextureB does.
    virtual LTRESULT ReleaseTexture(HTEXTURE texture) = 0;
    // A texture of 32-bit texels (TEXFMT_ARGB8888, zeros) at the size; with
    // 'renderTarget' nonzero the engine can draw into it
    // (ILTClient::BeginRenderTarget). Released as any other texture.
    virtual LTRESULT CreateEmptyTexture(HTEXTURE* texture, uint32_t width, uint32_t height,
                                        uint32_t renderTarget) = 0;
    // A texture decoded from an image held in memory (any format the
    // engine's image loader reads), with one reference for the caller;
    // LT_OK, or LT_INVALIDDATA with a null texture for bytes that are no
    // image.
    virtual LTRESULT FindTexture(HTEXTURE* texture, const void* bytes, uint32_t count) = 0;
    // The pixels of an image file of the game folder (any format the engine's
    // image loader reads) as 8-bit values, one a pixel, rows top to bottom:
    // the mean of each pixel's red, green and blue (a grey image's grey).
    // The caller gives them back with FreeImagePixels. LT_MISSINGFILE or
    // LT_INVALIDDATA, with null pixels and a zero size, when there is none.
    virtual LTRESULT LoadImagePixels(const char* fileName, uint8_t** pixels, uint32_t* width, uint32_t* height) = 0;
    // Gives back what LoadImagePixels handed out; LT_INVALIDPARAMS for
    // anything else.
    virtual LTRESULT FreeImagePixels(uint8_t* pixels) = 0;

protected:
    ~ILTTexInterface() = default;
};

// The frames of an animated image object (ILTClient::QueryTextureInfo).
class ILTTextureInfo {
public:
    virtual LTRESULT GetFrameCount(uint32_t animation, uint32_t* count) = 0;
    // The animation's length in milliseconds.
    virtual LTRESULT GetAnimLength(uint32_t* milliseconds, uint32_t animation) = 0;
    // The texture of one frame, with a reference for the caller, who
    // releases it (ILTTexInterface::ReleaseTextureB).
    virtual LTRESULT GetFrameTexture(HTEXTURE* texture, uint32_t animation, uint32_t frame) = 0;

protected:
    ~ILTTextureInfo() = default;
};
