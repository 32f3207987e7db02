// The browser content library: "Widget.dll" renders web pages for the
// browser control. CreateBrowserContent loads it from the module's own
// folder on first need (never through a search path) and asks its entry
// "CreateWidgetContent" for a content object; without the library the
// answer is null and browsers stay empty. CHUDWidgetHost is the object the
// toolkit hands the library for one browser.
#pragma once

#include <cstdint>

#include "kyvwin.h"

// The content object the library returns, in the library's slot order.
// Slots the toolkit never calls are kept so that the order holds.
class IHUDWidgetContent {
public:
    virtual void Release() = 0;                                                             // 0
    virtual void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;          // 1
    virtual void SetFocus(int32_t focus) = 0;                                               // 2
    virtual void Unused3() = 0;                                                             // 3
    // Nonzero when handled.
    virtual int32_t OnWindowMessage(uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t extra) = 0; // 4
    virtual void Unused5() = 0;                                                             // 5
    // Nonzero on success; the pixels are 32-bit ARGB rows and stay the
    // library's until EndPicture.
    virtual int32_t GetPicture(int32_t reserved, int32_t* width, int32_t* height, const void** pixels,
                               int32_t* pitch, int32_t* format) = 0;                        // 6
    virtual void EndPicture() = 0;                                                          // 7
    virtual void PreparePicture() = 0;                                                      // 8
    virtual void Unused9() = 0;                                                             // 9
    // Nonzero when the picture is new.
    virtual int32_t IsPictureChanged() = 0;                                                 // 10
    virtual void Unused11() = 0;                                                            // 11
    virtual void Unused12() = 0;                                                            // 12
    virtual void Unused13() = 0;                                                            // 13
    virtual void Unused14() = 0;                                                            // 14
    virtual void Unused15() = 0;                                                            // 15
    virtual void Unused16() = 0;                                                            // 16
    virtual void Navigate(BSTR address, int32_t flags) = 0;                                 // 17

protected:
    ~IHUDWidgetContent() = default;
};

// The host interface the library may call: 21 operations with 32-bit
// arguments; only the first answers something that matters.
class IHUDWidgetHost {
public:
    virtual HWND GetHostWindow() = 0;                                                       // 1
    virtual void HostCall2(uint32_t) = 0;
    virtual void HostCall3(uint32_t) = 0;
    virtual void HostCall4(uint32_t) = 0;
    virtual int32_t HostCall5(uint32_t) = 0;
    virtual int32_t HostCall6(uint32_t) = 0;
    virtual void HostCall7(uint32_t, uint32_t, uint32_t) = 0;
    virtual void HostCall8(uint32_t) = 0;
    virtual void HostCall9(uint32_t) = 0;
    virtual void HostCall10(uint32_t) = 0;
    virtual void HostCall11(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    virtual void HostCall12(uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    virtual void HostCall13(uint32_t) = 0;
    virtual void HostCall14() = 0;
    virtual void HostCall15() = 0;
    virtual void HostCall16(uint32_t) = 0;
    virtual void HostCall17(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    virtual void HostCall18(uint32_t, uint32_t) = 0;
    virtual void HostCall19(uint32_t) = 0;
    virtual void HostCall20(uint32_t) = 0;
    virtual int32_t HostCall21(uint32_t, uint32_t, uint32_t, uint32_t) = 0;

protected:
    ~IHUDWidgetHost() = default;
};

class CHUDWidgetHost final : public IHUDWidgetHost {
public:
    explicit CHUDWidgetHost(HWND hostWindow) : m_hHostWindow(hostWindow) {}
    CHUDWidgetHost(const CHUDWidgetHost&) = delete;
    CHUDWidgetHost& operator=(const CHUDWidgetHost&) = delete;
    // Leaves the content alone: the browser releases it first.
    ~CHUDWidgetHost() = default;

    HWND GetHostWindow() override { return m_hHostWindow; }
    void HostCall2(uint32_t) override {}
    void HostCall3(uint32_t) override {}
    void HostCall4(uint32_t) override {}
    int32_t HostCall5(uint32_t) override { return 0; }
    int32_t HostCall6(uint32_t) override { return 0; }
    void HostCall7(uint32_t, uint32_t, uint32_t) override {}
    void HostCall8(uint32_t) override {}
    void HostCall9(uint32_t) override {}
    void HostCall10(uint32_t) override {}
    void HostCall11(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void HostCall12(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void HostCall13(uint32_t) override {}
    void HostCall14() override {}
    void HostCall15() override {}
    void HostCall16(uint32_t) override {}
    void HostCall17(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void HostCall18(uint32_t, uint32_t) override {}
    void HostCall19(uint32_t) override {}
    void HostCall20(uint32_t) override {}
    int32_t HostCall21(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }

    void SetContent(IHUDWidgetContent* content) { m_pContent = content; }
    IHUDWidgetContent* GetContent() const { return m_pContent; }
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        m_Left = left;
        m_Top = top;
        m_Right = right;
        m_Bottom = bottom;
    }
    int32_t GetLeft() const { return m_Left; }
    int32_t GetTop() const { return m_Top; }
    int32_t GetRight() const { return m_Right; }
    int32_t GetBottom() const { return m_Bottom; }

private:
    HWND m_hHostWindow;
    IHUDWidgetContent* m_pContent = nullptr;
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
};

// The library's entry: (host, mode) -> content or null.
using HUDCreateWidgetContent = IHUDWidgetContent* (*)(IHUDWidgetHost* host, int32_t mode);

// Null without the library, its entry or content. A failed load is not
// remembered: the next call tries again; a loaded library stays.
IHUDWidgetContent* CreateBrowserContent(IHUDWidgetHost* host, int32_t mode);
