// PLACEHOLDERS that reach back into the client shell.
#include "ShellPlaceholders.h"

#include "KyvClientShell.h"

void ApplyMainWindowStyle(uint32_t width, uint32_t height, bool fullScreen)
{
    (void)width;
    (void)height;
    (void)fullScreen;
    // The window's size message (not minimised), as the window hook passes
    // it on.
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance())
        shell->SetWindowVisible(0);
}
