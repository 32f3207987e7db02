/*
 * Packs an item record into a text tag and verifies and unpacks such a tag. BuildItemLinkTag
 * encodes the record, and KeyedDigest hashes that text and enciphers the hash. CheckItemLinkTag
 * goes the other way and writes to the caller's buffer only after the digest matches and the
 * record has decoded. Both ends must use the same key and the same record type, since the type is
 * not stored in the tag.
 */
#include "ItemLinkTag.h"

#include <cstring>

#include "Base64.h"
#include "KyvText.h"

namespace {

constexpr char kDefaultKey[] = "Quenlo:item-link/2f9c41d7b6e0a358c1e47d2b90";
static_assert(sizeof(kDefaultKey) - 1 == kItemLinkKeyLength);

// A zero first byte means that no key was set and the default applies. A key that passes
// SetItemLinkKey cannot begin with zero.
char g_ItemLinkKey[kItemLinkKeyLength + 1] = {};

constexpr size_t kDigestBytes = 32;

struct RecordLayout {
    int32_t size;
    int32_t templateOffset;
};

// Size 0 marks an unknown type, which the callers test for. For each known type the four id bytes
// lie inside the record; in type 4 they are bytes 240 to 243 of 320.
RecordLayout LayoutOf(int32_t recordType)
{
    switch (recordType) {
    case 1: return {236, 0};
    case 2: return {4, 0};
    case 3: return {368, 0};
    case 4: return {320, 240};
    case 5: return {1340, 40};
    case 6: return {376, 0};
    default: return {0, 0};
    }
}

// The keyed digest of the record part: MD5 hex enciphered under the key.
std::string KeyedDigest(const std::string& recordPart)
{
    std::string digest = Md5Hex(recordPart.data(), recordPart.size());
    // Enciphers in place and keeps the length of 32. The result may contain zero bytes, so it must
    // be handled by size and not as a C string.
    Rc4CryptText(GetItemLinkKey(), digest.data(), digest.size());
    return digest;
}

} // namespace

int32_t GetItemRecordSize(int32_t recordType) { return LayoutOf(recordType).size; }

int32_t GetItemRecordTemplateId(int32_t recordType, const void* record)
{
    const RecordLayout layout = LayoutOf(recordType);
    if (layout.size == 0 || !record)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(record) + layout.templateOffset;
    // Built byte by byte, so the record needs no alignment: bytes 39 30 00 00 in hex give 12345.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

const char* GetItemLinkKey() { return g_ItemLinkKey[0] ? g_ItemLinkKey : kDefaultKey; }

bool SetItemLinkKey(const char* key)
{
    if (!key) {
        g_ItemLinkKey[0] = 0;
        return true;
    }
    if (std::strlen(key) != kItemLinkKeyLength)
        return false;
    for (size_t i = 0; i < kItemLinkKeyLength; ++i)
        if (key[i] < 0x20 || key[i] > 0x7E)
            return false;
    std::memcpy(g_ItemLinkKey, key, kItemLinkKeyLength + 1);
    return true;
}

bool BuildItemLinkTag(int32_t recordType, const void* record, std::string& tag)
{
    const int32_t size = GetItemRecordSize(recordType);
    if (size <= 0 || !record)
        return false;
    std::string recordPart;
    std::string digestPart;
    if (!Base64Encode(record, size_t(size), recordPart))
        return false;
    const std::string digest = KeyedDigest(recordPart);
    if (!Base64Encode(digest.data(), digest.size(), digestPart))
        return false;
    // Base64 text has no star, so the first one found when checking is the separator.
    tag = recordPart + "*" + digestPart;
    return true;
}

bool CheckItemLinkTag(int32_t recordType, const char* tag, void* record, size_t capacity)
{
    const int32_t size = GetItemRecordSize(recordType);
    if (!tag || !record || size <= 0 || capacity < size_t(size))
        return false;
    const char* star = std::strchr(tag, '*');
    if (!star)
        return false;
    const std::string recordPart(tag, size_t(star - tag));

    // One byte more than the digest, so that a 33-byte digest is seen.
    uint8_t decoded[kDigestBytes + 1] = {};
    size_t decodedLength = sizeof(decoded);
    if (!Base64Decode(star + 1, decoded, decodedLength) || decodedLength < kDigestBytes)
        return false;
    if (decoded[kDigestBytes] != 0)
        return false;
    // RC4 is its own inverse, so the call that enciphered the digest also restores its hex text.
    Rc4CryptText(GetItemLinkKey(), decoded, kDigestBytes);
    const std::string expected = Md5Hex(recordPart.data(), recordPart.size());
    if (expected.size() != kDigestBytes || std::memcmp(decoded, expected.data(), kDigestBytes) != 0)
        return false;

    // Large enough for the biggest record, type 5 with 1340 bytes; recordLength passes the smaller
    // limit of the actual type.
    uint8_t buffer[kItemLinkRecordCapacity] = {};
    size_t recordLength = size_t(size);
    if (!Base64Decode(recordPart.c_str(), buffer, recordLength))
        return false;
    // Clears the whole capacity, so a 4-byte record in a 1340-byte buffer leaves 1336 zero bytes
    // and no old data behind it.
    std::memset(record, 0, capacity);
    std::memcpy(record, buffer, recordLength);
    return true;
}
