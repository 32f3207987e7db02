// CHUDSprite: the toolkit's animated image. Its frames come from an
// animation file (CHUDSystem::LoadAnimation); it plays against the engine
// clock, looping or once, and draws through the batcher's sprite layer.
// Sprites are pool elements (CHUDSystem::AllocSprite).
#pragma once

#include <cstdint>
#include <string>

#include "HUDGeometry.h"

struct HUDAnimation;

class CHUDSprite {
public:
    CHUDSprite() = default;
    // Frees the animation.
    ~CHUDSprite();
    CHUDSprite(const CHUDSprite&) = delete;
    CHUDSprite& operator=(const CHUDSprite&) = delete;

    // Sets the file and the colour 0xFFFFFFFF. Owners give a sprite its
    // file once; another file takes another sprite.
    void SetFile(const char* fileName);
    const std::string& GetFile() const;
    // Loads the animation: the size of its first frame, and its play length
    // as the play time unless one was set. Without success the sprite stays
    // unloaded, and the next draw or size tries again.
    void Load(const char* fileName);
    bool IsLoaded() const { return m_bLoaded; }
    // Loads first when not loaded.
    HUD_SIZE GetSize();
    void SetSize(const HUD_SIZE& size) { m_Size = size; }
    // A change of the value restarts the play.
    void Show(bool visible);
    bool IsVisible() const { return m_bVisible; }
    // Always restarts the play.
    void SetLoop(bool loop);
    void SetPlayTime(float seconds);
    float GetPlayTime() const { return m_PlayTime; }
    // Plays on as if that many seconds had passed already (set after the
    // play time, which clears it).
    void SetElapsedOffset(float seconds) { m_ElapsedOffset = seconds; }
    float GetElapsedOffset() const { return m_ElapsedOffset; }
    // When positive, a looping sprite stops after that many plays.
    void SetLoopLimit(int32_t count) { m_LoopLimit = count; }
    void Restart();
    void SetColor(uint32_t color) { m_Color = color; }
    uint32_t GetColor() const { return m_Color; }
    void Draw(const HUD_POSITION& position, const HUD_RECT& clip);

    // Cut to the clip rectangle when drawing (map markers and effect bars
    // clear it to reach past it).
    bool m_bClip = true;

private:
    // Sprites are made and freed by the hundred (a bag refill makes a slot
    // object per item) from a few files: each name is kept once, for the
    // life of the program.
    const std::string* m_pFile = nullptr;
    HUDAnimation* m_pAnimation = nullptr;
    float m_StartTime = 0.0f;
    float m_PlayTime = 1.0f;
    float m_ElapsedOffset = 0.0f;
    HUD_SIZE m_Size;
    bool m_bVisible = true;
    bool m_bLoop = true;
    bool m_bRestartPending = true;
    int32_t m_LoopLimit = -1;
    bool m_bLoaded = false;
    bool m_bPlayTimeSet = false;
    uint32_t m_Color = 0xFFFFFFFF;

    // Load unless loaded.
    void LoadIfDue();
};
