// A picture of what a frame drew: the recorded 2-D draw lists of the
// headless engine painted by a small software rasteriser, in depth order with
// alpha and the engine's textures, and written as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CKyvEngine;
struct CRecordedDraw;

// A painted frame: ARGB pixels, rows top to bottom.
struct CFramePicture {
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    std::vector<uint32_t> m_Pixels;

    uint32_t At(uint32_t x, uint32_t y) const { return m_Pixels[size_t(y) * m_Width + x]; }
    bool SavePng(const std::string& path) const;
};

// The draws painted over a background colour on a width x height surface;
// textures come from the engine that drew them.
CFramePicture RasteriseDraws(const CKyvEngine& engine, const std::vector<CRecordedDraw>& draws, uint32_t width,
                             uint32_t height, uint32_t background = 0xFF000000);
// The draws painted over what the picture already holds.
void PaintDraws(const CKyvEngine& engine, const std::vector<CRecordedDraw>& draws, CFramePicture& picture);
