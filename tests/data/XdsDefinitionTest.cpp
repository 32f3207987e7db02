// Stream definitions: the id rule, the structure layout rule, every refusal,
// the built-in "LocalData", and the write side of the definition operations.
#include "XdsTestSupport.h"

#include "DataRecordLayouts.h"

#include <cstring>

using namespace kyvtest;

namespace {

// Checks how stream definitions are parsed and written by building small definitions in memory,
// opening a stream against each and looking at the resulting definitions and reported messages.
// Open pairs a definition with a file holding no records, so what a test sees comes from the
// definition alone. The stream reads through m_file, so a test closes the stream first and the
// file second. Tests that loop over cases also close the file and clear m_file before the next
// Open, which overwrites the pointer. The last tests run the other way and compare written bytes
// with expected ones.
class XdsDefinitionTest : public XdsFixture {
protected:
    // Opens an empty stream against the definition; null when it fails.
    CxdsStream* Open(const Bytes& definition)
    {
        // The file is only a header and an end code. The definition goes in through memory, so a
        // null result points at the definition and not at the file.
        std::string path = WriteTemp("empty.xds", XdsStreamWriter().End().Get());
        m_file = std::fopen(path.c_str(), "rb");
        return xdsOpen(m_file, "LocalDatas", definition.data(), definition.size(), 'r');
    }
    void TearDown() override
    {
        // A test that closes the file itself must set m_file back to null, or it would be closed a
        // second time here.
        if (m_file)
            std::fclose(m_file);
        XdsFixture::TearDown();
    }
    FILE* m_file = nullptr;
};

struct Offsets {
    std::vector<uint32_t> offsets;
    uint32_t size;
};

// A null definition gives no offsets and size 0, so a failed lookup shows up as a failed
// comparison and not as a crash.
Offsets LayoutOf(const CxdsDef* def)
{
    Offsets out{{}, def ? def->size : 0};
    if (def)
        for (const CxdsField& f : def->fields)
            out.offsets.push_back(f.offset);
    return out;
}

TEST_F(XdsDefinitionTest, StructureLayoutRule)
{
    struct Case {
        const char* name;
        std::vector<XdsFieldSpec> fields;
        std::vector<uint32_t> offsets;
        uint32_t size;
    };
    // Each field is name, type and count. Text takes the next free byte, and wider fields move to
    // a multiple of 4 unless they already fit. Two texts of 3 end at 6, so the int32 goes to 8 and
    // the size is 12. A 2-byte field moves only from an odd position, and then to a multiple of 4:
    // from 1 it goes to 4, not 2, but at 2 it stays. The double lands at 4, not 8, and ends at 12.
    const Case cases[] = {
        {"two texts of 3 then an int32", {{"a", 32, 3}, {"b", 32, 3}, {"c", 36, 1}}, {0, 3, 8}, 12},
        {"count 0 is one value", {{"a", 36, 0}, {"b", 36, 1}}, {0, 4}, 8},
        {"int32 after 65 bytes of text", {{"a", 32, 65}, {"b", 37, 1}}, {0, 68}, 72},
        {"a 2-byte field at an odd size moves by 3", {{"a", 32, 1}, {"b", 35, 1}}, {0, 4}, 8},
        {"a 2-byte field at an even size stays", {{"a", 32, 2}, {"b", 34, 1}}, {0, 2}, 4},
        {"size rounds up to 4", {{"a", 32, 5}}, {0}, 8},
        {"a double aligns like 4", {{"a", 32, 1}, {"b", 41, 1}}, {0, 4}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxdsStream* stream = Open(XdsDsdWriter().StructType("S", 256, c.fields).Definition());
        ASSERT_NE(stream, nullptr);
        Offsets layout = LayoutOf(xdsFindDefByName(stream, "S"));
        EXPECT_EQ(layout.offsets, c.offsets);
        EXPECT_EQ(layout.size, c.size);
        // The stream goes before the file it reads, and m_file is cleared so that TearDown has
        // nothing left to close if a later case stops the test.
        xdsClose(stream);
        std::fclose(m_file);
        m_file = nullptr;
    }
}

// Each case: a definition, whether it parses, and the messages reported.
TEST_F(XdsDefinitionTest, RefusedDefinitions)
{
    // Twelve bytes of header (magic, version, configuration) and then the two-byte end code 0. The
    // "no end code" case below writes the same header without those last two bytes.
    auto header = [](const char* magic, const char* version, uint32_t config) {
        return ByteWriter().Text(magic).Text(version).U32(config).U16(0).Get();
    };
    struct Case {
        const char* name;
        Bytes definition;
        // Separate from the messages, because the two are independent: a bad sign or a bad
        // structure field is reported and the definition still parses.
        bool parses;
        // The exact list in order. It is empty for two of the refused cases, where the data simply
        // runs out: the missing end code and the record shorter than its content.
        std::vector<std::string> errors;
    };
    // Ids start at 256, so a first record numbered 257 already skips ahead. The numbers 999 and 77
    // name nothing that is defined in these cases. A bad field type is fatal for an array, element
    // or attribute, but inside a structure it is only reported.
    const Case cases[] = {
        {"bad magic", header("XDS?", "0300", 66668), false, {"Bad magic number in DSD header"}},
        {"bad version", header("XDS!", "0301", 66668), false, {"Bad version in DSD header"}},
        {"bad configuration", header("XDS!", "0300", 1), false, {"Bad configuration values in DSD header"}},
        {"no end code", ByteWriter().Text("XDS!0300").U32(66668).Get(), false, {}},
        {"id skips ahead", XdsDsdWriter().Record("R", 257, 2).Definition(), false,
         {"Out of order ID in data stream definition"}},
        {"unknown record code", XdsDsdWriter().Raw(9, {}).Definition(), false,
         {"Unsupported record type in data stream definition"}},
        {"unknown type kind",
         XdsDsdWriter().Raw(4, ByteWriter().ShortString("T").U16(256).U16(21).Get()).Definition(), false,
         {"Unsupported type in data stream definition"}},
        {"invalid sign is taken as unsigned", XdsDsdWriter().IntegerType("I", 256, 'x', 4).Definition(), true,
         {"Invalid sign type in xdsDefIntegerType"}},
        {"string encoding", XdsDsdWriter().StringType("S", 256, 8, 1).Definition(), false,
         {"Unsupported string encoding"}},
        {"array without length size", XdsDsdWriter().ArrayType("A", 256, 36, 0).Definition(), false,
         {"Missing length size in array definition"}},
        {"array of nothing", XdsDsdWriter().ArrayType("A", 256, 999, 2).Definition(), false,
         {"Invalid base type in array definition"}},
        {"array of variable entries", XdsDsdWriter().ArrayType("A", 256, 38, 2).Definition(), false,
         {"Attempted to use unsupported feature: variable size array elements"}},
        {"structure field of no type",
         XdsDsdWriter().StructType("S", 256, {{"a", 999, 1}, {"b", 36, 1}}).Definition(), true,
         {"Invalid field type in structure definition"}},
        {"structure field of variable size",
         XdsDsdWriter().StructType("S", 256, {{"a", 38, 1}, {"b", 36, 1}}).Definition(), true,
         {"Invalid variable size field in structure definition"}},
        {"element of no type", XdsDsdWriter().Element("E", 256, 999).Definition(), false,
         {"Invalid base type in element definition"}},
        {"element of a record", XdsDsdWriter().Element("E", 256, 36, 77).Definition(), false,
         {"Invalid record ID in element definition"}},
        {"attribute of a defined type",
         XdsDsdWriter().IntegerType("I", 256, 's', 4).Attribute("A", 257, 256).Definition(), false,
         {"Non-simple base type in attribute definition"}},
        {"attribute of no type", XdsDsdWriter().Attribute("A", 256, 999).Definition(), false,
         {"Invalid base type in attribute definition"}},
        {"attribute of a record", XdsDsdWriter().Attribute("A", 256, 36, 77).Definition(), false,
         {"Invalid record ID in attribute definition"}},
        {"attribute of a kind number", XdsDsdWriter().Attribute("A", 256, 16).Definition(), true, {}},
        {"record length shorter than its content",
         XdsDsdWriter().Raw(3, ByteWriter().ShortString("R").Get()).Definition(), false, {}},
        {"comment", XdsDsdWriter().Comment("anything").Record("R", 256, 2).Definition(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in the fixture, and the comparison below is for the whole list, so each
        // case has to start empty.
        Errors().clear();
        CxdsStream* stream = Open(c.definition);
        EXPECT_EQ(stream != nullptr, c.parses);
        EXPECT_EQ(Errors(), c.errors);
        // For the refused definitions stream is null here, so this line relies on xdsClose
        // accepting null.
        xdsClose(stream);
        std::fclose(m_file);
        m_file = nullptr;
    }
}

// Skipping ahead is refused, but going back is allowed: C takes 256 again and numbering continues
// from there. Lookups by id then find C and D, not A and B, and the next free id is 258 rather
// than 260.
TEST_F(XdsDefinitionTest, IdBelowTheNextFreeIdRestartsNumbering)
{
    CxdsStream* stream = Open(XdsDsdWriter()
                                  .Record("A", 256, 2)
                                  .Record("B", 257, 2)
                                  .Record("C", 256, 2) // back to 256
                                  .Record("D", 257, 2)
                                  .Definition());
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(xdsFindDefById(stream, 256)->name, "C");
    EXPECT_STREQ(xdsFindDefById(stream, 257)->name, "D");
    EXPECT_EQ(stream->nextId, 258);
    xdsClose(stream);
}

TEST_F(XdsDefinitionTest, InvalidSignDefinesUnsigned)
{
    CxdsStream* stream = Open(XdsDsdWriter().IntegerType("I", 256, 'x', 2).Definition());
    ASSERT_NE(stream, nullptr);
    const CxdsDef* def = xdsFindDefByName(stream, "I");
    ASSERT_NE(def, nullptr);
    // The bad sign letter was reported but did not stop the type from being defined; it keeps its
    // stated size of 2.
    EXPECT_FALSE(def->isSigned);
    EXPECT_EQ(def->size, 2u);
    xdsClose(stream);
}

// The built-in definition parses to what the record layouts say.
TEST_F(XdsDefinitionTest, BuiltInLocalData)
{
    size_t length = 0;
    const uint8_t* bytes = GetLocalDataDefinition(&length);
    std::string path = WriteTemp("empty.xds", XdsStreamWriter().End().Get());
    m_file = std::fopen(path.c_str(), "rb");
    CxdsStream* stream = xdsOpen(m_file, "LocalDatas", bytes, length, 'r');
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(Errors().empty());
    // Length and CRC are the two values a file signature is compared with. Any edit to the
    // built-in definition that changes them makes files signed with the old values report a
    // mismatch.
    EXPECT_EQ(stream->definitionLength, 43791u);
    EXPECT_EQ(stream->definitionCrc, 0x6C1B35F4u);
    // One record at 256 plus 131 groups of three ids fill 256 to 649.
    EXPECT_EQ(stream->nextId, 650);
    EXPECT_EQ(stream->name, "LocalData");

    const CxdsDef* record = xdsFindDefById(stream, 256);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, XDS_DEF_RECORD);
    EXPECT_STREQ(record->name, "LocalData");
    EXPECT_EQ(record->width, 2);

    int structs = 0, arrays = 0, elements = 0;
    size_t fields = 0;
    for (int k = 1; k <= 131; ++k) {
        // Each table takes three ids in a row: structure, array, element. For k = 1 they are 257,
        // 258 and 259; for k = 131 they are 647, 648 and 649.
        const CxdsDef* s = xdsFindDefById(stream, uint16_t(254 + 3 * k));
        const CxdsDef* a = xdsFindDefById(stream, uint16_t(255 + 3 * k));
        const CxdsDef* e = xdsFindDefById(stream, uint16_t(256 + 3 * k));
        // Stops the test on a missing id, since everything below reads through these pointers.
        ASSERT_TRUE(s && a && e);
        structs += s->kind == XDS_DEF_TYPE && s->base == XDS_KIND_STRUCT;
        // The array must have a two-byte count and hold the structure of its own group, and the
        // element on the next line must in turn hold this array.
        arrays += a->kind == XDS_DEF_TYPE && a->base == XDS_KIND_ARRAY && a->width == 2 && a->entryType == s->id;
        elements += e->kind == XDS_DEF_ELEMENT && e->base == a->id;
        fields += s->fields.size();
        EXPECT_EQ(std::string(a->name), "_xdsType" + std::to_string(k));

        // Layout by the definition's own rule equals the generated record's.
        const DataRecordLayout& layout = g_DataRecordLayouts[k - 1];
        EXPECT_EQ(std::string("g_") + s->name, e->name);
        EXPECT_EQ(e->id, layout.nElementId);
        EXPECT_EQ(s->size, layout.nEntrySize) << s->name;
        // Has to stop the test when the counts differ, because the loop below indexes both lists
        // with the same i.
        ASSERT_EQ(s->fields.size(), layout.nFieldCount) << s->name;
        for (uint32_t i = 0; i < layout.nFieldCount; ++i)
            EXPECT_EQ(s->fields[i].offset, layout.pFields[i].nOffset) << s->name << "." << s->fields[i].name;
    }
    EXPECT_EQ(structs, 131);
    EXPECT_EQ(arrays, 131);
    EXPECT_EQ(elements, 131);
    EXPECT_EQ(fields, 2099u);
    xdsClose(stream);
}

// The write side: header, name record, each definition record, end code;
// what it writes reads back as the same definition.
TEST_F(XdsDefinitionTest, WriteSideRoundTrips)
{
    std::string path = PathOf("written.dsd");
    FILE* out = std::fopen(path.c_str(), "wb");
    // With no definition given and mode 'w', the stream takes its definition from the calls that
    // follow.
    CxdsStream* w = xdsOpen(out, "Test", nullptr, 0, 'w');
    ASSERT_NE(w, nullptr);
    uint16_t rec = xdsDefRecord(w, "LocalData", 2);
    // The structure takes its id here, before its fields are added, so the array defined after it
    // gets 258.
    uint16_t st = xdsDefStructType(w, "Item");
    EXPECT_TRUE(xdsDefStructField(w, st, "nId", 37, 1));
    EXPECT_TRUE(xdsDefStructField(w, st, "szName", 32, 6));
    EXPECT_TRUE(xdsDefStructEnd(w, st));
    // The entry type is the id returned for the structure, and the final 2 is the size of the
    // count in bytes.
    uint16_t arr = xdsDefArrayType(w, "_xdsType1", st, 0, 2);
    uint16_t el = xdsDefElement(w, "g_Item", arr, 0);
    EXPECT_EQ(rec, 256);
    EXPECT_EQ(st, 257);
    EXPECT_EQ(arr, 258);
    EXPECT_EQ(el, 259);
    // The stream writes through out, so it is closed while the file is still open. Closing the
    // file then flushes the bytes before they are read back below.
    xdsClose(w);
    std::fclose(out);

    const Bytes expected = XdsDsdWriter()
                               .Name("Test")
                               .Record("LocalData", 256, 2)
                               .StructType("Item", 257, {{"nId", 37, 1}, {"szName", 32, 6}})
                               .ArrayType("_xdsType1", 258, 257, 2)
                               .Element("g_Item", 259, 258)
                               .Definition();
    FILE* in = std::fopen(path.c_str(), "rb");
    // Sixteen bytes more than expected, so that surplus output is read too and fails the
    // comparison instead of being cut off unseen.
    Bytes written(expected.size() + 16);
    written.resize(std::fread(written.data(), 1, written.size(), in));
    std::fclose(in);
    EXPECT_EQ(written, expected);

    // A stream opened with a definition defines nothing more.
    CxdsStream* stream = Open(expected);
    ASSERT_NE(stream, nullptr);
    // Id 0 means the definition was not made; the lookup below confirms that nothing was added.
    EXPECT_EQ(xdsDefRecord(stream, "X", 2), 0);
    EXPECT_EQ(xdsFindDefByName(stream, "X"), nullptr);
    // nId ends at 4 and szName at 10, which rounds up to 12.
    EXPECT_EQ(xdsFindDefByName(stream, "Item")->size, 12u);
    xdsClose(stream);
}

// An unknown mode is reported but still gives a stream, and that stream behaves as a writer:
// reading from it fails and closing it leaves a complete empty file.
TEST_F(XdsDefinitionTest, InvalidModeOpensForWriting)
{
    std::string path = PathOf("m.xds");
    FILE* out = std::fopen(path.c_str(), "wb");
    CxdsStream* w = xdsOpen(out, "", nullptr, 0, 'x');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Invalid read/write mode"});
    EXPECT_FALSE(xdsReadRecord(w));
    xdsClose(w);
    std::fclose(out);
    // Four bytes each for magic, version and configuration, plus two for the end code. The empty
    // name adds no name record.
    EXPECT_EQ(std::filesystem::file_size(path), 14u); // header and end code
}

} // namespace
