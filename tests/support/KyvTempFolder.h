// A new folder under the system's temporary folder, "<temp>/<prefix><number>",
// never one that is already there (another run's): the tests' and the
// benchmarks' files go there. Empty when none could be made.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

inline std::filesystem::path KyvMakeTempFolder(const char* prefix)
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::random_device entropy;
    for (int attempt = 0; !error && attempt < 100; ++attempt) {
        const std::filesystem::path candidate = temp / (prefix + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate, error))
            return candidate;
    }
    return {};
}
