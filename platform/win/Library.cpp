// Run-time libraries on dlopen. A library is only ever taken from the
// caller's own folder (or the one folder set for it), never from the loader's
// search path, so a name cannot pull in some other library of the system.
#include "kyvwin.h"
#include "kyverrormode.h"

#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Maps the Windows module calls onto dlopen, dlsym and dlclose, with the dlopen handle itself
// serving as the HMODULE. A load by name goes through LoadBesideCaller, which cuts the name to a
// stem and tries the folder given to KyvSetLibraryFolder, then the folder of the module whose code
// made the call. That module is found from the return address, which each exported loader must
// take itself. The lock guards only the folder string; the load counter and the error mode are
// atomics. The temp path, error mode and BSTR functions stand apart from loading.
std::mutex g_libraryLock;
std::string g_libraryFolder;
std::atomic<uint32_t> g_loadCalls{0};
std::atomic<UINT> g_errorMode{0};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// dladdr names the loaded object that contains the address. An empty result means the folder is
// unknown, and OpenIn then opens nothing.
std::string CallerFolder(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    std::string file = info.dli_fname;
    // The main program is reported by the name it was started with: a bare
    // name, or a relative path that meant the working folder of the start,
    // not the one of now. Its file is asked of the process instead.
    if (file.find('/') == std::string::npos || (file[0] != '/' && file == program_invocation_name)) {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n <= 0)
            return {};
        // readlink writes no NUL, so the text is taken by its returned length.
        file.assign(exe, size_t(n));
    }
    return FolderOf(file);
}

// "dir\Name.dll" -> "Name": the folder part is dropped and so is the
// extension.
std::string Stem(const char* name)
{
    std::string base = name;
    const size_t sep = base.find_last_of("/\\");
    if (sep != std::string::npos)
        base.erase(0, sep + 1);
    // Only the last extension goes: "Name.1.dll" gives "Name.1". A dot in first place is kept, so
    // ".dll" does not shrink to an empty stem.
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base;
}

HMODULE OpenIn(const std::string& folder, const std::string& stem)
{
    // With an empty folder the path built below would point into the root directory.
    if (folder.empty())
        return nullptr;
    for (const std::string& file : {"lib" + stem + ".so", stem + ".so"}) {
        const std::string path = folder + "/" + file;
        if (::access(path.c_str(), R_OK) != 0)
            continue;
        // The path holds a slash, so dlopen does not search for it. RTLD_NOW makes an unresolved
        // function fail the load here, not at its first call, and RTLD_LOCAL keeps the symbols
        // from serving libraries loaded later. If "libName.so" is there but does not load,
        // "Name.so" is still tried.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    return nullptr;
}

} // namespace

// Null or "" clears the folder, which leaves only the caller's own folder to search.
void KyvSetLibraryFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(g_libraryLock);
    g_libraryFolder = folder ? folder : "";
}

static HMODULE LoadBesideCaller(LPCSTR fileName, const void* caller)
{
    // Counts attempts, so the calls refused below are included.
    ++g_loadCalls;
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string stem = Stem(fileName);
    if (stem.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string given;
    {
        // The folder is copied so that the lock is free during dlopen. Loading runs the library's
        // constructors, and one that came back here would block on a lock its own thread held.
        std::lock_guard<std::mutex> guard(g_libraryLock);
        given = g_libraryFolder;
    }
    HMODULE module = OpenIn(given, stem);
    if (!module)
        module = OpenIn(CallerFolder(caller), stem);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

// The return address lies in the calling module only while this is a real call of its own;
// inlined, it would name the caller's caller. Hence noinline, and hence the address is taken here
// and passed down.
extern "C" __attribute__((noinline)) HMODULE LoadLibraryA(LPCSTR fileName)
{
    return LoadBesideCaller(fileName, __builtin_return_address(0));
}

extern "C" __attribute__((noinline)) HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags)
{
    const void* caller = __builtin_return_address(0);
    // Only a path that starts with a slash or backslash, with the flag set and no file handle, is
    // opened as given. "C:\x.dll" starts with a drive letter, so it is looked up by its stem "x".
    if (file || !(flags & LOAD_WITH_ALTERED_SEARCH_PATH) || !fileName || (fileName[0] != '/' && fileName[0] != '\\'))
        return LoadBesideCaller(fileName, caller);
    // This branch does not pass through LoadBesideCaller, so it counts the call itself.
    ++g_loadCalls;
    std::string path = fileName;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    void* handle = ::access(path.c_str(), R_OK) == 0 ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return handle;
}

extern "C" HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (!moduleName || !*moduleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string path = moduleName;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // RTLD_NOLOAD makes dlopen answer only for a library that is already loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOLOAD took a reference; the answer holds none.
    dlclose(handle);
    return handle;
}

extern "C" DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    // The result has two meanings. With "/tmp/", a buffer of 6 or more is filled and gives 5, the
    // length without the NUL; a smaller or null one is left alone and gives 6, the size needed.
    if (!buffer || path.size() + 1 > size)
        return DWORD(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}

bool KyvGetModuleFolderOf(const void* address, char* folder, size_t size)
{
    std::string found = CallerFolder(address);
    // A program started by a relative path is reported by it.
    if (!found.empty() && found[0] != '/') {
        // realpath resolves against the present working folder and returns malloc'd memory, or
        // null on failure, which ends as false below.
        char* absolute = ::realpath(found.c_str(), nullptr);
        found = absolute ? absolute : "";
        std::free(absolute);
    }
    if (found.empty() || !folder || found.size() + 1 > size)
        return false;
    std::memcpy(folder, found.c_str(), found.size() + 1);
    return true;
}

extern "C" __attribute__((noinline)) HMODULE LoadLibraryW(LPCWSTR fileName)
{
    const void* caller = __builtin_return_address(0);
    // Passing null on lets LoadBesideCaller count the call and set the error.
    if (!fileName || !*fileName)
        return LoadBesideCaller(nullptr, caller);
    // The first conversion only measures. A length of -1 includes the terminator, so the size has
    // room for it and the text must be read through c_str().
    const int size = WideCharToMultiByte(CP_UTF8, 0, fileName, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        ++g_loadCalls;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string narrow(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, fileName, -1, narrow.data(), size, nullptr, nullptr);
    return LoadBesideCaller(narrow.c_str(), caller);
}

uint32_t KyvGetLibraryLoadCalls()
{
    return g_loadCalls.load();
}

extern "C" UINT SetErrorMode(UINT mode)
{
    return g_errorMode.exchange(mode);
}

UINT KyvGetErrorMode()
{
    return g_errorMode.load();
}

// The length in bytes (without the NUL) sits in the 32 bits before the text.
extern "C" BSTR SysAllocString(const WCHAR* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::char_traits<WCHAR>::length(text);
    // Keeps prefix, text and terminator together within 32 bits, so the byte count fits its
    // prefix.
    if (length > (UINT32_MAX - sizeof(uint32_t)) / sizeof(WCHAR) - 1)
        return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(WCHAR)));
    if (!block)
        return nullptr;
    const uint32_t bytes = uint32_t(length * sizeof(WCHAR));
    std::memcpy(block, &bytes, sizeof(bytes));
    // The caller's pointer lies past the prefix, not at the start of the block, so it must be
    // released through SysFreeString, which steps back first.
    auto* string = reinterpret_cast<WCHAR*>(block + sizeof(uint32_t));
    std::memcpy(string, text, (length + 1) * sizeof(WCHAR));
    return string;
}

extern "C" void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t));
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    // Ordinals (a "name" below 0x10000) are not kept by shared objects.
    if (!module || reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module, procName);
    if (!symbol)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

extern "C" BOOL FreeLibrary(HMODULE module)
{
    // Each successful load holds one reference and this drops one; the library may stay loaded
    // while others remain.
    if (!module || dlclose(module) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    std::string path;
    if (!module) {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0)
            path.assign(exe, size_t(n));
    } else {
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            path = map->l_name;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // An equal length is already too long, as the NUL needs a place. "/a/bcd" with size 5 becomes
    // "/a/b" and returns 5; a full copy returns less than size, so the two can be told apart.
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}
