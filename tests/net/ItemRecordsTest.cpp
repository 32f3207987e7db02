// The shared records of item, trade, mail and award messages.
#include "CatalogueTestSupport.h"

#include "ItemRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using wire::Builder;
using wire::Bytes;
using wire::ReadRecord;
using wire::WriteRecord;

namespace {

uint32_t BitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// An ItemEntry field by field, every word numbered after its position.
Bytes ItemFields(uint32_t id)
{
    Builder b;
    b.u32(id).u32s(11, 1).u8(2).u32s(6, 3).u8(4).u8(5).u8(6).u8(7).u32s(4, 8).u16(12).u32s(12, 9);
    b.chars(36, "Sword").chars(37, "Sharp").u32s(4, 10);
    return b;
}

} // namespace

TEST(ItemRecords, ItemEntryFieldByField)
{
    const auto item = ReadRecord<ItemEntry>(ItemFields(5001));
    EXPECT_EQ(item.nTemplateId, 5001u);
    EXPECT_EQ(item.byTimeLimit, 2);
    EXPECT_EQ(item.bySlot, 5);
    EXPECT_EQ(BitsOf(item.fAttrValues[11]), 9u);
    EXPECT_STREQ(item.szGuid, "Sharp");
    EXPECT_EQ(item.nEnergyB, 10u);
    EXPECT_EQ(ItemEntry::kWireMinSize, 48u + 1 + 24 + 4 + 16 + 2 + 2 + 2 + 16);
}

// A 37-byte item key fills its field: it reads back whole in the field form
// and the image form, and a message built from it carries all 37 bytes.
TEST(ItemRecords, AKeyThatFillsItsFieldStaysWhole)
{
    const std::string key(37, 'k');
    Builder b;
    b.u32(7).u32s(11, 1).u8(2).u32s(6, 3).u8(4).u8(5).u8(6).u8(7).u32s(4, 8).u16(12).u32s(12, 9);
    b.chars(36, std::string(36, 's')).chars(37, key).u32s(4, 10);
    const auto item = ReadRecord<ItemEntry>(b);
    EXPECT_EQ(Codec::FieldText(item.szGuid), key);
    EXPECT_EQ(Codec::FieldText(item.szMaker), std::string(36, 's'));
    EXPECT_EQ(item.nValue220, 10u);

    ItemBlock block{};
    static_cast<ItemEntry&>(block) = item;
    const auto back = ReadRecord<ItemBlock>(WriteRecord(block));
    EXPECT_EQ(Codec::FieldText(back.szGuid), key);
    EXPECT_EQ(Codec::FieldText(back.szMaker), std::string(36, 's'));

    ItemEntry sent{};
    Codec::CopyChars(sent.szGuid, key.c_str());
    EXPECT_EQ(Codec::FieldText(sent.szGuid), key);
    Codec::CopyChars(sent.szGuid, (key + "overflow").c_str());
    EXPECT_EQ(Codec::FieldText(sent.szGuid), key);
}

TEST(ItemRecords, ItemBlockIsTheRecordImage)
{
    ItemBlock item{};
    item.nTemplateId = 0x11223344;
    item.byTimeLimit = 0xAB;
    item.nStackCount = 0x55; // offset 56
    item.byContainer = 2;
    item.bySlot = 77;
    item.fAttrValues[0] = 12.5f; // the bits 0x41480000
    Codec::CopyChars(item.szMaker, "Blade");
    Codec::CopyChars(item.szGuid, "Edge");
    item.nEnergyB = 0xFFFFFFFF;
    const Bytes image = WriteRecord(item);
    ASSERT_EQ(image.size(), 236u);
    Builder expected;
    expected.u32(0x11223344).zeros(44).u8(0xAB).zeros(3).u32(0).u32(0x55).zeros(16).u8(2).u8(77).zeros(2);
    expected.zeros(16).u32(0x41480000).zeros(44).raw("Blade", 5).zeros(31).raw("Edge", 4).zeros(33).zeros(3);
    expected.zeros(12).u32(0xFFFFFFFF);
    EXPECT_EQ(image, expected.bytes());

    const auto back = ReadRecord<ItemBlock>(image);
    EXPECT_EQ(back.bySlot, 77);
    EXPECT_STREQ(back.szMaker, "Blade");

    // A short image reads nothing and keeps the record as it was.
    ItemBlock kept{};
    kept.nTemplateId = 9;
    CPacketBuffer* b = wire::Received(1, Bytes(image.begin(), image.begin() + 235));
    Get(*b, kept);
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->Remaining(), 235);
    EXPECT_EQ(kept.nTemplateId, 9u);
    CPacketBuffer::Free(b);
}

TEST(ItemRecords, TrumpBlockIsTheRecordImage)
{
    TrumpInfoBlock trump{};
    trump.dwUnplaced21 = 7;
    Codec::CopyChars(trump.szKey, "Bell");
    trump.nValue = 3;
    Builder expected;
    expected.zeros(84).u32(7).raw("Bell", 4).zeros(33).zeros(3).u32(3);
    EXPECT_EQ(WriteRecord(trump), expected.bytes());
    EXPECT_EQ(ReadRecord<TrumpInfoBlock>(expected).nValue, 3u);
}

TEST(ItemRecords, WrittenRecords)
{
    LockPasswordEntry lock;
    lock.nValue1 = 1;
    std::memcpy(lock.byPassword1, "old", 3);
    std::memcpy(lock.byPassword2, "new", 3);
    lock.nValue2 = 2;
    lock.nValue3 = 3;
    EXPECT_EQ(WriteRecord(lock), Builder().u32(1).chars(36, "old").chars(36, "new").u32(2).u32(3).bytes());

    MailCreateEntry mail;
    mail.strText2 = "Bob";
    mail.nValue2 = 5;
    mail.byValue = 3;
    mail.nValue4 = 6;
    mail.vItems = {{0x89ABCDEF, 0x01234567}};
    EXPECT_EQ(WriteRecord(mail), Builder()
                                     .str("")
                                     .str("Bob")
                                     .str("")
                                     .str("")
                                     .u32(0)
                                     .u32(5)
                                     .u32(0)
                                     .u8(3)
                                     .u32(6)
                                     .u16(1)
                                     .u32(0x89ABCDEF)
                                     .u32(0x01234567)
                                     .bytes());

    ItemUpgradeEntry upgrade;
    upgrade.dwValues = {1, 2, 3, 4, 5, 6};
    upgrade.byValue2 = 7;
    EXPECT_EQ(WriteRecord(upgrade), Builder().u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u8(0).u8(7).bytes());
    EXPECT_EQ(WriteRecord(ItemSlotRefPair{2, 0x0102, 0x0304}), Bytes({2, 2, 1, 4, 3}));
}

TEST(ItemRecords, MailDataWithNoItemsEndsBehindTheCount)
{
    const auto mail = ReadRecord<MailDataEntry>(Builder().str("hi").u8(1).u32(2).u16(0));
    EXPECT_EQ(mail.strText, "hi");
    EXPECT_TRUE(mail.vItems.empty());

    const auto two = ReadRecord<MailDataEntry>(Builder().str("").u8(0).u32(0).u16(2).add(ItemFields(1)).add(ItemFields(2)));
    ASSERT_EQ(two.vItems.size(), 2u);
    EXPECT_EQ(two.vItems[1].nTemplateId, 2u);
}

TEST(ItemRecords, AwardCountBeyondSixIsReadPastToTheNextList)
{
    auto award = [](Builder& b, uint64_t id) { b.u64(id).u32(1).u32(2).u8(3); };
    Builder b;
    b.u32s(5, 4).u16(7);
    for (uint64_t i = 1; i <= 7; ++i)
        award(b, i);
    // The seventh record has no place and is read past: the second list
    // follows it.
    b.u16(1).u64(0x77).u32(0x88).u32(0x99).u8(0xAA);
    b.chars(256, "Prize");
    CPacketBuffer* buffer = wire::Received(1, b);
    AwardInfoEntry entry;
    Get(*buffer, entry);
    EXPECT_TRUE(buffer->IsValid());
    EXPECT_EQ(buffer->Remaining(), 0);
    EXPECT_EQ(entry.stItems1[5].nItemId, 6u);
    EXPECT_EQ(entry.stItems2[0].nItemId, 0x77u);
    EXPECT_EQ(entry.stItems2[0].byValue, 0xAA);
    EXPECT_EQ(entry.stItems2[1].nItemId, 0u);
    EXPECT_STREQ(entry.szText, "Prize");
    CPacketBuffer::Free(buffer);
}

namespace {

// One field of a record image: where the server puts it, what it puts there
// and how the declaration reads it back.
template <typename Record>
struct ImageField {
    const char* name;
    size_t offset;
    uint32_t value;
    uint32_t (*read)(const Record&);
};

template <typename Record, size_t N>
Bytes ImageOf(size_t size, const ImageField<Record> (&fields)[N])
{
    Bytes image(size, 0);
    for (const auto& field : fields)
        for (size_t i = 0; i < 4; ++i)
            image[field.offset + i] = uint8_t(field.value >> (8 * i));
    return image;
}

} // namespace

// The talisman record as the server sends it, byte for byte: every field the
// record places reads back by its name from its own bytes, and the words no
// field places stay apart from them.
TEST(ItemRecords, TheTalismanRecordReadsEveryPlacedFieldByName)
{
    using R = TrumpInfoBlock;
    const ImageField<R> fields[] = {
        {"owner", 0, 0x11000001, [](const R& r) { return r.nOwnerId; }},
        {"level", 8, 37, [](const R& r) { return r.nLevel; }},
        {"experience", 12, 123456, [](const R& r) { return r.nExperience; }},
        {"mutation experience", 16, 6543, [](const R& r) { return r.nMutationExperience; }},
        {"spell", 76, 50021, [](const R& r) { return r.nSpellId; }},
        {"mutation count", 80, 2, [](const R& r) { return r.nMutationCount; }},
        {"last value", 128, 0xFEEDBEEF, [](const R& r) { return r.nValue; }},
    };
    Bytes image = ImageOf(132, fields);
    // Unplaced words hold values of their own, which no named field picks up.
    for (size_t word : {1u, 5u, 11u, 18u, 21u})
        image[word * 4] = uint8_t(0xA0 + word);
    std::memcpy(image.data() + 88, "TALISMAN-KEY-0123456789-abcdefghijkl", 36);

    const R talisman = ReadRecord<R>(image);
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.read(talisman), field.value);
    }
    EXPECT_EQ(std::string(talisman.szKey, strnlen(talisman.szKey, sizeof(talisman.szKey))),
              "TALISMAN-KEY-0123456789-abcdefghijkl");
    EXPECT_EQ(talisman.dwUnplaced1, 0xA1u);
    EXPECT_EQ(talisman.dwUnplaced5[0], 0xA5u);
    EXPECT_EQ(talisman.dwUnplaced21, 0xB5u);
    // Written back, the image is the same bytes.
    EXPECT_EQ(WriteRecord(talisman), image);
}

// The same record field by field (the detail message's form): the 22 words,
// the key with its count, the last value.
TEST(ItemRecords, TheTalismanRecordFieldByFieldFillsTheSameNames)
{
    Builder b;
    b.u32(7).u32(0xA1).u32(37).u32(123456).u32(6543).u32s(14, 0xA5).u32(50021).u32(2).u32(0xB5);
    b.chars(37, "BELL").u32(9);
    const auto talisman = ReadRecord<TrumpInfoEntry>(b);
    EXPECT_EQ(talisman.nOwnerId, 7u);
    EXPECT_EQ(talisman.nLevel, 37u);
    EXPECT_EQ(talisman.nExperience, 123456u);
    EXPECT_EQ(talisman.nMutationExperience, 6543u);
    EXPECT_EQ(talisman.nSpellId, 50021u);
    EXPECT_EQ(talisman.nMutationCount, 2u);
    EXPECT_STREQ(talisman.szKey, "BELL");
    EXPECT_EQ(talisman.nValue, 9u);
}

// The item record as the server sends it in its image form: every word field
// by its name; the durability at byte 80 and the twelve rolled attribute
// values from byte 96 are floats.
TEST(ItemRecords, TheItemRecordReadsEveryFieldByName)
{
    using R = ItemBlock;
    const ImageField<R> fields[] = {
        {"template", 0, 5001, [](const R& r) { return r.nTemplateId; }},
        {"magic attribute", 12, 301, [](const R& r) { return r.nMagicAttrId; }},
        {"star attribute", 16, 300, [](const R& r) { return r.nStarAttrId; }},
        {"stone 1", 20, 610, [](const R& r) { return r.dwStones[0]; }},
        {"stone 4", 32, 613, [](const R& r) { return r.dwStones[3]; }},
        {"flags", 52, 0x2, [](const R& r) { return r.dwFlags; }},
        {"stack", 56, 20, [](const R& r) { return r.nStackCount; }},
        {"holes", 64, 3, [](const R& r) { return r.nHoles; }},
        {"durability", 80, 0x42AE0000 /* 87.0 */, [](const R& r) { return BitsOf(r.fWear); }},
        {"hit points level", 96, 0x40000000 /* 2.0 */, [](const R& r) { return BitsOf(r.fAttrValues[0]); }},
        {"magic toughness", 140, 0x41400000 /* 12.0 */, [](const R& r) { return BitsOf(r.fAttrValues[11]); }},
        {"energy B", 232, 77, [](const R& r) { return r.nEnergyB; }},
    };
    Bytes image = ImageOf(236, fields);
    image[76] = 1; // container
    image[77] = 11; // slot
    std::memcpy(image.data() + 180, "ITEM-KEY", 8);

    const R item = ReadRecord<R>(image);
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.read(item), field.value);
    }
    EXPECT_EQ(item.fWear, 87.0f);
    EXPECT_EQ(item.fAttrValues[11], 12.0f);
    EXPECT_EQ(item.byContainer, 1);
    EXPECT_EQ(item.bySlot, 11);
    EXPECT_STREQ(item.szGuid, "ITEM-KEY");
    EXPECT_EQ(WriteRecord(item), image);
}
