// The base of every spec: the fixed entry points through which the spec
// dispatcher hands a spec client requests and server messages, and the one
// module-wide list through which all game state is reset at once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CDataObject;
class CPacketBuffer;
class IMessageReader;

// One route of a spec: a client request by its event id, or a received
// message by its message id (registered under an event id, or by id alone),
// with the member of the spec that handles it. A spec lists its routes once,
// in one table: its constructor registers the table (RegisterRoutes) and its
// OnRequest, OnPacket and OnRawPacket hand what arrives to the table's
// handlers (RouteRequest, RoutePacket, RouteRawPacket).
struct SpecRoute {
    enum Kind : uint8_t { kRequest, kPacket, kRawPacket };
    using RequestHandler = int (CDataObject::*)(IMessageReader* reader);
    // The keep/free rule of OnRawPacket applies to the answer.
    using PacketHandler = int (CDataObject::*)(CPacketBuffer* buffer);

    Kind kind;
    uint32_t messageId; // kPacket, kRawPacket
    uint32_t eventId;   // kRequest, kPacket
    RequestHandler onRequest;
    PacketHandler onPacket;

    template <class Spec>
    static SpecRoute Request(uint32_t eventId, int (Spec::*handler)(IMessageReader*));
    template <class Spec>
    static SpecRoute Packet(uint32_t messageId, uint32_t eventId, int (Spec::*handler)(CPacketBuffer*));
    template <class Spec>
    static SpecRoute RawPacket(uint32_t messageId, int (Spec::*handler)(CPacketBuffer*));
};

class CDataObject {
public:
    // Appends the object to the data object list.
    CDataObject();
    // Removes every list entry that is this object.
    virtual ~CDataObject();
    CDataObject(const CDataObject&) = delete;
    CDataObject& operator=(const CDataObject&) = delete;

    // A message registered by id alone. Nonzero: the spec has taken the
    // buffer over; 0: the dispatcher frees it.
    virtual int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer);
    // A client request; the reader stands behind the event id, or is null
    // when module code runs a parameterless request itself.
    virtual int OnRequest(uint32_t eventId, IMessageReader* reader) = 0;
    // Clears the spec's game state.
    virtual void Reset();
    // A second clearing hook; nothing in the module calls it.
    virtual void Clear();
    // A message registered with an event id; the keep/free rule of
    // OnRawPacket applies.
    virtual int OnPacket(uint32_t eventId, CPacketBuffer* buffer);

protected:
    // Registers every route with the dispatcher; the first registration of
    // an id stays, whichever spec made it.
    void RegisterRoutes(std::span<const SpecRoute> routes);
    // The handler of the route that serves the event or the message; 0 (the
    // dispatcher frees the buffer) when none does.
    int RouteRequest(std::span<const SpecRoute> routes, uint32_t eventId, IMessageReader* reader);
    int RoutePacket(std::span<const SpecRoute> routes, uint32_t eventId, CPacketBuffer* buffer);
    int RouteRawPacket(std::span<const SpecRoute> routes, uint32_t messageId, CPacketBuffer* buffer);
};

template <class Spec>
inline SpecRoute SpecRoute::Request(uint32_t eventId, int (Spec::*handler)(IMessageReader*))
{
    return {kRequest, 0, eventId, static_cast<RequestHandler>(handler), nullptr};
}

template <class Spec>
inline SpecRoute SpecRoute::Packet(uint32_t messageId, uint32_t eventId, int (Spec::*handler)(CPacketBuffer*))
{
    return {kPacket, messageId, eventId, nullptr, static_cast<PacketHandler>(handler)};
}

template <class Spec>
inline SpecRoute SpecRoute::RawPacket(uint32_t messageId, int (Spec::*handler)(CPacketBuffer*))
{
    return {kRawPacket, messageId, 0, nullptr, static_cast<PacketHandler>(handler)};
}

// Every live data object, in order of construction.
const std::vector<CDataObject*>& GetDataObjectList();

// Creates every spec in its fixed order and sets its pointer; each spec's
// constructor registers with the dispatcher.
void CreateDataObjects();
// Deletes the game status manager, then every spec in creation order, and
// clears each pointer.
void DestroyDataObjects();
// Resets every data object in list order.
void ReleaseAllDataObjects();
