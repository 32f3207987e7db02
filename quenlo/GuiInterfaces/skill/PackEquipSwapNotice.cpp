/*
 * Decodes one notice field by field in wire order, testing the bits left before the fixed words
 * and again before the optional last one.
 */
#include "PackEquipSwapNotice.h"

#include "iltmessage.h"

bool PackEquipSwapNotice::Read(IMessageReader* reader)
{
    if (!reader)
        return false;
    nItemType = reader->ReadBits(32);
    reader->ReadString(szKey, kKeyBytes);
    // The three slot words and the flag bit.
    if (reader->Size() - reader->Tell() < 3 * 32 + 1 || reader->Tell() > reader->Size())
        return false;
    nBagSlot = reader->ReadBits(32);
    nTargetContainer = reader->ReadBits(32);
    nTargetSlot = reader->ReadBits(32);
    bTargetHeldItem = reader->ReadBits(1) != 0;
    // With the flag bit 0, the 97 bits after the key complete the notice.
    if (!bTargetHeldItem)
        return true;
    if (reader->Size() - reader->Tell() < 32)
        return false;
    nTargetItemType = reader->ReadBits(32);
    return true;
}
