// The game camera: cameras that own an engine camera object and are driven
// by one of three controllers (the follow camera of normal play, a free
// flight camera, a scripted camera that glides to a goal on the login and
// character screens), and the camera manager that updates the active ones
// every frame and reports their position and turns to the server shell.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CCamera;

class CCameraController {
public:
    enum : int32_t { kFreeFlight = 2, kFollow = 3, kScripted = 4 };

    explicit CCameraController(int32_t type) : m_nType(type) {}
    virtual void Update(CCamera* camera, HOBJECT target) = 0;
    virtual void Pitch(CCamera* camera, float value) { (void)camera, (void)value; }
    virtual void Zoom(CCamera* camera, float value) { (void)camera, (void)value; }
    virtual void Turn(CCamera* camera, float value) { (void)camera, (void)value; }
    virtual void Control4(CCamera* camera, float value) { (void)camera, (void)value; }
    // Called when a camera takes the controller.
    virtual void OnActivate(CCamera* camera) { (void)camera; }
    virtual ~CCameraController() = default;

    int32_t GetType() const { return m_nType; }

private:
    int32_t m_nType;
};

// The follow camera of normal play (degrees).
class CFollowCameraController final : public CCameraController {
public:
    CFollowCameraController() : CCameraController(kFollow) {}
    void Update(CCamera* camera, HOBJECT target) override;
    void Pitch(CCamera* camera, float value) override;
    void Zoom(CCamera* camera, float value) override;
    void Turn(CCamera* camera, float value) override;

private:
    void Smooth(CCamera* camera, float dt);
};

// The free-flight camera for inspection (radians).
class CFreeCameraController final : public CCameraController {
public:
    CFreeCameraController() : CCameraController(kFreeFlight) {}
    void Update(CCamera* camera, HOBJECT target) override;
    void Pitch(CCamera* camera, float value) override;
    void Turn(CCamera* camera, float value) override;
};

// The scripted camera of the login and character screens, with the
// parameters of "OperatorSet.ini".
class CScriptedCameraController final : public CCameraController {
public:
    CScriptedCameraController();
    void Update(CCamera* camera, HOBJECT target) override;
    void ApplyScreenDistance(CCamera* camera);
    void SetStart(const LTVector& position, const LTRotation& rotation);
    void SetCameraDist(CCamera* camera, float distance);

    const LTVector& GetGoal() const { return m_vGoal; }
    bool IsGlideDone() const { return m_bDone; }
    const LTVector& GetGlideTarget() const { return m_vTargetPos; }
    int32_t GetDistCharSel() const { return m_nDistCharSel; }
    int32_t GetDistNormal() const { return m_nDistNormal; }
    int32_t GetSpeed() const { return m_nSpeed; }

private:
    LTVector m_vGoal;
    LTRotation m_rGoal;
    LTVector m_vTargetPos;
    float m_fDistance = 0.0f;
    bool m_bDone = true;
    int32_t m_nDistSvrSel = 250, m_nDistCharSel = 280, m_nDistNormal = 250, m_nSpeed = 40;
};

// The three controllers, made once in the order type 2, 4, 3 and handed out
// by type.
class CCameraControllerList {
public:
    static void Fill();
    static void Destroy();
    // Null for an unknown type or before Fill.
    static CCameraController* Get(int32_t type);
};

class CCamera {
public:
    CCamera() = default;
    virtual ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // 0 on success, 1 when the engine object cannot be made.
    virtual uint32_t Create();
    virtual LTVector GetPosition() const;
    virtual LTRotation GetRotation() const;
    virtual CCameraController* GetController() const { return m_pController; }
    virtual void Update(HOBJECT target);
    virtual void Pitch(float value);
    virtual void Zoom(float value);
    virtual void Turn(float value);
    virtual void Control4(float value);
    // The target distance is the value; the distance the value within the
    // limits.
    virtual void SetDistance(float value);
    virtual float GetDistance() const { return m_fDistance; }
    virtual void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void SetController(CCameraController* controller);
    virtual void SetActive(bool active) { m_bActive = active ? 1 : 0; }

    bool IsActive() const { return m_bActive != 0; }
    HOBJECT GetObject() const { return m_hObject; }
    void RemoveObject();
    // Sets the engine camera's place.
    void Place(const LTVector& position, const LTRotation& rotation);

    HOBJECT m_hObject = nullptr;
    float m_fDistance = 300.0f;
    float m_fYaw = 0.0f, m_fPitch = 0.0f, m_fRoll = 0.0f;
    uint8_t m_bActive = 0;
    CCameraController* m_pController = nullptr;
    float m_fFreeSpeed = 500.0f;
    float m_fSpeedConstant = 50.0f;
    float m_fTargetDistance = 300.0f;
    float m_fMaxDistance = 1500.0f;
    float m_fMinDistance = 150.0f;
    float m_fMaxPitch = 45.0f;
    float m_fMinPitch = -45.0f;
    float m_fPitchSpeed = 15.0f;
    float m_fYawSpeed = 50.0f;
    int32_t m_nPushedIn = 0;
    float m_fCollisionLimit = 300.0f;
    float m_fZoomVelocity = 0.0f;
    float m_fConstant230 = 230.0f;
    float m_fTurnSpeed = 1.0f;
    // The follow view's rotation with the pitch and yaw it was made from:
    // made again only on the frame either changes.
    float m_fRotationPitch = 0.0f, m_fRotationYaw = 0.0f;
    bool m_bRotationKnown = false;
    LTRotation m_FollowRotation;
};

class CCameraMgr {
public:
    static CCameraMgr* GetInstance();

    void CreateMainCamera();
    void DestroyCameras();
    CCamera* GetActiveCamera() const;
    HOBJECT GetCameraObject() const;
    LTVector GetCameraPosition() const;
    LTRotation GetCameraRotation() const;
    // The active camera's forward and right axes in the world.
    LTVector GetForward() const;
    LTVector GetRight() const;

    void SetActive(int32_t index, bool active);
    void SetController(int32_t index, int32_t type);
    // Gives the camera with the 1-based number the parameters of the
    // controller type: the scripted controller's (4) distance of the current
    // login screen; the other controllers have none.
    void ApplyParameterSet(int32_t number, int32_t set);
    void UpdateCameras(HOBJECT target);
    void Turn(float value);
    void Pitch(float value);
    void Zoom(float value);
    void SetDistance(float value);
    float GetDistance() const;
    void SetTurnSpeed(float degrees);
    bool IsFreeCameraActive() const;
    void RestoreLastCameraDist();
    void SaveLastCameraDist();
    // Nonzero on failure.
    uint32_t RenderActiveCamera(float frameTime);
    uint32_t RenderCameraWithOverlay(float frameTime, int32_t effect);
    // The world point one unit in front of the active camera under the
    // screen point.
    LTVector ScreenPointToWorld(int32_t x, int32_t y) const;
    // The scripted controller starts from this placement.
    void ApplyPlacement(const LTVector& position, const LTRotation& rotation);

    // Appends a camera the manager owns from then on.
    void AddCamera(CCamera* camera) { m_Cameras.push_back(camera); }
    size_t GetCameraCount() const { return m_Cameras.size(); }
    CCamera* GetCamera(size_t index) const { return index < m_Cameras.size() ? m_Cameras[index] : nullptr; }

private:
    std::vector<CCamera*> m_Cameras;
};

// The two camera placements of engine message 12.
class CameraPlacements {
public:
    static void Set(int32_t index, const LTVector& position, const LTRotation& rotation);
    static bool Get(int32_t index, LTVector& position, LTRotation& rotation);
    static void Clear();
};

// Rotations and axes of the cameras.
LTRotation EulerRotation(float pitch, float yaw, float roll);
LTVector RotateVector(const LTRotation& rotation, const LTVector& v);
