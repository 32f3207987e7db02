// The process environment as the system keeps it: names without regard to
// case, and safe to read from worker threads while the main thread sets a
// variable. Variables set here live in a table of our own under a lock
// (setenv/getenv may not run concurrently); the process's starting
// environment is read beneath it.
#include "kyvwin.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

extern char** environ;

namespace {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::mutex g_envLock;
// nullopt: removed here, so the starting environment's value is hidden too.
std::map<std::string, std::optional<std::string>, NoCaseLess>& Table()
{
    static auto* table = new std::map<std::string, std::optional<std::string>, NoCaseLess>;
    return *table;
}

bool Find(const char* name, std::string& value)
{
    std::lock_guard<std::mutex> guard(g_envLock);
    auto it = Table().find(name);
    if (it != Table().end()) {
        if (!it->second)
            return false;
        value = *it->second;
        return true;
    }
    const size_t length = std::strlen(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        if (::strncasecmp(*entry, name, length) == 0 && (*entry)[length] == '=') {
            value = *entry + length + 1;
            return true;
        }
    }
    return false;
}

bool ValidName(const char* name)
{
    return name && *name && !std::strchr(name, '=');
}

} // namespace

extern "C" DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    std::string value;
    if (!ValidName(name) || !Find(name, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (!buffer || value.size() >= size)
        return DWORD(value.size() + 1);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return DWORD(value.size());
}

extern "C" BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_envLock);
    if (value)
        Table()[name] = std::string(value);
    else
        Table()[name] = std::nullopt;
    return TRUE;
}
