/*
 * Runs the HUD library against a CKyvEngine in a temporary game folder, feeds it input and time,
 * and turns the recorded draws back into text or pictures. The constructor sets up folders, a
 * manual clock, clipboard and key states, then the engine, client and fixture files, and boots the
 * library unless told not to; the destructor takes this down again. Much of that state is global,
 * so two beds must not live at once. Input helpers call the HUD's handlers directly, while Frame
 * updates, renders and keeps the draws that the decoding methods read.
 */
#include "HudTestBed.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "HUDClient.h"
#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDInput.h"
#include "HUDLibrary.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"

namespace {

// The font has to be installed at this path: WriteFixtures copies it into the game folder.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";
// Fixed starting times make clock readings the same in each run; after this, time moves through
// AdvanceClock.
constexpr uint64_t kStartMonotonicMs = 5'000'000;
constexpr uint64_t kStartUnixMs = 1'700'000'000'000ULL;

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

std::string Piece(const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
{
    std::ostringstream out;
    out << "<" << name << " x=\"" << x << "\" y=\"" << y << "\" width=\"" << width << "\" height=\"" << height
        << "\"/>";
    return out.str();
}

} // namespace

// ---------------------------------------------------------------------------
// Fixture builders
// ---------------------------------------------------------------------------
namespace HudFixtures {

// AppendToSheet looks for the closing Root tag written here, so the two must keep the same
// spelling.
std::string Sheet(const std::string& records)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n" + records + "</Root>\n";
}

std::string ColorStyle(int32_t id, uint32_t normal)
{
    return "<ColorStyle id=\"" + std::to_string(id) + "\"><ItemColor><Normal color=\"" + Hex(normal) +
           "\"/></ItemColor></ColorStyle>\n";
}

std::string BGStyle(int32_t id, const std::string& texture, int32_t width, int32_t height, bool dynamic)
{
    return "<BGStyle id=\"" + std::to_string(id) + "\"" + (dynamic ? " dynamic=\"1\"" : "") +
           "><ItemBG texturefile=\"" + texture + "\">" + Piece("Normal", 0, 0, width, height) +
           "</ItemBG></BGStyle>\n";
}

// Cuts a square texture into a 3 x 3 grid whose side is twice the corner plus the centre. With
// corner 4 and centre 8 the columns and rows start at 0, 4 and 12 and the side is 16. The first
// digit of a piece's name is its row: Piece12 lies at x 12, y 4 and is 4 wide and 8 high.
std::string SplitStyle(int32_t id, const std::string& texture, int32_t corner, int32_t centre)
{
    static const char* const names[9] = {"Piece00", "Piece01", "Piece02", "Piece10", "Piece11",
                                         "Piece12", "Piece20", "Piece21", "Piece22"};
    const int32_t starts[3] = {0, corner, corner + centre};
    const int32_t sizes[3] = {corner, centre, corner};
    std::string pieces;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pieces += Piece(names[row * 3 + column], starts[column], starts[row], sizes[column], sizes[row]);
    return "<SplitStyle id=\"" + std::to_string(id) + "\"><Normal texturefile=\"" + texture + "\">" + pieces +
           "</Normal></SplitStyle>\n";
}

// All of these styles use frame.png with corner 4 and centre 8, so a test that writes its own
// split sheet with them needs that 16 x 16 texture too.
std::string BaseSplitStyles()
{
    std::string splits;
    for (int32_t id : {10000, 1000, 1003, 1004, 1005})
        splits += SplitStyle(id, "HUD\\Textures\\frame.png", 4, 8);
    return splits;
}

std::string FontStyle(int32_t id, const std::string& file, int32_t size, const std::string& extra)
{
    return "<FontStyle id=\"" + std::to_string(id) + "\" file=\"" + file + "\" size=\"" + std::to_string(size) +
           "\" " + extra + "/>\n";
}

} // namespace HudFixtures

// ---------------------------------------------------------------------------
// The client shell's side of the seams
// ---------------------------------------------------------------------------
class CHudTestBed::CClient final : public IHUDClient {
public:
    // The sound list belongs to the bed and is only pointed to, so it must outlive the client.
    explicit CClient(std::vector<int32_t>* sounds) : m_pSounds(sounds) {}
    void PlaySoundEx(int32_t soundId, int32_t, int32_t, int32_t) override { m_pSounds->push_back(soundId); }
    // A fixed non-null number with no window behind it, good for comparing only. GetMainWindow
    // returns the same one.
    HWND GetMainWindowHandle() override { return reinterpret_cast<HWND>(uintptr_t(0x4D41494E)); }
    // Without a rule, every dialog may open.
    bool CanOpenDialog(CHUDDialog* dialog) override { return !m_CanOpen || m_CanOpen(dialog); }
    // Keeps the order and the repeats of activations. The pointers are not owned, and an entry
    // stays here even when its dialog is gone.
    void OnDialogActivated(CHUDDialog* dialog) override { m_Activated.push_back(dialog); }

    std::function<bool(CHUDDialog*)> m_CanOpen;
    std::vector<CHUDDialog*> m_Activated;

private:
    std::vector<int32_t>* m_pSounds;
};

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------
uint32_t CHudFrame::CountDrawCalls(EDrawKind kind) const
{
    return uint32_t(std::count_if(m_Draws.begin(), m_Draws.end(),
                                  [kind](const CRecordedDraw& draw) { return draw.m_Kind == kind; }));
}

// ---------------------------------------------------------------------------
// The bed
// ---------------------------------------------------------------------------
CHudTestBed::CHudTestBed() : CHudTestBed(Options()) {}

CHudTestBed::CHudTestBed(const Options& options) : m_Options(options)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kyv_hud_XXXXXX";
    m_Root = ::mkdtemp(pattern);
    m_Game = m_Root + "/game";
    std::filesystem::create_directories(m_Game);
    KyvSetGameFolder(m_Game.c_str());
    KyvSetFontsFolder(kSystemFontFolder);
    KyvSetWindowsFolder(nullptr);
    KyvClockSetManual(kStartMonotonicMs, kStartUnixMs);
    KyvClipboardReset();
    KyvResetAsyncKeyStates();
    KyvResetQuitRecord();
    ClearHUDKeyTable();
    // Frame enters this lock, so it must exist before the first frame runs.
    InitializeCriticalSection(&m_RenderLock);

    m_pEngine = std::make_unique<CKyvEngine>();
    m_pEngine->SetScreenSize(uint32_t(options.width), uint32_t(options.height));
    // The engine's poll drives the queued steps. The lambda holds this bed's address, which is why
    // the destructor removes it before the engine goes.
    m_pEngine->SetShutdownPoll([this] { return RunNextStep(); });
    m_pClient = std::make_unique<CClient>(&m_Sounds);

    // The files must be in place before Boot reads them. With boot off, a test can change them
    // first and then call Boot itself.
    WriteFixtures();
    if (options.boot)
        Boot();
}

// The order matters: the library shuts down while the engine, client and game folder are still
// there, then the global pointers to them are cleared, and only then is the engine destroyed. The
// folder goes last.
CHudTestBed::~CHudTestBed()
{
    ShutdownHUDLibrary();
    ResetHUDInput();
    SetGlobalEventHook(nullptr);
    SetHUDEngine(nullptr, nullptr, nullptr);
    SetHUDClient(nullptr);
    m_pEngine->SetShutdownPoll(nullptr);
    m_pEngine.reset();
    DeleteCriticalSection(&m_RenderLock);
    KyvClipboardReset();
    KyvResetAsyncKeyStates();
    ClearHUDKeyTable();
    KyvSetFontsFolder(nullptr);
    KyvSetGameFolder(nullptr);
    KyvClockSetReal();
    std::error_code error;
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::filesystem::remove_all(m_Root, error);
}

// Takes a path below the game folder, creates the folders it lacks and replaces a file already
// there.
void CHudTestBed::WriteFile(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path path = std::filesystem::path(m_Game) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A missing file reads as an empty string; FileExists tells the two apart.
std::string CHudTestBed::ReadFile(const std::string& relative) const
{
    std::ifstream in(std::filesystem::path(m_Game) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the entries just before the last closing Root tag, so they follow the records already in
// the sheet. A missing file reads as empty, has no such tag and returns false without being
// created.
bool CHudTestBed::AppendToSheet(const std::string& relative, const std::string& entries) const
{
    std::string sheet = ReadFile(relative);
    const size_t end = sheet.rfind("</Root>");
    if (end == std::string::npos)
        return false;
    sheet.insert(end, entries);
    WriteFile(relative, sheet);
    return true;
}

bool CHudTestBed::FileExists(const std::string& relative) const
{
    return std::filesystem::exists(std::filesystem::path(m_Game) / relative);
}

void CHudTestBed::WriteImage(const std::string& relative, uint32_t width, uint32_t height,
                             const std::vector<uint32_t>& argb) const
{
    CHudImage image;
    image.m_Width = width;
    image.m_Height = height;
    image.m_Pixels = argb;
    // Brings the pixels to exactly width times height: a short list is filled with transparent
    // black and a long one is cut.
    image.m_Pixels.resize(size_t(width) * height, 0);
    const std::filesystem::path path = std::filesystem::path(m_Game) / relative;
    std::filesystem::create_directories(path.parent_path());
    image.SavePng(path.string());
}

// Either copies the caller's game folder or writes a small set of resources, never a mix of the
// two. A copied folder therefore has to bring its own textures, sheets and font.
void CHudTestBed::WriteFixtures()
{
    if (!m_Options.gameFolder.empty()) {
        // A folder that cannot be copied leaves the game folder without its
        // resources: the boot then fails.
        std::error_code error;
        std::filesystem::copy(m_Options.gameFolder, m_Game,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing,
                              error);
        return;
    }
    using namespace HudFixtures;
    // Textures: white, a blue background, and a 3 x 3 frame grid (corners 4,
    // centre 8) whose pieces have colours of their own.
    WriteImage("HUD/Textures/white.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    WriteImage("HUD/Textures/bg.png", 32, 32, std::vector<uint32_t>(32 * 32, 0xFF2040C0));
    std::vector<uint32_t> frame(16 * 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            // The nine pieces can be told apart in a picture: the centre is grey, and the others
            // add 0x10 for each step of their index. Row 0, column 2 is 0xFFC0A020; row 2, column
            // 2 is 0xFFC0A080.
            const uint32_t row = y < 4 ? 0 : y < 12 ? 1 : 2, column = x < 4 ? 0 : x < 12 ? 1 : 2;
            frame[y * 16 + x] = (row == 1 && column == 1) ? 0xFF808080 : 0xFFC0A000 + (row * 3 + column) * 0x10;
        }
    WriteImage("HUD/Textures/frame.png", 16, 16, frame);

    const std::string bg = "HUD\\Textures\\bg.png";
    const std::string split = "HUD\\Textures\\frame.png";
    WriteFile("HUD/ColorStyle.xml", Sheet(ColorStyle(10000, 0xFFFFFFFF) + ColorStyle(10001, 0xFFFF0000) +
                                          ColorStyle(10002, 0x8000FF00)));
    WriteFile("HUD/BGStyle.xml", Sheet(BGStyle(10000, bg, 32, 32) + BGStyle(1002, bg, 8, 32) +
                                       BGStyle(1003, bg, 32, 8) + BGStyle(1, "HUD\\Textures\\white.png", 8, 8)));
    std::string splits = BaseSplitStyles();
    // These ids use the same grid as the base styles, so their pieces show the same colours.
    for (int32_t id : {2110, 2111, 2112})
        splits += SplitStyle(id, split, 4, 8);
    WriteFile("HUD/SplitStyle.xml", Sheet(splits));
    WriteFile("HUD/FontStyle.xml",
              Sheet(FontStyle(10000, "DejaVuSans.ttf", 12) +
                    FontStyle(10001, "DejaVuSans.ttf", 16, "shadow=\"1\" shadow_x=\"1\" shadow_y=\"1\"") +
                    FontStyle(10002, "DejaVuSans.ttf", 12, "outline=\"1\"") +
                    FontStyle(10003, "DejaVuSans.ttf", 20, "bold=\"1\"")));
    // The hex escapes spell out UTF-8 bytes, matching the encoding declared in the sheet whatever
    // encoding the source file is compiled in.
    WriteFile("HUD/StringTable.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StringTable>\n"
              "<String id=\"IDS_OK\" data=\"OK\"/>\n"
              "<String id=\"IDS_CANCEL\" data=\"Cancel\"/>\n"
              "<String id=\"IDS_PLEASE_CONFIRM\" data=\"Please confirm\"/>\n"
              "<String id=\"IDS_TIME_DAY\" data=\"\xE5\xA4\xA9\"/>\n"
              "<String id=\"IDS_TIME_HOUR\" data=\"\xE5\xB0\x8F\xE6\x97\xB6\"/>\n"
              "<String id=\"IDS_TIME_MINUTE\" data=\"\xE5\x88\x86\"/>\n"
              "<String id=\"IDS_TIME_SECOND\" data=\"\xE7\xA7\x92\"/>\n"
              "</StringTable>\n");
    WriteFile("HUD/ResID.xml", "<ResIDTable><Int id=\"ID_TEST\" value=\"7\"/></ResIDTable>\n");
    // Boot loads only this list by name, so a new sheet must be entered here to be found. The
    // list's paths use backslashes, while the files are written with forward slashes.
    WriteFile("HUD/HUDRes.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n"
                                "<StringTable xmlfile=\"HUD\\StringTable.xml\"/>\n"
                                "<StringResID xmlfile=\"HUD\\ResID.xml\"/>\n"
                                "<ColorStyle xmlfile=\"HUD\\ColorStyle.xml\"/>\n"
                                "<BGStyle xmlfile=\"HUD\\BGStyle.xml\"/>\n"
                                "<SplitStyle xmlfile=\"HUD\\SplitStyle.xml\"/>\n"
                                "<FontStyle xmlfile=\"HUD\\FontStyle.xml\"/>\n"
                                "</Root>\n");
    std::filesystem::create_directories(std::filesystem::path(m_Game) / "Fonts");
    // This overload throws when the copy fails, so a machine without the font stops in the
    // constructor and not later with missing text.
    std::filesystem::copy_file(kSystemFont, std::filesystem::path(m_Game) / "Fonts" / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
}

// Hands over the engine and client before touching the HUD system, then sets the root and screen
// size before the resources load. It returns the result of InitRes, which the constructor drops: a
// test that needs it turns the boot option off and calls this itself.
int CHudTestBed::Boot()
{
    ILTClient* client = m_pEngine->GetClient();
    client->SetConsoleVariable("FontUpdateFreq", "30");
    client->SetConsoleVariable("DrawFont", "1");
    client->SetConsoleVariable("DrawFontMode", "1");
    client->SetConsoleVariable("DefaultFont", "DejaVuSans.ttf");
    SetHUDEngine(client, m_pEngine->GetTexInterface(), m_pEngine->GetDrawPrim());
    SetHUDClient(m_pClient.get());

    CHUDSystem* system = GetHUDSystem();
    system->SetHUDRoot("HUD\\");
    system->Init(m_Options.width, m_Options.height, "DejaVuSans.ttf");
    // A TinyXML setting for the whole process that keeps runs of white space in text; it has to be
    // set before the resource files are parsed.
    TiXmlBase::SetCondenseWhiteSpace(false);
    GetHUDRes()->LoadResList("HUD\\HUDRes.xml");
    system->CreateIMEContext();
    return GetHUDRes()->InitRes();
}

void* CHudTestBed::GetMainWindow() const
{
    return m_pClient->GetMainWindowHandle();
}

void CHudTestBed::AdvanceClock(uint32_t milliseconds)
{
    KyvClockAdvance(milliseconds);
}

// Moves the clock first, so that the update and the drawing see the new time. The result refers to
// m_LastFrame, which the next call overwrites, also one made by a queued step: copy it to compare
// two frames.
const CHudFrame& CHudTestBed::Frame(uint32_t milliseconds)
{
    AdvanceClock(milliseconds);
    m_pEngine->RunFrame();
    // Clearing after the engine's own frame and before the HUD's update leaves in the result only
    // what is drawn from here on.
    m_pEngine->ClearRecordedDraws();
    GetWindowManager()->Update();
    EnterCriticalSection(&m_RenderLock);
    // The hook draws before the windows, under the same lock, so its draws come ahead of theirs in
    // the order.
    if (m_DrawHook)
        m_DrawHook();
    GetWindowManager()->Render();
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    // The flush must come before the recorded draws are copied below, or quads still waiting in
    // the batcher would be left out. The depth is then set to 1 for the next frame.
    batcher->Flush();
    batcher->SetDepth(1.0f);
    LeaveCriticalSection(&m_RenderLock);
    GetHUDRes()->PurgeFontsPeriodic();
    GetHUDSystem()->ReleaseIdleTexts();
    m_LastFrame.m_Number = ++m_FrameNumber;
    m_LastFrame.m_Draws = m_pEngine->GetRecordedDraws();
    return m_LastFrame;
}

// Queued steps do not run here: each poll by the engine runs one, in the order they were queued.
// This lets a test act while a call into the library is still polling and has not returned.
void CHudTestBed::QueueInput(std::function<void()> step)
{
    m_Steps.push_back(std::move(step));
}

void CHudTestBed::QueueClock(uint32_t milliseconds)
{
    m_Steps.push_back([this, milliseconds] { AdvanceClock(milliseconds); });
}

void CHudTestBed::QueueFrame(uint32_t milliseconds)
{
    m_Steps.push_back([this, milliseconds] { Frame(milliseconds); });
}

// The result answers the shutdown poll: false while a step was there to run, true once the queue
// is empty, so a loop waiting on the poll ends. With two steps queued, the first two polls return
// false and the third true.
bool CHudTestBed::RunNextStep()
{
    if (m_Steps.empty())
        return true;
    // The step leaves the queue before it runs, so it may queue further steps, or cause another
    // poll, without being run twice.
    std::function<void()> step = std::move(m_Steps.front());
    m_Steps.pop_front();
    ++m_StepsRun;
    step();
    return false;
}

int CHudTestBed::MouseMove(int32_t x, int32_t y)
{
    return HUDOnMouseMove(x, y);
}

int CHudTestBed::LeftDown(int32_t x, int32_t y)
{
    // Virtual key 1 is the left mouse button. Its state changes before the handler is called, so
    // code that asks for the key state meanwhile sees the button down; LeftUp clears it first in
    // the same way.
    KyvSetAsyncKeyState(1, true);
    return HUDOnLButtonDown(x, y);
}

int CHudTestBed::LeftUp(int32_t x, int32_t y)
{
    KyvSetAsyncKeyState(1, false);
    return HUDOnLButtonUp(x, y);
}

// Both halves are sent whatever the press returns, and the result is non-zero if either handler
// returned non-zero.
int CHudTestBed::Click(int32_t x, int32_t y)
{
    const int down = LeftDown(x, y);
    const int up = LeftUp(x, y);
    return down | up;
}

int CHudTestBed::RightClick(int32_t x, int32_t y)
{
    KyvSetAsyncKeyState(2, true);
    const int down = HUDOnRButtonDown(x, y);
    KyvSetAsyncKeyState(2, false);
    // The bitwise operator matters: with || a press that was taken would keep the release from
    // being sent.
    return down | HUDOnRButtonUp(x, y);
}

int CHudTestBed::RightDown(int32_t x, int32_t y)
{
    KyvSetAsyncKeyState(2, true);
    return HUDOnRButtonDown(x, y);
}

int CHudTestBed::RightUp(int32_t x, int32_t y)
{
    KyvSetAsyncKeyState(2, false);
    return HUDOnRButtonUp(x, y);
}

// Sends the double-click message alone, with no press, release or change of key state. A test that
// needs the clicks around it must send them too.
int CHudTestBed::DoubleClick(int32_t x, int32_t y)
{
    return HUDOnLButtonDblClk(x, y);
}

int CHudTestBed::Wheel(int32_t delta)
{
    return HUDOnMouseWheel(delta);
}

// Moves by way of the midpoint and draws a frame there with the button held, so the windows update
// once in mid-drag. From (10, 10) to (50, 30) that frame has the mouse at (30, 20). The last move
// and the release follow with no frame between them.
void CHudTestBed::Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    MouseMove(fromX, fromY);
    LeftDown(fromX, fromY);
    MouseMove((fromX + toX) / 2, (fromY + toY) / 2);
    Frame();
    MouseMove(toX, toY);
    LeftUp(toX, toY);
}

// Sets both places where a key's state is kept, the asynchronous state and the HUD's key table,
// before the handler runs. KeyUp must clear both, or the key would still read as held in one of
// them.
int CHudTestBed::KeyDown(int32_t virtualKey)
{
    KyvSetAsyncKeyState(virtualKey, true);
    SetHUDKeyTableEntry(virtualKey, 1);
    return HUDOnKeyDown(virtualKey);
}

int CHudTestBed::KeyUp(int32_t virtualKey)
{
    KyvSetAsyncKeyState(virtualKey, false);
    SetHUDKeyTableEntry(virtualKey, 0);
    return HUDOnKeyUp(virtualKey);
}

int CHudTestBed::PressKey(int32_t virtualKey)
{
    const int down = KeyDown(virtualKey);
    // As in RightClick, the bitwise operator makes sure that the key is released.
    return down | KeyUp(virtualKey);
}

// Counts the UTF-16 units that were taken, so a character outside the basic plane counts as up to
// two. Only character messages are sent, no key presses.
int CHudTestBed::Type(const std::u16string& text)
{
    int taken = 0;
    for (char16_t unit : text)
        taken += HUDOnChar(unit) ? 1 : 0;
    return taken;
}

// Finds the glyph behind each textured quad by asking the fonts which glyph covers the texel at
// its first corner; quads that match no font are left out. It asks the fonts as they are now, not
// as they were when the frame was drawn, so decode a frame before later ones can change the pages.
std::vector<CHudDecodedGlyph> CHudTestBed::DecodeGlyphs(const CHudFrame& frame) const
{
    std::vector<CHudDecodedGlyph> glyphs;
    CHUDRes* res = GetHUDRes();
    for (const CRecordedDraw& draw : frame.m_Draws) {
        if (draw.m_Kind != EDrawKind::TexturedQuads || !draw.m_hTexture)
            continue;
        for (const LT_POLYGT4& quad : draw.m_Quads) {
            const float u = quad.verts[0].u, v = quad.verts[0].v;
            // Texture coordinates run from 0 to 1 over a page. A quad cut at its left or top edge
            // starts further into the glyph, so the corner's texel still falls inside it.
            const auto texelX = int32_t(std::floor(u * float(CHUDFont::kPageSize)));
            const auto texelY = int32_t(std::floor(v * float(CHUDFont::kPageSize)));
            for (size_t i = 0; i < res->GetFontCount(); ++i) {
                CHUDFont* font = res->GetFontAt(i);
                HUDGlyphInfo glyph;
                if (!font->FindGlyphAt(draw.m_hTexture, texelX, texelY, glyph))
                    continue;
                // Where the quad would begin uncut, then the run's origin.
                const float fullX = quad.verts[0].x - (u - glyph.u) * float(CHUDFont::kPageSize);
                // A cut of 3 texels at the top makes v larger by 3 / kPageSize, so this moves y
                // back up by 3 pixels. It relies on one texel covering one pixel.
                const float fullY = quad.verts[0].y - (v - glyph.v) * float(CHUDFont::kPageSize);
                // The distance from the run's origin to the glyph's top row. With line height 14,
                // top offset -9 and descender -3 it is 2, so a glyph whose top is at 102 has its
                // origin at 100.
                const int32_t offsetY = font->GetLineHeight() + glyph.topOffset + font->GetDescender();
                CHudDecodedGlyph decoded;
                decoded.m_Char = glyph.character;
                decoded.m_OriginX = int32_t(std::lround(fullX)) - glyph.left;
                decoded.m_OriginY = int32_t(std::lround(fullY)) - offsetY;
                decoded.m_Advance = glyph.advance;
                decoded.m_LineHeight = font->GetLineHeight();
                decoded.m_Color = quad.verts[0].rgba;
                glyphs.push_back(decoded);
                // The first font that knows the texel wins, so a quad yields one glyph at most.
                break;
            }
        }
    }
    return glyphs;
}

// Returns one string per line, from top to bottom, with the glyphs of each line from left to
// right. Lines are told apart by height alone, so two texts side by side come back as one string.
std::vector<std::u16string> CHudTestBed::DecodeText(const CHudFrame& frame) const
{
    std::vector<CHudDecodedGlyph> glyphs = DecodeGlyphs(frame);
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const CHudDecodedGlyph& a, const CHudDecodedGlyph& b) { return a.m_OriginY < b.m_OriginY; });
    std::vector<std::vector<CHudDecodedGlyph>> lines;
    for (const CHudDecodedGlyph& glyph : glyphs) {
        // Heights are compared with the first glyph of the line, so small offsets cannot add up
        // from glyph to glyph. With line height 14 the limit is 7: a line begun at 100 takes
        // origins up to 106, and 107 begins a new one. The minimum of 1 keeps glyphs of equal
        // height together even when the line height is 0.
        const int32_t tolerance = std::max(1, glyph.m_LineHeight / 2);
        if (lines.empty() || std::abs(glyph.m_OriginY - lines.back().front().m_OriginY) >= tolerance)
            lines.emplace_back();
        lines.back().push_back(glyph);
    }
    std::vector<std::u16string> texts;
    for (auto& line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const CHudDecodedGlyph& a, const CHudDecodedGlyph& b) {
            return a.m_OriginX < b.m_OriginX;
        });
        std::u16string text;
        // Stays on the first of several copies, since a skipped glyph does not replace it. With an
        // advance of 8, the same letter at 20 and 21 counts once, while a real double letter at 20
        // and 28 is kept.
        const CHudDecodedGlyph* last = nullptr;
        for (const CHudDecodedGlyph& glyph : line) {
            // Shadow and outline copies lie within one advance of the glyph.
            if (last && last->m_Char == glyph.m_Char && std::abs(glyph.m_OriginX - last->m_OriginX) < glyph.m_Advance)
                continue;
            text.push_back(glyph.m_Char);
            last = &glyph;
        }
        texts.push_back(text);
    }
    return texts;
}

CHudImage CHudTestBed::Rasterise(const CHudFrame& frame, uint32_t background) const
{
    // Uses the bed's screen size, so a pixel in the picture has the same coordinates as the mouse
    // positions given to the input helpers.
    return RasteriseDraws(*m_pEngine, frame.m_Draws, uint32_t(m_Options.width), uint32_t(m_Options.height), background);
}

// Replaces the rule in force; an empty function lets every dialog open again.
void CHudTestBed::SetCanOpenDialog(std::function<bool(CHUDDialog*)> rule)
{
    m_pClient->m_CanOpen = std::move(rule);
}

// Refers to the client's own list, which grows with further activations and lasts as long as the
// bed. Copy it to compare before and after.
const std::vector<CHUDDialog*>& CHudTestBed::GetActivatedDialogs() const
{
    return m_pClient->m_Activated;
}
