/*
 * Deciphers script packages in memory and holds the key they are read with. A buffer passes the
 * signature, header and length checks, is deciphered in a scratch copy and only then overwritten,
 * so a refused package leaves its bytes untouched.
 */
#include "HUDScriptPackage.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "BlockCiphers.h"

namespace {

constexpr char kSignature[] = "Rar!lua!";
constexpr uint32_t kHeaderSize = 12;

std::mutex g_KeyLock;
std::string g_Key = kScriptPackageKeyDefault;

} // namespace

void BuildScriptPackageKey(std::string& key)
{
    std::lock_guard<std::mutex> guard(g_KeyLock);
    key = g_Key;
}

void SetScriptPackageKey(const char* key)
{
    std::lock_guard<std::mutex> guard(g_KeyLock);
    g_Key = key && *key ? key : kScriptPackageKeyDefault;
}

bool DecodeScriptPackage(uint8_t* buffer, uint32_t size, uint32_t& length)
{
    length = size;
    if (!buffer || size < 8)
        return true;
    char head[9] = {};
    std::memcpy(head, buffer, 8);
    if (std::strcmp(head, kSignature) != 0)
        return true;
    if (size < kHeaderSize)
        return false;

    const uint32_t payload = uint32_t(buffer[8]) | uint32_t(buffer[9]) << 8 | uint32_t(buffer[10]) << 16 |
                             uint32_t(buffer[11]) << 24;
    // In 64 bits: a length near 2^32 must not wrap into a small padded size.
    const uint64_t padded = uint64_t(payload) + 8 - payload % 8;
    // A payload of 13 pads to 16 and one of 16 to 24. The subtraction cannot wrap, as size is at
    // least 12 here.
    if (padded > uint64_t(size) - kHeaderSize)
        return false;

    auto* work = static_cast<uint8_t*>(std::calloc(size_t(padded) + 8, 1));
    if (!work)
        return false;
    std::memcpy(work, buffer + kHeaderSize, size_t(padded));
    char key[260] = {};
    std::string keyText;
    BuildScriptPackageKey(keyText);
    std::strncpy(key, keyText.c_str(), sizeof(key) - 1);
    DesCryptBlocks(key, work, size_t(padded), 3);

    // At least twelve zero bytes remain after the deciphered ones, because padded is at most size
    // - 12.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, work, size_t(padded));
    length = payload;
    std::free(work);
    return true;
}
