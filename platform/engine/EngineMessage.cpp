// Engine messages as a true bit stream.
#include "EngineMessage.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "EngineStore.h"

namespace {

// Longest text a message may carry; a longer run without NUL is cut here so
// a damaged message cannot make a reader allocate without bound.
constexpr uint32_t kMaxMessageText = 65535;

// Keeps the low bits of a value and clears the rest. With bits = 3 the mask is (1 << 3) - 1 = 7. A
// count of 64 or more returns the value unmasked, because shifting a 64-bit number by 64 is
// undefined.
uint64_t LowBits(uint64_t value, uint32_t bits)
{
    return bits >= 64 ? value : (value & ((uint64_t(1) << bits) - 1));
}

// The engine's own reader behind a message, or null. The class is final, so
// its type alone decides; a compare of the type is much cheaper than a
// cast's search of the hierarchy, and every message sent goes through here.
const CEngineMessageReader* AsEngineReader(const IMessageReader* message)
{
    // Null is tested first, since typeid of a dereferenced null pointer throws.
    if (!message || typeid(*message) != typeid(CEngineMessageReader))
        return nullptr;
    return static_cast<const CEngineMessageReader*>(message);
}

} // namespace

// ---------------------------------------------------------------------------
// CBitBuffer
// ---------------------------------------------------------------------------

namespace {

// The storage's every byte, also past the end, wiped.
void WipeStorage(std::vector<uint8_t>& data)
{
    // Growing the size to the full capacity never reallocates, and it brings bytes left over from
    // earlier, longer contents into the range that is wiped.
    data.resize(data.capacity());
    if (!data.empty())
        explicit_bzero(data.data(), data.size());
}

} // namespace

// Ensures capacity without changing the size. Growth at least doubles the capacity (16 bytes asked
// to hold 17 become 32), so many small writes cause few copies. Every method that enlarges m_Data
// calls this first, so the vector never reallocates by itself and frees old storage unwiped.
void CBitBuffer::Reserve(size_t bytes)
{
    if (bytes <= m_Data.capacity())
        return;
    std::vector<uint8_t> grown;
    grown.reserve(std::max(bytes, m_Data.capacity() * 2));
    grown.assign(m_Data.begin(), m_Data.end());
    // After the swap the local vector owns the old storage, which is wiped before its destructor
    // frees it.
    m_Data.swap(grown);
    WipeStorage(grown);
}

// Appends bits low bit first: it fills the rest of the last partial byte, then writes whole bytes,
// then a final partial one. Writing the 3 bits of value 5 at size 6 puts the low 2 bits (01) at
// the top of byte 0 and the remaining 1 in bit 0 of byte 1.
void CBitBuffer::WriteBits64(uint64_t value, uint32_t bits)
{
    if (bits == 0)
        return;
    bits = std::min<uint32_t>(bits, 64);
    // Bits above the count must go, or they would land past the new end and be or-ed into the next
    // write.
    value = LowBits(value, bits);
    const uint32_t end = m_SizeBits + bits;
    // The bytes past the last bit are always clear, so the first one takes
    // its part with an or and those after it are written whole.
    Reserve((end + 7) / 8);
    m_Data.resize((end + 7) / 8, 0);
    // The pointer is taken only after the resize, which may have moved the storage, and before
    // m_SizeBits changes, because the old size says where writing starts.
    uint8_t* out = m_Data.data() + (m_SizeBits >> 3);
    const uint32_t offset = m_SizeBits & 7;
    m_SizeBits = end;
    if (offset != 0) {
        *out++ |= uint8_t(value << offset);
        const uint32_t took = 8 - offset;
        if (bits <= took)
            return;
        value >>= took;
        bits -= took;
    }
    for (; bits >= 8; bits -= 8, value >>= 8)
        *out++ = uint8_t(value);
    if (bits > 0)
        *out = uint8_t(value);
}

// Appends the first bits of a byte array, which must hold (bits + 7) / 8 bytes. At a byte boundary
// 20 bits become a copy of 2 bytes plus the low 4 bits of the third; at any other position each
// byte is split by WriteBits64.
void CBitBuffer::WriteBytesAsBits(const uint8_t* data, uint32_t bits)
{
    uint32_t index = 0;
    if ((m_SizeBits & 7) == 0 && bits >= 8) { // byte-aligned: whole bytes at once
        const uint32_t bytes = bits / 8;
        Reserve(size_t(m_SizeBits / 8) + bytes);
        m_Data.resize(m_SizeBits / 8 + bytes);
        std::memcpy(m_Data.data() + m_SizeBits / 8, data, bytes);
        m_SizeBits += bytes * 8;
        index = bytes;
        bits -= bytes * 8;
    }
    while (bits >= 8) {
        WriteBits64(data[index++], 8);
        bits -= 8;
    }
    if (bits > 0)
        WriteBits64(data[index], bits);
}

// Takes over a byte array as the new contents. The array is padded with zero bytes or cut to fit
// sizeBits, so 10 bits always leave 2 bytes, with only the low 2 bits of the second kept.
void CBitBuffer::Assign(std::vector<uint8_t> data, uint32_t sizeBits)
{
    // The move below gives up the old storage, so it has to be wiped while it is still owned here.
    WipeStorage(m_Data);
    m_Data = std::move(data);
    Reserve((sizeBits + 7) / 8);
    m_Data.resize((sizeBits + 7) / 8, 0);
    m_SizeBits = sizeBits;
    if (sizeBits & 7) // keep the bits past the end clear
        m_Data.back() &= uint8_t((1u << (sizeBits & 7)) - 1);
}

// Start and count are clamped to the source, so a range beyond its end copies less or nothing. The
// source must be another buffer, because this one is emptied before anything is read.
void CBitBuffer::CopyFrom(const CBitBuffer& from, uint32_t start, uint32_t count)
{
    Clear();
    start = std::min(start, from.m_SizeBits);
    count = std::min(count, from.m_SizeBits - start);
    // A start on a byte boundary allows a plain byte copy: start 16 and count 12 take bytes 2 and
    // 3, then mask the last to its low 4 bits. Otherwise the bits are shifted into place in steps
    // of up to 64.
    if ((start & 7) == 0) {
        const uint32_t bytes = (count + 7) / 8;
        Reserve(bytes);
        m_Data.assign(from.m_Data.begin() + start / 8, from.m_Data.begin() + start / 8 + bytes);
        m_SizeBits = count;
        if (count & 7) // keep the bits past the end clear
            m_Data.back() &= uint8_t((1u << (count & 7)) - 1);
        return;
    }
    for (uint32_t done = 0; done < count;) {
        const uint32_t take = std::min<uint32_t>(64, count - done);
        WriteBits64(from.ReadBits64(start + done, take), take);
        done += take;
    }
}

// Collects the value piece by piece, each piece ending at a byte boundary, at the requested count
// or at the end of the data. Reading 3 bits at position 6 takes 2 from byte 0 and 1 from byte 1,
// which becomes bit 2 of the result. Positions past the end add nothing, so those bits stay 0.
uint64_t CBitBuffer::ReadBits64(uint32_t position, uint32_t bits) const
{
    uint64_t value = 0;
    uint32_t done = 0;
    bits = std::min<uint32_t>(bits, 64);
    while (done < bits && position < m_SizeBits) {
        const uint32_t offset = position & 7;
        const uint32_t take = std::min({8 - offset, bits - done, m_SizeBits - position});
        const uint64_t part = (m_Data[position >> 3] >> offset) & ((1u << take) - 1);
        value |= part << done;
        done += take;
        position += take;
    }
    return value;
}

// ---------------------------------------------------------------------------
// CEngineMessageWriter
// ---------------------------------------------------------------------------

CEngineMessageWriter::CEngineMessageWriter(CMessageContext* context) : m_pContext(context)
{
    ++m_pContext->m_LiveMessages;
}

CEngineMessageWriter::~CEngineMessageWriter()
{
    --m_pContext->m_LiveMessages;
}

uint32_t CEngineMessageWriter::AddRef()
{
    return ++m_RefCount;
}

// At zero the writer goes back to the pool instead of being deleted. A new writer starts with no
// references, so Release on one that was never referenced also recycles it. The result comes from
// the local copy, as another thread may already be using the recycled object.
uint32_t CEngineMessageWriter::Release()
{
    const uint32_t left = m_RefCount == 0 ? 0 : --m_RefCount;
    if (left == 0)
        m_pContext->Recycle(this);
    return left;
}

void CEngineMessageWriter::WriteBits(uint32_t value, uint32_t bits)
{
    // Limited to 32 as in CEngineMessageReader::ReadBits, so an oversized count moves both sides
    // by the same distance.
    m_Buffer.WriteBits64(value, std::min<uint32_t>(bits, 32));
}

void CEngineMessageWriter::WriteBits64(uint64_t value, uint32_t bits)
{
    m_Buffer.WriteBits64(value, bits);
}

// Null data writes nothing at all, not even zero bits, so the size stays as it was.
void CEngineMessageWriter::WriteData(const void* data, uint32_t bits)
{
    if (!data)
        return;
    m_Buffer.WriteBytesAsBits(static_cast<const uint8_t*>(data), bits);
}

// Writes the characters and one zero byte, so "ab" takes 24 bits. Null writes only the zero byte
// and reads back like an empty string.
void CEngineMessageWriter::WriteString(const char* text)
{
    if (text) {
        const size_t length = std::min<size_t>(std::strlen(text), kMaxMessageText);
        m_Buffer.WriteBytesAsBits(reinterpret_cast<const uint8_t*>(text), uint32_t(length * 8));
    }
    m_Buffer.WriteBits64(0, 8);
}

void CEngineMessageWriter::WriteStringHandle(HSTRING text)
{
    WriteString(m_pContext->m_pStrings ? m_pContext->m_pStrings->GetData(text) : nullptr);
}

// The object travels as a 32-bit id, which ReadObject looks up again; without an object store the
// id is 0.
void CEngineMessageWriter::WriteObject(HOBJECT object)
{
    const uint32_t id = m_pContext->m_pObjects ? m_pContext->m_pObjects->GetId(object) : 0;
    m_Buffer.WriteBits64(id, 32);
}

// The reader gets its own copy of the bits, so later writes here do not change what it reads.
IMessageReader* CEngineMessageWriter::CreateReader()
{
    CSharedBits* bits = m_pContext->NewBits();
    bits->m_Bits.CopyFrom(m_Buffer, 0, m_Buffer.SizeBits());
    return m_pContext->NewReader(bits, 0);
}

// ---------------------------------------------------------------------------
// CEngineMessageReader
// ---------------------------------------------------------------------------

CEngineMessageReader::CEngineMessageReader(CMessageContext* context) : m_pContext(context)
{
    ++m_pContext->m_LiveMessages;
}

// The added reference is the one NewReader takes over. Offsets add up when nested: bit 16 of a
// reader whose base is 32 starts at bit 48 of the shared bits. An offset past the end gives an
// empty reader.
IMessageReader* CEngineMessageReader::CreateSubReader(uint32_t fromBit)
{
    ++m_pBits->m_References;
    return m_pContext->NewReader(m_pBits, m_Base + std::min(fromBit, Size()));
}

CEngineMessageReader::~CEngineMessageReader()
{
    --m_pContext->m_LiveMessages;
}

uint32_t CEngineMessageReader::AddRef()
{
    return ++m_RefCount;
}

uint32_t CEngineMessageReader::Release()
{
    const uint32_t left = m_RefCount == 0 ? 0 : --m_RefCount;
    if (left == 0)
        m_pContext->Recycle(this);
    return left;
}

// ---------------------------------------------------------------------------
// The message pools
// ---------------------------------------------------------------------------

CMessageContext::~CMessageContext()
{
    while (CEngineMessageWriter* writer = m_pFreeWriters) {
        m_pFreeWriters = writer->m_pNextFree;
        ++m_LiveMessages; // the destructor counts it out again
        delete writer;
    }
    while (CEngineMessageReader* reader = m_pFreeReaders) {
        m_pFreeReaders = reader->m_pNextFree;
        ++m_LiveMessages;
        delete reader;
    }
    while (CSharedBits* bits = m_pFreeBits) {
        m_pFreeBits = bits->m_pNextFree;
        delete bits;
    }
}

// Reuses a pooled writer or makes a new one outside the lock. A pooled one was already emptied by
// Recycle, but its constructor does not run again, so it is counted as live by hand.
CEngineMessageWriter* CMessageContext::NewWriter()
{
    {
        std::lock_guard<std::mutex> guard(m_PoolLock);
        if (CEngineMessageWriter* writer = m_pFreeWriters) {
            m_pFreeWriters = writer->m_pNextFree;
            writer->m_pNextFree = nullptr;
            ++m_LiveMessages;
            return writer;
        }
    }
    return new CEngineMessageWriter(this);
}

CEngineMessageReader* CMessageContext::NewReader(CSharedBits* bits, uint32_t base)
{
    CEngineMessageReader* reader = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_PoolLock);
        if ((reader = m_pFreeReaders) != nullptr) {
            m_pFreeReaders = reader->m_pNextFree;
            reader->m_pNextFree = nullptr;
            ++m_LiveMessages;
        }
    }
    if (!reader)
        reader = new CEngineMessageReader(this);
    reader->m_pBits = bits;
    // A base within the bits keeps Size(), an unsigned subtraction, from wrapping round.
    reader->m_Base = std::min(base, bits->m_Bits.SizeBits());
    reader->m_Position = 0;
    reader->m_ReadsPastEnd = 0;
    return reader;
}

CEngineMessageReader* CMessageContext::NewReaderCopy(IMessageReader* message)
{
    CSharedBits* bits = NewBits();
    CopyMessageBitsInto(message, bits->m_Bits);
    return NewReader(bits, 0);
}

// A reader with a base other than 0 is refused because the shared bits would include those in
// front of its start. One from another context is refused because its bits belong to that
// context's pool. The caller returns the reference through ReleaseBits.
CSharedBits* CMessageContext::ShareBits(IMessageReader* message)
{
    const auto* own = AsEngineReader(message);
    if (!own || own->m_pContext != this || own->m_Base != 0 || !own->m_pBits)
        return nullptr;
    own->m_pBits->m_References.fetch_add(1);
    return own->m_pBits;
}

CSharedBits* CMessageContext::NewBits()
{
    CSharedBits* bits = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_PoolLock);
        if ((bits = m_pFreeBits) != nullptr) {
            m_pFreeBits = bits->m_pNextFree;
            bits->m_pNextFree = nullptr;
        }
    }
    if (!bits)
        bits = new CSharedBits;
    // Bits are emptied on reuse, not on release; clearing keeps the capacity, so a pooled buffer
    // can often be filled without allocating.
    bits->m_Bits.Clear();
    bits->m_References = 1;
    return bits;
}

// Only the caller that drops the last reference gets past the test, so the bits enter the free
// list once. Null is accepted.
void CMessageContext::ReleaseBits(CSharedBits* bits)
{
    if (!bits || --bits->m_References != 0)
        return;
    std::lock_guard<std::mutex> guard(m_PoolLock);
    bits->m_pNextFree = m_pFreeBits;
    m_pFreeBits = bits;
}

// All clean-up comes before the writer joins the list, since another thread may take it as soon as
// the lock is released.
void CMessageContext::Recycle(CEngineMessageWriter* writer)
{
    writer->m_Buffer.Clear();
    --m_LiveMessages;
    std::lock_guard<std::mutex> guard(m_PoolLock);
    writer->m_pNextFree = m_pFreeWriters;
    m_pFreeWriters = writer;
}

void CMessageContext::Recycle(CEngineMessageReader* reader)
{
    // ReleaseBits takes m_PoolLock itself and the mutex is not recursive, so this must stay ahead
    // of the guard below.
    ReleaseBits(reader->m_pBits);
    reader->m_pBits = nullptr;
    --m_LiveMessages;
    std::lock_guard<std::mutex> guard(m_PoolLock);
    reader->m_pNextFree = m_pFreeReaders;
    m_pFreeReaders = reader;
}

// Clamping keeps the position at or below Size(), which the subtraction in Take relies on.
void CEngineMessageReader::SeekTo(uint32_t bit)
{
    m_Position = std::min(bit, Size());
}

// The common path of the reads that move the position. A read that is too long counts once,
// however many bits are missing: with 5 bits left, Take(8) gives those 5 with zeros above, adds 1
// to both counters and stops at the end.
uint64_t CEngineMessageReader::Take(uint32_t bits)
{
    if (bits == 0)
        return 0;
    if (Size() - m_Position < bits) {
        ++m_ReadsPastEnd;
        ++m_pContext->m_ReadsPastEnd;
    }
    const uint64_t value = m_pBits->m_Bits.ReadBits64(m_Base + m_Position, bits);
    m_Position = std::min(m_Position + bits, Size());
    return value;
}

uint32_t CEngineMessageReader::ReadBits(uint32_t bits)
{
    return uint32_t(Take(std::min<uint32_t>(bits, 32)));
}

uint64_t CEngineMessageReader::ReadBits64(uint32_t bits)
{
    return Take(std::min<uint32_t>(bits, 64));
}

void CEngineMessageReader::ReadData(void* data, uint32_t bits)
{
    if (!data)
        return;
    auto* out = static_cast<uint8_t*>(data);
    uint32_t index = 0;
    // Alignment depends on the position in the shared bits, not in this reader, because a
    // sub-reader may start in the middle of a byte.
    const uint32_t at = m_Base + m_Position;
    // The block copy is used only when all bits are there; shorter data goes through Take, which
    // fills with zeros and counts the overrun.
    if ((at & 7) == 0 && bits >= 8 && Size() - m_Position >= bits) {
        const uint32_t bytes = bits / 8; // byte-aligned and all there: copy at once
        std::memcpy(out, m_pBits->m_Bits.Data().data() + at / 8, bytes);
        m_Position += bytes * 8;
        index = bytes;
        bits -= bytes * 8;
    }
    while (bits >= 8) {
        out[index++] = uint8_t(Take(8));
        bits -= 8;
    }
    if (bits > 0) // the partial byte keeps its bits above the data
        out[index] = uint8_t((out[index] & ~((1u << bits) - 1)) | Take(bits));
}

// Reads up to the zero byte and returns the full length, even when the buffer holds less: "hello"
// into 4 bytes stores "hel" and returns 5. The whole text is consumed either way, so the next read
// starts behind it. A null buffer just skips and measures.
uint32_t CEngineMessageReader::ReadString(char* buffer, uint32_t size)
{
    uint32_t length = 0;
    for (;;) {
        if (m_Position >= Size()) {
            Take(8); // a missing terminator counts as a read past the end
            break;
        }
        const char c = char(Take(8));
        if (c == '\0')
            break;
        if (buffer && length + 1 < size)
            buffer[length] = c;
        ++length;
    }
    if (buffer && size > 0)
        buffer[std::min(length, size - 1)] = '\0';
    return length;
}

HSTRING CEngineMessageReader::ReadStringHandle()
{
    // The text may be a password: its length is found first so that the
    // copy read here is made once, never grown (a grown copy leaves its
    // older storage behind), and wiped once the string holds it.
    uint32_t length = 0;
    // This pass reads the bits directly instead of through Take, so it neither moves the position
    // nor counts a read past the end.
    for (uint32_t at = m_Position; at < Size() && length < kMaxMessageText; at += 8, ++length) {
        if (m_pBits->m_Bits.ReadBits64(m_Base + at, 8) == 0)
            break;
    }
    std::string text;
    text.reserve(length);
    for (;;) {
        if (m_Position >= Size()) {
            Take(8);
            break;
        }
        const char c = char(Take(8));
        if (c == '\0')
            break;
        // Characters beyond the limit are dropped but still consumed, so the field after the text
        // is read from the right place.
        if (text.size() < kMaxMessageText)
            text.push_back(c);
    }
    HSTRING handle = nullptr;
    // An empty text gives a null handle, as does a context without a string store.
    if (!text.empty() && m_pContext->m_pStrings)
        handle = m_pContext->m_pStrings->Create(text.c_str());
    explicit_bzero(text.data(), text.size());
    return handle;
}

HOBJECT CEngineMessageReader::ReadObject()
{
    const uint32_t id = uint32_t(Take(32));
    return m_pContext->m_pObjects ? m_pContext->m_pObjects->FindById(id) : nullptr;
}

CBitBuffer CopyMessageBits(IMessageReader* message)
{
    CBitBuffer copy;
    CopyMessageBitsInto(message, copy);
    return copy;
}

// Works for any reader. One from elsewhere is rewound, read in steps of up to 32 bits (70 bits as
// 32, 32 and 6) and put back at its old position. For the engine's own readers only the part from
// their base on is copied. Null leaves the output empty.
void CopyMessageBitsInto(IMessageReader* message, CBitBuffer& out)
{
    out.Clear();
    if (!message)
        return;
    // The engine's own readers hand their bits over at once.
    if (const auto* own = AsEngineReader(message)) {
        out.CopyFrom(own->GetBits(), own->GetBase(), own->Size());
        return;
    }
    const uint32_t position = message->Tell();
    const uint32_t size = message->Size();
    message->SeekTo(0);
    uint32_t done = 0;
    while (done < size) {
        const uint32_t take = std::min<uint32_t>(32, size - done);
        out.WriteBits64(message->ReadBits(take), take);
        done += take;
    }
    message->SeekTo(position);
}
