/*
 * Turns path and value assignments into message payloads, and payloads back into a map from path
 * to value, guided by the field tables of the message catalogue. The constructor of CPeerLayouts
 * parses the type words into records and messages, and the other methods look them up there.
 * Building fills a sparse tree of nodes from the paths and then encodes it in layout order;
 * reading moves a cursor over the bytes straight into the map. Both directions remember the
 * scalars of the current record, since later fields take their counts, flags and mask sizes from
 * them. Record images follow a path of their own, with aligned offsets instead of packed fields.
 */
#include "PeerMessages.h"

#include "ChatCompression.h"
#include "NetCatalogueLayouts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The wire form differs by kind. Str, Chars, Array and Vector start with a u16 length; Run,
// Counted and Image have none; Optional writes nothing when its flag is 0. Bitmask is sized in
// whole 32-bit words, Rest takes the remaining bytes, and Zip has no bytes of its own but marks
// where the compressed fields begin.
enum class Kind { Scalar, Str, Chars, Array, Run, Vector, Counted, Optional, Bitmask, Rest, Record, Image, Zip };

} // namespace

// A parsed type word. Nested types hang on elem, which copies of a PeerType share, while records
// are referred to by name and looked up when needed, so a type can name a record whose fields are
// not filled in yet.
struct PeerType {
    Kind kind = Kind::Scalar;
    size_t width = 0;  // scalars: bytes
    char sign = 'u';   // scalars: 'u' unsigned, 'i' signed, 'f' float
    size_t count = 0;  // Chars, Array, Run
    std::shared_ptr<PeerType> elem;
    std::string field; // Counted, Optional, Bitmask, Zip: the earlier field
    std::string record; // Record, Image: the record's name
};

// The name is empty for a Zip marker, so no path can reach it.
struct PeerFieldLayout {
    std::string name;
    PeerType type;
};

// Fields stand in wire order, and both encoder and reader depend on it. A nDeclaredImage of 0
// means the table gives no size to check against.
struct PeerRecordLayout {
    std::string name;
    std::vector<PeerFieldLayout> fields;
    size_t nDeclaredImage = 0;
};

namespace {

// The tree is sparse: it holds what was assigned, and the encoder writes zeros or empty texts for
// what is absent. A node with a value of its own may stand for a whole list, such as hex bytes for
// an array of u8.
struct Node {
    bool bValue = false;
    PeerValue value;
    std::map<std::string, Node> fields;
    std::map<size_t, Node> elems;

    bool Empty() const { return !bValue && fields.empty() && elems.empty(); }
    // This is the highest index plus one, not the number of nodes: with [3] alone assigned it
    // gives 4, and elements 0 to 2 are encoded as empty ones.
    size_t ElementCount() const { return elems.empty() ? 0 : elems.rbegin()->first + 1; }
};

// One step of a field path: a name, an [index] or an @offset. The number belongs to the last two,
// the name to the first.
struct Token {
    enum { Name, Index, Offset } kind;
    std::string name;
    size_t number = 0;
};

// Splits a path into steps: "items[2].id" gives the name items, the index 2 and the name id, while
// "pos@8" gives the name pos and the byte offset 8. An empty path, a leading or trailing dot, and
// any character outside these forms are refused.
bool ParsePath(const std::string& path, std::vector<Token>& tokens)
{
    tokens.clear();
    size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if (c == '.') {
            if (tokens.empty() || i + 1 >= path.size())
                return false;
            ++i;
            continue;
        }
        if (c == '[' || c == '@') {
            size_t j = i + 1;
            while (j < path.size() && std::isdigit(static_cast<unsigned char>(path[j])))
                ++j;
            // At least one digit must follow either sign, and an index needs its closing bracket.
            if (j == i + 1 || (c == '[' && (j >= path.size() || path[j] != ']')))
                return false;
            Token t{c == '[' ? Token::Index : Token::Offset, {}, size_t(std::strtoull(path.c_str() + i + 1, nullptr, 10))};
            tokens.push_back(t);
            i = j + (c == '[' ? 1 : 0);
            continue;
        }
        size_t j = i;
        while (j < path.size() && (std::isalnum(static_cast<unsigned char>(path[j])) || path[j] == '_'))
            ++j;
        if (j == i)
            return false;
        tokens.push_back(Token{Token::Name, path.substr(i, j - i), 0});
        i = j;
    }
    return !tokens.empty();
}

// The result is a bit pattern, not a number: a float gives its four bytes, and a negative integer
// its 64-bit two's complement, from which PutLE later takes the low bytes. Base 0 accepts 0x for
// hex and reads a leading zero as octal.
bool ParseNumber(const std::string& text, char sign, uint64_t& bits)
{
    if (text.empty())
        return false;
    // The conversion functions set errno on overflow but do not clear it on success, so a stale
    // value would make a good number fail the check at the end.
    errno = 0;
    char* end = nullptr;
    if (sign == 'f') {
        const float f = std::strtof(text.c_str(), &end);
        if (!end || *end)
            return false;
        uint32_t b;
        std::memcpy(&b, &f, 4);
        bits = b;
        return true;
    }
    if (text[0] == '-') {
        const long long v = std::strtoll(text.c_str(), &end, 0);
        bits = uint64_t(v);
    } else {
        bits = std::strtoull(text.c_str(), &end, 0);
    }
    // Requiring the end of the text refuses trailing characters such as in "12ab", and errno
    // catches values beyond 64 bits.
    return end && !*end && errno == 0;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// Compares by meaning rather than by spelling, so a script's 0x10 equals the 16 that Read reports.
// Bytes and numbers are not equal to each other, whatever their text.
bool PeerValue::Equals(const PeerValue& other) const
{
    if (bBytes != other.bBytes)
        return false;
    if (bBytes)
        return text == other.text;
    if (text == other.text)
        return true;
    // Hex is excluded here because e is a hex digit: 0x1e must be compared as the integer 30 and
    // not as a fraction.
    const bool fraction = text.find_first_of(".eE") != std::string::npos && text.rfind("0x", 0) != 0;
    const bool otherFraction =
        other.text.find_first_of(".eE") != std::string::npos && other.text.rfind("0x", 0) != 0;
    if (fraction || otherFraction)
        return std::strtod(text.c_str(), nullptr) == std::strtod(other.text.c_str(), nullptr);
    uint64_t a = 0, b = 0;
    // The bit patterns are compared, so -1 also equals 18446744073709551615. A text that is no
    // integer on either side makes the values unequal.
    return ParseNumber(text, 'i', a) && ParseNumber(other.text, 'i', b) && a == b;
}

// Bytes are quoted when each one is printable ASCII and no quote mark occurs; a single byte
// outside that range turns the whole value into the hex: form. Empty bytes give a pair of quotes.
std::string PeerValue::Describe() const
{
    if (!bBytes)
        return text;
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127 && c != '"';
    });
    return printable ? "\"" + text + "\"" : "hex:" + ToHex(text);
}

// The tables and the algorithms that work on them. The records map also holds the message bodies,
// so the same recursive code serves a message and a nested record.
struct CPeerLayouts::Impl {
    std::map<std::string, std::shared_ptr<PeerRecordLayout>> records;
    std::map<std::string, std::string> images; // image name -> record name
    std::vector<std::unique_ptr<PeerMessageLayout>> messages;

    // Parses one type word, recursing for the element type. For example, "u32*nCount" is a Counted
    // list of u32 sized by the field nCount, "char[16]" is Chars of 16, "u8[16]" is an Array and
    // "u16x4" a Run of four. The order of the tests matters: suffix forms are split off before
    // names are looked up.
    bool ParseType(const std::string& word, PeerType& type, std::string& why) const
    {
        type = PeerType{};
        static const struct {
            const char* word;
            size_t width;
            char sign;
        } scalars[] = {{"u8", 1, 'u'},  {"i8", 1, 'i'},  {"char", 1, 'u'}, {"u16", 2, 'u'},   {"i16", 2, 'i'},
                       {"u32", 4, 'u'}, {"i32", 4, 'i'}, {"f32", 4, 'f'},  {"float", 4, 'f'}, {"u64", 8, 'u'},
                       {"i64", 8, 'i'}};
        for (const auto& s : scalars)
            if (word == s.word) {
                type.kind = Kind::Scalar;
                type.width = s.width;
                type.sign = s.sign;
                return true;
            }
        if (word == "str") {
            type.kind = Kind::Str;
            return true;
        }
        if (word == "rest") {
            type.kind = Kind::Rest;
            return true;
        }
        if (word.rfind("bitmask(", 0) == 0 && word.back() == ')') {
            type.kind = Kind::Bitmask;
            // The prefix "bitmask(" has 8 characters, and the closing parenthesis makes 9 to leave
            // out.
            type.field = word.substr(8, word.size() - 9);
            return true;
        }
        auto element = [&](const std::string& inner) {
            auto e = std::make_shared<PeerType>();
            if (!ParseType(inner, *e, why))
                return false;
            type.elem = e;
            return true;
        };
        // The first mark splits the word: the element type stands before it, the name of the
        // earlier count or flag field after it.
        const size_t mark = word.find_first_of("*?");
        if (mark != std::string::npos) {
            type.kind = word[mark] == '*' ? Kind::Counted : Kind::Optional;
            type.field = word.substr(mark + 1);
            return element(word.substr(0, mark));
        }
        if (word.rfind("vector<", 0) == 0 && word.back() == '>') {
            type.kind = Kind::Vector;
            return element(word.substr(7, word.size() - 8));
        }
        if (word.back() == ']') {
            const size_t open = word.find('[');
            if (open == std::string::npos)
                return false;
            type.count = size_t(std::strtoul(word.c_str() + open + 1, nullptr, 10));
            const std::string inner = word.substr(0, open);
            // An array of char is a text and is read up to its first zero byte, unlike u8[N],
            // which keeps its elements.
            if (inner == "char") {
                type.kind = Kind::Chars;
                return true;
            }
            type.kind = Kind::Array;
            return element(inner);
        }
        // An x counts as the repeat sign when nothing but digits follows it, so a name that merely
        // contains an x falls through to the lookups below. The lookups come later, so a record
        // name must not itself end in x and digits.
        const size_t x = word.rfind('x');
        if (x != std::string::npos && x + 1 < word.size() &&
            std::all_of(word.begin() + long(x) + 1, word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            type.kind = Kind::Run;
            type.count = size_t(std::strtoul(word.c_str() + x + 1, nullptr, 10));
            return element(word.substr(0, x));
        }
        // An image name is replaced by the name of the record it is an image of, so later code
        // needs just the records map.
        if (auto image = images.find(word); image != images.end()) {
            type.kind = Kind::Image;
            type.record = image->second;
            return true;
        }
        if (records.count(word)) {
            type.kind = Kind::Record;
            type.record = word;
            return true;
        }
        // The reason is reported together with the record and field by the constructor.
        why = "unknown type word " + word;
        return false;
    }

    // A message's body is a record named "@CLASS#ID"; reports give the class.
    static std::string Display(const std::string& record)
    {
        if (record.empty() || record[0] != '@')
            return record;
        // With "@CLogin#12" the # is at position 7, so six characters from position 1 are taken,
        // giving CLogin.
        return record.substr(1, record.find('#') - 1);
    }

    // Gives null for an unknown name. The pointer stays owned by the records map.
    const PeerRecordLayout* Record(const std::string& name) const
    {
        auto it = records.find(name);
        return it == records.end() ? nullptr : it->second.get();
    }

    // --- memory images ------------------------------------------------------
    // Size and alignment of a type as it lies in a record image (a 32-bit
    // Windows build: every scalar on its own width); false for a type of no
    // fixed size.
    bool Mem(const PeerType& t, size_t& size, size_t& align) const
    {
        switch (t.kind) {
        case Kind::Scalar:
            size = t.width;
            align = t.width;
            return true;
        case Kind::Chars:
            size = t.count;
            align = 1;
            return true;
        case Kind::Array:
        case Kind::Run: {
            size_t es = 0, ea = 0;
            // An Array has no length word in memory, though it has one on the wire, so Array and
            // Run have the same size here.
            if (!Mem(*t.elem, es, ea))
                return false;
            size = es * t.count;
            align = ea;
            return true;
        }
        case Kind::Record:
        case Kind::Image: {
            const PeerRecordLayout* r = Record(t.record);
            if (!r)
                return false;
            size_t at = 0, most = 1;
            for (const PeerFieldLayout& f : r->fields) {
                size_t fs = 0, fa = 0;
                if (!Mem(f.type, fs, fa))
                    return false;
                // Rounds up to the field's alignment, then steps over the field. For the fields
                // u8, u32, u16 the starts are 0, 4 and 8, and the position after the last is 10.
                at = (at + fa - 1) / fa * fa + fs;
                most = std::max(most, fa);
            }
            // The end is padded to the strictest alignment, so that elements of an array stay
            // aligned: in the example above 10 becomes 12.
            size = (at + most - 1) / most * most;
            align = most;
            return true;
        }
        // A text with its own length, a Vector, Counted, Optional, Bitmask, Rest or Zip has no
        // fixed size, and one such field makes the whole record one without a size.
        default:
            return false;
        }
    }

    // The field of a record image at a byte offset: its index and start.
    bool FieldAt(const PeerRecordLayout& r, size_t offset, size_t& index, size_t& start) const
    {
        // Walks the fields with the same rounding as Mem. An offset that falls into padding
        // belongs to no field: with u8 and u32, offset 2 is refused, while 4 to 7 find the u32.
        size_t at = 0;
        for (size_t i = 0; i < r.fields.size(); ++i) {
            size_t fs = 0, fa = 0;
            if (!Mem(r.fields[i].type, fs, fa))
                return false;
            at = (at + fa - 1) / fa * fa;
            if (offset >= at && offset < at + fs) {
                index = i;
                start = at;
                return true;
            }
            at += fs;
        }
        return false;
    }

    // Use this just for records whose size Mem could give. The result of Mem is not looked at
    // here, and a field without a fixed size would leave the alignment 0, by which the next line
    // divides. The rounding must stay the same as in Mem, FieldAt and Take.
    size_t FieldOffset(const PeerRecordLayout& r, size_t index) const
    {
        size_t at = 0;
        for (size_t k = 0; k < r.fields.size(); ++k) {
            size_t fs = 0, fa = 0;
            Mem(r.fields[k].type, fs, fa);
            at = (at + fa - 1) / fa * fa;
            if (k == index)
                return at;
            at += fs;
        }
        return at;
    }

    // --- assignments into a tree ----------------------------------------------
    // A byte offset (given, or the path's next token) is resolved against the
    // memory image of the type, down to the field or element that starts
    // there.
    bool Insert(const PeerType& t, Node& node, const std::vector<Token>& tokens, size_t i, std::optional<size_t> offset,
                const PeerValue& value, std::string& why) const
    {
        // The type and the tree are walked in step, and nodes are created on the way down. Taking
        // the offset token advances i, so the levels below see the remaining tokens and get the
        // rest of the offset as an argument.
        if (!offset && i < tokens.size() && tokens[i].kind == Token::Offset)
            offset = tokens[i++].number;
        if (offset) {
            const size_t at = *offset;
            size_t size = 0, align = 0;
            // This bound also protects the divisions further down: an array of size 0 has no valid
            // offset, so it is refused before at is divided by the element size.
            if (!Mem(t, size, align) || at >= size) {
                why = "offset " + std::to_string(at) + " lies outside a record of fixed size";
                return false;
            }
            switch (t.kind) {
            case Kind::Record:
            case Kind::Image: {
                const PeerRecordLayout* r = Record(t.record);
                size_t index = 0, start = 0;
                if (!r || !FieldAt(*r, at, index, start)) {
                    why = "no field at offset " + std::to_string(at);
                    return false;
                }
                const PeerFieldLayout& f = r->fields[index];
                // The offset is passed on relative to the field, and a remainder of 0 still counts
                // as an offset, so the walk goes on to the first leaf. If a u16[4] starts at 4,
                // offset 8 leaves 4 here, which the array turns into element 2 with remainder 0.
                return Insert(f.type, node.fields[f.name], tokens, i, at - start, value, why);
            }
            case Kind::Array:
            case Kind::Run: {
                size_t es = 0, ea = 0;
                Mem(*t.elem, es, ea);
                // A text at an array of bytes fills it from there.
                if (value.bBytes && es == 1 && i == tokens.size() && t.elem->kind == Kind::Scalar) {
                    // The text is stored as one number per byte, so "abc" at offset 2 sets
                    // elements 2, 3 and 4 and leaves the others as they were. Text that would run
                    // past the array is refused here, while a text for the whole array is cut to
                    // its length when encoded.
                    for (size_t k = 0; k < value.text.size(); ++k) {
                        if (at + k >= t.count) {
                            why = "text beyond the end of the array";
                            return false;
                        }
                        Node& byte = node.elems[at + k];
                        byte.bValue = true;
                        byte.value = PeerValue::Number(std::to_string(static_cast<unsigned char>(value.text[k])));
                    }
                    return true;
                }
                return Insert(*t.elem, node.elems[at / es], tokens, i, at % es, value, why);
            }
            default:
                // Scalars and Chars can be addressed at their first byte alone.
                if (at != 0) {
                    why = "offset " + std::to_string(at) + " falls inside a field";
                    return false;
                }
                // The offset is used up, so the same type is handled again as if it had been
                // reached by name.
                return Insert(t, node, tokens, i, std::nullopt, value, why);
            }
        }
        // A later assignment to the same path replaces the earlier value. Whether the value suits
        // the type is not checked here but when the tree is encoded.
        if (i == tokens.size()) {
            node.bValue = true;
            node.value = value;
            return true;
        }
        const Token& token = tokens[i];
        if (token.kind == Token::Name) {
            if (t.kind != Kind::Record && t.kind != Kind::Image) {
                why = "." + token.name + " follows a field that is no record";
                return false;
            }
            const PeerRecordLayout* r = Record(t.record);
            // Fields behind a Zip marker are ordinary fields of the record, so their paths are the
            // same whether or not the tail is sent compressed.
            for (const PeerFieldLayout& f : r->fields)
                if (f.name == token.name && f.type.kind != Kind::Zip)
                    return Insert(f.type, node.fields[f.name], tokens, i + 1, std::nullopt, value, why);
            why = Display(t.record) + " has no field " + token.name;
            return false;
        }
        switch (t.kind) {
        case Kind::Array:
        case Kind::Run:
            if (token.number >= t.count) {
                why = "index " + std::to_string(token.number) + " beyond " + std::to_string(t.count) + " elements";
                return false;
            }
            [[fallthrough]];
        case Kind::Vector:
        case Kind::Counted:
            // The lengths of lists are u16 on the wire: the highest index allowed, 65534, makes
            // 65535 elements, the most such a length can hold.
            if (token.number >= 0xFFFF) {
                why = "index " + std::to_string(token.number) + " too large";
                return false;
            }
            return Insert(*t.elem, node.elems[token.number], tokens, i + 1, std::nullopt, value, why);
        case Kind::Optional:
            // An Optional adds no level to the tree; the index is applied to its element on the
            // same node.
            return Insert(*t.elem, node, tokens, i, std::nullopt, value, why);
        case Kind::Bitmask: {
            // The mask's bytes, one by one.
            PeerType byte;
            // An index into a mask counts bytes, not bits: [1] is the byte that holds bits 8 to
            // 15.
            byte.kind = Kind::Scalar;
            byte.width = 1;
            return Insert(byte, node.elems[token.number], tokens, i + 1, std::nullopt, value, why);
        }
        default:
            why = "[" + std::to_string(token.number) + "] follows a field that is no list";
            return false;
        }
    }

    // The leaves of a tree by path, in the form Read gives them.
    static void Flatten(const Node& node, const std::string& path, std::vector<PeerAssignment>& out)
    {
        // Children come out in the order of the maps, fields by name and elements by index, not in
        // layout order.
        if (node.bValue)
            out.push_back({path, node.value});
        for (const auto& [name, child] : node.fields)
            Flatten(child, path.empty() ? name : path + "." + name, out);
        for (const auto& [k, child] : node.elems)
            Flatten(child, path + "[" + std::to_string(k) + "]", out);
    }

    // Starts the walk at the message body. The body is found by name like any other record, which
    // works because the constructor also enters bodies into the records map.
    bool InsertPath(const PeerRecordLayout& body, Node& root, const std::string& path, const PeerValue& value,
                    std::string& why) const
    {
        std::vector<Token> tokens;
        if (!ParsePath(path, tokens)) {
            why = "bad field path " + path;
            return false;
        }
        PeerType top;
        top.kind = Kind::Record;
        top.record = body.name;
        if (!Insert(top, root, tokens, 0, std::nullopt, value, why)) {
            why = path + ": " + why;
            return false;
        }
        return true;
    }

    // --- building ---------------------------------------------------------------
    static void PutLE(std::vector<uint8_t>& out, uint64_t v, size_t width)
    {
        // The lowest byte goes first, and bits above the width are dropped: -2 in a field of 2
        // bytes becomes FE FF.
        for (size_t k = 0; k < width; ++k)
            out.push_back(uint8_t(v >> (8 * k)));
    }

    // An unset node counts as 0. A text is accepted for a one-byte field when it has exactly one
    // character, so "A" gives 65; other texts are refused.
    bool Scalar(const PeerType& t, const Node& node, uint64_t& bits, std::string& why) const
    {
        bits = 0;
        if (!node.bValue)
            return true;
        if (node.value.bBytes) {
            if (t.width == 1 && node.value.text.size() == 1) {
                bits = static_cast<unsigned char>(node.value.text[0]);
                return true;
            }
            why = "a text where a number belongs";
            return false;
        }
        if (!ParseNumber(node.value.text, t.sign, bits)) {
            why = "bad number " + node.value.text;
            return false;
        }
        return true;
    }

    // The path of a failure, built from the inside out.
    static std::string Join(const std::string& segment, const std::string& at)
    {
        // Each level puts its own segment in front as the failure travels up: "items" and "[2].id"
        // give "items[2].id", while "pos" and "x" give "pos.x".
        return segment + (at.empty() ? "" : at[0] == '[' ? at : "." + at);
    }

    // Works in two passes. The first fills in counts and flags from the tree, which is why the
    // node is not const; the second writes the fields in layout order. Counts have to be set first
    // because they come before their lists on the wire.
    bool EncodeRecord(const PeerRecordLayout& r, Node& node, std::vector<uint8_t>& out, std::string& why,
                      std::string& at) const
    {
        // Counts and flags that the elements imply, unless given.
        for (const PeerFieldLayout& f : r.fields) {
            if (f.type.kind != Kind::Counted && f.type.kind != Kind::Optional)
                continue;
            // find is used rather than the index operator so that an untouched list creates no
            // node; its count then stays unset and is written as 0.
            auto it = node.fields.find(f.name);
            if (it == node.fields.end())
                continue;
            Node& counter = node.fields[f.type.field];
            // A value given by the script wins over the derived one. With a count of 3 and just
            // element 0 assigned, three elements are written, the last two as zeros. When two
            // lists share a count, the first in the layout decides it.
            if (counter.bValue)
                continue;
            counter.bValue = true;
            counter.value = PeerValue::Number(
                std::to_string(f.type.kind == Kind::Counted ? it->second.ElementCount() : (it->second.Empty() ? 0 : 1)));
        }
        // Holds the scalars written so far, so a count, flag or mask size must stand before the
        // field that uses it.
        std::map<std::string, uint64_t> values;
        size_t zipFrom = SIZE_MAX;
        for (const PeerFieldLayout& f : r.fields) {
            if (f.type.kind == Kind::Zip) {
                // The flag must be exactly 1. The position is noted and the fields that follow are
                // written plain at first, to be compressed together after the loop.
                if (values[f.type.field] == 1)
                    zipFrom = out.size();
                continue;
            }
            Node& child = node.fields[f.name];
            if (f.type.kind == Kind::Scalar) {
                uint64_t bits = 0;
                if (!Scalar(f.type, child, bits, why)) {
                    at = f.name;
                    return false;
                }
                // Looks at the sign bit of the field's width: an i16 of -1 has bit 15 set and
                // counts as 0. Otherwise its 64-bit pattern would be taken as an enormous number
                // of elements.
                values[f.name] = f.type.sign == 'i' && f.type.width < 8 && (bits >> (8 * f.type.width - 1) & 1)
                                     ? 0 // a negative count carries nothing
                                     : bits;
                PutLE(out, bits, f.type.width);
                continue;
            }
            if (!Encode(f.type, child, out, values, why, at)) {
                at = Join(f.name, at);
                return false;
            }
        }
        // Replaces all this record wrote since the marker by its compressed form. If the marker
        // was at byte 10 and the output now has 50, the last 40 bytes are packed and the first 10
        // stay as they are.
        if (zipFrom != SIZE_MAX) {
            size_t packed = 0;
            const uint8_t* bytes = CompressChatBody(out.data() + zipFrom, out.size() - zipFrom, &packed);
            if (!bytes) {
                why = "the compressed tail is refused";
                return false;
            }
            // The packed bytes are copied into a vector of our own before the plain ones are cut
            // off.
            const std::vector<uint8_t> tail(bytes, bytes + packed);
            out.resize(zipFrom);
            out.insert(out.end(), tail.begin(), tail.end());
        }
        return true;
    }

    // Writes one value by its type. The values are the scalars of the enclosing record; list
    // elements and optional content get an empty map, so a count inside a nested record must come
    // from that record itself.
    bool Encode(const PeerType& t, Node& node, std::vector<uint8_t>& out, const std::map<std::string, uint64_t>& values,
                std::string& why, std::string& at) const
    {
        auto elements = [&](size_t count) {
            for (size_t k = 0; k < count; ++k) {
                const std::map<std::string, uint64_t> none;
                // Elements missing from the tree are encoded from an empty node, which keeps the
                // number of elements equal to the count already written.
                auto it = node.elems.find(k);
                Node empty;
                if (!Encode(*t.elem, it == node.elems.end() ? empty : it->second, out, none, why, at)) {
                    at = Join("[" + std::to_string(k) + "]", at);
                    return false;
                }
            }
            return true;
        };
        auto bytesInto = [&](size_t count) {
            // A text or hex bytes for a list of bytes.
            if (!node.bValue || !node.value.bBytes || !t.elem || t.elem->kind != Kind::Scalar || t.elem->width != 1)
                return false;
            for (size_t k = 0; k < count; ++k)
                out.push_back(k < node.value.text.size() ? uint8_t(node.value.text[k]) : 0);
            return true;
        };
        auto valueOf = [&](const std::string& field) {
            auto it = values.find(field);
            return it == values.end() ? uint64_t(0) : it->second;
        };
        switch (t.kind) {
        case Kind::Scalar: {
            uint64_t bits = 0;
            if (!Scalar(t, node, bits, why))
                return false;
            PutLE(out, bits, t.width);
            return true;
        }
        case Kind::Str:
        case Kind::Chars: {
            if (node.bValue && !node.value.bBytes) {
                why = "a number where a text belongs";
                return false;
            }
            const std::string& text = node.value.text;
            // Str writes the length of its text, Chars the declared size with zeros filled in:
            // "abc" in a char[8] becomes 08 00, 61 62 63 and five zero bytes. The length must fit
            // the u16 in front.
            const size_t n = t.kind == Kind::Str ? text.size() : t.count;
            if (text.size() > n || n > 0xFFFF) {
                why = "text longer than " + std::to_string(n) + " bytes";
                return false;
            }
            PutLE(out, n, 2);
            for (size_t k = 0; k < n; ++k)
                out.push_back(k < text.size() ? uint8_t(text[k]) : 0);
            return true;
        }
        case Kind::Array:
            PutLE(out, t.count, 2);
            return bytesInto(t.count) || elements(t.count);
        case Kind::Run:
            return bytesInto(t.count) || elements(t.count);
        case Kind::Vector: {
            // A byte text sets the length by its size, otherwise the highest element index does.
            const size_t n = node.bValue && node.value.bBytes ? node.value.text.size() : node.ElementCount();
            PutLE(out, n, 2);
            return bytesInto(n) || elements(n);
        }
        case Kind::Counted: {
            const size_t n = size_t(valueOf(t.field));
            return bytesInto(n) || elements(n);
        }
        case Kind::Optional: {
            // A flag of 0 drops the content even if some was assigned; any other value writes it.
            if (valueOf(t.field) == 0)
                return true;
            const std::map<std::string, uint64_t> none;
            return Encode(*t.elem, node, out, none, why, at);
        }
        case Kind::Bitmask: {
            // The field gives the number of bits, and the mask takes whole 32-bit words: 33 bits
            // give (33 + 31) / 32 = 2 words, thus 8 bytes.
            const size_t n = size_t((valueOf(t.field) + 31) / 32 * 4);
            if (node.bValue) {
                for (size_t k = 0; k < n; ++k)
                    out.push_back(k < node.value.text.size() ? uint8_t(node.value.text[k]) : 0);
                return true;
            }
            PeerType byte;
            byte.kind = Kind::Scalar;
            byte.width = 1;
            PeerType list = t;
            list.elem = std::make_shared<PeerType>(byte);
            for (size_t k = 0; k < n; ++k) {
                uint64_t bits = 0;
                auto it = node.elems.find(k);
                // Mask bytes that were not assigned stay 0.
                if (it != node.elems.end() && !Scalar(byte, it->second, bits, why))
                    return false;
                out.push_back(uint8_t(bits));
            }
            return true;
        }
        case Kind::Rest:
            out.insert(out.end(), node.value.text.begin(), node.value.text.end());
            return true;
        case Kind::Record: {
            const PeerRecordLayout* r = Record(t.record);
            return r && EncodeRecord(*r, node, out, why, at);
        }
        case Kind::Image: {
            size_t size = 0, align = 0;
            if (!Mem(t, size, align)) {
                why = "image of " + t.record + " has no fixed size";
                return false;
            }
            // The image starts as zeros, so padding and unassigned fields go out as zero bytes.
            std::vector<uint8_t> image(size, 0);
            PeerType record = t;
            record.kind = Kind::Record;
            if (!Place(record, node, image, 0, why))
                return false;
            out.insert(out.end(), image.begin(), image.end());
            return true;
        }
        // Nothing to write: EncodeRecord handles the marker, because compression concerns all the
        // fields behind it.
        case Kind::Zip:
            return true;
        }
        return false;
    }

    // Writes a value into a memory image at its offset.
    bool Place(const PeerType& t, const Node& node, std::vector<uint8_t>& image, size_t at, std::string& why) const
    {
        // Writes only what the tree holds. The caller has sized the image with Mem, so at plus the
        // size of the type must lie inside it.
        switch (t.kind) {
        case Kind::Scalar: {
            uint64_t bits = 0;
            if (!Scalar(t, node, bits, why))
                return false;
            for (size_t k = 0; k < t.width; ++k)
                image[at + k] = uint8_t(bits >> (8 * k));
            return true;
        }
        case Kind::Chars:
            // Inside an image a text has no length word. One of exactly the declared size fills
            // the field and leaves no terminating zero.
            if (node.bValue && (!node.value.bBytes || node.value.text.size() > t.count)) {
                why = "text longer than " + std::to_string(t.count) + " bytes";
                return false;
            }
            std::copy(node.value.text.begin(), node.value.text.end(), image.begin() + long(at));
            return true;
        case Kind::Array:
        case Kind::Run: {
            size_t es = 0, ea = 0;
            Mem(*t.elem, es, ea);
            if (node.bValue && node.value.bBytes && es == 1) {
                for (size_t k = 0; k < node.value.text.size() && k < t.count; ++k)
                    image[at + k] = uint8_t(node.value.text[k]);
                return true;
            }
            // The bound on the index keeps writes inside the space Mem counted for this array.
            for (const auto& [k, child] : node.elems)
                if (k < t.count && !Place(*t.elem, child, image, at + k * es, why))
                    return false;
            return true;
        }
        case Kind::Record:
        case Kind::Image: {
            const PeerRecordLayout* r = Record(t.record);
            for (const auto& [name, child] : node.fields) {
                // The tree knows fields by name, so the index is searched first and then turned
                // into its aligned offset.
                size_t index = 0;
                while (index < r->fields.size() && r->fields[index].name != name)
                    ++index;
                if (index >= r->fields.size() || !Place(r->fields[index].type, child, image, at + FieldOffset(*r, index), why))
                    return false;
            }
            return true;
        }
        default:
            why = "a field of no fixed size in an image";
            return false;
        }
    }

    // --- samples ------------------------------------------------------------------
    struct Random {
        // A linear congruential generator: the same seed gives the same sample, so a failing
        // sample can be built again. The low bits of such a generator repeat quickly, hence the
        // shift by 8.
        uint32_t state;
        uint32_t Next()
        {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        }
    };

    static std::string Letters(Random& rng, size_t most)
    {
        // The length is drawn from 0 to most. Only the letters a to z are used, so no zero byte
        // can cut the text short when it is read back.
        std::string text(rng.Next() % (most + 1), ' ');
        for (char& c : text)
            c = char('a' + rng.Next() % 26);
        return text;
    }

    // Fills a tree with drawn values for EncodeRecord to encode, following the types so that the
    // values fit together.
    void Sample(const PeerType& t, Node& node, Random& rng) const
    {
        switch (t.kind) {
        case Kind::Scalar:
            node.bValue = true;
            // Halves are exact in binary, and 999.5 at most fits the six digits that NumberOf
            // prints, so a float reads back as the same number.
            node.value = PeerValue::Number(t.sign == 'f' ? std::to_string(rng.Next() % 1000) + ".5"
                                                          : std::to_string(rng.Next() & (t.width == 1 ? 0xFF : 0xFFFF)));
            return;
        case Kind::Str:
        case Kind::Chars:
            node.bValue = true;
            node.value = PeerValue::Bytes(Letters(rng, t.kind == Kind::Chars ? std::min<size_t>(t.count, 8) : 8));
            return;
        case Kind::Array:
        case Kind::Run:
            for (size_t k = 0; k < t.count; ++k)
                Sample(*t.elem, node.elems[k], rng);
            return;
        case Kind::Vector:
        case Kind::Counted: {
            // One or two elements, so a sampled list is not empty and its elements get exercised.
            const size_t n = 1 + rng.Next() % 2;
            for (size_t k = 0; k < n; ++k)
                Sample(*t.elem, node.elems[k], rng);
            return;
        }
        case Kind::Optional:
            // Left out half of the time. The node then stays empty, and the flag is encoded as 0.
            if (rng.Next() % 2)
                Sample(*t.elem, node, rng);
            return;
        case Kind::Rest:
            node.bValue = true;
            node.value = PeerValue::Bytes(Letters(rng, 4));
            return;
        case Kind::Record:
        case Kind::Image: {
            const PeerRecordLayout* r = Record(t.record);
            // Counts and flags follow from what comes after them; a bit
            // mask's size and a compressed tail's flag are drawn small.
            std::map<std::string, Kind> roles;
            // Notes which fields serve as the count, flag or size of another field, and for which
            // kind.
            for (const PeerFieldLayout& f : r->fields)
                if (!f.type.field.empty())
                    roles[f.type.field] = f.type.kind;
            for (const PeerFieldLayout& f : r->fields) {
                if (f.type.kind == Kind::Zip || f.type.kind == Kind::Bitmask)
                    continue;
                // A count or flag of a list or optional field is not drawn: it stays unset, and
                // EncodeRecord derives it from the tree. Drawing it could contradict the elements.
                auto role = roles.find(f.name);
                if (role == roles.end()) {
                    Node& child = node.fields[f.name];
                    Sample(f.type, child, rng);
                    if (child.Empty())
                        node.fields.erase(f.name);
                } else if (role->second == Kind::Bitmask || role->second == Kind::Zip) {
                    Node& child = node.fields[f.name];
                    child.bValue = true;
                    // The compression flag becomes 0 or 1, so both forms occur, and a mask gets 0
                    // to 64 bits, at most two words of zeros.
                    child.value = PeerValue::Number(std::to_string(rng.Next() % (role->second == Kind::Zip ? 2 : 65)));
                }
            }
            return;
        }
        default:
            return;
        }
    }

    // --- reading -------------------------------------------------------------------
    struct Cursor {
        // The position must not pass n. Need subtracts rather than adds, so a huge length read
        // from the payload cannot wrap around and appear to fit.
        const uint8_t* p;
        size_t n;
        size_t at;
        bool Need(size_t k) const { return n - at >= k; }
    };

    static uint64_t GetLE(const uint8_t* p, size_t width)
    {
        uint64_t v = 0;
        for (size_t k = 0; k < width; ++k)
            v |= uint64_t(p[k]) << (8 * k);
        return v;
    }

    static PeerValue NumberOf(const PeerType& t, uint64_t bits)
    {
        if (t.sign == 'f') {
            float f;
            const uint32_t b = uint32_t(bits);
            std::memcpy(&f, &b, 4);
            char text[64];
            // Six digits hide the noise of the short float: 0.1 is stored as about 0.100000001 but
            // prints as 0.1 and so matches a script's 0.1. Larger numbers are rounded too, as
            // 1234567 prints as 1.23457e+06.
            std::snprintf(text, sizeof text, "%g", double(f));
            return PeerValue::Number(text);
        }
        if (t.sign == 'i') {
            // Moves the sign bit of the field to bit 63 and back again to extend it. An i16 of
            // FFFE is shifted by 48 and comes out as -2.
            const unsigned shift = unsigned(64 - 8 * t.width);
            const int64_t v = int64_t(bits << shift) >> shift;
            return PeerValue::Number(std::to_string(v));
        }
        return PeerValue::Number(std::to_string(bits));
    }

    // Stops at the first zero byte, which drops the zero filling of fixed texts; the callers still
    // step over the full length.
    static std::string TextOf(const uint8_t* p, size_t n)
    {
        size_t len = 0;
        while (len < n && p[len])
            ++len;
        return std::string(reinterpret_cast<const char*>(p), len);
    }

    // Reads the fields in layout order into one flat map, with the prefix put before each name.
    // Fields read before a failure stay in the map, so a caller can show how far the payload made
    // sense.
    bool ReadRecord(const PeerRecordLayout& r, Cursor& c, const std::string& prefix, PeerFields& fields,
                    std::string& why) const
    {
        std::map<std::string, uint64_t> values;
        for (size_t i = 0; i < r.fields.size(); ++i) {
            const PeerFieldLayout& f = r.fields[i];
            if (f.type.kind == Kind::Zip) {
                // With any value but 1 the fields behind the marker follow plain, and the loop
                // simply goes on.
                if (values[f.type.field] != 1)
                    continue;
                size_t plain = 0;
                // The compressed part takes all the bytes left under the cursor, so nothing may
                // follow such a record in the payload.
                const uint8_t* bytes = UncompressChatBody(c.p + c.at, c.n - c.at, &plain);
                if (!bytes) {
                    why = prefix + "the compressed tail does not decompress";
                    return false;
                }
                // The inner cursor runs over a copy of our own, not over the buffer the
                // decompressor returned.
                const std::vector<uint8_t> copy(bytes, bytes + plain);
                Cursor inner{copy.data(), copy.size(), 0};
                PeerRecordLayout tail;
                tail.name = r.name;
                // The fields behind the marker are read as a record of their own with fresh
                // values. A count used among them must therefore also stand behind the marker.
                tail.fields.assign(r.fields.begin() + long(i) + 1, r.fields.end());
                if (!ReadRecord(tail, inner, prefix, fields, why))
                    return false;
                if (inner.at != inner.n) {
                    why = prefix + std::to_string(inner.n - inner.at) + " bytes beyond the compressed fields";
                    return false;
                }
                // The compressed bytes are used up as a whole, so the caller's check for leftover
                // bytes passes.
                c.at = c.n;
                return true;
            }
            if (!Read(f.type, c, prefix + f.name, fields, values, why))
                return false;
            if (f.type.kind == Kind::Scalar) {
                const PeerValue& v = fields[prefix + f.name];
                uint64_t bits = 0;
                ParseNumber(v.text, 'i', bits);
                // A negative count carries nothing, the same rule as in EncodeRecord.
                values[f.name] = v.text.size() && v.text[0] == '-' ? 0 : bits;
            }
        }
        return true;
    }

    // The counterpart of Encode: both must agree on length words, counts and mask sizes for each
    // kind. A length is checked against the cursor before its bytes are touched.
    bool Read(const PeerType& t, Cursor& c, const std::string& path, PeerFields& fields,
              const std::map<std::string, uint64_t>& values, std::string& why) const
    {
        auto shortAt = [&] {
            why = path + ": the payload ends";
            return false;
        };
        auto elements = [&](size_t count) {
            const std::map<std::string, uint64_t> none;
            for (size_t k = 0; k < count; ++k)
                if (!Read(*t.elem, c, path + "[" + std::to_string(k) + "]", fields, none, why))
                    return false;
            return true;
        };
        auto valueOf = [&](const std::string& field) {
            auto it = values.find(field);
            return it == values.end() ? uint64_t(0) : it->second;
        };
        switch (t.kind) {
        case Kind::Scalar:
            if (!c.Need(t.width))
                return shortAt();
            fields[path] = NumberOf(t, GetLE(c.p + c.at, t.width));
            c.at += t.width;
            return true;
        case Kind::Str:
        case Kind::Chars: {
            if (!c.Need(2))
                return shortAt();
            // The length comes from the wire even for Chars, so a text whose size differs from the
            // declared one still reads, and the cursor stays in step.
            const size_t n = size_t(GetLE(c.p + c.at, 2));
            c.at += 2;
            if (!c.Need(n))
                return shortAt();
            fields[path] = PeerValue::Bytes(TextOf(c.p + c.at, n));
            c.at += n;
            return true;
        }
        case Kind::Array:
        case Kind::Vector: {
            if (!c.Need(2))
                return shortAt();
            const size_t n = size_t(GetLE(c.p + c.at, 2));
            c.at += 2;
            // A list of bytes also reads as its bytes, zeros and all.
            if (t.elem && t.elem->kind == Kind::Scalar && t.elem->width == 1 && c.Need(n))
                fields[path] = PeerValue::Bytes(std::string(reinterpret_cast<const char*>(c.p + c.at), n));
            // The number of elements is the one on the wire, not the one in the layout. Each
            // element gets its own path, such as name[0], besides the joined bytes of a byte list.
            return elements(n);
        }
        case Kind::Run:
            return elements(t.count);
        case Kind::Counted:
            // Nothing is reserved from the count in advance; a count that is too large ends with
            // the error of the first element that does not fit.
            return elements(size_t(valueOf(t.field)));
        case Kind::Optional: {
            if (valueOf(t.field) == 0)
                return true;
            const std::map<std::string, uint64_t> none;
            return Read(*t.elem, c, path, fields, none, why);
        }
        case Kind::Bitmask: {
            const size_t n = size_t((valueOf(t.field) + 31) / 32 * 4);
            if (!c.Need(n))
                return shortAt();
            fields[path] = PeerValue::Bytes(std::string(reinterpret_cast<const char*>(c.p + c.at), n));
            c.at += n;
            return true;
        }
        case Kind::Rest:
            fields[path] = PeerValue::Bytes(std::string(reinterpret_cast<const char*>(c.p + c.at), c.n - c.at));
            c.at = c.n;
            return true;
        case Kind::Record: {
            const PeerRecordLayout* r = Record(t.record);
            return r && ReadRecord(*r, c, path + ".", fields, why);
        }
        case Kind::Image: {
            size_t size = 0, align = 0;
            if (!Mem(t, size, align))
                return false;
            // One check covers the whole image, because Take does no bounds checks of its own.
            if (!c.Need(size))
                return shortAt();
            PeerType record = t;
            record.kind = Kind::Record;
            Take(record, c.p + c.at, path, fields);
            c.at += size;
            return true;
        }
        case Kind::Zip:
            return true;
        }
        return false;
    }

    // Reads a value out of a memory image.
    void Take(const PeerType& t, const uint8_t* p, const std::string& path, PeerFields& fields) const
    {
        // The caller guarantees that the bytes at p cover the size Mem gives for the type.
        switch (t.kind) {
        case Kind::Scalar:
            fields[path] = NumberOf(t, GetLE(p, t.width));
            return;
        case Kind::Chars:
            fields[path] = PeerValue::Bytes(TextOf(p, t.count));
            return;
        case Kind::Array:
        case Kind::Run: {
            size_t es = 0, ea = 0;
            Mem(*t.elem, es, ea);
            for (size_t k = 0; k < t.count; ++k)
                Take(*t.elem, p + k * es, path + "[" + std::to_string(k) + "]", fields);
            return;
        }
        case Kind::Record:
        case Kind::Image: {
            const PeerRecordLayout* r = Record(t.record);
            size_t at = 0;
            for (const PeerFieldLayout& f : r->fields) {
                size_t fs = 0, fa = 0;
                Mem(f.type, fs, fa);
                // The same rounding as in Mem, so padding is skipped and what it contains is not
                // reported.
                at = (at + fa - 1) / fa * fa;
                Take(f.type, p + at, path + "." + f.name, fields);
                at += fs;
            }
            return;
        }
        default:
            return;
        }
    }
};

// Builds the tables in three steps: names, then fields, then a check of the declared sizes.
// Trouble is collected in m_Problems instead of stopping the construction.
CPeerLayouts::CPeerLayouts() : m_pImpl(std::make_unique<Impl>())
{
    Impl& d = *m_pImpl;
    const auto items = NetCatalogueLayouts();
    // Names first, so that records may refer to those listed after them.
    for (const NetLayoutItem& item : items) {
        if (item.eKind == NetLayoutKind::Record) {
            auto r = std::make_shared<PeerRecordLayout>();
            r->name = item.szName;
            r->nDeclaredImage = item.nImageSize;
            d.records[item.szName] = r;
        } else if (item.eKind == NetLayoutKind::Image) {
            d.images[item.szName] = item.szImageOf;
        }
    }
    // Stops at the first type word it cannot parse. A message is then left out of the tables,
    // while a record keeps the fields parsed up to that point.
    auto fill = [&](const NetLayoutItem& item, PeerRecordLayout& r) {
        for (uint32_t k = 0; k < item.nFields; ++k) {
            PeerFieldLayout f;
            f.name = item.pFields[k].szName;
            std::string why;
            if (std::strcmp(item.pFields[k].szType, "zip") == 0) {
                f.type.kind = Kind::Zip;
                // For a zip entry the table's field name is the name of the flag that turns
                // compression on, so it moves into the type and the marker itself stays unnamed.
                f.type.field = f.name;
                f.name = "";
            } else if (!d.ParseType(item.pFields[k].szType, f.type, why)) {
                m_Problems.push_back(std::string(item.szName) + "." + f.name + ": " + why);
                return false;
            }
            r.fields.push_back(std::move(f));
        }
        return true;
    };
    for (const NetLayoutItem& item : items) {
        if (item.eKind == NetLayoutKind::Record) {
            fill(item, *d.records[item.szName]);
        } else if (item.eKind == NetLayoutKind::Message) {
            auto body = std::make_shared<PeerRecordLayout>();
            // The @ keeps a body apart from a record of the same name, and the id keeps messages
            // of one class name apart from each other.
            body->name = std::string("@") + item.szName + "#" + std::to_string(item.wId);
            if (!fill(item, *body))
                continue;
            d.records[body->name] = body;
            auto m = std::make_unique<PeerMessageLayout>();
            m->wId = item.wId;
            m->name = item.szName;
            m->nDirection = item.nDirection;
            m->body = body;
            d.messages.push_back(std::move(m));
        }
    }
    for (const auto& [name, r] : d.records) {
        if (!r->nDeclaredImage)
            continue;
        PeerType t;
        t.kind = Kind::Record;
        t.record = name;
        size_t size = 0, align = 0;
        // Has to wait until all records are filled, since the size of one can depend on records
        // listed after it.
        if (!d.Mem(t, size, align) || size != r->nDeclaredImage)
            m_Problems.push_back(name + ": its image is " + std::to_string(size) + " bytes, the table says " +
                                 std::to_string(r->nDeclaredImage));
    }
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
CPeerLayouts::~CPeerLayouts() = default;

// Built at the first call. The language makes this initialization happen once even when several
// threads arrive together, and all callers then share the same const tables.
const CPeerLayouts& CPeerLayouts::Get()
{
    static const CPeerLayouts layouts;
    return layouts;
}

const PeerMessageLayout* CPeerLayouts::Find(const std::string& nameOrId, bool fromClient) const
{
    // A name made of digits alone is taken as an id. One above 65535 finds nothing; cut to 16
    // bits, 70000 would wrongly find message 4464.
    if (!nameOrId.empty() && std::all_of(nameOrId.begin(), nameOrId.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        const unsigned long id = std::strtoul(nameOrId.c_str(), nullptr, 10);
        return id <= 0xFFFF ? Find(uint16_t(id), fromClient) : nullptr;
    }
    for (const auto& m : m_pImpl->messages)
        if (m->name == nameOrId && (fromClient ? m->SentByClient() : m->SentByServer()))
            return m.get();
    return nullptr;
}

// The direction is part of the search because an id may belong to different messages each way. The
// first match in catalogue order is returned, null when there is none.
const PeerMessageLayout* CPeerLayouts::Find(uint16_t id, bool fromClient) const
{
    for (const auto& m : m_pImpl->messages)
        if (m->wId == id && (fromClient ? m->SentByClient() : m->SentByServer()))
            return m.get();
    return nullptr;
}

// The pointers stay owned by the layouts, so they must not be deleted or outlive them.
std::vector<const PeerMessageLayout*> CPeerLayouts::Messages() const
{
    std::vector<const PeerMessageLayout*> out;
    for (const auto& m : m_pImpl->messages)
        out.push_back(m.get());
    return out;
}

// Puts all assignments into one tree before encoding, so their order does not matter unless two
// set the same field. Fields not assigned go out as zeros or empty texts. After a bad path the
// payload is unchanged; after an encoding failure it may hold a part of the message.
bool CPeerLayouts::Build(const PeerMessageLayout& message, const std::vector<PeerAssignment>& assignments,
                         std::vector<uint8_t>& payload, std::string* error) const
{
    Node root;
    std::string why;
    for (const PeerAssignment& a : assignments)
        if (!m_pImpl->InsertPath(*message.body, root, a.path, a.value, why)) {
            if (error)
                *error = message.name + ": " + why;
            return false;
        }
    payload.clear();
    std::string at;
    if (!m_pImpl->EncodeRecord(*message.body, root, payload, why, at)) {
        if (error)
            *error = message.name + ": " + (at.empty() ? "" : at + ": ") + why;
        return false;
    }
    return true;
}

// Takes the same encoder as Build, with the tree drawn from the seed instead of assigned, so equal
// seeds give equal payloads.
bool CPeerLayouts::BuildSample(const PeerMessageLayout& message, uint32_t seed, std::vector<uint8_t>& payload,
                               std::string* error) const
{
    Node root;
    Impl::Random rng{seed};
    PeerType top;
    top.kind = Kind::Record;
    top.record = message.body->name;
    m_pImpl->Sample(top, root, rng);
    payload.clear();
    std::string why, at;
    if (!m_pImpl->EncodeRecord(*message.body, root, payload, why, at)) {
        if (error)
            *error = message.name + ": " + (at.empty() ? "" : at + ": ") + why;
        return false;
    }
    return true;
}

// Succeeds when the fields use up the payload exactly. The map is not cleared first, so the caller
// should pass an empty one.
bool CPeerLayouts::Read(const PeerMessageLayout& message, const uint8_t* payload, size_t size, PeerFields& fields,
                        std::string* error) const
{
    Impl::Cursor c{payload, size, 0};
    std::string why;
    if (!m_pImpl->ReadRecord(*message.body, c, "", fields, why)) {
        if (error)
            *error = message.name + ": " + why;
        return false;
    }
    // Bytes left over mean the layout does not describe this message, even though each field could
    // be read.
    if (c.at != c.n) {
        if (error)
            *error = message.name + ": " + std::to_string(c.n - c.at) + " bytes beyond its fields";
        return false;
    }
    return true;
}

// Rewrites paths into the form Read uses as keys, so that expected values can be looked up in a
// received message. With a u32 nId at offset 4, the path @4 becomes nId. The values themselves are
// not checked against the types.
bool CPeerLayouts::Resolve(const PeerMessageLayout& message, const std::vector<PeerAssignment>& assignments,
                           std::vector<PeerAssignment>& resolved, std::string* error) const
{
    Node root;
    std::string why;
    for (const PeerAssignment& a : assignments)
        if (!m_pImpl->InsertPath(*message.body, root, a.path, a.value, why)) {
            if (error)
                *error = message.name + ": " + why;
            return false;
        }
    resolved.clear();
    Impl::Flatten(root, "", resolved);
    return true;
}

// Gives 0 for an unknown record as well as for one that has no fixed size.
size_t CPeerLayouts::ImageSize(const std::string& record) const
{
    PeerType t;
    t.kind = Kind::Record;
    t.record = record;
    size_t size = 0, align = 0;
    return m_pImpl->Mem(t, size, align) ? size : 0;
}
