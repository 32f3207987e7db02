// The dialog position store: a short list of integers for one dialog, kept
// in the system settings profile as a UIState element under the window's
// name and the display setting "PPI", so that each display setting has its
// own saved layout. Loaded when a character logs in, stored when the player
// leaves the world. The dialog owns its holder (CHUDDialog::SetPositionStore)
// and deletes it with itself.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "HUDClient.h"

class CHUDDialog;
class IMessageReader;

class CUIStateHolder : public IHUDPositionStore {
public:
    explicit CUIStateHolder(CHUDDialog* dialog);
    ~CUIStateHolder() override;
    CUIStateHolder(const CUIStateHolder&) = delete;
    CUIStateHolder& operator=(const CUIStateHolder&) = delete;

    virtual void Load(const char* name);
    virtual void Save(const char* name);
    void PushState(int32_t value) override;
    // False when there is none; otherwise the first state (atoi), removed.
    bool PopState(int32_t& value) override;

    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    void Restore();
    void Store();

    const std::list<std::string>& GetStates() const { return m_States; }
    int32_t GetPPI() const { return m_nPPI; }

private:
    std::list<std::string> m_States;
    CHUDDialog* m_pDialog;
    int32_t m_nPPI = -1;
};

// Runs Store on every holder (the player leaves the world).
void StoreAllUIStates();
