// Small text and numeric utilities of the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KyvText.h" // HashNameNoCase
#include "ltbasedefs.h"

// Replaces the first occurrence of 'placeholder' in 'text' by a value; no
// occurrence leaves the text unchanged.
void ReplaceFirstText(std::string& text, const char* placeholder, const char* value);
void ReplaceFirstInt(std::string& text, const char* placeholder, int32_t value);     // "%d"
void ReplaceFirstFloat(std::string& text, const char* placeholder, float value);     // "%f"

// Cuts 'text' at every separator and appends each piece, empty ones
// included; answers the number of fields in 'out'.
size_t SplitString(const std::string& text, std::vector<std::string>& out, char separator);
// Splits at any of the delimiters (runs count as one) and appends each token
// converted with atoi; only the first 511 characters are looked at. Answers 1.
int ParseIntList(const char* text, const char* delimiters, std::vector<int32_t>& out);
// The path without its extension (from the last ".") and without its folders
// (up to the last "/", then up to the last "\"). Answers true.
bool GetFileBaseName(const char* path, std::string& out);
// A comparison of two names without regard to case, for sorting.
int CompareNamesNoCase(const char* a, const char* b);

// A text with its hash (hash * 31 + upper(c)); the token does not own it.
struct HashedToken {
    uint32_t m_Hash = 0;
    const char* m_pText = "";

    HashedToken() = default;
    explicit HashedToken(const char* text) : m_pText(text ? text : "") { Init(); }
    void Init();
};

// Two tokens are the same word when their hashes match and their texts match
// without regard to case; the hash alone can collide.
bool operator==(const HashedToken& a, const HashedToken& b);

struct TokenList {
    static constexpr uint32_t kMaxTokens = 64;

    // Takes at most 64 texts; a null text becomes the empty token.
    TokenList(uint32_t count, const char* const* texts);

    // The token at the index; the empty token at or beyond the count.
    const HashedToken& Get(uint32_t index) const;

    uint32_t m_Count = 0;
    HashedToken m_Tokens[kMaxTokens];
};

// The words of a model string key, as the animation key handlers read them.
using ModelKeyWord = HashedToken;
using ModelKeyArgs = TokenList;

// The animation-key names the game objects' parser compares against: "fire",
// "preparation", "continuestart", "play_specialfx_key", "snd", "end",
// "emoteend", "trumpend", "continue", "readyend", "woundend", "createend",
// "standbyend", "continueend". Hashed at load.
enum EAnimationKey : uint32_t {
    kAnimKeyFire,
    kAnimKeyPreparation,
    kAnimKeyContinueStart,
    kAnimKeyPlaySpecialFx,
    kAnimKeySound,
    kAnimKeyEnd,
    kAnimKeyEmoteEnd,
    kAnimKeyTrumpEnd,
    kAnimKeyContinue,
    kAnimKeyReadyEnd,
    kAnimKeyWoundEnd,
    kAnimKeyCreateEnd,
    kAnimKeyStandbyEnd,
    kAnimKeyContinueEnd,
    kAnimKeyCount,
};
void InitAnimationKeyTokens();
const HashedToken& GetAnimationKeyToken(EAnimationKey key);

// r, g, b truncated toward zero and packed as 5-6-5 bits.
uint16_t PackColor565(const LTVector& color);
// The angle between two vectors in radians.
float VectorAngle(const LTVector& a, const LTVector& b);

namespace Vec3 {
// b x a: the cross product with the operand order of the engine's vector
// type, whose Cross(b) on a answers b x a.
LTVector Cross(const LTVector& a, const LTVector& b);
} // namespace Vec3

// Scales the vector to length 1 in place; a zero vector stays zero.
void NormalizeVector(LTVector& v);
// The rotation whose basis is (right, up, forward) for a forward direction
// and an up hint; an up hint nearly parallel to forward (|forward . up| above
// 0.9) is replaced by (forward.y, forward.z, forward.x).
LTRotation BuildRotation(const LTVector& forward, const LTVector& up);
// A console variable's value through the client interface, 0 when missing.
float GetConsoleFloat(const char* name);
// The same truncated toward zero to an integer (saturated at the ends of the
// range); 0 when missing.
int32_t GetConsoleVariableInt(const char* name);
// True when mask is 1, else whether bit (bit & 31) of the mask is set.
bool MaskAllows(int32_t bit, int32_t mask);
// True when b is 3 or a equals b.
bool MatchOrBoth(int32_t a, int32_t b);
