// A folder of a benchmark's own under the system's temporary folder, new for
// each run (two runs at once never share one), removed with its contents at
// the end. A program that cannot make one stops with a message: without its
// files a benchmark measures nothing.
#pragma once

#include <filesystem>

class CBenchTempFolder {
public:
    // "<temp>/<prefix><number>".
    explicit CBenchTempFolder(const char* prefix);
    ~CBenchTempFolder();
    CBenchTempFolder(const CBenchTempFolder&) = delete;
    CBenchTempFolder& operator=(const CBenchTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};
