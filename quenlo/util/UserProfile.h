// A user profile: a small XML document of window positions and sizes,
// integer and text settings, named text lists and per-window interface
// states. One instance per file (system settings, account, character).
#pragma once

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

class UserProfile {
public:
    UserProfile();
    ~UserProfile();
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    // 1 after loading the file (adding missing sections in memory); 0 when it
    // is missing or malformed, leaving the profile as it was.
    int Load(const char* path);
    // A fresh profile with empty sections, saved to the path; 0 when that fails.
    int Create(const char* path);
    bool Save();
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& GetPath() const { return m_strPath; }
    void CreateSections();

    int GetPosition(const char* name, int& x, int& y);
    int SetPosition(const char* name, int x, int y);
    int GetSize(const char* name, int& width, int& height);
    int SetSize(const char* name, int width, int height);
    int GetSetting(const char* name, int& value);
    int SetSetting(const char* name, int value);
    int GetStrSetting(const char* name, std::string& value);
    int SetStrSetting(const char* name, const std::string& value);
    int SetStringList(const char* name, const std::vector<std::string>& items);
    // Appends the list's items; the list is not cleared first.
    int GetStringList(const char* name, std::vector<std::string>& items);
    int SetUIState(int windowId, const char* name, const std::string& value);
    // 1 when the entry of the window id and name exists; 'value' gets its
    // "value" (empty when absent).
    int GetUIState(int windowId, const char* name, std::string& value);

private:
    bool Ready() const { return m_pDoc && m_bLoaded; }
    bool WriteDocument(const char* path) const;
    TiXmlElement* FindNamed(TiXmlElement* section, const char* tag, const char* name);
    TiXmlElement* FindOrAddNamed(TiXmlElement* section, const char* tag, const char* name);
    int GetPair(TiXmlElement* section, const char* tag, const char* name, const char* a, const char* b, int& va,
                int& vb);
    int SetPair(TiXmlElement* section, const char* tag, const char* name, const char* a, const char* b, int va,
                int vb);

    std::string m_strPath;
    std::unique_ptr<TiXmlDocument> m_pDoc;
    TiXmlElement* m_pProfile = nullptr;
    TiXmlElement* m_pPositions = nullptr;
    TiXmlElement* m_pSizes = nullptr;
    TiXmlElement* m_pSettings = nullptr;
    TiXmlElement* m_pStrSettings = nullptr;
    TiXmlElement* m_pStringLists = nullptr;
    TiXmlElement* m_pUIStates = nullptr;
    bool m_bLoaded = false;
};
