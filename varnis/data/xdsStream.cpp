// XDS stream: header, buffer, binary record reading, errors and the CRC.
#include "xds.h"

#include "LocalDataLoader.h"
#include "kyvwin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Reads and writes streams of tagged records, and reports what it reads through callbacks. Opening
// a stream creates its buffer, optionally parses or borrows a definition, then checks or writes
// the header; reading also settles there whether the binary or the XML form follows. After that
// the caller repeats xdsReadRecord until it returns false and ends with xdsClose, which for a
// writer also puts the collected bytes into the file. Record ids and element data go out through
// xdsDeliver in stream order, a record's id before its contents. One error hook, shared by all
// streams, decides whether an error ends the process.
xdsErrorHookFn g_xdsErrorHook = nullptr;

// Nested records deeper than this are refused: no table needs more than one
// level, and each level costs the reader a stack frame.
constexpr int XDS_MAX_NESTING = 64;

// The CRC-32 tables, eight bytes at a time: table 0 is the classic
// byte-at-a-time table, table k the effect of a byte followed by k zero bytes.
// Every table file's open checksums the 43791-byte definition, so the eight
// independent lookups per step pay off.
struct CrcTables {
    uint32_t t[8][256];
};

// Tables 1 to 7 are built from table 0, so that one has to be complete first. For example, i = 128
// shifts right seven times to 1, and the eighth step turns that into 0xEDB88320, the value of
// t[0][128].
constexpr CrcTables kCrc = [] {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables.t[0][i] = c;
    }
    // Table k extends table k - 1 by one more zero byte, so k must rise from 1.
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            tables.t[k][i] = tables.t[0][tables.t[k - 1][i] & 0xFF] ^ (tables.t[k - 1][i] >> 8);
    return tables;
}();

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What a regular file still holds from its current position; unlimited for
// anything else.
uint64_t FileBytesLeft(FILE* file)
{
    // With no file there is nothing to read, so the answer is 0 and not "unlimited"; Fill then
    // refuses any request beyond what is buffered.
    if (!file)
        return 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0)
        return UINT64_MAX;
    // ftell returns a long, which has 32 bits on Windows. A position it cannot express comes back
    // negative and is treated as an unknown size, not as a wrong limit.
    long pos = std::ftell(file);
    if (pos < 0 || static_cast<uint64_t>(pos) > static_cast<uint64_t>(size.QuadPart))
        return UINT64_MAX;
    return static_cast<uint64_t>(size.QuadPart) - static_cast<uint64_t>(pos);
}

// Adds the two-byte end code and writes the whole collected output with one fwrite; until then a
// writer's bytes exist only in the buffer. The ended flag makes a second call do nothing, and
// OpenHeader sets it beforehand to suppress the output of a failed open.
void EndStream(CxdsStream* stream)
{
    if (stream->reading || stream->ended)
        return;
    // Nothing of this system opens records on the write side, so only the
    // end code is left to add.
    uint8_t end[2] = {0, 0};
    stream->buffer.Write(end, 2);
    if (stream->buffer.m_pFile && stream->buffer.WrittenBytes() > 0)
        ::fwrite(stream->buffer.m_pStart, 1, stream->buffer.WrittenBytes(), stream->buffer.m_pFile);
    stream->ended = true;
}

bool ReadNodes(CxdsStream* stream, uint64_t length, int depth);

} // namespace

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------
xdsErrorHookFn xdsSetErrorHook(xdsErrorHookFn hook)
{
    // The previous hook is returned so that a caller can install its own for a while and put the
    // old one back.
    xdsErrorHookFn previous = g_xdsErrorHook;
    g_xdsErrorHook = hook;
    return previous;
}

xdsErrorHookFn xdsGetErrorHook()
{
    return g_xdsErrorHook;
}

// Prints the message, then lets the hook choose the return value. Without a hook the process exits
// here, so code after a call to xdsError runs only when a hook is installed and returns. Callers
// therefore still need their own failure path. The hook gets the message but not the detail.
int xdsError(const char* message, const char* detail)
{
    if (detail)
        std::fprintf(stderr, "%s (%s)\n", message, detail);
    else
        std::fprintf(stderr, "%s\n", message);
    if (g_xdsErrorHook)
        return g_xdsErrorHook(message);
    std::exit(1);
}

// The standard CRC-32: starts from all ones and inverts the result, so empty input gives 0. The
// nine bytes "123456789" take one eight-byte step and one single-byte step and give 0xCBF43926.
uint32_t xdsCrc32(const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const auto& t = kCrc.t;
    uint32_t crc = 0xFFFFFFFFu;
    for (; length >= 8; length -= 8, p += 8) {
        // The words are put together byte by byte, so the result depends neither on the alignment
        // of the data nor on the machine's byte order. Only the first four bytes are mixed with
        // the running value, which is 32 bits wide.
        const uint32_t low = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        const uint32_t high = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        // A byte's table number is the count of bytes that follow it in this step: p[0] has seven
        // after it and uses t[7], p[7] has none and uses t[0].
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; length > 0; --length, ++p)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// ---------------------------------------------------------------------------
// Entity decoding
// ---------------------------------------------------------------------------
namespace {

struct Entity {
    const char* text;
    size_t length;
    char value;
};
constexpr Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

template <class Out>
void DecodeInto(const char* text, size_t length, Out&& put)
{
    // One pass from left to right, and what was put out is not looked at again: "&amp;lt;" becomes
    // "&lt;" and not "<". An ampersand that starts none of the known entities is copied as it
    // stands. The output is never longer than the input, which xdsDecode relies on for the size of
    // its block.
    size_t i = 0;
    while (i < length) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const Entity& e : kEntities) {
                // The length test comes first so that memcmp does not run past the end of a text
                // that is not terminated, such as one cut off after "&am".
                if (length - i >= e.length && std::memcmp(text + i, e.text, e.length) == 0) {
                    put(e.value);
                    i += e.length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            put(text[i++]);
    }
}

} // namespace

const char* xdsDecode(const char* text, size_t length, size_t* decodedLength)
{
    // One byte more than the text, for the terminator that is needed even when nothing was
    // shortened.
    char* out = static_cast<char*>(xdsAlloc(static_cast<uint32_t>(length + 1), 1));
    if (!out)
        return "";
    size_t n = 0;
    DecodeInto(text, length, [&](char c) { out[n++] = c; });
    out[n] = 0;
    if (decodedLength)
        *decodedLength = n;
    return out;
}

std::string xdsDecodeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    DecodeInto(text.data(), text.size(), [&](char c) { out.push_back(c); });
    return out;
}

// ---------------------------------------------------------------------------
// CxdsBuffer
// ---------------------------------------------------------------------------
namespace {
// The first storage step for a file whose size is unknown (a pipe, a stream
// in memory).
constexpr uint64_t kUnknownSizeStep = 64 * 1024;
} // namespace

// Grows the storage by doubling and keeps the read or write position. From 256, a request for 1000
// bytes goes over 512 to 1024. A request above 2^31 would double to 2^32, which no longer fits the
// 32-bit capacity, and is refused like a failed allocation.
bool CxdsBuffer::ExpandToFit(uint32_t n)
{
    if (m_nCapacity >= n)
        return true;
    uint64_t capacity = m_nCapacity ? m_nCapacity : 256;
    while (capacity < n)
        capacity *= 2;
    uint8_t* storage = capacity <= UINT32_MAX ? static_cast<uint8_t*>(xdsAlloc(static_cast<uint32_t>(capacity), 1))
                                              : nullptr;
    if (!storage) {
        xdsError("Alloc failed in CxdsBuffer::ExpandToFit");
        return false;
    }
    if (m_pStart && m_nCapacity)
        std::memcpy(storage, m_pStart, m_nCapacity);
    // The position is carried over as an offset, and this has to happen while m_pStart still names
    // the old storage.
    m_pPos = storage + (m_pPos - m_pStart);
    m_pStart = storage;
    m_nCapacity = static_cast<uint32_t>(capacity);
    return true;
}

// Makes at least n unread bytes available in one piece at m_pPos. It may move the unread bytes to
// the front or into new storage, so pointers taken from m_pPos earlier are no longer valid
// afterwards. When it fails, bytes that did arrive stay buffered and can still be read.
bool CxdsBuffer::Fill(uint64_t n)
{
    if (m_nAvail >= n)
        return true;
    if (m_bMemory || !m_pFile)
        return false;
    // A request the file cannot meet fails before storage is taken for it.
    if (n - m_nAvail > m_nFileLeft || n > UINT32_MAX)
        return false;
    if (m_nAvail && m_pPos != m_pStart)
        std::memmove(m_pStart, m_pPos, m_nAvail);
    m_pPos = m_pStart;
    while (m_nAvail < n) {
        // A file of unknown size gets storage as its bytes arrive, at most
        // twice what it delivered so far: a stated length alone takes none.
        uint64_t want = n;
        // For 200000 bytes from a pipe with nothing buffered, the steps are 65536, 131072 if the
        // first step came in full, and then 200000. Each step is larger than m_nAvail, so there is
        // room for fread, and a result of 0 means end of file or an error.
        if (m_nFileLeft == UINT64_MAX)
            want = std::min<uint64_t>(n, std::max<uint64_t>(2ull * m_nAvail, kUnknownSizeStep));
        if (!ExpandToFit(static_cast<uint32_t>(want)))
            return false;
        // Asks for all the free room and not just what is missing, so that small reads afterwards
        // are served from the buffer.
        size_t got = ::fread(m_pStart + m_nAvail, 1, m_nCapacity - m_nAvail, m_pFile);
        if (got == 0)
            break;
        m_nAvail += static_cast<uint32_t>(got);
        if (m_nFileLeft != UINT64_MAX)
            m_nFileLeft = got < m_nFileLeft ? m_nFileLeft - got : 0;
    }
    return m_nAvail >= n;
}

// Answers from the known file size without reading anything. For a file of unknown size it says no
// to whatever is not buffered yet, and the caller has to find out with Fill.
bool CxdsBuffer::CanSupply(uint64_t n) const
{
    if (m_nAvail >= n)
        return true;
    return !m_bMemory && m_pFile && m_nFileLeft != UINT64_MAX && n - m_nAvail <= m_nFileLeft;
}

// Takes the buffered bytes first, then reads the rest straight from the file into dst, so large
// data does not pass through the buffer. On failure the bytes that were found are already
// consumed.
bool CxdsBuffer::ReadInto(uint8_t* dst, uint64_t n)
{
    uint32_t take = n < m_nAvail ? static_cast<uint32_t>(n) : m_nAvail;
    if (take)
        std::memcpy(dst, m_pPos, take);
    Skip(take);
    uint64_t rest = n - take;
    if (rest == 0)
        return true;
    if (m_bMemory || !m_pFile)
        return false;
    size_t got = ::fread(dst + take, 1, rest, m_pFile);
    if (m_nFileLeft != UINT64_MAX)
        m_nFileLeft = got < m_nFileLeft ? m_nFileLeft - got : 0;
    return got == rest;
}

// Moves over buffered bytes only and stops at their end; it reads nothing from the file, so a
// caller has to Fill first what it wants to skip.
void CxdsBuffer::Skip(uint32_t n)
{
    if (n > m_nAvail)
        n = m_nAvail;
    m_pPos += n;
    m_nAvail -= n;
}

uint32_t CxdsBuffer::ReadU8()
{
    // The failure value lies outside the range of a byte, so a caller can tell it from data. The
    // same holds for the 16-bit reads.
    if (!Fill(1))
        return 0xFFFFFFFFu;
    uint32_t v = m_pPos[0];
    Skip(1);
    return v;
}

uint32_t CxdsBuffer::ReadU16()
{
    if (!Fill(2))
        return 0xFFFFFFFFu;
    uint32_t v = m_pPos[0] | (m_pPos[1] << 8);
    Skip(2);
    return v;
}

uint32_t CxdsBuffer::PeekU16()
{
    if (!Fill(2))
        return 0xFFFFFFFFu;
    return m_pPos[0] | (m_pPos[1] << 8);
}

uint32_t CxdsBuffer::ReadU32()
{
    // Here the failure value is also a possible number, which is why xdsReadRecord does not take
    // it for a failed read when a length is four bytes wide.
    if (!Fill(4))
        return 0xFFFFFFFFu;
    // The top byte is cast before the shift because it would otherwise be shifted as a signed int,
    // and a value of 0x80 or more would reach the sign bit.
    uint32_t v = m_pPos[0] | (m_pPos[1] << 8) | (m_pPos[2] << 16) | (static_cast<uint32_t>(m_pPos[3]) << 24);
    Skip(4);
    return v;
}

uint32_t CxdsBuffer::ReadWidth(uint32_t width)
{
    switch (width) {
    case 1:
        return ReadU8();
    case 2:
        return ReadU16();
    case 4:
        return ReadU32();
    default:
        return 0xFFFFFFFFu;
    }
}

bool CxdsBuffer::Write(const void* data, uint32_t n)
{
    // The sum is formed in 64 bits so that it cannot wrap before it is compared with the limit.
    uint64_t used = WrittenBytes();
    if (used + n > UINT32_MAX || !ExpandToFit(static_cast<uint32_t>(used + n)))
        return false;
    std::memcpy(m_pPos, data, n);
    m_pPos += n;
    return true;
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------
void xdsDeliver(CxdsStream* stream, uint16_t id, const void* data, uint32_t size)
{
    // Without a handler the data is dropped silently and reading goes on.
    if (stream->handler)
        stream->handler(stream->handlerContext, id, data, size);
}

void xdsSetRecordHandler(CxdsStream* stream, xdsRecordHandlerFn handler, void* context)
{
    if (!stream)
        return;
    stream->handler = handler;
    stream->handlerContext = context;
}

void xdsSetElementFilter(CxdsStream* stream, xdsElementFilterFn filter)
{
    if (stream)
        stream->elementFilter = filter;
}

namespace {

CxdsStream* NewStream(FILE* file, const char* name)
{
    CxdsStream* stream = new CxdsStream;
    // The handler in force until xdsSetRecordHandler replaces it. It already matters while
    // opening: comments in an XML prolog are delivered before the caller has the stream in hand.
    stream->handler = [](void*, uint16_t id, const void* data, uint32_t size) {
        OnLocalDataStreamRecord(id, data, size);
    };
    stream->buffer.m_pFile = file;
    stream->name = name ? xdsDecodeString(name) : std::string();
    if (!stream->buffer.ExpandToFit(256)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

// Parses a definition held in memory and records its length and checksum for the later signature
// check.
bool ParseDefinition(CxdsStream* stream, const uint8_t* definition, size_t definitionLength)
{
    CxdsBuffer reader;
    reader.m_bMemory = true;
    // The cast is for the buffer's type only: with m_bMemory set, Fill returns before it would
    // move or read bytes.
    reader.m_pStart = reader.m_pPos = const_cast<uint8_t*>(definition);
    reader.m_nAvail = static_cast<uint32_t>(definitionLength);
    reader.m_nCapacity = reader.m_nAvail;
    // Set before parsing, because xdsClose after a failed parse would otherwise treat the stream
    // as a writer and add an end code.
    stream->reading = true;
    if (!xdsParseDsd(stream, &reader))
        return false;
    stream->hasDefinition = true;
    // Only the bytes the parser consumed count, so anything behind the definition affects neither
    // the length nor the checksum.
    stream->definitionLength = static_cast<uint32_t>(reader.m_pPos - reader.m_pStart);
    stream->definitionCrc = xdsCrc32(definition, stream->definitionLength);
    return true;
}

// The header: read and checked in mode 'r', written in mode 'w'. Null (the
// stream gone) when it is wrong.
CxdsStream* OpenHeader(CxdsStream* stream, char mode, FILE* file)
{
    stream->reading = mode == 'r';
    CxdsBuffer& buf = stream->buffer;
    bool headerOk = true;
    if (stream->reading) {
        buf.m_nFileLeft = FileBytesLeft(file);
        // The bytes are skipped only after they matched, so the XML test below starts at the same
        // first byte. A file with fewer than eight bytes also ends up there.
        if (buf.Fill(8) && std::memcmp(buf.m_pPos, XDS_MAGIC, 8) == 0) {
            buf.Skip(8);
            stream->binary = true;
            headerOk = buf.ReadU32() == XDS_CONFIG;
        } else {
            while (buf.Fill(1) && IsSpace(buf.m_pPos[0]))
                buf.Skip(1);
            if (buf.Fill(5) && std::memcmp(buf.m_pPos, "<?xml", 5) == 0) {
                stream->binary = false;
                headerOk = xdsReadXmlProlog(stream);
            } else {
                headerOk = false;
            }
        }
    } else {
        uint8_t header[12];
        std::memcpy(header, XDS_MAGIC, 8);
        // Lowest byte first, the order in which ReadU32 puts it together again.
        header[8] = XDS_CONFIG & 0xFF;
        header[9] = (XDS_CONFIG >> 8) & 0xFF;
        header[10] = (XDS_CONFIG >> 16) & 0xFF;
        header[11] = (XDS_CONFIG >> 24) & 0xFF;
        headerOk = buf.Write(header, 12);
        // The name goes out as code, 16-bit length, one count byte and the characters. For "abc"
        // the length is 4 and the count 3. Names of 256 characters or more do not fit the count
        // byte and are left out.
        if (headerOk && !stream->name.empty() && stream->name.size() < 256) {
            uint8_t len = static_cast<uint8_t>(stream->name.size());
            // len + 1 is computed as an int, so a name of 255 characters gives 256, stored as the
            // bytes 0 and 1.
            uint8_t rec[5] = {XDS_CODE_NAME, 0, static_cast<uint8_t>((len + 1) & 0xFF),
                              static_cast<uint8_t>((len + 1) >> 8), len};
            headerOk = buf.Write(rec, 5) && buf.Write(stream->name.data(), len);
        }
    }

    if (!headerOk) {
        // Nothing was opened for the caller: whatever a failed writer
        // collected is dropped, not written.
        stream->ended = true;
        xdsClose(stream);
        return nullptr;
    }
    return stream;
}

char CheckedMode(char mode)
{
    if (mode != 'r' && mode != 'w') {
        // If the hook returns, the stream is opened for writing.
        xdsError("Invalid read/write mode");
        mode = 'w';
    }
    return mode;
}

} // namespace

CxdsStream* xdsOpen(FILE* file, const char* name, const uint8_t* definition, size_t definitionLength,
                    char mode)
{
    mode = CheckedMode(mode);
    CxdsStream* stream = NewStream(file, name);
    if (!stream)
        return nullptr;
    // The definition may be null. Then hasDefinition stays false, and xdsReadRecord takes the
    // definition records from the stream itself.
    if (definition && !ParseDefinition(stream, definition, definitionLength)) {
        xdsClose(stream);
        return nullptr;
    }
    return OpenHeader(stream, mode, file);
}

CxdsStream* xdsParseDefinition(const uint8_t* definition, size_t definitionLength)
{
    if (!definition)
        return nullptr;
    CxdsStream* stream = NewStream(nullptr, nullptr);
    if (stream && !ParseDefinition(stream, definition, definitionLength)) {
        xdsClose(stream);
        return nullptr;
    }
    return stream;
}

CxdsStream* xdsOpenShared(FILE* file, const char* name, const CxdsStream* definition, char mode)
{
    mode = CheckedMode(mode);
    if (!definition)
        return nullptr;
    CxdsStream* stream = NewStream(file, name);
    if (!stream)
        return nullptr;
    // Only a pointer is kept, so the definition stream has to stay open as long as this one may
    // use it. Length and checksum are copied for the signature check.
    stream->definitionSource = definition;
    stream->hasDefinition = true;
    stream->definitionLength = definition->definitionLength;
    stream->definitionCrc = definition->definitionCrc;
    // Has to come before OpenHeader, which writes the name into the header of a new file.
    if (definition->namedByDefinition)
        stream->name = definition->name;
    return OpenHeader(stream, mode, file);
}

void xdsClose(CxdsStream* stream)
{
    if (!stream)
        return;
    // Must come first: the output still lies in the buffer that is deleted with the stream.
    EndStream(stream);
    xdsFreeXml(stream);
    delete stream;
}

namespace {

// An element's data into its block, through the filter when there is one:
// then a piece at a time, each handed to the filter right after it arrived,
// while it is still in the processor's cache.
bool ReadElement(CxdsStream* stream, uint16_t id, uint8_t* block, uint32_t n)
{
    CxdsBuffer& buf = stream->buffer;
    if (!stream->elementFilter)
        return buf.ReadInto(block, n);
    constexpr uint32_t kPiece = 512 * 1024;
    // The filter gets the start of the block and the range that is new. For 1300000 bytes the
    // ranges are 0 to 524288, 524288 to 1048576 and 1048576 to 1300000.
    for (uint32_t done = 0; done < n;) {
        const uint32_t piece = n - done < kPiece ? n - done : kPiece;
        if (!buf.ReadInto(block + done, piece))
            return false;
        stream->elementFilter(id, block, done, done + piece);
        done += piece;
    }
    return true;
}

// Reads the contents of a record: nodes that together have to fill exactly length bytes. Nested
// records are read by recursion, with depth starting at 1 for the contents of a top-level record.
bool ReadNodes(CxdsStream* stream, uint64_t length, int depth)
{
    CxdsBuffer& buf = stream->buffer;
    // Signed, so that a node reaching past the end of its record makes it negative, which ends the
    // loop and fails the final test.
    int64_t remaining = static_cast<int64_t>(length);
    while (remaining > 0) {
        uint16_t id = static_cast<uint16_t>(buf.ReadU16());
        const CxdsDef* def = xdsFindDefById(stream, id);
        if (id == XDS_CODE_ANONYMOUS || (def && def->kind == XDS_DEF_RECORD)) {
            if (depth >= XDS_MAX_NESTING) {
                xdsError("Bad node type in input stream");
                return false;
            }
            xdsDeliver(stream, id, nullptr, 0);
            uint32_t width = id == XDS_CODE_ANONYMOUS ? 2 : def->width;
            uint32_t m = buf.ReadWidth(width);
            if (!ReadNodes(stream, m, depth + 1))
                return false;
            // The node's own id counts against the enclosing length too.
            remaining -= static_cast<int64_t>(m) + width + 2;
        } else if (def && (def->kind == XDS_DEF_ELEMENT || def->kind == XDS_DEF_ATTRIBUTE)) {
            uint64_t n = def->size;
            uint32_t width = 0;
            // Without a prefix the size comes from the definition. With one, the stream states it
            // in bytes, or as a number of entries for a counted element: 5 entries of 12 bytes
            // give 60. The 64-bit product is checked before it is narrowed.
            if (def->flags & XDS_FLAG_PREFIXED) {
                width = def->width;
                n = buf.ReadWidth(width);
                if (def->flags & XDS_FLAG_COUNTED)
                    n *= def->size;
            }
            // The data must be in the file in full before storage is taken for it.
            if (n > UINT32_MAX || (!buf.CanSupply(n) && !buf.Fill(n)))
                return false;
            uint8_t* block = static_cast<uint8_t*>(xdsAlloc(static_cast<uint32_t>(n), 0));
            // An element without data may have a null block; it is still delivered, with size 0.
            if (!block && n)
                return false;
            if (n && !ReadElement(stream, id, block, static_cast<uint32_t>(n)))
                return false;
            // From here on the block belongs to the receiving side; it is not freed here.
            xdsDeliver(stream, id, block, static_cast<uint32_t>(n));
            // Data, length prefix and the two bytes of the id: 10 bytes of data behind a four-byte
            // length take 16 from the enclosing record.
            remaining -= static_cast<int64_t>(n) + width + 2;
        } else {
            xdsError("Bad node type in input stream");
            return false;
        }
    }
    return remaining == 0;
}

} // namespace

// Reads on until one whole record with its contents has been delivered, and handles definitions,
// comments, signatures and markers on the way. False means the end as well as a failure; only at
// the end code is ended set and id 0 delivered.
bool xdsReadRecord(CxdsStream* stream)
{
    if (!stream || stream->ended || !stream->reading)
        return false;
    if (!stream->binary)
        return xdsReadXmlRecord(stream);

    CxdsBuffer& buf = stream->buffer;
    for (;;) {
        if (!buf.Fill(2))
            return false;
        uint16_t code = static_cast<uint16_t>(buf.ReadU16());
        switch (code) {
        case XDS_CODE_END:
            stream->ended = true;
            xdsDeliver(stream, 0, nullptr, 0);
            return false;
        case 1:
            xdsError("Unsupported record type in data stream definition");
            return false;
        case XDS_CODE_NAME:
        case XDS_CODE_RECORD:
        case XDS_CODE_TYPE:
        case XDS_CODE_ELEMENT:
        case XDS_CODE_ATTRIBUTE: {
            // The length is only peeked at, so its two bytes are still unread and count in the n +
            // 2 below.
            uint32_t n = buf.PeekU16();
            if (n == 0xFFFFFFFFu || !buf.Fill(uint64_t(n) + 2))
                return false;
            if (!stream->hasDefinition) {
                // The record is read through a view bounded by its own length.
                CxdsBuffer view;
                view.m_bMemory = true;
                // Taken after Fill, which may move the bytes. The view shares the buffer's
                // storage, so the buffer must not be filled again until the record is defined.
                view.m_pStart = view.m_pPos = buf.m_pPos;
                view.m_nAvail = view.m_nCapacity = n + 2;
                if (!xdsDefineRecord(stream, code, &view))
                    return false;
            }
            // Goes by the stated length, however much of the view was consumed. When a definition
            // is already there, this passes over the one in the stream.
            buf.Skip(n + 2);
            break;
        }
        case XDS_CODE_SIGNATURE:
            if (stream->hasDefinition) {
                // Two bytes that are passed over, the length, the checksum and four more bytes
                // that are passed over: 2 + 4 + 4 + 4.
                if (!buf.Fill(14))
                    return false;
                buf.Skip(2);
                uint32_t length = buf.ReadU32();
                uint32_t crc = buf.ReadU32();
                buf.Skip(4);
                if (length != stream->definitionLength || crc != stream->definitionCrc)
                    xdsError("Stream signature does not match DSD");
            }
            break;
        case XDS_CODE_COMMENT: {
            uint32_t n = buf.ReadU32();
            if (n == 0xFFFFFFFFu || !buf.Fill(n))
                return false;
            // Unlike element data, this points into the buffer and holds only during the call,
            // because a later Fill may overwrite it. A handler that needs the text longer has to
            // copy it.
            xdsDeliver(stream, XDS_CODE_COMMENT, buf.m_pPos, n);
            buf.Skip(n);
            break;
        }
        case XDS_CODE_ANONYMOUS: {
            uint32_t n = buf.ReadU16();
            if (n == 0xFFFFFFFFu)
                return false;
            xdsDeliver(stream, XDS_CODE_ANONYMOUS, nullptr, 0);
            return ReadNodes(stream, n, 1);
        }
        case XDS_CODE_MARKER0:
        case XDS_CODE_MARKER1:
            break;
        default: {
            const CxdsDef* def = xdsFindDefById(stream, code);
            if (!def) {
                xdsError("Bad record type in input stream");
                return false;
            }
            if (def->kind != XDS_DEF_RECORD) {
                xdsError("Invalid data in input stream (expected record ID)");
                return false;
            }
            uint32_t n = buf.ReadWidth(def->width);
            if (n == 0xFFFFFFFFu && def->width != 4)
                return false;
            xdsDeliver(stream, code, nullptr, 0);
            return ReadNodes(stream, n, 1);
        }
        }
    }
}
