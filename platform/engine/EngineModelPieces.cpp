// Model pieces that an object shows or hides, the files (textures) put on an
// object's model, and the lookup of what hangs at a socket.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "EngineCommon.h"
#include "EngineCore.h"
#include "EngineModel.h"
#include "EngineServer.h"

namespace {

// The object and its registered model; false when either is missing or the
// piece index is outside the model.
bool FindPieceOwner(CKyvEngine::Impl* engine, HOBJECT object, HMODELPIECE piece, LTObjectHandle*& target,
                    const CModelDesc*& model)
{
    // Both outputs are written even when the check fails, and either may then be null, so callers
    // use them only after a true result.
    target = engine->m_Objects.Resolve(object);
    model = engine->m_ObjectSystem.FindObjectModel(object);
    return target && model && piece < model->m_Pieces.size();
}

} // namespace

LTRESULT CEngineModel::GetPieceCount(HOBJECT object, uint32_t* count)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model || !count)
        return LT_INVALIDPARAMS;
    *count = uint32_t(model->m_Pieces.size());
    return LT_OK;
}

// A size of 0 is refused because size - 1 would wrap to a huge length. With size 4 the name
// "helmet" is returned as "hel" plus the terminator.
LTRESULT CEngineModel::GetPieceInfo(HOBJECT object, HMODELPIECE piece, char* name, uint32_t size)
{
    LTObjectHandle* target = nullptr;
    const CModelDesc* model = nullptr;
    if (!FindPieceOwner(m_pEngine, object, piece, target, model) || !name || size == 0)
        return LT_INVALIDPARAMS;
    const std::string& text = model->m_Pieces[piece];
    const size_t length = std::min(text.size(), size_t(size - 1));
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return LT_OK;
}

// Names must match exactly, including case, whereas GetSocket ignores case. When no piece matches,
// the output holds the invalid handle.
LTRESULT CEngineModel::FindPiece(HOBJECT object, const char* name, HMODELPIECE* piece)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model || !name || !piece)
        return LT_INVALIDPARAMS;
    *piece = INVALID_MODEL_PIECE;
    for (size_t i = 0; i < model->m_Pieces.size(); ++i)
        if (model->m_Pieces[i] == name) {
            *piece = HMODELPIECE(i);
            return LT_OK;
        }
    return LT_NOTFOUND;
}

LTRESULT CEngineModel::SetPieceHidden(HOBJECT object, HMODELPIECE piece, bool hidden)
{
    LTObjectHandle* target = nullptr;
    const CModelDesc* model = nullptr;
    if (!FindPieceOwner(m_pEngine, object, piece, target, model))
        return LT_INVALIDPARAMS;
    // The flags are created on first use and only ever grow. New entries start as false, so hiding
    // piece 2 of 5 leaves the other four shown.
    if (target->m_HiddenPieces.size() < model->m_Pieces.size())
        target->m_HiddenPieces.resize(model->m_Pieces.size(), false);
    target->m_HiddenPieces[piece] = hidden;
    return LT_OK;
}

// An index past the end of the flag list means that nothing was set for that piece yet, so it
// reads as not hidden.
LTRESULT CEngineModel::GetPieceHidden(HOBJECT object, HMODELPIECE piece, bool* hidden)
{
    LTObjectHandle* target = nullptr;
    const CModelDesc* model = nullptr;
    if (!FindPieceOwner(m_pEngine, object, piece, target, model) || !hidden)
        return LT_INVALIDPARAMS;
    *hidden = piece < target->m_HiddenPieces.size() && target->m_HiddenPieces[piece];
    return LT_OK;
}

HOBJECT CEngineServer::GetAttachmentObject(HOBJECT parent, const char* socket)
{
    return m_pEngine->m_ObjectSystem.FindAttachedAt(parent, socket);
}

// Files are kept under the pair of kind and index. An unknown object and a pair with no file both
// give an empty string, so the caller cannot tell them apart.
std::string CKyvEngine::GetObjectModelFileAt(HOBJECT object, uint32_t kind, uint32_t index) const
{
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    if (!target)
        return std::string();
    auto found = target->m_ModelFiles.find({kind, index});
    return found == target->m_ModelFiles.end() ? std::string() : found->second;
}

// Lists names in the model's order, using the same rule as GetPieceHidden: a piece without a flag
// is shown. The list is also empty when the object or its model is not found.
std::vector<std::string> CKyvEngine::GetShownPieces(HOBJECT object) const
{
    std::vector<std::string> shown;
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    const CModelDesc* model = m_pImpl->m_ObjectSystem.FindObjectModel(object);
    if (!target || !model)
        return shown;
    for (size_t i = 0; i < model->m_Pieces.size(); ++i)
        if (i >= target->m_HiddenPieces.size() || !target->m_HiddenPieces[i])
            shown.push_back(model->m_Pieces[i]);
    return shown;
}

// Uses the same lookup as CEngineServer::GetAttachmentObject, so both give the same answer.
HOBJECT CKyvEngine::GetAttachedAt(HOBJECT parent, const char* socket) const
{
    return m_pImpl->m_ObjectSystem.FindAttachedAt(parent, socket);
}

LTRESULT CEngineModel::GetNodeCount(HOBJECT object, uint32_t* count)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model || !count)
        return LT_INVALIDPARAMS;
    *count = uint32_t(model->m_Nodes.size());
    return LT_OK;
}

LTRESULT CEngineModel::GetNodeName(HOBJECT object, uint32_t node, char* name, uint32_t size)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    // The node index is checked before the name is fetched, and a zero size is refused for the
    // same reason as in GetPieceInfo.
    if (!model || node >= model->m_Nodes.size() || !name || size == 0)
        return LT_INVALIDPARAMS;
    const std::string& text = model->m_Nodes[node].m_Name;
    const size_t length = std::min(text.size(), size_t(size - 1));
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return LT_OK;
}

// Starts from the transform stored for the node. With world set, a node at (0, 3, 0) on an object
// at (10, 0, 5) ends up at (10, 3, 5), and the object's rotation is not applied.
LTRESULT CEngineModel::GetNodeTransform(HOBJECT object, uint32_t node, LTransform* transform, bool world)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!model || !target || node >= model->m_Nodes.size() || !transform)
        return LT_INVALIDPARAMS;
    *transform = model->m_Nodes[node].m_Transform;
    if (world) {
        // This refers to the very vector assigned below. That works because the new LTVector is
        // built completely from the old values before it is stored.
        const LTVector& at = transform->m_Pos;
        transform->m_Pos = LTVector(target->m_Position.x + at.x, target->m_Position.y + at.y,
                                    target->m_Position.z + at.z);
    }
    return LT_OK;
}
