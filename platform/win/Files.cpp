// Game paths on a case-sensitive file system, and the file calls of the
// system on them.
#include "kyvwin.h"
#include "kyverrormode.h"

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guards both folder strings. KyvMapPath holds it just while it joins them to the path, not during
// the file system calls.
std::mutex g_gameFolderLock;
std::string g_gameFolder; // empty: the process's working directory
std::string g_dataFolder; // empty: "../data" from the game folder

// "../data/..." (the data folder, any case) -> the rest after it, with its
// leading slash; false for any other path.
bool InDataFolder(const std::string& path, std::string& rest)
{
    // The prefix "../data" is 7 characters long. "../Data/maps/a.txt" leaves "/maps/a.txt" and
    // "../data" alone leaves an empty rest.
    if (path.size() < 7 || path.compare(0, 3, "../") != 0 || ::strncasecmp(path.c_str() + 3, "data", 4) != 0)
        return false;
    // Keeps names that merely begin with "data", such as "../database", out of the data folder.
    if (path.size() > 7 && path[7] != '/')
        return false;
    rest = path.substr(7);
    return true;
}

// KyvMapPath adds its own slash after the folder. A lone "/" is kept, since trimming it would turn
// the root into the empty default.
void TrimSlashes(std::string& folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
}

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of 'dir' whose name equals 'name' without regard to case, or
// empty when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name)
{
    // A folder that cannot be opened gives the same empty result as one without a match.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            // Copied before closedir, because the entry's memory belongs to the directory stream.
            // If several names differ in case alone, the first one readdir delivers wins.
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

void KyvSetGameFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(g_gameFolderLock);
    g_gameFolder = folder ? folder : "";
    TrimSlashes(g_gameFolder);
}

void KyvSetDataFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(g_gameFolderLock);
    g_dataFolder = folder ? folder : "";
    TrimSlashes(g_dataFolder);
}

std::string KyvGetGameFolder()
{
    std::lock_guard<std::mutex> guard(g_gameFolderLock);
    return g_gameFolder;
}

// Turns a game path into one for this file system: backslashes become slashes, a relative path
// goes beneath its folder, and the case is then fixed part by part. With game folder "/g" and
// "/g/maps/a.txt" on disk, "Maps\A.TXT" becomes "/g/Maps/A.TXT" and comes out as "/g/maps/a.txt".
// The result need not exist.
std::string KyvMapPath(const char* path)
{
    if (!path)
        return {};
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';

    // An absolute path is left where it is. The data folder is tried first: with it set to "/d",
    // "../data/x" becomes "/d/x"; with it empty and game folder "/g", the path becomes
    // "/g/../data/x".
    if (!p.empty() && p[0] != '/') {
        std::lock_guard<std::mutex> guard(g_gameFolderLock);
        std::string rest;
        if (!g_dataFolder.empty() && InDataFolder(p, rest))
            p = g_dataFolder + rest;
        else if (!g_gameFolder.empty())
            p = g_gameFolder + "/" + p;
    }
    // An exact spelling wins over names that differ in case, and most of the work below is spared.
    if (Exists(p))
        return p;

    // Walk the components, fixing the case of each one that is missing.
    std::vector<std::string> parts;
    size_t start = 0;
    // The last part ends at p.size(), which puts start one past it and ends the loop. "a//b"
    // splits into "a", "" and "b"; empty parts are skipped below, so doubled and trailing slashes
    // drop out.
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos)
            slash = p.size();
        parts.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }

    std::string out = (!p.empty() && p[0] == '/') ? "/" : "";
    // Turns false at the first part with no match in any case. Nothing can exist beneath it, so
    // the remaining parts are appended as given. A file about to be created thus keeps its own
    // spelling inside folders whose case has been corrected.
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty())
            continue;
        std::string candidate = out.empty() || out.back() == '/' ? out + part : out + "/" + part;
        if (matching && part != "." && part != ".." && !Exists(candidate)) {
            std::string real = FindNoCase(out.empty() ? "." : out, part);
            if (!real.empty())
                candidate = out.empty() || out.back() == '/' ? out + real : out + "/" + real;
            else
                matching = false;
        }
        out = candidate;
    }
    return out;
}

// In a writing mode, a name that differs in case from an existing file opens that file instead of
// creating a second one.
FILE* KyvOpenFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    const std::string real = KyvMapPath(path);
    return std::fopen(real.c_str(), mode);
}

// ---------------------------------------------------------------------------
// File calls
// ---------------------------------------------------------------------------
namespace {

// The system's error for an errno of a file call.
DWORD FileError(int error)
{
    // Errors not listed, such as EACCES and EPERM, are reported as access denied.
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Descriptors are handed out as handles in a range of their own, far above
// the kernel objects' handle values: closing or waiting on one fails as on
// any handle that is no kernel object.
constexpr uintptr_t kDescriptorHandles = uintptr_t(1) << 40;

// The reverse of _get_osfhandle: 2^40 + 3 gives descriptor 3. Null, kernel object handles and
// INVALID_HANDLE_VALUE fall outside the range and give -1.
int DescriptorOf(HANDLE file)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(file);
    if (value < kDescriptorHandles || value - kDescriptorHandles > uintptr_t(INT_MAX))
        return -1;
    return int(value - kDescriptorHandles);
}

// Sets the last error itself, so callers just return their failure value.
bool StatHandle(HANDLE file, struct stat& st)
{
    const int fd = DescriptorOf(file);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// Stored by GetFileAttributesA and read back through KyvGetErrorModeAtLastFileQuery. It is one
// value for the whole process, so the latest query from any thread counts.
std::atomic<UINT> g_errorModeAtLastQuery{0};

} // namespace

UINT KyvGetErrorModeAtLastFileQuery()
{
    return g_errorModeAtLastQuery.load();
}

extern "C" DWORD GetFileAttributesA(LPCSTR fileName)
{
    // Recorded before the name is checked, so a query that fails is recorded too.
    g_errorModeAtLastQuery.store(KyvGetErrorMode());
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    if (::stat(KyvMapPath(fileName).c_str(), &st) != 0) {
        SetLastError(FileError(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISREG(st.st_mode))
        return FILE_ATTRIBUTE_DEVICE;
    // The owner's write bit alone decides: 0644 reads as normal, 0444 as read-only.
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

extern "C" BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes)
{
    if (!fileName || !*fileName)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = KyvMapPath(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail(FileError(errno));
    // Keeps the permission bits and drops the file type, which is not part of what chmod sets.
    mode_t mode = st.st_mode & 07777;
    // Read-only takes the write bit from owner, group and others, but clearing it gives the bit
    // back to the owner alone: 0664 becomes 0444 and then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(path.c_str(), mode) != 0)
        return Fail(FileError(errno));
    return TRUE;
}

extern "C" BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES)
{
    if (!pathName || !*pathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    // For mkdir, ENOENT means that a parent folder is missing, hence the path error in place of
    // FileError's file error.
    if (::mkdir(KyvMapPath(pathName).c_str(), 0755) != 0)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : FileError(errno));
    return TRUE;
}

extern "C" BOOL DeleteFileA(LPCSTR fileName)
{
    if (!fileName || !*fileName)
        return Fail(ERROR_FILE_NOT_FOUND);
    const std::string real = KyvMapPath(fileName);
    struct stat st {};
    // lstat looks at a link itself, matching unlink, which removes the link and not its target. A
    // link to a folder can therefore be deleted, while a folder is refused below.
    if (::lstat(real.c_str(), &st) != 0)
        return Fail(FileError(errno));
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(real.c_str()) != 0)
        return Fail(FileError(errno));
    return TRUE;
}

// With a nonzero number this just builds the name and touches no file. With zero it searches for a
// free name and leaves an empty file there. The name handed back keeps the caller's path form;
// KyvMapPath is applied for the open alone.
extern "C" UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName)
{
    if (!pathName || !*pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = std::strlen(pathName);
    // Leaves room in a MAX_PATH buffer for what is appended: a separator (1), the prefix (up to
    // 3), "XXXX.TMP" (8) and the terminator (1), 13 bytes in all.
    if (length > MAX_PATH - 14) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::string stem(pathName, length);
    // back() needs a non-empty string, which the check of pathName above ensures.
    if (stem.back() != '\\' && stem.back() != '/')
        stem += '\\';
    // At most three characters of the prefix are used, and strnlen reads no further than that.
    if (prefixString)
        stem.append(prefixString, strnlen(prefixString, 3));

    auto form = [&](UINT number) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%04X.TMP", number & 0xFFFFu);
        const std::string name = stem + digits;
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    };
    if (unique != 0) {
        form(unique);
        // The same low 16 bits that went into the name: 0x12345 gives "2345.TMP" and returns
        // 0x2345.
        return unique & 0xFFFFu;
    }
    // Numbers (1 to FFFF) start from the clock and count up to the first
    // name that is free; creating the file with O_EXCL makes it ours.
    const UINT start = GetTickCount() % 0xFFFFu;
    for (UINT step = 0; step < 0xFFFFu; ++step) {
        // Wraps within 1 to FFFF and so never yields 0, the failure result. From a start of 65534
        // the first number is 65535 and the next is 1.
        const UINT number = (start + step) % 0xFFFFu + 1u;
        form(number);
        const int fd = ::open(KyvMapPath(tempFileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return number;
        }
        // Just a taken name is worth another number; any other error would most likely meet the
        // next one as well, so the search ends with an empty name.
        if (errno != EEXIST) {
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : FileError(errno));
            tempFileName[0] = '\0';
            return 0;
        }
    }
    tempFileName[0] = '\0';
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

extern "C" BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
    // MOVEFILE_REPLACE_EXISTING is the one flag accepted; any other bit fails the call before a
    // file is touched.
    if (!existingFileName || !*existingFileName || !newFileName || !*newFileName ||
        (flags & ~DWORD(MOVEFILE_REPLACE_EXISTING)))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string from = KyvMapPath(existingFileName);
    const std::string to = KyvMapPath(newFileName);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return Fail(FileError(errno));
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
        // rename puts the new file in place of the old in one step, so a reader of the target name
        // finds one or the other.
        if (::rename(from.c_str(), to.c_str()) != 0)
            return Fail(FileError(errno));
        return TRUE;
    }
    // The kernel itself refuses an existing target here, with no gap between check and move. That
    // refusal is EEXIST, which FileError turns into ERROR_ALREADY_EXISTS.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(FileError(errno));
    // A file system that cannot refuse in the rename itself.
    if (::lstat(to.c_str(), &st) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Fail(FileError(errno));
    return TRUE;
}

extern "C" BOOL ReplaceFileA(LPCSTR replacedFileName, LPCSTR replacementFileName, LPCSTR backupFileName,
                             DWORD replaceFlags, LPVOID exclude, LPVOID reserved)
{
    // Just the plain form is supported: a backup name, flags or either of the last two pointers
    // fails the call.
    if (!replacedFileName || !*replacedFileName || !replacementFileName || !*replacementFileName ||
        backupFileName || replaceFlags || exclude || reserved)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string replaced = KyvMapPath(replacedFileName);
    const std::string replacement = KyvMapPath(replacementFileName);
    struct stat target {};
    // Unlike a move, the file to be replaced must already exist, and it must be a regular file.
    if (::stat(replaced.c_str(), &target) != 0)
        return Fail(FileError(errno));
    if (!S_ISREG(target.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    struct stat source {};
    if (::lstat(replacement.c_str(), &source) != 0)
        return Fail(FileError(errno));
    if (!S_ISREG(source.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // The replacement takes over the old file's permissions before the rename, so the target name
    // never shows the new content with other permissions. If the rename fails, the replacement
    // keeps the changed permissions.
    if (::chmod(replacement.c_str(), target.st_mode & 07777) != 0 ||
        ::rename(replacement.c_str(), replaced.c_str()) != 0)
        return Fail(FileError(errno));
    return TRUE;
}

extern "C" int _fileno(FILE* stream)
{
    return stream ? ::fileno(stream) : -1;
}

extern "C" intptr_t _get_osfhandle(int descriptor)
{
    // F_GETFD changes nothing and fails on a descriptor that is not open.
    if (descriptor < 0 || ::fcntl(descriptor, F_GETFD) < 0)
        return intptr_t(-1);
    return intptr_t(kDescriptorHandles + uintptr_t(descriptor));
}

extern "C" DWORD GetFileType(HANDLE file)
{
    struct stat st {};
    if (!StatHandle(file, st))
        return FILE_TYPE_UNKNOWN;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    // What remains, such as pipes and sockets, is reported as a pipe.
    return FILE_TYPE_PIPE;
}

extern "C" BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    struct stat st {};
    if (!StatHandle(file, st))
        return FALSE;
    // The handle is checked first, so a bad handle together with a null size reports the invalid
    // handle.
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!S_ISREG(st.st_mode))
        return Fail(ERROR_INVALID_FUNCTION);
    size->QuadPart = LONGLONG(st.st_size);
    return TRUE;
}
