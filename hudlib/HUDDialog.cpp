/*
 * Carries a dialog through opening, showing, modal waiting, drawing and placement. Open, Close,
 * ShowModal and EndModal all change visibility through Show, which also moves the focus and, once
 * the dialog is loaded, calls OnShow or OnHide. Being opened and being visible are separate
 * states: a hidden dialog still counts as opened until Close or its destruction. Process-wide
 * counters record opened dialogs, running modal loops and state changes, so other code can poll
 * them cheaply. The random generator at the top feeds MoveToRandomPos.
 */
#include "HUDDialog.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "HUDClient.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"

namespace {

// Modal loops running, nested or not.
int32_t g_ModalLoops = 0;

// Marsaglia and Zaman's universal generator.
struct Ranmar {
    // Indexed from 1 to 97, hence 98 slots; i97 and j97 walk down through it, starting 64 apart.
    double u[98] = {};
    double c = 0.0, cd = 0.0, cm = 0.0;
    int i97 = 97, j97 = 33;
    bool seeded = false;

    // The same pair of seeds gives the same sequence. The seeds are split into four small starting
    // values, i and j in 2 to 178, k in 1 to 178 and l in 0 to 168, which then produce the table
    // bit by bit.
    void Seed(int32_t ij, int32_t kl)
    {
        // The second modulo folds negative seeds into range: -1 leaves -1, then 31328.
        ij = ((ij % 31329) + 31329) % 31329;
        kl = ((kl % 30082) + 30082) % 30082;
        int32_t i = (ij / 177) % 177 + 2;
        int32_t j = ij % 177 + 2;
        int32_t k = (kl / 169) % 178 + 1;
        int32_t l = kl % 169;
        // Each entry is built from 24 bits, t falling from 1/2 to 1/2^24, so it is a multiple of
        // 1/2^24 below 1. The constants for c, cd and cm lie on the same grid, which keeps the
        // subtractions in Next exact.
        for (int ii = 1; ii <= 97; ++ii) {
            double s = 0.0, t = 0.5;
            for (int jj = 1; jj <= 24; ++jj) {
                const int32_t m = (((i * j) % 179) * k) % 179;
                i = j;
                j = k;
                k = m;
                l = (53 * l + 1) % 169;
                if ((l * m) % 64 >= 32)
                    s += t;
                t *= 0.5;
            }
            u[ii] = s;
        }
        c = 362436.0 / 16777216.0;
        cd = 7654321.0 / 16777216.0;
        cm = 16777213.0 / 16777216.0;
        i97 = 97;
        j97 = 33;
        seeded = true;
    }

    // Gives a value from 0 up to but not including 1. Differences below zero wrap by adding 1, so
    // 0.25 - 0.75 becomes 0.5.
    double Next()
    {
        // Without an explicit seed the first call takes the clock; for a repeatable sequence
        // SeedHUDRandom has to run before any draw.
        if (!seeded) {
            const int64_t t = int64_t(std::time(nullptr));
            Seed(int32_t(t % 31329), int32_t((t / 31329) % 30082));
        }
        double uni = u[i97] - u[j97];
        if (uni < 0.0)
            uni += 1.0;
        // The table keeps the difference from before c is subtracted; storing the final result
        // would change the sequence.
        u[i97] = uni;
        if (--i97 == 0)
            i97 = 97;
        if (--j97 == 0)
            j97 = 97;
        // c steps down by cd and wraps by cm, so it stays at or above 0 and below cm.
        c -= cd;
        if (c < 0.0)
            c += cm;
        uni -= c;
        if (uni < 0.0)
            uni += 1.0;
        return uni;
    }
};

Ranmar g_Random;

// When several flags are set, centre wins over far and far over near; with none the coordinate is
// kept. For space 800 and size 200 the answers are 300, 600 and 0. A size larger than the space
// gives a negative position: size 1000 centred gives -100.
int32_t AlignAxis(int32_t flags, int32_t centre, int32_t far, int32_t near, int32_t space, int32_t size,
                  int32_t keep)
{
    if (flags & centre)
        return (space - size) / 2;
    if (flags & far)
        return space - size;
    if (flags & near)
        return 0;
    return keep;
}

// The filter Show uses to choose which window gets the focus after a dialog hides.
bool CanFocusTopWindow(CHUDWindow* window, void*)
{
    return window->IsVisible() && !window->IsThroughOver() && window->CanFocus();
}

} // namespace

void SeedHUDRandom(int32_t ij, int32_t kl)
{
    g_Random.Seed(ij, kl);
}

double NextHUDRandom()
{
    return g_Random.Next();
}

void CenterWindowOnScreen(CHUDWindow* window)
{
    if (!window)
        return;
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    const HUD_SIZE size = window->GetSize();
    window->SetPos(HUD_POSITION((screen.width - size.width) / 2, (screen.height - size.height) / 2));
}

bool CHUDDialog::IsModalRunning()
{
    return g_ModalLoops > 0;
}

CHUDDialog::CHUDDialog(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(kHUDTypeDialog, parent, id, rect)
{
}

CHUDDialog::CHUDDialog(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(typeId, parent, id, rect)
{
    m_pSplitStyle = GetHUDRes()->GetSplitStyle(1000);
}

namespace {
// Dialogs opened and not closed (nor destroyed), process-wide: with none, a
// screen has no opened dialog to look for.
std::atomic<int32_t> g_OpenedDialogs{0};
// Bumped whenever a dialog is opened, closed, shown, hidden or destroyed.
std::atomic<uint32_t> g_OpenStateChanges{0};
} // namespace

CHUDDialog::~CHUDDialog()
{
    // A dialog destroyed while still opened has to leave the count, or AnyOpened would stay true
    // for good. The caption came from the system's AllocText and goes back through FreeText, while
    // the position store is deleted directly.
    g_OpenStateChanges.fetch_add(1, std::memory_order_relaxed);
    if (m_bOpened)
        g_OpenedDialogs.fetch_sub(1, std::memory_order_relaxed);
    delete m_pPositionStore;
    if (m_pCaption)
        GetHUDSystem()->FreeText(m_pCaption);
}

void CHUDDialog::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    m_Frame.SetSize(size);
}

// Does nothing when the visibility already matches, so sounds and events come once per change.
// Showing can also be refused by the client, in which case the dialog stays hidden and the caller
// gets no answer.
void CHUDDialog::Show(bool show)
{
    if (show) {
        if (m_bVisible || !GetHUDClient()->CanOpenDialog(this))
            return;
        SetShown(true);
        g_OpenStateChanges.fetch_add(1, std::memory_order_relaxed);
        BringToTop();
        // Before loading is done there is no OnShow, and so no sound, screen notice or script
        // event.
        if (m_bLoaded)
            OnShow();
        return;
    }
    if (!m_bVisible)
        return;
    SetShown(false);
    g_OpenStateChanges.fetch_add(1, std::memory_order_relaxed);
    // Looks for a successor only after this dialog is hidden, since CanFocusTopWindow accepts
    // visible windows only. A through-over dialog leaves the active window as it is.
    if (m_pScreen && !m_bThroughOver) {
        if (CHUDWindow* next = m_pScreen->FindTopWindowIf(CanFocusTopWindow, nullptr, true))
            m_pScreen->SetActiveWindow(next);
    }
    if (m_bLoaded)
        OnHide();
}

int CHUDDialog::ShowModal()
{
    // A dialog already waiting in a loop of its own is not run again inside it.
    if (m_bModalLoop || !m_pScreen || !m_pScreen->PushModal(this))
        return HUDRC_UNKNOWN;
    // Each loop waits for its own dialog's answer: a box opened and closed
    // inside this one's frames ends only its own loop. The dialog may be
    // destroyed by what runs meanwhile; the loop then ends as cancelled
    // without touching it.
    CHUDSourceWatch watch(this);
    ++g_ModalLoops;
    // Set before Show, because code run from OnShow may already call EndModal; resetting the flag
    // or the result afterwards would lose that answer.
    m_bModalLoop = true;
    m_ModalResult = HUDRC_UNKNOWN;
    Show(true);
    CHUDSystem* system = GetHUDSystem();
    system->BeginModalLoop();
    // Ends when EndModal clears the flag, when KeepRunning answers false, or when the dialog is
    // destroyed. Alive is tested first because m_bModalLoop may only be read while the dialog
    // exists.
    while (watch.Alive() && m_bModalLoop) {
        if (!system->KeepRunning())
            break;
    }
    // Comes before the Alive check, so a dialog destroyed in its loop does not leave
    // IsModalRunning true.
    --g_ModalLoops;
    if (!watch.Alive())
        return HUDRC_CANCEL;
    // This cleanup matters when KeepRunning ended the loop. After EndModal the dialog is normally
    // hidden already, and Show returns at once.
    m_bModalLoop = false;
    Show(false);
    if (m_pScreen)
        m_pScreen->RemoveModal(this);
    // A loop that ended without an answer (the engine shutting down) is
    // cancelled, never taken for one.
    if (m_ModalResult == HUDRC_UNKNOWN)
        m_ModalResult = HUDRC_CANCEL;
    return m_ModalResult;
}

// Also works without a modal loop: it then just records the result and hides. ShowModal returns
// only once control is back in its loop, so code after this call runs first. The dialog remains
// opened in the sense of AnyOpened.
void CHUDDialog::EndModal(int32_t result)
{
    if (m_bModalLoop) {
        if (m_pScreen)
            m_pScreen->RemoveModal(this);
        m_bModalLoop = false;
    }
    m_ModalResult = result;
    Show(false);
}

void CHUDDialog::OnCancel()
{
    EndModal(HUDRC_CANCEL);
}

void CHUDDialog::OnOK()
{
    EndModal(HUDRC_OK);
}

// Only the strip across the top counts, as high as frame piece (0, 1), not the whole dialog. For a
// dialog at (100, 50), 300 wide with a piece 24 high, (150, 60) hits and (150, 200) does not.
bool CHUDDialog::PtInRect(const HUD_POSITION& point)
{
    m_Frame.SetStyle(m_pSplitStyle);
    const HUD_RECT piece = m_Frame.GetPieceRect(0, 1);
    return HUD_RECT(m_Rect.x, m_Rect.y, m_Rect.width, piece.height).Contains(point);
}

// Draws the frame, then the caption, then the children through the base class, so children end up
// on top. Disabled, whether from the message or the dialog itself, takes precedence over focus.
int CHUDDialog::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    int32_t state = kStateNormal;
    if (message->m_State == kStateDisable || !m_bEnabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    m_Frame.SetState(state);
    // The style colour applies to the caption only, opaque white if there is no style; the frame
    // keeps the colour that SetAlpha edits.
    const uint32_t colour = m_pColorStyle ? m_pColorStyle->colors[0][state] : 0xFFFFFFFF;
    const HUD_POSITION at = GetScreenPos();
    m_Frame.Draw(at, message->m_Clip);
    if (m_pCaption) {
        // Set on each draw, so the caption follows a changed size or split style.
        m_pCaption->SetExtent(m_Rect.width, m_Frame.GetPieceRect(0, 1).height);
        m_pCaption->SetColor(colour);
        m_pCaption->Draw(at, message->m_Clip);
    }
    return CHUDContainer::Render(message);
}

// Replaces the top byte and keeps the rest: 0xFFFFFFFF with alpha 0x80 becomes 0x80FFFFFF. Caption
// and children are not affected.
void CHUDDialog::SetAlpha(uint8_t alpha)
{
    m_Frame.SetColor((m_Frame.GetColor() & 0x00FFFFFF) | (uint32_t(alpha) << 24));
}

void CHUDDialog::OnUpdate() {}

namespace {
std::atomic<uint32_t> g_PendingDeleteMarks{0};
} // namespace

// Meant for comparing with a remembered value. Test for a difference, not for greater, because the
// counter can wrap.
uint32_t CHUDDialog::GetOpenStateChanges()
{
    return g_OpenStateChanges.load(std::memory_order_relaxed);
}

// Only setting the mark is counted; clearing it is not, and marking twice counts twice. The
// counter therefore says that marks were made, not how many dialogs are waiting.
void CHUDDialog::SetPendingDelete(bool pending)
{
    m_bPendingDelete = pending;
    if (pending)
        g_PendingDeleteMarks.fetch_add(1, std::memory_order_relaxed);
}

void CHUDDialog::SetDrawsWhileHidden(bool draws)
{
    // Returns early so that the draw list is notified only of a real change; SetHiddenWork does
    // the same.
    if (draws == m_bDrawsWhileHidden)
        return;
    m_bDrawsWhileHidden = draws;
    CHUDWindowDrawList::NoteHiddenDrawChange();
}

void CHUDDialog::SetHiddenWork(bool pending)
{
    if (pending == m_bHiddenWork)
        return;
    m_bHiddenWork = pending;
    CHUDWindowDrawList::NoteHiddenDrawChange();
}

uint32_t CHUDDialog::GetPendingDeleteMarks()
{
    return g_PendingDeleteMarks.load(std::memory_order_relaxed);
}

// Repeated calls count once, but Show still runs, so an opened dialog that was hidden comes back.
// The dialog counts as opened even if the client refuses to show it.
void CHUDDialog::Open()
{
    if (!m_bOpened) {
        g_OpenedDialogs.fetch_add(1, std::memory_order_relaxed);
        g_OpenStateChanges.fetch_add(1, std::memory_order_relaxed);
    }
    m_bOpened = true;
    Show(true);
}

void CHUDDialog::Close()
{
    if (m_bOpened) {
        g_OpenedDialogs.fetch_sub(1, std::memory_order_relaxed);
        g_OpenStateChanges.fetch_add(1, std::memory_order_relaxed);
    }
    m_bOpened = false;
    Show(false);
}

bool CHUDDialog::AnyOpened()
{
    return g_OpenedDialogs.load(std::memory_order_relaxed) > 0;
}

int CHUDDialog::OnCreate() { return 1; }
int CHUDDialog::OnInitDialog() { return 1; }

// Applies m_SavedRect first and then replaces it with what the store returns, so a short store
// still leaves a complete rect. With only x and y available, the position is the stored one, the
// size is the saved one and the answer is 0. Values are taken in the order SavePosition pushes
// them, so the store must return the first one first.
int CHUDDialog::LoadPosition()
{
    if (!m_pPositionStore)
        return 0;
    SetPos(m_SavedRect.GetPos());
    SetSize(m_SavedRect.GetSize());
    int32_t x = 0, y = 0;
    if (!m_pPositionStore->PopState(x) || !m_pPositionStore->PopState(y))
        return 0;
    SetPos(HUD_POSITION(x, y));
    int32_t width = 0, height = 0;
    if (!m_pPositionStore->PopState(width) || !m_pPositionStore->PopState(height))
        return 0;
    SetSize(HUD_SIZE(width, height));
    return 1;
}

int CHUDDialog::SavePosition()
{
    if (!m_pPositionStore)
        return 0;
    m_pPositionStore->PushState(m_Rect.x);
    m_pPositionStore->PushState(m_Rect.y);
    m_pPositionStore->PushState(m_Rect.width);
    m_pPositionStore->PushState(m_Rect.height);
    return 1;
}

// Changes only the fallback position; the fallback size stays as SetPositionStore captured it.
void CHUDDialog::SetSavedPos(const HUD_POSITION& position)
{
    m_SavedRect.x = position.x;
    m_SavedRect.y = position.y;
}

void CHUDDialog::OnActivate()
{
    GetHUDClient()->OnDialogActivated(this);
}

void CHUDDialog::BringToTop()
{
    if (m_pScreen && !m_bThroughOver)
        m_pScreen->SetActiveWindow(this);
}

void CHUDDialog::OnInitEvent()
{
    RaisePlainEvent(102);
}

// The sound property can come from a layout's "PropDynamic" entry with datatype 2. The screen is
// told before script handlers for 103 run, so they find it already notified.
void CHUDDialog::OnShow()
{
    int32_t sound = 0;
    if (m_Properties.GetInt("Sound_Show", sound))
        GetHUDSystem()->PlaySound(sound);
    if (m_pScreen)
        m_pScreen->OnDialogShow(this, 1);
    RaisePlainEvent(103, true);
}

void CHUDDialog::OnHide()
{
    int32_t sound = 0;
    if (m_Properties.GetInt("Sound_Hide", sound))
        GetHUDSystem()->PlaySound(sound);
    if (m_pScreen)
        m_pScreen->OnDialogShow(this, 0);
    RaisePlainEvent(104, true);
}

void CHUDDialog::SetCaption(const std::u16string& text)
{
    // The text object is made on first use and takes the font style of that moment; setting the
    // caption again changes only the text. If allocation fails the caption is dropped.
    if (!m_pCaption) {
        m_pCaption = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        if (!m_pCaption)
            return;
        m_pCaption->SetFont(m_pFontStyle);
        m_pCaption->SetFormat(0x908);
    }
    m_pCaption->SetText(text.c_str(), int32_t(text.size()));
}

void CHUDDialog::SetCaption(const char* utf8)
{
    std::u16string wide;
    GetHUDSystem()->MultiByteToWide(utf8, wide, 1);
    SetCaption(wide);
}

// The axes are independent, so a flag for one leaves the other coordinate alone. On a 1280 by 720
// screen, right and bottom put a 300 by 200 dialog at (980, 520).
void CHUDDialog::AlignToScreen(int32_t flags)
{
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    SetPos(HUD_POSITION(
        AlignAxis(flags, kHUDAlignHCenter, kHUDAlignRight, kHUDAlignLeft, screen.width, m_Rect.width, m_Rect.x),
        AlignAxis(flags, kHUDAlignVCenter, kHUDAlignBottom, kHUDAlignTop, screen.height, m_Rect.height, m_Rect.y)));
}

void CHUDDialog::AlignChild(CHUDWindow* child, int32_t flags)
{
    if (!child)
        return;
    // The piece rect depends on the frame's style and size, so both are refreshed first. Only the
    // width and height of piece (1, 1) are used, not its offset: in a piece 400 wide, a child 100
    // wide aligned right gets x 300.
    m_Frame.SetStyle(m_pSplitStyle);
    m_Frame.SetSize(GetSize());
    const HUD_RECT piece = m_Frame.GetPieceRect(1, 1);
    const HUD_SIZE size = child->GetSize();
    const HUD_POSITION at = child->GetPos();
    child->SetPos(HUD_POSITION(
        AlignAxis(flags, kHUDAlignHCenter, kHUDAlignRight, kHUDAlignLeft, piece.width, size.width, at.x),
        AlignAxis(flags, kHUDAlignVCenter, kHUDAlignBottom, kHUDAlignTop, piece.height, size.height, at.y)));
}

void CHUDDialog::MoveToRandomPos()
{
    uint32_t width = 0, height = 0;
    ILTClient* client = GetHUDLTClient();
    if (client)
        client->GetSurfaceDims(client->GetScreenSurface(), &width, &height);
    // Drawn into locals so that x always takes the first number and y the second; as call
    // arguments their order would not be fixed.
    const double u1 = NextHUDRandom();
    const double u2 = NextHUDRandom();
    // With a surface 800 wide, a dialog 200 wide and u1 of 0.5, x is 300, and it cannot pass 599
    // because the draw stays below 1. The 64-bit subtraction keeps a dialog wider than the surface
    // from wrapping to a huge unsigned range.
    SetPos(HUD_POSITION(int32_t(std::trunc(u1 * double(int64_t(width) - m_Rect.width))),
                        int32_t(std::trunc(u2 * double(int64_t(height) - m_Rect.height)))));
}

void CHUDDialog::SetPositionStore(IHUDPositionStore* store)
{
    // The dialog owns its store: one set before goes.
    if (store != m_pPositionStore)
        delete m_pPositionStore;
    m_pPositionStore = store;
    // The current rect becomes the fallback for LoadPosition, so place the dialog before setting
    // the store. A null store turns LoadPosition and SavePosition off.
    m_SavedRect = m_Rect;
}
