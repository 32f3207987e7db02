/*
 * Answers questions about a character's look from constant tables, keeping no state between calls.
 * Race and sex choose one of four bodies, whose model, texture names and texture formats come from
 * one array. Other lookups lead from record fields to look slots, from component types to sockets,
 * and from a socket to its name or glow fields. Input outside a table mostly gives -1, null or an
 * empty string. SplitIds stands apart and reads number lists out of text.
 */
#include "AppearanceTables.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CharData.h"
#include "DataRecords.h"

namespace {

struct ParamRow {
    int32_t slot;
    int32_t field;
};

// Rows with a byte offset read the word of the field (offset = field x 4):
// the fields of the look block.
constexpr int32_t kFirstReadField = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook));
constexpr int32_t kLastReadField = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nFashionShown));

// Slots 5 to 7 have no field. Their -1 is only a marker, which GetCharParamIndex refuses to match.
constexpr std::array<ParamRow, 8> kFixedRows = {{
    {0, 20},
    {1, 21},
    {5, -1},
    {6, -1},
    {7, -1},
    {2, 248},
    {3, 249},
    {4, 250},
}};

// The files of one body (race group x sex), in table order.
enum FileKind { kModel, kHair, kTorso, kUpperArm, kLowerArm, kHand, kUpperLeg, kLowerLeg, kFoot, kSkin, kFace, kKinds };

// The eleven strings must stay in the order of FileKind, which indexes them. The hair, skin and
// face entries are printf formats taking two numbers; the others hold no format signs and are
// returned as they are.
#define KYV_FILES(FOLDER, SEX, BODY, N)                                                                              \
    {                                                                                                                \
        "MODELS\\CHARACTER\\" FOLDER "\\" SEX "\\" BODY "_" N "_.LTB",                                             \
            "MODELS\\CHARACTER\\" FOLDER "\\" SEX "\\" BODY "_" N "_HAIR%0.2d_%0.2d.DTX",                          \
            BODY "_" N "_TORSO_DEF.dtx", BODY "_" N "_ARMUPPER_DEF.dtx", BODY "_" N "_ARMLOWER_DEF.dtx",             \
            BODY "_" N "_HAND_DEF.dtx", BODY "_" N "_LEGUPPER_DEF.dtx", BODY "_" N "_LEGLOWER_DEF.dtx",              \
            BODY "_" N "_FOOT_DEF.dtx", "MODELS\\CHARACTER\\" FOLDER "\\" SEX "\\" BODY "_" N "_SKIN%0.2d_%0.2d.DTX", \
            "MODELS\\CHARACTER\\" FOLDER "\\" SEX "\\" BODY "_" N "_FACE%0.2d_%0.2d.dtx"                           \
    }

// [race group][female]
constexpr const char* kFiles[2][2][kKinds] = {
    {KYV_FILES("RACE_1", "MALE", "PLAYERMALE", "1"), KYV_FILES("RACE_1", "FEMALE", "PLAYERFEMALE", "1")},
    {KYV_FILES("RACE_2", "MALE", "PLAYERMALE", "2"), KYV_FILES("RACE_2", "FEMALE", "PLAYERFEMALE", "2")},
};

#undef KYV_FILES

const char* File(int32_t race, int32_t sex, FileKind kind)
{
    if (race < 0 || race > 6 || sex < 0 || sex > 2)
        return nullptr;
    // Races 0 to 3 use the first group and 4 to 6 the second. Only sex 2 selects the female files;
    // 0 and 1 both give the male ones.
    return kFiles[race >= 4 ? 1 : 0][sex == 2 ? 1 : 0][kind];
}

const char* Text(int32_t race, int32_t sex, FileKind kind)
{
    const char* file = File(race, sex, kind);
    return file ? file : "";
}

std::string Format(int32_t race, int32_t sex, FileKind kind, int32_t first, int32_t second)
{
    const char* format = File(race, sex, kind);
    if (!format)
        return std::string();
    char text[160];
    // Race 5, sex 2, hair 3 and 12 end in "PLAYERFEMALE_2_HAIR03_12.DTX", as each number is padded
    // to two digits. Longer output would be cut to the buffer, still terminated.
    std::snprintf(text, sizeof(text), format, first, second);
    return text;
}

// Both hands (3 and 4) share one pair of fields, and so do both shoulders (1 and 2).
constexpr std::array<GlowFields, 5> kGlowRows = {{
    {4, 271, 272},
    {3, 271, 272},
    {0, 273, 274},
    {1, 275, 276},
    {2, 275, 276},
}};

// Sockets 5 and 6 exist for TypeToSocketIndex but have no name, so a valid index can still give
// null.
constexpr std::array<const char*, 7> kSocketNames = {"Head", "LShoulder", "RShoulder", "LHand", "RHand", nullptr,
                                                     nullptr};

} // namespace

int32_t GetCharParamValue(const CHAR_DATA& data, int32_t field)
{
    // Keeps the read inside the look block, both ends included. A stored word of 0xFFFFFFFF also
    // comes back as -1.
    if (field < kFirstReadField || field > kLastReadField)
        return -1;
    return int32_t(data.GetWordAt(field));
}

int32_t GetCharParamIndex(int32_t field)
{
    // Field 248 finds slot 2 in the rows, while 260 falls through to the range below and gives 260
    // - 251 + 8 = 17.
    for (const ParamRow& row : kFixedRows)
        if (row.field == field && field != -1)
            return row.slot;
    // Fields 251 to 270 carry look slots 8 to 27; 271 to 277 none.
    if (field >= 251 && field <= 270)
        return field - 251 + 8;
    return -1;
}

// The result is the index that SocketName and FindGlowFields take.
int32_t TypeToSocketIndex(uint32_t componentType)
{
    switch (componentType) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 12:
        return 3;
    case 13:
        return 4;
    case 14:
        return 5;
    case 15:
        return 6;
    default:
        return -1;
    }
}

const char* SocketName(int32_t index)
{
    return index >= 0 && index < int32_t(kSocketNames.size()) ? kSocketNames[size_t(index)] : nullptr;
}

uint32_t GetComponentSetColumn(const ComponentSet& set, int32_t index)
{
    const uint32_t columns[16] = {set.nComponentID1,  set.nComponentID2,  set.nComponentID3,  set.nComponentID4,
                                  set.nComponentID5,  set.nComponentID6,  set.nComponentID7,  set.nComponentID8,
                                  set.nComponentID9,  set.nComponentID10, set.nComponentID11, set.nComponentID12,
                                  set.nComponentID13, set.nComponentID14, set.nComponentID15, set.nComponentID16};
    // The index counts from 0, so 2 gives nComponentID3; one out of range falls back to the first
    // column.
    return index >= 0 && index < 16 ? columns[index] : columns[0];
}

const GlowFields* FindGlowFields(int32_t socketIndex)
{
    for (const GlowFields& row : kGlowRows)
        if (row.nSocket == socketIndex)
            return &row;
    return nullptr;
}

const char* GetDefaultModel(int32_t race, int32_t sex)
{
    // Null for an unknown race or sex, where the texture getters below give an empty string.
    return File(race, sex, kModel);
}

std::string FormatHairTexture(int32_t race, int32_t sex, int32_t first, int32_t second)
{
    return Format(race, sex, kHair, first, second);
}

std::string FormatSkinTexture(int32_t race, int32_t sex, int32_t first, int32_t second)
{
    return Format(race, sex, kSkin, first, second);
}

std::string FormatFaceTexture(int32_t race, int32_t sex, int32_t first, int32_t second)
{
    return Format(race, sex, kFace, first, second);
}

const char* GetDefaultTorsoTexture(int32_t race, int32_t sex)
{
    // The name comes without a folder, unlike the model path, and the same holds for the other
    // body pieces.
    return Text(race, sex, kTorso);
}
const char* GetDefaultUpperArmTexture(int32_t race, int32_t sex)
{
    return Text(race, sex, kUpperArm);
}
const char* GetDefaultLowerArmTexture(int32_t race, int32_t sex)
{
    return Text(race, sex, kLowerArm);
}
const char* GetDefaultHandTexture(int32_t race, int32_t sex)
{
    return Text(race, sex, kHand);
}
const char* GetDefaultUpperLegTexture(int32_t race, int32_t sex)
{
    return Text(race, sex, kUpperLeg);
}
const char* GetDefaultLowerLegTexture(int32_t race, int32_t sex)
{
    return Text(race, sex, kLowerLeg);
}
const char* GetDefaultFootTexture(int32_t race, int32_t sex)
{
    return Text(race, sex, kFoot);
}

bool IsDefaultPieceName(const char* name)
{
    if (!name)
        return false;
    static constexpr const char* kDefaults[] = {"hair00", "head00",  "body00", "arm00", "cuff00",
                                                "hand00", "thigh00", "leg00",  "foot00"};
    // The match is exact, case included: "Hair00" or "hair01" is not a default piece.
    for (const char* piece : kDefaults)
        if (std::strcmp(piece, name) == 0)
            return true;
    return false;
}

int32_t SplitIds(const char* text, const char* delimiters, std::vector<int32_t>& ids)
{
    if (!text)
        return 1;
    // Only the first 511 characters are read, so a number across that limit is cut short.
    const std::string work(text, strnlen(text, 511));
    // Without delimiters the whole text is one piece, and atoi reads just its leading number.
    const char* cut = delimiters ? delimiters : "";
    size_t start = 0;
    while (start < work.size()) {
        // Skips a whole run of delimiters, so "5;;7;" split at ";" adds 5 and 7 and no zero for
        // the gaps.
        start = work.find_first_not_of(cut, start);
        if (start == std::string::npos)
            break;
        size_t end = work.find_first_of(cut, start);
        if (end == std::string::npos)
            end = work.size();
        // A piece that does not start with a number adds 0. New ids go behind those the caller
        // already has.
        ids.push_back(int32_t(std::atoi(work.substr(start, end - start).c_str())));
        start = end;
    }
    return 1;
}
