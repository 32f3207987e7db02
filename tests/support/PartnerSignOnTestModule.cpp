// The partner sign-on libraries' stand-in, built three times into the
// folder of the window tests: "qothLogin.dll" (the partner's login window),
// "QothLoginLite.dll" (the light sign-on) and, in a folder of its own, a
// "qothLogin.dll" without entry points. Each records the calls it gets in a
// state the tests read through FakePartnerGetState, and answers the client's
// callback when a test asks (on a thread of its own if told so, as a
// partner may).
#include <cstring>
#include <thread>

#include "PartnerLogin.h"
#include "PartnerSignOnTestModule.h"
#include "d3d9.h"

#define PARTNER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakePartnerState g_State;

#ifndef KYV_PARTNER_NO_ENTRY
int32_t StartLogin(void* device, D3DPRESENT_PARAMETERS* parameters, int32_t reserved)
{
    ++g_State.nStartLogins;
    g_State.pDevice = device;
    if (parameters)
        g_State.Parameters = *parameters;
    g_State.nStartReserved = reserved;
    return 1;
}
void RenderOverlay()
{
    ++g_State.nOverlays;
}
void Shutdown()
{
    ++g_State.nShutdowns;
}
void SetDevice(D3DPRESENT_PARAMETERS* parameters)
{
    ++g_State.nSetDevices;
    if (parameters)
        g_State.Parameters = *parameters;
}
void OnDeviceLost()
{
    ++g_State.nDeviceLost;
}
void FilterWindowMessage(intptr_t* result, HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                         int32_t* handled)
{
    (void)window;
    (void)wParam;
    (void)lParam;
    ++g_State.nFiltered;
    g_State.nLastMessage = message;
    *result = 1;
    *handled = 1;
}
void ShowMessage(HWND window, int32_t serverId, PartnerLoginCallback callback)
{
    ++g_State.nShowMessages;
    g_State.hWindow = window;
    g_State.nServerId = serverId;
    g_State.pfnCallback = callback;
}
#endif

} // namespace

PARTNER_EXPORT FakePartnerState* FakePartnerGetState()
{
    return &g_State;
}

PARTNER_EXPORT void FakePartnerAnswer(const void* data, uint32_t value, int onThread)
{
    PartnerLoginCallback callback = g_State.pfnCallback;
    if (!callback)
        return;
    if (onThread) {
        std::thread partner([callback, data, value] { callback(data, value); });
        partner.join();
    } else {
        callback(data, value);
    }
}

#ifndef KYV_PARTNER_NO_ENTRY
PARTNER_EXPORT uint32_t GetInterfaces(uint32_t version, QothLoginInterfaceTable* table)
{
    g_State.nVersion = version;
    ++g_State.nGetInterfaces;
    // The table comes zeroed.
    static const QothLoginInterfaceTable kZero{};
    g_State.bTableWasZero = std::memcmp(table, &kZero, sizeof(kZero)) == 0;
    table->StartLogin = &StartLogin;
    table->RenderOverlay = &RenderOverlay;
    table->Shutdown = &Shutdown;
    table->SetDevice = &SetDevice;
    table->OnDeviceLost = &OnDeviceLost;
    table->FilterWindowMessage = &FilterWindowMessage;
    if (!g_State.bWithoutLoginWindow)
        table->ShowMessage = &ShowMessage;
    return g_State.nInterfacesResult;
}

PARTNER_EXPORT void loginAction(const char* block, PartnerLoginCallback callback)
{
    ++g_State.nLoginActions;
    std::memcpy(g_State.LightBlock, block, sizeof(g_State.LightBlock));
    g_State.pfnCallback = callback;
}
#endif
