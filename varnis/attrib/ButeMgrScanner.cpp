// The attribute parser's scanner: characters from the input, tokens from
// the characters, and the keyword table.
#include "ButeMgr.h"

#include <new>

#include "ButeMgrInput.h"
#include "ButeMgrNameMap.h"
#include "ButeMgrTables.h"

using bute_detail::IsDigit;
using bute_detail::IsLetter;
using bute_detail::IsNameChar;

namespace {

// Turns input characters into tokens with one character of lookahead, m_ch. GetChar refills the
// buffer and loads m_ch, Advance echoes the old character before moving on, and Keep also adds it
// to the token text. ScanToken chooses a scanning routine from the first character; GetToken drops
// skipped text, reports bad symbols and turns keywords into booleans. After ResetReadState a
// character must be loaded before the first token, since a zero m_ch reads as the end. The keyword
// table is shared by every parser and built on first use.
CButeNameMap<bool>* g_pKeywords = nullptr;

const bool* FindKeyword(const char* name)
{
    if (!g_pKeywords)
        ButeMgrCreateKeywords();
    // If the table could not be allocated, TRUE and FALSE come back as plain identifiers.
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
    // Clearing the pointer lets the next lookup build the table again.
    g_pKeywords = nullptr;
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
    // An empty buffer makes the first GetChar fetch a chunk.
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
        // The terminator sits at index n, so the buffer needs kReadChunk + 1 bytes.
        m_readBuffer[n] = '\0';
        m_readPos = 0;
    }
    const uint8_t c = static_cast<uint8_t>(m_readBuffer[m_readPos]);
    // At the end the position stays on the terminator, so later calls ask the input again and keep
    // yielding 0 while it has nothing.
    if (c)
        ++m_readPos;
    // A line is counted when its first character is loaded, so a newline still belongs to the line
    // it ends.
    if (m_bAtLineStart)
        ++m_lineNumber;
    m_bAtLineStart = c == '\n';
    m_ch = c;
}

void ButeMgr::Advance()
{
    // The character being left is echoed, not the one about to load, so the output stops just
    // before the lookahead.
    if (m_bEcho && m_ch && m_pOutput)
        m_pOutput->push_back(static_cast<char>(m_ch));
    GetChar();
}

void ButeMgr::TakeChar(char c)
{
    // Text beyond kTokenTextSize - 1 characters is dropped while scanning goes on; the terminator
    // still fits.
    if (m_tokenLength < kTokenTextSize - 1)
        m_tokenText[m_tokenLength++] = c;
    m_tokenText[m_tokenLength] = '\0';
}

void ButeMgr::Keep()
{
    TakeChar(static_cast<char>(m_ch));
    Advance();
}

bool ButeMgr::KeepDigits()
{
    if (!IsDigit(m_ch))
        return false;
    while (IsDigit(m_ch))
        Keep();
    return true;
}

bool ButeMgr::ScanFraction()
{
    // Takes the point itself; digits must follow, so "5." fails.
    Keep();
    if (m_ch == '+')
        Keep();
    return KeepDigits();
}

bool ButeMgr::ScanExponent()
{
    Keep();
    if (m_ch == '+' || m_ch == '-')
        Keep();
    return KeepDigits();
}

// Takes spaces but not tabs, and keeps them in the token text. The result is true even when there
// were none.
bool ButeMgr::ScanBlanks()
{
    while (m_ch == ' ')
        Keep();
    return true;
}

// One number of a composite value: an optional sign and digits; for reals
// also an optional fraction ("." an optional "+" and digits) and exponent.
bool ButeMgr::ScanCompositeNumber(bool integer)
{
    if (m_ch == '+' || m_ch == '-')
        Keep();
    if (!KeepDigits())
        return false;
    // With integers, "1.5" stops at the point, which the caller then rejects because it wants a
    // comma or the closing character.
    if (integer)
        return true;
    if (m_ch == '.' && !ScanFraction())
        return false;
    if ((m_ch == 'e' || m_ch == 'E') && !ScanExponent())
        return false;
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
        // For a vector's three numbers this expects ',', ',' and then '>'.
        const char expected = i + 1 < count ? ',' : close;
        if (m_ch != static_cast<uint8_t>(expected))
            return false;
        Keep();
        if (i + 1 < count)
            ScanBlanks();
    }
    return true;
}

// After "(": a cast, a point or a rect.
ButeMgr::Token ButeMgr::ScanParen()
{
    // The caller has already advanced past the bracket, so it is added to the text without moving
    // the input.
    TakeChar('(');
    ScanBlanks();
    if (IsLetter(m_ch)) {
        char word[8] = {};
        size_t n = 0;
        while (IsLetter(m_ch)) {
            // Stores at most seven letters, leaving a terminator, while n counts them all. A word
            // of eight or more letters is thus rejected below instead of matching by its
            // beginning.
            if (n < sizeof(word) - 1)
                word[n] = static_cast<char>(m_ch);
            ++n;
            Keep();
        }
        ScanBlanks();
        if (m_ch != ')' || n >= sizeof(word))
            return TOKEN_BAD;
        Keep();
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
    Keep();
    ScanBlanks();
    // Second number, then ")" for a point or "," and two more for a rect.
    if (!ScanCompositeNumber(true))
        return TOKEN_BAD;
    ScanBlanks();
    if (m_ch == ')') {
        Keep();
        return TOKEN_POINT;
    }
    if (m_ch != ',')
        return TOKEN_BAD;
    Keep();
    // Two numbers of the rect are already taken, so two remain.
    return ScanComposite(')', 2, true) ? TOKEN_RECT : TOKEN_BAD;
}

// The rest of a number whose first digit is current. 'sign' is the sign
// already taken, or 0.
ButeMgr::Token ButeMgr::ScanNumber(char sign)
{
    KeepDigits();
    bool real = false;
    // A signed number skips this: "-5f" is a float and "-1e5" a real, while "5f" and "1e5" are
    // names.
    if (!sign && (IsLetter(m_ch) || m_ch == '_')) {
        // Digits directly followed by a letter make a name (12ab, 5f, 1e5).
        while (IsNameChar(m_ch))
            Keep();
        return TOKEN_IDENTIFIER;
    }
    if (m_ch == '.') {
        real = true;
        if (!ScanFraction())
            return TOKEN_BAD;
    }
    if ((real || sign) && (m_ch == 'e' || m_ch == 'E')) {
        real = true;
        if (!ScanExponent())
            return TOKEN_BAD;
    }
    // "5" and "+5" give TOKEN_INT, "-5" TOKEN_NEG_INT and "-5.0" TOKEN_REAL.
    Token kind = real ? TOKEN_REAL : (sign == '-' ? TOKEN_NEG_INT : TOKEN_INT);
    if ((real || sign) && (m_ch == 'f' || m_ch == 'F')) {
        kind = TOKEN_FLOAT;
        // The suffix is passed but not kept, so "2.5f" leaves "2.5" as the token text.
        Advance();
    }
    // A number glued to more name characters or a second point is malformed.
    if (IsNameChar(m_ch) || m_ch == '.')
        return TOKEN_BAD;
    return kind;
}

// Expects m_ch to hold the first character of the token and, on success, leaves it on the first
// one after.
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
            // The newline is left for the next call, which skips it as white space.
            while (m_ch && m_ch != '\n')
                Advance();
            return TOKEN_SKIP;
        }
        if (m_ch == '*') {
            Advance();
            for (;;) {
                // Without this test an unclosed comment would loop forever, since the end of input
                // keeps yielding 0.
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
            // A string must close on the line it began.
            if (m_ch == 0 || m_ch == '\n' || m_ch == '\r')
                return TOKEN_BAD;
            if (m_ch == '"') {
                Advance();
                // A second quote directly after the first stands for one quote in the text: "a""b"
                // yields a"b. The outer quotes are not stored.
                if (m_ch != '"')
                    return TOKEN_STRING;
            }
            Keep();
        }
    case '+':
    case '-':
        Keep();
        if (!IsDigit(m_ch))
            return TOKEN_BAD;
        // m_ch has moved on to the digit, so the sign is passed from c.
        return ScanNumber(static_cast<char>(c));
    default:
        if (IsDigit(c))
            return ScanNumber(0);
        if (IsLetter(c) || c == '_') {
            while (IsNameChar(m_ch))
                Keep();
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
            // The whole name is looked up without regard to case: "true" becomes a boolean,
            // "TRUEST" stays an identifier, and a quoted "TRUE" stays a string.
            if (const bool* keyword = FindKeyword(m_tokenText)) {
                m_tokenValue = *keyword ? 1 : 0;
                return TOKEN_BOOL;
            }
        }
        return token;
    }
}
