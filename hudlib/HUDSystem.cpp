#include "HUDSystem.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "HUDAtUnload.h"
#include "HUDClient.h"
#include "HUDEditLine.h"
#include "HUDGlyphRun.h"
#include "HUDLock.h"
#include "HUDObjectPool.h"
#include "HUDQuadEntry.h"
#include "HUDScriptPackage.h"
#include "HUDSprite.h"
#include "HUDText.h"
#include "HUDTextureManager.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "ltserverobj.h"

namespace {

enum PoolIndex { kGlyphRuns, kTexts, kSprites, kTips, kEditLines };

constexpr int32_t kFlatBatch = 1024;
constexpr int32_t kQuadBatch = 1024;
constexpr int32_t kTriangleBatch = 128;

// The three engine batches, process-wide and reused by every draw. Only the
// thread that draws (under the client's render lock) touches them.
LT_POLYF4 g_FlatEntries[kFlatBatch];
LT_POLYGT4 g_QuadEntries[kQuadBatch];
LT_POLYGT3 g_TriangleEntries[kTriangleBatch];

// The debug text buffer and the conversion buffers (toolkit lock).
char g_DebugBuffer[512];
std::u16string g_WideBuffer;
std::string g_NarrowBuffer;

// The input method context made at start.
HIMC g_hIMEContext = nullptr;

// Pools of a system that went while some of their objects were still out
// (a window that outlives the toolkit): each stays until its last object
// comes back, whichever system that object is then given to. Toolkit lock.
struct OrphanPool {
    int kind;
    std::unique_ptr<CHUDObjectPool> pool;
};
// Made only when a pool is orphaned, freed with the last orphan.
std::vector<OrphanPool>* g_pOrphanPools = nullptr;

std::atomic<CHUDSystem*> g_pSystem{nullptr};
std::mutex g_SystemMake;

int32_t ScaleValue(int32_t value, float scale)
{
    // Truncated toward zero, as the conversion to an integer does; a layout
    // value beyond the integer range stops at its end.
    const double scaled = double(value) * double(scale) + 0.5;
    if (!(scaled > double(INT32_MIN)))
        return INT32_MIN;
    if (!(scaled < double(INT32_MAX)))
        return INT32_MAX;
    return int32_t(scaled);
}

ILTStream* OpenStream(const char* fileName)
{
    ILTClient* client = GetHUDLTClient();
    ILTStream* stream = nullptr;
    if (!client || !fileName || client->OpenFile(fileName, &stream) != LT_OK || !stream) {
        GetHUDSystem()->DebugMsg("Error, Open File Failed %s", fileName ? fileName : "");
        return nullptr;
    }
    return stream;
}

// Reads the whole stream into a zeroed buffer of length + 1 bytes and
// releases the stream; null (buffer freed) when the read fails.
uint8_t* ReadStream(ILTStream* stream, uint32_t& size)
{
    size = 0;
    stream->GetLen(&size);
    auto* buffer = static_cast<uint8_t*>(std::calloc(size_t(size) + 1, 1));
    const LTRESULT read = buffer ? stream->Read(buffer, size) : LT_OUTOFMEMORY;
    stream->Release();
    if (read != LT_OK) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace

CHUDSystem::CHUDSystem()
{
    m_Pools[kGlyphRuns] = std::make_unique<THUDObjectPool<CHUDGlyphRun>>();
    m_Pools[kTexts] = std::make_unique<THUDObjectPool<CHUDText>>();
    m_Pools[kSprites] = std::make_unique<THUDObjectPool<CHUDSprite>>();
    m_Pools[kTips] = std::make_unique<THUDObjectPool<CHUDTips>>();
    m_Pools[kEditLines] = std::make_unique<THUDObjectPool<CHUDEditLine>>();
    m_pSpareTexts = std::make_unique<CHUDSpareTextStores>();
}

CHUDSystem::~CHUDSystem()
{
    Shutdown();
    CHUDLockGuard guard(GetHUDToolkitLock());
    for (int kind = 0; kind < int(std::size(m_Pools)); ++kind)
        if (m_Pools[kind]->GetOutstanding() > 0) {
            if (!g_pOrphanPools)
                g_pOrphanPools = new std::vector<OrphanPool>;
            g_pOrphanPools->push_back({kind, std::move(m_Pools[kind])});
        }
    // Texts still out (their memory is an orphan pool's) forget this list.
    for (CHUDText* text = m_pFirstLiveText; text;) {
        CHUDText* next = text->m_pLiveNext;
        text->m_pLiveOwner = nullptr;
        text->m_pLivePrev = text->m_pLiveNext = nullptr;
        text = next;
    }
    m_pFirstLiveText = nullptr;
    m_LiveTextCount = 0;
}

int CHUDSystem::Init(int32_t width, int32_t height, const char* defaultFontFile)
{
    SetScreenSize(width, height);
    m_DefaultFontFile = defaultFontFile ? defaultFontFile : "";
    // A toolkit started again after a shutdown shuts down again.
    m_bInitialised = true;
    return 1;
}

void CHUDSystem::SetHUDRoot(const char* root)
{
    m_HUDRoot = root ? root : "";
}

void CHUDSystem::Shutdown()
{
    // Images still held stay with their holders; a toolkit started again
    // (on another engine, say) makes its own.
    ForgetSharedAnimations();
    if (!m_bInitialised)
        return;
    // The windows give their texts and sprites back before the pools go.
    if (CHUDWindowManager* manager = PeekWindowManager())
        manager->DeleteAllScreens();
    // A pool whose objects are all back gives its memory up now; one with
    // objects still held (by windows outside every screen) keeps it until
    // the last of them comes back, so that nothing is freed under them.
    CHUDLockGuard guard(GetHUDToolkitLock());
    for (int pool : {kGlyphRuns, kTexts, kTips, kEditLines, kSprites})
        if (m_Pools[pool]->GetOutstanding() == 0)
            m_Pools[pool]->Reset();
    m_bInitialised = false;
}

void CHUDSystem::SetScreenSize(int32_t width, int32_t height)
{
    m_ScreenRect = HUD_RECT(0, 0, width, height);
    m_ScreenSize = HUD_SIZE(width, height);
    m_UIScale = 1.0f;
}

void CHUDSystem::ScalePoint(HUD_POSITION& point) const
{
    point.x = ScaleValue(point.x, m_UIScale);
    point.y = ScaleValue(point.y, m_UIScale);
}

void CHUDSystem::ScalePoint(HUD_SIZE& size) const
{
    size.width = ScaleValue(size.width, m_UIScale);
    size.height = ScaleValue(size.height, m_UIScale);
}

int32_t CHUDSystem::ScaleLength(int32_t value) const
{
    return ScaleValue(value, m_UIScale);
}

void CHUDSystem::ScaleRect(HUD_RECT& rect) const
{
    rect.x = ScaleValue(rect.x, m_UIScale);
    rect.y = ScaleValue(rect.y, m_UIScale);
    rect.width = ScaleValue(rect.width, m_UIScale);
    rect.height = ScaleValue(rect.height, m_UIScale);
}

float CHUDSystem::GetTime() const
{
    ILTClient* client = GetHUDLTClient();
    return client ? client->GetTime() : 0.0f;
}

int CHUDSystem::DebugMsgArgs(const char* format, const KyvFormatArg* args, size_t argCount)
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    char* text = g_DebugBuffer;
    KyvFormatToBufferA(text, sizeof(g_DebugBuffer), format ? format : "", args, argCount);
    text[511] = 0;
    size_t length = std::strlen(text);
    if (length == 511)
        length = 510;
    if (length == 0 || text[length - 1] != '\n') {
        text[length] = '\n';
        text[length + 1] = 0;
    }
    if (ILTClient* client = GetHUDLTClient())
        client->PrintToConsole("%s", text);
    return m_DebugLog.Write(text);
}

void CHUDSystem::PlaySound(int32_t soundId)
{
    GetHUDClient()->PlaySoundEx(soundId, 0, -1, 0);
}

int CHUDSystem::IsKeyDown(int virtualKey) const
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) ? 1 : 0;
}

void CHUDSystem::BeginModalLoop()
{
    if (ILTClient* client = GetHUDLTClient())
        client->RefreshClientShell();
}

int CHUDSystem::KeepRunning()
{
    ILTClient* client = GetHUDLTClient();
    // Without an engine no loop can be answered: it ends at once.
    if (!client || client->IsShutdownRequested()) {
        PostQuitMessage(0);
        return 0;
    }
    return 1;
}

int CHUDSystem::ReadTextFile(const char* fileName, std::string& text)
{
    ILTStream* stream = OpenStream(fileName);
    if (!stream)
        return 0;
    text.clear();
    uint32_t size = 0;
    uint8_t* buffer = ReadStream(stream, size);
    if (!buffer)
        return 0;
    uint32_t length = 0;
    if (!DecodeScriptPackage(buffer, size, length)) {
        std::free(buffer);
        return 0;
    }
    text.assign(reinterpret_cast<const char*>(buffer));
    std::free(buffer);
    return 1;
}

uint8_t* CHUDSystem::ReadFileData(const char* fileName, uint32_t& length)
{
    ILTStream* stream = OpenStream(fileName);
    if (!stream)
        return nullptr;
    uint32_t size = 0;
    uint8_t* buffer = ReadStream(stream, size);
    if (!buffer) {
        length = 0;
        return nullptr;
    }
    uint32_t payload = 0;
    if (!DecodeScriptPackage(buffer, size, payload)) {
        std::free(buffer);
        length = 0;
        return nullptr;
    }
    length = payload;
    return buffer;
}

HTEXTURE CHUDSystem::LoadTexture(const char* fileName)
{
    ILTTexInterface* textures = GetHUDTexInterface();
    HTEXTURE texture = nullptr;
    if (!textures || !fileName || textures->CreateTextureFromFile(&texture, fileName) != LT_OK || !texture)
        return nullptr;
    std::string name(fileName);
    GetTextureManager()->AddFileTexture(name, texture);
    return texture;
}

HTEXTURE CHUDSystem::CreateTexture(uint32_t width, uint32_t height, const void* pixels, int32_t kind)
{
    uint32_t code = 0, flags = 0;
    if (kind == 1) {
        code = 1;
        flags = 0;
    } else if (kind == 2) {
        code = 2;
        flags = 130;
    } else {
        return nullptr;
    }
    ILTTexInterface* textures = GetHUDTexInterface();
    HTEXTURE texture = nullptr;
    if (!textures || textures->CreateTextureEx(&texture, code, flags, pixels, width, height, 1) != LT_OK || !texture)
        return nullptr;
    GetTextureManager()->AddInnerTexture(texture);
    return texture;
}

void* CHUDSystem::BeginTextureWrite(HTEXTURE texture)
{
    ILTTexInterface* textures = GetHUDTexInterface();
    uint8_t* pixels = nullptr;
    uint32_t pitch = 0, width = 0, height = 0, format = 0;
    if (!textures || textures->BeginPixelWrite(texture, &pixels, &pitch, &width, &height, &format) != LT_OK)
        return nullptr;
    return pixels;
}

void CHUDSystem::EndTextureWrite(HTEXTURE texture)
{
    if (ILTTexInterface* textures = GetHUDTexInterface())
        textures->EndPixelWrite(texture, 2, 0);
}

HUD_SIZE CHUDSystem::GetTextureSize(HTEXTURE texture)
{
    uint32_t width = 0, height = 0;
    if (ILTTexInterface* textures = GetHUDTexInterface())
        textures->GetTextureSize(texture, &width, &height);
    return HUD_SIZE(int32_t(width), int32_t(height));
}

void CHUDSystem::ReleaseTexture(HTEXTURE texture)
{
    if (ILTTexInterface* textures = GetHUDTexInterface())
        textures->ReleaseTextureB(texture);
    if (CHUDTextureManager* manager = FindTextureManager())
        manager->ReleaseTexture(texture);
}

HUDAnimation* CHUDSystem::LoadAnimation(const char* fileName)
{
    ILTClient* client = GetHUDLTClient();
    if (!client || !fileName)
        return nullptr;
    {
        CHUDLockGuard guard(GetHUDToolkitLock());
        auto shared = m_SharedAnimations.find(std::string_view(fileName));
        if (shared != m_SharedAnimations.end()) {
            ++shared->second->holders;
            return shared->second;
        }
    }
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_SPRITE;
    record.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    std::strncpy(record.m_Filename, fileName, sizeof(record.m_Filename) - 1);
    HOBJECT object = client->CreateObject(&record);
    // A file that is missing now may be there at the next call.
    if (!object)
        return nullptr;

    auto* animation = new HUDAnimation;
    animation->object = object;
    {
        CHUDLockGuard guard(GetHUDToolkitLock());
        auto shared = m_SharedAnimations.emplace(fileName, animation).first;
        animation->sharedFile = &shared->first;
    }
    ILTTextureInfo* info = nullptr;
    if (client->QueryTextureInfo(object, &info) != LT_OK || !info)
        return animation;
    uint32_t count = 0;
    info->GetFrameCount(0, &count);
    if (count > HUDAnimation::kMaxFrames)
        count = HUDAnimation::kMaxFrames;
    uint32_t value = 0;
    info->GetAnimLength(&value, 0);
    animation->frameCount = count;
    animation->playLength = float(double(count) / (double(value) / double(count)));
    for (uint32_t i = 0; i < count; ++i)
        info->GetFrameTexture(&animation->frames[i], 0, i);
    return animation;
}

void CHUDSystem::OnResourcesChanged()
{
    // Images held now stay with their holders; the next load of their file
    // makes a new one.
    ForgetSharedAnimations();
}

void CHUDSystem::ForgetSharedAnimations()
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    for (auto& [file, animation] : m_SharedAnimations)
        animation->sharedFile = nullptr;
    m_SharedAnimations.clear();
}

void CHUDSystem::FreeAnimation(HUDAnimation* animation)
{
    if (!animation)
        return;
    {
        CHUDLockGuard guard(GetHUDToolkitLock());
        if (animation->holders > 1) {
            --animation->holders;
            return;
        }
        if (animation->sharedFile) {
            auto shared = m_SharedAnimations.find(*animation->sharedFile);
            if (shared != m_SharedAnimations.end() && shared->second == animation)
                m_SharedAnimations.erase(shared);
        }
    }
    for (HTEXTURE frame : animation->frames) {
        if (!frame)
            continue;
        if (ILTTexInterface* textures = GetHUDTexInterface())
            textures->ReleaseTextureB(frame);
        if (CHUDTextureManager* manager = FindTextureManager())
            manager->ReleaseTexture(frame);
    }
    if (ILTClient* client = GetHUDLTClient())
        client->RemoveObject(animation->object);
    delete animation;
}

int CHUDSystem::DrawRects(const HUDFlatQuad* quads, const float* depths, int32_t count)
{
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    if (count <= 0 || !drawPrim)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (n == kFlatBatch) {
            drawPrim->SetTexture(m_hBatchTexture);
            drawPrim->DrawPrimListA(g_FlatEntries, uint32_t(n));
            n = 0;
        }
        LT_POLYF4& entry = g_FlatEntries[n++];
        const HUDFlatQuad& quad = quads[i];
        ILTDrawPrim::SetVertexPositionsA(&entry, float(quad.x), float(quad.y), float(quad.width), float(quad.height));
        for (LT_VERTF& corner : entry.verts)
            corner.z = depths[i];
        ILTDrawPrim::SetVertexColorA(&entry, quad.color);
    }
    drawPrim->SetTexture(m_hBatchTexture);
    return int(drawPrim->DrawPrimListA(g_FlatEntries, uint32_t(n)));
}

int CHUDSystem::DrawTexturedRects(const HUDTexturedQuad* quads, const float* depths, int32_t count)
{
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    if (count <= 0 || !drawPrim)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (n == kQuadBatch) {
            drawPrim->SetTexture(m_hBatchTexture);
            drawPrim->DrawPrimListB(g_QuadEntries, uint32_t(n));
            n = 0;
        }
        WriteQuadEntry(quads[i], depths[i], g_QuadEntries[n++]);
    }
    drawPrim->SetTexture(m_hBatchTexture);
    return int(drawPrim->DrawPrimListB(g_QuadEntries, uint32_t(n)));
}

int CHUDSystem::DrawQuadEntries(const LT_POLYGT4* entries, int32_t count)
{
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    if (count <= 0 || !drawPrim)
        return 0;
    // The engine calls DrawTexturedRects makes for as many records.
    for (; count > kQuadBatch; entries += kQuadBatch, count -= kQuadBatch) {
        drawPrim->SetTexture(m_hBatchTexture);
        drawPrim->DrawPrimListB(entries, uint32_t(kQuadBatch));
    }
    drawPrim->SetTexture(m_hBatchTexture);
    return int(drawPrim->DrawPrimListB(entries, uint32_t(count)));
}

int CHUDSystem::DrawTriangles(const HUDTriangle* triangles, const float* depths, int32_t count)
{
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    if (count <= 0 || !drawPrim)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (n == kTriangleBatch) {
            drawPrim->SetTexture(m_hBatchTexture);
            drawPrim->DrawPrimListC(g_TriangleEntries, uint32_t(n));
            n = 0;
        }
        LT_POLYGT3& entry = g_TriangleEntries[n++];
        for (int corner = 0; corner < 3; ++corner) {
            const HUDTriangleCorner& from = triangles[i].corners[corner];
            LT_VERTGT& to = entry.verts[corner];
            to.x = from.x;
            to.y = from.y;
            to.z = depths[i];
            to.u = from.u;
            to.v = from.v;
            to.rgba = from.color;
        }
    }
    drawPrim->SetTexture(m_hBatchTexture);
    return int(drawPrim->DrawPrimListC(g_TriangleEntries, uint32_t(n)));
}

void CHUDSystem::SetClipboardText(const std::u16string& text)
{
    if (!OpenClipboard(GetHUDClient()->GetMainWindowHandle()))
        return;
    EmptyClipboard();
    const size_t bytes = 2 * text.size() + 2;
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, bytes);
    if (block) {
        if (void* memory = GlobalLock(block)) {
            std::memcpy(memory, text.data(), 2 * text.size());
            GlobalUnlock(block);
        }
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

int CHUDSystem::GetClipboardText(std::u16string& text)
{
    if (!OpenClipboard(GetHUDClient()->GetMainWindowHandle()))
        return 0;
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (!block) {
        CloseClipboard();
        return 0;
    }
    text.clear();
    const size_t size = GlobalSize(block);
    // All of the block but its last character; a block too short to hold
    // even its terminator reads as empty.
    const size_t units = size >= 2 ? size / 2 - 1 : 0;
    if (const void* memory = GlobalLock(block)) {
        text.resize(units);
        std::memcpy(text.data(), memory, units * 2);
        GlobalUnlock(block);
    }
    CloseClipboard();
    return 1;
}

void CHUDSystem::CreateIMEContext()
{
    g_hIMEContext = ImmCreateContext();
    ImmAssociateContext(GetHUDClient()->GetMainWindowHandle(), nullptr);
}

int CHUDSystem::EnableIME(int enable)
{
    ImmAssociateContext(GetHUDClient()->GetMainWindowHandle(), enable ? g_hIMEContext : nullptr);
    m_bIMEEnabled = enable != 0;
    return 1;
}

int CHUDSystem::GetDefaultFontPath(std::string& path) const
{
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, folder, CSIDL_FONTS, FALSE);
    path += folder;
    path += "\\";
    path += m_DefaultFontFile;
    return 1;
}

void CHUDSystem::ReplaceAll(std::u16string& text, const std::u16string& find, const std::u16string& replacement)
{
    if (find.empty())
        return;
    size_t position = 0;
    while ((position = text.find(find, position)) != std::u16string::npos) {
        text.replace(position, find.size(), replacement);
        position += replacement.size();
    }
}

void CHUDSystem::ToLower(std::u16string& text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
}

int CHUDSystem::Utf8ToWide(const char* text, std::u16string& wide)
{
    return MultiByteToWide(text, wide, 1);
}

int CHUDSystem::MultiByteToWide(const char* text, std::u16string& wide, int utf8)
{
    const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    CHUDLockGuard guard(GetHUDToolkitLock());
    const int needed = text ? MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0) : 0;
    if (needed <= 0) {
        wide.clear();
        return 1;
    }
    if (g_WideBuffer.size() < size_t(needed))
        g_WideBuffer.resize(size_t(needed));
    MultiByteToWideChar(codePage, 0, text, -1, g_WideBuffer.data(), needed);
    wide.assign(g_WideBuffer.c_str());
    return 1;
}

int CHUDSystem::WideToMultiByte(const char16_t* text, std::string& narrow, int utf8)
{
    const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    CHUDLockGuard guard(GetHUDToolkitLock());
    const int needed = text ? WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (needed <= 0) {
        narrow.clear();
        return 1;
    }
    if (g_NarrowBuffer.size() < size_t(needed))
        g_NarrowBuffer.resize(size_t(needed));
    WideCharToMultiByte(codePage, 0, text, -1, g_NarrowBuffer.data(), needed, nullptr, nullptr);
    narrow.assign(g_NarrowBuffer.c_str());
    return 1;
}

void* CHUDSystem::TakeFrom(int pool)
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    return m_Pools[pool]->TakeElement();
}

void CHUDSystem::GiveTo(int pool, void* element)
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    if (g_pOrphanPools) {
        std::vector<OrphanPool>& orphans = *g_pOrphanPools;
        for (auto orphan = orphans.begin(); orphan != orphans.end(); ++orphan)
            if (orphan->kind == pool && orphan->pool->GetAllocator().Contains(element)) {
                orphan->pool->GiveElement(element);
                if (orphan->pool->GetOutstanding() == 0)
                    orphans.erase(orphan);
                if (orphans.empty()) {
                    delete g_pOrphanPools;
                    g_pOrphanPools = nullptr;
                }
                return;
            }
    }
    m_Pools[pool]->GiveElement(element);
    if (!m_bInitialised && m_Pools[pool]->GetOutstanding() == 0)
        m_Pools[pool]->Reset();
}

// Constructors and destructors run outside the toolkit lock: destroying a
// glyph run or a text gives glyphs back under the font lock.
CHUDGlyphRun* CHUDSystem::AllocGlyphRun()
{
    void* element = TakeFrom(kGlyphRuns);
    return element ? new (element) CHUDGlyphRun : nullptr;
}

void CHUDSystem::FreeGlyphRun(CHUDGlyphRun* run)
{
    if (!run)
        return;
    run->~CHUDGlyphRun();
    GiveTo(kGlyphRuns, run);
}

CHUDText* CHUDSystem::AllocText(const char*, int32_t)
{
    void* element = TakeFrom(kTexts);
    if (!element)
        return nullptr;
    auto* text = new (element) CHUDText;
    CHUDLockGuard guard(GetHUDToolkitLock());
    m_pSpareTexts->Give(*text);
    text->m_pLiveOwner = this;
    text->m_pLiveNext = m_pFirstLiveText;
    if (m_pFirstLiveText)
        m_pFirstLiveText->m_pLivePrev = text;
    m_pFirstLiveText = text;
    ++m_LiveTextCount;
    // Its making counts as its first draw.
    NoteTextDrawn(text->GetLastDraw());
    return text;
}

void CHUDSystem::FreeText(CHUDText* text)
{
    if (!text)
        return;
    {
        CHUDLockGuard guard(GetHUDToolkitLock());
        if (text->m_pLiveOwner == this) {
            if (text->m_pLivePrev)
                text->m_pLivePrev->m_pLiveNext = text->m_pLiveNext;
            else
                m_pFirstLiveText = text->m_pLiveNext;
            if (text->m_pLiveNext)
                text->m_pLiveNext->m_pLivePrev = text->m_pLivePrev;
            text->m_pLiveOwner = nullptr;
            text->m_pLivePrev = text->m_pLiveNext = nullptr;
            --m_LiveTextCount;
        }
        CHUDText** const rebuiltEnd = m_RebuiltTexts + m_RebuiltCount;
        CHUDText** const kept = std::remove(m_RebuiltTexts, rebuiltEnd, text);
        m_RebuiltCount = size_t(kept - m_RebuiltTexts);
        m_pSpareTexts->Keep(*text);
    }
    text->~CHUDText();
    GiveTo(kTexts, text);
}

CHUDSprite* CHUDSystem::AllocSprite()
{
    void* element = TakeFrom(kSprites);
    return element ? new (element) CHUDSprite : nullptr;
}

void CHUDSystem::FreeSprite(CHUDSprite* sprite)
{
    if (!sprite)
        return;
    sprite->~CHUDSprite();
    GiveTo(kSprites, sprite);
}

CHUDTips* CHUDSystem::AllocTips()
{
    void* element = TakeFrom(kTips);
    return element ? new (element) CHUDTips : nullptr;
}

void CHUDSystem::FreeTips(CHUDTips* tips)
{
    if (!tips)
        return;
    tips->~CHUDTips();
    GiveTo(kTips, tips);
}

CHUDEditLine* CHUDSystem::AllocEditLine()
{
    void* element = TakeFrom(kEditLines);
    return element ? new (element) CHUDEditLine : nullptr;
}

void CHUDSystem::FreeEditLine(CHUDEditLine* line)
{
    if (!line)
        return;
    line->~CHUDEditLine();
    GiveTo(kEditLines, line);
}

void CHUDSystem::NoteIdleTextRebuilt(CHUDText* text)
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    m_bIdleRebuilt.store(true, std::memory_order_relaxed);
    // Kept in address order, the order the walk releases in.
    CHUDText** const end = m_RebuiltTexts + m_RebuiltCount;
    CHUDText** const place = std::lower_bound(m_RebuiltTexts, end, text, std::less<CHUDText*>());
    if (place != end && *place == text)
        return;
    // A text of another system's list is not ours to release alone.
    if (text->m_pLiveOwner != this || m_RebuiltCount == kRebuiltTexts) {
        m_bRebuiltOverflow = true;
        return;
    }
    std::copy_backward(place, end, end + 1);
    *place = text;
    ++m_RebuiltCount;
}

bool CHUDSystem::ReleaseRebuiltTexts(uint32_t now)
{
    CHUDText* texts[kRebuiltTexts];
    size_t count = 0;
    {
        CHUDLockGuard guard(GetHUDToolkitLock());
        if (m_bRebuiltOverflow)
            return false;
        count = m_RebuiltCount;
        std::copy(m_RebuiltTexts, m_RebuiltTexts + count, texts);
        m_RebuiltCount = 0;
        m_bIdleRebuilt.store(false, std::memory_order_relaxed);
    }
    // Outside the lock: texts are freed on this thread only.
    for (size_t i = 0; i < count; ++i)
        texts[i]->ReleaseIfIdle(now);
    return true;
}

void CHUDSystem::ReleaseIdleTexts()
{
    const uint32_t now = timeGetTime();
    // A text is idle once more than five minutes passed since its last draw.
    // Since the last walk every text that holds runs was drawn or made less
    // than m_IdleWalkDue before it, or later: none can be idle before that
    // much time has passed, unless the clock went back behind a draw or a
    // released text built runs again without one. Such a text is noted
    // (NoteIdleTextRebuilt) and released alone.
    const uint32_t elapsed = now - m_IdleWalkBase.load(std::memory_order_relaxed);
    if (elapsed < m_IdleWalkDue && elapsed >= m_LatestUse.load(std::memory_order_relaxed)) {
        if (!m_bIdleRebuilt.load(std::memory_order_relaxed) || ReleaseRebuiltTexts(now))
            return;
    }
    ++m_IdleWalks;
    m_bIdleRebuilt.store(false, std::memory_order_relaxed);
    {
        CHUDLockGuard guard(GetHUDToolkitLock());
        m_RebuiltCount = 0;
        m_bRebuiltOverflow = false;
        m_IdleScan.clear();
        for (CHUDText* text = m_pFirstLiveText; text; text = text->m_pLiveNext)
            m_IdleScan.push_back(text);
    }
    std::sort(m_IdleScan.begin(), m_IdleScan.end(), std::less<CHUDText*>());
    // Outside the lock: releasing runs gives glyphs back under the font
    // lock. Texts are freed on this (the main) thread only, so none of these
    // goes away meanwhile.
    uint32_t due = CHUDText::kIdleMilliseconds + 1;
    for (CHUDText* text : m_IdleScan) {
        text->ReleaseIfIdle(now);
        if (!text->IsPurged())
            due = std::min(due, CHUDText::kIdleMilliseconds + 1 - (now - text->GetLastDraw()));
    }
    m_IdleWalkBase.store(now, std::memory_order_relaxed);
    m_IdleWalkDue = due;
    m_LatestUse.store(0, std::memory_order_relaxed);
}

size_t CHUDSystem::GetLiveTextCount() const
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    return m_LiveTextCount;
}

CHUDSystem* GetHUDSystem()
{
    if (CHUDSystem* system = g_pSystem.load())
        return system;
    std::lock_guard<std::mutex> guard(g_SystemMake);
    if (CHUDSystem* system = g_pSystem.load())
        return system;
    auto* system = new CHUDSystem;
    g_pSystem.store(system);
    static const CHUDAtUnload teardown(DestroyHUDSystem);
    return system;
}

void DestroyHUDSystem()
{
    std::lock_guard<std::mutex> guard(g_SystemMake);
    delete g_pSystem.exchange(nullptr);
}

HUD_SIZE GetDefaultIconSize()
{
    return HUD_SIZE(32, 32);
}

int FindSystemFontFile(std::string& out, const char* fontPath)
{
    const std::string path(fontPath ? fontPath : "");
    const size_t separator = path.find_last_of("\\/");
    const std::string part = separator == std::string::npos ? path : path.substr(separator + 1);
    if (part.empty())
        return 0;
    char windows[260] = {};
    if (GetWindowsDirectoryA(windows, sizeof(windows)) >= sizeof(windows))
        windows[0] = 0;
    out = std::string(windows) + "\\Fonts\\" + part;
    FILE* file = KyvOpenFile(out.c_str(), "rb");
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}
