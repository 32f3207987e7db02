/*
 * Builds XDS data in memory, as binary definitions, binary streams and an XML table form, and
 * writes bytes to disk. Integers in the binary forms pass through ByteWriter, whose chained calls
 * append low byte first. XdsDsdWriter gathers definition records and puts a header and end code
 * around them on request, while XdsStreamWriter appends straight to its output and keeps a stack
 * of open records whose lengths are filled in later. The two table functions take the same kind of
 * input, an array of fixed-size entries as it lies in memory: the binary one copies it whole, the
 * XML one picks out fields by offset.
 */
#include "XdsWriter.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kyvtest {

// Keeps only the low 8 bits, so 0x1FF is stored as 0xFF.
ByteWriter& ByteWriter::U8(uint32_t v)
{
    m_bytes.push_back(static_cast<uint8_t>(v));
    return *this;
}

ByteWriter& ByteWriter::U16(uint32_t v)
{
    return U8(v & 0xFF).U8((v >> 8) & 0xFF);
}

ByteWriter& ByteWriter::U32(uint32_t v)
{
    return U16(v & 0xFFFF).U16(v >> 16);
}

// Writes the low 'width' bytes of v: 0x0102 in 2 bytes gives 02 01. Higher bytes are dropped
// without notice, and a width above 4 would shift a 32-bit value too far.
ByteWriter& ByteWriter::Width(uint32_t v, uint32_t width)
{
    for (uint32_t i = 0; i < width; ++i)
        U8((v >> (8 * i)) & 0xFF);
    return *this;
}

ByteWriter& ByteWriter::Raw(const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The source must not lie inside this writer's own buffer, since the insert may move it.
    m_bytes.insert(m_bytes.end(), p, p + n);
    return *this;
}

// The length is a single byte while the text is appended whole, so the two agree only up to 255
// bytes.
ByteWriter& ByteWriter::ShortString(const std::string& text)
{
    return U8(static_cast<uint32_t>(text.size())).Text(text);
}

// Overwrites bytes already written and never grows the buffer; at() throws when the range reaches
// past the end.
void ByteWriter::Patch(size_t at, uint32_t v, uint32_t width)
{
    for (uint32_t i = 0; i < width; ++i)
        m_bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------------------
XdsDsdWriter& XdsDsdWriter::Raw(uint16_t code, const Bytes& payload)
{
    m_records.U16(code);
    // The code decides the length field: 32 bits for 8, 16 bits for 1 to 6, none for any other
    // code, whose payload follows directly.
    if (code == 8)
        m_records.U32(static_cast<uint32_t>(payload.size()));
    else if (code >= 1 && code <= 6)
        m_records.U16(static_cast<uint32_t>(payload.size()));
    m_records.Raw(payload);
    return *this;
}

XdsDsdWriter& XdsDsdWriter::Name(const std::string& name)
{
    return Raw(2, ByteWriter().ShortString(name).Get());
}

XdsDsdWriter& XdsDsdWriter::Record(const std::string& name, uint16_t id, uint8_t width)
{
    return Raw(3, ByteWriter().ShortString(name).U16(id).U8(width).Get());
}

XdsDsdWriter& XdsDsdWriter::IntegerType(const std::string& name, uint16_t id, char sign, uint8_t size)
{
    // The type builders all emit code 4 records; the u16 after the id differs by kind: 16 here, 18
    // for strings, 22 for arrays, 23 for structures.
    return Raw(4, ByteWriter().ShortString(name).U16(id).U16(16).U8(static_cast<uint8_t>(sign)).U8(size).Get());
}

XdsDsdWriter& XdsDsdWriter::StringType(const std::string& name, uint16_t id, uint8_t form, uint16_t encoding)
{
    return Raw(4, ByteWriter().ShortString(name).U16(id).U16(18).U8(form).U16(encoding).Get());
}

XdsDsdWriter& XdsDsdWriter::ArrayType(const std::string& name, uint16_t id, uint16_t entryType, uint8_t form,
                                      uint32_t fixedCount)
{
    ByteWriter w;
    w.ShortString(name).U16(id).U16(22).U8(form).U16(entryType);
    // A form from 0x80 up is read as a negative byte giving the width of the count: 0xFF makes 256
    // - 255 = 1 byte, 0xFE 2 and 0xFC 4. Below 0x80 fixedCount is not written.
    if (form >= 0x80)
        w.Width(fixedCount, 256u - form);
    return Raw(4, w.Get());
}

XdsDsdWriter& XdsDsdWriter::StructType(const std::string& name, uint16_t id, const std::vector<XdsFieldSpec>& fields)
{
    ByteWriter w;
    w.ShortString(name).U16(id).U16(23).U16(static_cast<uint32_t>(fields.size()));
    for (const XdsFieldSpec& f : fields)
        w.ShortString(f.name).U16(f.type).U16(f.count);
    return Raw(4, w.Get());
}

XdsDsdWriter& XdsDsdWriter::Element(const std::string& name, uint16_t id, uint16_t type, uint16_t record)
{
    return Raw(5, ByteWriter().ShortString(name).U16(id).U16(type).U16(record).Get());
}

XdsDsdWriter& XdsDsdWriter::Attribute(const std::string& name, uint16_t id, uint16_t type, uint16_t record)
{
    return Raw(6, ByteWriter().ShortString(name).U16(id).U16(type).U16(record).Get());
}

XdsDsdWriter& XdsDsdWriter::Comment(const std::string& text)
{
    return Raw(8, Bytes(text.begin(), text.end()));
}

// Builds a new copy on each call, so records can still be added afterwards and appear in the next
// one.
Bytes XdsDsdWriter::Definition() const
{
    ByteWriter w;
    w.Text("XDS!0300").U32(66668).Raw(m_records.Get()).U16(0);
    return w.Get();
}

// ---------------------------------------------------------------------------
XdsStreamWriter::XdsStreamWriter(bool header)
{
    if (header)
        Header();
}

XdsStreamWriter& XdsStreamWriter::Header(const std::string& magic, uint32_t config)
{
    m_out.Text(magic).U32(config);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::Signature(uint32_t definitionLength, uint32_t definitionCrc)
{
    // The 12 is the payload size: the three 32-bit values that follow.
    m_out.U16(7).U16(12).U32(definitionLength).U32(definitionCrc).U32(0);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::Comment(const Bytes& data)
{
    m_out.U16(8).U32(static_cast<uint32_t>(data.size())).Raw(data);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::Code(uint16_t code)
{
    m_out.U16(code);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::Definitions(const Bytes& records)
{
    // Expects bare records, as XdsDsdWriter::Records() returns them; Definition() would put a
    // second header and an end code into the stream.
    m_out.Raw(records);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::BeginRecord(uint16_t id, uint32_t width)
{
    m_out.U16(id);
    // The offset must be taken before the placeholder is written, because EndRecord patches at
    // that place.
    m_open.emplace_back(m_out.Size(), width);
    m_out.Width(0, width);
    return *this;
}

// Closes the innermost open record, so each call needs an earlier BeginRecord. The length leaves
// out the id and the length field: with the field at 14, width 2 and the stream now 26 bytes long,
// 26 - 14 - 2 = 10 is stored, or 9 with a lengthAdjust of -1.
XdsStreamWriter& XdsStreamWriter::EndRecord(int32_t lengthAdjust)
{
    auto [at, width] = m_open.back();
    m_open.pop_back();
    uint32_t length = static_cast<uint32_t>(m_out.Size() - at - width);
    m_out.Patch(at, static_cast<uint32_t>(int64_t(length) + lengthAdjust), width);
    return *this;
}

// Opens nothing on the stack, so no EndRecord belongs to it.
XdsStreamWriter& XdsStreamWriter::RecordHead(uint16_t id, uint32_t width, uint32_t length)
{
    m_out.U16(id).Width(length, width);
    return *this;
}

// The count and the number of bytes are independent; nothing checks that they match.
XdsStreamWriter& XdsStreamWriter::ArrayElement(uint16_t id, uint32_t width, uint32_t count, const void* data,
                                               size_t bytes)
{
    m_out.U16(id).Width(count, width).Raw(data, bytes);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::FixedElement(uint16_t id, const void* data, size_t bytes)
{
    m_out.U16(id).Raw(data, bytes);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::Raw(const Bytes& data)
{
    m_out.Raw(data);
    return *this;
}

XdsStreamWriter& XdsStreamWriter::End()
{
    m_out.U16(0);
    return *this;
}

Bytes XdsTableFile(uint16_t elementId, const void* entries, uint32_t entrySize, uint32_t count, bool withSignature,
                   uint32_t definitionLength, uint32_t definitionCrc)
{
    XdsStreamWriter w;
    if (withSignature)
        w.Signature(definitionLength, definitionCrc);
    // The record's length covers the element's id, count and entries: 3 entries of 8 bytes give 2
    // + 2 + 24 = 28. It has 16 bits, so the entries may take at most 65531 bytes in all.
    w.BeginRecord(256, 2)
        .ArrayElement(elementId, 2, count, entries, size_t(entrySize) * count)
        .EndRecord()
        .End();
    return w.Get();
}

// ---------------------------------------------------------------------------
std::string XdsXmlEscape(const std::string& text)
{
    std::string out;
    // A single pass over the input leaves the added ampersands alone, but text that is already
    // escaped is escaped again.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string XdsXmlTableFile(const std::string& elementName, const std::vector<XdsXmlField>& fields,
                            const void* entries, uint32_t entrySize, uint32_t count)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocalDatas>\n  <LocalData>\n    <" +
                      elementName + ">\n";
    const uint8_t* base = static_cast<const uint8_t*>(entries);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = base + size_t(i) * entrySize;
        out += "      <entry>\n";
        for (const XdsXmlField& f : fields) {
            const uint8_t* at = entry + f.offset;
            std::string value;
            char number[64];
            if (f.type == 32 && f.count > 1) {
                // Stops at the first zero byte or after count bytes, so a completely filled field
                // needs no terminator.
                value = XdsXmlEscape(std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), f.count)));
            } else if (f.type == 32) {
                // The cast makes the number signed on every platform: byte 0xFF prints as -1.
                std::snprintf(number, sizeof number, "%d", static_cast<int8_t>(at[0]));
                value = number;
            } else if (f.type == 36) {
                int32_t v;
                // Copied rather than dereferenced, as the offset need not be aligned for the type.
                std::memcpy(&v, at, 4);
                std::snprintf(number, sizeof number, "%" PRId32, v);
                value = number;
            } else if (f.type == 37) {
                uint32_t v;
                std::memcpy(&v, at, 4);
                std::snprintf(number, sizeof number, "0x%" PRIx32, v);
                value = number;
            } else if (f.type == 40) {
                float v;
                std::memcpy(&v, at, 4);
                // Nine significant digits are enough to get the same float back; 0.1f prints as
                // 0.100000001.
                std::snprintf(number, sizeof number, "%.9g", v);
                value = number;
            } else {
                throw std::runtime_error("XdsXmlTableFile: unsupported field type");
            }
            // Names go in unescaped, so they must be valid XML element names.
            out += "        <" + f.name + ">" + value + "</" + f.name + ">\n";
        }
        out += "      </entry>\n";
    }
    out += "    </" + elementName + ">\n  </LocalData>\n</LocalDatas>\n";
    return out;
}

void WriteFileBytes(const std::string& path, const void* data, size_t n)
{
    // Replaces an existing file; binary mode keeps newline bytes unchanged.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    // With n of 0 the data pointer may be null, and an empty file is left.
    if (n)
        std::fwrite(data, 1, n, f);
    std::fclose(f);
}

} // namespace kyvtest
