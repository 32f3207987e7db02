// Game paths on a case-sensitive file system.
#include "kyvwin.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace {

std::mutex g_folderLock;
std::string g_gameFolder; // empty: the process's working directory

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of 'dir' whose name equals 'name' without regard to case, or
// empty when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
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
    std::lock_guard<std::mutex> guard(g_folderLock);
    g_gameFolder = folder ? folder : "";
    while (g_gameFolder.size() > 1 && g_gameFolder.back() == '/')
        g_gameFolder.pop_back();
}

std::string KyvGetGameFolder()
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    return g_gameFolder;
}

std::string KyvMapPath(const char* path)
{
    if (!path)
        return {};
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';

    std::string base;
    if (!p.empty() && p[0] != '/') {
        base = KyvGetGameFolder();
        if (!base.empty())
            p = base + "/" + p;
    }
    if (Exists(p))
        return p;

    // Walk the components, fixing the case of each one that is missing.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos)
            slash = p.size();
        parts.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }

    std::string out = (!p.empty() && p[0] == '/') ? "/" : "";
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

FILE* KyvOpenFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    const std::string real = KyvMapPath(path);
    return std::fopen(real.c_str(), mode);
}
