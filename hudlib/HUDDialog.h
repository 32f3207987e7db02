// CHUDDialog: the toolkit's top-level window. A container with a nine-piece
// frame, an optional centred title, show and hide notifications (sounds,
// the screen, events 103 and 104), a modal mode with a result code,
// alignment on the screen and an optional position store.
#pragma once

#include <memory>
#include <string>

#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDText;
class IHUDPositionStore;

// Modal result codes.
enum EHUDModalResult : int32_t {
    HUDRC_UNKNOWN = 0,
    HUDRC_OK = 1,
    HUDRC_YES = 1,
    HUDRC_NO = 2,
    HUDRC_CANCEL = 3,
};

// Alignment flags.
constexpr int32_t kHUDAlignLeft = 0x01;
constexpr int32_t kHUDAlignHCenter = 0x02;
constexpr int32_t kHUDAlignRight = 0x04;
constexpr int32_t kHUDAlignTop = 0x08;
constexpr int32_t kHUDAlignVCenter = 0x10;
constexpr int32_t kHUDAlignBottom = 0x20;

class CHUDDialog : public CHUDContainer {
public:
    CHUDDialog(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    CHUDDialog(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDDialog() override;

    void SetSize(const HUD_SIZE& size) override;
    void Show(bool show) override;
    int ShowModal() override;
    void OnCancel() override;
    bool PtInRect(const HUD_POSITION& point) override;
    int Render(CHUDRenderMessage* message) override;
    void SetAlpha(uint8_t alpha) override;
    CHUDDialog* AsDialog() override { return this; }

    // Called by the dialog's screen once a frame while the dialog is a top
    // window or pop-up there, if it updates every frame (see below).
    virtual void OnUpdate();
    virtual void Open();
    virtual void Close();
    virtual int OnCreate();
    virtual int OnInitDialog();
    virtual int LoadPosition();
    virtual int SavePosition();
    virtual void SetSavedPos(const HUD_POSITION& position);
    virtual void OnActivate();
    virtual void BringToTop();
    virtual void OnInitEvent();
    virtual void OnShow();
    virtual void OnHide();

    void OnOK();
    void SetCaption(const std::u16string& text);
    void SetCaption(const char* utf8);
    CHUDText* GetCaption() const { return m_pCaption; }
    void AlignToScreen(int32_t flags);
    void AlignChild(CHUDWindow* child, int32_t flags);
    void MoveToRandomPos();
    // Takes the store (a different store set earlier is deleted) and remembers
    // the current rectangle.
    void SetPositionStore(IHUDPositionStore* store);
    // The store (null: none), for dialogs that keep more than their
    // rectangle in it, after the rectangle.
    IHUDPositionStore* GetPositionStore() const { return m_pPositionStore; }
    void SetFocusWindow(CHUDWindow* control) { SetFocusChild(control); }
    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsOpened() const { return m_bOpened; }
    // Whether any dialog is opened now (Open without Close, not destroyed).
    static bool AnyOpened();
    // Counts the changes of any dialog's opened or shown state and the
    // dialogs destroyed, so that an answer drawn from those states can be
    // kept until the next one.
    static uint32_t GetOpenStateChanges();
    bool IsPendingDelete() const { return m_bPendingDelete; }
    // A dialog marked is removed and deleted by its screen's next update.
    void SetPendingDelete(bool pending);
    // Counts the marks, so that a screen looks for marked dialogs only
    // after one was made.
    static uint32_t GetPendingDeleteMarks();
    // Whether the screen calls OnUpdate each frame (the default). A class
    // that keeps the empty OnUpdate above is left out: the dialog factory
    // says so before the dialog is put on a screen, so that a frame does not
    // visit every idle window of a screen.
    bool UpdatesEveryFrame() const { return m_bUpdatesEveryFrame; }
    void SetUpdatesEveryFrame(bool updates) { m_bUpdatesEveryFrame = updates; }
    // Whether a draw of the dialog while hidden can do anything (the
    // default). A class that keeps the Render above draws nothing then, and
    // the dialog factory says so before the dialog is put on a screen, so
    // that a frame need not visit the screen's hidden windows.
    void SetDrawsWhileHidden(bool draws);
    // Work a hidden dialog's Render still does for a while (a countdown, a
    // poll of a download, a queued removal): a class whose Render otherwise
    // does nothing while hidden says it draws nothing then, switches this on
    // when such work starts and off when it ends, and is visited while
    // hidden only in between.
    void SetHiddenWork(bool pending);
    bool HasHiddenWork() const { return m_bHiddenWork; }
    bool DrawsNothingWhileHidden() const override { return !m_bDrawsWhileHidden && !m_bHiddenWork; }
    int32_t GetModalResult() const { return m_ModalResult; }
    CHUDSplitFrame& GetFrame() { return m_Frame; }

    // Whether some modal loop runs (process-wide), nested or not.
    static bool IsModalRunning();
    // Whether this dialog's own modal loop runs.
    bool IsInModalLoop() const { return m_bModalLoop; }

protected:
    // Ends the dialog's modal loop with this answer.
    void EndModal(int32_t result);

private:

    bool m_bOpened = false;
    bool m_bModalLoop = false;
    bool m_bPendingDelete = false;
    bool m_bUpdatesEveryFrame = true;
    bool m_bDrawsWhileHidden = true;
    bool m_bHiddenWork = false;
    int32_t m_ModalResult = HUDRC_UNKNOWN;
    CHUDSplitFrame m_Frame;
    CHUDText* m_pCaption = nullptr;
    bool m_bLoaded = false;
    IHUDPositionStore* m_pPositionStore = nullptr;
    HUD_RECT m_SavedRect;
};

// The process-wide RANMAR generator of MoveToRandomPos: uniform in [0, 1).
// Seeded from the time on first use unless a seed was given.
void SeedHUDRandom(int32_t ij, int32_t kl);
double NextHUDRandom();

// CenterWindowOnScreen: ((screen - size) / 2) through SetPos.
void CenterWindowOnScreen(CHUDWindow* window);
