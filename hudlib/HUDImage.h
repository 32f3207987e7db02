// CHUDImage: a button (window type 12) showing an engine texture handed to
// it by code, at the texture's own size. It owns the texture.
#pragma once

#include <cstdint>

#include "HUDButton.h"
#include "ilttexinterface.h"

constexpr int32_t kHUDTypeImage = 12;

class CHUDImage : public CHUDButton {
public:
    CHUDImage(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDImage() override;

    int Render(CHUDRenderMessage* message) override;

    // Releases the texture held before (the same texture is kept as it is)
    // and owns the new one, which may be none.
    void SetTexture(HTEXTURE texture);
    HTEXTURE GetTexture() const { return m_hTexture; }

private:
    HTEXTURE m_hTexture = nullptr;
};
