// A temporary game folder for one test: files are written under it and game
// paths resolve inside it.
#pragma once

#include "kyvwin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class TempGameFolder {
public:
    TempGameFolder()
    {
        char pattern[] = "/tmp/kyv_shell_XXXXXX";
        m_root = ::mkdtemp(pattern);
        std::filesystem::create_directories(m_root + "/game");
        KyvSetGameFolder((m_root + "/game").c_str());
    }
    ~TempGameFolder()
    {
        KyvSetGameFolder(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // Writes bytes to a path relative to the game folder ("/" separated).
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path p = std::filesystem::path(m_root) / "game" / relative;
        std::filesystem::create_directories(p.parent_path());
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Game() const { return m_root + "/game"; }

private:
    std::string m_root;
};
