// Inside the engine: textures (ILTTexInterface) with real pixels, and the
// animated image objects of the client (their frames are textures).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "KyvEngine.h"
#include "ilttexinterface.h"

struct CEngineClientState;

// One texture. Records live as long as the engine, so that a handle is never
// reused and keeps its file name after its last release.
struct LTTextureHandle {
    std::string m_FileName; // as first loaded; empty for a memory texture
    std::string m_Key;      // lower case, for sharing file textures
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Format = 0;
    uint32_t m_Flags = 0;
    int32_t m_References = 0;
    bool m_bAlive = false;
    bool m_bRenderTarget = false;
    std::vector<uint8_t> m_Pixels;
};

class CEngineTexInterface final : public ILTTexInterface {
public:
    CEngineTexInterface();
    ~CEngineTexInterface();
    const char* GetClassName() override { return "CLTTexInterface"; }

    LTRESULT CreateTextureFromFile(HTEXTURE* texture, const char* fileName) override;
    LTRESULT CreateTextureEx(HTEXTURE* texture, uint32_t format, uint32_t flags, const void* pixels, uint32_t width,
                             uint32_t height, uint32_t mipmaps) override;
    LTRESULT BeginPixelWrite(HTEXTURE texture, uint8_t** pixels, uint32_t* pitch, uint32_t* width,
                             uint32_t* height, uint32_t* format) override;
    LTRESULT EndPixelWrite(HTEXTURE texture, uint32_t flags, uint32_t reserved) override;
    LTRESULT GetTextureSize(HTEXTURE texture, uint32_t* width, uint32_t* height) override;
    LTRESULT GetTextureMemorySize(HTEXTURE texture, uint32_t* bytes) override;
    LTRESULT GetTextureFileName(HTEXTURE texture, char* buffer, uint32_t size) override;
    LTRESULT ReleaseTextureB(HTEXTURE texture) override;
    LTRESULT CreateTexture(HTEXTURE texture, const TextureLayerRecord* layers, uint32_t count, uint32_t width,
                           uint32_t height) override;
    LTRESULT GetTextureDims(HTEXTURE texture, uint32_t* width, uint32_t* height) override;
    LTRESULT ReleaseTexture(HTEXTURE texture) override;
    LTRESULT CreateEmptyTexture(HTEXTURE* texture, uint32_t width, uint32_t height, uint32_t renderTarget) override;
    LTRESULT FindTexture(HTEXTURE* texture, const void* bytes, uint32_t count) override;
    LTRESULT LoadImagePixels(const char* fileName, uint8_t** pixels, uint32_t* width, uint32_t* height) override;
    LTRESULT FreeImagePixels(uint8_t* pixels) override;

    // Inside the engine: where the composition of layers is logged.
    void SetRecord(CEngineClientState* record) { m_pRecord = record; }
    // A blank memory texture with one reference (the engine's own, such as a
    // model's texture).
    HTEXTURE CreateBlank(uint32_t width, uint32_t height);
    bool IsAlive(HTEXTURE texture) const;
    // Alive and made as a render target; its size.
    bool IsRenderTarget(HTEXTURE texture, uint32_t* width, uint32_t* height) const;
    // What is drawn into a render target: 'paint' gets its pixels (4 bytes
    // a pixel, rows top to bottom), its width and height, under the store's
    // lock. False, and nothing painted, for any other texture.
    template <typename Paint>
    bool PaintRenderTarget(HTEXTURE texture, Paint&& paint)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        LTTextureHandle* record = Alive(texture);
        if (!record || !record->m_bRenderTarget ||
            record->m_Pixels.size() < size_t(record->m_Width) * record->m_Height * 4)
            return false;
        paint(record->m_Pixels.data(), record->m_Width, record->m_Height);
        return true;
    }
    // False for a texture that is not alive.
    bool AddRef(HTEXTURE texture);
    bool Release(HTEXTURE texture);

    bool GetSnapshot(HTEXTURE texture, CTextureSnapshot* snapshot) const;
    int32_t GetLiveCount() const;

    // Animated images: an object made from an image list file, and its
    // frame information (null for other objects).
    bool AddAnimation(HOBJECT object, const char* fileName);
    ILTTextureInfo* FindAnimation(HOBJECT object);
    void RemoveAnimation(HOBJECT object);
    // The image files (textures and animated images) that a load asked for
    // and could not read or decode, each once, in order.
    std::vector<std::string> GetMissingFiles() const;

private:
    class CAnimation;

    LTTextureHandle* Alive(HTEXTURE texture) const;
    LTTextureHandle* NewTexture();
    void Unref(LTTextureHandle* texture);
    void NoteMissing(const char* fileName);

    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<LTTextureHandle>> m_Textures;
    std::unordered_map<const LTTextureHandle*, LTTextureHandle*> m_Known;
    std::unordered_map<std::string, LTTextureHandle*> m_Files; // live file textures by key
    std::map<HOBJECT, std::unique_ptr<CAnimation>> m_Animations;
    // The image pixels handed out and not yet given back.
    std::map<uint8_t*, std::unique_ptr<uint8_t[]>> m_ImagePixels;
    std::vector<std::string> m_Missing;
    CEngineClientState* m_pRecord = nullptr;
};
