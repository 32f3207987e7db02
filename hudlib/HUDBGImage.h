// CHUDBGImage: one picture from a texture set of a background style,
// stretched to a size, in one of the set's states. A change of style or
// state is resolved once, at the next draw; the quad cut to the clip is
// kept until the picture, the colour, the position or the clip of a draw
// differs. The texture is read from the style at every draw, so a picture
// whose texture is released and loaded again follows it.
#pragma once

#include <cstdint>

#include "HUDDrawBatcher.h"
#include "HUDDrawRecords.h"
#include "HUDGeometry.h"
#include "HUDStyles.h"

class CHUDBGImage {
public:
    CHUDBGImage();

    // The quad cleared (colour 0xFFFFFFFF); the default BG style's first set
    // and its natural size when there is one.
    void Reset();
    // A different set: its natural size, resolved again at the next draw.
    // Owners set these at every draw: the unchanged case costs no call.
    void SetStyle(const HUDBGTextureSet* set)
    {
        if (set != m_pSet)
            ChangeStyle(set);
    }
    void SetSize(const HUD_SIZE& size)
    {
        if (size.width == m_Size.width && size.height == m_Size.height)
            return;
        m_Size = size;
        m_bDirty = 1;
    }
    // 0 to 6; another index keeps the picture resolved before.
    void SetState(int32_t state)
    {
        if (state == m_State)
            return;
        m_State = state;
        m_bDirty = 1;
    }
    HUD_SIZE GetSize() const { return m_Size; }
    const HUDBGTextureSet* GetStyle() const { return m_pSet; }
    void SetColor(uint32_t color) { m_Quad.color = color; }
    uint32_t GetColor() const { return m_Quad.color; }
    // 1 when a quad was added (nothing without a resolved picture).
    int Draw(const HUD_POSITION& position, const HUD_RECT& clip)
    {
        if (m_bDirty || !m_bKept || m_Quad.color != m_Kept.color || m_bClip != m_bKeptClip ||
            position.x != m_KeptAt.x || position.y != m_KeptAt.y || clip.x != m_KeptClip.x ||
            clip.y != m_KeptClip.y || clip.width != m_KeptClip.width || clip.height != m_KeptClip.height)
            return DrawChanged(position, clip);
        CHUDDrawBatcher* batcher = GetDrawBatcher();
        batcher->SetTexture(m_pStatePiece->texture);
        batcher->AddTexturedQuads(&m_Kept, 1);
        return 1;
    }
    // The quad Draw would add, without drawing; 0 without a picture.
    int GetQuad(HUDTexturedQuad& quad, const HUD_POSITION& position, const HUD_RECT& clip);

    bool m_bClip = true;

private:
    void ChangeStyle(const HUDBGTextureSet* set);
    int DrawChanged(const HUD_POSITION& position, const HUD_RECT& clip);
    void Resolve();
    bool Prepare(HUDTexturedQuad& quad, const HUD_POSITION& position, const HUD_RECT& clip);

    int32_t m_bDirty = 1;
    HUD_SIZE m_Size;
    const HUDBGTextureSet* m_pSet = nullptr;
    const HUDStylePiece* m_pStatePiece = nullptr;
    HUDTexturedQuad m_Quad;
    int32_t m_State = 0;
    // The last draw's cut quad, with its position, clip and clip flag.
    bool m_bKept = false;
    bool m_bKeptClip = true;
    HUDTexturedQuad m_Kept;
    HUD_POSITION m_KeptAt;
    HUD_RECT m_KeptClip;
};
