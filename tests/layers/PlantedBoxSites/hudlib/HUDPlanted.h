// Planted: the toolkit's waits, as small as the box check needs them.
#pragma once

#include <cstdint>
#include <string>

class ILTClient {
public:
    virtual bool IsShutdownRequested() = 0;
};

class CHUDSystem {
public:
    int KeepRunning();
    // While this is null KeepRunning answers 0, which ends a modal loop on its first pass.
    ILTClient* m_pClient = nullptr;
};

CHUDSystem* GetHUDSystem();

class CHUDWindow {
public:
    virtual ~CHUDWindow() = default;
    virtual void OnShow();
    void Show(bool show);
    bool IsVisible() const;
};

class CHUDDialog : public CHUDWindow {
public:
    int ShowModal();
    void EndModal(int32_t result);

private:
    bool m_bModalLoop = false;
    // Stays 0 if the loop stops before EndModal; the message box then answers Cancel when that was
    // offered, otherwise No.
    int32_t m_Result = 0;
};

class CHUDMessageBox : public CHUDDialog {
public:
    static int32_t Show(const std::u16string& text, const std::u16string& title, int32_t flags);
};

class CHUDDragMessage {
public:
    explicit CHUDDragMessage(CHUDWindow* source);
};

class CHUDWindowManager {
public:
    // Blocks until the drag message is cleared; returns 0 when KeepRunning ended the wait.
    int RunModal(CHUDDragMessage* message);
    void StopDrag();

private:
    CHUDDragMessage* m_pDragMessage = nullptr;
};

CHUDWindowManager* GetWindowManager();

class CHUDBoxOwner {
public:
    explicit CHUDBoxOwner(CHUDWindow* window);
    bool Exists() const;
    bool Shown() const;
};

// Separate bits, so they combine as flags (1 | 8 offers OK and Cancel) and each alone serves as an
// answer.
constexpr int32_t kHUDMessageBoxOK = 1;
constexpr int32_t kHUDMessageBoxYes = 2;
constexpr int32_t kHUDMessageBoxNo = 4;
constexpr int32_t kHUDMessageBoxCancel = 8;
