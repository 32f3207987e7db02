// XDS data streams: the container format of every data table, its stream
// definitions (DSD) and the reader that delivers a stream's elements.
//
// Every length and count a stream carries is checked against the bytes that
// are really there before anything is allocated or copied: a damaged or
// hostile table file ends in the error hook and a failed read, never in a
// read outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------
// Fixed ids
// ---------------------------------------------------------------------------
enum : uint16_t {
    XDS_CODE_END = 0,
    XDS_CODE_NAME = 2,
    XDS_CODE_RECORD = 3,
    XDS_CODE_TYPE = 4,
    XDS_CODE_ELEMENT = 5,
    XDS_CODE_ATTRIBUTE = 6,
    XDS_CODE_SIGNATURE = 7,
    XDS_CODE_COMMENT = 8,
    XDS_CODE_ANONYMOUS = 15,
    XDS_CODE_MARKER0 = 240,
    XDS_CODE_MARKER1 = 241,
    XDS_FIRST_DEFINED_ID = 256,
};

// Type kinds (the base of a type definition).
enum : uint16_t {
    XDS_KIND_INTEGER = 16,
    XDS_KIND_ENUMERATED = 17,
    XDS_KIND_TEXT = 18,
    XDS_KIND_FLOAT = 19,
    XDS_KIND_TYPE20 = 20,
    XDS_KIND_ARRAY = 22,
    XDS_KIND_STRUCT = 23,
    XDS_KIND_TYPE25 = 25,
};

// Base types 32 to 41.
enum : uint16_t {
    XDS_TYPE_CHAR = 32,
    XDS_TYPE_U8 = 33,
    XDS_TYPE_I16 = 34,
    XDS_TYPE_U16 = 35,
    XDS_TYPE_I32 = 36,
    XDS_TYPE_U32 = 37,
    XDS_TYPE_TEXT8 = 38,
    XDS_TYPE_TEXT16 = 39,
    XDS_TYPE_F32 = 40,
    XDS_TYPE_F64 = 41,
};

// Definition kinds.
enum : uint16_t {
    XDS_DEF_RECORD = 3,
    XDS_DEF_TYPE = 4,
    XDS_DEF_ELEMENT = 5,
    XDS_DEF_ATTRIBUTE = 6,
};

// Definition flags.
enum : uint8_t {
    XDS_FLAG_FIXED = 1,
    XDS_FLAG_PREFIXED = 2,
    XDS_FLAG_COUNTED = 4,
};

constexpr char XDS_MAGIC[] = "XDS!0300";
constexpr uint32_t XDS_CONFIG = 66668;

class CxdsArena;

struct CxdsField {
    const char* name;
    uint16_t type;
    uint16_t count;
    uint32_t offset;
};

struct CxdsEnumValue {
    const char* name;
    int64_t value;
};

// One definition of a stream.
struct CxdsDef {
    uint16_t kind = 0;
    uint16_t id = 0;
    const char* name = "";
    uint32_t size = 0;
    uint8_t width = 0;
    uint8_t flags = 0;
    uint16_t base = 0;

    bool isSigned = false;                  // integer, enumerated
    std::vector<CxdsEnumValue> enumerators; // enumerated
    std::vector<CxdsField> fields;          // structure
    uint8_t form = 0;                       // array, text
    uint16_t entryType = 0;                 // array
    uint32_t fixedCount = 0;                // array
    uint16_t encoding = 0;                  // text
    uint32_t fixedLength = 0;               // text
    uint8_t params[4] = {};                 // floating, kind 20, kind 25 (size)
    uint16_t param16 = 0;                   // kind 25
    uint16_t recordId = 0;                  // element, attribute
    bool structComplete = false;
};

// The stream's byte buffer: reads from a file (or from memory, for a
// definition) and, for a stream in mode 'w', collects what is written.
struct CxdsBuffer {
    uint8_t* m_pStart = nullptr;
    uint8_t* m_pPos = nullptr;
    uint32_t m_nAvail = 0;
    uint32_t m_nCapacity = 0;
    FILE* m_pFile = nullptr;
    bool m_bMemory = false;
    // What the file still holds beyond the buffer; a request for more can
    // never be met, so it fails before any storage is taken for it.
    uint64_t m_nFileLeft = UINT64_MAX;

    bool ExpandToFit(uint32_t n);
    // Makes n bytes available from the position onward.
    bool Fill(uint64_t n);
    void Skip(uint32_t n);
    // Whether the buffer and the rest of a regular file hold n more bytes.
    bool CanSupply(uint64_t n) const;
    // Copies the next n bytes into dst: what the buffer holds, the rest read
    // from the file straight into dst, so that a large element is neither
    // grown into the buffer nor copied twice. Call after CanSupply.
    bool ReadInto(uint8_t* dst, uint64_t n);

    // Reads; a value that is not there in full reads as all ones (-1).
    uint32_t ReadU8();
    uint32_t ReadU16();
    uint32_t ReadU32();
    uint32_t ReadWidth(uint32_t width);
    uint32_t PeekU16();

    // Write side.
    bool Write(const void* data, uint32_t n);
    uint32_t WrittenBytes() const { return static_cast<uint32_t>(m_pPos - m_pStart); }
};

// The record handler's signature: (context, id, data or null, size).
typedef void (*xdsRecordHandlerFn)(void* context, uint16_t id, const void* data, uint32_t size);

// Sees a binary element's data as it is read, before it is delivered: bytes
// [from, to) of the element that starts at `data` have just arrived (earlier
// bytes arrived in earlier calls). May change the bytes that have arrived.
typedef void (*xdsElementFilterFn)(uint16_t id, uint8_t* data, uint32_t from, uint32_t to);

struct CxdsXmlTree;

// One open stream.
struct CxdsStream {
    std::string name;
    std::vector<CxdsDef*> defsById; // indexed by id
    std::unordered_map<std::string_view, CxdsDef*> defsByName;
    std::deque<CxdsDef> defStore;
    uint16_t nextId = XDS_FIRST_DEFINED_ID;
    bool ended = false;
    CxdsBuffer buffer;
    bool reading = false;
    bool binary = true;
    bool hasDefinition = false; // opened with a definition: in-stream definitions have no effect
    bool namedByDefinition = false; // the definition carried a name record
    // The parsed definition this stream reads against when it shares one
    // (xdsOpenShared); its own definitions otherwise.
    const CxdsStream* definitionSource = nullptr;
    uint32_t definitionLength = 0;
    uint32_t definitionCrc = 0;
    std::vector<std::string> xmlRootNames;
    CxdsXmlTree* xmlTree = nullptr; // the element tree of the XML record being read
    xdsRecordHandlerFn handler = nullptr;
    void* handlerContext = nullptr;
    xdsElementFilterFn elementFilter = nullptr;
};

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------
typedef int (*xdsErrorHookFn)(const char* message);

// Installs the error hook (null: an error ends the process, as it always did
// for the stream tools). Returns the previous hook.
xdsErrorHookFn xdsSetErrorHook(xdsErrorHookFn hook);
xdsErrorHookFn xdsGetErrorHook();
// Writes "message" or "message (detail)" to standard error, then calls the
// hook and returns its result, or ends the process when no hook is set.
int xdsError(const char* message, const char* detail = nullptr);

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------
// Opens a stream on an open file. 'definition' (with its length) is the DSD
// the stream is read against, or null. Returns null on a bad header or a
// failing definition.
CxdsStream* xdsOpen(FILE* file, const char* name, const uint8_t* definition, size_t definitionLength,
                    char mode);
bool xdsReadRecord(CxdsStream* stream);
void xdsClose(CxdsStream* stream);
// A definition parsed once for many streams: a stream without a file that
// holds the definitions, their length and CRC-32. Null when the definition
// fails. Closed with xdsClose, after every stream that shares it.
CxdsStream* xdsParseDefinition(const uint8_t* definition, size_t definitionLength);
// xdsOpen against a definition parsed by xdsParseDefinition: the same stream,
// without parsing the definition again.
CxdsStream* xdsOpenShared(FILE* file, const char* name, const CxdsStream* definition, char mode);
// Replaces the stream's record handler (by default OnLocalDataStreamRecord).
void xdsSetRecordHandler(CxdsStream* stream, xdsRecordHandlerFn handler, void* context);
// Installs the filter that sees the binary elements as they are read (none by
// default). Large elements are read in pieces, each handed to the filter
// while it is still in the processor's cache.
void xdsSetElementFilter(CxdsStream* stream, xdsElementFilterFn filter);

uint32_t xdsCrc32(const void* data, size_t length);

// Stream memory: 'temporary' nonzero takes it from the temporary arena
// (emptied after every table file), 0 from the permanent one.
void* xdsAlloc(uint32_t n, int temporary);

// Entity decoding into the temporary arena; the copy is zero-terminated.
const char* xdsDecode(const char* text, size_t length, size_t* decodedLength = nullptr);
std::string xdsDecodeString(std::string_view text);

// ---------------------------------------------------------------------------
// Definitions
// ---------------------------------------------------------------------------
bool xdsParseDsd(CxdsStream* stream, CxdsBuffer* reader);
bool xdsDefineRecord(CxdsStream* stream, uint16_t code, CxdsBuffer* reader);

const CxdsDef* xdsFindDefById(const CxdsStream* stream, uint16_t id);
const CxdsDef* xdsFindDefByName(const CxdsStream* stream, std::string_view name);

// The definition operations. Each returns the new definition's id, or 0
// when the stream already has its definition from xdsOpen (or on an error).
uint16_t xdsDefRecord(CxdsStream* stream, const char* name, uint8_t lengthWidth);
uint16_t xdsDefIntegerType(CxdsStream* stream, const char* name, char sign, uint8_t size);
uint16_t xdsDefEnumeratedType(CxdsStream* stream, const char* name, char sign, uint8_t size);
bool xdsDefEnumValue(CxdsStream* stream, uint16_t typeId, const char* name, int64_t value);
uint16_t xdsDefStringType(CxdsStream* stream, const char* name, uint16_t encoding, uint32_t fixedLength,
                          uint8_t form);
uint16_t xdsDefFloatType(CxdsStream* stream, const char* name, uint8_t size, uint8_t parameter);
uint16_t xdsDefType20(CxdsStream* stream, const char* name, const uint8_t params[4]);
uint16_t xdsDefArrayType(CxdsStream* stream, const char* name, uint16_t entryType, uint32_t fixedCount,
                         uint8_t form);
uint16_t xdsDefStructType(CxdsStream* stream, const char* name);
bool xdsDefStructField(CxdsStream* stream, uint16_t typeId, const char* name, uint16_t fieldType,
                       uint16_t count);
bool xdsDefStructEnd(CxdsStream* stream, uint16_t typeId);
uint16_t xdsDefType25(CxdsStream* stream, const char* name, uint16_t parameter, uint8_t size);
uint16_t xdsDefElement(CxdsStream* stream, const char* name, uint16_t typeId, uint16_t recordId);
uint16_t xdsDefAttribute(CxdsStream* stream, const char* name, uint16_t typeId, uint16_t recordId);

// Internal to the stream layer.
bool xdsReadXmlProlog(CxdsStream* stream);
bool xdsReadXmlRecord(CxdsStream* stream);
void xdsFreeXml(CxdsStream* stream);
void xdsDeliver(CxdsStream* stream, uint16_t id, const void* data, uint32_t size);
