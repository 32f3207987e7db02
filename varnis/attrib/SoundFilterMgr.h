// The sound filters of "Attributes//SoundFilters.txt": sections "SoundFilter0",
// "SoundFilter1", ... read into records, found by id and by name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GameButeMgr.h"
#include "iobjectplugin.h"

struct SOUNDFILTER {
    static constexpr int kMaxVars = 14;

    uint8_t nId = 0;               // the section number
    char szName[32] = {};          // "Name"
    char szFilterName[32] = {};    // "FilterName"
    int32_t nNumVars = 0;          // how many "Var" keys were found
    char szVars[kMaxVars][32] = {}; // "Var0" ... "Var13"
    float fValues[kMaxVars] = {};  // "Value0" ... "Value13"
};

class CSoundFilterMgr : public BUTEMGR::CGameButeMgr {
public:
    CSoundFilterMgr() = default;
    ~CSoundFilterMgr() override;

    bool Init(const char* fileName);

    // The first filter whose id is the low byte of 'id'.
    SOUNDFILTER* GetFilterById(int32_t id);
    // The first filter with a non-empty name equal to 'name', letter case
    // ignored.
    SOUNDFILTER* GetFilterByName(const char* name);
    int32_t GetNumFilters() const { return m_nNumFilters; }

private:
    bool ReadFilter(const char* section, SOUNDFILTER& filter);

    std::vector<std::unique_ptr<SOUNDFILTER>> m_FilterList;
    int32_t m_nNumFilters = 0;
};

// The filter manager that last ran Init.
extern CSoundFilterMgr* g_pSoundFilterMgr;

// The editor's plug-in for the "SoundFilter" properties.
class CSoundFilterMgrPlugin : public IObjectPlugin {
public:
    // Loads the plug-in's own filter manager from the resource folder when
    // no filter manager is loaded; always LT_UNSUPPORTED.
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
    // Appends the filter names, in id order, that fit the list.
    bool FillFilterNames(char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength);
};
