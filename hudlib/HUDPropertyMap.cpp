/*
 * Stores each named value as a separate heap object behind an untyped pointer, with a type tag
 * that decides how the pointer is cast, sized and deleted. A setter goes through Entry, which
 * finds or adds the object, and then through the value's own setter, which checks the tag. The
 * number getters share ReadNumber, which copies raw bytes and converts nothing. The map holds
 * plain pointers that it owns, so an entry has to be deleted as well as taken out of the map.
 */
#include "HUDPropertyMap.h"

#include <cstring>

// The old value is freed first, so a used object can be made again with another type. The tag is
// set last: for kNone or an unknown kind the object stays empty, as Free left it.
void HUDPropertyValue::Make(Type kind)
{
    Free();
    switch (kind) {
    case kBool:
        value = new uint8_t(0);
        break;
    case kInt:
        value = new int32_t(0);
        break;
    case kFloat:
        value = new float(0.0f);
        break;
    case kString:
        value = new std::string;
        break;
    default:
        return;
    }
    type = kind;
}

bool HUDPropertyValue::SetBool(uint8_t flag)
{
    if (type != kBool)
        return false;
    *static_cast<uint8_t*>(value) = flag;
    return true;
}

bool HUDPropertyValue::SetInt(int32_t number)
{
    if (type != kInt)
        return false;
    *static_cast<int32_t*>(value) = number;
    return true;
}

bool HUDPropertyValue::SetFloat(float number)
{
    if (type != kFloat)
        return false;
    *static_cast<float*>(value) = number;
    return true;
}

bool HUDPropertyValue::SetString(const std::string& text)
{
    if (type != kString)
        return false;
    *static_cast<std::string*>(value) = text;
    return true;
}

// The cast must match what Make allocated, since deleting through a void pointer would not run the
// string's destructor. Resetting both fields makes a second call harmless, such as the
// destructor's after an explicit Free.
void HUDPropertyValue::Free()
{
    switch (type) {
    case kBool:
        delete static_cast<uint8_t*>(value);
        break;
    case kInt:
        delete static_cast<int32_t*>(value);
        break;
    case kFloat:
        delete static_cast<float*>(value);
        break;
    case kString:
        delete static_cast<std::string*>(value);
        break;
    default:
        break;
    }
    value = nullptr;
    type = kNone;
}

// ReadNumber copies up to this many bytes out of the value, so the sizes have to agree with what
// Make allocates.
size_t HUDPropertyValue::ByteSize() const
{
    switch (type) {
    case kBool:
        return 1;
    case kInt:
    case kFloat:
        return 4;
    default:
        return 0;
    }
}

HUDPropertyValue* CHUDPropertyMap::Find(const std::string& name) const
{
    auto it = m_Values.find(name);
    return it == m_Values.end() ? nullptr : it->second;
}

bool CHUDPropertyMap::ReadNumber(const std::string& name, void* out, size_t size) const
{
    const HUDPropertyValue* entry = Find(name);
    if (!entry)
        return false;
    const size_t stored = entry->ByteSize();
    if (stored == 0)
        return false;
    // The stored bytes in the reader's type: a wider reader sees zeros above
    // what is stored, a narrower one its low bytes.
    unsigned char bytes[4] = {};
    // On a little-endian machine a stored int of 300 (0x12C) read as a bool gives 0x2C, which is
    // 44. A stored float of 1.0 read as an int gives 0x3F800000, not 1.
    std::memcpy(bytes, entry->value, stored < size ? stored : size);
    std::memcpy(out, bytes, size);
    return true;
}

bool CHUDPropertyMap::GetBool(const std::string& name, uint8_t& flag) const
{
    return ReadNumber(name, &flag, sizeof(flag));
}

bool CHUDPropertyMap::GetInt(const std::string& name, int32_t& number) const
{
    return ReadNumber(name, &number, sizeof(number));
}

bool CHUDPropertyMap::GetFloat(const std::string& name, float& number) const
{
    return ReadNumber(name, &number, sizeof(number));
}

bool CHUDPropertyMap::GetString(const std::string& name, std::string& text) const
{
    const HUDPropertyValue* entry = Find(name);
    if (!entry || entry->type != HUDPropertyValue::kString)
        return false;
    text = *static_cast<const std::string*>(entry->value);
    return true;
}

// The type matters just for a new entry. An existing one is returned with whatever type it has,
// and the caller's typed setter then refuses a mismatch.
HUDPropertyValue& CHUDPropertyMap::Entry(const std::string& name, HUDPropertyValue::Type type, bool& added)
{
    auto it = m_Values.find(name);
    if (it != m_Values.end()) {
        added = false;
        return *it->second;
    }
    auto* entry = new HUDPropertyValue;
    entry->Make(type);
    m_Values.emplace(name, entry);
    added = true;
    return *entry;
}

bool CHUDPropertyMap::SetBool(const std::string& name, uint8_t flag)
{
    bool added = false;
    HUDPropertyValue& entry = Entry(name, HUDPropertyValue::kBool, added);
    // A new entry is written too; the false result then means that the name was new, not that the
    // value was lost.
    const bool written = entry.SetBool(flag);
    return written && !added;
}

bool CHUDPropertyMap::SetInt(const std::string& name, int32_t number)
{
    bool added = false;
    HUDPropertyValue& entry = Entry(name, HUDPropertyValue::kInt, added);
    const bool written = entry.SetInt(number);
    return written && !added;
}

bool CHUDPropertyMap::SetFloat(const std::string& name, float number)
{
    bool added = false;
    HUDPropertyValue& entry = Entry(name, HUDPropertyValue::kFloat, added);
    const bool written = entry.SetFloat(number);
    return written && !added;
}

bool CHUDPropertyMap::SetString(const std::string& name, const std::string& text)
{
    bool added = false;
    HUDPropertyValue& entry = Entry(name, HUDPropertyValue::kString, added);
    const bool written = entry.SetString(text);
    return written && !added;
}

bool CHUDPropertyMap::SetString(const std::string& name, const char* text)
{
    // Null is stored as an empty string. The explicit std::string picks the other overload;
    // passing the pointer on would call this one again.
    return SetString(name, std::string(text ? text : ""));
}

void CHUDPropertyMap::Remove(const std::string& name)
{
    auto it = m_Values.find(name);
    if (it == m_Values.end())
        return;
    // Erasing drops just the pointer, so the value is deleted first.
    delete it->second;
    m_Values.erase(it);
}

void CHUDPropertyMap::Destroy()
{
    for (auto& [name, value] : m_Values)
        delete value;
    m_Values.clear();
}
