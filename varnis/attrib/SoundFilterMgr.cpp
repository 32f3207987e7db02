/*
 * Reads numbered filter sections into owned records and serves them to the game by id or name, and
 * to the editor as a list of names. Init walks the sections in order and checks each one before
 * adding it. A global pointer marks the manager in use, and the editor plug-in loads its own only
 * while that pointer is null. Filling the name list needs a manager to have been set first.
 */
#include "SoundFilterMgr.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ButeMgrNameMap.h"

CSoundFilterMgr* g_pSoundFilterMgr = nullptr;

namespace {

// N is deduced from the array, so the cut follows the field: a 32-byte field keeps 31 characters.
template <size_t N>
void CopyCut(char (&out)[N], const char* text)
{
    const size_t n = std::min(std::strlen(text), N - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

CSoundFilterMgr::~CSoundFilterMgr()
{
    m_FilterList.clear();
    if (g_pSoundFilterMgr == this)
        g_pSoundFilterMgr = nullptr;
}

// A section that fails its check stops the load with false, and the filters already added stay in
// the list.
bool CSoundFilterMgr::Init(const char* fileName)
{
    g_pSoundFilterMgr = this;
    if (!fileName || !Parse(fileName))
        return false;

    CButeString section;
    // Numbering must have no gap: with SoundFilter0, 1 and 3, the load ends successfully after two
    // filters.
    for (int32_t n = 0;; ++n) {
        section.Format("%s%d", "SoundFilter", n);
        if (!m_buteMgr.Exist(section.c_str()))
            return true;
        std::unique_ptr<SOUNDFILTER> filter(new (std::nothrow) SOUNDFILTER);
        if (!filter || !ReadFilter(section.c_str(), *filter))
            return false;
        // The id has one byte, so section 256 would get id 0 again.
        filter->nId = static_cast<uint8_t>(n);
        m_FilterList.push_back(std::move(filter));
        ++m_nNumFilters;
    }
}

// All slots are tried, so gaps between the numbers are allowed. A missing variable leaves an empty
// text in its slot, and a missing value leaves 0.
bool CSoundFilterMgr::ReadFilter(const char* section, SOUNDFILTER& filter)
{
    CopyCut(filter.szName, m_buteMgr.GetString(section, "Name", ""));
    CopyCut(filter.szFilterName, m_buteMgr.GetString(section, "FilterName", ""));

    CButeString key;
    filter.nNumVars = 0;
    for (int i = 0; i < SOUNDFILTER::kMaxVars; ++i) {
        key.Format("%s%d", "Var", i);
        CopyCut(filter.szVars[i], m_buteMgr.GetString(section, key.c_str(), ""));
        // Success refers to the lookup just made, so it must be read before the next key.
        if (m_buteMgr.Success())
            ++filter.nNumVars;
    }
    // The check compares totals, not slots: Var0 and Var1 with only Value0 gives 1 against 2, and
    // the filter is refused.
    int32_t values = 0;
    for (int i = 0; i < SOUNDFILTER::kMaxVars; ++i) {
        key.Format("%s%d", "Value", i);
        filter.fValues[i] = static_cast<float>(m_buteMgr.GetDouble(section, key.c_str(), 0.0));
        if (m_buteMgr.Success())
            ++values;
    }
    // Every variable needs its value.
    return values == filter.nNumVars;
}

// The id is cut to a byte to match how ids are stored, so 256 asks for id 0.
SOUNDFILTER* CSoundFilterMgr::GetFilterById(int32_t id)
{
    const uint8_t wanted = static_cast<uint8_t>(id);
    for (auto& filter : m_FilterList)
        if (filter->nId == wanted)
            return filter.get();
    return nullptr;
}

SOUNDFILTER* CSoundFilterMgr::GetFilterByName(const char* name)
{
    if (!name)
        return nullptr;
    // Unnamed filters are passed over, so an empty name finds nothing.
    for (auto& filter : m_FilterList)
        if (filter->szName[0] && bute_detail::EqualNoCase(filter->szName, name))
            return filter.get();
    return nullptr;
}

LTRESULT CSoundFilterMgrPlugin::GetPropertyStrings(const char* resourceFolder, const char*, char**, uint32_t*,
                                                   uint32_t, uint32_t)
{
    // The plug-in's own manager, kept for the editor's lifetime.
    static CSoundFilterMgr s_FilterMgr;
    // Init sets the global before it parses, so the load is tried once, even if it fails, for as
    // long as the pointer stays set.
    if (!g_pSoundFilterMgr) {
        CButeString path;
        path.Format("%s\\%s", resourceFolder ? resourceFolder : "", "Attributes//SoundFilters.txt");
        s_FilterMgr.Init(path.c_str());
    }
    return LT_UNSUPPORTED;
}

// count is both input and output: names go in after the entries already there. A name that does
// not fit is skipped, and the ones after it are still tried.
bool CSoundFilterMgrPlugin::FillFilterNames(char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    if (!strings || !count || !g_pSoundFilterMgr)
        return false;
    const int32_t filters = g_pSoundFilterMgr->GetNumFilters();
    for (int32_t id = 0; id < filters; ++id) {
        const SOUNDFILTER* filter = g_pSoundFilterMgr->GetFilterById(id);
        if (!filter || !filter->szName[0])
            continue;
        // The name must be shorter than maxLength to leave room for its terminator. The last slot
        // stays unused: with maxCount 3, at most two entries are filled.
        if (std::strlen(filter->szName) < maxLength && *count + 1 < maxCount && strings[*count]) {
            std::memcpy(strings[*count], filter->szName, std::strlen(filter->szName) + 1);
            ++*count;
        }
    }
    return true;
}
