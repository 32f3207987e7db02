// The toolkit's seams to what lies above and below it: the engine interfaces
// it calls (bound by the client shell once the engine hands them over) and
// the client shell's services (sound, the main window). Until they are set,
// every call through them does nothing and answers zero or null.
#pragma once

#include <atomic>
#include <cstdint>

#include "iltclient.h"
#include "iltdrawprim.h"
#include "ilttexinterface.h"
#include "kyvwin.h"

class CHUDDialog;

// What the toolkit needs of the client shell.
class IHUDClient {
public:
    virtual ~IHUDClient() = default;
    // KyvSoundSampleMgr::PlaySoundEx: the data-template sound record of that
    // id, with the options given (volume -1: the default).
    virtual void PlaySoundEx(int32_t soundId, int32_t option, int32_t volume, int32_t option2);
    // MainWindowHandle: the game's top-level window (clipboard, input method).
    virtual HWND GetMainWindowHandle();
    // CanOpenDialog: false keeps the dialog hidden (an active player status
    // forbids it).
    virtual bool CanOpenDialog(CHUDDialog* dialog);
    // OnDialogActivated: the client's activation hook (brings the windows
    // it attached to the dialog to the front).
    virtual void OnDialogActivated(CHUDDialog* dialog);
};

// A dialog's position store (the client's CUIStateHolder): integers in,
// first in first out.
class IHUDPositionStore {
public:
    virtual ~IHUDPositionStore() = default;
    virtual void PushState(int32_t value) = 0;
    virtual bool PopState(int32_t& value) = 0;
};

// The client shell's implementation (null: the do-nothing one).
void SetHUDClient(IHUDClient* client);
IHUDClient* GetHUDClient();
// Whether a client implementation is set (GetHUDClient never answers null).
bool HasHUDClient();

// The engine interfaces (any may be null).
void SetHUDEngine(ILTClient* client, ILTTexInterface* textures, ILTDrawPrim* drawPrim);
ILTClient* GetHUDLTClient();
ILTTexInterface* GetHUDTexInterface();
ILTDrawPrim* GetHUDDrawPrim();

// A console variable the client registers, read by name through the bound
// client interface: the handle is looked up until the variable exists and
// looked up again whenever another engine is bound.
class CHUDConsoleVariable {
public:
    explicit CHUDConsoleVariable(const char* name) : m_pName(name) {}
    // The value (0 when the variable does not exist).
    float GetFloat();
    // Whether the variable exists, and then its value.
    bool Read(float& value);

private:
    HCONSOLEVAR Find();

    const char* m_pName;
    std::atomic<HCONSOLEVAR> m_hVariable{nullptr};
    std::atomic<uint32_t> m_Generation{0};
};
