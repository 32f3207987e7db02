// The sample game folder that the build writes, copied into a temporary
// folder and made the game folder while the object lives: what the modules
// write beside the files they read (their logs, "..\Profiles") lands in the
// copy, and the build's folder stays as the build wrote it. The copy keeps
// the name "data", under which the data tables are opened
// ("..\data\<Table>_table").
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "KyvTempFolder.h"
#include "kyvwin.h"

class CSampleGameCopy {
public:
    explicit CSampleGameCopy(const char* sample) : m_Previous(KyvGetGameFolder())
    {
        m_Root = KyvMakeTempFolder("kyv_sample_");
        if (m_Root.empty())
            return;
        std::error_code error;
        std::filesystem::copy(sample, m_Root / "data", std::filesystem::copy_options::recursive, error);
        if (!error)
            m_Folder = (m_Root / "data").string();
        KyvSetGameFolder(m_Folder.c_str());
    }
    ~CSampleGameCopy()
    {
        KyvSetGameFolder(m_Previous.c_str());
        std::error_code ignored;
        if (!m_Root.empty())
            std::filesystem::remove_all(m_Root, ignored);
    }
    CSampleGameCopy(const CSampleGameCopy&) = delete;
    CSampleGameCopy& operator=(const CSampleGameCopy&) = delete;

    // The copy; empty when it could not be made (the game folder is then
    // none, and the test fails on the missing files).
    const std::string& Folder() const { return m_Folder; }

private:
    std::string m_Previous;
    std::filesystem::path m_Root;
    std::string m_Folder;
};
