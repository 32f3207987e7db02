// What the partner sign-on libraries' stand-in records (see
// PartnerSignOnTestModule.cpp); tests find it with GetProcAddress
// "FakePartnerGetState" and answer with "FakePartnerAnswer" (data, length or
// code, non-zero for the partner's own thread).
#pragma once

#include <cstdint>

#include "PartnerLogin.h"
#include "d3d9.h"

struct FakePartnerState {
    // Set by tests before the library is used.
    uint32_t nInterfacesResult = 1;
    bool bWithoutLoginWindow = false;

    uint32_t nVersion = 0;
    int nGetInterfaces = 0;
    bool bTableWasZero = false;
    int nStartLogins = 0;
    void* pDevice = nullptr;
    D3DPRESENT_PARAMETERS Parameters{};
    int32_t nStartReserved = -1;
    int nOverlays = 0;
    int nShutdowns = 0;
    int nSetDevices = 0;
    int nDeviceLost = 0;
    int nFiltered = 0;
    uint32_t nLastMessage = 0;
    int nShowMessages = 0;
    HWND hWindow = nullptr;
    int32_t nServerId = 0;
    PartnerLoginCallback pfnCallback = nullptr;
    int nLoginActions = 0;
    char LightBlock[200] = {};
};

typedef FakePartnerState* (*FakePartnerGetStateFn)();
typedef void (*FakePartnerAnswerFn)(const void* data, uint32_t value, int onThread);
