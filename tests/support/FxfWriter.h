// Effect lists written in both forms of an ".fxf" file: the text form (one
// labelled value per line) and the binary form (little-endian, no padding).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fxtest {

// The two value fields are filled separately and nothing checks that they agree, so a hand-built
// Prop must set both. TextProp, IntProp and FloatProp derive them from one value and set the kind
// that goes with it.
struct Prop {
    std::string strName;
    uint32_t nKind = 0;
    std::string strText; // what the text form writes after the label
    std::string Bytes;   // what the binary form writes as the value
};

// Shifts out the lowest byte first, so the result is the same on a host of either byte order:
// 0x01020304 gives 04 03 02 01.
inline std::string Le32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}
// Copies the float's bit pattern; a cast would convert the number instead. 1.0f has the bits
// 0x3F800000 and gives 00 00 80 3F.
inline std::string LeFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Le32(bits);
}
// Text of the field's size or longer is cut and then has no closing zero byte; shorter text is
// filled up with zeros.
inline std::string Fixed(const std::string& text, size_t size)
{
    std::string bytes = text.substr(0, size);
    bytes.resize(size, '\0');
    return bytes;
}

inline Prop TextProp(const std::string& name, const std::string& value)
{
    return {name, 0, value, Fixed(value, 128)};
}
// A negative value keeps its sign in the text and its two's complement in the bytes: -1 gives "-1"
// and FF FF FF FF.
inline Prop IntProp(const std::string& name, int32_t value)
{
    return {name, 1, std::to_string(value), Le32(uint32_t(value))};
}
inline Prop FloatProp(const std::string& name, float value)
{
    char text[32];
    // "%g" keeps six significant digits, so a value with more of them is exact in the binary form
    // only.
    std::snprintf(text, sizeof(text), "%g", double(value));
    return {name, 2, text, LeFloat(value)};
}

struct Key {
    std::string strType = "Sprite";
    uint32_t nId = 0;
    uint32_t nLinked = 0;
    uint32_t nLinkId = 0;
    std::string strLinkName = "none";
    float fStart = 0.0f;
    float fEnd = 1.0f;
    uint32_t nExtra = 0;
    std::vector<Prop> Props;
};

struct Group {
    std::string strName;
    uint32_t nMilliseconds = 1000;
    std::vector<Key> Keys;
};

inline std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

inline std::string TextForm(const std::vector<Group>& groups)
{
    // Only this first line ends in CR LF; the others end in a bare LF.
    std::string out = "Groups: " + std::to_string(groups.size()) + "\r\n";
    for (const Group& group : groups) {
        out += "GroupName: " + group.strName + "\n";
        out += "NumKeys: " + std::to_string(group.Keys.size()) + "\n";
        out += "Duration: " + std::to_string(group.nMilliseconds) + "\n";
        for (const Key& key : group.Keys) {
            out += "Type: " + key.strType + "\n";
            out += "KeyId: " + std::to_string(key.nId) + "\n";
            out += "Linked: " + std::to_string(key.nLinked) + "\n";
            out += "LinkId: " + std::to_string(key.nLinkId) + "\n";
            out += "LinkName: " + key.strLinkName + "\n";
            out += "Start: " + Number(key.fStart) + "\n";
            out += "End: " + Number(key.fEnd) + "\n";
            out += "Extra1: " + std::to_string(key.nExtra) + "\n";
            out += "Extra2: 7\nF1: 0.5\nF2: 0.25\n";
            out += "NumProps: " + std::to_string(key.Props.size()) + "\n";
            for (const Prop& prop : key.Props) {
                out += "Name: " + prop.strName + "\n";
                out += "Kind: " + std::to_string(prop.nKind) + "\n";
                out += "Value: " + prop.strText + "\n";
            }
        }
    }
    return out;
}

// The fields must keep this order and these widths, as nothing in the bytes labels them. A group
// takes 136 bytes ahead of its keys, a key 200 bytes ahead of its properties.
inline std::string BinaryForm(const std::vector<Group>& groups)
{
    std::string out = Le32(uint32_t(groups.size()));
    for (const Group& group : groups) {
        // The key count comes before the name here, but after it in the text form.
        out += Le32(uint32_t(group.Keys.size())) + Fixed(group.strName, 128) + Le32(group.nMilliseconds);
        for (const Key& key : group.Keys) {
            out += Fixed(key.strType, 128) + Le32(key.nId);
            out += Le32(key.nLinked) + Le32(key.nLinkId) + Fixed(key.strLinkName, 32);
            out += LeFloat(key.fStart) + LeFloat(key.fEnd) + Le32(key.nExtra);
            out += Le32(7) + Le32(0) + Le32(0);
            out += Le32(uint32_t(key.Props.size()));
            for (const Prop& prop : key.Props) {
                // The length is a single byte and no zero follows the name, so a name must stay
                // within 255 bytes.
                out += char(uint8_t(prop.strName.size()));
                out += prop.strName + Le32(prop.nKind) + prop.Bytes;
            }
        }
    }
    return out;
}

} // namespace fxtest
