// CHUDPropertyMap: named, typed values that layouts attach to a window and
// code reads back by name (dialog and click sounds, and the game windows'
// own flags and numbers). Names are exact and case-sensitive; an entry
// keeps the type it was added with.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct HUDPropertyValue {
    enum Type : int32_t { kNone = 0, kBool = 1, kInt = 2, kFloat = 3, kString = 4 };

    HUDPropertyValue() = default;
    ~HUDPropertyValue() { Free(); }
    HUDPropertyValue(const HUDPropertyValue&) = delete;
    HUDPropertyValue& operator=(const HUDPropertyValue&) = delete;

    // A value of the type, zero or empty.
    void Make(Type kind);
    // Each setter writes only into a value of its own type.
    bool SetBool(uint8_t flag);
    bool SetInt(int32_t number);
    bool SetFloat(float number);
    bool SetString(const std::string& text);
    // Frees the value: type 0, no value.
    void Free();
    // The bytes the value holds (0 for a string or no value).
    size_t ByteSize() const;

    void* value = nullptr;
    int32_t type = kNone;
};

class CHUDPropertyMap {
public:
    CHUDPropertyMap() = default;
    ~CHUDPropertyMap() { Destroy(); }
    CHUDPropertyMap(const CHUDPropertyMap&) = delete;
    CHUDPropertyMap& operator=(const CHUDPropertyMap&) = delete;

    // Missing name: false, the output untouched. A number read through
    // another number type reads the stored bytes in the getter's type,
    // never more bytes than the value holds; a string and a number never
    // read each other (false).
    bool GetBool(const std::string& name, uint8_t& flag) const;
    bool GetInt(const std::string& name, int32_t& number) const;
    bool GetFloat(const std::string& name, float& number) const;
    bool GetString(const std::string& name, std::string& text) const;

    // An existing name of the setter's type is overwritten (true); of another
    // type it stays (false). A missing name is added with the setter's type
    // (false).
    bool SetBool(const std::string& name, uint8_t flag);
    bool SetInt(const std::string& name, int32_t number);
    bool SetFloat(const std::string& name, float number);
    bool SetString(const std::string& name, const std::string& text);
    bool SetString(const std::string& name, const char* text);

    HUDPropertyValue* Find(const std::string& name) const;
    void Remove(const std::string& name);
    // Frees every value and empties the map.
    void Destroy();

private:
    // The entry of that name, added with the type when missing (added = true).
    HUDPropertyValue& Entry(const std::string& name, HUDPropertyValue::Type type, bool& added);
    bool ReadNumber(const std::string& name, void* out, size_t size) const;

    std::map<std::string, HUDPropertyValue*> m_Values;
};
