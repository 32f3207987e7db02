/*
 * Finds the library's entry point once, keeps it in an atomic shared by all callers, and uses it
 * for each content object.
 */
#include "HUDWidgetHost.h"

#include <atomic>

namespace {
std::atomic<HUDCreateWidgetContent> g_pCreateContent{nullptr};
} // namespace

IHUDWidgetContent* CreateBrowserContent(IHUDWidgetHost* host, int32_t mode)
{
    HUDCreateWidgetContent create = g_pCreateContent.load();
    if (!create) {
        // A missing library must not bring up a system error box.
        const UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
        HMODULE library = LoadLibraryW(u"Widget.dll");
        SetErrorMode(previous);
        if (library) {
            create = reinterpret_cast<HUDCreateWidgetContent>(GetProcAddress(library, "CreateWidgetContent"));
            // A null entry is stored too, which leaves the cache empty for the next call.
            g_pCreateContent.store(create);
        }
    }
    return create ? create(host, mode) : nullptr;
}
