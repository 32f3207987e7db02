// The records the windows read, as the server sends them: each built as its
// bytes on the wire (or its memory image), decoded by the message that
// carries it, and read field by field through its declaration. A field
// declared at the wrong place reads another field's distinct value.
#include "CatalogueTestSupport.h"

#include "CharData.h"
#include "SystemMessages.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using wire::Builder;
using wire::Bytes;

// --- the character record -------------------------------------------------------------------------

// Every word of the record carries its own index; a text carries its first
// word's index in letters.
uint32_t CharWord(int word) { return 0xC0DE0000u + uint32_t(word); }
// The longest results, such as "text313", have 7 characters and so fit even the 36-byte fields.
std::string CharText(int firstWord) { return "text" + std::to_string(firstWord); }

// The seven texts: first word and length in words.
constexpr struct {
    // Lengths are in words of four bytes, so {4, 16} is a 64-byte text filling words 4 to 19, and
    // nRace follows at word 20. Likewise {181, 64} ends at 244, right before nPasswordResetLocked
    // at 245. A change here moves what CharDataWire() skips and must agree with the texts table in
    // the test below.
    int first, words;
} kCharTexts[] = {{4, 16}, {54, 9}, {63, 9}, {72, 16}, {130, 9}, {181, 64}, {313, 16}};

// The record on the wire: its words in order, each text as a u16 count and
// all its bytes.
Bytes CharDataWire()
{
    Builder b;
    // The loop has no step of its own: a plain word moves it on by one, a text by its whole
    // length. Word numbers count the record in memory; on the wire the seven u16 counts make it 14
    // bytes longer.
    for (int word = 0; word < CHAR_DATA::kWordCount;) {
        bool text = false;
        for (const auto& t : kCharTexts) {
            if (t.first != word)
                continue;
            // The first argument is the field's size in bytes, 9 words giving 36, and not the
            // length of the text, as the wire carries the unused rest too.
            b.chars(size_t(t.words) * 4, CharText(word));
            word += t.words;
            text = true;
            break;
        }
        if (!text)
            b.u32(CharWord(word++));
    }
    return b;
}

TEST(RecordLayout, CharacterRecordFieldsReadTheirPlacedWords)
{
    // The three u32 stand before the record in this message. The reference r points into created,
    // so created has to outlive the checks below.
    auto created = wire::DecodeAs<CharCreateApprovedMessage>(Builder().u32(1).u32(2).u32(3).add(CharDataWire()));
    const CHAR_DATA& r = created->stChar;

    const struct {
        const char* name;
        // Pointers to members let one loop check all rows; a new unsigned field needs just its
        // name and word number here.
        uint32_t CHAR_DATA::*field;
        int word;
    } words[] = {
        {"nCharId", &CHAR_DATA::nCharId, 0},
        {"nVerifyCode", &CHAR_DATA::nVerifyCode, 1},
        {"nRace", &CHAR_DATA::nRace, 20},
        {"nSex", &CHAR_DATA::nSex, 21},
        {"nOpenBagSlots", &CHAR_DATA::nOpenBagSlots, 24},
        {"nStorageSize", &CHAR_DATA::nStorageSize, 25},
        {"nOpenTalismanSlots", &CHAR_DATA::nOpenTalismanSlots, 26},
        {"nProvinceId", &CHAR_DATA::nProvinceId, 27},
        {"nCityId", &CHAR_DATA::nCityId, 28},
        {"nClanPost", &CHAR_DATA::nClanPost, 31},
        {"nGangId", &CHAR_DATA::nGangId, 32},
        {"nGangPost", &CHAR_DATA::nGangPost, 33},
        {"nLevel", &CHAR_DATA::nLevel, 34},
        {"nExperience", &CHAR_DATA::nExperience, 35},
        {"nSin", &CHAR_DATA::nSin, 36},
        {"nHp", &CHAR_DATA::nHp, 37},
        {"nMp", &CHAR_DATA::nMp, 38},
        {"nNimbus", &CHAR_DATA::nNimbus, 40},
        {"nServerLine", &CHAR_DATA::nServerLine, 41},
        {"nMapId", &CHAR_DATA::nMapId, 42},
        {"nLifeState", &CHAR_DATA::nLifeState, 47},
        {"nListOrder", &CHAR_DATA::nListOrder, 48},
        {"nFamilyContribution", &CHAR_DATA::nFamilyContribution, 50},
        {"nGuildContribution", &CHAR_DATA::nGuildContribution, 51},
        {"nSpouseId", &CHAR_DATA::nSpouseId, 88},
        {"nArenaLevel", &CHAR_DATA::nArenaLevel, 89},
        {"nArenaExperience", &CHAR_DATA::nArenaExperience, 90},
        {"nArenaMatches", &CHAR_DATA::nArenaMatches, 91},
        {"nArenaWins", &CHAR_DATA::nArenaWins, 92},
        {"nPkMode", &CHAR_DATA::nPkMode, 94},
        {"dwFlags", &CHAR_DATA::dwFlags, 95},
        {"nPvpStatus", &CHAR_DATA::nPvpStatus, 97},
        {"nCCQL", &CHAR_DATA::nCCQL, 114},
        {"nTalismanExpPool", &CHAR_DATA::nTalismanExpPool, 126},
        {"nTalismanSeconds", &CHAR_DATA::nTalismanSeconds, 127},
        {"nVipCardId", &CHAR_DATA::nVipCardId, 148},
        {"nVipCardStart", &CHAR_DATA::nVipCardStart, 149},
        {"nVipCardNow", &CHAR_DATA::nVipCardNow, 150},
        {"nExercise", &CHAR_DATA::nExercise, 151},
        {"nExercisePoints", &CHAR_DATA::nExercisePoints, 152},
        {"nVipTitleA", &CHAR_DATA::nVipTitleA, 156},
        {"nVipTitleB", &CHAR_DATA::nVipTitleB, 157},
        {"nDoubleExpSeconds", &CHAR_DATA::nDoubleExpSeconds, 160},
        {"dwWord166", &CHAR_DATA::dwWord166, 166},
        {"nScore", &CHAR_DATA::nScore, 167},
        {"nScoreHigh", &CHAR_DATA::nScoreHigh, 168},
        {"nAttack", &CHAR_DATA::nAttack, 177},
        {"nNobleLevel", &CHAR_DATA::nNobleLevel, 178},
        {"nPasswordResetLocked", &CHAR_DATA::nPasswordResetLocked, 245},
        {"nPasswordRestoreDeadline", &CHAR_DATA::nPasswordRestoreDeadline, 246},
        {"nMaxHp", &CHAR_DATA::nMaxHp, 278},
        {"nMaxMp", &CHAR_DATA::nMaxMp, 279},
        {"nCHG", &CHAR_DATA::nCHG, 280},
        {"nCMG", &CHAR_DATA::nCMG, 281},
        {"nCSG", &CHAR_DATA::nCSG, 282},
        {"nPhyAttackMin", &CHAR_DATA::nPhyAttackMin, 283},
        {"nPhyAttackMax", &CHAR_DATA::nPhyAttackMax, 284},
        {"nMgcAttackMin", &CHAR_DATA::nMgcAttackMin, 285},
        {"nMgcAttackMax", &CHAR_DATA::nMgcAttackMax, 286},
        {"nPhyDefence", &CHAR_DATA::nPhyDefence, 287},
        {"nMgcDefence", &CHAR_DATA::nMgcDefence, 288},
        {"nCHL", &CHAR_DATA::nCHL, 296},
        {"nCPL", &CHAR_DATA::nCPL, 298},
        {"nCML", &CHAR_DATA::nCML, 299},
        {"nMoveSpeed", &CHAR_DATA::nMoveSpeed, 310},
        {"nStallOpen", &CHAR_DATA::nStallOpen, 312},
        {"nHighestNobleLevel", &CHAR_DATA::nHighestNobleLevel, 330},
        {"nPvpRule", &CHAR_DATA::nPvpRule, 331},
    };
    for (const auto& w : words) {
        // Adds the field's name to a failure, which would otherwise show only the line shared by
        // all rows.
        SCOPED_TRACE(w.name);
        EXPECT_EQ(r.*w.field, CharWord(w.word));
        // UpdateEventOf takes a byte offset and gives 768 plus the word number: nLevel is word 34,
        // byte 136, event 802.
        EXPECT_EQ(CHAR_DATA::UpdateEventOf(size_t(w.word) * 4), 768u + uint32_t(w.word));
    }

    const struct {
        const char* name;
        int32_t CHAR_DATA::*field;
        int word;
    } signedWords[] = {{"nGmLevel", &CHAR_DATA::nGmLevel, 3},
                       {"nChatValue", &CHAR_DATA::nChatValue, 22},
                       {"nTitleId", &CHAR_DATA::nTitleId, 23}};
    for (const auto& w : signedWords) {
        SCOPED_TRACE(w.name);
        // The planted words have their top bit set, so these fields read as negative numbers; the
        // cast compares the same 32 bits without mixing signed and unsigned.
        EXPECT_EQ(uint32_t(r.*w.field), CharWord(w.word));
    }

    const struct {
        const char* name;
        float CHAR_DATA::*field;
        int word;
    } floats[] = {{"fPosX", &CHAR_DATA::fPosX, 43},
                  {"fPosY", &CHAR_DATA::fPosY, 44},
                  {"fPosZ", &CHAR_DATA::fPosZ, 45},
                  {"fHeading", &CHAR_DATA::fHeading, 46},
                  {"fAttackSpeed", &CHAR_DATA::fAttackSpeed, 289},
                  {"fNobleExperience", &CHAR_DATA::fNobleExperience, 329}};
    for (const auto& f : floats) {
        SCOPED_TRACE(f.name);
        uint32_t bits = 0;
        // The planted words make odd floats: word 43 reads as about -6.94. Copying the bits allows
        // an exact comparison with the planted word, and memcpy is used since reading a float
        // through a uint32_t pointer would break the aliasing rule.
        std::memcpy(&bits, &(r.*f.field), 4);
        EXPECT_EQ(bits, CharWord(f.word));
    }

    const struct {
        const char* name;
        // Here the table holds pointers into r itself and not members, because the arrays differ
        // in length and the check of their place needs their addresses.
        const char* field;
        int word;
    } texts[] = {{"szName", r.szName, 4},           {"szUnplaced54", r.szUnplaced54, 54},
                 {"szGangName", r.szGangName, 63},  {"szSpouseName", r.szSpouseName, 72},
                 {"szPlaceName", r.szPlaceName, 130}, {"szUnplaced181", r.szUnplaced181, 181},
                 {"szStallName", r.szStallName, 313}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(std::string(t.field), CharText(t.word));
        // The distance from the start of the record shows the text's place in memory: szGangName
        // at word 63 has to begin at byte 252, with no trace of the wire's u16 counts.
        EXPECT_EQ(static_cast<size_t>(t.field - reinterpret_cast<const char*>(&r)), size_t(t.word) * 4);
    }

    // The look block, which the observation record carries on its own.
    const struct {
        const char* name;
        uint32_t CharDataBlockC::*field;
        // Word numbers are still those of the whole record, so these rows check both the order
        // inside the block and where stLook sits in CHAR_DATA.
        int word;
    } look[] = {{"nHairStyle", &CharDataBlockC::nHairStyle, 248},
                {"nHairColour", &CharDataBlockC::nHairColour, 249},
                {"nFace", &CharDataBlockC::nFace, 250},
                {"nWeaponItemId", &CharDataBlockC::nWeaponItemId, 251},
                {"nAttachmentState", &CharDataBlockC::nAttachmentState, 271},
                {"nFashionShown", &CharDataBlockC::nFashionShown, 277}};
    for (const auto& l : look) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(r.stLook.*l.field, CharWord(l.word));
    }
    // The first equipment slot comes right after nWeaponItemId at 251. The two getters below must
    // find the words 14 and 18 places further on, at 266 and 270.
    EXPECT_EQ(r.stLook.dwEquipItems[0], CharWord(252));
    EXPECT_EQ(r.stLook.GetTalismanItemId(), CharWord(266));
    EXPECT_EQ(r.stLook.GetFashionItemId(), CharWord(270));

    // The score spans two words; the masked updates still address words.
    EXPECT_EQ(r.GetScore(), uint64_t(CharWord(168)) << 32 | CharWord(167));
    // GetWordAt takes a word number, not the byte offset that UpdateEventOf wants.
    EXPECT_EQ(r.GetWordAt(310), CharWord(310));
    // kWordCount is the first number past the end and has to give 0. No planted word is 0, so a
    // stray read inside the record would be noticed.
    EXPECT_EQ(r.GetWordAt(CHAR_DATA::kWordCount), 0u);
}

// The fields that no description places read as nothing, whatever the
// record's words hold.
TEST(RecordLayout, UnplacedCharacterFieldsReadAsNothing)
{
    auto created = wire::DecodeAs<CharCreateApprovedMessage>(Builder().u32(1).u32(2).u32(3).add(CharDataWire()));
    const CHAR_DATA& r = created->stChar;
    // No value is a different answer from 0, so has_value() is checked and not a number. As the
    // record is full of planted words, an empty answer cannot come from a blank record. A getter
    // that is given a place in the record no longer belongs in this list.
    for (const std::optional<uint32_t>& unplaced :
         {r.GetGangDevotion(), r.GetGangLeaveTime(), r.GetClanLeaveTime(), r.GetTalismanSp(), r.GetMaxNimbus(),
          r.GetExtraTeleportRecords(), r.GetStoredExperience(), r.GetFatigue(), r.GetFightingState()})
        EXPECT_FALSE(unplaced.has_value());
}

} // namespace
