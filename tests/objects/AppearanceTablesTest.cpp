// The character appearance tables and the piece-name helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "AppearanceTables.h"
#include "CharData.h"
#include "DataRecords.h"

namespace {

TEST(AppearanceTables, CharacterParameters)
{
    CHAR_DATA data{};
    // Each word holds ten times its index, so a value read back tells which word it came from, and
    // none of them can be mistaken for the -1 of a rejected field.
    for (int word = 0; word < CHAR_DATA::kWordCount; ++word)
        data.SetWordAt(word, uint32_t(word * 10));
    uint32_t at1004 = 0;
    // Byte 1004 is 251 * 4, which ties the field number to the word's place in the record. Copying
    // the bytes avoids reading the record through a pointer of another type.
    std::memcpy(&at1004, reinterpret_cast<const uint8_t*>(&data) + 1004, 4);
    EXPECT_EQ(GetCharParamValue(data, 251), int32_t(at1004));
    EXPECT_EQ(GetCharParamValue(data, 251), 2510);
    EXPECT_EQ(GetCharParamValue(data, 248), 2480);
    EXPECT_EQ(GetCharParamValue(data, 277), 2770);
    EXPECT_EQ(GetCharParamValue(data, 300), -1);
    EXPECT_EQ(GetCharParamValue(data, 278), -1);

    // The slots are not one straight run: 250 gives 4 but 251 gives 8. Fields 251 and 270 both lie
    // 243 above their slots. Field 277 has a value above but no slot here, so the two functions
    // accept different ranges.
    const std::pair<int32_t, int32_t> index[] = {{20, 0},  {21, 1},   {248, 2},  {249, 3}, {250, 4}, {251, 8},
                                                 {270, 27}, {271, -1}, {272, -1}, {277, -1}, {300, -1}, {-1, -1}};
    for (const auto& [field, slot] : index)
        EXPECT_EQ(GetCharParamIndex(field), slot) << field;
}

TEST(AppearanceTables, SocketsColumnsAndGlow)
{
    const std::pair<uint32_t, int32_t> sockets[] = {{1, 0},  {2, 1},  {3, 2},  {12, 3}, {13, 4},
                                                    {14, 5}, {15, 6}, {4, -1}, {0, -1}, {16, -1}};
    for (const auto& [type, socket] : sockets)
        EXPECT_EQ(TypeToSocketIndex(type), socket) << type;
    EXPECT_STREQ(SocketName(0), "Head");
    EXPECT_STREQ(SocketName(1), "LShoulder");
    EXPECT_STREQ(SocketName(2), "RShoulder");
    EXPECT_STREQ(SocketName(3), "LHand");
    EXPECT_STREQ(SocketName(4), "RHand");
    // Sockets 5 and 6 are valid results of TypeToSocketIndex, for types 14 and 15, yet have no
    // name, so a caller must handle null even for a good index.
    EXPECT_EQ(SocketName(5), nullptr);
    EXPECT_EQ(SocketName(6), nullptr);
    EXPECT_EQ(SocketName(7), nullptr);
    EXPECT_EQ(SocketName(-1), nullptr);

    ComponentSet set{};
    // The fill relies on the sixteen columns lying side by side from nComponentID1 on. A field put
    // between them would shift the expected values.
    uint32_t* columns = &set.nComponentID1;
    for (uint32_t i = 0; i < 16; ++i)
        columns[i] = 100 + i;
    EXPECT_EQ(GetComponentSetColumn(set, 0), 100u);
    EXPECT_EQ(GetComponentSetColumn(set, 15), 115u);
    // An index outside 0 to 15 falls back to the first column instead of reporting an error.
    EXPECT_EQ(GetComponentSetColumn(set, 16), 100u);
    EXPECT_EQ(GetComponentSetColumn(set, -1), 100u);

    const int32_t glow[][3] = {{4, 271, 272}, {3, 271, 272}, {0, 273, 274}, {1, 275, 276}, {2, 275, 276}};
    for (const auto& row : glow) {
        const GlowFields* fields = FindGlowFields(row[0]);
        ASSERT_NE(fields, nullptr) << row[0];
        EXPECT_EQ(fields->nAddField, row[1]);
        EXPECT_EQ(fields->nLevelField, row[2]);
    }
    EXPECT_EQ(FindGlowFields(5), nullptr);
    EXPECT_EQ(FindGlowFields(6), nullptr);
}

TEST(AppearanceTables, DefaultFilesByRaceAndSex)
{
    // Races 0 to 3 share the RACE_1 files and 4 to 6 the RACE_2 files. Sex 0 and 1 both give the
    // male model and 2 the female one; other values give null.
    EXPECT_STREQ(GetDefaultModel(0, 0), "MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_.LTB");
    EXPECT_STREQ(GetDefaultModel(3, 1), "MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_.LTB");
    EXPECT_STREQ(GetDefaultModel(4, 2), "MODELS\\CHARACTER\\RACE_2\\FEMALE\\PLAYERFEMALE_2_.LTB");
    EXPECT_STREQ(GetDefaultModel(6, 0), "MODELS\\CHARACTER\\RACE_2\\MALE\\PLAYERMALE_2_.LTB");
    EXPECT_EQ(GetDefaultModel(7, 0), nullptr);
    EXPECT_EQ(GetDefaultModel(0, 3), nullptr);
    EXPECT_EQ(GetDefaultModel(-1, 0), nullptr);

    // Both numbers are padded to two digits. The comparison is case-sensitive, and face files end
    // in ".dtx" while hair and skin files end in ".DTX".
    EXPECT_EQ(FormatFaceTexture(5, 2, 3, 1), "MODELS\\CHARACTER\\RACE_2\\FEMALE\\PLAYERFEMALE_2_FACE03_01.dtx");
    EXPECT_EQ(FormatHairTexture(0, 1, 7, 12), "MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_HAIR07_12.DTX");
    EXPECT_EQ(FormatSkinTexture(2, 2, 1, 0), "MODELS\\CHARACTER\\RACE_1\\FEMALE\\PLAYERFEMALE_1_SKIN01_00.DTX");
    EXPECT_EQ(FormatSkinTexture(7, 0, 1, 1), "");
    EXPECT_EQ(FormatFaceTexture(0, -1, 1, 1), "");

    EXPECT_STREQ(GetDefaultTorsoTexture(4, 0), "PLAYERMALE_2_TORSO_DEF.dtx");
    EXPECT_STREQ(GetDefaultUpperArmTexture(0, 2), "PLAYERFEMALE_1_ARMUPPER_DEF.dtx");
    EXPECT_STREQ(GetDefaultLowerArmTexture(0, 0), "PLAYERMALE_1_ARMLOWER_DEF.dtx");
    EXPECT_STREQ(GetDefaultHandTexture(6, 2), "PLAYERFEMALE_2_HAND_DEF.dtx");
    EXPECT_STREQ(GetDefaultUpperLegTexture(1, 1), "PLAYERMALE_1_LEGUPPER_DEF.dtx");
    EXPECT_STREQ(GetDefaultLowerLegTexture(5, 1), "PLAYERMALE_2_LEGLOWER_DEF.dtx");
    EXPECT_STREQ(GetDefaultFootTexture(3, 2), "PLAYERFEMALE_1_FOOT_DEF.dtx");
    // An unknown race gives an empty string here, whereas GetDefaultModel gives null.
    EXPECT_STREQ(GetDefaultFootTexture(9, 2), "");
}

TEST(AppearanceTables, PieceNamesAndIdLists)
{
    for (const char* name : {"hair00", "head00", "body00", "arm00", "cuff00", "hand00", "thigh00", "leg00", "foot00"})
        EXPECT_TRUE(IsDefaultPieceName(name)) << name;
    // The match is exact in case and length. The cast gives every list element the type const
    // char*, without which the list's type could not be deduced.
    for (const char* name : {"HAIR00", "hair01", "hair00 ", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(IsDefaultPieceName(name)) << (name ? name : "(null)");

    // The 9 already in the list must survive, since SplitIds appends. The empty piece between the
    // two commas is skipped, while "x" is kept as 0.
    std::vector<int32_t> ids{9};
    EXPECT_EQ(SplitIds("12,,-3;x;40", ",;", ids), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 12, -3, 0, 40}));

    // 509 commas and "12" make 511 characters, so the limit falls right before "34". Without it
    // the id would read 1234.
    const std::string longText = std::string(509, ',') + "12" + "34";
    ids.clear();
    SplitIds(longText.c_str(), ",", ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{12})) << "only the first 511 characters are read";
}

} // namespace
