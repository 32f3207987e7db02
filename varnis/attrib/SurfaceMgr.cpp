/*
 * Reads numbered surface sections into owned records and finds them by name, with a default
 * surface to fall back on. Which keys exist, and where each one goes in the record, is set by a
 * table, so the reading code is one loop that writes through byte offsets. Init stops at the first
 * missing section number. A global pointer marks the manager in use, and the editor plug-in loads
 * its own only while none is set, then lists the names from whichever is current.
 */
#include "SurfaceMgr.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "ButeMgrNameMap.h"
#include "ConsoleLog.h"

// Points to the manager that last started Init, even if its load failed.
CSurfaceMgr* g_pSurfaceMgr = nullptr;

namespace {

// The keys of a surface record. A numbered key is read as key1, key2, ...
// into consecutive texts of the field.
struct SurfaceField {
    const char* key;
    // ReadSurface takes any kind other than 't' and 'i' as a real.
    char kind; // 't' text, 'i' integer, 'f' real
    // For a numbered key, this is how many texts are read.
    int numbered; // 0: the key itself
    // In bytes from the start of SURFACE. ReadSurface adds it to the record's address.
    size_t offset;
    size_t size; // of one text
};

// These macros take offset and size from the field itself, so a row follows the record when a
// field is moved or a text is resized.
#define TEXT(key, field) {key, 't', 0, offsetof(SURFACE, field), sizeof(SURFACE::field)}
// The size is that of one array element, since it serves both as the copy limit and as the step to
// the next text. n must not exceed the array's length.
#define TEXTS(key, field, n) {key, 't', n, offsetof(SURFACE, field), sizeof(SURFACE::field[0])}
// Four bytes are written whatever the field's declared type, so the field must be exactly that
// size. The same goes for REAL and float.
#define INT(key, field) {key, 'i', 0, offsetof(SURFACE, field), sizeof(int32_t)}
#define REAL(key, field) {key, 'f', 0, offsetof(SURFACE, field), sizeof(float)}

// A new key needs a field in SURFACE and a row here, with a macro that fits the field's type.
// Nothing checks that match, and a wrong one would overwrite neighbouring fields.
const SurfaceField kSurfaceFields[] = {
    TEXT("Name", szName),
    INT("Id", eType),
    INT("CanSeeThrough", bCanSeeThrough),
    INT("CanShootThrough", bCanShootThrough),
    INT("MaxShootThroughPerturb", nMaxShootThroughPerturb),
    INT("MaxShootThroughThickness", nMaxShootThroughThickness),
    INT("ShowBreath", bShowBreath),
    INT("ShowsMark", bShowsMark),
    TEXT("BulletHoleSpr", szBulletHoleSpr),
    REAL("BulletHoleMinScale", fBulletHoleMinScale),
    REAL("BulletHoleMaxScale", fBulletHoleMaxScale),
    REAL("BulletRangeDampen", fBulletRangeDampen),
    REAL("BulletDamageDampen", fBulletDamageDampen),
    TEXTS("BulletImpactSnd", szBulletImpactSnds, 2),
    TEXTS("ProjectileImpactSnd", szProjectileImpactSnds, 2),
    TEXTS("MeleeImpactSnd", szMeleeImpactSnds, 2),
    REAL("ShellSndRadius", fShellSndRadius),
    TEXTS("ShellImpactSnd", szShellImpactSnds, 1),
    TEXT("RtFootPrintSpr", szRtFootPrintSpr),
    TEXT("LtFootPrintSpr", szLtFootPrintSpr),
    TEXTS("RtFootSnd", szRtFootSnds, 2),
    TEXTS("LtFootSnd", szLtFootSnds, 2),
    TEXTS("SnowmobileSnd", szSnowmobileSnds, 2),
    TEXT("LtFootFx", szLtFootFx),
    TEXT("RtFootFx", szRtFootFx),
    REAL("SnowmobileVelMult", fSnowmobileVelMult),
    REAL("FootPrintLifetime", fFootPrintLifetime),
    TEXT("BodyFallSnd", szBodyFallSnd),
    REAL("BodyFallSndRadius", fBodyFallSndRadius),
    TEXT("BodyLedgeFallSnd", szBodyLedgeFallSnd),
    REAL("BodyLedgeFallSndRadius", fBodyLedgeFallSndRadius),
    REAL("DeathNoiseMod", fDeathNoiseModifier),
    REAL("MoveNoiseMod", fMovementNoiseModifier),
    REAL("ImpactNoiseMod", fImpactNoiseModifier),
    REAL("Hardness", fHardness),
    INT("Magnetic", bMagnetic),
    TEXT("ActivationSnd", szActivationSnd),
    REAL("ActivationSndRadius", fActivationSndRadius),
    TEXT("GrenadeImpactSnd", szGrenadeImpactSnd),
    REAL("GrenadeSndRadius", fGrenadeSndRadius),
    TEXT("ImpactFXName", szImpactFXName),
    TEXT("UWImpactFXName", szUWImpactFXName),
    TEXT("ExitFXName", szExitFXName),
    TEXT("UWExitFXName", szUWExitFXName),
    TEXT("SnowmobileImpactFXName", szSnowmobileImpactFXName),
};

#undef TEXT
#undef TEXTS
#undef INT
#undef REAL

// size must be at least 1, because size - 1 would wrap at 0 and the limit would be lost.
void CopyCut(char* out, size_t size, const char* text)
{
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

CSurfaceMgr::~CSurfaceMgr()
{
    m_SurfaceList.clear();
    if (g_pSurfaceMgr == this)
        g_pSurfaceMgr = nullptr;
}

// False means no file name, a failed parse or a failed allocation. Surfaces added before an
// allocation failure stay in the list.
bool CSurfaceMgr::Init(const char* fileName)
{
    g_pSurfaceMgr = this;
    if (!fileName || !Parse(fileName))
        return false;

    CButeString section;
    // A gap ends the list: with Surface0, Surface1 and Surface3 in the file, only the first two
    // are loaded, and the result is still true.
    for (int32_t n = 0;; ++n) {
        section.Format("%s%d", "Surface", n);
        if (!m_buteMgr.Exist(section.c_str()))
            return true;
        // The unique_ptr frees the record if reading fails, and hands it to the list only once it
        // is filled.
        std::unique_ptr<SURFACE> surface(new (std::nothrow) SURFACE{});
        if (!surface || !ReadSurface(section.c_str(), *surface))
            return false;
        m_SurfaceList.push_back(std::move(surface));
        ++m_nNumSurfaces;
    }
}

bool CSurfaceMgr::ReadSurface(const char* section, SURFACE& surface)
{
    // Every key is read without a default: a missing one leaves the parser's
    // report and its missing value.
    unsigned char* base = reinterpret_cast<unsigned char*>(&surface);
    CButeString key;
    // Each row gives one key, or one run of numbered keys, and the record is written through its
    // raw bytes. Missing keys do not stop the loop.
    for (const SurfaceField& field : kSurfaceFields) {
        unsigned char* at = base + field.offset;
        switch (field.kind) {
        case 't':
            if (field.numbered == 0) {
                CopyCut(reinterpret_cast<char*>(at), field.size, m_buteMgr.GetString(section, field.key));
                break;
            }
            // Names count from 1 but slots from 0: for "RtFootSnd" with two texts, i = 0 reads
            // RtFootSnd1 into the first slot and i = 1 reads RtFootSnd2 one text size further on.
            for (int i = 0; i < field.numbered; ++i) {
                key.Format("%s%d", field.key, i + 1);
                CopyCut(reinterpret_cast<char*>(at + i * field.size), field.size,
                        m_buteMgr.GetString(section, key.c_str()));
            }
            break;
        case 'i': {
            const int32_t value = m_buteMgr.GetInt(section, field.key);
            // Copying bytes avoids writing through an int pointer to a field that may be declared
            // as another type, such as an enum.
            std::memcpy(at, &value, sizeof(value));
            break;
        }
        default: {
            // The parser gives reals as double, so the value is narrowed first and the four bytes
            // of the float are copied.
            const float value = static_cast<float>(m_buteMgr.GetDouble(section, field.key));
            std::memcpy(at, &value, sizeof(value));
            break;
        }
        }
    }
    return true;
}

// The default is the first surface whose Id is 0. Null comes back when the file has none.
SURFACE* CSurfaceMgr::GetDefaultSurface()
{
    for (auto& surface : m_SurfaceList)
        if (surface->eType == 0)
            return surface.get();
    return nullptr;
}

// An unknown name is reported and gets the default surface, so the result is null only for a null
// name or when no default exists.
SURFACE* CSurfaceMgr::GetSurfaceByName(const char* name)
{
    if (!name)
        return nullptr;
    // Unnamed surfaces are skipped, so an empty name also ends at the default.
    for (auto& surface : m_SurfaceList)
        if (surface->szName[0] && bute_detail::EqualNoCase(surface->szName, name))
            return surface.get();
    DebugOutput(ButeFormat("Could not find Surface Type: %s", name).c_str());
    return GetDefaultSurface();
}

LTRESULT CSurfaceMgrPlugin::GetPropertyStrings(const char* resourceFolder, const char*, char**, uint32_t*, uint32_t,
                                               uint32_t)
{
    // The plug-in's own manager, kept for the editor's lifetime.
    static CSurfaceMgr s_SurfaceMgr;
    // Init sets the global at once, so later calls skip the load, even after a failed one, while
    // the pointer stays set.
    if (!g_pSurfaceMgr) {
        CButeString path;
        path.Format("%s\\%s", resourceFolder ? resourceFolder : "", "Attributes\\Surface.txt");
        s_SurfaceMgr.Init(path.c_str());
    }
    return LT_UNSUPPORTED;
}

// Appends after the entries already counted in count. Names that are empty or too long are left
// out without making the result false.
bool CSurfaceMgrPlugin::FillSurfaceNames(char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    if (!strings || !count || !g_pSurfaceMgr || g_pSurfaceMgr->GetNumSurfaces() == 0)
        return false;
    for (const auto& surface : g_pSurfaceMgr->GetSurfaces()) {
        const size_t length = std::strlen(surface->szName);
        // Length must stay below maxLength because the terminator is copied too. One slot is
        // always left over: with maxCount 10, filling stops at nine entries.
        if (length && length < maxLength && *count + 1 < maxCount && strings[*count]) {
            std::memcpy(strings[*count], surface->szName, length + 1);
            ++*count;
        }
    }
    return true;
}
