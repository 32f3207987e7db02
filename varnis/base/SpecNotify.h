// Notifications with a payload, {u32 7, u32 event id, fields ...}, and the
// reading of request texts. Every spec of the module builds its notices here.
#pragma once

#include <cstdint>
#include <string>

class IMessageReader;
class IMessageWriter;


class CSpecNotify {
public:
    // Starts {7, event id}. Nothing is sent when the engine is not bound.
    explicit CSpecNotify(uint32_t eventId);
    ~CSpecNotify();
    CSpecNotify(const CSpecNotify&) = delete;
    CSpecNotify& operator=(const CSpecNotify&) = delete;

    CSpecNotify& U32(uint32_t value) { return Bits(value, 32); }
    CSpecNotify& Bits(uint32_t value, uint32_t bits);
    CSpecNotify& U64(uint64_t value);
    CSpecNotify& Data(const void* data, uint32_t bits);
    // A plain text field.
    CSpecNotify& Text(const char* text);
    // An engine string made for the message and freed once it is sent.
    CSpecNotify& TextHandle(const char* text);
    // To every client; flag 1 unless a Part says 0.
    void Send(uint32_t flags = 1);

private:
    IMessageWriter* m_pWriter = nullptr;
    void* m_Handles[8] = {};
    int m_nHandles = 0;
};

// A request's text parameter, read as an engine string and released at once;
// empty for a null reader or an empty text.
std::string ReadRequestText(IMessageReader* reader);
// A request's 32-bit parameter; 0 without a reader.
uint32_t ReadRequestU32(IMessageReader* reader, uint32_t bits = 32);

// Prints a fixed line to the engine console.
void SpecConsolePrint(const char* text);
