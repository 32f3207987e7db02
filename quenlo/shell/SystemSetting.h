// The machine settings file "..\Profiles\SystemSetting.xml": the display
// mode, the video and the audio options of this machine, shared by every
// account and character played on it. The client module's load step makes
// the one instance; the option pages, the render start-up, the window state
// store and the guide dialog reach the profile through g_pSystemSetting.
#pragma once

#include <cstdint>

class UserProfile;

// The machine profile while the module is loaded; null before. The profile
// may be unloaded (a folder or file that could not be written, a file that
// does not parse): then every read finds nothing and every write is dropped.
extern UserProfile* g_pSystemSetting;

class CSystemSetting {
public:
    static constexpr const char* kDefaultPath = "..\\Profiles\\SystemSetting.xml";

    // Opens the file, or creates it empty when it is missing, publishes the
    // profile and lists the display modes into it.
    explicit CSystemSetting(const char* path = kDefaultPath);
    ~CSystemSetting();
    CSystemSetting(const CSystemSetting&) = delete;
    CSystemSetting& operator=(const CSystemSetting&) = delete;

    UserProfile* GetProfile() const { return m_pProfile; }

    // 1 with the "PPI" item at the stored index split at its "*"; 0 without
    // the profile, the setting or the list, or for an index outside it.
    static int GetResolution(int32_t& width, int32_t& height);
    // 1 when the setting and its list exist; the item is taken only when
    // the index lies in the list.
    static int GetScreenDepth(int32_t& depth);
    // As GetScreenDepth for "Antialiasing": the item's leading number.
    static int GetAntialiasing(int32_t& samples);
    // 0 without the profile; the "Window" setting, 1 when it is missing.
    static int IsWindowed();
    // 1 with the texture size of "DrawModel" (1: 1024, 2: 2048, else 512).
    static int GetModelTextureSize(int32_t& size);
    // The stored "ViewRange", or the fallback.
    static int32_t GetViewRange(int32_t fallback);

private:
    UserProfile* m_pProfile = nullptr;
};
