// The display modes the graphics adapters offer, listed whenever the
// machine's system settings profile is opened, and the profile's choice
// lists and default settings for resolution, colour depth, antialiasing and
// window mode where the profile lacks them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDisplayModeList {
public:
    struct Mode {
        uint32_t width = 0, height = 0, depth = 32;
    };
    struct Adapter {
        uint8_t supported = 0;
        std::string driver;      // at most 127 characters
        std::string description; // at most 127 characters
        std::vector<Mode> modes;
    };

    CDisplayModeList();
    int Enumerate();
    // 0: known adapter that has the mode; 1: added to a known adapter; 2: a
    // new adapter, appended with the mode.
    int AddMode(const Adapter& adapter, const Mode& mode);

    const std::vector<Adapter>& GetAdapters() const { return m_Adapters; }
    const std::vector<std::string>& GetResolutions() const { return m_Resolutions; }
    int32_t GetDefaultIndex() const { return m_nDefault; }

private:
    std::vector<Adapter> m_Adapters;
    std::vector<std::string> m_Resolutions;
    int32_t m_nDefault = -1;
};

bool IsAdapterSupported(uint32_t vendor, uint32_t device);
