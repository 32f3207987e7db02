// CHUDBrowser: a web page inside a window (window type 3, layout element
// "HUDBrowser"). The page comes from a content object of the outside
// browser library: the browser places it over its rectangle, copies its
// picture into a texture whenever it changed, draws that texture and hands
// the pointer's moves and left-button presses to it as window messages.
// Without the library it starts but stays empty.
#pragma once

#include <cstdint>
#include <string>

#include "HUDButton.h"
#include "ilttexinterface.h"
#include "kyvwin.h"

class CHUDWidgetHost;
class IHUDWidgetContent;

constexpr int32_t kHUDTypeBrowser = 3;

class CHUDBrowser : public CHUDButton {
public:
    CHUDBrowser(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDBrowser() override;

    void SetFocus(bool focus) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // 1; a second call does nothing.
    int Create(HWND mainWindow);
    // Stored; navigated to at once when there is content.
    void SetURL(const std::u16string& address);
    void Destroy();

    const std::u16string& GetURL() const { return m_Address; }
    bool IsStarted() const { return m_bStarted != 0; }
    IHUDWidgetContent* GetContent() const { return m_pContent; }
    CHUDWidgetHost* GetHost() const { return m_pHost; }
    HTEXTURE GetTexture() const { return m_hTexture; }

private:
    void PlaceContent();
    void UpdatePicture();
    void ReleaseTexture();
    void Navigate();
    // The pointer, relative to the browser, as message id with its
    // position word; outside the window it becomes a mouse-leave.
    void Forward(uint32_t windowMessage, const HUD_POSITION& point);

    std::u16string m_Address;
    HTEXTURE m_hTexture = nullptr;
    CHUDWidgetHost* m_pHost = nullptr;
    IHUDWidgetContent* m_pContent = nullptr;
    HWND m_hMainWindow = nullptr;
    uint8_t m_bStarted = 0;
};
