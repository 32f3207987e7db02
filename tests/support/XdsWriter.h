// Test-only writers of XDS data streams, binary and XML, to build table file
// fixtures byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyvtest {

using Bytes = std::vector<uint8_t>;

// Little-endian byte builder.
class ByteWriter {
public:
    ByteWriter& U8(uint32_t v);
    ByteWriter& U16(uint32_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& Width(uint32_t v, uint32_t width); // 1, 2 or 4 bytes
    ByteWriter& Raw(const void* data, size_t n);
    ByteWriter& Raw(const Bytes& data) { return Raw(data.data(), data.size()); }
    ByteWriter& Text(const std::string& text) { return Raw(text.data(), text.size()); }
    ByteWriter& ShortString(const std::string& text); // u8 length and the bytes
    size_t Size() const { return m_bytes.size(); }
    void Patch(size_t at, uint32_t v, uint32_t width);
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

struct XdsFieldSpec {
    std::string name;
    uint16_t type;
    uint16_t count;
};

// Definition records, and a whole definition (header, records, end code).
class XdsDsdWriter {
public:
    XdsDsdWriter& Name(const std::string& name);
    XdsDsdWriter& Record(const std::string& name, uint16_t id, uint8_t width);
    XdsDsdWriter& IntegerType(const std::string& name, uint16_t id, char sign, uint8_t size);
    XdsDsdWriter& StringType(const std::string& name, uint16_t id, uint8_t form, uint16_t encoding = 240);
    XdsDsdWriter& ArrayType(const std::string& name, uint16_t id, uint16_t entryType, uint8_t form,
                            uint32_t fixedCount = 0);
    XdsDsdWriter& StructType(const std::string& name, uint16_t id, const std::vector<XdsFieldSpec>& fields);
    XdsDsdWriter& Element(const std::string& name, uint16_t id, uint16_t type, uint16_t record = 0);
    XdsDsdWriter& Attribute(const std::string& name, uint16_t id, uint16_t type, uint16_t record = 0);
    XdsDsdWriter& Comment(const std::string& text);
    // Any code with any payload (the u16 length is written for codes 1 to 6).
    XdsDsdWriter& Raw(uint16_t code, const Bytes& payload);

    Bytes Records() const { return m_records.Get(); }
    Bytes Definition() const; // header + records + end code

private:
    ByteWriter m_records;
};

// A binary stream.
class XdsStreamWriter {
public:
    explicit XdsStreamWriter(bool header = true);
    XdsStreamWriter& Header(const std::string& magic = "XDS!0300", uint32_t config = 66668);
    XdsStreamWriter& Signature(uint32_t definitionLength, uint32_t definitionCrc);
    XdsStreamWriter& Comment(const Bytes& data);
    XdsStreamWriter& Code(uint16_t code); // a bare u16 (markers, end code, stray ids)
    XdsStreamWriter& Definitions(const Bytes& records);
    // A record: its id, a length field of 'width' bytes patched at EndRecord.
    XdsStreamWriter& BeginRecord(uint16_t id, uint32_t width);
    XdsStreamWriter& EndRecord(int32_t lengthAdjust = 0);
    // A record whose length field holds a given value, whatever follows.
    XdsStreamWriter& RecordHead(uint16_t id, uint32_t width, uint32_t length);
    // A length-prefixed array element: id, the entry count in 'width' bytes, the entries.
    XdsStreamWriter& ArrayElement(uint16_t id, uint32_t width, uint32_t count, const void* data, size_t bytes);
    XdsStreamWriter& FixedElement(uint16_t id, const void* data, size_t bytes);
    XdsStreamWriter& Raw(const Bytes& data);
    XdsStreamWriter& End();

    const Bytes& Get() const { return m_out.Get(); }

private:
    ByteWriter m_out;
    std::vector<std::pair<size_t, uint32_t>> m_open; // offset of the length field, width
};

// A table file as the game ships it: header, the record "LocalData" (256,
// 16-bit length) with one element (u16 id, u16 entry count, entries), end.
Bytes XdsTableFile(uint16_t elementId, const void* entries, uint32_t entrySize, uint32_t count,
                   bool withSignature = false, uint32_t definitionLength = 0, uint32_t definitionCrc = 0);

// A field of a record layout, for the XML form.
struct XdsXmlField {
    std::string name;
    uint16_t type; // 32 char, 36 int32, 37 uint32, 40 float
    uint16_t count;
    uint32_t offset;
};

// A table file in the XML form: <LocalDatas><LocalData><g_Name><entry>
// <field>value</field>...</entry>...</g_Name></LocalData></LocalDatas>.
std::string XdsXmlTableFile(const std::string& elementName, const std::vector<XdsXmlField>& fields,
                            const void* entries, uint32_t entrySize, uint32_t count);
std::string XdsXmlEscape(const std::string& text);

void WriteFileBytes(const std::string& path, const void* data, size_t n);
inline void WriteFileBytes(const std::string& path, const Bytes& data) { WriteFileBytes(path, data.data(), data.size()); }
inline void WriteFileBytes(const std::string& path, const std::string& data) { WriteFileBytes(path, data.data(), data.size()); }

} // namespace kyvtest
