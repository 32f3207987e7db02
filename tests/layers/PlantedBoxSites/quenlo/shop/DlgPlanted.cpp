// Planted waiting calls: each numbered fault below must be reported, and
// the sites marked "clean" must not.
#include "DlgPlanted.h"

namespace {

// A wrapper: it hands the box's answer on.
int32_t AskName(std::u16string& name)
{
    return CHUDMessageBox::Show(name, u"", kHUDMessageBoxOK | kHUDMessageBoxCancel);
}

// A wrapper that returns nothing: its caller still runs after the box.
void TellDone()
{
    CHUDMessageBox::Show(u"done", u"", kHUDMessageBoxOK);
}

// A wrapper returning a flag set before the box: true after it too.
bool OfferRepair(int32_t price)
{
    const bool affordable = price > 0;
    if (affordable)
        CHUDMessageBox::Show(u"repair?", u"", kHUDMessageBoxOK);
    return affordable;
}

// Asks only for the actions 258 and 259; the name is copied before.
void SendAction(int32_t action, const char* name)
{
    const std::string copy(name ? name : "");
    if ((action == 258 || action == 259) && CHUDMessageBox::Show(u"sure?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo) !=
                                                kHUDMessageBoxYes)
        return;
    PlantedSend(copy);
}

// 17: a pointer to the caller's text kept across the box.
void SendNamed(const char* name)
{
    if (CHUDMessageBox::Show(u"sure?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes)
        PlantedSend(name);
}

template <typename Run>
void RunNow(Run run)
{
    run();
}

} // namespace

namespace planted {

int32_t ConfirmReset()
{
    return CHUDMessageBox::Show(u"reset?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo);
}

} // namespace planted

bool DlgOther::Confirm()
{
    return CHUDMessageBox::Show(u"go?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes;
}

// 1: a member read after the box.
void DlgPlanted::Sell()
{
    if (CHUDMessageBox::Show(u"sell?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK)
        return;
    Send(m_nCount);
}

// 2: a pointer found before the box, read after it.
void DlgPlanted::Buy()
{
    const PlantedEntry* entry = Find();
    if (!entry)
        return;
    const int32_t answer = CHUDMessageBox::Show(u"buy?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo);
    if (answer == kHUDMessageBoxYes)
        PlantedSend(entry->id);
}

// 3: the answer compared only against Cancel (0 goes ahead).
void DlgPlanted::Drop()
{
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(u"drop?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxCancel ||
        !owner.Shown())
        return;
    Send(2);
}

// 4: through the wrapper, against Cancel only, then this.
void DlgPlanted::Rename()
{
    std::u16string name;
    if (AskName(name) != kHUDMessageBoxCancel)
        this->Send(3);
}

// clean: the owner check and an explicit OK.
void DlgPlanted::Guarded()
{
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(u"go?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
        !owner.Shown())
        return;
    Send(m_nCount);
}

// 5: the owner made, but not asked before the member is read.
void DlgPlanted::Forgotten()
{
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDMessageBox::Show(u"go?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel);
    Send(m_nCount);
    if (answer == kHUDMessageBoxOK && owner.Shown())
        Send(1);
}

// clean: only locals after the box.
void DlgPlanted::LocalsOnly()
{
    const uint32_t count = m_nCount;
    int32_t sent = 0;
    if (CHUDMessageBox::Show(u"go?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes)
        sent = int32_t(count);
    (void)sent;
}

// 6: another window's modal loop, then a member function.
void DlgPlanted::Nested()
{
    if (g_pDlgOther)
        g_pDlgOther->ShowModal();
    Send(5);
}

// 7: a wrapper called by its qualified name.
void DlgPlanted::Reset()
{
    if (planted::ConfirmReset() == kHUDMessageBoxYes)
        m_nCount = 0;
}

// 8: a wrapper that returns nothing.
void DlgPlanted::Finish()
{
    TellDone();
    Send(m_nCount);
}

// 9: a flag-returning wrapper whose flag was set before its box.
void DlgPlanted::Repair()
{
    if (!OfferRepair(int32_t(m_nCount)))
        return;
    Send(m_nCount);
}

// clean: a flag that is false whenever the box was shown.
bool DlgPlanted::CheckFunds()
{
    if (m_nCount > 5) {
        CHUDMessageBox::Show(u"too much", u"", kHUDMessageBoxOK);
        return false;
    }
    return true;
}

void DlgPlanted::Fund()
{
    if (!CheckFunds())
        return;
    Send(m_nCount);
}

// 10: a lambda that waits, then reads a member.
void DlgPlanted::Wire()
{
    auto handler = [this](int32_t) {
        CHUDMessageBox::Show(u"click", u"", kHUDMessageBoxOK);
        Send(m_nCount);
    };
    (void)handler;
}

// 11: a lambda kept in a local, called, then a member.
void DlgPlanted::Ask()
{
    auto ask = [] { return CHUDMessageBox::Show(u"ask", u"", kHUDMessageBoxYes | kHUDMessageBoxNo); };
    if (ask() == kHUDMessageBoxYes)
        Send(m_nCount);
}

// 12: the drag loop, then a member.
void DlgPlanted::Drag()
{
    CHUDDragMessage drag(this);
    GetWindowManager()->RunModal(&drag);
    m_bDragging = false;
}

// clean: Exists() followed only by tidying of its own state.
void DlgPlanted::Tidy()
{
    CHUDBoxOwner owner(this);
    m_bAsking = true;
    CHUDMessageBox::Show(u"tidy", u"", kHUDMessageBoxOK);
    if (!owner.Exists())
        return;
    m_bAsking = false;
    if (m_pPart)
        m_pPart->EndModal(0);
}

// 13: Exists() followed by a read.
void DlgPlanted::Peek()
{
    CHUDBoxOwner owner(this);
    CHUDMessageBox::Show(u"peek", u"", kHUDMessageBoxOK);
    if (!owner.Exists())
        return;
    Send(m_nCount);
}

// 14: another window's waiting member through a pointer, then a member.
void DlgPlanted::ThroughOther()
{
    if (g_pDlgOther && g_pDlgOther->Confirm())
        Send(m_nCount);
}

// clean: the wrapper asks only for actions this call never passes.
void DlgPlanted::Befriend()
{
    SendAction(257, "x");
    Send(m_nCount);
}

// 15: the same wrapper with an action it asks for.
void DlgPlanted::Unfriend()
{
    SendAction(259, "x");
    Send(m_nCount);
}

// 16: a lambda handed to a function that runs it at once.
void DlgPlanted::Deferred()
{
    RunNow([] { CHUDMessageBox::Show(u"now", u"", kHUDMessageBoxOK); });
    Send(m_nCount);
}

// 18: a wrapper held in a function pointer, then a member.
void DlgPlanted::Pointed()
{
    auto ask = &planted::ConfirmReset;
    if (ask() == kHUDMessageBoxYes)
        Send(m_nCount);
}

// 19: a waiting member through a member pointer, then a member.
void DlgPlanted::Chosen()
{
    bool (DlgOther::*choose)() = &DlgOther::Confirm;
    if (g_pDlgOther && (g_pDlgOther->*choose)())
        Send(m_nCount);
}

// clean: a flag that is true only while this window still shows.
bool DlgPlanted::PickAmount()
{
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDMessageBox::Show(u"how many?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel);
    if (!owner.Shown())
        return false;
    return answer == kHUDMessageBoxOK;
}

void DlgPlanted::Split()
{
    CHUDBoxOwner owner(this);
    const bool picked = PickAmount();
    if (!owner.Exists())
        return;
    if (picked)
        Send(m_nCount);
}
