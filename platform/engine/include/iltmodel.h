// The engine's model interfaces: "ILTModel.Server" (the sockets and the
// animation trackers of an object's model) and the client's
// "ILTModelClient.Default". The operations grow with the code that calls them.
#pragma once

#include "ltbasedefs.h"

struct ObjectCreateStruct;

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
    // A count that moves whenever any object's model may have changed (an
    // object made, an object given a model file, a model file registered):
    // while it stays, GetSocket answers the same for every object.
    virtual LTRESULT GetModelChanges(uint32_t* changes)
    {
        (void)changes;
        return LT_UNSUPPORTED;
    }
    // Fills the record's file names with the object's (its model file).
    virtual LTRESULT ApplyModelRecord(HOBJECT object, ObjectCreateStruct* record)
    {
        (void)object;
        (void)record;
        return LT_UNSUPPORTED;
    }

    // Animation trackers: MAIN_TRACKER always exists; others are added and
    // removed. Each plays one animation of the model at its own rate, limited
    // to an animation set once one is applied.
    virtual LTRESULT AddTracker(HOBJECT object, ANIMTRACKERID tracker) { return Unsupported(object, tracker); }
    virtual LTRESULT RemoveTracker(HOBJECT object, ANIMTRACKERID tracker) { return Unsupported(object, tracker); }
    virtual LTRESULT FindAnimationSet(HOBJECT object, const char* name, uint32_t* set)
    {
        (void)name, (void)set;
        return Unsupported(object, 0);
    }
    virtual LTRESULT ApplyAnimationSet(HOBJECT object, ANIMTRACKERID tracker, uint32_t set)
    {
        (void)set;
        return Unsupported(object, tracker);
    }
    virtual LTRESULT ResetAnimation(HOBJECT object, ANIMTRACKERID tracker) { return Unsupported(object, tracker); }
    virtual LTRESULT SetCurrentAnimation(HOBJECT object, ANIMTRACKERID tracker, HMODELANIM animation)
    {
        (void)animation;
        return Unsupported(object, tracker);
    }
    virtual LTRESULT GetCurrentAnimation(HOBJECT object, ANIMTRACKERID tracker, HMODELANIM* animation)
    {
        (void)animation;
        return Unsupported(object, tracker);
    }
    virtual LTRESULT SetTrackerLooping(HOBJECT object, ANIMTRACKERID tracker, bool looping)
    {
        (void)looping;
        return Unsupported(object, tracker);
    }
    // LT_YES or LT_NO.
    virtual LTRESULT IsAnimationLooping(HOBJECT object, ANIMTRACKERID tracker) { return Unsupported(object, tracker); }
    virtual LTRESULT GetAnimationRate(HOBJECT object, ANIMTRACKERID tracker, float* rate)
    {
        (void)rate;
        return Unsupported(object, tracker);
    }
    virtual LTRESULT SetTrackerRate(HOBJECT object, ANIMTRACKERID tracker, float rate)
    {
        (void)rate;
        return Unsupported(object, tracker);
    }
    virtual LTRESULT GetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t* time)
    {
        (void)time;
        return Unsupported(object, tracker);
    }
    // Bit 0 (1) is set once the tracker's animation has played to its end.
    virtual LTRESULT GetPlaybackState(HOBJECT object, ANIMTRACKERID tracker, uint32_t* state)
    {
        (void)state;
        return Unsupported(object, tracker);
    }

    // Nodes of the object's model, by index (EngineModelPieces.cpp): how
    // many, a name cut to size - 1 characters, and a node's place (in the
    // world when 'world' is set); its tenth field, m_Scale.z, carries the
    // node's mark.
    virtual LTRESULT GetNodeCount(HOBJECT object, uint32_t* count)
    {
        (void)count;
        return Unsupported(object, 0);
    }
    virtual LTRESULT GetNodeName(HOBJECT object, uint32_t node, char* name, uint32_t size)
    {
        (void)node, (void)name, (void)size;
        return Unsupported(object, 0);
    }
    virtual LTRESULT GetNodeTransform(HOBJECT object, uint32_t node, LTransform* transform, bool world)
    {
        (void)node, (void)transform, (void)world;
        return Unsupported(object, 0);
    }

    // Pieces of the object's model, by index (EngineModelPieces.cpp): all
    // shown when the model is set.
    virtual LTRESULT GetPieceCount(HOBJECT object, uint32_t* count)
    {
        (void)count;
        return Unsupported(object, 0);
    }
    // The piece's name, cut to size - 1 characters.
    virtual LTRESULT GetPieceInfo(HOBJECT object, HMODELPIECE piece, char* name, uint32_t size)
    {
        (void)piece, (void)name, (void)size;
        return Unsupported(object, 0);
    }
    virtual LTRESULT FindPiece(HOBJECT object, const char* name, HMODELPIECE* piece)
    {
        (void)name, (void)piece;
        return Unsupported(object, 0);
    }
    virtual LTRESULT SetPieceHidden(HOBJECT object, HMODELPIECE piece, bool hidden)
    {
        (void)piece, (void)hidden;
        return Unsupported(object, 0);
    }
    virtual LTRESULT GetPieceHidden(HOBJECT object, HMODELPIECE piece, bool* hidden)
    {
        (void)piece, (void)hidden;
        return Unsupported(object, 0);
    }

protected:
    ~ILTModel() = default;

private:
    static LTRESULT Unsupported(HOBJECT, ANIMTRACKERID) { return LT_UNSUPPORTED; }
};

class ILTModelClient : public ILTModel {
public:
    // The model's texture at the index, with a reference the caller
    // releases (ILTTexInterface::ReleaseTexture).
    virtual LTRESULT GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture) = 0;
    // Puts the texture on the model at the index.
    virtual LTRESULT GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture) = 0;
    // Draws the model highlighted (1) or plainly (0).
    virtual LTRESULT SetObjectHighlight(HOBJECT object, uint32_t on) = 0;
    // Whether the model is drawn with the extra ambient material.
    virtual bool GetAmbientFlag(HOBJECT object) = 0;

protected:
    ~ILTModelClient() = default;
};
