// Inside the engine: the model interface (ILTModel), answered from the model
// files that tests register.
#pragma once

#include "KyvEngine.h"
#include "iltmodel.h"

// Keeps no model state of its own. Sockets, animations, pieces and nodes come from the registered
// model description, while times and hidden pieces are stored in the object, so objects sharing a
// model can differ in them.
class CEngineModel final : public ILTModel {
public:
    explicit CEngineModel(CKyvEngine::Impl* engine) : m_pEngine(engine) {}
    const char* GetClassName() override;
    // Handles for sockets, animations and pieces are plain indexes into the model's lists, so they
    // mean something only together with an object of that model.
    LTRESULT GetSocket(HOBJECT object, const char* name, HMODELSOCKET* socket) override;
    LTRESULT GetSocketTransform(HOBJECT object, HMODELSOCKET socket, LTransform* transform, bool world) override;
    // The length is in milliseconds.
    LTRESULT GetAnimationLength(HOBJECT object, HMODELANIM animation, uint32_t* length) override;
    LTRESULT GetMainTracker(HOBJECT object, ANIMTRACKERID* tracker) override;
    LTRESULT SetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t time) override;
    LTRESULT GetModelChanges(uint32_t* changes) override;
    LTRESULT ApplyModelRecord(HOBJECT object, ObjectCreateStruct* record) override;
    // Trackers (EngineModelTrackers.cpp).
    LTRESULT AddTracker(HOBJECT object, ANIMTRACKERID tracker) override;
    LTRESULT RemoveTracker(HOBJECT object, ANIMTRACKERID tracker) override;
    LTRESULT FindAnimationSet(HOBJECT object, const char* name, uint32_t* set) override;
    LTRESULT ApplyAnimationSet(HOBJECT object, ANIMTRACKERID tracker, uint32_t set) override;
    LTRESULT ResetAnimation(HOBJECT object, ANIMTRACKERID tracker) override;
    LTRESULT SetCurrentAnimation(HOBJECT object, ANIMTRACKERID tracker, HMODELANIM animation) override;
    LTRESULT GetCurrentAnimation(HOBJECT object, ANIMTRACKERID tracker, HMODELANIM* animation) override;
    LTRESULT SetTrackerLooping(HOBJECT object, ANIMTRACKERID tracker, bool looping) override;
    // There is no output parameter, so the answer itself comes back as the result code.
    LTRESULT IsAnimationLooping(HOBJECT object, ANIMTRACKERID tracker) override;
    LTRESULT GetAnimationRate(HOBJECT object, ANIMTRACKERID tracker, float* rate) override;
    LTRESULT SetTrackerRate(HOBJECT object, ANIMTRACKERID tracker, float rate) override;
    LTRESULT GetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t* time) override;
    LTRESULT GetPlaybackState(HOBJECT object, ANIMTRACKERID tracker, uint32_t* state) override;
    // Pieces (EngineModelPieces.cpp).
    LTRESULT GetPieceCount(HOBJECT object, uint32_t* count) override;
    LTRESULT GetNodeCount(HOBJECT object, uint32_t* count) override;
    LTRESULT GetNodeName(HOBJECT object, uint32_t node, char* name, uint32_t size) override;
    // With world set, only the object's position is added; the rotation stays the node's own,
    // unlike in GetSocketTransform.
    LTRESULT GetNodeTransform(HOBJECT object, uint32_t node, LTransform* transform, bool world) override;
    // Gives the piece's name, cut to size - 1 characters and always terminated.
    LTRESULT GetPieceInfo(HOBJECT object, HMODELPIECE piece, char* name, uint32_t size) override;
    LTRESULT FindPiece(HOBJECT object, const char* name, HMODELPIECE* piece) override;
    LTRESULT SetPieceHidden(HOBJECT object, HMODELPIECE piece, bool hidden) override;
    // A piece counts as shown until SetPieceHidden has hidden it.
    LTRESULT GetPieceHidden(HOBJECT object, HMODELPIECE piece, bool* hidden) override;

private:
    // The tracker's state: the main tracker's fields or an added one; false
    // for an unknown object or tracker.
    struct TrackerRef;
    bool Find(HOBJECT object, ANIMTRACKERID tracker, TrackerRef& out);

    // Not owned: the engine has to outlive this interface, since nearly every call reaches objects
    // and models through it.
    CKyvEngine::Impl* m_pEngine;
};
