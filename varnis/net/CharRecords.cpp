/*
 * Turns character records into packet bytes and back. Each field list is a macro that expands to
 * comma-separated members of r, and the same list feeds both the writer and the reader, so their
 * order cannot drift apart. A whole record is the leading words, then the look through its own
 * overload, then the remaining fields, and it is read back in that sequence.
 */
#include "CharRecords.h"

// The fields in wire order: the character arrays carry their counts, the
// words do not, so the first two blocks (words 0 to 247) read as one run.
#define KYV_CHAR_WORDS_0(r)                                                                                          \
    r.nCharId, r.nVerifyCode, r.dwUnplaced2, r.nGmLevel, r.szName, r.nRace, r.nSex, r.nChatValue, r.nTitleId,        \
        r.nOpenBagSlots, r.nStorageSize, r.nOpenTalismanSlots, r.nProvinceId, r.nCityId, r.dwUnplaced29, r.nClanPost, \
        r.nGangId, r.nGangPost, r.nLevel, r.nExperience, r.nSin, r.nHp, r.nMp, r.dwUnplaced39, r.nNimbus,             \
        r.nServerLine, r.nMapId, r.fPosX, r.fPosY, r.fPosZ, r.fHeading, r.nLifeState, r.nListOrder, r.dwUnplaced49,  \
        r.nFamilyContribution, r.nGuildContribution, r.dwUnplaced52, r.szUnplaced54, r.szGangName, r.szSpouseName,   \
        r.nSpouseId, r.nArenaLevel, r.nArenaExperience, r.nArenaMatches, r.nArenaWins, r.dwUnplaced93, r.nPkMode, r.dwFlags,                             \
        r.dwUnplaced96, r.nPvpStatus, r.dwUnplaced98, r.nCCQL, r.dwUnplaced115, r.nTalismanExpPool,          \
        r.nTalismanSeconds, r.dwUnplaced128, r.szPlaceName, r.dwUnplaced139, r.nVipCardId, r.nVipCardStart, r.nVipCardNow,         \
        r.nExercise, r.nExercisePoints, r.dwUnplaced153, r.nVipTitleA, r.nVipTitleB, r.dwUnplaced158,               \
        r.nDoubleExpSeconds, r.dwUnplaced161, r.dwWord166, r.nScore, r.nScoreHigh, r.dwUnplaced169, r.nAttack, r.nNobleLevel,    \
        r.dwUnplaced179, r.szUnplaced181, r.nPasswordResetLocked, r.nPasswordRestoreDeadline, r.dwUnplaced247
// Here r is the look itself, a CharDataBlockC, not the CHAR_DATA that holds it.
#define KYV_CHAR_BLOCK_C(r)                                                                                          \
    r.nHairStyle, r.nHairColour, r.nFace, r.nWeaponItemId, r.dwEquipItems, r.nAttachmentState, r.dwUnplaced272,      \
        r.nFashionShown
// These members sit directly in CHAR_DATA but follow the look on the wire. Adding or dropping a
// field in any of the three lists changes the smallest encoding, so the WireMinSize of CHAR_DATA
// in the header has to move with it.
#define KYV_CHAR_BLOCK_D(r)                                                                                          \
    r.nMaxHp, r.nMaxMp, r.nCHG, r.nCMG, r.nCSG, r.nPhyAttackMin, r.nPhyAttackMax, r.nMgcAttackMin, r.nMgcAttackMax,  \
        r.nPhyDefence, r.nMgcDefence, r.fAttackSpeed, r.dwUnplaced290, r.nCHL, r.dwUnplaced297, r.nCPL, r.nCML,       \
        r.dwUnplaced300, r.nMoveSpeed, r.dwUnplaced311, r.nStallOpen, r.szStallName, r.fNobleExperience,             \
        r.nHighestNobleLevel, r.nPvpRule

void Put(CPacketBuffer& b, const CharDataBlockC& r) { Codec::PutFields(b, KYV_CHAR_BLOCK_C(r)); }
void Get(CPacketBuffer& b, CharDataBlockC& r) { Codec::GetFields(b, KYV_CHAR_BLOCK_C(r)); }

void Put(CPacketBuffer& b, const CHAR_DATA& r)
{
    Codec::PutFields(b, KYV_CHAR_WORDS_0(r));
    // The argument's type selects the CharDataBlockC overload, so the look has the same bytes here
    // as when it is written alone.
    Put(b, r.stLook);
    Codec::PutFields(b, KYV_CHAR_BLOCK_D(r));
}
void Get(CPacketBuffer& b, CHAR_DATA& r)
{
    Codec::GetFields(b, KYV_CHAR_WORDS_0(r));
    // Fields carry no tags, so the look is found only by having read exactly the words before it.
    Get(b, r.stLook);
    Codec::GetFields(b, KYV_CHAR_BLOCK_D(r));
}

