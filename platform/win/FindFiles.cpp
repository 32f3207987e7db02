// Folder searches with the Windows wildcards, through KyvMapPath.
#include "kyvwin.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// A search is a snapshot taken by FindFirstFileA; files added later do not appear in it. Both
// lists have the same length and order, and m_Next is the index of the entry to hand out next.
struct CSearch {
    std::vector<std::string> m_Names;
    std::vector<DWORD> m_Attributes;
    size_t m_Next = 0;
};

std::mutex g_searchLock;
// The open searches. A handle is the address of its CSearch, so it is looked up here before it is
// followed; FindClose deletes the object.
std::set<CSearch*> g_searches;

// The whole name must match, without regard to case. '?' stands for exactly one character, '*' for
// any number, including none.
bool Matches(const char* pattern, const char* name)
{
    if (!*pattern)
        return !*name;
    if (*pattern == '*') {
        // Tries the rest of the pattern at each position, the end of the name included. For
        // "*.txt" and "a.txt", ".txt" fails at "a.txt" and matches one character on.
        for (const char* rest = name;; ++rest) {
            if (Matches(pattern + 1, rest))
                return true;
            if (!*rest)
                return false;
        }
    }
    if (!*name)
        return false;
    if (*pattern != '?' &&
        std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
        return false;
    return Matches(pattern + 1, name + 1);
}

void Fill(const CSearch& search, size_t index, WIN32_FIND_DATAA* found)
{
    found->dwFileAttributes = search.m_Attributes[index];
    const std::string& name = search.m_Names[index];
    // A name too long for the field is cut to leave room for the terminator.
    const size_t length = std::min(name.size(), size_t(MAX_PATH - 1));
    std::memcpy(found->cFileName, name.data(), length);
    found->cFileName[length] = '\0';
}

} // namespace

extern "C" HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found)
{
    if (!pattern || !*pattern || !found) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = pattern;
    std::replace(path.begin(), path.end(), '\\', '/');
    // "Maps\*.txt" splits into folder "Maps" and wildcard "*.txt". Wildcards count in the last
    // part alone; the folder goes through KyvMapPath as a plain path.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string wildcard = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string mapped = folder.empty() ? KyvMapPath(".") : KyvMapPath(folder.c_str());

    std::vector<std::string> names;
    if (DIR* dir = ::opendir(mapped.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                Matches(wildcard.c_str(), entry->d_name))
                names.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    // A folder that cannot be opened ends here too. Past this point there is at least one name,
    // which Fill needs for index 0.
    if (names.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order; sorting by bytes makes results repeatable, with "B" before "a".
    std::sort(names.begin(), names.end());
    auto* search = new CSearch();
    for (const std::string& name : names) {
        struct stat st {};
        // An entry that cannot be examined, such as a dangling link, is listed as a normal file.
        const bool isFolder = ::stat((mapped + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        search->m_Names.push_back(name);
        search->m_Attributes.push_back(isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    }
    Fill(*search, 0, found);
    search->m_Next = 1;
    std::lock_guard<std::mutex> guard(g_searchLock);
    g_searches.insert(search);
    return reinterpret_cast<HANDLE>(search);
}

extern "C" BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* found)
{
    // Held for the whole call, so FindClose on another thread cannot delete the search while it is
    // being read.
    std::lock_guard<std::mutex> guard(g_searchLock);
    auto* search = reinterpret_cast<CSearch*>(handle);
    if (!found || !g_searches.count(search)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->m_Next >= search->m_Names.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(*search, search->m_Next++, found);
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE handle)
{
    std::lock_guard<std::mutex> guard(g_searchLock);
    auto* search = reinterpret_cast<CSearch*>(handle);
    // erase finds nothing for an unknown or already closed handle, so a search is deleted once.
    if (!g_searches.erase(search)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete search;
    return TRUE;
}
