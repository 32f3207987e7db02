// A temporary folder for attribute-file fixtures, removed with its files.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// Creates a uniquely named directory under the test temp directory, lets a test write, read and
// count files in it by relative name, and deletes it with its contents on destruction.
class AttribTempFolder {
public:
    AttribTempFolder()
    {
        std::string pattern = testing::TempDir() + "attribXXXXXX";
        // mkdtemp replaces the X's in place. On failure m_path stays empty, and the destructor
        // then removes nothing.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~AttribTempFolder()
    {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    AttribTempFolder(const AttribTempFolder&) = delete;
    AttribTempFolder& operator=(const AttribTempFolder&) = delete;

    const std::string& Root() const { return m_path; }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

    void Write(const std::string& name, const std::string& content) const
    {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        // This leaves Write only; the calling test goes on.
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    std::string Read(const std::string& name) const
    {
        std::string out;
        FILE* f = std::fopen(Path(name).c_str(), "rb");
        // A missing file reads as empty.
        if (!f)
            return out;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            out.append(chunk, n);
        std::fclose(f);
        return out;
    }

    size_t Entries() const
    {
        size_t count = 0;
        // Not recursive: a subfolder counts as one.
        for (auto it = std::filesystem::directory_iterator(m_path); it != std::filesystem::directory_iterator(); ++it)
            ++count;
        return count;
    }

private:
    std::string m_path;
};
