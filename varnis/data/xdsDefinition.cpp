// Stream definitions (DSD): parsing, the definition operations, the
// structure layout rule and the two definition indexes.
#include "xds.h"

#include <cstring>

namespace {

// Size, prefix width and flags of the base types 32 to 41.
struct BaseType {
    // Zero in the two prefixed rows, which carry a prefix width instead; the fixed rows do the
    // reverse and leave the width at zero.
    uint32_t size;
    uint8_t width;
    uint8_t flags;
};
// ResolveType indexes this table with the id minus XDS_TYPE_CHAR, so the rows must stay in id
// order and number as many as the ids from XDS_TYPE_CHAR to XDS_TYPE_F64.
constexpr BaseType kBaseTypes[10] = {
    {1, 0, XDS_FLAG_FIXED}, {1, 0, XDS_FLAG_FIXED}, {2, 0, XDS_FLAG_FIXED}, {2, 0, XDS_FLAG_FIXED},
    {4, 0, XDS_FLAG_FIXED}, {4, 0, XDS_FLAG_FIXED}, {0, 1, XDS_FLAG_PREFIXED}, {0, 2, XDS_FLAG_PREFIXED},
    {4, 0, XDS_FLAG_FIXED}, {8, 0, XDS_FLAG_FIXED},
};

bool IsBaseType(uint16_t id)
{
    return id >= XDS_TYPE_CHAR && id <= XDS_TYPE_F64;
}

// Size, width and flags of a type id: a type, element or attribute
// definition, or a base type.
bool ResolveType(const CxdsStream* stream, uint16_t typeId, uint32_t* size, uint8_t* width, uint8_t* flags)
{
    // Base ids are answered from the table before the stream's index is asked. On failure the
    // outputs are left untouched, so callers set them to zero first.
    if (IsBaseType(typeId)) {
        const BaseType& b = kBaseTypes[typeId - XDS_TYPE_CHAR];
        *size = b.size;
        *width = b.width;
        *flags = b.flags;
        return true;
    }
    const CxdsDef* def = xdsFindDefById(stream, typeId);
    // A record definition has a width and flags too, but it cannot serve as the type of an
    // element, array entry or structure field.
    if (!def || def->kind == XDS_DEF_RECORD)
        return false;
    *size = def->size;
    *width = def->width;
    *flags = def->flags;
    return true;
}

// The parser and writing callers share the same xdsDef operations. This test keeps a stream that
// is being read from emitting the definitions it has just parsed.
bool Writing(const CxdsStream* stream)
{
    return !stream->reading;
}

// Encoding of a definition record on the write side.
struct RecordWriter {
    // Collected in full before Emit, because the record head holds the payload's size and goes out
    // first.
    std::vector<uint8_t> payload;
    void U8(uint32_t v) { payload.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    // Low byte first, the order ReadValue expects: value 0x0210 with width 2 becomes 10 02. Width
    // must not exceed 8, since a larger shift would pass the end of the 64-bit value.
    void Value(uint64_t v, uint32_t width)
    {
        for (uint32_t i = 0; i < width; ++i)
            U8(static_cast<uint32_t>(v >> (8 * i)) & 0xFF);
    }
    void Name(const char* name)
    {
        size_t n = std::strlen(name);
        // The length is stored in one byte, so a longer name is cut to its first 255 bytes. The
        // in-memory definition keeps the full name.
        if (n > 255)
            n = 255;
        U8(static_cast<uint32_t>(n));
        payload.insert(payload.end(), name, name + n);
    }
    void Emit(CxdsStream* stream, uint16_t code)
    {
        // Head of four bytes: code, then payload size, both low byte first. The size does not
        // count the head itself.
        uint8_t head[4] = {static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8),
                           static_cast<uint8_t>(payload.size() & 0xFF),
                           static_cast<uint8_t>((payload.size() >> 8) & 0xFF)};
        stream->buffer.Write(head, 4);
        stream->buffer.Write(payload.data(), static_cast<uint32_t>(payload.size()));
    }
};

// Common entry for new definitions: takes the next id, stores the definition and enters it in both
// indexes. Callers do their checks first, so a refused definition uses up no id and leaves no
// entry behind.
CxdsDef* NewDef(CxdsStream* stream, uint16_t kind, const char* name)
{
    // Both indexes keep pointers to this element, so defStore must be a container that does not
    // move its elements as it grows.
    CxdsDef& def = stream->defStore.emplace_back();
    def.kind = kind;
    def.id = stream->nextId++;
    size_t n = std::strlen(name);
    // The name is copied because the name index keys on a view of these characters; they must live
    // as long as the index does.
    char* copy = static_cast<char*>(xdsAlloc(static_cast<uint32_t>(n + 1), 1));
    if (copy) {
        std::memcpy(copy, name, n + 1);
        def.name = copy;
    }
    // The index is addressed directly by id, so it grows to id + 1 slots. Slots for ids that were
    // never defined stay null, which the lookups report as not found.
    if (stream->defsById.size() <= def.id)
        stream->defsById.resize(size_t(def.id) + 1, nullptr);
    // A repeated id or name makes the index point to the newer definition; the older one remains
    // in defStore.
    stream->defsById[def.id] = &def;
    stream->defsByName[std::string_view(def.name)] = &def;
    return &def;
}

// Looks in the stream's own index and, unlike xdsFindDefById, does not follow definitionSource, so
// a definition borrowed from another stream is not handed out for change.
CxdsDef* FindMutable(CxdsStream* stream, uint16_t id)
{
    return id < stream->defsById.size() ? stream->defsById[id] : nullptr;
}

// Reads a short string (u8 length and the bytes), entity-decoded.
bool ReadShortString(CxdsBuffer* reader, const char** out)
{
    uint32_t n = reader->ReadU8();
    // All ones is the reader's failure value; a real byte can't reach it. Fill must succeed before
    // the bytes at m_pPos are used.
    if (n == 0xFFFFFFFFu || !reader->Fill(n))
        return false;
    *out = xdsDecode(reinterpret_cast<const char*>(reader->m_pPos), n);
    // The position moves after decoding, since xdsDecode reads the characters at m_pPos.
    reader->Skip(n);
    return true;
}

bool ReadU16(CxdsBuffer* reader, uint16_t* out)
{
    uint32_t v = reader->ReadU16();
    if (v == 0xFFFFFFFFu)
        return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

bool ReadU8(CxdsBuffer* reader, uint8_t* out)
{
    uint32_t v = reader->ReadU8();
    if (v == 0xFFFFFFFFu)
        return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

bool ReadValue(CxdsBuffer* reader, uint32_t width, uint64_t* out)
{
    // A width above 8 would not fit the 64-bit result. This also limits the form bytes in
    // DefineType: 0xF8 to 0xFF give widths 8 to 1, while 0x80 to 0xF7 are refused here.
    if (width > 8 || !reader->Fill(width))
        return false;
    uint64_t v = 0;
    for (uint32_t i = 0; i < width; ++i)
        v |= uint64_t(reader->m_pPos[i]) << (8 * i);
    reader->Skip(width);
    *out = v;
    return true;
}

// Reads the kind and its own fields, then passes them to the matching xdsDef operation. The field
// order must match what that operation writes. The id is not read here: xdsDefineRecord has
// already put it in nextId.
bool DefineType(CxdsStream* stream, const char* name, CxdsBuffer* reader)
{
    uint16_t kind;
    if (!ReadU16(reader, &kind))
        return false;
    switch (kind) {
    case XDS_KIND_INTEGER: {
        uint8_t sign, size;
        if (!ReadU8(reader, &sign) || !ReadU8(reader, &size))
            return false;
        return xdsDefIntegerType(stream, name, static_cast<char>(sign), size) != 0;
    }
    case XDS_KIND_ENUMERATED: {
        uint8_t sign, size;
        uint16_t count;
        if (!ReadU8(reader, &sign) || !ReadU8(reader, &size) || !ReadU16(reader, &count))
            return false;
        uint16_t id = xdsDefEnumeratedType(stream, name, static_cast<char>(sign), size);
        if (!id)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const char* valueName;
            uint64_t value;
            // Each value takes as many bytes as the enumerated type's own size, so that size has
            // to be read before the values.
            if (!ReadShortString(reader, &valueName) || !ReadValue(reader, size, &value))
                return false;
            xdsDefEnumValue(stream, id, valueName, static_cast<int64_t>(value));
        }
        return true;
    }
    case XDS_KIND_TEXT: {
        uint8_t form;
        uint16_t encoding;
        if (!ReadU8(reader, &form) || !ReadU16(reader, &encoding))
            return false;
        uint64_t length = 0;
        // From 0x80 up, the form is a negative byte whose magnitude says how many length bytes
        // follow: 0xFE is -2, so 256 - 254 = 2 bytes are read. Lower forms have no length bytes.
        if (form >= 0x80 && !ReadValue(reader, 256u - form, &length))
            return false;
        return xdsDefStringType(stream, name, encoding, static_cast<uint32_t>(length), form) != 0;
    }
    case XDS_KIND_FLOAT: {
        uint8_t size, parameter;
        if (!ReadU8(reader, &size) || !ReadU8(reader, &parameter))
            return false;
        return xdsDefFloatType(stream, name, size, parameter) != 0;
    }
    case XDS_KIND_TYPE20: {
        uint8_t p[4];
        for (uint8_t& b : p)
            if (!ReadU8(reader, &b))
                return false;
        return xdsDefType20(stream, name, p) != 0;
    }
    case XDS_KIND_ARRAY: {
        uint8_t form;
        uint16_t entryType;
        if (!ReadU8(reader, &form) || !ReadU16(reader, &entryType))
            return false;
        uint64_t count = 0;
        // Same coding as for text: 0xFF means the fixed count follows in one byte. Lower forms
        // have no count in the definition.
        if (form >= 0x80 && !ReadValue(reader, 256u - form, &count))
            return false;
        return xdsDefArrayType(stream, name, entryType, static_cast<uint32_t>(count), form) != 0;
    }
    case XDS_KIND_STRUCT: {
        uint16_t count;
        if (!ReadU16(reader, &count))
            return false;
        uint16_t id = xdsDefStructType(stream, name);
        if (!id)
            return false;
        // A refused field leaves the structure as it was; the rest go on.
        for (uint32_t i = 0; i < count; ++i) {
            const char* fieldName;
            uint16_t type, fieldCount;
            if (!ReadShortString(reader, &fieldName) || !ReadU16(reader, &type) || !ReadU16(reader, &fieldCount))
                return false;
            // The result is ignored on purpose, but the field's bytes have been consumed either
            // way, so the next field starts at the right place.
            xdsDefStructField(stream, id, fieldName, type, fieldCount);
        }
        // Completes the structure even when it has no fields; without this step its size would
        // lack the final padding and it would still accept fields.
        return xdsDefStructEnd(stream, id);
    }
    case XDS_KIND_TYPE25: {
        uint16_t parameter;
        uint8_t size;
        if (!ReadU16(reader, &parameter) || !ReadU8(reader, &size))
            return false;
        return xdsDefType25(stream, name, parameter, size) != 0;
    }
    default:
        xdsError("Unsupported type in data stream definition");
        return false;
    }
}

uint16_t DefineElementOrAttribute(CxdsStream* stream, uint16_t kind, const char* name, uint16_t typeId,
                                  uint16_t recordId)
{
    if (stream->hasDefinition)
        return 0;
    const bool element = kind == XDS_DEF_ELEMENT;
    // Record id 0 and the anonymous code name no definition and skip the lookup. Any other id must
    // belong to a record that is already defined.
    if (recordId != 0 && recordId != XDS_CODE_ANONYMOUS) {
        const CxdsDef* rec = xdsFindDefById(stream, recordId);
        if (!rec || rec->kind != XDS_DEF_RECORD) {
            xdsError(element ? "Invalid record ID in element definition" : "Invalid record ID in attribute definition");
            return 0;
        }
    }
    uint32_t size = 0;
    uint8_t width = 0, flags = 0;
    if (!element && !IsBaseType(typeId)) {
        // Beyond the base types, an attribute may name one of these fixed numbers. They are
        // compared as they stand and not resolved, so size, width and flags stay zero for them.
        const uint16_t kinds[] = {16, 17, 18, 20, 21, 25};
        bool kindId = false;
        for (uint16_t k : kinds)
            kindId = kindId || k == typeId;
        if (!kindId) {
            // The attribute is refused in both cases; the lookup just selects the message, telling
            // an existing but unsuitable type from an unknown id.
            if (xdsFindDefById(stream, typeId))
                xdsError("Non-simple base type in attribute definition");
            else
                xdsError("Invalid base type in attribute definition");
            return 0;
        }
    } else if (!ResolveType(stream, typeId, &size, &width, &flags)) {
        xdsError(element ? "Invalid base type in element definition" : "Invalid base type in attribute definition");
        return 0;
    }
    CxdsDef* def = NewDef(stream, kind, name);
    def->size = size;
    def->width = width;
    def->flags = flags;
    def->base = typeId;
    def->recordId = recordId;
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(typeId);
        w.U16(recordId);
        // The definition kind doubles as the record code, so XDS_DEF_ELEMENT and XDS_DEF_ATTRIBUTE
        // must equal the codes xdsDefineRecord switches on.
        w.Emit(stream, kind);
    }
    return def->id;
}

} // namespace

const CxdsDef* xdsFindDefById(const CxdsStream* stream, uint16_t id)
{
    // A stream with a definitionSource answers from that stream's index and ignores its own. One
    // step is followed, not a chain.
    if (stream->definitionSource)
        stream = stream->definitionSource;
    return id < stream->defsById.size() ? stream->defsById[id] : nullptr;
}

// Follows definitionSource in the same way. If a name was defined more than once, the latest
// definition is found.
const CxdsDef* xdsFindDefByName(const CxdsStream* stream, std::string_view name)
{
    if (stream->definitionSource)
        stream = stream->definitionSource;
    auto it = stream->defsByName.find(name);
    return it == stream->defsByName.end() ? nullptr : it->second;
}

// Checks the magic, version and configuration value in that order, then hands records to
// xdsDefineRecord until the end code. Definitions made before a failure stay in the stream. It
// does not set hasDefinition, which would make the definition operations refuse.
bool xdsParseDsd(CxdsStream* stream, CxdsBuffer* reader)
{
    if (!reader->Fill(4) || std::memcmp(reader->m_pPos, "XDS!", 4) != 0) {
        xdsError("Bad magic number in DSD header");
        return false;
    }
    reader->Skip(4);
    if (!reader->Fill(4) || std::memcmp(reader->m_pPos, "0300", 4) != 0) {
        xdsError("Bad version in DSD header");
        return false;
    }
    reader->Skip(4);
    if (reader->ReadU32() != XDS_CONFIG) {
        xdsError("Bad configuration values in DSD header");
        return false;
    }
    for (;;) {
        uint32_t code = reader->ReadU16();
        if (code == 0xFFFFFFFFu)
            return false; // the definition ends without its end code
        if (!xdsDefineRecord(stream, static_cast<uint16_t>(code), reader))
            return false;
        if (code == XDS_CODE_END)
            return true;
    }
}

// The record size is read but not used to find the next record. Each case must therefore consume
// exactly its own fields, or the next code would be read from the wrong place.
bool xdsDefineRecord(CxdsStream* stream, uint16_t code, CxdsBuffer* reader)
{
    switch (code) {
    case XDS_CODE_END:
        return true;
    case XDS_CODE_NAME: {
        const char* name;
        if (reader->ReadU16() == 0xFFFFFFFFu || !ReadShortString(reader, &name))
            return false;
        stream->name = name;
        stream->namedByDefinition = true;
        return true;
    }
    case XDS_CODE_RECORD:
    case XDS_CODE_TYPE:
    case XDS_CODE_ELEMENT:
    case XDS_CODE_ATTRIBUTE: {
        const char* name;
        uint16_t id;
        if (reader->ReadU16() == 0xFFFFFFFFu || !ReadShortString(reader, &name) || !ReadU16(reader, &id))
            return false;
        // An id may not skip ahead, but it may go back. With nextId at 50, id 60 is refused, 50
        // continues the sequence, and 45 redefines 45 and makes 46 next.
        if (id > stream->nextId) {
            xdsError("Out of order ID in data stream definition");
            return false;
        }
        // NewDef takes its id from nextId, so this gives the new definition the id stored in the
        // data.
        stream->nextId = id;
        if (code == XDS_CODE_RECORD) {
            uint8_t width;
            if (!ReadU8(reader, &width))
                return false;
            return xdsDefRecord(stream, name, width) != 0;
        }
        if (code == XDS_CODE_TYPE)
            return DefineType(stream, name, reader);
        uint16_t typeId, recordId;
        if (!ReadU16(reader, &typeId) || !ReadU16(reader, &recordId))
            return false;
        if (code == XDS_CODE_ELEMENT)
            return xdsDefElement(stream, name, typeId, recordId) != 0;
        return xdsDefAttribute(stream, name, typeId, recordId) != 0;
    }
    case XDS_CODE_COMMENT: {
        // A comment's length takes four bytes, where the other records have a two-byte size.
        uint32_t n = reader->ReadU32();
        if (n == 0xFFFFFFFFu || !reader->Fill(n))
            return false;
        reader->Skip(n);
        return true;
    }
    default:
        xdsError("Unsupported record type in data stream definition");
        return false;
    }
}

uint16_t xdsDefRecord(CxdsStream* stream, const char* name, uint8_t lengthWidth)
{
    if (stream->hasDefinition)
        return 0;
    CxdsDef* def = NewDef(stream, XDS_DEF_RECORD, name);
    def->width = lengthWidth;
    def->flags = XDS_FLAG_PREFIXED;
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U8(lengthWidth);
        w.Emit(stream, XDS_CODE_RECORD);
    }
    return def->id;
}

namespace {

uint16_t DefineIntegerLike(CxdsStream* stream, uint16_t kind, const char* name, char sign, uint8_t size)
{
    if (stream->hasDefinition)
        return 0;
    if (sign != 's' && sign != 'u') {
        xdsError(kind == XDS_KIND_INTEGER ? "Invalid sign type in xdsDefIntegerType"
                                          : "Invalid sign type in xdsDefEnumeratedType");
        // A bad sign is reported but not fatal: the type is defined as unsigned, and 'u' is also
        // what gets written.
        sign = 'u';
    }
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = kind;
    def->size = size;
    def->flags = XDS_FLAG_FIXED;
    def->isSigned = sign == 's';
    if (Writing(stream) && kind == XDS_KIND_INTEGER) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(kind);
        w.U8(static_cast<uint8_t>(sign));
        w.U8(size);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    // Enumerators are not written back: no table uses enumerated types.
    if (Writing(stream) && kind == XDS_KIND_ENUMERATED) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(kind);
        w.U8(static_cast<uint8_t>(sign));
        w.U8(size);
        // The enumerator count that DefineType reads back; zero makes it expect no values after
        // it.
        w.U16(0);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return def->id;
}

} // namespace

uint16_t xdsDefIntegerType(CxdsStream* stream, const char* name, char sign, uint8_t size)
{
    return DefineIntegerLike(stream, XDS_KIND_INTEGER, name, sign, size);
}

uint16_t xdsDefEnumeratedType(CxdsStream* stream, const char* name, char sign, uint8_t size)
{
    return DefineIntegerLike(stream, XDS_KIND_ENUMERATED, name, sign, size);
}

// Appends without looking for a repeated name or value. The type must be an enumerated one defined
// in this stream.
bool xdsDefEnumValue(CxdsStream* stream, uint16_t typeId, const char* name, int64_t value)
{
    if (stream->hasDefinition)
        return false;
    CxdsDef* def = FindMutable(stream, typeId);
    if (!def || def->kind != XDS_DEF_TYPE || def->base != XDS_KIND_ENUMERATED)
        return false;
    def->enumerators.push_back({name, value});
    return true;
}

uint16_t xdsDefStringType(CxdsStream* stream, const char* name, uint16_t encoding, uint32_t fixedLength,
                          uint8_t form)
{
    if (stream->hasDefinition)
        return 0;
    // Checked before NewDef, so a refused encoding uses no id. The 0 returned makes DefineType
    // fail and ends the parse.
    if (encoding != 240) {
        xdsError("Unsupported string encoding");
        return 0;
    }
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = XDS_KIND_TEXT;
    def->form = form;
    def->encoding = encoding;
    def->fixedLength = fixedLength;
    if (static_cast<int8_t>(form) > 0) {
        def->size = form;
        def->flags = XDS_FLAG_FIXED;
    } else {
        def->flags = XDS_FLAG_PREFIXED;
    }
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(XDS_KIND_TEXT);
        w.U8(form);
        w.U16(encoding);
        if (form >= 0x80)
            w.Value(fixedLength, 256u - form);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return def->id;
}

uint16_t xdsDefFloatType(CxdsStream* stream, const char* name, uint8_t size, uint8_t parameter)
{
    if (stream->hasDefinition)
        return 0;
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = XDS_KIND_FLOAT;
    def->size = size;
    def->flags = XDS_FLAG_FIXED;
    def->params[0] = size;
    def->params[1] = parameter;
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(XDS_KIND_FLOAT);
        w.U8(size);
        w.U8(parameter);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return def->id;
}

uint16_t xdsDefType20(CxdsStream* stream, const char* name, const uint8_t params[4])
{
    if (stream->hasDefinition)
        return 0;
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = XDS_KIND_TYPE20;
    std::memcpy(def->params, params, 4);
    // The first parameter byte also serves as the size; the other three are just kept and written
    // back.
    def->size = params[0];
    def->flags = XDS_FLAG_FIXED;
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(XDS_KIND_TYPE20);
        for (int i = 0; i < 4; ++i)
            w.U8(params[i]);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return def->id;
}

uint16_t xdsDefArrayType(CxdsStream* stream, const char* name, uint16_t entryType, uint32_t fixedCount,
                         uint8_t form)
{
    if (stream->hasDefinition)
        return 0;
    if (form == 0) {
        xdsError("Missing length size in array definition");
        return 0;
    }
    uint32_t size = 0;
    uint8_t width = 0, flags = 0;
    if (!ResolveType(stream, entryType, &size, &width, &flags)) {
        xdsError("Invalid base type in array definition");
        return 0;
    }
    // Entries need one known size, so prefixed types such as counted arrays are refused.
    if (!(flags & XDS_FLAG_FIXED)) {
        xdsError("Attempted to use unsupported feature: variable size array elements");
        return 0;
    }
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = XDS_KIND_ARRAY;
    def->form = form;
    def->entryType = entryType;
    if (form >= 0x80) {
        def->fixedCount = fixedCount;
        // Size of the whole array: 6 entries of 4 bytes give 24.
        def->size = static_cast<uint32_t>(uint64_t(size) * fixedCount);
        def->flags = XDS_FLAG_FIXED;
    } else {
        // Here size is that of a single entry, since the definition holds no count. Form is the
        // width of the prefix, so form 2 means a two-byte prefix.
        def->size = size;
        def->flags = XDS_FLAG_PREFIXED | XDS_FLAG_COUNTED;
        def->width = form;
    }
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(XDS_KIND_ARRAY);
        w.U8(form);
        w.U16(entryType);
        if (form >= 0x80)
            w.Value(fixedCount, 256u - form);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return def->id;
}

// Starts an empty structure that xdsDefStructField extends and xdsDefStructEnd completes. The
// record is written at the end, but the id is taken now. Define nothing else in between: with the
// structure at 50, a type 51 would be written first and the parser would refuse it as out of
// order.
uint16_t xdsDefStructType(CxdsStream* stream, const char* name)
{
    if (stream->hasDefinition)
        return 0;
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = XDS_KIND_STRUCT;
    def->flags = XDS_FLAG_FIXED;
    return def->id;
}

bool xdsDefStructField(CxdsStream* stream, uint16_t typeId, const char* name, uint16_t fieldType, uint16_t count)
{
    if (stream->hasDefinition)
        return false;
    CxdsDef* def = FindMutable(stream, typeId);
    if (!def || def->kind != XDS_DEF_TYPE || def->base != XDS_KIND_STRUCT || def->structComplete)
        return false;
    uint32_t e = 0;
    uint8_t width = 0, flags = 0;
    if (!ResolveType(stream, fieldType, &e, &width, &flags)) {
        xdsError("Invalid field type in structure definition");
        return false;
    }
    if (!(flags & XDS_FLAG_FIXED)) {
        xdsError("Invalid variable size field in structure definition");
        return false;
    }
    // A count of zero means a single item; it is stored and written back as 1.
    if (count == 0)
        count = 1;
    // Natural alignment of a 32-bit build, capped at 4; an empty type needs
    // none.
    uint32_t a = e < 4 ? e : 4;
    uint32_t s = def->size;
    // The zero test comes first because s % 0 is undefined. With size 5, a 4-byte field moves to 5
    // - 1 + 4 = 8; with size 8 it stays at 8.
    uint32_t offset = (a == 0 || s % a == 0) ? s : s - (s % a) + 4;
    // Computed in 64 bits so that a structure too large for the 32-bit size is noticed instead of
    // wrapping.
    uint64_t end = uint64_t(offset) + uint64_t(count) * e;
    if (end > UINT32_MAX) {
        xdsError("Invalid variable size field in structure definition");
        return false;
    }
    size_t n = std::strlen(name);
    char* copy = static_cast<char*>(xdsAlloc(static_cast<uint32_t>(n + 1), 1));
    if (!copy)
        return false;
    std::memcpy(copy, name, n + 1);
    // The structure is changed from here on, after the checks and the name copy have succeeded, so
    // a refused field has no effect on it.
    def->fields.push_back({copy, fieldType, count, offset});
    def->size = static_cast<uint32_t>(end);
    return true;
}

bool xdsDefStructEnd(CxdsStream* stream, uint16_t typeId)
{
    if (stream->hasDefinition)
        return false;
    CxdsDef* def = FindMutable(stream, typeId);
    if (!def || def->kind != XDS_DEF_TYPE || def->base != XDS_KIND_STRUCT || def->structComplete)
        return false;
    // Pads the total to a multiple of 4: 5 becomes 8, and 8 stays 8. The sum is taken in 64 bits
    // so adding 3 can't wrap.
    def->size = static_cast<uint32_t>((uint64_t(def->size) + 3) & ~uint64_t(3));
    // From now on further fields and a second end are refused.
    def->structComplete = true;
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(def->name);
        w.U16(def->id);
        w.U16(XDS_KIND_STRUCT);
        w.U16(static_cast<uint32_t>(def->fields.size()));
        // Offsets and the total size are not written; the parser gets them by running the fields
        // through xdsDefStructField again. A change to the layout rule would therefore move fields
        // in definitions already stored.
        for (const CxdsField& f : def->fields) {
            w.Name(f.name);
            w.U16(f.type);
            w.U16(f.count);
        }
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return true;
}

uint16_t xdsDefType25(CxdsStream* stream, const char* name, uint16_t parameter, uint8_t size)
{
    if (stream->hasDefinition)
        return 0;
    CxdsDef* def = NewDef(stream, XDS_DEF_TYPE, name);
    def->base = XDS_KIND_TYPE25;
    def->param16 = parameter;
    // The size is kept twice, as parameter and as type size. In the record it comes after the
    // 16-bit parameter, the order DefineType reads.
    def->params[0] = size;
    def->size = size;
    def->flags = XDS_FLAG_FIXED;
    if (Writing(stream)) {
        RecordWriter w;
        w.Name(name);
        w.U16(def->id);
        w.U16(XDS_KIND_TYPE25);
        w.U16(parameter);
        w.U8(size);
        w.Emit(stream, XDS_CODE_TYPE);
    }
    return def->id;
}

// The type may be a base type or any definition other than a record, and its size, width and flags
// are copied into the element. Returns 0 when refused.
uint16_t xdsDefElement(CxdsStream* stream, const char* name, uint16_t typeId, uint16_t recordId)
{
    return DefineElementOrAttribute(stream, XDS_DEF_ELEMENT, name, typeId, recordId);
}

// Stricter than an element: a type defined in the stream is refused unless its id is one of the
// listed numbers.
uint16_t xdsDefAttribute(CxdsStream* stream, const char* name, uint16_t typeId, uint16_t recordId)
{
    return DefineElementOrAttribute(stream, XDS_DEF_ATTRIBUTE, name, typeId, recordId);
}
