// Engine object classes as the engine and the modules share them: the class
// and property definitions a module hands over through ObjectDLLSetup, the
// creation record, generic property values, the root class every object
// derives from, its aggregates and the editor plug-ins.
#pragma once

#include <cstdint>

#include "iltmessage.h"
#include "iobjectplugin.h"
#include "ltbasedefs.h"

// ---------------------------------------------------------------------------
// Property definitions
// ---------------------------------------------------------------------------
enum : int32_t {
    PT_STRING = 0,
    PT_VECTOR = 1,
    PT_COLOR = 2, // a vector of components 0..255
    PT_REAL = 3,
    PT_BOOL = 5,
    PT_LONGINT = 6,
    PT_ROTATION = 7,
};

// One property of a class. Vector and colour defaults are written when the
// module loads; bool, integer and real defaults sit in the real field.
struct PropDef {
    const char* m_PropName;
    int32_t m_PropType;
    LTVector m_DefaultValueVector;
    float m_DefaultValueFloat;
    const char* m_DefaultValueString;
    uint32_t m_PropFlags;
    uint32_t m_Reserved[2];
};

class ILTBaseClass;

typedef ILTBaseClass* (*ConstructObjectFn)(void* memory);
typedef void (*DestructObjectFn)(ILTBaseClass* object);
typedef IObjectPlugin* (*CreateObjectPluginFn)();

// One class as the module defines it. The parent is the parent's definition
// (null for BaseClass); the engine allocates m_ClassObjectSize bytes and
// hands them to the construct function.
struct ClassDef {
    const char* m_ClassName;
    ClassDef* m_ParentClass;
    uint32_t m_ClassFlags;
    ConstructObjectFn m_ConstructFn;
    DestructObjectFn m_DestructFn;
    CreateObjectPluginFn m_PluginFn;
    int32_t m_nProps;
    PropDef* m_Props;
    int32_t m_ClassObjectSize;
    void* m_Reserved[2];
};

// ---------------------------------------------------------------------------
// Creation record
// ---------------------------------------------------------------------------
enum : uint32_t {
    kCreateNameLength = 128,
    kCreateSkinCount = 32,
    kCreateRenderStyleCount = 10,
};

struct GenericPropList;

// Object flags (flag word kind 0) that the object classes set by property.
enum : uint32_t {
    FLAG_VISIBLE = 0x1,
    FLAG_SHADOW = 0x2,
    FLAG_ROTATABLESPRITE = 0x8,
    FLAG_RAYHIT = 0x1000,
    FLAG_SOLID = 0x2000,
    FLAG_TOUCH_NOTIFY = 0x10000,
    FLAG_GRAVITY = 0x20000,
    FLAG_SKYOBJECT = 0x10000000,
    FLAG_CONTAINER = 0x20000000,
};

// Object types of the creation record.
enum : uint16_t {
    OT_NORMAL = 0,
    OT_MODEL = 1,
    OT_WORLDMODEL = 2,
    OT_SPRITE = 3,
    OT_CAMERA = 5,
    OT_CONTAINER = 9,
};

// The record an object's creation takes: what the module sets before the
// object exists (ILTServer::CreateObject), and what code 0 may change.
struct ObjectCreateStruct {
    uint16_t m_ObjectType;
    uint16_t m_ContainerCode;
    uint32_t m_Flags;
    uint32_t m_Flags2;
    uint8_t m_RenderGroup;
    LTVector m_Scale;
    LTVector m_Pos;
    LTRotation m_Rotation;
    char m_Filename[kCreateNameLength];
    char m_SkinNames[kCreateSkinCount][kCreateNameLength];
    char m_RenderStyleNames[kCreateRenderStyleCount][kCreateNameLength];
    char m_Name[kCreateNameLength];
    uint32_t m_UserData;
    // The class the object is created from (filled by the engine).
    HCLASS m_hClass;
    // The properties the object is created with (a world file's, or a copy
    // a module kept); not owned by the record. While the object's code 0
    // runs, the GetProp calls read them.
    const GenericPropList* m_pProperties;
    // Two buffers the record owns (extra names the engine may take), with
    // their counts; InitCreateRecord/ReleaseCreateRecord manage them.
    char* m_pOwnedBuffer[2];
    uint32_t m_nOwnedCount[2];
};

// ---------------------------------------------------------------------------
// Property values
// ---------------------------------------------------------------------------
enum : uint32_t {
    kGenericPropStringLength = 256,
};

// One property as GetPropGeneric gives it: every field is filled from the
// stored value as far as it converts (a real also gives its integer and
// bool, a text is kept as text).
struct GenericProp {
    LTVector m_Vec;
    LTVector m_Color;
    char m_String[kGenericPropStringLength];
    LTRotation m_Rotation;
    int32_t m_Long;
    float m_Float;
    bool m_Bool;
};

// One named property of a creation record's list, with its type (PT_*).
struct GenericPropEntry {
    char m_Name[kGenericPropStringLength];
    int32_t m_Type;
    GenericProp m_Value;
};

struct GenericPropList {
    const GenericPropEntry* m_pEntries = nullptr;
    uint32_t m_nEntries = 0;
};

// A chain of objects the engine fills: nodes up to the end or to one with a
// null object.
struct ObjectLink {
    HOBJECT m_hObject;
    ObjectLink* m_pNext;
};

struct ObjectList {
    ObjectLink* m_pFirstLink;
    uint32_t m_nInList;
};

// ---------------------------------------------------------------------------
// Engine message codes that reach an object's EngineMessageFn
// ---------------------------------------------------------------------------
enum : uint32_t {
    MID_PRECREATE = 0,      // data: the creation record
    MID_INITIALUPDATE = 1,  // once, after creation
    MID_UPDATE = 2,         // the update the object asked for
    MID_TOUCHNOTIFY = 3,    // data: the touching object
    MID_MODELSTRINGKEY = 5, // data: the ModelStringKey; parameter: the tracker
    MID_LOADOBJECT = 7,     // data: a message reader with the saved state
    MID_SAVEOBJECT = 8,     // data: a message writer for the saved state
    MID_AFFECTPHYSICS = 9,  // data: the engine's container-physics record
    MID_ALLOBJECTSCREATED = 14,
};

// How an object is being created: the parameter of MID_PRECREATE.
constexpr float PRECREATE_NORMAL = 0.0f;    // by a module's CreateObject
constexpr float PRECREATE_WORLDFILE = 1.0f; // from a world file's properties
constexpr float PRECREATE_STRINGPROP = 2.0f;
// The parameter of MID_INITIALUPDATE for an object restored from a save.
constexpr float INITIALUPDATE_SAVEGAME = 3.0f;

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------
// Something that rides along with an object and sees every message it gets.
class IAggregate {
public:
    virtual ~IAggregate() = default;
    virtual uint32_t EngineMessageFn(ILTBaseClass* object, uint32_t code, void* data, float parameter) = 0;
    virtual uint32_t ObjectMessageFn(ILTBaseClass* object, HOBJECT sender, IMessageReader* message) = 0;

    IAggregate* m_pNextAggregate = nullptr;
};

// The root of every object class. The engine calls slot 1 with its codes and
// slot 2 with object messages; slots 3 to 15 are shorthands for slot 1.
class ILTBaseClass {
public:
    ILTBaseClass() = default;
    virtual ~ILTBaseClass() = default;

    // Hands the message to every aggregate in list order; answers 1.
    virtual uint32_t EngineMessageFn(uint32_t code, void* data, float parameter);
    virtual uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message);

    // The engine calls these for its codes 0, 1, 2 ...; a class may take one
    // over (a lite object registers itself on creation).
    virtual uint32_t Init(void* data, float parameter) { return EngineMessageFn(0, data, parameter); }
    virtual uint32_t OnInitialUpdate(float parameter) { return EngineMessageFn(1, nullptr, parameter); }
    virtual uint32_t OnUpdate() { return EngineMessageFn(2, nullptr, 0.0f); }
    virtual uint32_t Notice3(void* data, float parameter) { return EngineMessageFn(3, data, parameter); }
    virtual uint32_t Notice4(void* data) { return EngineMessageFn(4, data, 0.0f); }
    virtual uint32_t Notice6(void* data) { return EngineMessageFn(6, data, 0.0f); }
    virtual uint32_t Notice7(void* data, float parameter) { return EngineMessageFn(7, data, parameter); }
    virtual uint32_t Notice8(void* data, float parameter) { return EngineMessageFn(8, data, parameter); }
    virtual uint32_t Notice9(void* data) { return EngineMessageFn(9, data, 0.0f); }
    virtual uint32_t Notice10() { return EngineMessageFn(10, nullptr, 0.0f); }
    virtual uint32_t Notice12() { return EngineMessageFn(12, nullptr, 0.0f); }
    virtual uint32_t Notice13() { return EngineMessageFn(13, nullptr, 0.0f); }
    virtual uint32_t Notice14() { return EngineMessageFn(14, nullptr, 0.0f); }

    ILTBaseClass(const ILTBaseClass&) = delete;
    ILTBaseClass& operator=(const ILTBaseClass&) = delete;

    IAggregate* m_pFirstAggregate = nullptr;
};

inline uint32_t ILTBaseClass::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    for (IAggregate* aggregate = m_pFirstAggregate; aggregate; aggregate = aggregate->m_pNextAggregate)
        aggregate->EngineMessageFn(this, code, data, parameter);
    return 1;
}

inline uint32_t ILTBaseClass::ObjectMessageFn(HOBJECT sender, IMessageReader* message)
{
    for (IAggregate* aggregate = m_pFirstAggregate; aggregate; aggregate = aggregate->m_pNextAggregate)
        aggregate->ObjectMessageFn(this, sender, message);
    return 1;
}

// The class every module class derives from. The engine sets the handle
// once it has made the object; code 0 reads the common creation properties
// (the module's BaseClass.cpp).
class BaseClass : public ILTBaseClass {
public:
    explicit BaseClass(uint8_t defaultType = OT_NORMAL) : m_nType(defaultType) {}
    ~BaseClass() override = default;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    HOBJECT m_hObject = nullptr;
    uint8_t m_nType = OT_NORMAL;
    uint8_t m_bSaveSelf = 0;
};

// ObjectDLLSetup(out count, server interface, out value): the module's classes.
class ILTServer;
typedef ClassDef** (*ObjectDLLSetupFn)(int32_t* count, ILTServer* server, int32_t* value);
