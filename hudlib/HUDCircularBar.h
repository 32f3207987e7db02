// CHUDCircularBar: a value in a range shown as a clockwise pie of a square
// picture starting at twelve o'clock (window type 6), with an optional
// sprite riding on a circle at the pie's edge (cool-down and charge
// displays).
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDrawRecords.h"
#include "HUDWindow.h"

struct HUDBGTextureSet;

constexpr int32_t kHUDTypeCircularBar = 6;

class CHUDCircularBar : public CHUDWindow {
public:
    CHUDCircularBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDCircularBar() override;

    // The picture becomes the style's first texture set.
    void SetBGStyle(const HUDBGStyle* style) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    // Characters are never claimed by the bar.
    void OnChar(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // The value is not clamped again.
    void SetRange(int32_t minimum, int32_t maximum, int32_t step);
    // Clamped to the range; the previous value.
    int32_t SetProgress(int32_t value);
    int32_t GetProgress() const { return m_Value; }
    // False for no name; true otherwise (also when the pool had no sprite).
    bool SetSprite(const char* fileName);
    CHUDSprite* GetBarSprite() const { return m_pBarSprite; }
    // -1: half the window width.
    void SetSpriteRadius(int32_t radius) { m_SpriteRadius = radius; }
    int32_t GetSpriteRadius() const { return m_SpriteRadius; }

    // The pie's triangles for the current value at the window's screen
    // position (none without a picture or above-zero share of the range).
    void BuildPie(std::vector<HUDTriangle>& triangles);

private:
    const HUDBGTextureSet* m_pPicture = nullptr;
    int32_t m_Minimum = 0;
    int32_t m_Maximum = 100;
    int32_t m_Value = 50;
    int32_t m_Step = 1;
    CHUDSprite* m_pBarSprite = nullptr;
    int32_t m_SpriteRadius = -1;
    // The pie of the frame being drawn, kept so that drawing allocates nothing.
    std::vector<HUDTriangle> m_Pie;
};
