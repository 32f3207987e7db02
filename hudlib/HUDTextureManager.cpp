/*
 * Counts references to engine textures by lower-case name and logs whatever is still entered when
 * the registry is destroyed. New names enter through Insert with the sizes the engine reports, and
 * ReleaseTexture finds them again through the engine's file name. The toolkit lock guards the
 * entries, while an atomic pointer and a mutex of its own guard the making and removal of the
 * single registry.
 */
#include "HUDTextureManager.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "HUDAtUnload.h"
#include "HUDClient.h"
#include "HUDLock.h"
#include "KyvFormat.h"

namespace {

// "总内存为：" (the total) in the GBK code page.
constexpr char kTotalGbk[] = "\xD7\xDC\xC4\xDA\xB4\xE6\xCE\xAA\xA3\xBA";

void LowerInPlace(std::string& text)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be; hence the cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

// A float as the C++ stream writes it by default: general notation with six
// significant digits.
void AppendFloat(std::string& out, float value)
{
    char digits[64];
    std::snprintf(digits, sizeof(digits), "%g", double(value));
    out += digits;
}

std::atomic<CHUDTextureManager*> g_pManager{nullptr};
std::mutex g_ManagerMake;

} // namespace

CHUDTextureManager::~CHUDTextureManager()
{
    WriteMemoryLog();
}

// The caller holds the toolkit lock. Without an engine interface the entry is still made, with its
// sizes left at 0.
void CHUDTextureManager::Insert(const std::string& name, HTEXTURE texture)
{
    HUDTextureInfo info;
    info.name = name;
    if (ILTTexInterface* textures = GetHUDTexInterface()) {
        textures->GetTextureMemorySize(texture, &info.size);
        textures->GetTextureSize(texture, &info.width, &info.height);
    }
    m_Entries.emplace(name, info);
}

void CHUDTextureManager::AddFileTexture(std::string& name, HTEXTURE texture)
{
    LowerInPlace(name);
    CHUDLockGuard guard(GetHUDToolkitLock());
    auto it = m_Entries.find(name);
    // A repeated name only raises the count; the sizes stay those of the first texture.
    if (it != m_Entries.end()) {
        ++it->second.references;
        return;
    }
    Insert(name, texture);
}

void CHUDTextureManager::AddInnerTexture(HTEXTURE texture)
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    std::string name;
    FormatA(name, "hud_inner_tex_%d", m_NextInner);
    ++m_NextInner;
    if (!m_Entries.count(name))
        Insert(name, texture);
}

void CHUDTextureManager::ReleaseTexture(HTEXTURE texture)
{
    ILTTexInterface* textures = GetHUDTexInterface();
    char fileName[128] = {};
    if (!textures || textures->GetTextureFileName(texture, fileName, sizeof(fileName)) != LT_OK)
        return;
    std::string name(fileName);
    LowerInPlace(name);
    CHUDLockGuard guard(GetHUDToolkitLock());
    auto it = m_Entries.find(name);
    if (it == m_Entries.end())
        return;
    // Entries start at 1 and are erased on their last release, so a count of 0 never stays in the
    // map.
    if (it->second.references == 1)
        m_Entries.erase(it);
    else
        --it->second.references;
}

void CHUDTextureManager::WriteMemoryLog() const
{
    std::string text;
    float total = 0.0f;
    {
        // The inner scope gives the lock back before the file is opened and written.
        CHUDLockGuard guard(GetHUDToolkitLock());
        for (const auto& [name, info] : m_Entries) {
            // Bytes become units of 1048576, so a size of 1572864 is written as "1.5M".
            const float mebibytes = float(info.size) * (1.0f / 1048576.0f);
            text += info.name;
            text += "  width:";
            text += std::to_string(info.width);
            text += "   height:";
            text += std::to_string(info.height);
            text += "   ";
            AppendFloat(text, mebibytes);
            text += "M\n";
            total += mebibytes;
        }
    }
    text += kTotalGbk;
    AppendFloat(text, total);
    FILE* file = KyvOpenFile(kLogName, "wb");
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::map<std::string, HUDTextureInfo> CHUDTextureManager::GetEntries() const
{
    CHUDLockGuard guard(GetHUDToolkitLock());
    return m_Entries;
}

CHUDTextureManager* GetTextureManager()
{
    if (CHUDTextureManager* manager = g_pManager.load())
        return manager;
    std::lock_guard<std::mutex> guard(g_ManagerMake);
    // Another thread may have built the registry while this one waited for the mutex.
    if (CHUDTextureManager* manager = g_pManager.load())
        return manager;
    auto* manager = new CHUDTextureManager;
    g_pManager.store(manager);
    // The static is constructed once, so building the registry again after a destroy does not
    // register a second teardown.
    static const CHUDAtUnload teardown(DestroyTextureManager);
    return manager;
}

CHUDTextureManager* FindTextureManager()
{
    return g_pManager.load();
}

void DestroyTextureManager()
{
    std::lock_guard<std::mutex> guard(g_ManagerMake);
    // The pointer is emptied before the destructor writes the log, so FindTextureManager no longer
    // returns the dying object. A second call deletes null, which does nothing. The destructor
    // takes the toolkit lock while the mutex is held.
    delete g_pManager.exchange(nullptr);
}
