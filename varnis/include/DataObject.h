// The base of every spec: the fixed entry points through which the spec
// dispatcher hands a spec client requests and server messages, and the one
// module-wide list through which all game state is reset at once.
#pragma once

#include <cstdint>
#include <vector>

class CPacketBuffer;
class IMessageReader;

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
};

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
