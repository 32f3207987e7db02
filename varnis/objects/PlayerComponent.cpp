// The player look: base model by race and sex, body textures in region
// layers, piece variants, hair and face, and socket parts.
#include "PlayerComponent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppearanceTables.h"
#include "Attachment.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameObjectBase.h"
#include "GuiPlayer.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "WorldPoints.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

constexpr int32_t kSexFemale = 2;
constexpr uint32_t kFileKindTexture = 1;
// Texture indexes 8 to 10 follow the body regions, which ApplyRegionTextures sends under their own
// numbers 0 to 7. A new region would run into the hair index.
constexpr uint32_t kTextureHair = 8;
constexpr uint32_t kTextureUpperLeg2 = 9;
constexpr uint32_t kTextureCape = 10;
constexpr uint32_t kUserFlagModelReady = 256;
constexpr uint32_t kTypeHead = 1;
constexpr uint32_t kHairFromHead = 1;

// The equipped item of look slot s (9-27) is the record's equipment item
// s - 9.
constexpr int32_t kFirstItemSlot = 9;

// Indexed by region number. Region 0 has no folder because SetFace puts the name from
// FormatFaceTexture there, and it goes to the engine without a prefix.
const char* const kRegionFolders[CPlayerComponentData::kRegions] = {
    "",
    "Models\\Item\\TextureComponents\\TorsoTexture\\",
    "Models\\Item\\TextureComponents\\ArmUpperTexture\\",
    "Models\\Item\\TextureComponents\\ArmLowerTexture\\",
    "Models\\Item\\TextureComponents\\HandTexture\\",
    "Models\\Item\\TextureComponents\\LegUpperTexture\\",
    "Models\\Item\\TextureComponents\\LegLowerTexture\\",
    "Models\\Item\\TextureComponents\\FootTexture\\",
};
const char* const kCapeFolder = "Models\\Item\\ObjectComponents\\Cape\\";

// The slots the refresh equips, in order.
constexpr int32_t kRefreshSlots[] = {9, 10, 11, 12, 15, 16, 19, 20, 21, 22, 13, 17, 14, 18};

// A region layer a look component fills: (region, layer, texture 1-4).
struct LayerUse {
    int32_t region;
    int32_t layer;
    int32_t texture;
};
// With a null prefix the component has no model piece to show and only fills layers. Only the
// first count entries of layers are meaningful.
struct LookType {
    const char* prefix;
    LayerUse layers[3];
    int32_t count;
};

// The look components by type (0-15): the prefix of their pieces and the
// region layers they fill.
const LookType& LookOf(uint32_t type)
{
    static const LookType kNone = {nullptr, {}, 0};
    static const LookType kTypes[CPlayerComponentData::kComponentTypes] = {
        kNone,
        kNone,
        kNone,
        kNone,
        {nullptr, {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}}, 3},
        {"body", {{1, 2, 1}, {2, 2, 2}, {3, 2, 3}}, 3},
        kNone,
        {nullptr, {{3, 3, 1}}, 1},
        {"cuff", {{3, 3, 1}, {4, 1, 2}}, 2},
        {"cape", {}, 0},
        {"thigh", {{5, 1, 1}, {6, 1, 2}}, 2},
        {"leg", {{6, 2, 1}, {7, 1, 2}}, 2},
        kNone,
        kNone,
        kNone,
        kNone,
    };
    // Types past the table get the empty entry, with a null prefix and a count of 0, so callers
    // can loop over the layers without a range check of their own.
    return type < CPlayerComponentData::kComponentTypes ? kTypes[type] : kNone;
}

std::string RegionTexture(const ComponentRecord& record, int32_t texture)
{
    switch (texture) {
    case 1:
        return RecordText(record.szRegionTex1);
    case 2:
        return RecordText(record.szRegionTex2);
    case 3:
        return RecordText(record.szRegionTex3);
    default:
        return RecordText(record.szRegionTex4);
    }
}

// The socket of an object component's type; null for types without one.
const char* PartSocket(uint32_t type, int32_t* index = nullptr)
{
    const int32_t socketIndex = TypeToSocketIndex(type);
    // The index is written even when the type has no socket name, so callers must test the
    // returned name and not the index.
    if (index)
        *index = socketIndex;
    return SocketName(socketIndex);
}

// The hair style a head part dictates; -1 when it does not.
int32_t HeadHairStyle(const ComponentRecord& record)
{
    // Only a head part with the flag bit set can replace the player's own hair. The callers take a
    // result of 0 or more as a style.
    if (record.nType != kTypeHead || !(record.nUserFlag & kHairFromHead))
        return -1;
    const std::string piece = RecordText(record.szHairPiece);
    if (piece.empty())
        return -1;
    // Skips the first four characters and reads the rest as a number: "hair03" gives 3. A name of
    // four characters or fewer gives style 0, not -1.
    return std::atoi(piece.size() > 4 ? piece.c_str() + 4 : "");
}

std::string PieceName(const char* prefix, int32_t number)
{
    char name[CPlayerComponentData::kLayerNameSize];
    // Pads to two digits, so "thigh" with 2 gives "thigh02". A number of -1 gives "thigh-01", a
    // name that ShowPieceVariant will normally not find, so that nothing is shown.
    std::snprintf(name, sizeof(name), "%s%.2d", prefix, number);
    return name;
}

} // namespace

// --- data ---------------------------------------------------------------------------

CPlayerComponentData::CPlayerComponentData() : CCommonComponentData(2)
{
    ResetLook();
}

void CPlayerComponentData::ResetLook()
{
    // Slots 2 to 7 start at -1, not 0, because the setters skip a value equal to the stored one. A
    // first real value of 0 in such a slot therefore still gets applied. The other slots use 0 for
    // empty.
    for (int32_t slot = 0; slot < kLookSlots; ++slot)
        m_Look[slot] = slot >= 2 && slot <= 7 ? -1 : 0;
    for (uint32_t& id : m_ComponentIds)
        id = 0;
    for (auto& region : m_Regions)
        for (RegionLayer& layer : region)
            layer = RegionLayer{};
    m_nValues[0] = 0;
}

// --- pieces -------------------------------------------------------------------------

void CPlayerComponent::ShowPieceVariant(const char* prefix, int32_t number, bool show)
{
    if (!m_hOwner || !g_pLTModel || !prefix)
        return;
    const std::string name = PieceName(prefix, number);
    // The match is by substring, so a short prefix also takes in the longer ones: "body" hides the
    // "bodydecor" pieces too. Whoever wants both visible must show the base piece first and the
    // decor piece after it.
    for (const auto& [pieceName, piece] : m_PieceMap)
        if (pieceName.find(prefix) != std::string::npos && pieceName != name)
            g_pLTModel->SetPieceHidden(m_hOwner, HMODELPIECE(piece), true);
    HMODELPIECE piece = INVALID_MODEL_PIECE;
    // With show false the named piece keeps its present state, as the loop above leaves it out. If
    // the model has no such piece, the whole group ends up hidden.
    if (show && g_pLTModel->FindPiece(m_hOwner, name.c_str(), &piece) == LT_OK)
        g_pLTModel->SetPieceHidden(m_hOwner, piece, false);
}

void CPlayerComponent::ShowPieceIfValid(const char* prefix, int32_t number)
{
    // -1 marks a component without an extra piece. Nothing is hidden in that case, so an earlier
    // variant stays unless another call has hidden it.
    if (number != -1)
        ShowPieceVariant(prefix, number, true);
}

int32_t CPlayerComponent::FindVisiblePiece(const char* text)
{
    if (!m_hOwner || !g_pLTModel || !text)
        return -1;
    for (const auto& [name, piece] : m_PieceMap) {
        // A piece counts as visible only when the engine answers and reports it as not hidden. A
        // failed query is treated like a hidden piece.
        bool hidden = true;
        if (name.find(text) != std::string::npos &&
            g_pLTModel->GetPieceHidden(m_hOwner, HMODELPIECE(piece), &hidden) == LT_OK && !hidden)
            return piece;
    }
    return -1;
}

int32_t CPlayerComponent::VariantOfPiece(int32_t piece)
{
    // Takes the variant from the last two characters of the piece name, the reverse of PieceName
    // for 0 to 99: "thigh03" gives 3. A piece of -1, as FindVisiblePiece returns when it finds
    // none, gives -1 again.
    char name[CPlayerComponentData::kLayerNameSize] = {};
    if (piece < 0 || !m_hOwner || !g_pLTModel ||
        g_pLTModel->GetPieceInfo(m_hOwner, HMODELPIECE(piece), name, sizeof(name)) != LT_OK)
        return -1;
    const size_t length = std::strlen(name);
    if (length <= 2)
        return -1;
    const char tens = name[length - 2];
    const char ones = name[length - 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return -1;
    return (tens - '0') * 10 + (ones - '0');
}

void CPlayerComponent::RebuildPieceMap()
{
    // Piece numbers belong to the loaded model, so the map must be rebuilt after each model change
    // and before other piece calls. It is cleared first, so a failure leaves it empty and not
    // filled with numbers of the old model.
    m_PieceMap.clear();
    uint32_t count = 0;
    if (!m_hOwner || !g_pLTModel || g_pLTModel->GetPieceCount(m_hOwner, &count) != LT_OK)
        return;
    for (uint32_t piece = 0; piece < count; ++piece) {
        char name[CPlayerComponentData::kLayerNameSize] = {};
        if (g_pLTModel->GetPieceInfo(m_hOwner, piece, name, sizeof(name)) == LT_OK)
            m_PieceMap[name] = int32_t(piece);
    }
}

void CPlayerComponent::ShowDefaultPiecesOnly()
{
    if (!m_hOwner || !g_pLTModel)
        return;
    // Sets the state of every mapped piece, so it also shows default pieces that were hidden
    // before.
    for (const auto& [name, piece] : m_PieceMap)
        g_pLTModel->SetPieceHidden(m_hOwner, HMODELPIECE(piece), !IsDefaultPieceName(name.c_str()));
}

// --- textures -----------------------------------------------------------------------

void CPlayerComponent::SetRegionLayer(int32_t region, int32_t layer, const char* name)
{
    // Only records the name. The engine sees the change when ApplyRegionTextures runs, so a caller
    // can change several layers and send them once.
    if (region < 0 || region >= CPlayerComponentData::kRegions || layer < 0 || layer >= CPlayerComponentData::kLayers)
        return;
    CPlayerComponentData::RegionLayer& target = m_Data.m_Regions[region][layer];
    // A null name empties the layer, which is how RemoveLookComponent takes a texture off. Names
    // longer than the buffer are cut.
    std::snprintf(target.szName, sizeof(target.szName), "%s", name ? name : "");
    target.nIndex = layer;
}

void CPlayerComponent::ApplyRegionTextures(CGameObjectBase* owner)
{
    HOBJECT handle = owner ? owner->GetHandle() : nullptr;
    if (!handle || !g_pLTCommon)
        return;
    // Sends the filled layers of a region in rising order, all under the same texture index.
    // Emptied layers are passed over, and no call is made for them.
    for (int32_t region = 0; region < CPlayerComponentData::kRegions; ++region)
        for (const CPlayerComponentData::RegionLayer& layer : m_Data.m_Regions[region])
            if (layer.szName[0]) {
                const std::string file = std::string(kRegionFolders[region]) + layer.szName;
                g_pLTCommon->SetObjectFile(handle, kFileKindTexture, uint32_t(region), file.c_str());
            }
}

int32_t CPlayerComponent::SetHair(int32_t style, int32_t colour)
{
    if (m_hOwner && g_pLTCommon) {
        // Uses the race and sex stored in the look, so SetBaseModel has to run before hair is set.
        // The style and colour given here are not stored: a head part can impose its own style
        // while the look keeps the player's.
        const std::string file = FormatHairTexture(m_Data.m_Look[CPlayerComponentData::kSlotRace],
                                                   m_Data.m_Look[CPlayerComponentData::kSlotSex], style, colour);
        g_pLTCommon->SetObjectFile(m_hOwner, kFileKindTexture, kTextureHair, file.c_str());
    }
    ShowPieceVariant("hair", style, true);
    return 1;
}

int32_t CPlayerComponent::SetHairStyle(int32_t style)
{
    int32_t* look = m_Data.m_Look;
    if (style == look[CPlayerComponentData::kSlotHairStyle])
        return 0;
    // The new value is stored only after SetHair has run. An unchanged style returns 0, which
    // means that nothing was done.
    SetHair(style, look[CPlayerComponentData::kSlotHairColour]);
    look[CPlayerComponentData::kSlotHairStyle] = style;
    return 1;
}

int32_t CPlayerComponent::SetHairColour(int32_t colour)
{
    int32_t* look = m_Data.m_Look;
    if (colour == look[CPlayerComponentData::kSlotHairColour])
        return 0;
    SetHair(look[CPlayerComponentData::kSlotHairStyle], colour);
    look[CPlayerComponentData::kSlotHairColour] = colour;
    return 1;
}

int32_t CPlayerComponent::SetFace(int32_t face, int32_t second)
{
    int32_t* look = m_Data.m_Look;
    // An unchanged face returns 1, unlike the hair setters, which return 0 in that case.
    if (face == look[CPlayerComponentData::kSlotFace] && second == look[CPlayerComponentData::kSlotFaceSecond])
        return 1;
    const std::string file =
        FormatFaceTexture(look[CPlayerComponentData::kSlotRace], look[CPlayerComponentData::kSlotSex], second, face);
    // The face is layer 0 of region 0 and appears only with the next ApplyRegionTextures.
    SetRegionLayer(0, 0, file.c_str());
    look[CPlayerComponentData::kSlotFace] = face;
    look[CPlayerComponentData::kSlotFaceSecond] = second;
    return 1;
}

// --- model --------------------------------------------------------------------------

int32_t CPlayerComponent::SetBaseModel(int32_t race, int32_t sex)
{
    int32_t* look = m_Data.m_Look;
    // With race and sex unchanged the equipment and the pieces stay as they are. Only a real
    // change pays for the reset and the new model.
    if (race == look[CPlayerComponentData::kSlotRace] && sex == look[CPlayerComponentData::kSlotSex])
        return 1;
    if (!m_hOwner || !m_pOwner)
        return 0;
    // Parts, textures and held items belong to the old model, and component sets depend on the
    // sex, so all of them go before the swap. On failure the look stays reset, and race and sex
    // are not stored.
    ResetLook();
    // Outside the known races and sexes there is no model to take.
    const char* model = GetDefaultModel(race, sex);
    if (!model || !g_pLTCommon)
        return 0;
    ObjectCreateStruct create;
    InitCreateRecord(&create);
    if (g_pLTModel)
        g_pLTModel->ApplyModelRecord(m_hOwner, &create);
    std::snprintf(create.m_Filename, sizeof(create.m_Filename), "%s", model);
    const LTRESULT set = g_pLTCommon->SetObjectFilenames(m_hOwner, &create);
    // Released before the result is tested, so that the failure path releases the record too.
    ReleaseCreateRecord(&create);
    if (set != LT_OK)
        return 0;
    // The order matters: the animation is started first because the dimensions below are read from
    // the object's current animation, and the piece map must match the new model before pieces are
    // hidden or shown.
    m_pOwner->RefreshStateAnimation();
    RebuildPieceMap();
    ShowDefaultPiecesOnly();
    LTVector dims(0.0f, 0.0f, 0.0f);
    if (g_pLTServer)
        g_pLTCommon->GetModelAnimUserDims(m_hOwner, &dims, g_pLTServer->GetObjectAnimation(m_hOwner));
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectDims(m_hOwner, &dims, 0);
    // The new model can have other dimensions, so its position is settled on the ground again. A
    // flying owner is left at its height.
    if (!IsOwnerFlying(m_pOwner)) {
        LTVector position;
        m_pOwner->GetPosition(position);
        MoveObjectToGround(m_hOwner, position, dims);
    }
    look[CPlayerComponentData::kSlotRace] = race;
    look[CPlayerComponentData::kSlotSex] = sex;
    // Derived components that report another type do not raise the ready flag.
    if (GetComponentType() == kPlayerComponent)
        g_pLTCommon->SetObjectFlags(m_hOwner, OFT_User, kUserFlagModelReady, kUserFlagModelReady);
    return 1;
}

void CPlayerComponent::ResetLook()
{
    // Removes what hangs on the sockets as well as the parts still waiting. Once the stored ids
    // and items are cleared, the next Refresh sees each worn item as new and equips it again.
    for (const char* socket : {"Head", "LShoulder", "RShoulder"})
        RemoveObjectAtSocket(m_hOwner, socket);
    m_Data.m_Pending.clear();
    m_Data.ResetLook();
}

// --- equipment ----------------------------------------------------------------------

int32_t CPlayerComponent::Equip(uint32_t item, int32_t slot)
{
    if (slot < 0 || slot >= CPlayerComponentData::kLookSlots)
        return 0;
    // A reference into the look, so a successful Unequip below also sets this value to 0.
    int32_t& held = m_Data.m_Look[slot];
    if (int32_t(item) == held) {
        // The same item again is no change and returns 0. An empty slot told to stay empty passes
        // on and returns 1, which lets Refresh show the bare piece after a model change.
        if (held != 0)
            return 0;
    } else {
        // The old item must come off first: removing its set clears layers and component ids by
        // type, and would wipe out what a new item of the same type had just filled.
        if (held != 0)
            Unequip(uint32_t(held), slot);
        if (item != 0) {
            const ComponentSet* set =
                GetItemComponentSet(item, m_Data.m_Look[CPlayerComponentData::kSlotSex] == kSexFemale);
            if (!set)
                return 0;
            ApplyComponentSet(*set);
        }
    }
    held = int32_t(item);
    return 1;
}

int32_t CPlayerComponent::Unequip(uint32_t item, int32_t slot)
{
    if (item == 0 || slot < 0 || slot >= CPlayerComponentData::kLookSlots)
        return 0;
    // The set is looked up again with the stored sex, so the sex must not change while items are
    // held, or a different set would be removed. SetBaseModel keeps to this by resetting the look
    // first.
    const ComponentSet* set = GetItemComponentSet(item, m_Data.m_Look[CPlayerComponentData::kSlotSex] == kSexFemale);
    if (!set)
        return 0;
    RemoveComponentSet(*set);
    m_Data.m_Look[slot] = 0;
    return 1;
}

void CPlayerComponent::ApplyComponentSet(const ComponentSet& set)
{
    if (!g_pDataTemplate)
        return;
    for (int32_t column = 0; column < CPlayerComponentData::kComponentTypes; ++column) {
        const uint32_t id = GetComponentSetColumn(set, column);
        const ComponentRecord* record = id ? g_pDataTemplate->GetComponentRecord(id) : nullptr;
        // A part of an unknown type has nowhere to go.
        if (!record || record->nType >= CPlayerComponentData::kComponentTypes)
            continue;
        // A component already in place is not applied twice. The id is stored below even for a
        // part that is only queued, so a repeated call does not queue it again.
        if (m_Data.m_ComponentIds[record->nType] != record->nID) {
            if (IsObjectComponentType(record->nType))
                m_Data.m_Pending[record->nType] = *record;
            else
                ApplyLookComponent(*record);
        }
        m_Data.m_ComponentIds[record->nType] = record->nID;
    }
}

void CPlayerComponent::RemoveComponentSet(const ComponentSet& set)
{
    if (!g_pDataTemplate)
        return;
    for (int32_t column = 0; column < CPlayerComponentData::kComponentTypes; ++column) {
        const uint32_t id = GetComponentSetColumn(set, column);
        const ComponentRecord* record = id ? g_pDataTemplate->GetComponentRecord(id) : nullptr;
        if (!record || record->nType >= CPlayerComponentData::kComponentTypes)
            continue;
        if (!IsObjectComponentType(record->nType)) {
            RemoveLookComponent(*record);
        } else {
            // A part that Build has not reached yet exists only in the queue, so dropping the
            // entry is enough. Otherwise it is taken to be on its socket and is detached there.
            auto pending = m_Data.m_Pending.find(record->nType);
            if (pending != m_Data.m_Pending.end() && pending->second.nID == record->nID)
                m_Data.m_Pending.erase(pending);
            else
                DetachObjectComponent(*record);
        }
        m_Data.m_ComponentIds[record->nType] = 0;
    }
}

int32_t CPlayerComponent::ApplyLookComponent(const ComponentRecord& record)
{
    const LookType& look = LookOf(record.nType);
    for (int32_t i = 0; i < look.count; ++i) {
        const LayerUse& use = look.layers[i];
        SetRegionLayer(use.region, use.layer, RegionTexture(record, use.texture).c_str());
    }
    // Type 5 can carry a fourth texture, which bypasses the region layers: it goes straight to its
    // own texture index, with the upper-leg folder in front.
    if (record.nType == 5) {
        const std::string second = RecordText(record.szRegionTex4);
        if (!second.empty() && m_hOwner && g_pLTCommon)
            g_pLTCommon->SetObjectFile(m_hOwner, kFileKindTexture, kTextureUpperLeg2,
                                       (std::string(kRegionFolders[5]) + second).c_str());
    } else if (record.nType == 9 && m_hOwner && g_pLTCommon) {
        g_pLTCommon->SetObjectFile(m_hOwner, kFileKindTexture, kTextureCape,
                                   (kCapeFolder + RecordText(record.szRegionTex1)).c_str());
    }
    if (!look.prefix) {
        // Only the texture-only types 4, 6 and 7 count as applied.
        return record.nType == 4 || record.nType == 6 || record.nType == 7 ? 1 : 0;
    }
    // The base piece comes first because its prefix also matches the decor names and hides them.
    // For piece 3 with addition 1, "body03" is shown and the decor hidden, then "bodydecor01" is
    // shown. With an addition of -1 the decor stays hidden.
    ShowPieceVariant(look.prefix, int32_t(record.nPieceID), true);
    ShowPieceIfValid((std::string(look.prefix) + "decor").c_str(), int32_t(record.nAdditionPieceID));
    return 1;
}

void CPlayerComponent::RemoveLookComponent(const ComponentRecord& record)
{
    const LookType& look = LookOf(record.nType);
    // Clears the same layers that ApplyLookComponent filled. Layer 0, where Refresh puts the
    // default textures, is in none of the table entries and so survives.
    for (int32_t i = 0; i < look.count; ++i)
        SetRegionLayer(look.layers[i].region, look.layers[i].layer, nullptr);
    if (!look.prefix || !m_hOwner || !g_pLTModel)
        return;
    // Only hides the component's own two pieces. Showing the bare piece in their place is left to
    // Refresh and OnCharParamChanged.
    const std::string names[2] = {PieceName(look.prefix, int32_t(record.nPieceID)),
                                  PieceName((std::string(look.prefix) + "decor").c_str(),
                                            int32_t(record.nAdditionPieceID))};
    for (const std::string& name : names) {
        HMODELPIECE piece = INVALID_MODEL_PIECE;
        if (g_pLTModel->FindPiece(m_hOwner, name.c_str(), &piece) == LT_OK)
            g_pLTModel->SetPieceHidden(m_hOwner, piece, true);
    }
}

CGameObjectBase* CPlayerComponent::AttachObjectComponent(const ComponentRecord& record)
{
    int32_t socketIndex = -1;
    const char* socket = PartSocket(record.nType, &socketIndex);
    HMODELSOCKET found = INVALID_MODEL_SOCKET;
    // The socket is checked on the model before the attachment is created, so a model without it
    // leaves no object behind.
    if (!socket || !m_hOwner || !m_pOwner || !g_pLTModel || !g_pServerObjectMgr ||
        g_pLTModel->GetSocket(m_hOwner, socket, &found) != LT_OK)
        return nullptr;
    CGameObjectBase* child = g_pServerObjectMgr->AddAttachment(NewLocalObjectId(), m_pOwner->GetObjectId(), record);
    if (!child)
        return nullptr;
    // A render style override on the owner is passed on to the new part, so that it matches the
    // body.
    std::string style0;
    std::string style1;
    if (GetOwnerRenderStyleOverride(m_pOwner, style0, style1))
        child->SetRenderStyles(style0.c_str(), style1.c_str());
    CAttachment* part = dynamic_cast<CAttachment*>(child);
    if (part)
        part->SetSocketIndex(socketIndex);
    // An attachment that could not be linked would belong to the player without hanging on it, so
    // it is removed from the object manager again.
    if (!LinkAtSocket(m_hOwner, child->GetHandle(), socket)) {
        g_pServerObjectMgr->RemoveAttachment(child->GetObjectId());
        return nullptr;
    }
    const int32_t hairStyle = HeadHairStyle(record);
    // Changes the visible hair only. The look keeps the player's own style, which
    // DetachObjectComponent puts back.
    if (hairStyle >= 0)
        SetHair(hairStyle, m_Data.m_Look[CPlayerComponentData::kSlotHairColour]);
    // For a part on a socket the second texture field holds the name of an effect to play on it,
    // not a body texture.
    const std::string effect = RecordText(record.szRegionTex2);
    if (!effect.empty())
        PlayClientFXSimple(effect.c_str(), child->GetHandle(), nullptr, 1);
    if (part)
        part->RefreshGlow();
    return child;
}

void CPlayerComponent::DetachObjectComponent(const ComponentRecord& record)
{
    // A head part that dictated the hair gives it back: style and colour come from the look, which
    // the part never changed.
    if (HeadHairStyle(record) >= 0)
        SetHair(m_Data.m_Look[CPlayerComponentData::kSlotHairStyle], m_Data.m_Look[CPlayerComponentData::kSlotHairColour]);
    if (const char* socket = PartSocket(record.nType))
        RemoveObjectAtSocket(m_hOwner, socket);
}

int32_t CPlayerComponent::Build()
{
    if (!m_pOwner || m_Data.m_Pending.empty())
        return 0;
    // Attaches one waiting part for each call. The record is copied because the erase destroys the
    // entry, and the entry goes before the attempt, so a part that cannot be attached is not tried
    // again. The result of 1 says that a part was taken, not that it hangs.
    const ComponentRecord record = m_Data.m_Pending.begin()->second;
    m_Data.m_Pending.erase(m_Data.m_Pending.begin());
    AttachObjectComponent(record);
    return 1;
}

// --- the whole look -------------------------------------------------------------------

void CPlayerComponent::ApplyThighRule()
{
    // Applies while a "bodydecor" piece is visible and the sex is not female: thigh variant 0
    // becomes 2 and 1 becomes 3. Other variants stay, so repeated calls do not move the number
    // further.
    if (FindVisiblePiece("bodydecor") == -1 || m_Data.m_Look[CPlayerComponentData::kSlotSex] == kSexFemale)
        return;
    const int32_t variant = VariantOfPiece(FindVisiblePiece("thigh"));
    ShowPieceVariant("thigh", variant == 0 ? 2 : variant == 1 ? 3 : variant, true);
}

void CPlayerComponent::RefreshAttachmentEffects()
{
    std::vector<uint64_t> ids;
    // Goes through the attachments registered for the owner, not just the parts this component has
    // attached.
    if (!m_pOwner || !g_pServerObjectMgr || !g_pServerObjectMgr->FindAttachmentsOfOwner(ids, m_pOwner->GetObjectId()))
        return;
    for (uint64_t id : ids)
        if (CAttachment* part = dynamic_cast<CAttachment*>(g_pServerObjectMgr->FindAttachment(id)))
            part->RefreshGlow();
}

void CPlayerComponent::Refresh()
{
    const CHAR_DATA* record = m_hOwner && m_pOwner ? GetCharEntry(m_pOwner) : nullptr;
    if (!record)
        return;
    const int32_t race = int32_t(record->nRace);
    const int32_t sex = int32_t(record->nSex);
    // Must come first: a change of race or sex clears the whole look, and the hair, face and
    // default textures below depend on both.
    SetBaseModel(race, sex);
    SetHairStyle(int32_t(record->stLook.nHairStyle));
    SetHairColour(int32_t(record->stLook.nHairColour));
    SetFace(int32_t(record->stLook.nFace), 0);
    const char* const defaults[CPlayerComponentData::kRegions] = {
        nullptr,
        GetDefaultTorsoTexture(race, sex),
        GetDefaultUpperArmTexture(race, sex),
        GetDefaultLowerArmTexture(race, sex),
        GetDefaultHandTexture(race, sex),
        GetDefaultUpperLegTexture(race, sex),
        GetDefaultLowerLegTexture(race, sex),
        GetDefaultFootTexture(race, sex),
    };
    // The default skin goes into layer 0, below the layers 1 to 3 that the equipment fills. Region
    // 0 is left out because SetFace has filled it.
    for (int32_t region = 1; region < CPlayerComponentData::kRegions; ++region)
        SetRegionLayer(region, 0, defaults[region]);
    int32_t equipped[CPlayerComponentData::kLookSlots] = {};
    for (int32_t slot : kRefreshSlots) {
        // Slot 13, for example, reads equipment item 4.
        const uint32_t item = record->stLook.dwEquipItems[size_t(slot - kFirstItemSlot)];
        // Marks a slot that is now empty, not one that holds an item. The bare pieces are shown
        // only after the loop, when all sets have been applied and removed.
        equipped[slot] = Equip(item, slot) == 1 && item == 0;
    }
    // An empty slot shows the bare piece again.
    if (equipped[18])
        ShowPieceVariant("leg", 0, true);
    if (equipped[13])
        ShowPieceVariant("body", 0, true);
    if (equipped[17])
        ShowPieceVariant("thigh", 0, true);
    // Runs after the bare pieces so that it sees the final thigh. With an empty slot 17 and a
    // visible decor on a male body, "thigh00" is shown first and then replaced by "thigh02".
    ApplyThighRule();
    RefreshAttachmentEffects();
    // The layers have only been collected up to here and are sent in one pass, once the equipment
    // is settled.
    ApplyRegionTextures(m_pOwner);
    ApplyBuffRenderStyles(this);
}

void CPlayerComponent::OnCharParamChanged(const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue,
                                          int32_t newValue, int32_t paramId)
{
    (void)before, (void)after, (void)oldValue;
    // A parameter is identified by its word position in the character record, so these tests
    // follow the layout of CHAR_DATA.
    if (paramId == CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nHairStyle)))
        SetHairStyle(newValue);
    else if (paramId == CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nHairColour)))
        SetHairColour(newValue);
    else if (paramId == CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nFace)))
        SetFace(newValue, 0);
    const int32_t slot = GetCharParamIndex(paramId);
    // The weapon slot is skipped here, so a weapon change puts no component set on the body. The
    // test stands before Equip, which would otherwise store the item.
    if (slot != -1 && slot != CPlayerComponentData::kSlotWeapon && Equip(uint32_t(newValue), slot) == 1 &&
        newValue == 0) {
        // Slots 13, 14, 17 and 18 have a bare variant 00 to show when their item is taken off. For
        // other slots, removing the component set is enough.
        const char* prefix = slot == 13 ? "body" : slot == 17 ? "thigh" : slot == 14 ? "cuff" : slot == 18 ? "leg"
                                                                                                           : nullptr;
        if (prefix)
            ShowPieceVariant(prefix, 0, true);
    }
    // These steps run for any changed field, even one outside the look.
    ApplyThighRule();
    RefreshAttachmentEffects();
    ApplyRegionTextures(m_pOwner);
}

const CHAR_DATA* CPlayerComponent::GetCharEntry(CGameObjectBase* owner)
{
    return owner && g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(owner->GetObjectId()) : nullptr;
}

void CPlayerComponent::NotifyOwnerChanged()
{
    TComponentBase::NotifyOwnerChanged();
    // Drops the parts and items recorded so far, so that the next Refresh builds the look from
    // empty slots.
    if (m_hOwner)
        ResetLook();
}

// --- window players -----------------------------------------------------------------

const CHAR_DATA* CGuiPlayerComponent::GetCharEntry(CGameObjectBase* owner)
{
    if (!owner || !g_pServerObjectMgr || owner->GetObjectKind() != kObjectKindGuiPlayer)
        return nullptr;
    CGuiPlayer* player = dynamic_cast<CGuiPlayer*>(owner);
    const int32_t mode = player ? player->GetViewMode() : 0;
    // Modes 1 and 2 show a character the object manager knows, found through the entry's character
    // id. Modes 3 and 4 use a record kept for the window player itself. Any other mode gives null,
    // and Refresh then changes nothing.
    if (mode == 1 || mode == 2) {
        GuiPlayerEntry* entry = g_pServerObjectMgr->FindGuiPlayerEntry(owner->GetObjectId());
        return entry && entry->pData ? g_pServerObjectMgr->GetCharData(entry->pData->GetCharId()) : nullptr;
    }
    if (mode == 3 || mode == 4)
        return g_pServerObjectMgr->GetGuiPlayerCharData(owner->GetObjectId());
    return nullptr;
}
