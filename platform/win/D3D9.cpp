// A Direct3D 9 object over the adapters tests set: identifiers, display
// modes, device capabilities and the format and multisample checks.
#include "d3d9.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Guards g_adapters and g_createFails. The live count is atomic and is read without the lock.
std::mutex g_deviceLock;
std::vector<KyvD3DAdapter> g_adapters;
bool g_createFails = false;
std::atomic<int> g_live{0};

// Answers from its own copy of the adapter list, so a later KyvSetD3DAdapters changes what new
// objects report but not those already handed out.
class CFakeDirect3D9 final : public IDirect3D9 {
public:
    explicit CFakeDirect3D9(std::vector<KyvD3DAdapter> adapters) : m_Adapters(std::move(adapters)) { ++g_live; }
    // There is no reference count: the first Release destroys the object, and the pointer must not
    // be used afterwards.
    ULONG Release() override
    {
        --g_live;
        delete this;
        return 0;
    }
    UINT GetAdapterCount() override { return UINT(m_Adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        (void)flags;
        if (adapter >= m_Adapters.size() || !identifier)
            return D3DERR_INVALIDCALL;
        const KyvD3DAdapter& a = m_Adapters[adapter];
        // The zero fill also supplies the terminators: strncpy writes at most size - 1 bytes, so
        // the last byte stays 0 and a longer name is cut.
        std::memset(identifier, 0, sizeof(*identifier));
        std::strncpy(identifier->Driver, a.driver.c_str(), sizeof(identifier->Driver) - 1);
        std::strncpy(identifier->Description, a.description.c_str(), sizeof(identifier->Description) - 1);
        identifier->VendorId = a.vendorId;
        identifier->DeviceId = a.deviceId;
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        UINT count = 0;
        if (adapter < m_Adapters.size())
            for (const D3DDISPLAYMODE& mode : m_Adapters[adapter].modes)
                count += mode.Format == format ? 1 : 0;
        return count;
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* displayMode) override
    {
        if (adapter >= m_Adapters.size() || !displayMode)
            return D3DERR_INVALIDCALL;
        // The index counts modes of the wanted format alone, because && skips the decrement for
        // other formats. With formats X, Y, X and index 1 for X, the first X lowers the index to
        // 0, Y is passed over and the second X is returned. An index past the last match falls
        // through to the error.
        for (const D3DDISPLAYMODE& mode : m_Adapters[adapter].modes)
            if (mode.Format == format && index-- == 0) {
                *displayMode = mode;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (adapter >= m_Adapters.size() || !caps)
            return D3DERR_INVALIDCALL;
        *caps = D3DCAPS9{type, adapter, m_Adapters[adapter].devCaps};
        return D3D_OK;
    }
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override
    {
        (void)type;
        if (adapter >= m_Adapters.size())
            return D3DERR_INVALIDCALL;
        if (displayFormat != D3DFMT_X8R8G8B8 || backBufferFormat != D3DFMT_X8R8G8B8)
            return D3DERR_NOTAVAILABLE;
        // A windowed device passes on any known adapter; full screen depends on the adapter's
        // fullScreenOk.
        return windowed || m_Adapters[adapter].fullScreenOk ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) override
    {
        (void)type;
        (void)surfaceFormat;
        (void)windowed;
        // Cleared before the checks, so the caller reads 0 after any failure, a bad adapter number
        // included.
        if (qualityLevels)
            *qualityLevels = 0;
        if (adapter >= m_Adapters.size())
            return D3DERR_INVALIDCALL;
        // The type's numeric value is looked up in the adapter's list; a hit reports one quality
        // level.
        for (uint32_t count : m_Adapters[adapter].multiSamples)
            if (count == uint32_t(multiSample)) {
                if (qualityLevels)
                    *qualityLevels = 1;
                return D3D_OK;
            }
        return D3DERR_NOTAVAILABLE;
    }

private:
    std::vector<KyvD3DAdapter> m_Adapters;
};

} // namespace

extern "C" IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Held until the list has been copied into the new object, so a concurrent KyvSetD3DAdapters
    // cannot change it halfway.
    std::lock_guard<std::mutex> guard(g_deviceLock);
    if (sdkVersion != D3D_SDK_VERSION || g_createFails)
        return nullptr;
    return new CFakeDirect3D9(g_adapters);
}

void KyvSetD3DAdapters(const std::vector<KyvD3DAdapter>& adapters)
{
    std::lock_guard<std::mutex> guard(g_deviceLock);
    g_adapters = adapters;
}

void KyvSetD3DCreateFails(bool fails)
{
    std::lock_guard<std::mutex> guard(g_deviceLock);
    g_createFails = fails;
}

// Objects created and not yet released; 0 once each has had its Release.
int KyvGetD3DLiveObjects()
{
    return g_live.load();
}
