// The surface types of "Attributes\Surface.txt": sections "Surface0",
// "Surface1", ... read into records, found by name, with the surface of id 0
// as the default.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GameButeMgr.h"
#include "iobjectplugin.h"

struct SURFACE {
    char szName[32];
    int32_t eType; // "Id"
    int32_t bCanSeeThrough;
    int32_t bCanShootThrough;
    int32_t nMaxShootThroughPerturb;
    int32_t nMaxShootThroughThickness;
    int32_t bShowBreath;
    int32_t bShowsMark;
    char szBulletHoleSpr[64];
    float fBulletHoleMinScale;
    float fBulletHoleMaxScale;
    float fBulletRangeDampen;
    float fBulletDamageDampen;
    char szBulletImpactSnds[2][64];
    char szProjectileImpactSnds[2][64];
    char szMeleeImpactSnds[2][64];
    float fShellSndRadius;
    char szShellImpactSnds[1][64];
    char szRtFootPrintSpr[64];
    char szLtFootPrintSpr[64];
    char szRtFootSnds[2][64];
    char szLtFootSnds[2][64];
    char szSnowmobileSnds[2][64];
    char szLtFootFx[64];
    char szRtFootFx[64];
    float fSnowmobileVelMult;
    float fFootPrintLifetime;
    char szBodyFallSnd[64];
    float fBodyFallSndRadius;
    char szBodyLedgeFallSnd[64];
    float fBodyLedgeFallSndRadius;
    float fDeathNoiseModifier;
    float fMovementNoiseModifier;
    float fImpactNoiseModifier;
    float fHardness;
    int32_t bMagnetic;
    char szActivationSnd[64];
    float fActivationSndRadius;
    char szGrenadeImpactSnd[64];
    float fGrenadeSndRadius;
    char szImpactFXName[32];
    char szUWImpactFXName[32];
    char szExitFXName[32];
    char szUWExitFXName[32];
    char szSnowmobileImpactFXName[32];
};

class CSurfaceMgr : public BUTEMGR::CGameButeMgr {
public:
    CSurfaceMgr() = default;
    ~CSurfaceMgr() override;

    bool Init(const char* fileName);

    // The first surface with a non-empty name equal to 'name' (letter case
    // ignored); for an unknown name the default surface.
    SURFACE* GetSurfaceByName(const char* name);
    // The first surface of id 0, or null.
    SURFACE* GetDefaultSurface();
    const std::vector<std::unique_ptr<SURFACE>>& GetSurfaces() const { return m_SurfaceList; }
    int32_t GetNumSurfaces() const { return m_nNumSurfaces; }

private:
    bool ReadSurface(const char* section, SURFACE& surface);

    std::vector<std::unique_ptr<SURFACE>> m_SurfaceList;
    int32_t m_nNumSurfaces = 0;
};

// The surface manager that last ran Init.
extern CSurfaceMgr* g_pSurfaceMgr;

// The editor's plug-in for the "SurfaceOverride" properties.
class CSurfaceMgrPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
    // Appends the surface names, in list order, that fit the list.
    bool FillSurfaceNames(char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength);
};
