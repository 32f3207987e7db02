/*
 * Ties one temporary folder on disk to the lifetime of one object.
 */
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "KyvTempFolder.h"

CBenchTempFolder::CBenchTempFolder(const char* prefix) : m_Path(KyvMakeTempFolder(prefix))
{
    if (m_Path.empty()) {
        std::fprintf(stderr, "no temporary folder for %s\n", prefix);
        std::exit(1);
    }
}

CBenchTempFolder::~CBenchTempFolder()
{
    std::error_code ignored;
    // The overload with an error_code doesn't throw for file errors, which a destructor must not.
    std::filesystem::remove_all(m_Path, ignored);
}
