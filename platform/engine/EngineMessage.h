// Engine messages: a bit stream written low bit first, read back in write
// order. Readers count every read that runs past the end (and give 0 bits).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "iltmessage.h"

class CEngineStrings;
class CEngineObjects;

// The engine services a message needs: string handles, object references
// and the engine-wide counters.
struct CMessageContext {
    CEngineStrings* m_pStrings = nullptr;
    CEngineObjects* m_pObjects = nullptr;
    std::atomic<int32_t> m_LiveMessages{0};
    std::atomic<uint64_t> m_ReadsPastEnd{0};
};

class CBitBuffer {
public:
    void WriteBits64(uint64_t value, uint32_t bits);
    void WriteBytesAsBits(const uint8_t* data, uint32_t bits);
    uint32_t SizeBits() const { return m_SizeBits; }
    const std::vector<uint8_t>& Data() const { return m_Data; }
    void Assign(std::vector<uint8_t> data, uint32_t sizeBits);

    // Reads 'bits' (1..64) at 'position'; bits beyond the end read as 0.
    uint64_t ReadBits64(uint32_t position, uint32_t bits) const;

private:
    std::vector<uint8_t> m_Data;
    uint32_t m_SizeBits = 0;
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
    CMessageContext* m_pContext;
    std::atomic<uint32_t> m_RefCount{0};
    CBitBuffer m_Buffer;
};

// A reader over a message's bits from a base bit on: a sub-reader shares its
// message's bits and starts further in.
class CEngineMessageReader final : public IMessageReader {
public:
    CEngineMessageReader(CMessageContext* context, CBitBuffer buffer);
    CEngineMessageReader(CMessageContext* context, std::shared_ptr<const CBitBuffer> buffer, uint32_t base);
    ~CEngineMessageReader();

    uint32_t AddRef() override;
    uint32_t Release() override;
    void SeekTo(uint32_t bit) override;
    uint32_t Tell() const override { return m_Position; }
    uint32_t Size() const override { return m_Buffer->SizeBits() - m_Base; }
    uint32_t ReadBits(uint32_t bits) override;
    uint64_t ReadBits64(uint32_t bits) override;
    void ReadData(void* data, uint32_t bits) override;
    uint32_t ReadString(char* buffer, uint32_t size) override;
    HSTRING ReadStringHandle() override;
    HOBJECT ReadObject() override;
    IMessageReader* CreateSubReader(uint32_t fromBit) override;

    uint32_t GetReadsPastEnd() const { return m_ReadsPastEnd; }

private:
    uint64_t Take(uint32_t bits);

    CMessageContext* m_pContext;
    std::atomic<uint32_t> m_RefCount{0};
    std::shared_ptr<const CBitBuffer> m_Buffer;
    uint32_t m_Base = 0;
    uint32_t m_Position = 0; // from the base
    uint32_t m_ReadsPastEnd = 0;
};

// Copies whatever a reader holds (any implementation) without moving it.
CBitBuffer CopyMessageBits(IMessageReader* message);
