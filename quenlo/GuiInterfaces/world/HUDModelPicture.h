// CHUDModelPicture: a control (window type 45, layout element
// "HUDModelPicture") that shows an engine model rendered off-screen through a
// private camera into a render-target texture, with the effects attached to
// the model, and draws that texture as its picture. CHUDModelPictureMgr
// knows every live control so that the client shell renders them all in its
// 3-D pass, drops models the engine removes and releases textures when the
// device is lost.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDBGImage.h"
#include "HUDWindow.h"
#include "ltbasedefs.h"
#include "ltserverobj.h"

struct FxInstance;

constexpr int32_t kHUDTypeModelPicture = 45;

class CHUDModelPicture : public CHUDWindow {
public:
    CHUDModelPicture(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDModelPicture() override;

    void SetSize(const HUD_SIZE& size) override;
    // The control has no children.
    CHUDWindow* FindChildByName(const char* name) override;
    CHUDWindow* FindChildByID(int32_t id) override;
    CHUDWindow* FindChild(CHUDWindow* window) override;
    // Event 107 (left) and 10 (right) when the button was pressed on it.
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    // Releases the texture only; it comes back at the next render.
    void OnDeviceLost() override;

    // The model to show (not owned); null only forgets the current one.
    void SetModel(HOBJECT object, bool animate);
    HOBJECT GetModel() const { return m_hModel; }
    // Locked: the camera is placed at the model's camera socket on every
    // render (callers unlock it while the user turns the figure).
    void SetCameraLocked(bool locked) { m_bCameraLocked = locked; }
    bool IsCameraLocked() const { return m_bCameraLocked; }
    void SetAnimate(bool animate);
    bool GetAnimate() const { return m_bAnimate; }
    // Null clears it; without a socket nothing is rendered.
    void SetCameraSocket(const char* socket);
    const std::string& GetCameraSocket() const { return m_strCameraSocket; }

    // Creates the render texture when the render size is positive; false
    // (with a debug line) when the engine refuses it.
    bool Init();
    // Renders the model into the texture; true when the pass finished.
    bool RenderModel(bool updateEffects, float frameTime);
    // Unregisters, releases the texture and the camera, forgets the model.
    void ReleaseResources();

    HOBJECT GetCamera() const { return m_hCamera; }
    HTEXTURE GetTexture() const { return m_hTexture; }
    int32_t GetRenderWidth() const { return m_nRenderWidth; }
    int32_t GetRenderHeight() const { return m_nRenderHeight; }
    bool IsRendered() const { return m_bRendered; }

private:
    bool CreateCamera();
    void AimCamera();
    void ReleaseTexture();
    void RemoveCamera();

    HOBJECT m_hModel = nullptr;
    HOBJECT m_hCamera = nullptr;
    HTEXTURE m_hTexture = nullptr;
    HUDBGTextureSet m_TextureSet;
    CHUDBGImage m_Picture;
    int32_t m_nRenderWidth = 0;
    int32_t m_nRenderHeight = 0;
    bool m_bRendered = false;
    bool m_bAnimate = false;
    bool m_bCameraLocked = true;
    std::string m_strCameraSocket;
    ObjectCreateStruct m_CameraRecord;
    // Reused by every render: the objects drawn and the effects on them.
    std::vector<HOBJECT> m_Objects;
    std::vector<FxInstance*> m_Effects;
};

class CHUDModelPictureMgr {
public:
    static CHUDModelPictureMgr* GetInstance();

    // 1, or 0 when the control is listed already.
    int Add(CHUDModelPicture* control);
    // 1 when found and erased (the first match), else 0.
    int Remove(CHUDModelPicture* control);
    // Every control showing the object forgets it.
    void OnObjectRemoved(HOBJECT object);
    void OnDeviceLost();
    // Renders each listed control that is visible with all its ancestors,
    // in list order; only the first showing a model updates its effects.
    void RenderAll(float frameTime);
    // Every control forgets its model (the player leaves the world).
    void ResetAll();

    const std::vector<CHUDModelPicture*>& GetControls() const { return m_Controls; }

private:
    bool IsVisibleListCurrent() const;

    std::vector<CHUDModelPicture*> m_Controls;
    std::vector<HOBJECT> m_Shown; // the models rendered in this pass
    // The places in m_Controls of the controls visible with all their
    // ancestors, kept until a control comes or goes or any window's shown
    // state changes (CHUDWindow::GetShownChanges).
    std::vector<uint32_t> m_Visible;
    bool m_bVisibleKept = false;
    uint32_t m_nVisibleAt = 0;
};
