// Planted: a window whose waiting calls the box check reads.
#pragma once

#include "../../hudlib/HUDPlanted.h"

// Declares a dialog whose argument-less actions share a count, two flags and a pointer to another
// dialog, with private checks and an entry lookup to draw on. Beside it stand free send functions
// and a second dialog reached through a global pointer.
struct PlantedEntry {
    uint32_t id;
};

void PlantedSend(const std::string& text);
// The argument type picks the overload: a number comes here, text goes to the one above.
void PlantedSend(uint32_t id);

namespace planted {
int32_t ConfirmReset();
}

class DlgOther : public CHUDDialog {
public:
    bool Confirm();
};

extern DlgOther* g_pDlgOther;

class DlgPlanted : public CHUDDialog {
public:
    void Sell();
    void Buy();
    void Drop();
    void Rename();
    void Guarded();
    void Forgotten();
    void LocalsOnly();
    void Nested();
    void Reset();
    void Finish();
    void Repair();
    void Fund();
    void Wire();
    void Ask();
    void Drag();
    void Tidy();
    void Peek();
    void ThroughOther();
    void Befriend();
    void Unfriend();
    void Deferred();
    void Pointed();
    void Chosen();
    void Split();
    void Send(uint32_t id);

private:
    bool CheckFunds();
    bool PickAmount();
    const PlantedEntry* Find() const;
    uint32_t m_nCount = 0;
    bool m_bAsking = false;
    bool m_bDragging = false;
    CHUDDialog* m_pPart = nullptr;
};
