#include "HudTestBed.h"

#include <FreeImage.h>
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

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";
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

// Texel of a texture snapshot as ARGB (nearest, coordinates clamped).
uint32_t Texel(const CTextureSnapshot& texture, float u, float v)
{
    if (texture.m_Width == 0 || texture.m_Height == 0 || texture.m_Pixels.empty())
        return 0xFFFFFFFF;
    int64_t x = int64_t(std::floor(u * float(texture.m_Width)));
    int64_t y = int64_t(std::floor(v * float(texture.m_Height)));
    x = std::clamp<int64_t>(x, 0, texture.m_Width - 1);
    y = std::clamp<int64_t>(y, 0, texture.m_Height - 1);
    const size_t index = size_t(y) * texture.m_Width + size_t(x);
    if (texture.m_Format == TEXFMT_ARGB4444) {
        const uint16_t t = uint16_t(texture.m_Pixels[index * 2] | texture.m_Pixels[index * 2 + 1] << 8);
        const uint32_t a = (t >> 12) & 0xF, r = (t >> 8) & 0xF, g = (t >> 4) & 0xF, b = t & 0xF;
        return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    const uint8_t* p = &texture.m_Pixels[index * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Modulate(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        out |= ((x * y + 127) / 255) << shift;
    }
    return out;
}

// Source over destination.
uint32_t Blend(uint32_t dst, uint32_t src)
{
    const float sa = float(src >> 24) / 255.0f;
    const float da = float(dst >> 24) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    uint32_t out = uint32_t(std::lround(oa * 255.0f)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const float s = float((src >> shift) & 0xFF), d = float((dst >> shift) & 0xFF);
        const float c = oa > 0.0f ? (s * sa + d * da * (1.0f - sa)) / oa : 0.0f;
        out |= uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Fixture builders
// ---------------------------------------------------------------------------
namespace HudFixtures {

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
    explicit CClient(std::vector<int32_t>* sounds) : m_pSounds(sounds) {}
    void PlaySoundEx(int32_t soundId, int32_t, int32_t, int32_t) override { m_pSounds->push_back(soundId); }
    HWND GetMainWindowHandle() override { return reinterpret_cast<HWND>(uintptr_t(0x4D41494E)); }
    bool CanOpenDialog(CHUDDialog* dialog) override { return !m_CanOpen || m_CanOpen(dialog); }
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

bool CHudImage::SavePng(const std::string& path) const
{
    FIBITMAP* bitmap = FreeImage_Allocate(int(m_Width), int(m_Height), 32);
    if (!bitmap)
        return false;
    for (uint32_t y = 0; y < m_Height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, int(m_Height - 1 - y));
        for (uint32_t x = 0; x < m_Width; ++x) {
            const uint32_t p = At(x, y);
            line[x * 4 + 0] = BYTE(p);       // blue
            line[x * 4 + 1] = BYTE(p >> 8);  // green
            line[x * 4 + 2] = BYTE(p >> 16); // red
            line[x * 4 + 3] = BYTE(p >> 24); // alpha
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

// ---------------------------------------------------------------------------
// The bed
// ---------------------------------------------------------------------------
CHudTestBed::CHudTestBed() : CHudTestBed(Options()) {}

CHudTestBed::CHudTestBed(const Options& options) : m_Options(options)
{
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
    InitializeCriticalSection(&m_RenderLock);

    m_pEngine = std::make_unique<CKyvEngine>();
    m_pEngine->SetScreenSize(uint32_t(options.width), uint32_t(options.height));
    m_pEngine->SetShutdownPoll([this] { return RunNextStep(); });
    m_pClient = std::make_unique<CClient>(&m_Sounds);

    WriteFixtures();
    if (options.boot)
        Boot();
}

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
    std::filesystem::remove_all(m_Root, error);
}

void CHudTestBed::WriteFile(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path path = std::filesystem::path(m_Game) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string CHudTestBed::ReadFile(const std::string& relative) const
{
    std::ifstream in(std::filesystem::path(m_Game) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    image.m_Pixels.resize(size_t(width) * height, 0);
    const std::filesystem::path path = std::filesystem::path(m_Game) / relative;
    std::filesystem::create_directories(path.parent_path());
    image.SavePng(path.string());
}

void CHudTestBed::WriteFixtures()
{
    using namespace HudFixtures;
    // Textures: white, a blue background, and a 3 x 3 frame grid (corners 4,
    // centre 8) whose pieces have colours of their own.
    WriteImage("HUD/Textures/white.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    WriteImage("HUD/Textures/bg.png", 32, 32, std::vector<uint32_t>(32 * 32, 0xFF2040C0));
    std::vector<uint32_t> frame(16 * 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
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
    std::string splits;
    for (int32_t id : {10000, 1000, 1003, 1004, 1005, 2110, 2111, 2112})
        splits += SplitStyle(id, split, 4, 8);
    WriteFile("HUD/SplitStyle.xml", Sheet(splits));
    WriteFile("HUD/FontStyle.xml",
              Sheet(FontStyle(10000, "DejaVuSans.ttf", 12) +
                    FontStyle(10001, "DejaVuSans.ttf", 16, "shadow=\"1\" shadow_x=\"1\" shadow_y=\"1\"") +
                    FontStyle(10002, "DejaVuSans.ttf", 12, "outline=\"1\"") +
                    FontStyle(10003, "DejaVuSans.ttf", 20, "bold=\"1\"")));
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
    WriteFile("HUD/HUDRes.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n"
                                "<StringTable xmlfile=\"HUD\\StringTable.xml\"/>\n"
                                "<StringResID xmlfile=\"HUD\\ResID.xml\"/>\n"
                                "<ColorStyle xmlfile=\"HUD\\ColorStyle.xml\"/>\n"
                                "<BGStyle xmlfile=\"HUD\\BGStyle.xml\"/>\n"
                                "<SplitStyle xmlfile=\"HUD\\SplitStyle.xml\"/>\n"
                                "<FontStyle xmlfile=\"HUD\\FontStyle.xml\"/>\n"
                                "</Root>\n");
    std::filesystem::create_directories(std::filesystem::path(m_Game) / "Fonts");
    std::filesystem::copy_file(kSystemFont, std::filesystem::path(m_Game) / "Fonts" / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
}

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

const CHudFrame& CHudTestBed::Frame(uint32_t milliseconds)
{
    AdvanceClock(milliseconds);
    m_pEngine->RunFrame();
    m_pEngine->ClearRecordedDraws();
    GetWindowManager()->Update();
    EnterCriticalSection(&m_RenderLock);
    if (m_DrawHook)
        m_DrawHook();
    GetWindowManager()->Render();
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->Flush();
    batcher->SetDepth(1.0f);
    LeaveCriticalSection(&m_RenderLock);
    GetHUDRes()->PurgeFontsPeriodic();
    GetHUDSystem()->ReleaseIdleTexts();
    m_LastFrame.m_Number = ++m_FrameNumber;
    m_LastFrame.m_Draws = m_pEngine->GetRecordedDraws();
    return m_LastFrame;
}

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

bool CHudTestBed::RunNextStep()
{
    if (m_Steps.empty())
        return true;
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
    KyvSetAsyncKeyState(1, true);
    return HUDOnLButtonDown(x, y);
}

int CHudTestBed::LeftUp(int32_t x, int32_t y)
{
    KyvSetAsyncKeyState(1, false);
    return HUDOnLButtonUp(x, y);
}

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
    return down | HUDOnRButtonUp(x, y);
}

int CHudTestBed::DoubleClick(int32_t x, int32_t y)
{
    return HUDOnLButtonDblClk(x, y);
}

int CHudTestBed::Wheel(int32_t delta)
{
    return HUDOnMouseWheel(delta);
}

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
    return down | KeyUp(virtualKey);
}

int CHudTestBed::Type(const std::u16string& text)
{
    int taken = 0;
    for (char16_t unit : text)
        taken += HUDOnChar(unit) ? 1 : 0;
    return taken;
}

std::vector<CHudDecodedGlyph> CHudTestBed::DecodeGlyphs(const CHudFrame& frame) const
{
    std::vector<CHudDecodedGlyph> glyphs;
    CHUDRes* res = GetHUDRes();
    for (const CRecordedDraw& draw : frame.m_Draws) {
        if (draw.m_Kind != EDrawKind::TexturedQuads || !draw.m_hTexture)
            continue;
        for (const LT_POLYGT4& quad : draw.m_Quads) {
            const float u = quad.verts[0].u, v = quad.verts[0].v;
            const auto texelX = int32_t(std::floor(u * float(CHUDFont::kPageSize)));
            const auto texelY = int32_t(std::floor(v * float(CHUDFont::kPageSize)));
            for (size_t i = 0; i < res->GetFontCount(); ++i) {
                CHUDFont* font = res->GetFontAt(i);
                HUDGlyphInfo glyph;
                if (!font->FindGlyphAt(draw.m_hTexture, texelX, texelY, glyph))
                    continue;
                // Where the quad would begin uncut, then the run's origin.
                const float fullX = quad.verts[0].x - (u - glyph.u) * float(CHUDFont::kPageSize);
                const float fullY = quad.verts[0].y - (v - glyph.v) * float(CHUDFont::kPageSize);
                const int32_t offsetY = font->GetLineHeight() + glyph.topOffset + font->GetDescender();
                CHudDecodedGlyph decoded;
                decoded.m_Char = glyph.character;
                decoded.m_OriginX = int32_t(std::lround(fullX)) - glyph.left;
                decoded.m_OriginY = int32_t(std::lround(fullY)) - offsetY;
                decoded.m_Advance = glyph.advance;
                decoded.m_LineHeight = font->GetLineHeight();
                decoded.m_Color = quad.verts[0].rgba;
                glyphs.push_back(decoded);
                break;
            }
        }
    }
    return glyphs;
}

std::vector<std::u16string> CHudTestBed::DecodeText(const CHudFrame& frame) const
{
    std::vector<CHudDecodedGlyph> glyphs = DecodeGlyphs(frame);
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const CHudDecodedGlyph& a, const CHudDecodedGlyph& b) { return a.m_OriginY < b.m_OriginY; });
    std::vector<std::vector<CHudDecodedGlyph>> lines;
    for (const CHudDecodedGlyph& glyph : glyphs) {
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
    CHudImage image;
    image.m_Width = uint32_t(m_Options.width);
    image.m_Height = uint32_t(m_Options.height);
    image.m_Pixels.assign(size_t(image.m_Width) * image.m_Height, background);

    struct Prim {
        float z;
        size_t order;
        EDrawKind kind;
        HTEXTURE texture;
        LT_VERTGT verts[4];
        int corners;
    };
    std::vector<Prim> prims;
    for (const CRecordedDraw& draw : frame.m_Draws) {
        auto add = [&](const auto* vertices, int corners, uint32_t flatColor, bool flat) {
            Prim prim{};
            prim.order = prims.size();
            prim.kind = draw.m_Kind;
            prim.texture = flat ? nullptr : draw.m_hTexture;
            prim.corners = corners;
            for (int i = 0; i < corners; ++i) {
                prim.verts[i].x = vertices[i].x;
                prim.verts[i].y = vertices[i].y;
                prim.verts[i].z = vertices[i].z;
                if constexpr (requires { vertices[i].u; }) {
                    prim.verts[i].u = vertices[i].u;
                    prim.verts[i].v = vertices[i].v;
                    prim.verts[i].rgba = vertices[i].rgba;
                } else {
                    prim.verts[i].rgba = flatColor;
                }
            }
            prim.z = prim.verts[0].z;
            prims.push_back(prim);
        };
        for (const LT_POLYF4& quad : draw.m_Flat)
            add(quad.verts, 4, quad.rgba, true);
        for (const LT_POLYGT4& quad : draw.m_Quads)
            add(quad.verts, 4, 0, false);
        for (const LT_POLYGT3& triangle : draw.m_Triangles)
            add(triangle.verts, 3, 0, false);
    }
    // Far first: a smaller depth lies in front; equal depths keep their order.
    std::stable_sort(prims.begin(), prims.end(), [](const Prim& a, const Prim& b) { return a.z > b.z; });

    std::map<HTEXTURE, CTextureSnapshot> textures;
    auto texture = [&](HTEXTURE handle) -> const CTextureSnapshot* {
        if (!handle)
            return nullptr;
        auto it = textures.find(handle);
        if (it == textures.end()) {
            CTextureSnapshot snapshot;
            m_pEngine->GetTexture(handle, &snapshot);
            it = textures.emplace(handle, std::move(snapshot)).first;
        }
        return &it->second;
    };

    for (const Prim& prim : prims) {
        const CTextureSnapshot* tex = texture(prim.texture);
        if (prim.corners == 4) {
            const float x0 = prim.verts[0].x, y0 = prim.verts[0].y, x1 = prim.verts[2].x, y1 = prim.verts[2].y;
            if (x1 <= x0 || y1 <= y0)
                continue;
            const int64_t left = std::max<int64_t>(0, int64_t(std::ceil(x0 - 0.5f)));
            const int64_t right = std::min<int64_t>(image.m_Width, int64_t(std::ceil(x1 - 0.5f)));
            const int64_t top = std::max<int64_t>(0, int64_t(std::ceil(y0 - 0.5f)));
            const int64_t bottom = std::min<int64_t>(image.m_Height, int64_t(std::ceil(y1 - 0.5f)));
            for (int64_t y = top; y < bottom; ++y) {
                for (int64_t x = left; x < right; ++x) {
                    uint32_t color = prim.verts[0].rgba;
                    if (tex) {
                        const float s = (float(x) + 0.5f - x0) / (x1 - x0);
                        const float t = (float(y) + 0.5f - y0) / (y1 - y0);
                        const float u = prim.verts[0].u + s * (prim.verts[2].u - prim.verts[0].u);
                        const float v = prim.verts[0].v + t * (prim.verts[2].v - prim.verts[0].v);
                        color = Modulate(Texel(*tex, u, v), color);
                    }
                    uint32_t& pixel = image.m_Pixels[size_t(y) * image.m_Width + size_t(x)];
                    pixel = Blend(pixel, color);
                }
            }
            continue;
        }
        // A triangle: every pixel centre inside it, texture coordinates and
        // colours interpolated.
        const LT_VERTGT& a = prim.verts[0];
        const LT_VERTGT& b = prim.verts[1];
        const LT_VERTGT& c = prim.verts[2];
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0.0f)
            continue;
        const int64_t left = std::max<int64_t>(0, int64_t(std::floor(std::min({a.x, b.x, c.x}))));
        const int64_t right = std::min<int64_t>(image.m_Width, int64_t(std::ceil(std::max({a.x, b.x, c.x}))));
        const int64_t top = std::max<int64_t>(0, int64_t(std::floor(std::min({a.y, b.y, c.y}))));
        const int64_t bottom = std::min<int64_t>(image.m_Height, int64_t(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int64_t y = top; y < bottom; ++y) {
            for (int64_t x = left; x < right; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                    continue;
                uint32_t color = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const float channel = wa * float((a.rgba >> shift) & 0xFF) + wb * float((b.rgba >> shift) & 0xFF) +
                                          wc * float((c.rgba >> shift) & 0xFF);
                    color |= uint32_t(std::clamp(std::lround(channel), 0L, 255L)) << shift;
                }
                if (tex)
                    color = Modulate(Texel(*tex, wa * a.u + wb * b.u + wc * c.u, wa * a.v + wb * b.v + wc * c.v), color);
                uint32_t& pixel = image.m_Pixels[size_t(y) * image.m_Width + size_t(x)];
                pixel = Blend(pixel, color);
            }
        }
    }
    return image;
}

void CHudTestBed::SetCanOpenDialog(std::function<bool(CHUDDialog*)> rule)
{
    m_pClient->m_CanOpen = std::move(rule);
}

const std::vector<CHUDDialog*>& CHudTestBed::GetActivatedDialogs() const
{
    return m_pClient->m_Activated;
}
