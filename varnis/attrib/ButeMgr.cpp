#include "ButeMgr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <istream>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "ButeMgrNameMap.h"
#include "kyvwin.h"

// ---------------------------------------------------------------------------
// Input sources. The parser pulls its input in chunks of up to 255 bytes.
// ---------------------------------------------------------------------------
class ButeInput {
public:
    virtual ~ButeInput() = default;
    virtual size_t Read(char* buffer, size_t size) = 0;
};

namespace {

class MemoryInput final : public ButeInput {
public:
    MemoryInput(const char* bytes, size_t size) : m_pBytes(bytes), m_size(size) {}
    size_t Read(char* buffer, size_t size) override
    {
        const size_t n = std::min(size, m_size - m_pos);
        if (n)
            std::memcpy(buffer, m_pBytes + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    const char* m_pBytes;
    size_t m_size;
    size_t m_pos = 0;
};

class FileInput final : public ButeInput {
public:
    explicit FileInput(FILE* file) : m_pFile(file) {}
    size_t Read(char* buffer, size_t size) override { return std::fread(buffer, 1, size, m_pFile); }

private:
    FILE* m_pFile;
};

class StreamInput final : public ButeInput {
public:
    explicit StreamInput(std::istream& stream) : m_stream(stream) {}
    size_t Read(char* buffer, size_t size) override
    {
        if (!m_stream)
            return 0;
        m_stream.read(buffer, static_cast<std::streamsize>(size));
        return static_cast<size_t>(m_stream.gcount());
    }

private:
    std::istream& m_stream;
};

// A bank of fixed-size cells: cells come from a free list, the bank adds a
// block of cells when the list is empty and frees every block on reset.
template <class T>
class CButeBank {
public:
    explicit CButeBank(size_t cellsPerBlock) : m_cellsPerBlock(cellsPerBlock) {}
    ~CButeBank() { Reset(); }
    CButeBank(const CButeBank&) = delete;
    CButeBank& operator=(const CButeBank&) = delete;

    T* Take()
    {
        if (!m_pFree && !AddBlock())
            return nullptr;
        Cell* cell = m_pFree;
        m_pFree = cell->next;
        return new (cell->storage) T();
    }
    void Give(T* item)
    {
        if (!item)
            return;
        Cell* cell = reinterpret_cast<Cell*>(item);
        cell->next = m_pFree;
        m_pFree = cell;
    }
    void Reset()
    {
        for (Cell* block : m_blocks)
            std::free(block);
        m_blocks.clear();
        m_pFree = nullptr;
    }

private:
    static_assert(std::is_trivially_destructible_v<T>);
    union Cell {
        Cell* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };

    bool AddBlock()
    {
        Cell* block = static_cast<Cell*>(std::malloc(sizeof(Cell) * m_cellsPerBlock));
        if (!block)
            return false;
        m_blocks.push_back(block);
        for (size_t i = m_cellsPerBlock; i-- > 0;) {
            block[i].next = m_pFree;
            m_pFree = &block[i];
        }
        return true;
    }

    size_t m_cellsPerBlock;
    Cell* m_pFree = nullptr;
    std::vector<Cell*> m_blocks;
};

bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNameChar(uint8_t c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// atoi as the Windows run-time computes it: out-of-range values saturate.
int32_t ButeAtoi(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    for (; IsDigit(static_cast<uint8_t>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(INT32_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// strtoul in base 10 with a 32-bit unsigned long: out-of-range saturates.
uint32_t ButeStrtoul(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t value = 0;
    for (; IsDigit(static_cast<uint8_t>(*p)); ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    const uint32_t v = static_cast<uint32_t>(value);
    return negative ? 0u - v : v;
}

// atof over the longest number at the start of 'text'; 'end' receives the
// first character after it. Independent of the process locale.
double ButeAtof(const char* text, const char** end = nullptr)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    double value = 0.0;
    const char* last = p + std::strlen(p);
    auto result = std::from_chars(p, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; atof gives HUGE_VAL or 0.
        const char* e = result.ptr;
        const char* x = p;
        while (x < e && *x != 'e' && *x != 'E')
            ++x;
        const bool negativeExponent = x + 1 < e && x[1] == '-';
        value = negativeExponent ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        if (end)
            *end = text;
        return 0.0;
    }
    if (end)
        *end = result.ptr;
    return negative ? -value : value;
}

const char* SkipBlanks(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

// Reads the numbers of a composite value ("(1, 2)", "< 1 , 2.5, 3 >") from its
// token text. Blanks may stand around every comma.
template <class T, size_t N>
void ReadNumbers(const char* text, T (&out)[N])
{
    const char* p = text + 1; // the opening character
    for (size_t i = 0; i < N; ++i) {
        p = SkipBlanks(p);
        const char* end = p;
        if constexpr (std::is_floating_point_v<T>) {
            out[i] = static_cast<T>(ButeAtof(p, &end));
        } else {
            out[i] = ButeAtoi(p);
            end = p;
            if (*end == '+' || *end == '-')
                ++end;
            while (IsDigit(static_cast<uint8_t>(*end)))
                ++end;
        }
        // A component such as "1.+5" stops where atof does; skip its rest.
        while (*end && *end != ',')
            ++end;
        if (*end != ',')
            return;
        p = end + 1;
    }
}

// Reals are written with six significant digits, as the file has always
// kept them, but always with a decimal point: "5" would read back as an
// integer and "5f" or "1e+06" as a name.
std::string WriteReal(double value)
{
    if (value != value)
        return "0.0";
    if (value == HUGE_VAL)
        return "1.0e+999";
    if (value == -HUGE_VAL)
        return "-1.0e+999";
    std::string text = ButeFormat("%g", value);
    if (text.find('.') == std::string::npos) {
        const size_t e = text.find('e');
        text.insert(e == std::string::npos ? text.size() : e, ".0");
    }
    return text;
}

// Reals inside vectors and ranges need no decimal point.
std::string WriteComponent(double value)
{
    if (value != value)
        return "0";
    if (value == HUGE_VAL)
        return "1e+999";
    if (value == -HUGE_VAL)
        return "-1e+999";
    return ButeFormat("%g", value);
}

CButeNameMap<bool>* g_pKeywords = nullptr;

const bool* FindKeyword(const char* name)
{
    if (!g_pKeywords)
        ButeMgrCreateKeywords();
    return g_pKeywords ? g_pKeywords->Find(name) : nullptr;
}

} // namespace

void ButeMgrCreateKeywords()
{
    if (g_pKeywords)
        return;
    g_pKeywords = new (std::nothrow) CButeNameMap<bool>();
    if (!g_pKeywords)
        return;
    g_pKeywords->Insert("TRUE", true);
    g_pKeywords->Insert("FALSE", false);
}

void ButeMgrDestroyKeywords()
{
    delete g_pKeywords;
    g_pKeywords = nullptr;
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------
enum ButeMgr::Token : int16_t {
    TOKEN_BAD = -1, // reported as "Bad symbol encountered."
    TOKEN_SKIP = 0, // white space and comments
    TOKEN_END = 1,
    TOKEN_TAG_OPEN = 2,
    TOKEN_TAG_CLOSE = 3,
    TOKEN_IDENTIFIER = 4,
    TOKEN_ASSIGN = 5,
    TOKEN_INT = 6,
    TOKEN_NEG_INT = 7,
    TOKEN_REAL = 8,
    TOKEN_STRING = 9,
    TOKEN_RECT = 10,
    TOKEN_POINT = 11,
    TOKEN_VECTOR = 12,
    TOKEN_RANGE = 13,
    TOKEN_DWORD_CAST = 14,
    TOKEN_FLOAT_CAST = 15,
    TOKEN_FLOAT = 16,
    TOKEN_BYTE_CAST = 17,
    TOKEN_BOOL = 18,
};

struct ButeMgr::Symbol {
    int32_t kind;
    union {
        int32_t i;
        uint32_t dw;
        uint8_t by;
        bool b;
        double d;
        float f;
        const char* s;
        ButeRect* rect;
        ButePoint* point;
        ButeVector* vector;
        ButeRange* range;
    } value;
};

struct ButeMgr::SymbolTable {
    CButeNameMap<Symbol*> symbols;
};

struct ButeMgr::Tables {
    std::deque<CButeString> pool; // every name and text, stored once
    CButeNameMap<const char*> poolIndex;
    std::deque<SymbolTable> tables;
    CButeNameMap<SymbolTable*> tags;
    std::vector<const char*> tagOrder;
    CButeBank<Symbol> symbols{64};
    CButeBank<ButeRect> rects{8};
    CButeBank<ButePoint> points{8};
    CButeBank<ButeVector> vectors{8};
    CButeBank<ButeRange> ranges{8};
};

ButeMgr::ButeMgr() : m_pTables(std::make_unique<Tables>()) {}

ButeMgr::~ButeMgr()
{
    Term();
}

void ButeMgr::Term()
{
    m_pTables = std::make_unique<Tables>();
    m_pCurrentTable = nullptr;
    m_readBuffer[0] = '\0';
    m_readPos = 0;
}

const char* ButeMgr::PoolText(const char* text)
{
    if (const char** found = m_pTables->poolIndex.Find(text))
        return *found;
    CButeString& stored = m_pTables->pool.emplace_back(text);
    return m_pTables->poolIndex.Insert(stored.c_str(), stored.c_str());
}

void ButeMgr::SetError(const std::string& message)
{
    // Messages keep at most 2047 characters.
    const std::string cut = message.size() > 2047 ? message.substr(0, 2047) : message;
    m_errorText.Format("ButeMgr (%s, %d):  %s", m_fileName.c_str(), m_lineNumber, cut.c_str());
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
void ButeMgr::ResetReadState()
{
    m_lineNumber = 0;
    m_bAtLineStart = true;
    m_bError = false;
    m_currentTag.Free();
    m_currentKey.Free();
    m_readBuffer[0] = '\0';
    m_readPos = 0;
    m_ch = 0;
    m_tokenLength = 0;
    m_tokenText[0] = '\0';
}

void ButeMgr::GetChar()
{
    // The end of a chunk, and equally a zero byte inside one, fetches the
    // next chunk.
    if (m_readBuffer[m_readPos] == '\0') {
        const size_t n = m_pInput ? m_pInput->Read(m_readBuffer, kReadChunk) : 0;
        m_readBuffer[n] = '\0';
        m_readPos = 0;
    }
    const uint8_t c = static_cast<uint8_t>(m_readBuffer[m_readPos]);
    if (c)
        ++m_readPos;
    if (m_bAtLineStart)
        ++m_lineNumber;
    m_bAtLineStart = c == '\n';
    m_ch = c;
}

void ButeMgr::Advance()
{
    if (m_bEcho && m_ch && m_pOutput)
        m_pOutput->push_back(static_cast<char>(m_ch));
    GetChar();
}

void ButeMgr::TakeChar(char c)
{
    if (m_tokenLength < kTokenTextSize - 1)
        m_tokenText[m_tokenLength++] = c;
    m_tokenText[m_tokenLength] = '\0';
}

bool ButeMgr::ScanBlanks()
{
    while (m_ch == ' ') {
        TakeChar(' ');
        Advance();
    }
    return true;
}

// One number of a composite value: an optional sign and digits; for reals
// also an optional fraction ("." an optional "+" and digits) and exponent.
bool ButeMgr::ScanCompositeNumber(bool integer)
{
    if (m_ch == '+' || m_ch == '-') {
        TakeChar(static_cast<char>(m_ch));
        Advance();
    }
    if (!IsDigit(m_ch))
        return false;
    while (IsDigit(m_ch)) {
        TakeChar(static_cast<char>(m_ch));
        Advance();
    }
    if (integer)
        return true;
    if (m_ch == '.') {
        TakeChar('.');
        Advance();
        if (m_ch == '+') {
            TakeChar('+');
            Advance();
        }
        if (!IsDigit(m_ch))
            return false;
        while (IsDigit(m_ch)) {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
    }
    if (m_ch == 'e' || m_ch == 'E') {
        TakeChar(static_cast<char>(m_ch));
        Advance();
        if (m_ch == '+' || m_ch == '-') {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
        if (!IsDigit(m_ch))
            return false;
        while (IsDigit(m_ch)) {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
    }
    return true;
}

// count numbers separated by commas, then the closing character; the
// opening character is already taken.
bool ButeMgr::ScanComposite(char close, int count, bool integers)
{
    ScanBlanks();
    for (int i = 0; i < count; ++i) {
        if (!ScanCompositeNumber(integers))
            return false;
        ScanBlanks();
        const char expected = i + 1 < count ? ',' : close;
        if (m_ch != static_cast<uint8_t>(expected))
            return false;
        TakeChar(expected);
        Advance();
        if (i + 1 < count)
            ScanBlanks();
    }
    return true;
}

// After "(": a cast, a point or a rect.
ButeMgr::Token ButeMgr::ScanParen()
{
    TakeChar('(');
    ScanBlanks();
    if (IsLetter(m_ch)) {
        char word[8] = {};
        size_t n = 0;
        while (IsLetter(m_ch)) {
            if (n < sizeof(word) - 1)
                word[n] = static_cast<char>(m_ch);
            ++n;
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
        ScanBlanks();
        if (m_ch != ')' || n >= sizeof(word))
            return TOKEN_BAD;
        TakeChar(')');
        Advance();
        if (bute_detail::EqualNoCase(word, "DWORD"))
            return TOKEN_DWORD_CAST;
        if (bute_detail::EqualNoCase(word, "BYTE"))
            return TOKEN_BYTE_CAST;
        if (bute_detail::EqualNoCase(word, "FLOAT"))
            return TOKEN_FLOAT_CAST;
        return TOKEN_BAD;
    }
    if (!ScanCompositeNumber(true))
        return TOKEN_BAD;
    ScanBlanks();
    if (m_ch != ',')
        return TOKEN_BAD;
    TakeChar(',');
    Advance();
    ScanBlanks();
    // Second number, then ")" for a point or "," and two more for a rect.
    if (!ScanCompositeNumber(true))
        return TOKEN_BAD;
    ScanBlanks();
    if (m_ch == ')') {
        TakeChar(')');
        Advance();
        return TOKEN_POINT;
    }
    if (m_ch != ',')
        return TOKEN_BAD;
    TakeChar(',');
    Advance();
    return ScanComposite(')', 2, true) ? TOKEN_RECT : TOKEN_BAD;
}

// The rest of a number whose first digit is current. 'sign' is the sign
// already taken, or 0.
ButeMgr::Token ButeMgr::ScanNumber(char sign)
{
    while (IsDigit(m_ch)) {
        TakeChar(static_cast<char>(m_ch));
        Advance();
    }
    bool real = false;
    if (!sign && (IsLetter(m_ch) || m_ch == '_')) {
        // Digits directly followed by a letter make a name (12ab, 5f, 1e5).
        while (IsNameChar(m_ch)) {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
        return TOKEN_IDENTIFIER;
    }
    if (m_ch == '.') {
        real = true;
        TakeChar('.');
        Advance();
        if (m_ch == '+') {
            TakeChar('+');
            Advance();
        }
        if (!IsDigit(m_ch))
            return TOKEN_BAD;
        while (IsDigit(m_ch)) {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
    }
    if ((real || sign) && (m_ch == 'e' || m_ch == 'E')) {
        real = true;
        TakeChar(static_cast<char>(m_ch));
        Advance();
        if (m_ch == '+' || m_ch == '-') {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
        if (!IsDigit(m_ch))
            return TOKEN_BAD;
        while (IsDigit(m_ch)) {
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
    }
    Token kind = real ? TOKEN_REAL : (sign == '-' ? TOKEN_NEG_INT : TOKEN_INT);
    if ((real || sign) && (m_ch == 'f' || m_ch == 'F')) {
        kind = TOKEN_FLOAT;
        Advance();
    }
    // A number glued to more name characters or a second point is malformed.
    if (IsNameChar(m_ch) || m_ch == '.')
        return TOKEN_BAD;
    return kind;
}

ButeMgr::Token ButeMgr::ScanToken()
{
    m_tokenLength = 0;
    m_tokenText[0] = '\0';
    const uint8_t c = m_ch;
    switch (c) {
    case 0:
        return TOKEN_END;
    case ' ':
    case '\t':
    case '\r':
    case '\n':
        while (m_ch == ' ' || m_ch == '\t' || m_ch == '\r' || m_ch == '\n')
            Advance();
        return TOKEN_SKIP;
    case '/':
        Advance();
        if (m_ch == '/') {
            while (m_ch && m_ch != '\n')
                Advance();
            return TOKEN_SKIP;
        }
        if (m_ch == '*') {
            Advance();
            for (;;) {
                if (!m_ch)
                    return TOKEN_BAD;
                if (m_ch == '*') {
                    Advance();
                    if (m_ch == '/') {
                        Advance();
                        return TOKEN_SKIP;
                    }
                    continue;
                }
                Advance();
            }
        }
        return TOKEN_BAD;
    case '[':
        Advance();
        // "[" opens a tag unless a number or a blank follows: then a range.
        if (IsDigit(m_ch) || m_ch == '+' || m_ch == '-' || m_ch == ' ') {
            TakeChar('[');
            return ScanComposite(']', 2, false) ? TOKEN_RANGE : TOKEN_BAD;
        }
        return TOKEN_TAG_OPEN;
    case ']':
        Advance();
        return TOKEN_TAG_CLOSE;
    case '=':
        Advance();
        return TOKEN_ASSIGN;
    case '(':
        Advance();
        return ScanParen();
    case '<':
        Advance();
        TakeChar('<');
        return ScanComposite('>', 3, false) ? TOKEN_VECTOR : TOKEN_BAD;
    case '"':
        Advance();
        for (;;) {
            if (m_ch == 0 || m_ch == '\n' || m_ch == '\r')
                return TOKEN_BAD;
            if (m_ch == '"') {
                Advance();
                if (m_ch != '"')
                    return TOKEN_STRING;
            }
            TakeChar(static_cast<char>(m_ch));
            Advance();
        }
    case '+':
    case '-':
        TakeChar(static_cast<char>(c));
        Advance();
        if (!IsDigit(m_ch))
            return TOKEN_BAD;
        return ScanNumber(static_cast<char>(c));
    default:
        if (IsDigit(c))
            return ScanNumber(0);
        if (IsLetter(c) || c == '_') {
            while (IsNameChar(m_ch)) {
                TakeChar(static_cast<char>(m_ch));
                Advance();
            }
            return TOKEN_IDENTIFIER;
        }
        return TOKEN_BAD;
    }
}

ButeMgr::Token ButeMgr::GetToken()
{
    for (;;) {
        const Token token = ScanToken();
        if (token == TOKEN_SKIP)
            continue;
        if (token == TOKEN_BAD) {
            Report("Bad symbol encountered.");
            return token;
        }
        if (token == TOKEN_IDENTIFIER) {
            if (const bool* keyword = FindKeyword(m_tokenText)) {
                m_tokenValue = *keyword ? 1 : 0;
                return TOKEN_BOOL;
            }
        }
        return token;
    }
}

// ---------------------------------------------------------------------------
// Grammar
// ---------------------------------------------------------------------------
bool ButeMgr::Parse()
{
    GetChar();
    Token token = GetToken();
    if (token == TOKEN_END)
        return true;
    if (token != TOKEN_TAG_OPEN)
        return false;
    for (;;) {
        if (!ParseTag())
            return false;
        token = GetToken();
        if (token == TOKEN_END)
            return true;
        if (token == TOKEN_TAG_OPEN)
            continue;
        if (token != TOKEN_IDENTIFIER)
            return false;
        Token ended = TOKEN_END;
        if (!ParseSymbols(ended))
            return false;
        if (ended == TOKEN_END)
            return true;
    }
}

bool ButeMgr::ParseTag()
{
    Token token = GetToken();
    if (token != TOKEN_IDENTIFIER) {
        if (token != TOKEN_BAD)
            Report("A formatting error in the attribute file was encountered");
        return false;
    }
    m_currentTag = m_tokenText;
    if (!m_pOutput) {
        if (m_pTables->tags.Find(m_tokenText)) {
            Report("Duplicate tag encountered - %s", m_tokenText);
            return false;
        }
        const char* name = PoolText(m_tokenText);
        SymbolTable* table = &m_pTables->tables.emplace_back();
        m_pTables->tags.Insert(name, table);
        m_pTables->tagOrder.push_back(name);
        m_pCurrentTable = table;
    }
    token = GetToken();
    if (token != TOKEN_TAG_CLOSE) {
        if (token != TOKEN_BAD)
            Report("A formatting error in the attribute file was encountered");
        return false;
    }
    return true;
}

bool ButeMgr::ParseSymbols(Token& ended)
{
    for (;;) {
        if (!ParseSymbol())
            return false;
        const Token token = GetToken();
        if (token == TOKEN_END || token == TOKEN_TAG_OPEN) {
            ended = token;
            return true;
        }
        if (token != TOKEN_IDENTIFIER)
            return false;
    }
}

bool ButeMgr::ParseSymbol()
{
    m_currentKey = m_tokenText;
    bool duplicate = false;
    if (!m_pOutput && m_pCurrentTable && m_pCurrentTable->symbols.Find(m_tokenText)) {
        Report("duplicate symbol encountered - %s", m_currentKey.c_str());
        duplicate = true;
    }
    Token token = GetToken();
    if (token != TOKEN_ASSIGN) {
        if (token != TOKEN_BAD)
            Report("A formatting error in the attribute file was encountered");
        return false;
    }
    if (m_pOutput) {
        m_pOutput->push_back(' ');
        m_bEcho = false;
    }
    Token value = GetToken();
    switch (value) {
    case TOKEN_DWORD_CAST:
    case TOKEN_BYTE_CAST:
    case TOKEN_FLOAT_CAST: {
        const Token number = GetToken();
        const Token required = value == TOKEN_FLOAT_CAST ? TOKEN_REAL : TOKEN_INT;
        if (number != required) {
            if (number != TOKEN_BAD)
                Report("A formatting error in the attribute file was encountered");
            return false;
        }
        break;
    }
    case TOKEN_INT:
    case TOKEN_NEG_INT:
    case TOKEN_BOOL:
    case TOKEN_REAL:
    case TOKEN_FLOAT:
    case TOKEN_STRING:
    case TOKEN_RECT:
    case TOKEN_POINT:
    case TOKEN_VECTOR:
    case TOKEN_RANGE:
        break;
    default:
        if (value != TOKEN_BAD)
            Report("Invalid token encountered.");
        return false;
    }
    if (m_pOutput) {
        WriteValue(value);
        m_bEcho = true;
        return true;
    }
    if (!duplicate && m_pCurrentTable)
        return StoreValue(value);
    return true;
}

bool ButeMgr::StoreValue(Token value)
{
    Symbol* symbol = m_pTables->symbols.Take();
    if (!symbol)
        return false;
    const char* text = m_tokenText;
    switch (value) {
    case TOKEN_INT:
    case TOKEN_NEG_INT:
        symbol->kind = KIND_INT;
        symbol->value.i = ButeAtoi(text);
        break;
    case TOKEN_DWORD_CAST:
        symbol->kind = KIND_DWORD;
        symbol->value.dw = ButeStrtoul(text);
        break;
    case TOKEN_BYTE_CAST:
        symbol->kind = KIND_BYTE;
        symbol->value.by = static_cast<uint8_t>(ButeAtoi(text));
        break;
    case TOKEN_BOOL:
        symbol->kind = KIND_BOOL;
        symbol->value.b = m_tokenValue != 0;
        break;
    case TOKEN_REAL:
        symbol->kind = KIND_DOUBLE;
        symbol->value.d = ButeAtof(text);
        break;
    case TOKEN_FLOAT:
    case TOKEN_FLOAT_CAST:
        symbol->kind = KIND_FLOAT;
        symbol->value.f = static_cast<float>(ButeAtof(text));
        break;
    case TOKEN_STRING:
        symbol->kind = KIND_STRING;
        symbol->value.s = PoolText(text);
        break;
    case TOKEN_RECT: {
        ButeRect* cell = m_pTables->rects.Take();
        if (!cell)
            break;
        int32_t v[4] = {};
        ReadNumbers(text, v);
        *cell = ButeRect{v[0], v[1], v[2], v[3]};
        symbol->kind = KIND_RECT;
        symbol->value.rect = cell;
        break;
    }
    case TOKEN_POINT: {
        ButePoint* cell = m_pTables->points.Take();
        if (!cell)
            break;
        int32_t v[2] = {};
        ReadNumbers(text, v);
        *cell = ButePoint{v[0], v[1]};
        symbol->kind = KIND_POINT;
        symbol->value.point = cell;
        break;
    }
    case TOKEN_VECTOR: {
        ButeVector* cell = m_pTables->vectors.Take();
        if (!cell)
            break;
        double v[3] = {};
        ReadNumbers(text, v);
        *cell = ButeVector{v[0], v[1], v[2]};
        symbol->kind = KIND_VECTOR;
        symbol->value.vector = cell;
        break;
    }
    case TOKEN_RANGE: {
        ButeRange* cell = m_pTables->ranges.Take();
        if (!cell)
            break;
        double v[2] = {};
        ReadNumbers(text, v);
        *cell = ButeRange{v[0], v[1]};
        symbol->kind = KIND_RANGE;
        symbol->value.range = cell;
        break;
    }
    default:
        m_pTables->symbols.Give(symbol);
        return false;
    }
    if (symbol->kind == 0) { // a cell could not be had
        m_pTables->symbols.Give(symbol);
        return false;
    }
    m_pCurrentTable->symbols.Insert(PoolText(m_currentKey.c_str()), symbol);
    return true;
}

// ---------------------------------------------------------------------------
// Parse entry points
// ---------------------------------------------------------------------------
bool ButeMgr::ParseInput(ButeInput& input)
{
    m_pInput = &input;
    const bool ok = Parse();
    m_pInput = nullptr;
    if (!ok)
        m_bError = true;
    return ok;
}

bool ButeMgr::ParseStream(std::istream& stream, int offset)
{
    ResetReadState();
    if (offset < 0) {
        m_bError = true;
        return false;
    }
    if (offset > 0)
        stream.ignore(offset);
    StreamInput input(stream);
    return ParseInput(input);
}

bool ButeMgr::ParseBuffer(const void* bytes, size_t size, int offset, const char* name)
{
    m_fileName = name;
    ResetReadState();
    if (offset < 0 || (!bytes && size) || size_t(offset) > size) {
        m_bError = true;
        return false;
    }
    MemoryInput input(static_cast<const char*>(bytes) + offset, size - size_t(offset));
    return ParseInput(input);
}

bool ButeMgr::ParseFile(const char* path, int offset)
{
    if (!path || offset < 0)
        return false;
    FILE* file = KyvOpenFile(path, "rb");
    if (!file)
        return false;
    m_fileName = path;
    ResetReadState();
    if (offset > 0 && std::fseek(file, offset, SEEK_SET) != 0) {
        std::fclose(file);
        m_bError = true;
        return false;
    }
    FileInput input(file);
    const bool ok = ParseInput(input);
    std::fclose(file);
    return ok;
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------
const ButeMgr::Symbol* ButeMgr::FindSymbol(const char* tag, const char* key)
{
    if (!tag || !key)
        return nullptr;
    SymbolTable** table = m_pTables->tags.Find(tag);
    if (!table)
        return nullptr;
    Symbol** symbol = (*table)->symbols.Find(key);
    return symbol ? *symbol : nullptr;
}

const ButeMgr::Symbol* ButeMgr::Lookup(const char* tag, const char* key, int32_t kind, int32_t altKind,
                                       bool reportMissing)
{
    const Symbol* symbol = FindSymbol(tag, key);
    if (symbol && (symbol->kind == kind || symbol->kind == altKind)) {
        m_bSuccess = true;
        return symbol;
    }
    m_bSuccess = false;
    const char* t = tag ? tag : "(null)";
    const char* k = key ? key : "(null)";
    if (symbol)
        Report("Type mismatch - [%s]:%s", t, k);
    if (reportMissing)
        Report("Symbol not found - [%s]:%s", t, k);
    return nullptr;
}

int32_t ButeMgr::GetInt(const char* tag, const char* key, int32_t defaultValue)
{
    const Symbol* s = Lookup(tag, key, KIND_INT, KIND_INT, false);
    return s ? s->value.i : defaultValue;
}

int32_t ButeMgr::GetInt(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_INT, KIND_INT, true);
    return s ? s->value.i : INT32_MIN;
}

uint32_t ButeMgr::GetDword(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_DWORD, KIND_DWORD, true);
    return s ? s->value.dw : 0u;
}

uint8_t ButeMgr::GetByte(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_BYTE, KIND_BYTE, true);
    return s ? s->value.by : uint8_t(0);
}

bool ButeMgr::GetBool(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_BOOL, KIND_BOOL, true);
    return s ? s->value.b : false;
}

float ButeMgr::GetFloat(const char* tag, const char* key, float defaultValue)
{
    const Symbol* s = Lookup(tag, key, KIND_FLOAT, KIND_INT, false);
    if (!s)
        return defaultValue;
    return s->kind == KIND_INT ? static_cast<float>(s->value.i) : s->value.f;
}

float ButeMgr::GetFloat(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_FLOAT, KIND_INT, true);
    if (!s)
        return 1.17549435e-38f;
    return s->kind == KIND_INT ? static_cast<float>(s->value.i) : s->value.f;
}

double ButeMgr::GetDouble(const char* tag, const char* key, double defaultValue)
{
    const Symbol* s = Lookup(tag, key, KIND_DOUBLE, KIND_INT, false);
    if (!s)
        return defaultValue;
    return s->kind == KIND_INT ? static_cast<double>(s->value.i) : s->value.d;
}

double ButeMgr::GetDouble(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_DOUBLE, KIND_INT, true);
    if (!s)
        return 2.2250738585072014e-308;
    return s->kind == KIND_INT ? static_cast<double>(s->value.i) : s->value.d;
}

const char* ButeMgr::GetString(const char* tag, const char* key, const char* defaultValue)
{
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, false);
    return s ? s->value.s : defaultValue;
}

const char* ButeMgr::GetString(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, true);
    return s ? s->value.s : "";
}

namespace {

void CopyCut(const char* text, char* buffer, size_t size)
{
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

void ButeMgr::GetString(const char* tag, const char* key, const char* defaultValue, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, defaultValue == nullptr);
    if (s)
        CopyCut(s->value.s, buffer, size);
    else if (defaultValue)
        CopyCut(defaultValue, buffer, size);
}

void ButeMgr::GetString(const char* tag, const char* key, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, false);
    CopyCut(s ? s->value.s : "", buffer, size);
}

ButeRect ButeMgr::GetRect(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_RECT, KIND_RECT, true);
    return s ? *s->value.rect : ButeRect{};
}

ButePoint ButeMgr::GetPoint(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_POINT, KIND_POINT, true);
    return s ? *s->value.point : ButePoint{};
}

ButeVector ButeMgr::GetVector(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_VECTOR, KIND_VECTOR, true);
    return s ? *s->value.vector : ButeVector{};
}

ButeRange ButeMgr::GetRange(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_RANGE, KIND_RANGE, true);
    return s ? *s->value.range : ButeRange{};
}

bool ButeMgr::Exist(const char* tag, const char* key)
{
    if (!tag)
        return false;
    if (!key)
        return m_pTables->tags.Find(tag) != nullptr;
    return FindSymbol(tag, key) != nullptr;
}

void ButeMgr::GetTags(TagCallback callback, void* userData)
{
    if (!callback)
        return;
    // A copy, so that a callback that parses more cannot upset the walk.
    const std::vector<const char*> order = m_pTables->tagOrder;
    for (const char* name : order)
        if (!callback(name, userData))
            return;
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------
void ButeMgr::WriteValue(Token value)
{
    std::string& out = *m_pOutput;
    const char* tag = m_currentTag.c_str();
    const char* key = m_currentKey.c_str();
    switch (value) {
    case TOKEN_INT:
    case TOKEN_NEG_INT:
        out += ButeFormat("%d", GetInt(tag, key));
        break;
    case TOKEN_DWORD_CAST:
        out += "(DWORD)";
        out += ButeFormat("%u", GetDword(tag, key));
        break;
    case TOKEN_BYTE_CAST:
        out += "(BYTE)";
        out += ButeFormat("%u", unsigned(GetByte(tag, key)));
        break;
    case TOKEN_BOOL:
        out += GetBool(tag, key) ? "TRUE" : "FALSE";
        break;
    case TOKEN_REAL:
        out += WriteReal(GetDouble(tag, key));
        break;
    case TOKEN_FLOAT_CAST:
        out += "(FLOAT)";
        out += WriteReal(GetFloat(tag, key));
        break;
    case TOKEN_FLOAT:
        out += WriteReal(GetFloat(tag, key));
        out += 'f';
        break;
    case TOKEN_STRING: {
        out += '"';
        for (const char* p = GetString(tag, key); *p; ++p) {
            if (*p == '"')
                out += '"';
            out += *p;
        }
        out += '"';
        break;
    }
    case TOKEN_RECT: {
        const ButeRect r = GetRect(tag, key);
        out += ButeFormat("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
        break;
    }
    case TOKEN_POINT: {
        const ButePoint p = GetPoint(tag, key);
        out += ButeFormat("(%d, %d)", p.x, p.y);
        break;
    }
    case TOKEN_VECTOR: {
        const ButeVector v = GetVector(tag, key);
        out += "<" + WriteComponent(v.x) + ", " + WriteComponent(v.y) + ", " + WriteComponent(v.z) + ">";
        break;
    }
    case TOKEN_RANGE: {
        const ButeRange r = GetRange(tag, key);
        out += "[" + WriteComponent(r.min) + ", " + WriteComponent(r.max) + "]";
        break;
    }
    default:
        break;
    }
}

namespace {

bool ReadWholeFile(const char* path, std::string& content)
{
    FILE* file = KyvOpenFile(path, "rb");
    if (!file)
        return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        content.append(chunk, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Writes 'content' beside 'path' and renames it over the target, so a
// failed write never leaves a cut file behind.
bool ReplaceFile(const char* path, const std::string& content)
{
    const std::string target = KyvMapPath(path);
    if (target.empty())
        return false;
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = true;
    size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool ButeMgr::Save(const char* path)
{
    ResetReadState();
    if ((!path || !*path) && m_fileName.IsEmpty())
        return false;
    std::string source;
    if (!ReadWholeFile(m_fileName.c_str(), source))
        return false;
    const CButeString target(path && *path ? path : m_fileName.c_str());

    std::string output;
    output.reserve(source.size() + source.size() / 8);
    MemoryInput input(source.data(), source.size());
    m_pInput = &input;
    m_pOutput = &output;
    m_bEcho = true;
    const bool ok = Parse();
    m_pInput = nullptr;
    m_pOutput = nullptr;
    m_bEcho = false;
    // A source that no longer parses to its end is not written at all.
    if (!ok)
        return false;
    return ReplaceFile(target.c_str(), output);
}
