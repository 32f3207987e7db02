// Messages by name for the protocol peer: the layouts of the message
// catalogue (the tables and the layouts of the hand-written classes,
// NetCatalogueLayouts) with a builder that makes a payload from field
// assignments and a reader that gives a payload's fields back by path.
//
// A path names a field of the payload: "nCharId", a field of a record
// "entry.strText1", an element of a list or array "vChars[0]" (lists take as
// many elements as the highest index given, plus one), or a byte offset into
// a record of fixed size as it lies in memory, "vChars[0]@16" (the character
// record's name), which stands for the field or element that starts there.
// Fields no assignment names are zero or empty; a count that an earlier
// field gives (T*FIELD) or an optional block's flag (T?FIELD) is filled in
// from the elements given unless assigned.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A value: a number (decimal, 0x hex, negative or, for float fields, with a
// fraction) or bytes (a text, or bytes given in hex).
struct PeerValue {
    bool bBytes = false;
    std::string text;
    // A condition that holds when the field's bytes contain these ("~=").
    bool bContains = false;

    static PeerValue Number(std::string digits) { return {false, std::move(digits), false}; }
    static PeerValue Bytes(std::string bytes) { return {true, std::move(bytes), false}; }
    // Numbers compare by value, bytes byte for byte; a number never equals bytes.
    bool Equals(const PeerValue& other) const;
    // For reports: numbers as they stand, bytes as a quoted text when they
    // are printable, else as hex.
    std::string Describe() const;
};

struct PeerAssignment {
    std::string path;
    PeerValue value;
};

// The fields a payload carried, by path (lists and arrays by element,
// "vChars[0].a.szText1"; character arrays and texts as bytes up to their
// first zero byte).
using PeerFields = std::map<std::string, PeerValue>;

struct PeerType;
struct PeerRecordLayout;

struct PeerMessageLayout {
    uint16_t wId = 0;
    std::string name;
    uint8_t nDirection = 0; // 0 the client sends it, 1 the server, 2 both
    std::shared_ptr<const PeerRecordLayout> body;

    bool SentByClient() const { return nDirection != 1; }
    bool SentByServer() const { return nDirection != 0; }
};

class CPeerLayouts {
public:
    // The catalogue's layouts, built once; null items never happen (the
    // generator checked them), but a type word the reader does not know
    // makes its message unusable and is listed by Problems().
    static const CPeerLayouts& Get();

    // A message by class name or decimal id, as the client sends it
    // (fromClient) or as the server does. Null when the catalogue has none.
    const PeerMessageLayout* Find(const std::string& nameOrId, bool fromClient) const;
    const PeerMessageLayout* Find(uint16_t id, bool fromClient) const;
    std::vector<const PeerMessageLayout*> Messages() const;
    // Layouts that could not be read (a type word unknown here), one line each.
    const std::vector<std::string>& Problems() const { return m_Problems; }

    // The payload (after the 16-byte header); false with the reason when a
    // path names nothing or a value does not fit its field.
    bool Build(const PeerMessageLayout& message, const std::vector<PeerAssignment>& assignments,
               std::vector<uint8_t>& payload, std::string* error) const;
    // A payload with every field drawn from the seed: numbers, short texts,
    // one or two elements in every list, optional blocks now and then.
    bool BuildSample(const PeerMessageLayout& message, uint32_t seed, std::vector<uint8_t>& payload,
                     std::string* error) const;
    // The payload's fields; false with the reason when the payload is
    // shorter than the layout or longer (the fields read so far are kept).
    bool Read(const PeerMessageLayout& message, const uint8_t* payload, size_t size, PeerFields& fields,
              std::string* error) const;
    // The assignments with their paths in the form Read gives (offsets
    // resolved to the fields they name, a text at an offset of a byte array
    // one number per byte); false with the reason when a path names nothing.
    bool Resolve(const PeerMessageLayout& message, const std::vector<PeerAssignment>& assignments,
                 std::vector<PeerAssignment>& resolved, std::string* error) const;
    // Size of a record's memory image (its fields at their natural 32-bit
    // alignment), 0 for a record that has none (texts, lists).
    size_t ImageSize(const std::string& record) const;

    struct Impl;
    CPeerLayouts();
    ~CPeerLayouts();

private:
    std::unique_ptr<Impl> m_pImpl;
    std::vector<std::string> m_Problems;
};
