// CHUDFontFaceCache: the faces in use, shared by file name among the fonts,
// with the FreeType library and the font lock. The font lock guards every
// face's rendering, the fonts' glyph maps, reuse lists and pages; the text
// renderer takes it itself.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDFontFace.h"
#include "kyvwin.h"

class CHUDFontFaceCache {
public:
    CHUDFontFaceCache();
    // Destroys every face whatever its count, the lock and the library.
    ~CHUDFontFaceCache();
    CHUDFontFaceCache(const CHUDFontFaceCache&) = delete;
    CHUDFontFaceCache& operator=(const CHUDFontFaceCache&) = delete;

    // The face whose path is "\Fonts\" + name, with one more use; else a new
    // face of that name (null when it does not load: nothing is kept, so the
    // next request tries again).
    CHUDFontFace* Acquire(const char* name);
    // One use less; the face goes with its last use. A face the cache does
    // not hold is left alone.
    void Release(CHUDFontFace* face);
    int32_t GetUseCount(const CHUDFontFace* face) const;
    size_t GetFaceCount() const { return m_Entries.size(); }

    // The font lock.
    CRITICAL_SECTION* m_pLock = nullptr;

private:
    struct Entry {
        CHUDFontFace* face;
        int32_t uses;
    };
    std::vector<Entry> m_Entries;
    FT_Library m_Library = nullptr;
};

// Built on first use (with the library and the lock); destroyed at module
// exit or by DestroyFontFaceCache.
CHUDFontFaceCache* GetFontFaceCache();
// The cache if it exists (giving faces back never builds it).
CHUDFontFaceCache* FindFontFaceCache();
void DestroyFontFaceCache();
