// The built-in "LocalData" definition, the record structs and the field tables
// all come from one layout file; these tests hold the three together and
// against the definition's known length and CRC.

#include "DataRecordLayouts.h"
#include "LocalDataDefinition.h"

#include <DataRecords.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A small independent reader of the definition encoding, strict about every
// length, so that a record that says one length and holds another shows up.
struct DefField
{
    std::string name;
    uint16_t type = 0;
    uint16_t count = 0;
};

// One struct serves three record codes. A member that a code does not carry keeps its default, so
// an element has an empty field list and a record has kind 0.
struct Def
{
    uint16_t code = 0;  // 3 record, 4 type, 5 element
    std::string name;
    uint16_t id = 0;
    uint16_t kind = 0;  // types: 22 array, 23 structure
    uint8_t width = 0;  // record length width, or array form byte
    uint16_t ref = 0;   // array: entry type; element: type
    uint16_t recordId = 0;
    std::vector<DefField> fields;
};

struct ParsedDefinition
{
    bool ok = false;
    std::string error;
    std::string streamName;
    std::vector<Def> defs;
    // Set on success only. It includes the end code, so comparing it with the buffer size shows
    // bytes left over behind the definition.
    size_t consumed = 0;
};

// Reads forward over a buffer it does not own, so the bytes must outlive it. A read returns false
// when too few bytes remain, and m_at stays at or below m_n throughout.
class Reader
{
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool U8(uint8_t& v) { return Take(&v, 1); }
    bool U16(uint16_t& v)
    {
        uint8_t b[2];
        if (!Take(b, 2))
            return false;
        // Low byte first: the bytes 00 01 give 0 | 1 << 8 = 256.
        v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Take(b, 4))
            return false;
        // The casts come before the shifts because a byte promotes to int, and a byte of 0x80 or
        // more shifted by 24 would reach the sign bit.
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool Str(std::string& s)
    {
        uint8_t n;
        // Subtracting cannot wrap, because m_at is at most m_n. A failed Str may already have
        // consumed its length byte, so the parser gives up instead of trying again. A length of 0
        // is valid and gives an empty string.
        if (!U8(n) || m_n - m_at < n)
            return false;
        s.assign(reinterpret_cast<const char*>(m_p + m_at), n);
        m_at += n;
        return true;
    }
    size_t At() const { return m_at; }

private:
    bool Take(void* out, size_t n)
    {
        if (m_n - m_at < n)
            return false;
        std::memcpy(out, m_p + m_at, n);
        m_at += n;
        return true;
    }
    const uint8_t* m_p;
    size_t m_n;
    size_t m_at = 0;
};

// Checks the 12-byte header, then reads records of a code, a length and a payload until code 0.
// The payload is decoded by its own inner lengths and the outer length is compared afterwards, so
// the two have to agree. The first error ends the parse.
ParsedDefinition ParseDefinition(const uint8_t* p, size_t n)
{
    ParsedDefinition out;
    auto fail = [&out](std::string why) {
        // The lambda holds out by reference and returns a copy, so definitions read before the
        // error go back with the message while ok stays false.
        out.error = std::move(why);
        return out;
    };
    Reader r(p, n);
    uint32_t config = 0;
    uint8_t magic[8];
    for (uint8_t& b : magic)
        if (!r.U8(b))
            return fail("short header");
    if (std::memcmp(magic, "XDS!0300", 8) != 0 || !r.U32(config) || config != 66668)
        return fail("bad header");
    for (;;)
    {
        uint16_t code, len;
        if (!r.U16(code))
            return fail("no end code");
        // The end code stands alone with no length after it, so it has to be tested before len is
        // read.
        if (code == 0)
            break;
        if (!r.U16(len))
            return fail("short record");
        const size_t payloadEnd = r.At() + len;
        Def d;
        d.code = code;
        bool good = true;
        switch (code)
        {
        case 2:
            // The stream name goes straight into out. Keeping this record out of defs lets the
            // tests take a definition's index as its id minus 256.
            good = r.Str(out.streamName);
            break;
        case 3:
            good = r.Str(d.name) && r.U16(d.id) && r.U8(d.width);
            break;
        case 4:
            good = r.Str(d.name) && r.U16(d.id) && r.U16(d.kind);
            if (good && d.kind == 22)
                good = r.U8(d.width) && d.width < 0x80 && r.U16(d.ref);
            else if (good && d.kind == 23)
            {
                uint16_t count = 0;
                good = r.U16(count);
                // Testing good in the condition stops at the first field that cannot be read. That
                // field is still appended, but the failure below keeps the whole Def out of defs.
                for (uint16_t i = 0; good && i < count; ++i)
                {
                    DefField f;
                    good = r.Str(f.name) && r.U16(f.type) && r.U16(f.count);
                    d.fields.push_back(f);
                }
            }
            else
                good = false;  // the built-in definition uses no other kinds
            break;
        case 5:
            good = r.Str(d.name) && r.U16(d.id) && r.U16(d.ref) && r.U16(d.recordId);
            break;
        default:
            good = false;
        }
        if (!good)
            return fail("bad record with code " + std::to_string(code));
        // If len says 10 and decoding took 8 bytes, the next code would be read from the wrong
        // place, so parsing ends here.
        if (r.At() != payloadEnd)
            return fail("length field disagrees for " + d.name);
        if (code != 2)
            out.defs.push_back(std::move(d));
    }
    out.consumed = r.At();
    out.ok = true;
    return out;
}

const ParsedDefinition& BuiltIn()
{
    // Parsed on first use and then shared. A failed parse is kept as well, which is why the tests
    // assert ok before looking at defs.
    static const ParsedDefinition parsed = ParseDefinition(g_LocalDataDefinition, g_LocalDataDefinitionSize);
    return parsed;
}

// The definition language's structure layout: align to min(size, 4), and a
// misaligned field goes to the next multiple of 4.
uint32_t AlignField(uint32_t running, uint32_t entrySize)
{
    // With running at 5, a 4-byte entry goes to 5 - 1 + 4 = 8, while a 1-byte entry has a = 1 and
    // stays at 5. entrySize must not be 0, since it becomes the divisor.
    const uint32_t a = entrySize < 4 ? entrySize : 4;
    return running % a == 0 ? running : running - running % a + 4;
}

// Bytes in one entry of the type; 0 marks a type these tests do not know. A text is type 32 with
// its length in the field count.
uint32_t BaseTypeSize(uint16_t type)
{
    switch (type)
    {
    case 32: return 1;
    case 36: case 37: case 40: return 4;
    default: return 0;
    }
}

TEST(LocalDataDefinition, HasTheKnownLengthAndCrc)
{
    ASSERT_EQ(g_LocalDataDefinitionSize, 43791u);
    EXPECT_EQ(crc32(0, g_LocalDataDefinition, g_LocalDataDefinitionSize), 0x6C1B35F4u);
}

TEST(LocalDataDefinition, ParsesToTheDefinitionsItDeclares)
{
    const ParsedDefinition& def = BuiltIn();
    ASSERT_TRUE(def.ok) << def.error;
    EXPECT_EQ(def.consumed, size_t(g_LocalDataDefinitionSize));  // the end code is the last byte
    EXPECT_EQ(def.streamName, "LocalData");
    // 394 is one record plus 131 groups of three. The count is asserted because the loop below
    // indexes up to defs[393].
    ASSERT_EQ(def.defs.size(), 394u);

    const Def& record = def.defs[0];
    EXPECT_EQ(record.code, 3);
    EXPECT_EQ(record.name, "LocalData");
    EXPECT_EQ(record.id, 256);
    EXPECT_EQ(record.width, 2);

    // Ids run without a gap from 256, so the next free id after it is 650.
    for (size_t i = 0; i < def.defs.size(); ++i)
        ASSERT_EQ(def.defs[i].id, 256 + i) << def.defs[i].name;

    int structures = 0, arrays = 0, elements = 0;
    size_t fields = 0;
    for (int k = 1; k <= 131; ++k)
    {
        // A group is structure, array, element in that order: k = 1 takes defs[1] to defs[3], and
        // k = 131 takes defs[391] to defs[393].
        const Def& st = def.defs[3 * k - 2];
        const Def& ar = def.defs[3 * k - 1];
        const Def& el = def.defs[3 * k];
        SCOPED_TRACE(st.name);
        structures += st.code == 4 && st.kind == 23;
        arrays += ar.code == 4 && ar.kind == 22;
        elements += el.code == 5;
        fields += st.fields.size();
        EXPECT_EQ(ar.name, "_xdsType" + std::to_string(k));
        EXPECT_EQ(ar.width, 2);  // a 2-byte entry count
        // The links point backwards: an element refers to its array, and the array to the
        // structure of its entries.
        EXPECT_EQ(ar.ref, st.id);
        EXPECT_EQ(el.name, "g_" + st.name);
        EXPECT_EQ(el.id, 256 + 3 * k);
        EXPECT_EQ(el.ref, ar.id);
        EXPECT_EQ(el.recordId, 0);
        for (const DefField& f : st.fields)
        {
            EXPECT_NE(BaseTypeSize(f.type), 0u) << f.name;
            EXPECT_GE(f.count, 1) << f.name;
            EXPECT_TRUE(f.type == 32 || f.count == 1) << f.name;  // only texts repeat
        }
    }
    EXPECT_EQ(structures, 131);
    EXPECT_EQ(arrays, 131);
    EXPECT_EQ(elements, 131);
    EXPECT_EQ(fields, 2099u);
    EXPECT_EQ(def.defs[3].name, "g_QuestData");
    EXPECT_EQ(def.defs.back().name, "g_ConsumeTemplate");
    EXPECT_EQ(def.defs.back().id, 649);
}

// The definition and the field tables are two outputs of one file: the layout
// rule applied to the definition's fields must land on the tables' offsets.
TEST(LocalDataDefinition, LaysOutEveryStructureAsTheFieldTablesSay)
{
    const ParsedDefinition& def = BuiltIn();
    ASSERT_TRUE(def.ok) << def.error;
    ASSERT_EQ(def.defs.size(), 394u);
    for (int k = 1; k <= kDataRecordLayoutCount; ++k)
    {
        // The same groups of three as above, while the tables count from 0. ItemTemplate has
        // element id 274 = 256 + 3 * 6, so k is 6 and its table is g_DataRecordLayouts[5].
        const Def& st = def.defs[3 * k - 2];
        const DataRecordLayout& layout = g_DataRecordLayouts[k - 1];
        SCOPED_TRACE(layout.szName);
        EXPECT_EQ(st.name, layout.szName);
        EXPECT_EQ(layout.nElementId, 256 + 3 * k);
        // Asserted because the loop uses the definition's field number as an index into pFields.
        ASSERT_EQ(st.fields.size(), size_t(layout.nFieldCount));
        uint32_t running = 0;
        for (size_t i = 0; i < st.fields.size(); ++i)
        {
            const DefField& f = st.fields[i];
            const DataRecordField& t = layout.pFields[i];
            // The field is aligned first and running then moves past all its entries: a 64-byte
            // text placed at 4 leaves running at 68.
            const uint32_t at = AlignField(running, BaseTypeSize(f.type));
            EXPECT_EQ(f.name, t.szName);
            EXPECT_EQ(f.type, uint16_t(t.eType));
            EXPECT_EQ(f.count, t.nCount);
            EXPECT_EQ(at, t.nOffset) << t.szName;
            running = at + f.count * BaseTypeSize(f.type);
        }
        // Rounding up to a multiple of 4 keeps the 32-bit fields aligned in the entries that
        // follow: 13 becomes 16, and 16 stays 16.
        EXPECT_EQ((running + 3) & ~3u, layout.nEntrySize);
    }
}

// The structs against the field tables and the figures the layouts state, for
// records with something particular: the biggest entries, a key that is not
// the first field, signed keys, a one-byte field between 32-bit ones.
struct StructCase
{
    const char* name;
    size_t size;
    // Null skips the field check, and offset is then not used.
    const char* field;
    size_t offset;
    int32_t loadPosition;
    // Null stands for a record type without a key, whose nKeyField must be -1.
    const char* key;
};

// sizeof and offsetof come from the compiler, so a changed packing, member type or member order in
// a struct shows up against the tables. The last row checks the size of a type that has load
// position 0.
const StructCase kStructCases[] = {
    {"QuestData", sizeof(QuestData), "nQuestId", offsetof(QuestData, nQuestId), 61, "nQuestId"},
    {"HelpTemplate", sizeof(HelpTemplate), "iHelpId", offsetof(HelpTemplate, iHelpId), 43, nullptr},
    {"ItemTemplate", sizeof(ItemTemplate), "nChantRule", offsetof(ItemTemplate, nChantRule), 59, "nTemplateId"},
    {"ItemTemplate", sizeof(ItemTemplate), "iTimingType", offsetof(ItemTemplate, iTimingType), 59, "nTemplateId"},
    {"ItemTemplate", sizeof(ItemTemplate), "szScriptName", offsetof(ItemTemplate, szScriptName), 59, "nTemplateId"},
    {"ModelSound", sizeof(ModelSound), "nSndId", offsetof(ModelSound, nSndId), 76, "nSndId"},
    {"MonsterTao", sizeof(MonsterTao), "iLevel", offsetof(MonsterTao, iLevel), 71, "iLevel"},
    {"GuildBattleTemplate", sizeof(GuildBattleTemplate), "nBattleModeId", offsetof(GuildBattleTemplate, nBattleModeId), 92, "nBattleModeId"},
    {"StoneComposeTemplate", sizeof(StoneComposeTemplate), "m_nStoneId", offsetof(StoneComposeTemplate, m_nStoneId), 95, "m_nStoneId"},
    {"MapData", sizeof(MapData), "nMapId", offsetof(MapData, nMapId), 1, nullptr},
    {"ArtisanSpellTemplate", sizeof(ArtisanSpellTemplate), nullptr, 0, 0, nullptr},
};

TEST(DataRecordLayouts, StructsAgreeWithTheFieldTables)
{
    for (const StructCase& c : kStructCases)
    {
        SCOPED_TRACE(std::string(c.name) + "." + (c.field ? c.field : ""));
        const DataRecordLayout* layout = FindDataRecordLayout(c.name);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->nEntrySize, c.size);
        EXPECT_EQ(layout->nLoadPosition, c.loadPosition);
        if (c.field)
        {
            const DataRecordField* field = FindDataRecordField(*layout, c.field);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->nOffset, c.offset);
        }
        if (c.key)
        {
            ASSERT_GE(layout->nKeyField, 0);
            EXPECT_STREQ(layout->pFields[layout->nKeyField].szName, c.key);
        }
        else
            EXPECT_EQ(layout->nKeyField, -1);
    }
    // Literal sizes are needed as well: struct and table come from the same layout file, so a
    // mistake there would change both alike and the comparison above would still hold.
    EXPECT_EQ(sizeof(QuestData), 9848u);
    EXPECT_EQ(sizeof(HelpTemplate), 10288u);
    EXPECT_EQ(sizeof(ConsumeTemplate), 16u);
}

TEST(DataRecordLayouts, TablesLoadInTheirFixedOrder)
{
    // 95 tables: 54 lists first, then 41 indexed; 36 record types load nowhere.
    std::vector<const DataRecordLayout*> byPosition(96, nullptr);
    int unloaded = 0;
    // byPosition has 96 slots so that positions 1 to 95 index it directly; slot 0 stays unused.
    for (const DataRecordLayout& layout : g_DataRecordLayouts)
    {
        if (layout.nLoadPosition == 0)
        {
            ++unloaded;
            EXPECT_EQ(layout.nKeyField, -1) << layout.szName;
            continue;
        }
        ASSERT_GE(layout.nLoadPosition, 1);
        ASSERT_LE(layout.nLoadPosition, 95);
        // A slot that is already filled means two tables claim the same position.
        EXPECT_EQ(byPosition[layout.nLoadPosition], nullptr) << layout.szName;
        byPosition[layout.nLoadPosition] = &layout;
    }
    EXPECT_EQ(unloaded, 36);
    for (int pos = 1; pos <= 95; ++pos)
    {
        ASSERT_NE(byPosition[pos], nullptr) << pos;
        // Positions 1 to 54 must have no key field, and 55 to 95 must have one.
        EXPECT_EQ(byPosition[pos]->nKeyField >= 0, pos > 54) << byPosition[pos]->szName;
    }
    EXPECT_STREQ(byPosition[1]->szName, "MapData");
    EXPECT_STREQ(byPosition[54]->szName, "ConsumeTemplate");
    EXPECT_STREQ(byPosition[55]->szName, "KeyWord");
    EXPECT_STREQ(byPosition[95]->szName, "StoneComposeTemplate");
}

TEST(DataRecordLayouts, FindsByElementIdNameAndField)
{
    // Element ids go up by 3 from 259, so 257, 258 and 275 belong to structures and arrays, 256 is
    // the record, and 652 is one step past the last element. 0x10103 is 0x10000 + 259: a lookup
    // that cut the id to 16 bits would wrongly find QuestData.
    struct
    {
        uint32_t id;
        const char* name;
    } const cases[] = {
        {259, "QuestData"}, {274, "ItemTemplate"}, {649, "ConsumeTemplate"},
        {256, nullptr}, {257, nullptr}, {258, nullptr}, {275, nullptr}, {652, nullptr}, {0x10103, nullptr},
    };
    for (const auto& c : cases)
    {
        const DataRecordLayout* layout = FindDataRecordLayout(c.id);
        if (!c.name)
            EXPECT_EQ(layout, nullptr) << c.id;
        else
        {
            ASSERT_NE(layout, nullptr) << c.id;
            EXPECT_STREQ(layout->szName, c.name);
            // Comparing pointers shows that both lookups return the same table entry, not just
            // equal ones.
            EXPECT_EQ(FindDataRecordLayout(c.name), layout);
        }
    }
    EXPECT_EQ(FindDataRecordLayout("questdata"), nullptr);  // names compare exactly
    EXPECT_EQ(FindDataRecordLayout(static_cast<const char*>(nullptr)), nullptr);

    const DataRecordLayout& item = *FindDataRecordLayout("ItemTemplate");
    const DataRecordField* name = FindDataRecordField(item, "szName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->eType, DataFieldType::Char);
    EXPECT_EQ(name->nCount, 64);
    EXPECT_EQ(name->nOffset, offsetof(ItemTemplate, szName));
    EXPECT_EQ(FindDataRecordField(item, "szname"), nullptr);
    EXPECT_EQ(FindDataRecordField(item, nullptr), nullptr);
}

} // namespace
