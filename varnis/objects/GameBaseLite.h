// A lite object: a game object of the engine's object system that the
// module also tracks itself, by name, class and serial number, in the
// lite-object manager.
#pragma once

#include <cstdint>
#include <string>

#include "EngineTypes.h"
#include "ltserverobj.h"

class GameBaseLite : public BaseClass, public ILTObjRefReceiver {
public:
    explicit GameBaseLite(bool active = true) : m_bActive(active) {}
    ~GameBaseLite() override = default;

    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;
    // The creation step; on success the object joins the manager. 1 or 0.
    uint32_t Init(void* data, float parameter) override;

    virtual void SaveState(IMessageWriter* writer);
    virtual void LoadState(IMessageReader* reader);
    // Start-of-world work of derived classes; here it marks the object
    // registered.
    virtual void InitialUpdate(float kind);
    virtual bool IsActive() const { return m_bActive; }
    virtual void Activate();
    virtual void Deactivate();
    virtual void SetClass(HCLASS objectClass) { m_hClass = objectClass; }
    virtual HCLASS GetClass() const { return m_hClass; }
    virtual void SetName(const char* name);
    virtual const char* GetName() const { return m_sName.c_str(); }
    virtual void SetSerial(int32_t serial) { m_nSerial = serial; }
    virtual int32_t GetSerial() const { return m_nSerial; }
    virtual bool AcceptCreation(const ObjectCreateStruct* record) { return record != nullptr; }

    // A notifying reference of a derived class lost its object; nothing to
    // do here.
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override
    {
        (void)reference;
        (void)object;
    }

    bool IsRegistered() const { return m_bRegistered; }

protected:
    bool m_bActive;
    bool m_bRegistered = false;
    HCLASS m_hClass = nullptr;
    std::string m_sName;
    int32_t m_nSerial = 0;
};
