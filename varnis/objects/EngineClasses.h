// The engine world classes of the module frame: containers, the main world,
// sounds, sun light, generic objects, the sky, and the editor plug-ins of
// lights and brushes. The others of their kind (WorldSection, Light,
// Brush ...) are plain BaseClass objects.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

class Container : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
};

class MainWorld : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
};

// Plays its sound once where it stands and removes itself.
class Sound : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    char m_szFilename[100] = {};
    float m_fOuterRadius = 0.0f;
    float m_fInnerRadius = 0.0f;
    uint8_t m_nVolume = 0;
    uint8_t m_bAmbient = 0;
    uint8_t m_nPriority = 0;
};

class StaticSunLight : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    LTVector m_vInnerColor;
    float m_fBrightScale = 0.0f;
    float m_fObjectBrightScale = 0.0f;
    float m_fConvertToAmbient = 0.0f;
};

class GenericObject : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    float m_fLightRadius = 0.0f;
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fAlpha = 0.0f;
};

// The sky box of a sky object: its half size and the inner share of it.
struct SkyBoxData {
    LTVector m_vSkyDims;
    float m_fInnerPercentX = 0.0f;
    float m_fInnerPercentY = 0.0f;
    float m_fInnerPercentZ = 0.0f;
    int32_t m_nIndex = 0;
};

class DemoSkyWorldModel : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    SkyBoxData m_Sky;
};

// Puts a named object into the sky on its first update, then goes away.
class SkyPointer : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    SkyBoxData m_Sky;
    char m_szSkyObjectName[100] = {};
};

class CLightPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propName, char** strings, uint32_t* count,
                                uint32_t capacity, uint32_t stringLength) override;
};

class CBrushPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propName, char** strings, uint32_t* count,
                                uint32_t capacity, uint32_t stringLength) override;
};
