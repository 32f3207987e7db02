// The byte block that carries one message of the game and chat protocols:
// the 16-byte message header {u16 size, u16 message id, u32 connection slot,
// u64 time} followed by the payload. The same bytes are the frame on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The three cursor words, then the data bytes, in one allocation. Blocks come
// from a pool shared by all threads (a received block is made on the network
// thread and freed on the main one, a queued copy the other way round), sized
// in steps of powers of two, so that the frames of a steady stream reuse the
// same few blocks instead of going to the heap; a block grows in place while
// its step has room. Each thread keeps a few of the blocks and holders it
// freed and trades them with the shared lists in batches. Only blocks made by
// AllocBlock may be freed by FreeBlock.
struct PacketBlock {
    int32_t nCapacity;   // data bytes the block can hold
    int32_t nReadOffset; // next byte to read
    int32_t nLength;     // data bytes written

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(PacketBlock) == 12, "cursor words are three 32-bit words");

constexpr int32_t PACKET_HEADER_SIZE = 16;
constexpr int32_t PACKET_DEFAULT_CAPACITY = 512;
// Most messages reserve this much payload (block capacity 128).
constexpr int32_t PACKET_DEFAULT_PAYLOAD = 112;

// Header field offsets.
constexpr int32_t PACKET_HDR_SIZE = 0;
constexpr int32_t PACKET_HDR_MSGID = 2;
constexpr int32_t PACKET_HDR_SLOT = 4;
constexpr int32_t PACKET_HDR_TIME = 8;

class CPacketBuffer {
public:
    CPacketBuffer() = default;
    // Holders made with new come from the same pool as the blocks.
    static void* operator new(size_t size);
    static void operator delete(void* holder, size_t size) noexcept;
    ~CPacketBuffer() { FreeData(); }
    CPacketBuffer(const CPacketBuffer&) = delete;
    CPacketBuffer& operator=(const CPacketBuffer&) = delete;

    // --- creation and ownership --------------------------------------------
    // On a new holder: a block of `capacity` bytes (512 when 0 or less) with the
    // header written (size = capacity, id, slot, time 0), length 16. False when
    // the heap has no block; the holder then has none either.
    bool InitForSend(int32_t capacity, uint16_t messageId, int32_t slot);
    // A bare block (read offset and length 0), or null.
    static PacketBlock* AllocBlock(int32_t capacity);
    // A new holder (valid, not shared, the given slot) with a bare block of
    // its own, or null: what a received frame becomes, in one step.
    static CPacketBuffer* Create(int32_t capacity, int32_t slot);
    // Accepts null.
    static void FreeBlock(PacketBlock* block);
    // How many data bytes the block's allocation holds (at least its capacity).
    static int32_t GetBlockRoom(const PacketBlock* block);
    // A holder for a block that already holds a whole frame: reading starts at
    // the payload (offset 16). Takes the block over.
    static CPacketBuffer* AttachBlock(PacketBlock* block, int32_t slot);
    // A byte-for-byte copy of the whole block (cursors included); valid set,
    // shared clear. Null when the heap has no block.
    CPacketBuffer* Clone() const;
    static void Free(CPacketBuffer* buffer);
    void FreeData();
    // Hands what the calling thread keeps of the pool back to the shared
    // lists; a thread that used buffers calls it before it ends.
    static void ReleaseThreadCache();

    // --- flags ---------------------------------------------------------------
    int32_t GetSlot() const { return m_nSlot; }
    void SetSlot(int32_t slot) { m_nSlot = slot; }
    bool IsValid() const { return m_bValid; }
    void SetValid(bool valid) { m_bValid = valid; }
    // A short read marks the message as shorter than its layout.
    void Invalidate() { m_bValid = false; }
    bool IsShared() const { return m_bShared; }
    void SetShared(bool shared) { m_bShared = shared; }

    // --- cursor access (no bounds checks: callers stay within Remaining) ----
    PacketBlock* GetBlock() const { return m_pBlock; }
    uint8_t* GetData() const { return m_pBlock ? m_pBlock->Data() : nullptr; }
    int32_t GetLength() const { return m_pBlock ? m_pBlock->nLength : 0; }
    int32_t GetCapacity() const { return m_pBlock ? m_pBlock->nCapacity : 0; }
    int32_t GetReadOffset() const { return m_pBlock ? m_pBlock->nReadOffset : 0; }
    int32_t Remaining() const { return m_pBlock ? m_pBlock->nLength - m_pBlock->nReadOffset : 0; }
    uint8_t* ReadPtr() const { return m_pBlock->Data() + m_pBlock->nReadOffset; }
    void Skip(int32_t n) { m_pBlock->nReadOffset += n; }
    uint8_t* WritePtr() const { return m_pBlock->Data() + m_pBlock->nLength; }
    void AdvanceWrite(int32_t n) { m_pBlock->nLength += n; }
    void Rewind() { if (m_pBlock) m_pBlock->nReadOffset = 0; }
    // The u16 at header offset 2, by which received buffers are routed; 0 when
    // the block holds no header.
    uint16_t GetMessageId() const;

    // --- appending (grows the block; false when the heap refused to grow it,
    // and then nothing was appended) ------------------------------------------
    bool AppendU8(uint8_t value);
    bool AppendU16(uint16_t value) { return AppendScalar(value, 2); }
    bool AppendU32(uint32_t value) { return AppendScalar(value, 4); }
    bool AppendU64(uint64_t value) { return AppendScalar(value, 8); }
    bool AppendBytes(const void* bytes, int32_t n);
    // u16 length, then the bytes without a terminator. A text longer than a
    // length word can say is cut to 65535 bytes, so that the length word always
    // matches what follows it.
    bool AppendString(const char* text, size_t n);
    bool AppendString(const std::string& text) { return AppendString(text.data(), text.size()); }
    // Block-level append without growth: -1 (nothing changed) when fewer than
    // n bytes are free, else 0.
    static int AppendToBlock(PacketBlock* block, const void* bytes, int32_t n);

    // --- reading --------------------------------------------------------------
    // A short read yields 0 (or an empty string), clears the valid flag and
    // leaves the read offset where it was.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    // Copies n bytes and advances; the caller checks Remaining first.
    void ReadBytes(void* destination, int32_t n);
    // Exactly the sent bytes, embedded zero bytes kept.
    std::string ReadString();
    // The same text cut at its first zero byte.
    std::string ReadCString();
    // Both string reads into an existing string, which keeps its storage.
    void ReadString(std::string& out);
    void ReadCString(std::string& out);

private:
    bool AppendScalar(uint64_t value, int32_t width);
    // Reallocates to newCapacity when it is not smaller than the old one.
    bool Grow(int64_t newCapacity);

    int32_t m_nSlot = 0;
    bool m_bValid = true;
    bool m_bShared = false;
    PacketBlock* m_pBlock = nullptr;
};

// Little-endian loads and stores for the codec and the framing code.
inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t LoadLE64(const uint8_t* p) { return uint64_t(LoadLE32(p)) | (uint64_t(LoadLE32(p + 4)) << 32); }
inline void StoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void StoreLE64(uint8_t* p, uint64_t v)
{
    StoreLE32(p, uint32_t(v));
    StoreLE32(p + 4, uint32_t(v >> 32));
}
