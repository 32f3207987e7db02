// An engine message to a game object, built field by field and handed to the
// server object manager, which delivers it to the object's engine object.
// Nothing is built or sent while the engine cannot make a message.
#pragma once

#include <cstdint>

#include "EngineTypes.h"
#include "ltbasedefs.h"

class CObjectMessage {
public:
    // Starts {u32 message id}.
    explicit CObjectMessage(uint32_t messageId);

    CObjectMessage& U32(uint32_t value);
    CObjectMessage& Float(float value);
    IMessageWriter* Writer() const { return m_Message.Writer(); }

    // To the engine object of the game object of the id.
    void SendToObject(uint64_t id);
    // To the engine object with this handle.
    void SendToHandle(HOBJECT object);

private:
    CMessageRef m_Message;
};
