// The engine's model interface ("ILTModel.Server"): the sockets and the
// animation trackers of an object's model. The operations grow with the game
// objects that call them.
#pragma once

#include "ltbasedefs.h"

class ILTModel : public IBase {
public:
    // The socket of that name on the object's model; LT_NOTFOUND otherwise.
    virtual LTRESULT GetSocket(HOBJECT object, const char* name, HMODELSOCKET* socket) = 0;
    // The socket's place, in the world when 'world' is set, else on the model.
    virtual LTRESULT GetSocketTransform(HOBJECT object, HMODELSOCKET socket, LTransform* transform, bool world) = 0;
    // The length of an animation of the object's model, in milliseconds.
    virtual LTRESULT GetAnimationLength(HOBJECT object, HMODELANIM animation, uint32_t* length) = 0;
    virtual LTRESULT GetMainTracker(HOBJECT object, ANIMTRACKERID* tracker) = 0;
    virtual LTRESULT SetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t time) = 0;

protected:
    ~ILTModel() = default;
};
