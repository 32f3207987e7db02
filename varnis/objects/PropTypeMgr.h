// The prop types of "Attributes\PropTypes.txt": sections "PropType0",
// "PropType1" ... each naming a model with its skins, render styles,
// colour, alpha, scale and ground placement, found by type name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameBase.h"
#include "GameButeMgr.h"
#include "iobjectplugin.h"

struct ObjectCreateStruct;

struct PropTypeInfo {
    static constexpr size_t kMaxText = 99;

    // The type's model, skins and render styles into a creation record: at
    // most 32 skins and 10 render styles of 127 characters; an empty first
    // render style becomes "rs\default.ltb".
    void ApplyFiles(ObjectCreateStruct& record) const;

    int32_t m_nIndex = 0;
    std::string m_TypeName;
    std::string m_Filename;
    AttributeStringList m_Skins;
    AttributeStringList m_RenderStyles;
    LTVector m_vScale{1.0f, 1.0f, 1.0f};
    LTVector m_vColor{255.0f, 255.0f, 255.0f};
    float m_fAlpha = 1.0f;
    int32_t m_bVisible = 1;
    int32_t m_bSolid = 0;
    int32_t m_bShadow = 0;
    int32_t m_bGravity = 0;
    int32_t m_bMoveToFloor = 1;
    int32_t m_bAdditive = 0;
    int32_t m_bMultiply = 0;
};

class CPropTypeMgr : public BUTEMGR::CGameButeMgr {
public:
    CPropTypeMgr() = default;
    ~CPropTypeMgr() override;

    // 1 when the file was read and this manager is now the registered one;
    // 0 when a manager is registered already, for no name, or for a file
    // that cannot be parsed.
    int Init(const char* fileName);
    // The first type whose name equals 'name' (letter case ignored).
    PropTypeInfo* FindType(const char* name);
    PropTypeInfo* GetTypeByIndex(int32_t index);
    int32_t GetNumTypes() const { return int32_t(m_Types.size()); }

private:
    bool ReadType(const char* section, PropTypeInfo& info);

    std::vector<std::unique_ptr<PropTypeInfo>> m_Types;
};

// The registered manager (the server's), null while none is.
extern CPropTypeMgr* g_pPropTypeMgr;

// The editor's lists of prop types: their names, and a type's preview
// model. Without a registered manager it reads its own from the resource
// folder.
class CPropTypeMgrPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
    LTRESULT GetPreviewModel(const char* resourceFolder, const char* propertyValue, char* fileName, int32_t length,
                             LTVector* dims) override;

private:
    CPropTypeMgr* Manager(const char* resourceFolder);

    std::unique_ptr<CPropTypeMgr> m_pOwnManager;
};

class CPropPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char*, const char*, char**, uint32_t*, uint32_t, uint32_t) override
    {
        return LT_OK;
    }
    LTRESULT PostHook(const char*) override { return LT_OK; }
};

// "Type": the type names, sorted without regard to case.
class CPropTypePlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
    LTRESULT GetPreviewModel(const char* resourceFolder, const char* propertyValue, char* fileName, int32_t length,
                             LTVector* dims) override;
    LTRESULT PostHook(const char*) override { return LT_OK; }

private:
    CPropTypeMgrPlugin m_Types;
};
