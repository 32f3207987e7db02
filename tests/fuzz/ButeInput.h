// Hostile bytes read as an attribute file: parsed, every getter asked of
// every tag for every name the text holds, saved, and the saved file parsed
// again. Shared by the libFuzzer target and the deterministic test.
#pragma once

#include "ButeMgr.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

namespace detail {

// Names the text may use as keys: runs of name characters before a '='.
inline std::set<std::string> KeyCandidates(const std::string& text)
{
    std::set<std::string> keys;
    std::string run;
    for (char c : text) {
        const bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (name) {
            run += c;
            continue;
        }
        if (c == '=' && !run.empty() && keys.size() < 64)
            keys.insert(run);
        if (c != ' ' && c != '\t')
            run.clear();
    }
    keys.insert("Name");
    return keys;
}

inline bool CollectTag(const char* tag, void* context)
{
    auto* tags = static_cast<std::vector<std::string>*>(context);
    tags->push_back(tag ? tag : "");
    return tags->size() < 64;
}

inline void AskEverything(ButeMgr& mgr, const std::set<std::string>& keys)
{
    std::vector<std::string> tags;
    mgr.GetTags(&CollectTag, &tags);
    tags.push_back("NoSuchTag");
    char buffer[32];
    for (const std::string& tag : tags) {
        mgr.Exist(tag.c_str());
        for (const std::string& key : keys) {
            const char* t = tag.c_str();
            const char* k = key.c_str();
            mgr.Exist(t, k);
            mgr.GetInt(t, k, 1);
            mgr.GetDword(t, k);
            mgr.GetByte(t, k);
            mgr.GetBool(t, k);
            mgr.GetFloat(t, k, 1.0f);
            mgr.GetDouble(t, k, 1.0);
            const char* text = mgr.GetString(t, k, "");
            volatile size_t length = text ? std::char_traits<char>::length(text) : 0;
            (void)length;
            mgr.GetString(t, k, "", buffer, sizeof(buffer));
            mgr.GetRect(t, k);
            mgr.GetPoint(t, k);
            mgr.GetVector(t, k);
            mgr.GetRange(t, k);
        }
    }
}

// The scratch folder of this process, removed when it exits.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("kyv_fuzz_bute_" + std::to_string(std::hash<std::string>()(
                                       std::filesystem::current_path().string() + "/" +
                                       std::to_string(::getpid())))))
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::filesystem::path& Folder()
{
    static const ScratchFolder folder;
    return folder.path;
}

} // namespace detail

inline bool ParseButeInput(const uint8_t* data, size_t size)
{
    static const CButeMgrKeywords keywords;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::set<std::string> keys = detail::KeyCandidates(text);
    const std::string source = (detail::Folder() / "source.txt").string();
    const std::string copy = (detail::Folder() / "copy.txt").string();
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ButeMgr mgr;
    if (mgr.ParseFile(source.c_str(), 0)) {
        detail::AskEverything(mgr, keys);
        if (mgr.Save(copy.c_str())) {
            ButeMgr again;
            if (again.ParseFile(copy.c_str(), 0))
                detail::AskEverything(again, keys);
        }
    } else {
        // A failed parse still answers every getter.
        detail::AskEverything(mgr, keys);
    }
    return true;
}

} // namespace fuzz
