// Small types between the engine's interfaces and the rest of the module: the
// engine message holder (MessageRef.h), the object reference that the engine
// clears, the rotation and matrix conversions, two vector functions, the
// bounded text formatter and two tests of the character appearance code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MessageRef.h"
#include "ObjRefReceiver.h"
#include "iltmessage.h"
#include "ltbasedefs.h"
#include "ltobjreflink.h"

// A reference to an engine object that the engine empties when the object
// goes away. Unlinked references point both links at themselves.
class LTObjRef : public LTObjRefLink {
public:
    LTObjRef() = default;
    explicit LTObjRef(HOBJECT object) { SetObject(object); }
    LTObjRef(const LTObjRef& other) : LTObjRefLink() { SetObject(other.m_hObject); }
    LTObjRef& operator=(const LTObjRef& other)
    {
        if (this != &other)
            SetObject(other.m_hObject);
        return *this;
    }
    LTObjRef& operator=(HOBJECT object)
    {
        SetObject(object);
        return *this;
    }
    ~LTObjRef() override;

    void OnObjectRemoved() override;

    // Registers with the engine for the object (server interface first, the
    // client's when no server is bound). With neither bound nothing changes;
    // a null handle or a refusal leaves the reference empty.
    void SetObject(HOBJECT object);
    void Clear();
    HOBJECT GetObject() const { return m_hObject; }
    operator HOBJECT() const { return m_hObject; }

protected:
    HOBJECT m_hObject = nullptr;
};


class LTObjRefNotifier : public LTObjRef {
public:
    explicit LTObjRefNotifier(ILTObjRefReceiver* receiver = nullptr) : m_pReceiver(receiver) {}
    void SetReceiver(ILTObjRefReceiver* receiver) { m_pReceiver = receiver; }
    void OnObjectRemoved() override;
    using LTObjRef::operator=;

private:
    ILTObjRefReceiver* m_pReceiver;
};

void QuaternionToMatrix(const LTRotation& rotation, LTMatrix& matrix);
void MatrixToQuaternion(LTRotation& rotation, const LTMatrix& matrix);
void Vec3Subtract(const LTVector& a, const LTVector& b, LTVector& out);
float Vec3Length(const LTVector& v);

// Formats into the buffer and always terminates it in its last byte; a size
// of 0 writes nothing. For the module's own formats only.
void FormatText(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Component types that are attached as models of their own: head, the two
// shoulders, the three weapons and the pet.
bool IsObjectComponentType(uint32_t type);
// The nine base pieces of a character model, compared with case.
bool IsBasePieceName(const char* name);
