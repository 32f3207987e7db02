// Planted box sites: each numbered fault below must be reported, and the
// sites marked "clean" must not.
#include "DlgPlanted.h"

namespace {

// A wrapper: it hands the input box's answer on.
int32_t AskName(std::u16string& name)
{
    return CHUDInputBox::Show(name, u"", u"", 1 | 8, u"", 16);
}

} // namespace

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
        CShellRequest(1).U32(entry->id).ToServer(0);
}

// 3: the answer compared only against Cancel (0 goes ahead).
void DlgPlanted::Drop()
{
    if (CHUDMessageBox::Show(u"drop?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxCancel)
        return;
    CShellRequest(2).ToServer(0);
}

// 4: through the wrapper, against Cancel only, then this.
void DlgPlanted::Rename()
{
    std::u16string name;
    if (AskName(name) != kHUDInputBoxCancel)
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
    if (CHUDMessageBox::Show(u"go?", u"", kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes)
        CShellRequest(4).U32(count).ToServer(0);
}

// 6: another window's modal loop, then a member function.
void DlgPlanted::Nested()
{
    if (g_pDlgOther)
        g_pDlgOther->ShowModal();
    Send(5);
}
