// CHUDSystem: the toolkit's process-wide service object, reached through
// GetHUDSystem. It hides the engine host behind a small set of operations:
// screen size and UI scale, engine time, console and debug output, files
// (script packages included), textures, animated images, the three 2-D draw
// batches, the clipboard, the input method, key state, the fonts folder and
// text conversions. It owns the object pools, the live-text set and the
// debug log.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "HUDDebugLog.h"
#include "HUDDrawRecords.h"
#include "HUDGeometry.h"
#include "KyvFormat.h"
#include "iltclient.h"
#include "ilttexinterface.h"
#include "kyvwin.h"

class CHUDObjectPool;
class CHUDGlyphRun;
class CHUDText;
class CHUDSpareTextStores;
class CHUDSprite;
class CHUDTips;
class CHUDEditLine;
struct LT_POLYGT4;

// An animated image: the engine object made from its file and its frames.
struct HUDAnimation {
    static constexpr uint32_t kMaxFrames = 72;
    HOBJECT object = nullptr;
    float playLength = 0.0f; // seconds for one pass through all frames
    uint32_t frameCount = 0;
    HTEXTURE frames[kMaxFrames] = {};
    // Sprites of one file share one record while any holds it: the file's
    // entry in the toolkit's table (null once the resources changed) and
    // the number of holders.
    const std::string* sharedFile = nullptr;
    uint32_t holders = 1;
};

class CHUDSystem {
public:
    CHUDSystem();
    ~CHUDSystem();
    CHUDSystem(const CHUDSystem&) = delete;
    CHUDSystem& operator=(const CHUDSystem&) = delete;

    // --- life ---------------------------------------------------------------
    // Sets the screen size and keeps the default font file name; 1.
    int Init(int32_t width, int32_t height, const char* defaultFontFile);
    void SetHUDRoot(const char* root);
    const std::string& GetHUDRoot() const { return m_HUDRoot; }
    // The folder in front of style-sheet file names; nothing sets it.
    const std::string& GetResourceRoot() const { return m_ResourceRoot; }
    const std::string& GetDefaultFontFile() const { return m_DefaultFontFile; }
    // Once: the window manager's screens go, and every pool drops its
    // blocks, a pool with objects still out as soon as the last comes back.
    void Shutdown();
    bool IsInitialised() const { return m_bInitialised; }

    // --- screen and scale ---------------------------------------------------
    // The screen rectangle {0, 0, width, height}; the UI scale stays 1.0.
    void SetScreenSize(int32_t width, int32_t height);
    const HUD_SIZE& GetScreenSize() const { return m_ScreenSize; }
    const HUD_RECT& GetScreenRect() const { return m_ScreenRect; }
    float GetUIScale() const { return m_UIScale; }
    // Each member becomes member x scale + 0.5, truncated toward zero: at
    // the scale of 1.0 that leaves 0 or more alone and raises a negative
    // member by 1.
    void ScalePoint(HUD_POSITION& point) const;
    void ScalePoint(HUD_SIZE& size) const;
    void ScaleRect(HUD_RECT& rect) const;
    // One layout length by the same rule.
    int32_t ScaleLength(int32_t value) const;
    // Tests only: the product keeps the scale at 1.0.
    void SetUIScaleForTest(float scale) { m_UIScale = scale; }

    // --- time, console, sound, keys -----------------------------------------
    float GetTime() const;
    // printf-style (the common library's checked formatter) into the
    // 512-byte debug buffer; the text ends in a newline (a text that filled
    // the buffer keeps its first 510 characters). Printed on the engine
    // console and appended to "HudDebugMsg.log" as plain text; answers the
    // log write's result.
    template <typename... Args>
    int DebugMsg(const char* format, const Args&... args)
    {
        if constexpr (sizeof...(Args) == 0) {
            return DebugMsgArgs(format, nullptr, 0);
        } else {
            const KyvFormatArg packed[] = {KyvFormatArg::Make(args)...};
            return DebugMsgArgs(format, packed, sizeof...(Args));
        }
    }
    int DebugMsgArgs(const char* format, const KyvFormatArg* args, size_t argCount);
    void PlaySound(int32_t soundId);
    // 1 while the system reports the key down.
    int IsKeyDown(int virtualKey) const;

    // --- modal and drag loops -----------------------------------------------
    void BeginModalLoop();
    // 0 once the engine asks to shut down (a quit message is posted then).
    int KeepRunning();

    // --- files --------------------------------------------------------------
    // The whole file as text, script packages deciphered; 1, or 0.
    int ReadTextFile(const char* fileName, std::string& text);
    // The file's bytes (length + 1 allocated, the extra byte zero), script
    // packages deciphered; the caller frees it with free. Null on failure.
    uint8_t* ReadFileData(const char* fileName, uint32_t& length);

    // --- textures -----------------------------------------------------------
    HTEXTURE LoadTexture(const char* fileName);
    // Kind 1: 32-bit texels; kind 2: 16-bit (the glyph pages); other kinds 0.
    HTEXTURE CreateTexture(uint32_t width, uint32_t height, const void* pixels, int32_t kind);
    void* BeginTextureWrite(HTEXTURE texture);
    void EndTextureWrite(HTEXTURE texture);
    HUD_SIZE GetTextureSize(HTEXTURE texture);
    void ReleaseTexture(HTEXTURE texture);
    // Null when the engine makes no animated image of the file. A file that
    // failed is remembered, and not opened again, until the resources change.
    // Loads of a file whose image is still held answer that image (the
    // frames are the same; each sprite keeps its own play state), so an
    // image that comes and goes with a slot's content is made once.
    HUDAnimation* LoadAnimation(const char* fileName);
    // Gives one hold back; the last one frees the image.
    void FreeAnimation(HUDAnimation* animation);
    // The images held now, by file.
    size_t GetSharedAnimationCount() const { return m_SharedAnimations.size(); }
    // The resources the engine draws from may have changed (the rendering
    // device was reset): the next load of a file makes a new image.
    void OnResourcesChanged();

    // --- drawing (the draw batcher's only) ----------------------------------
    void SetBatchTexture(HTEXTURE texture) { m_hBatchTexture = texture; }
    HTEXTURE GetBatchTexture() const { return m_hBatchTexture; }
    // Records in order, 1024 per engine call (128 triangles); the engine's
    // answer to the last call, 0 when nothing was drawn.
    int DrawRects(const HUDFlatQuad* quads, const float* depths, int32_t count);
    int DrawTexturedRects(const HUDTexturedQuad* quads, const float* depths, int32_t count);
    int DrawTriangles(const HUDTriangle* triangles, const float* depths, int32_t count);
    // Textured quads the batcher made into engine entries as it took them
    // (WriteQuadEntry): drawn as DrawTexturedRects draws their records.
    int DrawQuadEntries(const LT_POLYGT4* entries, int32_t count);

    // --- clipboard and input method -----------------------------------------
    void SetClipboardText(const std::u16string& text);
    int GetClipboardText(std::u16string& text);
    void CreateIMEContext();
    int EnableIME(int enable);
    bool IsIMEEnabled() const { return m_bIMEEnabled; }

    // --- fonts folder -------------------------------------------------------
    // Appends the shell's fonts folder, "\" and the default font file; 1.
    int GetDefaultFontPath(std::string& path) const;

    // --- text ---------------------------------------------------------------
    static void ReplaceAll(std::u16string& text, const std::u16string& find, const std::u16string& replacement);
    static void ToLower(std::u16string& text);
    int Utf8ToWide(const char* text, std::u16string& wide);
    int MultiByteToWide(const char* text, std::u16string& wide, int utf8);
    int WideToMultiByte(const char16_t* text, std::string& narrow, int utf8);

    // --- pools --------------------------------------------------------------
    CHUDGlyphRun* AllocGlyphRun();
    void FreeGlyphRun(CHUDGlyphRun* run);
    CHUDText* AllocText(const char* sourceFile, int32_t line);
    void FreeText(CHUDText* text);
    CHUDSprite* AllocSprite();
    void FreeSprite(CHUDSprite* sprite);
    CHUDTips* AllocTips();
    void FreeTips(CHUDTips* tips);
    CHUDEditLine* AllocEditLine();
    void FreeEditLine(CHUDEditLine* line);
    // CHUDText::ReleaseIfIdle on every live text, in address order, on the
    // frames when one can have become idle: when the earliest last draw
    // among the texts that hold runs is more than five minutes old, or when
    // the clock went back behind a draw. When only texts released before
    // were measured again without a draw, those alone are released (in
    // address order), unless more of them than are kept were measured.
    // Other frames walk nothing.
    void ReleaseIdleTexts();
    size_t GetLiveTextCount() const;
    // How many times ReleaseIdleTexts walked the live texts.
    uint64_t GetIdleWalkCount() const { return m_IdleWalks; }
    // The texts' part of that schedule: a text was drawn (or made) at that
    // clock value; a text released for idleness built runs or lines again.
    void NoteTextDrawn(uint32_t now)
    {
        const uint32_t offset = now - m_IdleWalkBase.load(std::memory_order_relaxed);
        if (offset > m_LatestUse.load(std::memory_order_relaxed))
            m_LatestUse.store(offset, std::memory_order_relaxed);
    }
    void NoteIdleTextRebuilt(CHUDText* text);
    // The pools in construction order: glyph runs, texts, sprites, tooltips,
    // edit lines.
    const CHUDObjectPool& GetPool(int index) const { return *m_Pools[index]; }

private:
    void* TakeFrom(int pool);
    void GiveTo(int pool, void* element);

    bool m_bIMEEnabled = false;
    bool m_bInitialised = false;
    float m_UIScale = 1.0f;
    HUD_RECT m_ScreenRect{0, 0, 1024, 768};
    HUD_SIZE m_ScreenSize{1024, 768};
    HTEXTURE m_hBatchTexture = nullptr;
    std::string m_ResourceRoot;
    std::string m_HUDRoot;
    std::string m_DefaultFontFile;
    CHUDDebugLog m_DebugLog;
    std::unique_ptr<CHUDObjectPool> m_Pools[5];
    // Animation files the engine could not make an image of, in this
    // generation of the resources.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    void ForgetSharedAnimations();
    // The images held, by file, in this generation of the resources.
    std::unordered_map<std::string, HUDAnimation*, TextHash, std::equal_to<>> m_SharedAnimations;
    // The live texts, linked through themselves (no allocation per text).
    CHUDText* m_pFirstLiveText = nullptr;
    size_t m_LiveTextCount = 0;
    // The lists of texts given back, for the texts made next.
    std::unique_ptr<CHUDSpareTextStores> m_pSpareTexts;
    std::vector<CHUDText*> m_IdleScan; // ReleaseIdleTexts' copy of the list, kept for its capacity
    // The idle release's schedule: the clock value of the last walk, how
    // long after it the first text can become idle, the latest draw since
    // (as an offset from it), and whether a released text built runs again.
    std::atomic<uint32_t> m_IdleWalkBase{0};
    uint32_t m_IdleWalkDue = 0;
    std::atomic<uint32_t> m_LatestUse{0};
    std::atomic<bool> m_bIdleRebuilt{false};
    uint64_t m_IdleWalks = 0;
    // The released texts that built runs again since the last release, in
    // address order (toolkit lock); when more did, the next release walks
    // them all.
    static constexpr size_t kRebuiltTexts = 8;
    CHUDText* m_RebuiltTexts[kRebuiltTexts] = {};
    size_t m_RebuiltCount = 0;
    bool m_bRebuiltOverflow = false;
    // Releases the texts noted as rebuilt; false (nothing done) when more
    // were than fit.
    bool ReleaseRebuiltTexts(uint32_t now);
};

// The singleton, built on first use; destroyed at module exit or by
// DestroyHUDSystem (which lets the next GetHUDSystem build a new one).
CHUDSystem* GetHUDSystem();
void DestroyHUDSystem();

HUD_SIZE GetDefaultIconSize();

// The Windows folder + "\Fonts\" + the part of the path after its last "\"
// or "/", when that file opens for reading: 1 and the out string set.
// Otherwise 0; an empty part leaves the out string unchanged.
int FindSystemFontFile(std::string& out, const char* fontPath);
