// The item-link tag: the "data" attribute of an "Item" element of the rich
// markup. It carries an item record's bytes (Base64) and a keyed digest over
// that text, "record*digest", so a client accepts only records that another
// client encoded and nobody changed on the way.
//
// Record types: 1 an item entry (236 bytes), 2 an item template id (4),
// 3 an item entry and its talisman record (368), 4 236 zero bytes and a
// sale-agent record (320), 5 a goods record (1340), 6 an item entry and its
// partner record (376).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kItemLinkRecordCapacity = 1340;
constexpr size_t kItemLinkKeyLength = 43;

// The type's record size, 0 for an invalid type.
int32_t GetItemRecordSize(int32_t recordType);
// The template id word as the type places it (little-endian); 0 for an
// invalid type.
int32_t GetItemRecordTemplateId(int32_t recordType, const void* record);

// The key every client shares. A setting: SetItemLinkKey takes exactly 43
// printable ASCII characters (false, key unchanged, otherwise); null
// restores the default.
const char* GetItemLinkKey();
bool SetItemLinkKey(const char* key);

// tag = Base64(record) "*" Base64(RC4(key, MD5 hex of the first part));
// false for an invalid type.
bool BuildItemLinkTag(int32_t recordType, const void* record, std::string& tag);
// Checks the tag for the type and decodes its record into the zero-filled
// buffer of capacity bytes (at least the type's size). False when the tag
// has no "*", the digest does not decode to exactly 32 bytes of the
// expected digest, or the record is longer than the type's size.
bool CheckItemLinkTag(int32_t recordType, const char* tag, void* record, size_t capacity);
