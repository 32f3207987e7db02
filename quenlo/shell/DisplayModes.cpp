/*
 * Collects the usable 32-bit display modes through Direct3D 9 and seeds the system settings
 * profile with them. Constructing a CDisplayModeList runs the whole pass: Enumerate filters each
 * adapter's modes, AddMode drops repeats, and a mode that is new becomes a "width*height" string.
 * The profile's "PPI" setting is a position in that list of strings, so the list order and the
 * default index belong together. Entries the profile already has are left as they are.
 */
#include "DisplayModes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SystemSetting.h"
#include "UserProfile.h"
#include "d3d9.h"
#include "kyvwin.h"

namespace {

constexpr size_t kMaxAdapterText = 127;

// Writes the setting and its "Def" twin (first) where the profile lacks them.
void EnsureSetting(UserProfile* profile, const char* name, int value)
{
    int existing = 0;
    const std::string twin = std::string("Def") + name;
    // The two names are checked separately, so a profile that has the value but no twin gains the
    // twin and keeps its value.
    if (!profile->GetSetting(twin.c_str(), existing))
        profile->SetSetting(twin.c_str(), value);
    if (!profile->GetSetting(name, existing))
        profile->SetSetting(name, value);
}

void EnsureList(UserProfile* profile, const char* name, const std::vector<std::string>& items)
{
    std::vector<std::string> existing;
    if (!profile->GetStringList(name, existing))
        profile->SetStringList(name, items);
}

} // namespace

// Enumerate asks this only when the default adapter lacks hardware transform and lighting. For the
// two vendors with a list, a device that is not on it passes; any other vendor is refused.
bool IsAdapterSupported(uint32_t vendor, uint32_t device)
{
    static const uint32_t kIntelRefused[] = {0x1132, 0x2562, 0x3577, 0x3582, 0x7121, 0x7123, 0x7125, 0x7127};
    static const uint32_t kNvidiaRefused[] = {0x110, 0x111, 0x150, 0x151, 0x152, 0x200, 0x201, 0x202};
    if (vendor == 0x8086)
        return std::find(std::begin(kIntelRefused), std::end(kIntelRefused), device) == std::end(kIntelRefused);
    if (vendor == 0x10DE)
        return std::find(std::begin(kNvidiaRefused), std::end(kNvidiaRefused), device) == std::end(kNvidiaRefused);
    return false;
}

CDisplayModeList::CDisplayModeList()
{
    Enumerate();
}

int CDisplayModeList::AddMode(const Adapter& adapter, const Mode& mode)
{
    // Adapters are told apart by driver name alone, so two cards on one driver share an entry and
    // its modes.
    for (Adapter& known : m_Adapters) {
        if (known.driver != adapter.driver)
            continue;
        for (const Mode& m : known.modes)
            if (m.width == mode.width && m.height == mode.height && m.depth == mode.depth)
                return 0;
        known.modes.push_back(mode);
        return 1;
    }
    Adapter added = adapter;
    added.modes.assign(1, mode);
    m_Adapters.push_back(added);
    return 2;
}

int CDisplayModeList::Enumerate()
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return 0;
    // Zeroed first, so a failed query counts as no hardware transform and lighting.
    D3DCAPS9 caps = {};
    d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    const bool hardwareTnL = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;

    const UINT adapters = d3d->GetAdapterCount();
    for (UINT a = 0; a < adapters; ++a) {
        D3DADAPTER_IDENTIFIER9 identifier = {};
        if (d3d->GetAdapterIdentifier(a, 0, &identifier) != D3D_OK)
            continue;
        const UINT modes = d3d->GetAdapterModeCount(a, D3DFMT_X8R8G8B8);
        for (UINT m = 0; m < modes; ++m) {
            D3DDISPLAYMODE mode = {};
            if (d3d->EnumAdapterModes(a, D3DFMT_X8R8G8B8, m, &mode) != D3D_OK)
                continue;
            if (mode.Width <= 799 || mode.Height <= 599 || mode.Format != D3DFMT_X8R8G8B8)
                continue;
            if (d3d->CheckDeviceType(a, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE) != D3D_OK)
                continue;
            if (!hardwareTnL && !IsAdapterSupported(identifier.VendorId, identifier.DeviceId))
                continue;
            Adapter record;
            record.supported = 1;
            record.driver.assign(identifier.Driver, strnlen(identifier.Driver, kMaxAdapterText));
            record.description.assign(identifier.Description, strnlen(identifier.Description, kMaxAdapterText));
            // Direct3D reports a size once per refresh rate; AddMode answers 0 for the repeats,
            // which keeps them out of m_Resolutions.
            if (AddMode(record, Mode{mode.Width, mode.Height, 32}) != 0) {
                char text[32];
                std::snprintf(text, sizeof(text), "%i*%i", int(mode.Width), int(mode.Height));
                m_Resolutions.push_back(text);
            }
        }
    }

    DEVMODEA desktop = {};
    // Windows requires dmSize to be filled in before the call.
    desktop.dmSize = sizeof(desktop);
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop)) {
        char text[32];
        // Must give the same text form as the mode strings above, because the two are compared as
        // strings.
        std::snprintf(text, sizeof(text), "%d*%d", int(desktop.dmPelsWidth), int(desktop.dmPelsHeight));
        int32_t common = -1, current = -1;
        for (size_t i = 0; i < m_Resolutions.size(); ++i) {
            if (m_Resolutions[i] == "1024*768")
                common = int32_t(i);
            if (m_Resolutions[i] == text)
                current = int32_t(i);
        }
        // A desktop resolution already listed is not listed again.
        if (current >= 0) {
            // The earlier of the two wins: with "1024*768" at 1 and the desktop at 5 the default
            // is 1, with the desktop at 0 it is 0.
            m_nDefault = common >= 0 ? std::min(common, current) : current;
        } else {
            m_Resolutions.push_back(text);
            m_nDefault = int32_t(m_Resolutions.size()) - 1;
        }
    }

    if (UserProfile* profile = g_pSystemSetting) {
        EnsureList(profile, "PPI", m_Resolutions);
        EnsureSetting(profile, "PPI", m_nDefault);
        EnsureList(profile, "ScreenDepth", {"16", "24", "32"});
        // The setting is an index into the list, so 2 selects "32".
        EnsureSetting(profile, "ScreenDepth", 2);
        std::vector<std::string> antialiasing{"0x"};
        // Each Direct3D multisample enumerator has its sample count as its value, so the count can
        // be cast directly.
        for (uint32_t count : {2u, 4u, 8u})
            if (d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                                D3DMULTISAMPLE_TYPE(count), nullptr) == D3D_OK)
                antialiasing.push_back(std::to_string(count) + "x");
        EnsureList(profile, "Antialiasing", antialiasing);
        EnsureSetting(profile, "Antialiasing", 0);
        EnsureSetting(profile, "Window", 1);
        profile->Save();
    }
    d3d->Release();
    return 0;
}
