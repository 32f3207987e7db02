#include "KyvSystem.h"

#include "kyvwin.h"

#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows paths are limited to 259 characters plus the terminator.
std::string CopyPath(const char* path)
{
    size_t n = std::strlen(path);
    return std::string(path, n < MAX_PATH - 1 ? n : MAX_PATH - 1);
}

bool StatPath(const std::string& path, struct stat& st) { return ::stat(KyvMapPath(path.c_str()).c_str(), &st) == 0; }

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
    struct stat st;
    return StatPath(copy, st);
}

bool CreateDirectoryPath(const char* path)
{
    if (!path)
        return false;
    if (PathExists(path))
        return true;
    size_t n = std::strlen(path);
    if (n > 0 && path[n - 1] == ':')
        return false;
    std::string copy = CopyPath(path);
    std::string built;
    size_t pos = 0;
    while (pos < copy.size()) {
        size_t end = copy.find('\\', pos);
        if (end == std::string::npos)
            end = copy.size();
        if (end > pos) {
            built.append(copy, pos, end - pos);
            bool ok = PathExists(built.c_str()) || built.back() == ':' ||
                      ::mkdir(KyvMapPath(built.c_str()).c_str(), 0755) == 0;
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
    struct stat st;
    if (!StatPath(fileName, st) || !S_ISREG(st.st_mode))
        return false;
    FILE* f = KyvOpenFile(fileName, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string SplitDriveAndDirectory(const char* path)
{
    if (!path)
        return std::string();
    std::string result;
    const char* rest = path;
    if (path[0] && path[1] == ':') {
        result.assign(path, 2);
        rest = path + 2;
    }
    const char* lastSep = nullptr;
    for (const char* p = rest; *p; ++p)
        if (*p == '\\' || *p == '/')
            lastSep = p;
    if (lastSep)
        result.append(rest, static_cast<size_t>(lastSep - rest + 1));
    return result;
}

std::string GetModuleDirectory()
{
    char buffer[513];
    ssize_t n = ::readlink("/proc/self/exe", buffer, 512);
    if (n <= 0)
        return std::string();
    buffer[n] = 0;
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
    return GetEnvironmentVariableA(name, buffer, bufferSize);
}

void* ShellOpen(const char* fileOrAddress)
{
    return ShellExecuteA(nullptr, "open", fileOrAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

bool FlashGameWindow(void*) { return false; }

namespace {
std::mutex g_boxMutex;
KyvMessageBoxRecord g_box;
} // namespace

void ShowSystemMessageBox(const char* text, const char* caption)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    ++g_box.count;
    g_box.text = text ? text : "";
    g_box.caption = caption ? caption : "";
}

KyvMessageBoxRecord KyvGetMessageBoxRecord()
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    return g_box;
}

void KyvResetMessageBoxRecord()
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    g_box = KyvMessageBoxRecord();
}
