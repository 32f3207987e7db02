// The attribute parser: the grammar, the values it stores, the entry points
// and the lookups.
#include "ButeMgr.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <istream>
#include <string>
#include <type_traits>
#include <vector>

#include "ButeMgrInput.h"
#include "ButeMgrTables.h"
#include "kyvwin.h"

using bute_detail::FileInput;
using bute_detail::IsDigit;
using bute_detail::MemoryInput;
using bute_detail::StreamInput;

namespace {

// atoi as the Windows run-time computes it: out-of-range values saturate.
int32_t ButeAtoi(const char* text)
{
    // Blanks are not skipped, so the caller has to point at the sign or the first digit. Text
    // without digits gives 0.
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    for (; IsDigit(static_cast<uint8_t>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        // The limit is one above INT32_MAX because -2147483648 needs that magnitude. Stopping here
        // also keeps the 64-bit total from overflowing: "99999999999" stops at 9999999999 and
        // becomes INT32_MAX, or INT32_MIN after a minus sign.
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
        // Past 4294967295 the answer saturates whatever the sign, before the 64-bit total can
        // overflow.
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    const uint32_t v = static_cast<uint32_t>(value);
    // A minus sign wraps modulo 2^32, so "-1" gives 4294967295.
    return negative ? 0u - v : v;
}

// atof over the longest number at the start of 'text'; 'end' receives the
// first character after it. Independent of the process locale.
double ButeAtof(const char* text, const char** end = nullptr)
{
    const char* p = text;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a leading plus.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    double value = 0.0;
    const char* last = p + std::strlen(p);
    auto result = std::from_chars(p, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; atof gives HUGE_VAL or 0.
        const char* e = result.ptr;
        // Looks for the exponent inside the matched number, since its sign tells the two cases
        // apart: "1e-999" gives 0 and "1e999" gives HUGE_VAL.
        const char* x = p;
        while (x < e && *x != 'e' && *x != 'E')
            ++x;
        const bool negativeExponent = x + 1 < e && x[1] == '-';
        value = negativeExponent ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        // Without a number, 'end' goes back to the start, before any sign, so the caller sees that
        // nothing was consumed.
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
    // Only the space counts as a blank; a tab or line end stops the walk.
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
    // For "(1, 2)" the first pass reads 1 and stops at the comma; the second starts after it,
    // skips the blank and reads 2, and the closing character ends the walk.
    for (size_t i = 0; i < N; ++i) {
        p = SkipBlanks(p);
        const char* end = p;
        if constexpr (std::is_floating_point_v<T>) {
            out[i] = static_cast<T>(ButeAtof(p, &end));
        } else {
            // ButeAtoi does not say where it stopped, so the sign and digits are stepped over
            // again here. That includes digits beyond the point where it saturated.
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
        // With no further comma the remaining elements keep what the caller put there, which is
        // why the callers pass zeroed arrays.
        if (*end != ',')
            return;
        p = end + 1;
    }
}

} // namespace

void ButeMgr::SetError(const std::string& message)
{
    // Messages keep at most 2047 characters.
    const std::string cut = message.size() > 2047 ? message.substr(0, 2047) : message;
    // The cut applies to the message alone; the file name and line number in front come on top of
    // it.
    m_errorText.Format("ButeMgr (%s, %d):  %s", m_fileName.c_str(), m_lineNumber, cut.c_str());
}

// ---------------------------------------------------------------------------
// Grammar
// ---------------------------------------------------------------------------
bool ButeMgr::Parse()
{
    // GetChar runs once, ahead of the first token. The input is then zero or more tags, each
    // followed by zero or more symbols, and an empty input counts as a success.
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
        // The identifier just read is still in m_tokenText, where ParseSymbol takes it as the key.
        // 'ended' hands back the token that stopped the symbols; if it was TOKEN_TAG_OPEN, the
        // loop goes straight to ParseTag, because that token is already consumed.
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
        // Here and in ParseSymbol an unexpected token is reported, except TOKEN_BAD, which fails
        // without a message from this level.
        if (token != TOKEN_BAD)
            Report("A formatting error in the attribute file was encountered");
        return false;
    }
    m_currentTag = m_tokenText;
    // With an output set, the parse leaves the tables alone and passes the values to WriteValue
    // instead of storing them.
    if (!m_pOutput) {
        // A repeated tag ends the parse, while a repeated symbol is only reported and skipped.
        if (m_pTables->tags.Find(m_tokenText)) {
            Report("Duplicate tag encountered - %s", m_tokenText);
            return false;
        }
        // The name needs a copy of its own because the next token overwrites m_tokenText. The tag
        // table and tagOrder share that one copy.
        const char* name = PoolText(m_tokenText);
        // The tag table keeps this address, so 'tables' has to be a container that leaves its
        // elements in place as it grows.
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
    // On entry the current token is a key. Each pass parses one symbol and reads one token ahead
    // to see whether another key follows.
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
    // Copied because the tokens for the assignment and the value reuse m_tokenText before the key
    // is needed again.
    m_currentKey = m_tokenText;
    bool duplicate = false;
    if (!m_pOutput && m_pCurrentTable && m_pCurrentTable->symbols.Find(m_tokenText)) {
        Report("duplicate symbol encountered - %s", m_currentKey.c_str());
        // The first value stays. The second is still parsed, so that the tokens keep in step, but
        // it is not stored.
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
        // Echoing is off while the old value is read; WriteValue then supplies the value, and
        // echoing resumes after it.
        m_bEcho = false;
    }
    Token value = GetToken();
    switch (value) {
    case TOKEN_DWORD_CAST:
    case TOKEN_BYTE_CAST:
    case TOKEN_FLOAT_CAST: {
        // 'value' keeps the kind of cast while m_tokenText moves on to the number. A float cast
        // needs TOKEN_REAL and the others TOKEN_INT, so a number read as TOKEN_NEG_INT is refused
        // after any cast.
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
    // The symbol comes from a pool. Every failure after this point must give it back; on success
    // the current table holds it.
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
        // The cast keeps the low eight bits, so 300 is stored as 44.
        symbol->value.by = static_cast<uint8_t>(ButeAtoi(text));
        break;
    case TOKEN_BOOL:
        symbol->kind = KIND_BOOL;
        // The truth value comes from m_tokenValue and not from the text.
        symbol->value.b = m_tokenValue != 0;
        break;
    case TOKEN_REAL:
        // A plain real is kept as a double, which GetFloat does not accept. A value meant for
        // GetFloat has to be a TOKEN_FLOAT, a real after a float cast, or an integer.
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
        // The text is copied into the pool because m_tokenText is reused by the next token.
        symbol->value.s = PoolText(text);
        break;
    case TOKEN_RECT: {
        ButeRect* cell = m_pTables->rects.Take();
        // Without a cell the kind stays unset, and the check after the switch turns that into a
        // failure. The other composite kinds do the same.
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
        // Vectors and ranges are read as doubles through ButeAtof, while rects and points take the
        // integer branch of ReadNumbers.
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
    // This relies on Take handing out symbols with a kind of 0 and on no real kind being 0.
    if (symbol->kind == 0) { // a cell could not be had
        m_pTables->symbols.Give(symbol);
        return false;
    }
    // Inserted last, so a value that could not be stored leaves no key behind. m_tokenText holds
    // the value by now, hence m_currentKey.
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
    // The input is a local object of the entry point, so the pointer must not outlive this call.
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
    // The sign is tested first, since a negative offset would turn into a huge size_t. A null
    // pointer passes only with size 0, and an offset equal to the size leaves nothing to read.
    if (offset < 0 || (!bytes && size) || size_t(offset) > size) {
        m_bError = true;
        return false;
    }
    MemoryInput input(static_cast<const char*>(bytes) + offset, size - size_t(offset));
    return ParseInput(input);
}

bool ButeMgr::ParseFile(const char* path, int offset)
{
    // A bad argument or a file that cannot be opened returns before any state changes: m_fileName
    // and m_bError keep their values. Once the file is open, a failure sets m_bError.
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
    // Closed only after ParseInput returns, since the input reads from this file until then.
    std::fclose(file);
    return ok;
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------
const ButeMgr::Symbol* ButeMgr::FindSymbol(const char* tag, const char* key)
{
    // Reports nothing and leaves m_bSuccess alone, so Exist can use it without disturbing the
    // result of the last lookup.
    if (!tag || !key)
        return nullptr;
    // Find returns the address of the stored pointer, so null means the name is absent and the
    // table itself is one step further.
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
    // Getters that accept a single kind pass it twice. m_bSuccess describes only the latest
    // lookup, so it has to be read before the next one.
    if (symbol && (symbol->kind == kind || symbol->kind == altKind)) {
        m_bSuccess = true;
        return symbol;
    }
    m_bSuccess = false;
    // A null name must not reach the %s in the message.
    const char* t = tag ? tag : "(null)";
    const char* k = key ? key : "(null)";
    // A symbol of the wrong kind is reported even when the caller supplied a default;
    // reportMissing governs only the message below.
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
    // INT32_MIN can also be a stored value, so m_bSuccess is what tells a failure from a real
    // answer.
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
    // An integer is accepted too, so a file may say 3 where a float is wanted. The kind then
    // decides which member of the value is read.
    const Symbol* s = Lookup(tag, key, KIND_FLOAT, KIND_INT, false);
    if (!s)
        return defaultValue;
    return s->kind == KIND_INT ? static_cast<float>(s->value.i) : s->value.f;
}

float ButeMgr::GetFloat(const char* tag, const char* key)
{
    // The fallback is tiny but not zero, so comparing the result with 0 does not detect a failed
    // lookup.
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
    // As with GetFloat, an integer is converted and the fallback is a tiny value above zero.
    const Symbol* s = Lookup(tag, key, KIND_DOUBLE, KIND_INT, true);
    if (!s)
        return 2.2250738585072014e-308;
    return s->kind == KIND_INT ? static_cast<double>(s->value.i) : s->value.d;
}

const char* ButeMgr::GetString(const char* tag, const char* key, const char* defaultValue)
{
    // A hit returns the pooled text itself and not a copy. On a miss the caller's own default
    // pointer comes back, null included.
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, false);
    return s ? s->value.s : defaultValue;
}

const char* ButeMgr::GetString(const char* tag, const char* key)
{
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, true);
    return s ? s->value.s : "";
}

namespace {

// 'size' must be at least 1, or size - 1 would wrap round; both callers return early on 0. The
// result always ends in a zero byte: "abcdef" in a buffer of 4 becomes "abc".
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
    // A null default means that a missing symbol is reported and the buffer keeps its old
    // contents.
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
    // Unlike the overload above, a miss here is not reported and empties the buffer.
    const Symbol* s = Lookup(tag, key, KIND_STRING, KIND_STRING, false);
    CopyCut(s ? s->value.s : "", buffer, size);
}

ButeRect ButeMgr::GetRect(const char* tag, const char* key)
{
    // The caller gets a copy of the stored cell, or one with zero in every field when the lookup
    // fails. The three getters below work alike.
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
    // A null key asks about the tag alone, so a tag without symbols exists too.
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
    // Names come in the order their tags were parsed, and a callback that returns false ends the
    // walk.
    for (const char* name : order)
        if (!callback(name, userData))
            return;
}
