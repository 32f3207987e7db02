// The constant tables that the appearance code of players, GUI players and
// attachments shares: the character data fields that carry a look, the
// sockets of the body decorations, the default model and textures of each
// race and sex, and the fields that drive an attachment's glow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CHAR_DATA;
struct ComponentSet;

// The value of a look field (248 to 277) of the character data; -1 for a
// field outside the table.
int32_t GetCharParamValue(const CHAR_DATA& data, int32_t field);
// The look slot of a character data field; -1 when the field has none or is
// not in the table.
int32_t GetCharParamIndex(int32_t field);

// Component type -> socket index (1, 2, 3, 12, 13, 14, 15 -> 0 to 6); -1 for
// other types.
int32_t TypeToSocketIndex(uint32_t componentType);
// "Head", "LShoulder", "RShoulder", "LHand", "RHand" for 0 to 4; null for
// any other index.
const char* SocketName(int32_t index);
// Column nComponentID<index + 1> for 0 to 15; the first column for others.
uint32_t GetComponentSetColumn(const ComponentSet& set, int32_t index);

// The character data fields that make an attachment on a socket glow.
struct GlowFields {
    int32_t nSocket;
    int32_t nAddField;
    int32_t nLevelField;
};
// The glow row of a socket index; null for none.
const GlowFields* FindGlowFields(int32_t socketIndex);

// Race 0-6 and sex 0-2 (2 female) choose the default files. The model is
// null and the formats give empty text outside those ranges.
const char* GetDefaultModel(int32_t race, int32_t sex);
std::string FormatHairTexture(int32_t race, int32_t sex, int32_t first, int32_t second);
std::string FormatSkinTexture(int32_t race, int32_t sex, int32_t first, int32_t second);
std::string FormatFaceTexture(int32_t race, int32_t sex, int32_t first, int32_t second);
// The default body textures; empty text outside the ranges.
const char* GetDefaultTorsoTexture(int32_t race, int32_t sex);
const char* GetDefaultUpperArmTexture(int32_t race, int32_t sex);
const char* GetDefaultLowerArmTexture(int32_t race, int32_t sex);
const char* GetDefaultHandTexture(int32_t race, int32_t sex);
const char* GetDefaultUpperLegTexture(int32_t race, int32_t sex);
const char* GetDefaultLowerLegTexture(int32_t race, int32_t sex);
const char* GetDefaultFootTexture(int32_t race, int32_t sex);

// Whether a piece name is one of the bare default pieces ("hair00",
// "head00", "body00", "arm00", "cuff00", "hand00", "thigh00", "leg00",
// "foot00"; case counts); false for null.
bool IsDefaultPieceName(const char* name);
// Appends the decimal value of each piece of the text between delimiters
// (the first 511 characters are read); 1.
int32_t SplitIds(const char* text, const char* delimiters, std::vector<int32_t>& ids);
