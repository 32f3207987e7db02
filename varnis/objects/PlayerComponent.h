// The look of a player character on one engine model, built from its
// character record: the race and sex model, eight body texture regions from
// defaults and equipment, the visible variant of each body piece, hair and
// face textures, and the parts (helmets, shoulder pieces) hung on sockets as
// child objects, one per Build call. CGuiPlayerComponent is the same look
// for the player models that windows show.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Component.h"
#include "DataRecords.h"

struct CHAR_DATA;

class CPlayerComponentData : public CCommonComponentData {
public:
    enum : int32_t {
        kLookSlots = 28,
        kComponentTypes = 16,
        kRegions = 8,
        kLayers = 4,
        kLayerNameSize = 128,
    };
    // Look slots: 0 race, 1 sex (2 female), 2 hair style, 3 hair colour,
    // 4 face, 5 second face value, 8 weapon item (the weapon holder's),
    // 9-27 equipped item template ids.
    enum : int32_t {
        kSlotRace = 0,
        kSlotSex = 1,
        kSlotHairStyle = 2,
        kSlotHairColour = 3,
        kSlotFace = 4,
        kSlotFaceSecond = 5,
        kSlotWeapon = 8,
    };
    struct RegionLayer {
        char szName[kLayerNameSize] = {};
        int32_t nIndex = 0;
    };

    CPlayerComponentData();
    // Every slot 0 except 2-7 (-1), no component ids, no layers, the first
    // common value 0. Pending parts are the component's to drop.
    void ResetLook();

    int32_t m_Look[kLookSlots];
    // The ComponentRecord id applied for each component type (0 none).
    uint32_t m_ComponentIds[kComponentTypes];
    RegionLayer m_Regions[kRegions][kLayers];
    // Parts waiting to be hung on their socket, by component type.
    std::map<uint32_t, ComponentRecord> m_Pending;
};

class CPlayerComponent : public TComponentBase {
public:
    uint32_t GetComponentType() override { return kPlayerComponent; }
    // Hangs the pending part of the lowest type on its socket; 0 without an
    // owner or with nothing pending.
    int32_t Build() override;
    void NotifyOwnerChanged() override;
    // Applies the whole character record.
    void Refresh() override;

    // One field of the record changed.
    virtual void OnCharParamChanged(const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue,
                                    int32_t newValue, int32_t paramId);
    // The record to build from; null for a null owner.
    virtual const CHAR_DATA* GetCharEntry(CGameObjectBase* owner);

    // --- pieces ----------------------------------------------------------------------
    // Hides every piece whose name contains the prefix (but is not prefix +
    // two-digit number), then shows that one when 'show'.
    void ShowPieceVariant(const char* prefix, int32_t number, bool show);
    // ShowPieceVariant unless the number is -1.
    void ShowPieceIfValid(const char* prefix, int32_t number);
    // The first shown piece, in name order, whose name contains the text;
    // -1 for none.
    int32_t FindVisiblePiece(const char* text);
    // The number in the last two characters of the piece's name; -1 when
    // they are not digits.
    int32_t VariantOfPiece(int32_t piece);
    void RebuildPieceMap();
    void ShowDefaultPiecesOnly();

    // --- textures ---------------------------------------------------------------------
    void SetRegionLayer(int32_t region, int32_t layer, const char* name);
    // Every layer that holds a name, region by region, layer by layer: the
    // last one of a region stays on the model.
    void ApplyRegionTextures(CGameObjectBase* owner);
    int32_t SetHair(int32_t style, int32_t colour);
    int32_t SetHairStyle(int32_t style);
    int32_t SetHairColour(int32_t colour);
    int32_t SetFace(int32_t face, int32_t second);

    // --- model and equipment ----------------------------------------------------------
    bool IsBuildComplete() const { return m_Data.m_Pending.empty(); }
    int32_t SetBaseModel(int32_t race, int32_t sex);
    int32_t Equip(uint32_t item, int32_t slot);
    int32_t Unequip(uint32_t item, int32_t slot);
    void ApplyComponentSet(const ComponentSet& set);
    void RemoveComponentSet(const ComponentSet& set);
    int32_t ApplyLookComponent(const ComponentRecord& record);
    void RemoveLookComponent(const ComponentRecord& record);
    CGameObjectBase* AttachObjectComponent(const ComponentRecord& record);
    void DetachObjectComponent(const ComponentRecord& record);
    void ResetLook();

    const CPlayerComponentData& GetData() const { return m_Data; }

protected:
    // A male showing a body decoration wears the long thigh variants.
    void ApplyThighRule();
    // The glow of every part the owner wears.
    void RefreshAttachmentEffects();

    std::map<std::string, int32_t> m_PieceMap;
    CPlayerComponentData m_Data;
};

// The player model a window shows: its record comes from the window model
// tables.
class CGuiPlayerComponent : public CPlayerComponent {
public:
    uint32_t GetComponentType() override { return kGuiPlayerComponent; }
    const CHAR_DATA* GetCharEntry(CGameObjectBase* owner) override;
};
