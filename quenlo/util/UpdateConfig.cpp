/*
 * Loads the updater's configuration into memory. Load reads seven texts, a count and that many
 * pairs from one open file, so the reads must keep the file's order. Each text is a four-byte
 * length followed by RC4 bytes, deciphered with a key shared by the whole program; a key set later
 * affects only later reads.
 */
#include "UpdateConfig.h"

#include "KyvSystem.h"
#include "KyvText.h"
#include "kyvwin.h"

#include <cstdint>

namespace {
std::string& UpdateConfigKey()
{
    static std::string key = KYV_UPDATE_CONFIG_KEY_DEFAULT;
    return key;
}

bool ReadInt32(FILE* file, int32_t& value)
{
    uint8_t b[4];
    if (std::fread(b, 1, 4, file) != 4)
        return false;
    // Builds the number from the lowest byte up, whatever the machine's byte order: bytes 10 02 00
    // 00 in hexadecimal give 528.
    value = static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24));
    return true;
}
} // namespace

void SetUpdateConfigKey(const char* keyText) { UpdateConfigKey() = keyText ? keyText : ""; }

const std::string& GetUpdateConfigKey() { return UpdateConfigKey(); }

std::string ReadEncryptedText(FILE* file, bool* ok)
{
    int32_t length = 0;
    if (!ReadInt32(file, length)) {
        if (ok)
            *ok = false;
        return std::string();
    }
    if (ok)
        *ok = true;
    uint32_t stored = static_cast<uint32_t>(length);
    uint32_t kept = stored > KYV_UPDATE_CONFIG_MAX_TEXT ? KYV_UPDATE_CONFIG_MAX_TEXT : stored;
    std::string text(kept, '\0');
    // Shrinks the text to the bytes really read when the file ends early.
    text.resize(std::fread(text.data(), 1, kept, file));
    // A stored length of 600 keeps 512 bytes and skips 88, so the next record starts in the right
    // place.
    if (stored > kept)
        std::fseek(file, static_cast<long>(stored - kept), SEEK_CUR);
    Rc4CryptText(GetUpdateConfigKey().c_str(), text.data(), text.size());
    return text;
}

UpdateConfig::UpdateConfig()
{
    // These defaults remain only when Load cannot open the file.
    m_texts[0] = "0.00.00";
    m_texts[2] = "1";
}

bool UpdateConfig::Load(const char* directory)
{
    std::string path = (directory && *directory) ? std::string(directory) + "\\LiveUpdateConfig.sys"
                                                 : std::string("LiveUpdateConfig.sys");
    FILE* file = KyvOpenFile(path.c_str(), "rb");
    if (!file) {
        // "无法打开配置文件" / "错误" in the ANSI code page.
        ShowSystemMessageBox("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE", "\xB4\xED\xCE\xF3");
        return false;
    }
    for (std::string& text : m_texts)
        text = ReadEncryptedText(file);
    int32_t count = 0;
    if (!ReadInt32(file, count))
        count = 0;
    m_pairs.clear();
    // The count comes from the file: pairs are read only while the file has
    // records left.
    for (int32_t i = 0; i < count; ++i) {
        bool ok = false;
        std::string first = ReadEncryptedText(file, &ok);
        if (!ok)
            break;
        std::string second = ReadEncryptedText(file);
        m_pairs.emplace_back(std::move(first), std::move(second));
    }
    std::fclose(file);
    return true;
}
