// The Windows folder and the shell's fonts folder, which the stand-in keeps
// as settings.
#include "kyvwin.h"

#include <cstring>
#include <mutex>

namespace {

// Guards both folder strings, which the setters may change while another thread reads them.
std::mutex g_knownFolderLock;
std::string g_windowsFolder = "Windows";
std::string g_fontsFolder = "Windows\\Fonts";

} // namespace

extern "C" UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    std::lock_guard<std::mutex> guard(g_knownFolderLock);
    const UINT length = UINT(g_windowsFolder.size());
    // "Windows" has 7 characters: a size of 7 copies nothing and returns 8, the size needed with
    // the terminator, while a size of 8 copies and returns 7.
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, g_windowsFolder.c_str(), length + 1);
    return length;
}

extern "C" BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL)
{
    if (!path)
        return FALSE;
    // Emptied first, so each later failure leaves an empty string.
    path[0] = 0;
    if (folder != CSIDL_FONTS)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_knownFolderLock);
    if (g_fontsFolder.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(path, g_fontsFolder.c_str(), g_fontsFolder.size() + 1);
    return TRUE;
}

void KyvSetWindowsFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(g_knownFolderLock);
    // Null or an empty string brings back the default.
    g_windowsFolder = folder && *folder ? folder : "Windows";
}

void KyvSetFontsFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(g_knownFolderLock);
    g_fontsFolder = folder && *folder ? folder : "Windows\\Fonts";
}
