// The style records of the style sheets (CHUDRes): colour styles,
// background (BG) styles, split styles (nine-piece frames) and font styles,
// all keyed by an integer id. Controls choose a state by its index.
#pragma once

#include <cstdint>
#include <string>

#include "ilttexinterface.h"

class CHUDFont;

// The style states, in this order everywhere.
enum EHUDStyleState : int32_t {
    kStateNormal = 0,
    kStateMouseDown = 1,
    kStateHover = 2,
    kStateDisable = 3,
    kStateFocus = 4,
    kStateSelected = 5,
    kStateCooling = 6,
    kStateCount = 7,
};
extern const char* const kHUDStyleStateNames[kStateCount];

// The id every style table answers unknown ids with.
constexpr int32_t kHUDDefaultStyleId = 10000;

// One textured rectangle of a style.
struct HUDStylePiece {
    int32_t x = 0; // in the texture; split pieces: relative to "Piece00"
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float u = 0.0f; // (x + 0.5) / texture width: the texel centre
    float v = 0.0f;
    float uExtent = 0.0f; // width / texture width
    float vExtent = 0.0f;
    HTEXTURE texture = nullptr;
};

constexpr int kHUDStyleSets = 6;

struct HUDColorStyle {
    int32_t id = 0;
    uint32_t colors[kHUDStyleSets][kStateCount] = {}; // ARGB by set and state
};

// One "ItemBG": a picture per state, all from one texture.
struct HUDBGTextureSet {
    HUDStylePiece states[kStateCount];
};

struct HUDBGStyle {
    int32_t id = 0;
    HUDBGTextureSet sets[kHUDStyleSets];
};

// Nine pieces per state, row by row ("Piece00" ... "Piece22"); each state
// has its own texture.
struct HUDSplitStyle {
    int32_t id = 0;
    HUDStylePiece states[kStateCount][9];
};

struct HUDFontStyle {
    int32_t id = 0;
    CHUDFont* font = nullptr; // shared through the font cache
    uint8_t shadow = 0;
    uint8_t outline = 0;
    int32_t shadowX = 0;
    int32_t shadowY = 0;
    uint8_t renderMode = 0; // the low byte of "antialiase"
};

// A dynamic BG style: its textures are loaded only while someone uses it.
struct HUDItemBG {
    HUDBGStyle style;
    std::string files[kHUDStyleSets];
    int32_t references = 0;
    bool coordinatesPending = true;
};
