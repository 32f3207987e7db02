/*
 * Wraps Win32 ANSI calls for path checks, replacing whole files, INI and environment values, and a
 * few desktop actions. No state is kept here between calls, and arguments are plain C strings.
 * CreateDirectoryPath asks PathExists about each level before making it. WriteFileOver and
 * GetModuleDirectory take their folder from SplitDriveAndDirectory, whose result keeps its
 * trailing separator.
 */
#include "KyvSystem.h"

#include "kyvwin.h"

#include <cstdio>
#include <cstring>

namespace {

// Windows paths are limited to 259 characters plus the terminator.
std::string CopyPath(const char* path)
{
    size_t n = std::strlen(path);
    return std::string(path, n < MAX_PATH - 1 ? n : MAX_PATH - 1);
}

} // namespace

bool PathExists(const char* path)
{
    if (!path || !*path)
        return false;
    std::string copy = CopyPath(path);
    if (!copy.empty() && copy.back() == '\\')
        copy.pop_back();
    if (copy.empty())
        return false;
    // An empty removable drive brings up no system dialog while it is asked.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const bool exists = GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES;
    // The error mode belongs to the whole process, so the previous one is put back before
    // returning.
    SetErrorMode(previous);
    return exists;
}

bool CreateDirectoryPath(const char* path)
{
    if (!path)
        return false;
    if (PathExists(path))
        return true;
    size_t n = std::strlen(path);
    // A path ending in a colon names a drive that PathExists has just failed to find, and a drive
    // cannot be created.
    if (n > 0 && path[n - 1] == ':')
        return false;
    std::string copy = CopyPath(path);
    std::string built;
    size_t pos = 0;
    // Grows the path one component at a time: "C:\a\b" goes through "C:", "C:\a" and "C:\a\b". A
    // failure midway leaves the folders already made.
    while (pos < copy.size()) {
        size_t end = copy.find('\\', pos);
        if (end == std::string::npos)
            end = copy.size();
        if (end > pos) {
            built.append(copy, pos, end - pos);
            bool ok = PathExists(built.c_str()) || built.back() == ':' ||
                      CreateDirectoryA(built.c_str(), nullptr) != FALSE;
            if (!ok)
                return false;
            built.push_back('\\');
        }
        pos = end + 1;
    }
    return true;
}

bool FileExists(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    const DWORD attributes = GetFileAttributesA(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    // Attributes do not show that the file can be read, so one that fails to open counts as
    // missing.
    FILE* f = KyvOpenFile(fileName, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// The old content survives a failed write, because the target is touched only after the writer and
// the close both succeed. The callback must leave the stream open.
bool WriteFileOver(const char* path, const std::function<bool(FILE*)>& write)
{
    if (!path || !*path)
        return false;
    std::string folder = SplitDriveAndDirectory(path);
    if (folder.empty())
        folder = ".";
    char temp[MAX_PATH];
    // Using the target's folder keeps the swap on one volume. The 0 makes this call create the
    // file, so later failures have to delete it.
    if (GetTempFileNameA(folder.c_str(), "new", 0, temp) == 0)
        return false;
    FILE* file = KyvOpenFile(temp, "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = write(file);
        // fclose comes first in the condition so that it runs even after a failed write; it also
        // reports buffered data that could not be written.
        ok = std::fclose(file) == 0 && ok;
    }
    if (ok) {
        // ReplaceFileA needs an existing target, so a new file is moved into place instead.
        if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            ok = ReplaceFileA(path, temp, nullptr, 0, nullptr, nullptr) != FALSE;
        else
            ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!ok)
        DeleteFileA(temp);
    return ok;
}

// Gives "C:\a\" for "C:\a\b.txt", "C:" for "C:b.txt" and an empty string for "b.txt".
std::string SplitDriveAndDirectory(const char* path)
{
    if (!path)
        return std::string();
    // The drive and the directory stand together at the start of the path.
    const size_t drive = path[0] && path[1] == ':' ? 2 : 0;
    size_t end = drive;
    for (const char* p = path + drive; *p; ++p)
        if (*p == '\\' || *p == '/')
            end = static_cast<size_t>(p - path + 1);
    return std::string(path, end);
}

std::string GetModuleDirectory()
{
    // At most 512 characters of the program's path (a longer one is cut).
    char buffer[513];
    if (GetModuleFileNameA(nullptr, buffer, sizeof(buffer)) == 0)
        return std::string();
    return SplitDriveAndDirectory(buffer);
}

unsigned ReadIniString(const char* section, const char* key, const char* defaultValue, char* buffer,
                       unsigned bufferSize, const char* iniPath)
{
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, bufferSize, iniPath);
}

bool SetEnvVar(const char* name, const char* value) { return SetEnvironmentVariableA(name, value) != FALSE; }

unsigned GetEnvVar(const char* name, char* buffer, unsigned bufferSize)
{
    // When the buffer is too small, the result is the size needed, terminator included, so callers
    // must compare it with bufferSize.
    return GetEnvironmentVariableA(name, buffer, bufferSize);
}

void* ShellOpen(const char* fileOrAddress)
{
    return ShellExecuteA(nullptr, "open", fileOrAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

bool FlashGameWindow(void* window)
{
    // The taskbar button flashes three times, 500 ms apart, and keeps
    // flashing until the window comes to the foreground.
    FLASHWINFO info{};
    info.cbSize = sizeof(info);
    info.hwnd = static_cast<HWND>(window);
    info.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    info.uCount = 3;
    info.dwTimeout = 500;
    // FlashWindowEx reports whether the window was active before the call, not whether the
    // flashing succeeded.
    return FlashWindowEx(&info) != FALSE;
}

void ShowSystemMessageBox(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}
