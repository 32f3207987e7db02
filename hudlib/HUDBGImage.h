// CHUDBGImage: one picture from a texture set of a background style,
// stretched to a size, in one of the set's states. A change of style or
// state is resolved once, at the next draw.
#pragma once

#include <cstdint>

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
    void SetStyle(const HUDBGTextureSet* set);
    void SetSize(const HUD_SIZE& size);
    // 0 to 6; another index keeps the picture resolved before.
    void SetState(int32_t state);
    HUD_SIZE GetSize() const { return m_Size; }
    const HUDBGTextureSet* GetStyle() const { return m_pSet; }
    void SetColor(uint32_t color) { m_Quad.color = color; }
    uint32_t GetColor() const { return m_Quad.color; }
    // 1 when a quad was added (nothing without a resolved picture).
    int Draw(const HUD_POSITION& position, const HUD_RECT& clip);
    // The quad Draw would add, without drawing; 0 without a picture.
    int GetQuad(HUDTexturedQuad& quad, const HUD_POSITION& position, const HUD_RECT& clip);

    bool m_bClip = true;

private:
    void Resolve();
    bool Prepare(HUDTexturedQuad& quad, const HUD_POSITION& position, const HUD_RECT& clip);

    int32_t m_bDirty = 1;
    HUD_SIZE m_Size;
    const HUDBGTextureSet* m_pSet = nullptr;
    const HUDStylePiece* m_pStatePiece = nullptr;
    HUDTexturedQuad m_Quad;
    int32_t m_State = 0;
};
