// The few Direct3D 9 calls the client makes to list display modes, on a fake
// whose adapters, modes and capabilities tests set. No device is ever made.
#pragma once

#include <cstdint>
#include <vector>

#include "kyvwin.h"

#define D3D_SDK_VERSION 32
#define D3DADAPTER_DEFAULT 0
#define D3DDEVCAPS_HWTRANSFORMANDLIGHT 0x00010000u
#define D3D_OK 0
#define D3DERR_NOTAVAILABLE (-2005530518)
#define D3DERR_INVALIDCALL (-2005530516)

typedef LONG HRESULT;

enum D3DFORMAT : uint32_t { D3DFMT_UNKNOWN = 0, D3DFMT_R5G6B5 = 23, D3DFMT_X8R8G8B8 = 22 };
enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
enum D3DMULTISAMPLE_TYPE : uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    DWORD DriverVersionLowPart;
    DWORD DriverVersionHighPart;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
};

// The capability words the client reads.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD DevCaps;
};

// Vertex declarations (values as Direct3D 9 defines them).
enum D3DDECLTYPE : uint8_t {
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_COLOR = 10,
};
struct D3DVERTEXELEMENT9 {
    uint16_t Stream;
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};
static_assert(sizeof(D3DVERTEXELEMENT9) == 8);
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}

class IDirect3D9 {
public:
    virtual ULONG Release() = 0;
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                               DWORD* qualityLevels) = 0;

protected:
    ~IDirect3D9() = default;
};

// The presentation parameters of a device's swap chain (fields as Direct3D 9
// defines them).
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    DWORD SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

// A render device as the engine hands it out ("d3ddevice"): only its swap
// chains are read. The stand-in engine makes none; tests may set one.
class IDirect3DSwapChain9 {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) = 0;

protected:
    ~IDirect3DSwapChain9() = default;
};

class IDirect3DDevice9 {
public:
    virtual ULONG Release() = 0;
    // The swap chain (one reference taken) or an error.
    virtual HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

extern "C" {
// Null for another SDK version or while the fake is set to fail.
KYVWIN_API IDirect3D9* Direct3DCreate9(UINT sdkVersion);
}

// What the fake offers.
struct KyvD3DAdapter {
    std::string driver;
    std::string description;
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    std::vector<D3DDISPLAYMODE> modes;
    // CheckDeviceType's answer for full-screen X8R8G8B8.
    bool fullScreenOk = true;
    // Multisample counts CheckDeviceMultiSampleType accepts.
    std::vector<uint32_t> multiSamples;
    DWORD devCaps = 0;
};
KYVWIN_API void KyvSetD3DAdapters(const std::vector<KyvD3DAdapter>& adapters);
KYVWIN_API void KyvSetD3DCreateFails(bool fails);
// Objects made and not yet released.
KYVWIN_API int KyvGetD3DLiveObjects();
