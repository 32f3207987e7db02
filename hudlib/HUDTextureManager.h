// The registry of the textures the toolkit makes through the engine: a
// reference count per texture name, and at exit "HUDTextureMemery.Log", the
// list of the textures never released.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ilttexinterface.h"

struct HUDTextureInfo {
    std::string name;
    uint32_t size = 0; // bytes, as the engine reports them
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t references = 1;
};

class CHUDTextureManager {
public:
    CHUDTextureManager() = default;
    // Writes the memory log.
    ~CHUDTextureManager();
    CHUDTextureManager(const CHUDTextureManager&) = delete;
    CHUDTextureManager& operator=(const CHUDTextureManager&) = delete;

    // A texture loaded from a file: the name is lower-cased in place; a known
    // name gains a reference, a new one is entered with the engine's sizes.
    void AddFileTexture(std::string& name, HTEXTURE texture);
    // A texture made in memory: "hud_inner_tex_<n>", n counting from 0.
    void AddInnerTexture(HTEXTURE texture);
    // After the engine released the texture: its registered name (through
    // the engine's file name of the texture) loses a reference, and goes
    // with its last one.
    void ReleaseTexture(HTEXTURE texture);
    // "HUDTextureMemery.Log" in the game folder: a line per entry in name
    // order, then the total in the GBK code page.
    void WriteMemoryLog() const;

    // What is registered now (a copy).
    std::map<std::string, HUDTextureInfo> GetEntries() const;

    static constexpr const char* kLogName = "HUDTextureMemery.Log";

private:
    void Insert(const std::string& name, HTEXTURE texture);

    std::map<std::string, HUDTextureInfo> m_Entries;
    int32_t m_NextInner = 0;
};

// Built on first use; destroyed at module exit or by DestroyTextureManager.
CHUDTextureManager* GetTextureManager();
// The registry if it exists (releases never build it).
CHUDTextureManager* FindTextureManager();
void DestroyTextureManager();
