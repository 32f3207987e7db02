/*
 * Shows a browser library's page as a texture inside a button window. Create makes a host and the
 * content tied to it; after that each visible Render places the content over the window, fetches a
 * changed picture into a texture and draws it. Mouse moves and left-button events go to the
 * content as window messages and then to the button. Losing the device drops the texture, and its
 * reset loads the stored address again.
 */
#include "HUDBrowser.h"

#include "HUDClient.h"
#include "HUDDrawBatcher.h"
#include "HUDSystem.h"
#include "HUDWidgetHost.h"
#include "iltclient.h"
#include "iltdrawprim.h"

namespace {
// These are the numbers Windows itself gives its mouse messages, as the content takes them in that
// form.
constexpr uint32_t kMouseMoveMessage = 0x200;
constexpr uint32_t kLButtonDownMessage = 0x201;
constexpr uint32_t kLButtonUpMessage = 0x202;
constexpr uint32_t kMouseLeaveMessage = 0x2A3;
// A picture larger than this from the library is not taken.
constexpr int32_t kMaxPictureSide = 8192;
} // namespace

CHUDBrowser::CHUDBrowser(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDButton(kHUDTypeBrowser, parent, id, rect)
{
}

CHUDBrowser::~CHUDBrowser()
{
    Destroy();
}

// A second call does nothing until Destroy has run. The host comes first because the content is
// created with it, and both must exist before PlaceContent.
int CHUDBrowser::Create(HWND mainWindow)
{
    if (m_bStarted)
        return 1;
    m_hMainWindow = mainWindow;
    m_pHost = new CHUDWidgetHost(mainWindow);
    m_pContent = CreateBrowserContent(m_pHost, 1);
    m_pHost->SetContent(m_pContent);
    PlaceContent();
    m_bStarted = 1;
    return 1;
}

// The content goes before the host it was created with. The pointers are cleared, so a repeated
// call, such as the destructor's, does no harm and Create can start again.
void CHUDBrowser::Destroy()
{
    ReleaseTexture();
    if (m_pContent) {
        m_pContent->Release();
        m_pContent = nullptr;
    }
    delete m_pHost;
    m_pHost = nullptr;
    m_bStarted = 0;
}

// The address is kept for OnDeviceReset. Before Create it is only stored, and Create does not load
// it, so a page loads only when this is called afterwards.
void CHUDBrowser::SetURL(const std::u16string& address)
{
    m_Address = address;
    Navigate();
}

void CHUDBrowser::Navigate()
{
    if (!m_pContent)
        return;
    BSTR text = SysAllocString(m_Address.c_str());
    m_pContent->Navigate(text, 0);
    SysFreeString(text);
}

// The content hears of focus only while the window is visible; the button part is told in either
// case.
void CHUDBrowser::SetFocus(bool focus)
{
    if (m_bVisible && m_pContent)
        m_pContent->SetFocus(focus ? 1 : 0);
    CHUDButton::SetFocus(focus);
}

void CHUDBrowser::PlaceContent()
{
    if (!m_pContent)
        return;
    const HUD_POSITION at = GetScreenPos();
    const HUD_SIZE size = GetSize();
    // The host takes left, top, right and bottom, the content left, top, width and height: a
    // window of 300 by 200 at (100, 50) gives (100, 50, 400, 250) and (100, 50, 300, 200).
    m_pHost->SetRect(at.x, at.y, at.x + size.width, at.y + size.height);
    m_pContent->SetRect(at.x, at.y, size.width, size.height);
}

void CHUDBrowser::ReleaseTexture()
{
    if (m_hTexture)
        GetHUDSystem()->ReleaseTexture(m_hTexture);
    m_hTexture = nullptr;
}

// The pixels belong to the content and are read between GetPicture and EndPicture, so the texture
// is made before EndPicture. A picture refused for its size leaves the old texture in use.
void CHUDBrowser::UpdatePicture()
{
    if (!m_pContent || !m_pContent->IsPictureChanged())
        return;
    m_pContent->PreparePicture();
    int32_t width = 0, height = 0, pitch = 0, format = 0;
    const void* pixels = nullptr;
    if (!m_pContent->GetPicture(0, &width, &height, &pixels, &pitch, &format))
        return;
    // The picture is the library's: a size it cannot have is not copied.
    if (pixels && width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide) {
        ReleaseTexture();
        m_hTexture = GetHUDSystem()->CreateTexture(uint32_t(width), uint32_t(height), pixels, 1);
    }
    m_pContent->EndPicture();
}

int CHUDBrowser::Render(CHUDRenderMessage*)
{
    if (!m_bStarted || !m_bVisible)
        return 0;
    // Done at each draw, so the content follows a window that has moved or changed size.
    PlaceContent();
    UpdatePicture();
    ILTDrawPrim* drawPrim = GetHUDDrawPrim();
    if (!m_hTexture || !drawPrim)
        return 0;
    HUD_SIZE size = GetSize();
    uint32_t width = 0, height = 0;
    ILTTexInterface* textures = GetHUDTexInterface();
    // The texture's own size wins over the window's, so the picture is not stretched while a new
    // one for a changed size is awaited.
    if (textures && textures->GetTextureDims(m_hTexture, &width, &height) == LT_OK)
        size = HUD_SIZE(int32_t(width), int32_t(height));
    const HUD_POSITION at = GetScreenPos();
    LT_POLYGT4 quad{};
    ILTDrawPrim::SetVertexPositionsB(&quad, float(at.x), float(at.y), float(size.width - 1), float(size.height - 1));
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    // The quad goes straight to the draw interface, so it takes the batcher's current depth by
    // hand and then steps it for whatever is drawn next.
    for (LT_VERTGT& vertex : quad.verts)
        vertex.z = batcher->GetDepth();
    batcher->StepDepth();
    ILTDrawPrim::SetVertexColorB(&quad, 0xFFFFFFFF);
    ILTDrawPrim::SetVertexUVs(&quad, 0.0f, 0.0f, 1.0f, 1.0f);
    drawPrim->SetTexture(m_hTexture);
    drawPrim->DrawPrimListB(&quad, 1);
    return 0;
}

// The point is relative to this window. Over the window the message is passed on; outside it the
// content is told that the mouse left and loses its focus.
void CHUDBrowser::Forward(uint32_t windowMessage, const HUD_POSITION& point)
{
    if (!m_bStarted || !m_bVisible || !m_pContent)
        return;
    // y goes in the high 16 bits and x in the low ones: (10, 20) gives 0x0014000A. The mask keeps
    // a negative x from spilling into y.
    const uint32_t word = (uint32_t(point.y) << 16) | (uint32_t(point.x) & 0xFFFF);
    // PtInWindow is asked in the parent's coordinates, hence the window's own offset.
    const HUD_POSITION inParent(point.x + m_Rect.x, point.y + m_Rect.y);
    if (PtInWindow(inParent)) {
        if (!m_pContent->OnWindowMessage(windowMessage, 0, word, 0))
            if (ILTClient* client = GetHUDLTClient())
                client->DebugPrint("m_pWidgetContent OnWindowMessage failed!\n");
        return;
    }
    m_pContent->OnWindowMessage(kMouseLeaveMessage, 0, word, 0);
    m_pContent->SetFocus(0);
}

void CHUDBrowser::OnMouseMove(CHUDMouseMessage* message)
{
    Forward(kMouseMoveMessage, message->m_Pos);
    CHUDButton::OnMouseMove(message);
}

void CHUDBrowser::OnLButtonDown(CHUDMouseMessage* message)
{
    Forward(kLButtonDownMessage, message->m_Pos);
    CHUDButton::OnLButtonDown(message);
}

void CHUDBrowser::OnLButtonUp(CHUDMouseMessage* message)
{
    Forward(kLButtonUpMessage, message->m_Pos);
    CHUDButton::OnLButtonUp(message);
}

void CHUDBrowser::OnMouseWheel(CHUDMouseMessage* message)
{
    // Inside, the wheel is the page's own business.
    const HUD_POSITION inParent(message->m_Pos.x + m_Rect.x, message->m_Pos.y + m_Rect.y);
    if (!PtInWindow(inParent))
        CHUDButton::OnMouseWheel(message);
}

// Render draws nothing until UpdatePicture has made a new texture.
void CHUDBrowser::OnDeviceLost()
{
    ReleaseTexture();
}

void CHUDBrowser::OnDeviceReset()
{
    // The page is loaded again to obtain a new picture; if none is ready at once, a later Render
    // picks it up.
    Navigate();
    UpdatePicture();
}
