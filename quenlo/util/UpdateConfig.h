// "LiveUpdateConfig.sys", which the updater leaves in its folder: seven texts
// and a list of text pairs, each text enciphered with RC4. The client reads
// it once at start-up; the seventh text is the pop-up program's parameters.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The RC4 key text of the file. A setting: its default is the updater's key.
constexpr const char* KYV_UPDATE_CONFIG_KEY_DEFAULT = "12,93,17,40,26,91,73,14,27,95,36,2";
void SetUpdateConfigKey(const char* keyText);
const std::string& GetUpdateConfigKey();

// A text record longer than this is outside the format: its first bytes are
// kept and the rest skipped.
constexpr unsigned KYV_UPDATE_CONFIG_MAX_TEXT = 512;

class UpdateConfig {
public:
    UpdateConfig();
    // Reads directory + "\LiveUpdateConfig.sys" ("LiveUpdateConfig.sys" for an
    // empty directory). False, after a message box, when it cannot be opened.
    bool Load(const char* directory);
    std::string GetPopUpParameters() const { return m_texts[6]; }
    // Texts 1 to 7.
    const std::string& GetText(int number) const { return m_texts[number >= 1 && number <= 7 ? number - 1 : 0]; }
    const std::vector<std::pair<std::string, std::string>>& GetPairs() const { return m_pairs; }

private:
    std::string m_texts[7];
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// Reads one text record and deciphers it; ok is false when its length could
// not be read (the file ended).
std::string ReadEncryptedText(FILE* file, bool* ok = nullptr);
