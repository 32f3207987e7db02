// What the client shell asks of the mall windows, which are built above it:
// the mall window the 'Z' key opens and closes, the try-on view the console
// command "PreViewItem" shows, and the mall's GUI proxy (its goods query
// cache) made and removed with the game systems. The mall windows install
// the service when the module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class CHUDWindow;

class IMallWindowService {
public:
    virtual ~IMallWindowService() = default;

    // The mall window, null while it does not exist.
    virtual CHUDWindow* GetMallWindow() = 0;
    // Tries the item on in the try-on view; false when the view does not
    // exist.
    virtual bool PreviewItem(int32_t itemTemplateId) = 0;
    // The goods query cache: made with the game systems; removed with them
    // (pending queries cancelled, their workers joined).
    virtual void CreateGuiProxy() = 0;
    virtual void DestroyGuiProxy() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetMallWindowService(IMallWindowService* service);
IMallWindowService* GetMallWindowService();
