// What the client shell uses of the partner sign-on: the partner library's
// interface table and the partner sign-on window, both set by the login
// screen's partner window while they exist (null otherwise), and the
// device's presentation parameters that the library is handed.
#pragma once

#include <cstdint>

#include "kyvwin.h"

class CHUDWindow;
struct D3DPRESENT_PARAMETERS;

// The partner's answer to its login window: (data, length) or, for the
// light sign-on, (data, code).
typedef void (*PartnerLoginCallback)(const void* data, uint32_t value);

// The table the partner library's GetInterfaces fills, in this order.
struct QothLoginInterfaceTable {
    // (render device, its presentation parameters, 0): once, before the
    // partner's login window opens.
    int32_t (*StartLogin)(void* device, D3DPRESENT_PARAMETERS* parameters, int32_t reserved);
    // Draws the partner's login window over the frame.
    void (*RenderOverlay)();
    // Called before the table is freed and the library unloaded.
    void (*Shutdown)();
    // The device's presentation parameters after a reset.
    void (*SetDevice)(D3DPRESENT_PARAMETERS* parameters);
    void (*OnDeviceLost)();
    // (out result, window, message, wParam, lParam, out handled).
    void (*FilterWindowMessage)(intptr_t* result, HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                int32_t* handled);
    // Opens the partner's login window for the server; the partner calls
    // the callback later with (data, length).
    void (*ShowMessage)(HWND window, int32_t serverId, PartnerLoginCallback callback);
};
static_assert(sizeof(QothLoginInterfaceTable) == 7 * sizeof(void*), "seven entry points, nothing else");

extern QothLoginInterfaceTable* g_pQothLoginInterfaceTable;
// The partner sign-on window (login type 1).
extern CHUDWindow* g_pDlgPellixLogin;

// Offers a window message to the partner library's filter while the partner
// window is visible and the library has one; the filter's results are
// ignored.
void FilterPartnerLoginMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The presentation parameters of the device's swap chain 0; false when the
// device has no such chain or does not answer.
bool GetDevicePresentParameters(void* device, D3DPRESENT_PARAMETERS* parameters);
