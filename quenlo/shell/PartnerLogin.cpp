/*
 * Passes window messages to the partner library while its window is visible, and reads a device's
 * presentation parameters through its swap chain.
 */
#include "PartnerLogin.h"

#include "HUDWindow.h"
#include "d3d9.h"

QothLoginInterfaceTable* g_pQothLoginInterfaceTable = nullptr;
CHUDWindow* g_pDlgPellixLogin = nullptr;

void FilterPartnerLoginMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!g_pDlgPellixLogin || !g_pDlgPellixLogin->IsVisible() || !g_pQothLoginInterfaceTable ||
        !g_pQothLoginInterfaceTable->FilterWindowMessage)
        return;
    intptr_t result = 0;
    int32_t handled = 0;
    g_pQothLoginInterfaceTable->FilterWindowMessage(&result, window, message, wParam, lParam, &handled);
}

bool GetDevicePresentParameters(void* device, D3DPRESENT_PARAMETERS* parameters)
{
    if (!device || !parameters)
        return false;
    IDirect3DSwapChain9* chain = nullptr;
    if (static_cast<IDirect3DDevice9*>(device)->GetSwapChain(0, &chain) != D3D_OK || !chain)
        return false;
    const bool read = chain->GetPresentParameters(parameters) == D3D_OK;
    // GetSwapChain added a reference, so it is released whether or not the read succeeded; the
    // outcome is stored first.
    chain->Release();
    return read;
}
