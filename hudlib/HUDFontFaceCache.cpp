/*
 * Shares opened faces by path and counts their uses; the one cache is made on first need. Each
 * successful Acquire needs one Release, and the last of them deletes the face.
 */
#include "HUDFontFaceCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "HUDAtUnload.h"
#include "KyvTime.h"

namespace {

std::atomic<CHUDFontFaceCache*> g_pCache{nullptr};
std::mutex g_CacheMake;

} // namespace

CHUDFontFaceCache::CHUDFontFaceCache()
{
    // With a null library no face can load, so Acquire returns null.
    if (FT_Init_FreeType(&m_Library) != 0)
        m_Library = nullptr;
    m_pLock = CreateLock();
}

CHUDFontFaceCache::~CHUDFontFaceCache()
{
    // Faces go before the library, since FT_Done_FreeType would destroy those still open.
    for (Entry& entry : m_Entries)
        delete entry.face;
    m_Entries.clear();
    DestroyLock(m_pLock);
    m_pLock = nullptr;
    if (m_Library)
        FT_Done_FreeType(m_Library);
    m_Library = nullptr;
}

CHUDFontFace* CHUDFontFaceCache::Acquire(const char* name)
{
    const std::string path = std::string("\\Fonts\\") + (name ? name : "");
    for (Entry& entry : m_Entries) {
        if (entry.face->GetPath() == path) {
            ++entry.uses;
            return entry.face;
        }
    }
    auto* face = new CHUDFontFace(m_Library, name);
    // A failure is not remembered: the next Acquire tries the file again.
    if (!face->IsLoaded()) {
        delete face;
        return nullptr;
    }
    m_Entries.push_back({face, 1});
    return face;
}

void CHUDFontFaceCache::Release(CHUDFontFace* face)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->face != face)
            continue;
        if (--it->uses <= 0) {
            delete it->face;
            m_Entries.erase(it);
        }
        return;
    }
}

int32_t CHUDFontFaceCache::GetUseCount(const CHUDFontFace* face) const
{
    for (const Entry& entry : m_Entries)
        if (entry.face == face)
            return entry.uses;
    return 0;
}

CHUDFontFaceCache* GetFontFaceCache()
{
    if (CHUDFontFaceCache* cache = g_pCache.load())
        return cache;
    std::lock_guard<std::mutex> guard(g_CacheMake);
    // Another thread may have made the cache while this one waited for the mutex.
    if (CHUDFontFaceCache* cache = g_pCache.load())
        return cache;
    auto* cache = new CHUDFontFaceCache;
    g_pCache.store(cache);
    // Being static, it is constructed once, even if a cache is made again later.
    static const CHUDAtUnload teardown(DestroyFontFaceCache);
    return cache;
}

CHUDFontFaceCache* FindFontFaceCache()
{
    return g_pCache.load();
}

void DestroyFontFaceCache()
{
    std::lock_guard<std::mutex> guard(g_CacheMake);
    // The pointer is already null when the delete starts, so FindFontFaceCache never returns a
    // cache being destroyed to a later caller.
    delete g_pCache.exchange(nullptr);
}
