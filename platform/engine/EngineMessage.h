// Engine messages: a bit stream written low bit first, read back in write
// order. Readers count every read that runs past the end (and give 0 bits).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "iltmessage.h"

class CEngineStrings;
class CEngineObjects;
class CEngineMessageWriter;
class CEngineMessageReader;
struct CSharedBits;

class CBitBuffer {
public:
    void WriteBits64(uint64_t value, uint32_t bits);
    void WriteBytesAsBits(const uint8_t* data, uint32_t bits);
    uint32_t SizeBits() const { return m_SizeBits; }
    const std::vector<uint8_t>& Data() const { return m_Data; }
    void Assign(std::vector<uint8_t> data, uint32_t sizeBits);
    // Empty again; the memory stays for the next message.
    void Clear()
    {
        m_Data.clear();
        m_SizeBits = 0;
    }
    // These bits replaced by 'count' bits of another buffer from 'start' on.
    void CopyFrom(const CBitBuffer& from, uint32_t start, uint32_t count);

    // Reads 'bits' (1..64) at 'position'; bits beyond the end read as 0.
    uint64_t ReadBits64(uint32_t position, uint32_t bits) const;

private:
    // Room for bytes, grown by hand: a message may carry a password, and
    // the storage a growth gives back is wiped first.
    void Reserve(size_t bytes);

    std::vector<uint8_t> m_Data;
    uint32_t m_SizeBits = 0;
};

// A message's bits, shared by the readers over them; pooled.
struct CSharedBits {
    CBitBuffer m_Bits;
    std::atomic<uint32_t> m_References{0};
    CSharedBits* m_pNextFree = nullptr;
};

// The engine services a message needs: string handles, object references
// and the engine-wide counters; and the pools of message objects, so that
// messages sent every frame cost no allocation once the pools have grown
// (any thread may make or release a message).
struct CMessageContext {
    CMessageContext() = default;
    ~CMessageContext();
    CMessageContext(const CMessageContext&) = delete;
    CMessageContext& operator=(const CMessageContext&) = delete;

    CEngineStrings* m_pStrings = nullptr;
    CEngineObjects* m_pObjects = nullptr;
    std::atomic<int32_t> m_LiveMessages{0};
    std::atomic<uint64_t> m_ReadsPastEnd{0};

    // A writer with no bits and no reference yet.
    CEngineMessageWriter* NewWriter();
    // A reader from the base bit on that takes over one reference of the
    // bits; no reference of its own yet.
    CEngineMessageReader* NewReader(CSharedBits* bits, uint32_t base);
    // A reader over a copy of whatever the message holds.
    CEngineMessageReader* NewReaderCopy(IMessageReader* message);
    // Empty bits with one reference.
    CSharedBits* NewBits();
    // The bits of one of this context's readers that reads them from their
    // start, with one more reference; null for any other message. A
    // reader's bits never change, so a message queued from it can share
    // them instead of taking a copy.
    CSharedBits* ShareBits(IMessageReader* message);
    void ReleaseBits(CSharedBits* bits);
    void Recycle(CEngineMessageWriter* writer);
    void Recycle(CEngineMessageReader* reader);

private:
    std::mutex m_PoolLock;
    CEngineMessageWriter* m_pFreeWriters = nullptr;
    CEngineMessageReader* m_pFreeReaders = nullptr;
    CSharedBits* m_pFreeBits = nullptr;
};

class CEngineMessageWriter final : public IMessageWriter {
public:
    explicit CEngineMessageWriter(CMessageContext* context);
    ~CEngineMessageWriter();

    uint32_t AddRef() override;
    uint32_t Release() override;
    void WriteBits(uint32_t value, uint32_t bits) override;
    void WriteBits64(uint64_t value, uint32_t bits) override;
    void WriteData(const void* data, uint32_t bits) override;
    void WriteString(const char* text) override;
    void WriteStringHandle(HSTRING text) override;
    void WriteObject(HOBJECT object) override;
    IMessageReader* CreateReader() override;
    uint32_t Size() const override { return m_Buffer.SizeBits(); }

private:
    friend struct CMessageContext;
    CMessageContext* m_pContext;
    std::atomic<uint32_t> m_RefCount{0};
    CBitBuffer m_Buffer;
    CEngineMessageWriter* m_pNextFree = nullptr;
};

// A reader over a message's bits from a base bit on: a sub-reader shares its
// message's bits and starts further in.
class CEngineMessageReader final : public IMessageReader {
public:
    explicit CEngineMessageReader(CMessageContext* context);
    ~CEngineMessageReader();

    uint32_t AddRef() override;
    uint32_t Release() override;
    void SeekTo(uint32_t bit) override;
    uint32_t Tell() const override { return m_Position; }
    uint32_t Size() const override { return m_pBits->m_Bits.SizeBits() - m_Base; }
    uint32_t ReadBits(uint32_t bits) override;
    uint64_t ReadBits64(uint32_t bits) override;
    void ReadData(void* data, uint32_t bits) override;
    uint32_t ReadString(char* buffer, uint32_t size) override;
    HSTRING ReadStringHandle() override;
    HOBJECT ReadObject() override;
    IMessageReader* CreateSubReader(uint32_t fromBit) override;

    uint32_t GetReadsPastEnd() const { return m_ReadsPastEnd; }
    // The bits it reads (all of the message's, whatever its base).
    const CBitBuffer& GetBits() const { return m_pBits->m_Bits; }
    uint32_t GetBase() const { return m_Base; }

private:
    friend struct CMessageContext;
    uint64_t Take(uint32_t bits);

    CMessageContext* m_pContext;
    std::atomic<uint32_t> m_RefCount{0};
    CSharedBits* m_pBits = nullptr;
    uint32_t m_Base = 0;
    uint32_t m_Position = 0; // from the base
    uint32_t m_ReadsPastEnd = 0;
    CEngineMessageReader* m_pNextFree = nullptr;
};

// Copies whatever a reader holds (any implementation) without moving it.
CBitBuffer CopyMessageBits(IMessageReader* message);
// The same into a buffer kept for it (no allocation once it is big enough).
void CopyMessageBitsInto(IMessageReader* message, CBitBuffer& out);
