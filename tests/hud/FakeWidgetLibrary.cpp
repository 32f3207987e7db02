// A stand-in for the browser content library: its entry records the host's
// answers and hands out content objects that record every call.
#include "FakeWidgetContent.h"

namespace {
// Every content object made by this library gets the address of this one log, so calls from
// several browsers land in one list, in call order. Nothing here resets it; a test clears what it
// wants to count afresh.
FakeWidgetLog g_Log;

// Slots count the interface's methods in declared order, from 0 for Release to 17 for Navigate.
// Arguments a call does not have stay 0.
void Record(FakeWidgetLog* log, int32_t slot, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0,
            std::u16string text = {})
{
    log->calls.push_back({slot, a, b, c, d, std::move(text)});
}
} // namespace

void CFakeWidgetContent::Release()
{
    // Recorded before the delete, as m_pLog is a member. The log outlives the object, so a test
    // can still read slot 0 after teardown.
    Record(m_pLog, 0);
    delete this;
}
void CFakeWidgetContent::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Record(m_pLog, 1, uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height));
}
void CFakeWidgetContent::SetFocus(int32_t focus)
{
    Record(m_pLog, 2, uint32_t(focus));
}
void CFakeWidgetContent::Unused3() { Record(m_pLog, 3); }
int32_t CFakeWidgetContent::OnWindowMessage(uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t extra)
{
    Record(m_pLog, 4, message, wParam, lParam, extra);
    return m_MessageAnswer;
}
void CFakeWidgetContent::Unused5() { Record(m_pLog, 5); }
int32_t CFakeWidgetContent::GetPicture(int32_t reserved, int32_t* width, int32_t* height, const void** pixels,
                                       int32_t* pitch, int32_t* format)
{
    // The out values are written even when the answer is 0. The size is reported as the test set
    // it, whatever m_Pixels holds: the default 8 pixels fill 4 x 2 at a pitch of 16 bytes.
    Record(m_pLog, 6, uint32_t(reserved));
    *width = m_Width;
    *height = m_Height;
    *pixels = m_Pixels.data();
    *pitch = m_Width * 4;
    *format = 0;
    return m_PictureAnswer;
}
void CFakeWidgetContent::EndPicture() { Record(m_pLog, 7); }
void CFakeWidgetContent::PreparePicture() { Record(m_pLog, 8); }
void CFakeWidgetContent::Unused9() { Record(m_pLog, 9); }
int32_t CFakeWidgetContent::IsPictureChanged()
{
    Record(m_pLog, 10);
    return m_Changed;
}
void CFakeWidgetContent::Unused11() { Record(m_pLog, 11); }
void CFakeWidgetContent::Unused12() { Record(m_pLog, 12); }
void CFakeWidgetContent::Unused13() { Record(m_pLog, 13); }
void CFakeWidgetContent::Unused14() { Record(m_pLog, 14); }
void CFakeWidgetContent::Unused15() { Record(m_pLog, 15); }
void CFakeWidgetContent::Unused16() { Record(m_pLog, 16); }
void CFakeWidgetContent::Navigate(BSTR address, int32_t flags)
{
    // A null address is logged as empty text, since a u16string cannot be built from a null
    // pointer.
    Record(m_pLog, 17, uint32_t(flags), 0, 0, 0, address ? std::u16string(address) : std::u16string());
}

extern "C" __attribute__((visibility("default"))) IHUDWidgetContent* CreateWidgetContent(IHUDWidgetHost* host,
                                                                                         int32_t mode)
{
    // Counted before the refusal below, so a refused start also raises the count and still leaves
    // the host's answers in the log.
    ++g_Log.created;
    g_Log.lastMode = mode;
    g_Log.hostWindow = host->GetHostWindow();
    host->HostCall2(1);
    host->HostCall3(1);
    host->HostCall4(1);
    g_Log.host5 = host->HostCall5(1);
    g_Log.host6 = host->HostCall6(1);
    host->HostCall7(1, 2, 3);
    host->HostCall8(1);
    host->HostCall9(1);
    host->HostCall10(1);
    host->HostCall11(1, 2, 3, 4, 5, 6);
    host->HostCall12(1, 2, 3, 4);
    host->HostCall13(1);
    host->HostCall14();
    host->HostCall15();
    host->HostCall16(1);
    host->HostCall17(1, 2, 3, 4, 5);
    host->HostCall18(1, 2);
    host->HostCall19(1);
    host->HostCall20(1);
    g_Log.host21 = host->HostCall21(1, 2, 3, 4);
    if (g_Log.refuseContent)
        return nullptr;
    return new CFakeWidgetContent(&g_Log);
}
