// The attribute-file parser and store: named sections (tags) of typed keys,
// read from a file or a buffer, answered through typed getters with
// defaults, and written back with the values held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "CButeString.h"

struct ButeRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct ButePoint {
    int32_t x = 0, y = 0;
};
struct ButeVector {
    double x = 0.0, y = 0.0, z = 0.0;
};
struct ButeRange {
    double min = 0.0, max = 0.0;
};

// The module-wide keyword table (TRUE and FALSE); built when the module
// loads, released when it unloads. The parser builds it on first use when
// the module has not.
void ButeMgrCreateKeywords();
void ButeMgrDestroyKeywords();

// Holds the keyword table for the module's lifetime.
struct CButeMgrKeywords {
    CButeMgrKeywords() { ButeMgrCreateKeywords(); }
    ~CButeMgrKeywords() { ButeMgrDestroyKeywords(); }
    CButeMgrKeywords(const CButeMgrKeywords&) = delete;
    CButeMgrKeywords& operator=(const CButeMgrKeywords&) = delete;
};

class ButeInput;

class ButeMgr {
public:
    // Symbol kinds.
    enum SymbolKind : int32_t {
        KIND_INT = 1,
        KIND_DWORD = 2,
        KIND_BYTE = 3,
        KIND_BOOL = 4,
        KIND_DOUBLE = 5,
        KIND_FLOAT = 6,
        KIND_STRING = 7,
        KIND_RECT = 8,
        KIND_POINT = 9,
        KIND_VECTOR = 10,
        KIND_RANGE = 11,
    };

    // The room of the token text: 4097 characters and a terminator. Longer
    // tokens are cut to this.
    static constexpr size_t kTokenTextSize = 4098;
    static constexpr size_t kReadChunk = 255;

    typedef bool (*TagCallback)(const char* tagName, void* userData);

    ButeMgr();
    virtual ~ButeMgr();
    ButeMgr(const ButeMgr&) = delete;
    ButeMgr& operator=(const ButeMgr&) = delete;

    // Parse entry points. The offset is skipped before parsing; every caller
    // in this module passes 0.
    bool ParseStream(std::istream& stream, int offset);
    bool ParseBuffer(const void* bytes, size_t size, int offset, const char* name);
    bool ParseFile(const char* path, int offset);
    bool Parse();

    int32_t GetInt(const char* tag, const char* key, int32_t defaultValue);
    int32_t GetInt(const char* tag, const char* key);
    uint32_t GetDword(const char* tag, const char* key);
    uint8_t GetByte(const char* tag, const char* key);
    bool GetBool(const char* tag, const char* key);
    float GetFloat(const char* tag, const char* key, float defaultValue);
    float GetFloat(const char* tag, const char* key);
    double GetDouble(const char* tag, const char* key, double defaultValue);
    double GetDouble(const char* tag, const char* key);
    const char* GetString(const char* tag, const char* key, const char* defaultValue);
    const char* GetString(const char* tag, const char* key);
    void GetString(const char* tag, const char* key, const char* defaultValue, char* buffer, size_t size);
    void GetString(const char* tag, const char* key, char* buffer, size_t size);
    ButeRect GetRect(const char* tag, const char* key);
    ButePoint GetPoint(const char* tag, const char* key);
    ButeVector GetVector(const char* tag, const char* key);
    ButeRange GetRange(const char* tag, const char* key);

    // With a key: whether the tag holds it; without: whether the tag exists.
    bool Exist(const char* tag, const char* key = nullptr);
    // Visits every tag in file order until the callback answers false.
    void GetTags(TagCallback callback, void* userData);
    // Writes the source file back with the values held (to 'path', or over
    // the source when null). The target is replaced only when the whole file
    // was written.
    bool Save(const char* path = nullptr);
    void Term();

    // Whether the last lookup found its key with a usable kind.
    bool Success() const { return m_bSuccess; }
    // Whether the last parse failed.
    bool HasError() const { return m_bError; }
    const char* GetErrorString() const { return m_errorText.c_str(); }
    const char* GetFileName() const { return m_fileName.c_str(); }
    void SetFileName(const char* name) { m_fileName = name; }
    int32_t GetLineNumber() const { return m_lineNumber; }

    // Reports an error: the error text becomes "ButeMgr (file, line):  message".
    template <class... Args>
    void Report(const char* format, const Args&... args)
    {
        SetError(ButeFormat(format, args...));
    }

private:
    struct Tables;
    struct Symbol;
    struct SymbolTable;
    enum Token : int16_t;

    void ResetReadState();
    bool ParseInput(ButeInput& input);
    void GetChar();
    void Advance();
    Token GetToken();
    Token ScanToken();
    void TakeChar(char c);
    // Takes the current character into the token and moves on.
    void Keep();
    // Keeps a run of digits; false when there is none.
    bool KeepDigits();
    // After a point: an optional "+" and at least one digit.
    bool ScanFraction();
    // After an "e": an optional sign and at least one digit.
    bool ScanExponent();
    bool ScanBlanks();
    bool ScanCompositeNumber(bool integer);
    bool ScanComposite(char close, int count, bool integers);
    Token ScanNumber(char sign);
    Token ScanParen();
    bool ParseTag();
    bool ParseSymbols(Token& ended);
    bool ParseSymbol();
    bool StoreValue(Token value);
    void WriteValue(Token value);
    const char* PoolText(const char* text);
    const Symbol* FindSymbol(const char* tag, const char* key);
    const Symbol* Lookup(const char* tag, const char* key, int32_t kind, int32_t altKind, bool reportMissing);
    void SetError(const std::string& message);

    CButeString m_errorText;
    int32_t m_lineNumber = 0;
    bool m_bAtLineStart = true;
    bool m_bSuccess = false;
    bool m_bError = false;
    std::unique_ptr<Tables> m_pTables;
    SymbolTable* m_pCurrentTable = nullptr;
    ButeInput* m_pInput = nullptr;
    std::string* m_pOutput = nullptr; // only while saving
    bool m_bEcho = false;
    char m_readBuffer[kReadChunk + 1] = {};
    size_t m_readPos = 0;
    uint8_t m_ch = 0;
    int16_t m_tokenValue = 0;
    size_t m_tokenLength = 0;
    char m_tokenText[kTokenTextSize] = {};
    CButeString m_currentTag;
    CButeString m_currentKey;
    CButeString m_fileName;
};
