// The window test bed: boots the widget toolkit on the headless engine and
// the test clock with fixture resources, steps frames, answers modal and
// drag loops from a queue of steps, feeds input as the client shell does,
// and reads what was drawn: the draw calls of each frame, the textures, the
// texts (decoded back from the glyph quads), and a picture of the frame
// painted by a small software rasteriser.
//
// Fixture resources (in a temporary game folder), unless the bed boots on a
// copy of a game folder of its own (Options::gameFolder):
//   "HUD\HUDRes.xml" naming "HUD\StringTable.xml", "HUD\ResID.xml" and the
//   four sheets "HUD\ColorStyle.xml", "HUD\BGStyle.xml",
//   "HUD\SplitStyle.xml", "HUD\FontStyle.xml"; textures built as PNG files
//   under "HUD\Textures\"; "Fonts\DejaVuSans.ttf", also the default font.
// Style ids: every id with a fixed role (10000 in each sheet; split 1000,
// 1003, 1004, 1005, 2110, 2111, 2112; BG 1002, 1003), font styles 10000
// (12 px), 10001 (16 px, shadow 1, 1), 10002 (12 px, outline), 10003 (20 px
// bold); colour styles 10000 (white), 10001 (red), 10002 (half-transparent
// green).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameRaster.h"
#include "HUDClient.h"
#include "KyvEngine.h"
#include "kyvwin.h"

class CHUDDialog;

// What one frame drew.
struct CHudFrame {
    uint32_t m_Number = 0;
    std::vector<CRecordedDraw> m_Draws;

    uint32_t CountDrawCalls(EDrawKind kind) const;
};

// One glyph quad read back: its character and where its text run began.
struct CHudDecodedGlyph {
    char16_t m_Char = 0;
    int32_t m_OriginX = 0;
    int32_t m_OriginY = 0;
    int32_t m_Advance = 0;
    int32_t m_LineHeight = 0;
    uint32_t m_Color = 0;
};

// A painted frame (the host's rasteriser paints it).
using CHudImage = CFramePicture;

class CHudTestBed {
public:
    struct Options {
        int32_t width = 800;
        int32_t height = 600;
        // Write the fixtures and boot at once; otherwise the test writes or
        // replaces files first and calls Boot itself.
        bool boot = true;
        // A game folder whose copy the bed boots on (its HUD resource list,
        // style sheets, textures, fonts and string tables) in place of the
        // fixtures; empty: the fixtures.
        std::string gameFolder = {};
    };

    CHudTestBed();
    explicit CHudTestBed(const Options& options);
    // Tears the toolkit down (its reports land in the game folder, which is
    // removed), then the engine; gives the clock back.
    ~CHudTestBed();
    CHudTestBed(const CHudTestBed&) = delete;
    CHudTestBed& operator=(const CHudTestBed&) = delete;

    // The fixture files, or the copy of the game folder (written by the
    // constructor; again here after a test changed them).
    void WriteFixtures();
    // The client's start: console variables, engine interfaces, HUD root,
    // CHUDSystem::Init, the master list and the input method context, then
    // CHUDRes::InitRes; the style load's result.
    int Boot();

    CKyvEngine& Engine() { return *m_pEngine; }
    const std::string& GameFolder() const { return m_Game; }
    // Files under the game folder ("/"-separated relative paths).
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;
    // Entries added to a style sheet file, before its closing "</Root>";
    // false (and the file unchanged) when it has none.
    bool AppendToSheet(const std::string& relative, const std::string& entries) const;
    bool FileExists(const std::string& relative) const;
    // An image file (PNG unless the name says otherwise) of ARGB pixels.
    void WriteImage(const std::string& relative, uint32_t width, uint32_t height,
                    const std::vector<uint32_t>& argb) const;

    // --- clock and frames ---------------------------------------------------
    void AdvanceClock(uint32_t milliseconds);
    // Drawing of each frame, under the render lock, before the window
    // manager draws the active screen.
    void SetDrawHook(std::function<void()> hook) { m_DrawHook = std::move(hook); }
    // One frame: the clock moves, the engine runs its frame, the window
    // manager updates its screens, the draw hook and the window manager draw
    // under the render lock and the batcher is flushed (depth back to 1.0),
    // then the fonts' periodic purge and the idle-text release run, as
    // the client shell's update does.
    const CHudFrame& Frame(uint32_t milliseconds = 16);
    const CHudFrame& LastFrame() const { return m_LastFrame; }
    CRITICAL_SECTION* RenderLock() { return &m_RenderLock; }

    // --- modal and drag loops -----------------------------------------------
    // Each pass of a loop (IsShutdownRequested) runs the next step; an empty
    // queue answers quit, so a loop always ends.
    void QueueInput(std::function<void()> step);
    void QueueClock(uint32_t milliseconds);
    void QueueFrame(uint32_t milliseconds = 16);
    size_t GetQueuedSteps() const { return m_Steps.size(); }
    uint32_t GetStepsRun() const { return m_StepsRun; }

    // --- input, as the client shell's window hook hands it on ----------------
    int MouseMove(int32_t x, int32_t y);
    int LeftDown(int32_t x, int32_t y);
    int LeftUp(int32_t x, int32_t y);
    int Click(int32_t x, int32_t y);
    int RightClick(int32_t x, int32_t y);
    int RightDown(int32_t x, int32_t y);
    int RightUp(int32_t x, int32_t y);
    int DoubleClick(int32_t x, int32_t y);
    int Wheel(int32_t delta);
    // Presses the left button at one point, moves half way, draws a frame,
    // and lets go at the other point.
    void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    // The key's system state and the toolkit's key table, then the entry.
    int KeyDown(int32_t virtualKey);
    int KeyUp(int32_t virtualKey);
    int PressKey(int32_t virtualKey);
    // One character entry per UTF-16 unit; how many the toolkit took.
    int Type(const std::u16string& text);

    // --- reading back ---------------------------------------------------------
    // The glyph quads of a frame, in draw order.
    std::vector<CHudDecodedGlyph> DecodeGlyphs(const CHudFrame& frame) const;
    // The drawn texts as lines, top to bottom, each left to right (a shadow
    // or outline copy of a glyph counts once).
    std::vector<std::u16string> DecodeText(const CHudFrame& frame) const;
    // The frame painted in depth order with alpha and textures over a
    // background colour.
    CHudImage Rasterise(const CHudFrame& frame, uint32_t background = 0xFF000000) const;

    // The client's dialog hooks: which dialogs may open (all, by default),
    // and the dialogs the activation hook saw, in order.
    void SetCanOpenDialog(std::function<bool(CHUDDialog*)> rule);
    const std::vector<CHUDDialog*>& GetActivatedDialogs() const;

    // Sounds the toolkit asked the client shell for.
    const std::vector<int32_t>& GetPlayedSounds() const { return m_Sounds; }
    void* GetMainWindow() const;

private:
    class CClient;
    bool RunNextStep();

    Options m_Options;
    std::string m_Root;
    std::string m_Game;
    std::unique_ptr<CKyvEngine> m_pEngine;
    std::unique_ptr<CClient> m_pClient;
    CRITICAL_SECTION m_RenderLock;
    std::function<void()> m_DrawHook;
    CHudFrame m_LastFrame;
    uint32_t m_FrameNumber = 0;
    std::deque<std::function<void()>> m_Steps;
    uint32_t m_StepsRun = 0;
    std::vector<int32_t> m_Sounds;
};

// The fixture builders, also for tests that write their own sheets.
namespace HudFixtures {
// A <Root> document of the given records.
std::string Sheet(const std::string& records);
std::string ColorStyle(int32_t id, uint32_t normal);
std::string BGStyle(int32_t id, const std::string& texture, int32_t width, int32_t height, bool dynamic = false);
// Nine pieces of corner x corner pixels around a centre from a texture laid
// out as a 3 x 3 grid.
std::string SplitStyle(int32_t id, const std::string& texture, int32_t corner, int32_t centre);
// The split styles the toolkit's own controls take when made (10000, 1000,
// 1003, 1004 and 1005), all on "frame.png".
std::string BaseSplitStyles();
std::string FontStyle(int32_t id, const std::string& file, int32_t size, const std::string& extra = "");
} // namespace HudFixtures

// A dialog position store that keeps its integers first in, first out, as
// the client's profile holder does.
class CHudQueueStore : public IHUDPositionStore {
public:
    void PushState(int32_t value) override { m_Values.push_back(value); }
    bool PopState(int32_t& value) override
    {
        if (m_Values.empty())
            return false;
        value = m_Values.front();
        m_Values.pop_front();
        return true;
    }
    std::deque<int32_t> m_Values;
};
