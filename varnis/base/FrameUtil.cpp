// Small text and numeric utilities of the module.
#include "FrameUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "KyvNumbers.h"
#include "iltclient.h"
#include "KyvNarrowText.h"
#include "KyvText.h"

namespace {

// Edits and splits text, hashes words for comparison, packs colours, builds rotations and reads
// console variables. The integer and float replacers format their value and leave the search to
// ReplaceFirstText; BuildRotation combines the vector helpers with MatrixToQuaternion. The
// animation-key tokens are the state kept here: they are empty until InitAnimationKeyTokens has
// run, so it must come before any lookup that relies on their names.
constexpr size_t kIntListTextMax = 511;

// The character as the game's 8-bit text holds it (signed, as its run-time
// saw it), with a-z made upper case.
int32_t UpperChar(char c)
{
    // The byte 0xE9 counts as -23, not 233, even where plain char is unsigned; otherwise the same
    // word would hash differently from platform to platform.
    const int32_t value = static_cast<signed char>(c);
    return (value >= 'a' && value <= 'z') ? value - ('a' - 'A') : value;
}

// Float to int as the x86 conversion does: out of range (or NaN) gives the
// "integer indefinite" value instead of undefined behaviour.
int32_t TruncateToInt(float value)
{
    // The lower bound rounds to -2147483648 as a float, so that value itself fails the test, but
    // it gets the same result from the fallback. The negated form also catches NaN.
    if (!(value > -2147483649.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The order must follow EAnimationKey, whose values index this table and the token table alike.
const char* const kAnimationKeyNames[kAnimKeyCount] = {
    "fire",     "preparation", "continuestart", "play_specialfx_key", "snd",        "end",       "emoteend",
    "trumpend", "continue",    "readyend",      "woundend",           "createend",  "standbyend", "continueend",
};
HashedToken g_AnimationKeyTokens[kAnimKeyCount];

} // namespace

void ReplaceFirstText(std::string& text, const char* placeholder, const char* value)
{
    if (!placeholder)
        return;
    // An empty placeholder is found at position 0, so the value is then inserted in front of the
    // text.
    const size_t at = text.find(placeholder);
    if (at == std::string::npos)
        return;
    text.replace(at, std::strlen(placeholder), value ? value : "");
}

void ReplaceFirstInt(std::string& text, const char* placeholder, int32_t value)
{
    // The longest value, -2147483648, needs 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    ReplaceFirstText(text, placeholder, buffer);
}

void ReplaceFirstFloat(std::string& text, const char* placeholder, float value)
{
    // The largest float prints as 39 digits, a point and 6 decimals, 47 characters with a sign, so
    // it fits.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", double(value));
    ReplaceFirstText(text, placeholder, buffer);
}

size_t SplitString(const std::string& text, std::vector<std::string>& out, char separator)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // The piece after the last separator is added even when empty: "a,,b" gives "a", ""
            // and "b", and an empty text gives one empty field.
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return out.size();
}

int ParseIntList(const char* text, const char* delimiters, std::vector<int32_t>& out)
{
    if (!text)
        return 1;
    // The cut at 511 characters can fall inside a number, which is then read from its remaining
    // digits.
    char copy[kIntListTextMax + 1];
    const size_t length = strnlen(text, kIntListTextMax);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    std::vector<std::string> tokens;
    SplitByDelimiters(copy, delimiters ? delimiters : "", tokens);
    for (const std::string& token : tokens)
        out.push_back(std::atoi(token.c_str()));
    return 1;
}

bool GetFileBaseName(const char* path, std::string& out)
{
    out = path ? path : "";
    // The cuts work on each other's results: "a/b\c.txt" becomes "a/b\c", then "b\c", then "c".
    const size_t dot = out.rfind('.');
    if (dot != std::string::npos)
        out.erase(dot);
    const size_t slash = out.rfind('/');
    if (slash != std::string::npos)
        out.erase(0, slash + 1);
    const size_t backslash = out.rfind('\\');
    if (backslash != std::string::npos)
        out.erase(0, backslash + 1);
    return true;
}

int CompareNamesNoCase(const char* a, const char* b)
{
    return CompareNoCase(a ? a : "", b ? b : "");
}

void HashedToken::Init()
{
    m_Hash = 0;
    // Unsigned arithmetic lets long texts wrap around. "ab" and "AB" both give 65 * 31 + 66 =
    // 2081.
    for (const char* c = m_pText ? m_pText : ""; *c; ++c)
        m_Hash = m_Hash * 31u + uint32_t(UpperChar(*c));
}

bool operator==(const HashedToken& a, const HashedToken& b)
{
    return a.m_Hash == b.m_Hash && CompareNoCase(a.m_pText ? a.m_pText : "", b.m_pText ? b.m_pText : "") == 0;
}

TokenList::TokenList(uint32_t count, const char* const* texts)
{
    // The slots hold 64 tokens; a longer list is cut rather than overrun.
    m_Count = count < kMaxTokens ? count : kMaxTokens;
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Tokens[i] = HashedToken(texts ? texts[i] : nullptr);
}

const HashedToken& TokenList::Get(uint32_t index) const
{
    // The result is returned by reference, so the empty token has to outlive the call.
    static const HashedToken kEmpty;
    return index < m_Count ? m_Tokens[index] : kEmpty;
}

void InitAnimationKeyTokens()
{
    for (uint32_t i = 0; i < kAnimKeyCount; ++i)
        g_AnimationKeyTokens[i] = HashedToken(kAnimationKeyNames[i]);
}

const HashedToken& GetAnimationKeyToken(EAnimationKey key)
{
    static const HashedToken kNone;
    return key < kAnimKeyCount ? g_AnimationKeyTokens[key] : kNone;
}

uint16_t PackColor565(const LTVector& color)
{
    const int32_t r = TruncateToInt(color.x);
    const int32_t g = TruncateToInt(color.y);
    const int32_t b = TruncateToInt(color.z);
    // Channels run from 0 to 255, and higher bits are masked off, so 256 packs as 0. For (255,
    // 128, 64) the parts are 0xF800, 0x0400 and 0x0008, together 0xFC08.
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b >> 3) & 0x1F));
}

float VectorAngle(const LTVector& a, const LTVector& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const float lengthA = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const float lengthB = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    // Rounding can put parallel vectors just past +-1, where acos has no
    // value; the cosine is kept in range so they give 0 and pi.
    double cosine = double(dot) / double(lengthA * lengthB);
    if (cosine > 1.0)
        cosine = 1.0;
    else if (cosine < -1.0)
        cosine = -1.0;
    return float(std::acos(cosine));
}

LTVector Vec3::Cross(const LTVector& a, const LTVector& b)
{
    // The order decides the sign: a = (0, 0, 1) and b = (0, 1, 0) give (1, 0, 0), while swapped
    // operands give (-1, 0, 0).
    return LTVector(b.y * a.z - b.z * a.y, b.z * a.x - b.x * a.z, b.x * a.y - b.y * a.x);
}

void NormalizeVector(LTVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction; scaling it would make it not-a-number.
    if (length == 0.0f)
        return;
    const float scale = 1.0f / length;
    v.x *= scale;
    v.y *= scale;
    v.z *= scale;
}

LTRotation BuildRotation(const LTVector& forward, const LTVector& up)
{
    LTVector hint = up;
    const float dot = forward.x * up.x + forward.y * up.y + forward.z * up.z;
    // The limit works as a cosine, so both vectors are expected at unit length. With forward and
    // up both (0, 1, 0) the dot is 1, the hint becomes (1, 0, 0) and right comes out as (0, 0, 1).
    if (dot > 0.9f || dot < -0.9f)
        hint = LTVector(forward.y, forward.z, forward.x);
    // up x forward, then forward x right.
    LTVector right = Vec3::Cross(forward, hint);
    // The hint is rarely at a right angle to forward, which leaves the product shorter than 1.
    // Once right has unit length, the corrected up has it too, provided forward does.
    NormalizeVector(right);
    const LTVector correctedUp = Vec3::Cross(right, forward);
    LTMatrix basis;
    const LTVector* axes[3] = {&right, &correctedUp, &forward};
    // The axes go into the columns, the layout MatrixToQuaternion reads; as rows they would give
    // the inverse rotation.
    for (int column = 0; column < 3; ++column) {
        basis.m[0][column] = axes[column]->x;
        basis.m[1][column] = axes[column]->y;
        basis.m[2][column] = axes[column]->z;
    }
    basis.m[3][3] = 1.0f;
    LTRotation rotation;
    MatrixToQuaternion(rotation, basis);
    return rotation;
}

float GetConsoleFloat(const char* name)
{
    if (!g_pLTClient || !name)
        return 0.0f;
    HCONSOLEVAR variable = g_pLTClient->FindConsoleVariable(name);
    return variable ? g_pLTClient->GetConsoleVariableFloat(variable) : 0.0f;
}

int32_t GetConsoleVariableInt(const char* name)
{
    return SaturateCast<int32_t>(GetConsoleFloat(name));
}

bool MaskAllows(int32_t bit, int32_t mask)
{
    // A mask of exactly 1 lets every bit through, not just bit 0. Mask 6 allows bits 1 and 2 but
    // not 0.
    if (mask == 1)
        return true;
    return ((uint32_t(mask) >> (uint32_t(bit) & 31u)) & 1u) != 0;
}

bool MatchOrBoth(int32_t a, int32_t b)
{
    // Only b can stand for both: a = 1 with b = 3 matches, a = 3 with b = 1 does not.
    return b == 3 || a == b;
}
