// The XDS stream reader: header, top-level codes, records and nodes,
// signature, hostile lengths, and the XML form against the binary one.
#include "XdsTestSupport.h"

#include "CxdsArena.h"
#include "LocalDataLoader.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

using namespace kyvtest;

namespace {

// A small definition in the shape of the game's own: the record "LocalData"
// (256) holding an array element of a structure.
//   257 Item {nId uint32, szName char[6], cFlag char, iValue int32}: 0, 4, 10, 12; 16 bytes
//   258 _xdsType1, array of Item with a 2-byte count; 259 g_Item
//   260 fixed: an int32 element; 261 Inner, a record with a 1-byte length
//   262 attr: an int32 attribute
struct Item {
    uint32_t nId;
    // Six bytes from offset 4. The binary form may fill all six, while text converted from XML is
    // cut to five so that a zero remains.
    char szName[6];
    // Offset 10, with one padding byte after it so that iValue starts at 12. That byte is part of
    // the data the tests compare.
    char cFlag;
    int32_t iValue;
};
// The tests use the memory of Item directly as stream data, so its size has to equal the 16 bytes
// the definition's layout rule arrives at.
static_assert(sizeof(Item) == 16);

// The ids have to run from 256 to 262 without a gap, because a definition that skips ahead is
// refused. The tests use these numbers literally, so inserting an entry in the middle shifts every
// later id they expect.
Bytes TestDefinition()
{
    return XdsDsdWriter()
        .Name("Test")
        .Record("LocalData", 256, 2)
        .StructType("Item", 257, {{"nId", 37, 1}, {"szName", 32, 6}, {"cFlag", 32, 1}, {"iValue", 36, 1}})
        .ArrayType("_xdsType1", 258, 257, 2)
        .Element("g_Item", 259, 258)
        .Element("fixed", 260, 36)
        .Record("Inner", 261, 1)
        .Attribute("attr", 262, 36)
        .Definition();
}

std::vector<Item> SampleItems()
{
    // Field by field: assigning whole structs would copy the temporaries'
    // indeterminate padding into the bytes the stream carries.
    std::vector<Item> items(3);
    // Clears the padding byte as well, so that comparing whole entries byte by byte gives the same
    // answer each time.
    std::memset(items.data(), 0, sizeof(Item) * items.size());
    // The values sit at the edges: an unsigned id too large for int32, a name with characters XML
    // must escape, a negative flag, the largest int32, and an entry that is all zero.
    const struct {
        uint32_t nId;
        const char* szName;
        char cFlag;
        int32_t iValue;
    } values[] = {{7, "Sword", 1, -5}, {0xFFFFFFFEu, "a<&>", -3, 2147483647}, {9, "", 0, 0}};
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].nId = values[i].nId;
        // A fixed field: the name fills it, zero-padded, with no room kept for a terminator.
        std::memcpy(items[i].szName, values[i].szName,
                    std::min(std::strlen(values[i].szName), sizeof(items[i].szName)));
        items[i].cFlag = values[i].cFlag;
        items[i].iValue = values[i].iValue;
    }
    return items;
}

// Copies the entries as they lie in memory, padding included; three items give 48 bytes.
Bytes ItemBytes(const std::vector<Item>& items)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(items.data());
    return Bytes(p, p + items.size() * sizeof(Item));
}

// One record with one g_Item element and no signature. The smaller signature cases call
// XdsTableFile directly to add one.
Bytes FileOf(const std::vector<Item>& items)
{
    Bytes data = ItemBytes(items);
    return XdsTableFile(259, data.data(), sizeof(Item), static_cast<uint32_t>(items.size()));
}

class XdsStreamTest : public XdsFixture {};

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------
struct HeaderCase {
    const char* name;
    // A std::string rather than a literal, because the binary header contains zero bytes.
    std::string bytes;
    bool opens;
};

// A file that is neither form is turned down without a message, unlike a bad definition header,
// which is reported. XML may follow white space but nothing else.
TEST_F(XdsStreamTest, HeaderDecidesWhetherThereIsAStream)
{
    // Writes the value low byte first: 66668 is 0x0001046C and becomes 6C 04 01 00. The string is
    // built at a fixed length of 4 so that the zero byte stays in it.
    auto config = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = char(v >> (8 * i));
        return s;
    };
    // The two zero bytes of the end code need the explicit length 2; as a plain literal they would
    // be taken as an empty string.
    const HeaderCase cases[] = {
        {"binary", "XDS!0300" + config(66668) + std::string("\0\0", 2), true},
        {"wrong configuration", "XDS!0300" + config(66667), false},
        {"wrong version", "XDS!0301" + config(66668), false},
        {"short", "XDS!03", false},
        {"empty", "", false},
        {"xml after white space", " \t\r\n<?xml version=\"1.0\"?><LocalDatas></LocalDatas>", true},
        {"neither", "hello world", false},
        {"xml not first", "x<?xml version=\"1.0\"?>", false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Errors().clear();
        XdsRun run = ReadAll(c.bytes, TestDefinition());
        EXPECT_EQ(run.opened, c.opens);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Errors().empty()) << Errors().front(); // a wrong header is not reported
    }
}

// ---------------------------------------------------------------------------
// Binary top-level codes and records, as a table of streams
// ---------------------------------------------------------------------------
struct StreamCase {
    const char* name;
    Bytes stream;
    // What the handler received, in order, including whatever arrived before a failed read.
    std::vector<XdsEvent> events;
    // Empty does not mean success: data that ends too early fails without a message, and then only
    // the absent EndCode event shows it.
    std::vector<std::string> errors;
};

TEST_F(XdsStreamTest, BinaryStreamCases)
{
    const Bytes dsd = TestDefinition();
    // The signature in a file is checked against the length and CRC of the definition's own bytes,
    // so both are computed here and then changed by one in the mismatch cases.
    const uint32_t dsdCrc = xdsCrc32(dsd.data(), dsd.size());
    const std::vector<Item> items = SampleItems();
    const Bytes data = ItemBytes(items);
    const Bytes one(data.begin(), data.begin() + 16);
    const Bytes i32 = BytesOf<int32_t>(-2);

    // The stated record length decides how long nodes are read. With length 0 the record ends at
    // once, and the element's 259 is taken as a top-level code and refused. With length 4 the
    // element is still delivered although it needs 20 bytes (2 for the id, 2 for the count, 16 of
    // data), and the read then fails. In the case cut short, 68 is 2 + 2 + 4 entries of 16, but
    // only one entry is there, so no part of the element is delivered.
    const StreamCase cases[] = {
        {"table file", FileOf(items), {Start(256), Data(259, data), EndCode()}, {}},
        {"markers skipped, empty comment delivered",
         XdsStreamWriter().Code(240).Code(241).Comment({}).Comment({'h', 'i'}).End().Get(),
         {Data(8, {}), Data(8, {'h', 'i'}), EndCode()},
         {}},
        {"zero-length element",
         XdsStreamWriter().BeginRecord(256, 2).ArrayElement(259, 2, 0, nullptr, 0).EndRecord().End().Get(),
         {Start(256), Data(259, {}), EndCode()},
         {}},
        {"matching signature", XdsTableFile(259, one.data(), 16, 1, true, uint32_t(dsd.size()), dsdCrc),
         {Start(256), Data(259, one), EndCode()},
         {}},
        {"signature length differs: reported, reading goes on",
         XdsTableFile(259, one.data(), 16, 1, true, uint32_t(dsd.size()) + 1, dsdCrc),
         {Start(256), Data(259, one), EndCode()},
         {"Stream signature does not match DSD"}},
        {"signature CRC differs", XdsTableFile(259, one.data(), 16, 1, true, uint32_t(dsd.size()), dsdCrc ^ 1),
         {Start(256), Data(259, one), EndCode()},
         {"Stream signature does not match DSD"}},
        {"record length 0: the element becomes a top-level code",
         XdsStreamWriter().RecordHead(256, 2, 0).ArrayElement(259, 2, 1, one.data(), 16).End().Get(),
         {Start(256)},
         {"Invalid data in input stream (expected record ID)"}},
        {"nodes overrun the record: delivered, then the read fails silently",
         XdsStreamWriter().RecordHead(256, 2, 4).ArrayElement(259, 2, 1, one.data(), 16).End().Get(),
         {Start(256), Data(259, one)},
         {}},
        {"two records, each exactly its length",
         XdsStreamWriter()
             .BeginRecord(256, 2).FixedElement(260, i32.data(), 4).EndRecord()
             .BeginRecord(256, 2).FixedElement(260, i32.data(), 4).EndRecord()
             .End().Get(),
         {Start(256), Data(260, i32), Start(256), Data(260, i32), EndCode()},
         {}},
        {"nested record counts its own id",
         XdsStreamWriter()
             .BeginRecord(256, 2).BeginRecord(261, 1).FixedElement(260, i32.data(), 4).EndRecord()
             .FixedElement(262, i32.data(), 4).EndRecord()
             .End().Get(),
         {Start(256), Start(261), Data(260, i32), Data(262, i32), EndCode()},
         {}},
        {"anonymous record", XdsStreamWriter().BeginRecord(15, 2).FixedElement(260, i32.data(), 4).EndRecord().End().Get(),
         {Start(15), Data(260, i32), EndCode()},
         {}},
        {"unknown top-level code", XdsStreamWriter().Code(999).End().Get(), {}, {"Bad record type in input stream"}},
        {"unknown node", XdsStreamWriter().RecordHead(256, 2, 2).Code(999).End().Get(),
         {Start(256)},
         {"Bad node type in input stream"}},
        {"node naming a type", XdsStreamWriter().RecordHead(256, 2, 2).Code(257).End().Get(),
         {Start(256)},
         {"Bad node type in input stream"}},
        {"element cut short by the end of the file",
         XdsStreamWriter().RecordHead(256, 2, 68).Code(259).Raw({4, 0}).Raw(one).Get(),
         {Start(256)},
         {}},
        {"element count far beyond the file",
         XdsStreamWriter().RecordHead(256, 2, 0xFFFF).Code(259).Raw({0xFF, 0xFF}).Raw(one).Get(),
         {Start(256)},
         {}},
        {"comment length beyond the file", XdsStreamWriter().Code(8).Raw({0xFF, 0xFF, 0xFF, 0x7F}).Get(), {}, {}},
        {"definition records inside the stream change nothing",
         XdsStreamWriter()
             .Definitions(XdsDsdWriter().Element("g_Item", 259, 36).Record("Other", 600, 4).Records())
             .BeginRecord(256, 2).ArrayElement(259, 2, 3, data.data(), data.size()).EndRecord()
             .End().Get(),
         {Start(256), Data(259, data), EndCode()},
         {}},
        {"code 1 is refused", XdsStreamWriter().Code(1).Raw({0, 0}).End().Get(), {},
         {"Unsupported record type in data stream definition"}},
        {"stream without end code", XdsStreamWriter().BeginRecord(256, 2).FixedElement(260, i32.data(), 4).EndRecord().Get(),
         {Start(256), Data(260, i32)},
         {}},
    };
    for (const StreamCase& c : cases) {
        // Each stream is read with both settings of shared and must give the same events and
        // messages.
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shared ? ", shared definition" : ""));
            Errors().clear();
            XdsRun run = ReadAll(c.stream, dsd, 32, shared);
            // All these files have a good header, so the stream opens even where its content is
            // bad; the damage must show up while reading.
            ASSERT_TRUE(run.opened);
            EXPECT_EQ(run.events, c.events);
            EXPECT_EQ(Errors(), c.errors);
        }
    }
}

TEST_F(XdsStreamTest, ReadsNothingAfterTheEnd)
{
    std::string path = WriteTemp("t.xds", FileOf(SampleItems()));
    FILE* file = std::fopen(path.c_str(), "rb");
    // Held in a variable so that the definition bytes outlive the stream.
    const Bytes dsd = TestDefinition();
    CxdsStream* stream = xdsOpen(file, "LocalDatas", dsd.data(), dsd.size(), 'r');
    ASSERT_NE(stream, nullptr);
    std::vector<XdsEvent> events;
    xdsSetRecordHandler(stream, &XdsFixture::Record, &events);
    // One call reads the whole record, both its start and the element inside it.
    EXPECT_TRUE(xdsReadRecord(stream));
    // The end code returns false but is still passed to the handler, which makes it the third
    // event.
    EXPECT_FALSE(xdsReadRecord(stream)); // the end code
    EXPECT_FALSE(xdsReadRecord(stream));
    // Start, data and end code. A fourth event would mean the last call had read on past the end.
    EXPECT_EQ(events.size(), 3u);
    xdsClose(stream);
    std::fclose(file);
}

TEST_F(XdsStreamTest, CrcIsIeee)
{
    // The standard check value for this CRC: the nine digits without a terminator.
    EXPECT_EQ(xdsCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(xdsCrc32("", 0), 0u);
    // Every length around the eight-byte steps, against zlib's.
    std::vector<uint8_t> bytes(70);
    // 131 is odd, so the 70 byte values are all different and a swapped or skipped byte changes
    // the input.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + 7);
    // Lengths 0 to 70 cover every remainder after the eight-byte steps several times, including
    // inputs too short for a single step.
    for (size_t n = 0; n <= bytes.size(); ++n)
        EXPECT_EQ(xdsCrc32(bytes.data(), n), uint32_t(crc32(0, bytes.data(), uInt(n)))) << n;
}

TEST_F(XdsStreamTest, EntityDecoding)
{
    // In the second case &amp; becomes & and the "lt;" behind it is plain text by then, so the
    // result is not decoded again into "<".
    const std::pair<std::string, std::string> cases[] = {
        {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
        {"a&amp;lt;b", "a&lt;b"},   // decoded once, left to right
        {"&lt", "&lt"},             // an entity that does not fit is copied
        {"&unknown;", "&unknown;"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(xdsDecodeString(in), out);
        size_t n = 0;
        // The second form takes pointer and length and returns the decoded length in n, which does
        // not count the terminating zero checked below.
        const char* decoded = xdsDecode(in.data(), in.size(), &n);
        EXPECT_EQ(std::string(decoded, n), out);
        EXPECT_EQ(decoded[n], 0);
    }
}

// A large element is read through a buffer that grows to hold it, and its
// data gets an arena block of its own.
TEST_F(XdsStreamTest, LargeElementGetsABlockOfItsOwn)
{
    // 1000 entries of 16 bytes make 16,000 bytes of element data.
    std::vector<Item> items(1000);
    for (uint32_t i = 0; i < items.size(); ++i)
        items[i] = {i, "n", char(i), int32_t(i * 3)};
    XdsRun run = ReadAll(FileOf(items), TestDefinition());
    // Stops the test here if events are missing, since the next line indexes the list.
    ASSERT_EQ(run.events.size(), 3u);
    EXPECT_EQ(run.events[1], Data(259, ItemBytes(items)));

    CxdsArena arena;
    // Starts a block and uses part of it, so that the large request below cannot fit into what is
    // left.
    arena.Alloc(100);
    uint32_t before = arena.FreeInCurrentBlock();
    void* big = arena.Alloc(CxdsArena::kUsable);
    EXPECT_NE(big, nullptr);
    // The large request must not replace the current block. If it did, the free rest of that block
    // would be lost to later small requests.
    EXPECT_EQ(arena.FreeInCurrentBlock(), before);
    arena.Alloc(8);
    // Exactly 8 bytes fewer: the small request came from the old block, with nothing added for
    // bookkeeping.
    EXPECT_EQ(arena.FreeInCurrentBlock(), before - 8);
    arena.Reset();
    EXPECT_EQ(arena.BytesHandedOut(), 0u);
}

// A file whose size cannot be asked (a pipe) gets buffer room as its bytes
// arrive: a hostile stated length fails at the file's end without storage
// taken for it, while long records that are there still arrive whole.
TEST_F(XdsStreamTest, FileOfUnknownSizeTakesNoStorageAheadOfItsBytes)
{
    // Writes a comment whose stated length and actual text are set separately, so that the length
    // can promise more than the file holds.
    auto comment = [](uint32_t stated, size_t present) {
        Bytes text(present, 'x');
        return XdsStreamWriter().Code(8).Raw(BytesOf(stated)).Raw(text).End().Get();
    };
    CxdsArena* temporary = GetLocalDataArena(true);

    // The arena is shared with other reads, so only the growth from here on counts.
    const uint32_t before = temporary->BytesReserved();
    // States about 1.9 GB with 20 bytes present. Comments are top-level codes, so no definition is
    // needed; the last argument selects the file of unknown size.
    XdsRun hostile = ReadAll(comment(0x72030024u, 20), {}, 32, false, true);
    ASSERT_TRUE(hostile.opened);
    EXPECT_EQ(hostile.results, std::vector<bool>{false});
    // Growth must stay below 1 MiB, which fails if the stated length is reserved up front.
    EXPECT_LT(temporary->BytesReserved() - before, 1u << 20);

    // Here the stated length is true, and it is long enough that the buffer has to grow while the
    // bytes arrive.
    XdsRun longComment = ReadAll(comment(300000, 300000), {}, 32, false, true);
    ASSERT_FALSE(longComment.events.empty());
    EXPECT_EQ(longComment.events[0], Data(8, Bytes(300000, 'x')));

    std::vector<Item> items(1000);
    for (uint32_t i = 0; i < items.size(); ++i)
        items[i] = {i, "n", char(i), int32_t(i * 3)};
    // The same table read with and without a known size must give the same events.
    EXPECT_EQ(ReadAll(FileOf(items), TestDefinition(), 32, false, true).events,
              ReadAll(FileOf(items), TestDefinition()).events);
}

// ---------------------------------------------------------------------------
// XML form
// ---------------------------------------------------------------------------
std::vector<XdsXmlField> ItemFields()
{
    // Name, type, count and offset. The offsets have to match Item, because the XML writer picks
    // the values out of the entries' memory by them.
    return {{"nId", 37, 1, 0}, {"szName", 32, 6, 4}, {"cFlag", 32, 1, 10}, {"iValue", 36, 1, 12}};
}

TEST_F(XdsStreamTest, XmlAndBinaryGiveTheSameRecords)
{
    // The sample entries matter here: "a<&>" has to survive escaping and decoding, and the
    // negative and very large numbers have to survive being written as text.
    const std::vector<Item> items = SampleItems();
    std::string xml = XdsXmlTableFile("g_Item", ItemFields(), items.data(), sizeof(Item), 3);
    XdsRun fromXml = ReadAll(xml, TestDefinition());
    XdsRun fromBinary = ReadAll(FileOf(items), TestDefinition());
    ASSERT_TRUE(fromXml.opened);
    EXPECT_TRUE(Errors().empty());
    // Equal events mean the XML entries were laid out in memory exactly like the binary ones,
    // padding byte included.
    EXPECT_EQ(fromXml.events, fromBinary.events);
}

struct XmlCase {
    const char* name;
    std::string body; // inside <LocalDatas>
    std::vector<XdsEvent> events;
    std::vector<std::string> errors;
};

// Builds the 16 bytes expected for one converted entry, for comparison with what the handler
// received.
Bytes ItemEntry(uint32_t id, const char* name, char flag, int32_t value)
{
    Item item;
    std::memset(&item, 0, sizeof item);
    item.nId = id;
    // Copies at most five characters, so the sixth stays zero. This is the cut the reader makes:
    // "abcdefghij" arrives as "abcde".
    std::strncpy(item.szName, name, sizeof item.szName - 1);
    item.cFlag = flag;
    item.iValue = value;
    return BytesOf(item);
}

// Takes every value as text so that a case can choose the spelling of a number. The flag is a
// number too: a char field of count 1 is read as an integer, not as a character.
std::string Entry(const std::string& id, const std::string& name, const std::string& flag = "0",
                  const std::string& value = "0")
{
    return "<entry><nId>" + id + "</nId><szName>" + name + "</szName><cFlag>" + flag + "</cFlag><iValue>" + value +
           "</iValue></entry>";
}

TEST_F(XdsStreamTest, XmlCases)
{
    const Bytes i32 = BytesOf<int32_t>(42);
    // Integers follow the C prefixes: 0x10 is 16 and 010 is 8. A top-level element is parsed whole
    // before it is converted, so syntax errors such as a mismatched tag leave no events, while a
    // bad name or missing field inside a record is found during conversion, after Start(256) has
    // been delivered.
    const XmlCase cases[] = {
        {"integer literals", "<LocalData><g_Item>" + Entry("0x10", "x", "-1", "010") + "</g_Item></LocalData>",
         {Start(256), Data(259, ItemEntry(16, "x", -1, 8)), EndCode()},
         {}},
        {"null in any case is the empty text",
         "<LocalData><g_Item>" + Entry("1", "NuLl") + Entry("2", "null ") + "</g_Item></LocalData>",
         {Start(256), Data(259, [] {
              // Only the exact word counts as null, in any case. With a trailing space it is
              // ordinary text of five characters, which just fits.
              Bytes b = ItemEntry(1, "", 0, 0);
              Bytes c = ItemEntry(2, "null ", 0, 0);
              b.insert(b.end(), c.begin(), c.end());
              return b;
          }()), EndCode()},
         {}},
        {"a text longer than its field is cut",
         "<LocalData><g_Item>" + Entry("1", "abcdefghij") + "</g_Item></LocalData>",
         {Start(256), Data(259, ItemEntry(1, "abcde", 0, 0)), EndCode()},
         {}},
        // The tree is parsed (its comments delivered) before it is converted.
        {"cdata, entities, comments",
         "<!-- c1 --><LocalData><fixed><![CDATA[42]]></fixed><!--x&amp;y--><g_Item>" +
             Entry("1", "&lt;a&gt;") + "</g_Item></LocalData>",
         {Data(8, {' ', 'c', '1', ' '}), Data(8, {'x', '&', 'y'}), Start(256), Data(260, i32),
          Data(259, ItemEntry(1, "<a>", 0, 0)), EndCode()},
         {}},
        {"attributes and nested records",
         "<LocalData attr='42'><Inner><fixed>42</fixed></Inner></LocalData>",
         {Start(256), Data(262, i32), Start(261), Data(260, i32), EndCode()},
         {}},
        {"empty element", "<LocalData><g_Item/></LocalData>", {Start(256), Data(259, {}), EndCode()}, {}},
        {"missing field", "<LocalData><g_Item><entry><nId>1</nId></entry></g_Item></LocalData>",
         {Start(256)},
         {"Missing structure field"}},
        {"unknown record", "<Nope></Nope>", {}, {"Invalid Record name in XML text"}},
        {"unknown element", "<LocalData><nope>1</nope></LocalData>", {Start(256)},
         {"Invalid Element name in XML text"}},
        {"unknown attribute", "<LocalData nope=\"1\"></LocalData>", {Start(256)},
         {"Invalid Attribute name in XML text"}},
        {"mismatched close tag", "<LocalData><fixed>1</fixd></LocalData>", {}, {"Mismatched close tag"}},
        {"unquoted attribute", "<LocalData attr=1></LocalData>", {}, {"Unsupported unquoted attribute"}},
        {"attribute without value", "<LocalData attr></LocalData>", {}, {"Invalid attribute (no '=')"}},
        {"unterminated comment", "<!-- forever", {}, {"Missing end of XML comment"}},
        {"unterminated cdata", "<LocalData><fixed><![CDATA[1</fixed>", {}, {"Missing end of CDATA section"}},
        {"text to the end of the file", "<LocalData><fixed>1", {}, {}},
        {"wrong document close tag", "</Other>", {}, {"Mismatched document close tag"}},
    };
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Errors().clear();
        // The prolog carries a DOCTYPE with a nested declaration, whose inner "<" and ">" the
        // reader has to get past before it reaches the root tag.
        std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"b\">]>\n<LocalDatas>" + c.body;
        // Cases that should fail get no closing root tag, as reading stops earlier. The case
        // ending in text is named because it has no message to tell it apart, and a closing tag
        // would change what it tests.
        if (c.errors.empty() && std::string(c.name) != "text to the end of the file")
            xml += "</LocalDatas>";
        for (bool shared : {false, true}) {
            SCOPED_TRACE(shared ? "shared definition" : "");
            Errors().clear();
            XdsRun run = ReadAll(xml, TestDefinition(), shared);
            // Opening reads only as far as the root tag, so errors in the body do not prevent it.
            ASSERT_TRUE(run.opened);
            EXPECT_EQ(run.events, c.events);
            EXPECT_EQ(Errors(), c.errors);
        }
    }
}

// A broken root tag is found while opening, so there is no stream. Unlike a wrong header it is
// reported, because the text has already been recognised as XML.
TEST_F(XdsStreamTest, XmlRootTagErrors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?>  LocalDatas>", "Missing XML tag open ('<')"},
        {"<?xml version=\"1.0\"?><LocalDatas", "Missing XML tag close ('>')"},
    };
    for (const auto& [xml, error] : cases) {
        Errors().clear();
        XdsRun run = ReadAll(xml, TestDefinition());
        EXPECT_FALSE(run.opened);
        EXPECT_EQ(Errors(), std::vector<std::string>{error});
    }
}

// Deep nesting is refused before it can exhaust the stack.
TEST_F(XdsStreamTest, DeepNestingIsRefused)
{
    // Anonymous records may contain each other, so depth is the only thing wrong here. Each record
    // head takes 4 bytes, so even the outermost length is about 20,000 and fits its two bytes.
    XdsStreamWriter w;
    for (int i = 0; i < 5000; ++i)
        w.BeginRecord(15, 2);
    for (int i = 0; i < 5000; ++i)
        w.EndRecord();
    XdsRun run = ReadAll(w.End().Get(), TestDefinition());
    // The depth limit uses the same message as an unknown node code, so the text alone does not
    // tell the two apart.
    EXPECT_EQ(Errors(), std::vector<std::string>{"Bad node type in input stream"});

    // The tags are left open; the file only has to go deep enough. The message expected below is
    // again one shared with another error, an unknown element name.
    std::string xml = "<?xml version=\"1.0\"?><LocalDatas>";
    for (int i = 0; i < 5000; ++i)
        xml += "<LocalData>";
    Errors().clear();
    run = ReadAll(xml, TestDefinition());
    EXPECT_EQ(Errors(), std::vector<std::string>{"Invalid Element name in XML text"});
}

} // namespace
