// What the headless engine draws of a model into a render target: a flat
// figure (head, body, arms and legs in the proportions of the model's box),
// seen by a camera that looks along +z (the way the model pictures place
// theirs), in perspective with the camera's field of view.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

struct CFigureCamera {
    LTVector m_Position;
    // Half the field of view, as tangents: a point at depth d is on the
    // target's edge at d times these.
    float m_TanHalfX = 1.0f;
    float m_TanHalfY = 1.0f;
};

// The colours of the figure's parts (ARGB).
constexpr uint32_t kFigureSkin = 0xFFE8C09Au;
constexpr uint32_t kFigureTunic = 0xFF3A6EA5u;
constexpr uint32_t kFigureLegs = 0xFF5A4632u;

// Paints the figure of a model whose box has its centre at 'position' and
// half dimensions 'dims' over the pixels (width x height, 4 bytes a pixel in
// the engine's ARGB order, rows top to bottom). A model behind the camera
// or without a height paints nothing.
void PaintFigure(uint8_t* pixels, uint32_t width, uint32_t height, const CFigureCamera& camera,
                 const LTVector& position, const LTVector& dims);
