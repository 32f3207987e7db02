/*
 * Places the client's cameras in the world and passes player input and game status on to them. The
 * manager owns the cameras, and each camera hands its update, turn, pitch and zoom to a controller
 * that computes a position and rotation and gives them back through Place. Controllers are shared,
 * one per type, and are not owned by the cameras. The controller list must therefore be filled
 * before the main camera is created, and must outlive the last update. Input changes angles and
 * distances on the camera, and the follow and free controllers turn these into a placement at the
 * next update.
 */
#include "CameraMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "GameStatusManage.h"
#include "ShellMessages.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "iltclient.h"
#include "iltmodel.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kFovY = 0.629235f; // 36.052498 degrees
constexpr uint32_t kMsgCameraRotation = 256;
constexpr uint32_t kMsgCameraPosition = 257;
// Segment tests of the camera probes.
constexpr uint32_t kProbeFlags = 6;

LTVector Add(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x + b.x, a.y + b.y, a.z + b.z);
}
LTVector Sub(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Quaternion product with the parts stored as x, y, z, w. The order matters: rotating by the
// result applies b first and then a.
LTRotation Multiply(const LTRotation& a, const LTRotation& b)
{
    const float ax = a.m_Quat[0], ay = a.m_Quat[1], az = a.m_Quat[2], aw = a.m_Quat[3];
    const float bx = b.m_Quat[0], by = b.m_Quat[1], bz = b.m_Quat[2], bw = b.m_Quat[3];
    return LTRotation(aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                      aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz);
}

// Compares the bit patterns instead of the values. A nan thus equals itself and does not force a
// new rotation each frame, while 0.0 and -0.0 count as different.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The engine's frame time; a time running backwards counts as none.
float FrameTime()
{
    const float dt = g_pLTClient ? g_pLTClient->GetFrameTime() : 0.0f;
    return dt > 0.0f ? dt : 0.0f;
}

// Writes the hit point only when something is hit; on false the caller's vector is left as it was.
bool ProbeHit(const LTVector& from, const LTVector& to, LTVector* hit)
{
    IntersectInfo info;
    if (!IntersectSegmentFiltered(from, to, &info, kProbeFlags, FilterSolidObject, nullptr))
        return false;
    *hit = info.m_Point;
    return true;
}

// One controller of each type for all cameras, so what a controller stores itself, such as the
// scripted glide's goal, is shared by the cameras using it.
CCameraController* g_Controllers[3] = {};

struct PlacementSlot {
    bool bSet = false;
    LTVector position;
    LTRotation rotation;
};
PlacementSlot g_Placements[2];

} // namespace

// Angles are in radians. Roll is applied first, then pitch, then yaw, so yaw turns about the
// world's vertical axis. A yaw of pi/2 alone turns the forward axis (0, 0, 1) into (1, 0, 0).
LTRotation EulerRotation(float pitch, float yaw, float roll)
{
    const LTRotation qYaw(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
    const LTRotation qPitch(std::sin(pitch * 0.5f), 0.0f, 0.0f, std::cos(pitch * 0.5f));
    const LTRotation qRoll(0.0f, 0.0f, std::sin(roll * 0.5f), std::cos(roll * 0.5f));
    return Multiply(Multiply(qYaw, qPitch), qRoll);
}

// Computes q * v * conjugate(q), with v as a quaternion whose w is 0. The conjugate is the inverse
// only for a unit quaternion, so q must have length 1 for v to keep its length.
LTVector RotateVector(const LTRotation& q, const LTVector& v)
{
    const LTRotation p(v.x, v.y, v.z, 0.0f);
    const LTRotation conjugate(-q.m_Quat[0], -q.m_Quat[1], -q.m_Quat[2], q.m_Quat[3]);
    const LTRotation r = Multiply(Multiply(q, p), conjugate);
    return LTVector(r.m_Quat[0], r.m_Quat[1], r.m_Quat[2]);
}

// ---------------------------------------------------------------------------
// Controllers
// ---------------------------------------------------------------------------

void CFollowCameraController::Update(CCamera* camera, HOBJECT target)
{
    if (!g_pLTClient)
        return;
    const float dt = FrameTime();
    // While the right mouse button is down the turn commands are ignored. The clamp is skipped
    // with them, but Pitch clamps its own changes.
    if (!(GetAsyncKeyState(VK_RBUTTON) & 0x8000)) {
        // The turn speed is kept in radians per second, while this controller's yaw and pitch are
        // in degrees, hence the conversion. SetTurnSpeed(90) with a frame of 0.1 s gives a step of
        // 9 degrees.
        const float step = camera->m_fTurnSpeed * kRadToDeg * dt;
        if (g_pLTClient->IsCommandOn(3))
            camera->m_fYaw -= step;
        if (g_pLTClient->IsCommandOn(4))
            camera->m_fYaw += step;
        if (g_pLTClient->IsCommandOn(1))
            camera->m_fPitch += step;
        if (g_pLTClient->IsCommandOn(2))
            camera->m_fPitch -= step;
        camera->m_fPitch = std::clamp(camera->m_fPitch, camera->m_fMinPitch, camera->m_fMaxPitch);
    }
    // The rotation is rebuilt only when pitch or yaw has changed since the last build; otherwise
    // the stored one is used again.
    if (!camera->m_bRotationKnown || !SameBits(camera->m_fRotationPitch, camera->m_fPitch) ||
        !SameBits(camera->m_fRotationYaw, camera->m_fYaw)) {
        camera->m_FollowRotation = EulerRotation(camera->m_fPitch * kDegToRad, camera->m_fYaw * kDegToRad, 0.0f);
        camera->m_fRotationPitch = camera->m_fPitch;
        camera->m_fRotationYaw = camera->m_fYaw;
        camera->m_bRotationKnown = true;
    }
    const LTRotation rotation = camera->m_FollowRotation;

    HMODELSOCKET socket = 0;
    LTransform transform;
    // Without a target or its "controlcamera" socket the camera stays where it is, though the
    // angles changed above are kept.
    if (!target || !g_pLTModelClient || g_pLTModelClient->GetSocket(target, "controlcamera", &socket) != LT_OK ||
        g_pLTModelClient->GetSocketTransform(target, socket, &transform, true) != LT_OK)
        return;
    const LTVector focus = transform.m_Pos;
    const LTVector forward = RotateVector(rotation, LTVector(0, 0, 1));
    const LTVector right = RotateVector(rotation, LTVector(1, 0, 0));
    const LTVector up = RotateVector(rotation, LTVector(0, 1, 0));

    // Four probes around the wanted place pull the camera in front of what
    // stands between it and the player.
    LTVector desired = Sub(focus, VecScale(forward, camera->m_fTargetDistance));
    const LTVector offsets[4] = {VecScale(right, -35.0f), VecScale(right, 35.0f), VecScale(up, 15.0f),
                                 VecScale(up, -15.0f)};
    // Each probe starts from the place the earlier ones left, so their corrections add up. With a
    // target distance of 200, one probe stopped 50 short of its end moves the wanted place 50
    // forward, to 150 from the focus. Gaps of 4 or less are ignored.
    for (const LTVector& offset : offsets) {
        const LTVector end = Add(desired, offset);
        LTVector hit;
        if (!ProbeHit(focus, end, &hit))
            continue;
        const float shortBy = VecDistance(hit, end);
        if (shortBy > 4.0f) {
            desired = Add(desired, VecScale(forward, shortBy));
            // The value 2 selects the spring movement in Smooth. It stays set after the obstacle
            // is gone, so the camera eases back out, until Zoom clears it.
            camera->m_nPushedIn = 2;
        }
    }
    // This must be taken after all four probes and before Smooth, which uses it as the upper bound
    // for the distance.
    camera->m_fCollisionLimit = VecDistance(focus, desired);
    Smooth(camera, dt);
    LTVector position = Sub(focus, VecScale(forward, camera->m_fDistance));
    // Two sideways probes at the smoothed position keep the camera off walls beside it: a hit
    // shifts it so that the hit point lies exactly 33 to that side. The second probe starts from
    // the shifted position.
    for (float side : {33.0f, -33.0f}) {
        LTVector hit;
        if (ProbeHit(focus, Add(position, VecScale(right, side)), &hit))
            position = Sub(hit, VecScale(right, side));
    }
    camera->Place(position, rotation);
}

// Moves the shown distance towards the target distance in one of two ways: a damped spring held at
// the collision limit after an obstacle, or else the constant velocity set by Zoom.
void CFollowCameraController::Smooth(CCamera* camera, float dt)
{
    float& distance = camera->m_fDistance;
    float& velocity = camera->m_fZoomVelocity;
    const float target = camera->m_fTargetDistance;
    if (camera->m_nPushedIn == 2) {
        // The pull grows with the gap and is damped by the velocity. Target 200, distance 100,
        // velocity 0 and dt 0.1 give a change of 20, so the velocity becomes 20.
        const float change = (2.0f * (target - distance) - velocity) * dt;
        velocity += change;
        // Subtracting half the change uses the mean of the old and new velocity; in the same
        // example the distance grows by 0.1 * 10, to 101.
        distance += dt * (velocity - change * 0.5f);
        // The limit applies at once, so an obstacle pulls the camera in within a single frame, say
        // from 200 to 150, and only the way back out is gradual.
        if (distance >= camera->m_fCollisionLimit) {
            distance = camera->m_fCollisionLimit;
            velocity = 0.0f;
        }
        return;
    }
    if (std::fabs(target - distance) < 0.001f) {
        distance = target;
        velocity = 0.0f;
        return;
    }
    const float next = distance + velocity * dt;
    // Reaching or passing the target ends the movement exactly on it. A velocity of 0 meets one of
    // the two conditions whatever the distance is, so the camera then jumps straight to the
    // target.
    if ((velocity >= 0.0f && next >= target) || (velocity <= 0.0f && next <= target)) {
        distance = target;
        velocity = 0.0f;
    } else {
        distance = next;
    }
}

void CFollowCameraController::Pitch(CCamera* camera, float value)
{
    camera->m_fPitch =
        std::clamp(camera->m_fPitch + value * camera->m_fPitchSpeed, camera->m_fMinPitch, camera->m_fMaxPitch);
}

void CFollowCameraController::Turn(CCamera* camera, float value)
{
    // The yaw is not wrapped at 360 degrees; the sine and cosine in EulerRotation take larger
    // angles as they are.
    camera->m_fYaw += value * camera->m_fYawSpeed;
}

// A value of 1 or more zooms in, a smaller one zooms out, by 2 units of target distance each: -10
// moves the target 20 further away. Only the target and the velocity change here; Smooth moves the
// camera.
void CFollowCameraController::Zoom(CCamera* camera, float value)
{
    // Leaves the spring movement so that the velocity set below counts. The probes of the next
    // update run before Smooth and may switch the spring on again.
    camera->m_nPushedIn = 0;
    float& target = camera->m_fTargetDistance;
    float& velocity = camera->m_fZoomVelocity;
    target -= value * 2.0f;
    if (value < 1.0f) {
        target = std::min(target, camera->m_fMaxDistance);
        // Drops any inward velocity left from an earlier zoom, so a change of direction acts at
        // once, while repeated steps in the same direction add up.
        velocity = std::max(velocity, 0.0f);
        if (camera->m_fDistance < target)
            velocity += std::sqrt(60.0f * (target - camera->m_fDistance));
    } else {
        target = std::max(target, camera->m_fMinDistance);
        velocity = std::min(velocity, 0.0f);
        if (camera->m_fDistance > target)
            velocity -= std::sqrt(60.0f * (camera->m_fDistance - target));
    }
}

// Flies the camera without a target. Yaw and pitch are radians here, unlike in the follow
// controller, and the pitch has no limits.
void CFreeCameraController::Update(CCamera* camera, HOBJECT target)
{
    (void)target;
    if (!g_pLTClient)
        return;
    const float dt = FrameTime();
    if (g_pLTClient->IsCommandOn(3))
        camera->m_fYaw -= camera->m_fTurnSpeed * dt;
    if (g_pLTClient->IsCommandOn(4))
        camera->m_fYaw += camera->m_fTurnSpeed * dt;
    if (g_pLTClient->IsCommandOn(1))
        camera->m_fPitch += camera->m_fTurnSpeed * dt;
    if (g_pLTClient->IsCommandOn(2))
        camera->m_fPitch -= camera->m_fTurnSpeed * dt;
    // The flying speed changes by 5 per update while the command is held, whatever the frame time,
    // and stays between 0 and 2000.
    if (g_pLTClient->IsCommandOn(100))
        camera->m_fFreeSpeed = std::min(camera->m_fFreeSpeed + 5.0f, 2000.0f);
    if (g_pLTClient->IsCommandOn(101))
        camera->m_fFreeSpeed = std::max(camera->m_fFreeSpeed - 5.0f, 0.0f);
    const LTRotation rotation = EulerRotation(camera->m_fPitch, camera->m_fYaw, camera->m_fRoll);
    const float step = camera->m_fFreeSpeed * dt;
    LTVector move;
    // The axes are in the camera's own space and are rotated before use, so W flies where the
    // camera looks, up or down included. Keys held together add up: W and D with a step of 10 each
    // move about 14.1.
    const struct {
        int key;
        LTVector axis;
    } keys[] = {{'W', {0, 0, 1}}, {'S', {0, 0, -1}}, {'D', {1, 0, 0}},
                {'A', {-1, 0, 0}}, {'E', {0, 1, 0}}, {'Q', {0, -1, 0}}};
    for (const auto& key : keys)
        if (GetAsyncKeyState(key.key) & 0x8000)
            move = Add(move, VecScale(RotateVector(rotation, key.axis), step));
    camera->Place(Add(camera->GetPosition(), move), rotation);
}

// Scales by the turn speed and not by the follow controller's pitch speed, so SetTurnSpeed affects
// this input as well.
void CFreeCameraController::Pitch(CCamera* camera, float value)
{
    camera->m_fPitch += value * camera->m_fTurnSpeed;
}

void CFreeCameraController::Turn(CCamera* camera, float value)
{
    camera->m_fYaw += value * camera->m_fTurnSpeed;
}

// Reads the glide's distances and speed once, when the controller is made. A changed file counts
// only after the controller list has been destroyed and filled again. A missing file or key gives
// the default in the call.
CScriptedCameraController::CScriptedCameraController() : CCameraController(kScripted)
{
    char folder[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, folder, sizeof(folder));
    std::string path(folder, length);
    const size_t slash = path.find_last_of("\\/");
    // The folder keeps its closing slash and is put before the name, because Windows looks for a
    // profile file without a path in its own directory and not beside the program.
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "OperatorSet.ini";
    const char* section = "Game_Camera_Param";
    m_nDistSvrSel = int32_t(GetPrivateProfileIntA(section, "DistSvrSel", 250, path.c_str()));
    m_nDistCharSel = int32_t(GetPrivateProfileIntA(section, "DistCharSel", 280, path.c_str()));
    m_nDistNormal = int32_t(GetPrivateProfileIntA(section, "DistNormal", 250, path.c_str()));
    m_nSpeed = int32_t(GetPrivateProfileIntA(section, "Speed", 40, path.c_str()));
}

// Stores the goal without starting a glide; SetCameraDist does that. A glide already running keeps
// its target position but takes the new rotation at its next step.
void CScriptedCameraController::SetStart(const LTVector& position, const LTRotation& rotation)
{
    m_vGoal = position;
    m_rGoal = rotation;
}

void CScriptedCameraController::SetCameraDist(CCamera* camera, float distance)
{
    if (!camera || !camera->GetObject()) {
        m_bDone = true;
        return;
    }
    const LTVector position = camera->GetPosition();
    // A camera already within 1 unit of the goal itself stays there and does not back away to the
    // given distance.
    if (VecDistance(position, m_vGoal) <= 1.0f) {
        m_vTargetPos = m_vGoal;
        m_bDone = true;
        return;
    }
    // The glide ends the given distance behind the goal, measured against its view direction. With
    // the goal at the origin looking along (0, 0, 1), a distance of 250 ends at (0, 0, -250).
    m_vTargetPos = Sub(m_vGoal, VecScale(RotateVector(m_rGoal, LTVector(0, 0, 1)), distance));
    m_fDistance = VecDistance(position, m_vTargetPos);
    m_bDone = false;
    if (g_pLTClient)
        g_pLTClient->DebugPrint("SetCameraDist %.2f m_vTargetPos (%.2f,%.2f,%.2f) m_fDistance = %.2f\n",
                                double(distance), double(m_vTargetPos.x), double(m_vTargetPos.y),
                                double(m_vTargetPos.z), double(m_fDistance));
}

void CScriptedCameraController::Update(CCamera* camera, HOBJECT target)
{
    (void)target;
    if (m_bDone || !g_pLTClient)
        return;
    if (m_fDistance <= 1.0f) {
        m_bDone = true;
        return;
    }
    const LTVector position = camera->GetPosition();
    LTVector remaining = Sub(m_vTargetPos, position);
    // A zero vector has no direction, so this has to be caught before the normalizing below.
    if (VecLength(remaining) == 0.0f) {
        m_bDone = true;
        return;
    }
    VecNormalize(remaining);
    // The frame time is capped at 0.2 s so that a long stall does not throw the camera far ahead.
    // At the default speed of 40 one update moves it 8 units at most.
    const float step = float(m_nSpeed) * std::min(FrameTime(), 0.2f);
    // The goal's rotation is taken on fully with the first step; only the position glides.
    camera->Place(Add(position, VecScale(remaining, step)), m_rGoal);
    // The remaining way is counted down by the steps and not measured again; SetCameraDist sets
    // its starting value.
    m_fDistance -= step;
    if (m_fDistance <= 1.0f)
        m_bDone = true;
}

// Chooses the distance by game status, within the login stage only: 1 and 3 use the normal
// distance, 8 and 9 the character selection's. In other statuses a running glide goes on
// unchanged.
void CScriptedCameraController::ApplyScreenDistance(CCamera* camera)
{
    if (!g_pGameStatusSpec || !g_pGameStatusSpec->IsInLoginStage())
        return;
    const uint32_t status = g_pGameStatusSpec->GetStatus();
    if (status == 1 || status == 3)
        SetCameraDist(camera, float(m_nDistNormal));
    else if (status == 8 || status == 9)
        SetCameraDist(camera, float(m_nDistCharSel));
}

// The first slot tells whether the list is filled, so further calls do nothing. Until this has
// run, Get answers null and a camera created then has no controller.
void CCameraControllerList::Fill()
{
    if (g_Controllers[0])
        return;
    g_Controllers[0] = new CFreeCameraController();
    g_Controllers[1] = new CScriptedCameraController();
    g_Controllers[2] = new CFollowCameraController();
}

// Cameras hold plain pointers to these controllers, so none of them may be updated or given input
// afterwards. Clearing the slots lets Fill work again.
void CCameraControllerList::Destroy()
{
    for (CCameraController*& controller : g_Controllers) {
        delete controller;
        controller = nullptr;
    }
}

CCameraController* CCameraControllerList::Get(int32_t type)
{
    for (CCameraController* controller : g_Controllers)
        if (controller && controller->GetType() == type)
            return controller;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

CCamera::~CCamera()
{
    RemoveObject();
}

// Answers 0 on success and 1 on failure. The camera covers the whole screen.
uint32_t CCamera::Create()
{
    if (!g_pLTClient)
        return 1;
    uint32_t width = 0, height = 0;
    g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height);
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_CAMERA;
    m_hObject = g_pLTClient->CreateObject(&record);
    if (!m_hObject)
        return 1;
    LTRect rect;
    rect.m_Right = int32_t(width);
    rect.m_Bottom = int32_t(height);
    g_pLTClient->SetCameraRect(m_hObject, rect);
    // A height of 0 falls back to an aspect of 1 and avoids the division. The horizontal angle is
    // the vertical one times the aspect, so 1600 by 800 doubles it.
    const float aspect = height ? float(width) / float(height) : 1.0f;
    g_pLTClient->SetCameraFOV(m_hObject, kFovY * aspect, kFovY);
    return 0;
}

void CCamera::RemoveObject()
{
    if (m_hObject && g_pLTClient)
        g_pLTClient->RemoveObject(m_hObject);
    // The handle is cleared so that the destructor does not remove the same object a second time.
    m_hObject = nullptr;
}

// Asks the engine each time, as the camera keeps no position of its own; without an engine object
// a default vector is returned.
LTVector CCamera::GetPosition() const
{
    LTVector position;
    if (m_hObject && g_pLTClient)
        g_pLTClient->GetObjectPos(m_hObject, &position);
    return position;
}

LTRotation CCamera::GetRotation() const
{
    LTRotation rotation;
    if (m_hObject && g_pLTClient)
        g_pLTClient->GetObjectRotation(m_hObject, &rotation);
    return rotation;
}

void CCamera::Place(const LTVector& position, const LTRotation& rotation)
{
    if (!m_hObject || !g_pLTClient)
        return;
    g_pLTClient->SetObjectRotation(m_hObject, &rotation);
    g_pLTClient->SetObjectPos(m_hObject, &position);
}

void CCamera::Update(HOBJECT target)
{
    if (m_pController)
        m_pController->Update(this, target);
}
void CCamera::Pitch(float value)
{
    if (m_pController)
        m_pController->Pitch(this, value);
}
void CCamera::Zoom(float value)
{
    if (m_pController)
        m_pController->Zoom(this, value);
}
void CCamera::Turn(float value)
{
    if (m_pController)
        m_pController->Turn(this, value);
}
void CCamera::Control4(float value)
{
    if (m_pController)
        m_pController->Control4(this, value);
}

// For a value within the limits the shown and the wanted distance become equal, so the change
// shows without a zoom movement.
void CCamera::SetDistance(float value)
{
    m_fTargetDistance = value;
    m_fDistance = std::clamp(value, m_fMinDistance, m_fMaxDistance);
}

void CCamera::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!m_hObject || !g_pLTClient)
        return;
    LTRect rect;
    rect.m_Left = left;
    rect.m_Top = top;
    rect.m_Right = right;
    rect.m_Bottom = bottom;
    g_pLTClient->SetCameraRect(m_hObject, rect);
}

void CCamera::SetController(CCameraController* controller)
{
    // The controller is set before OnActivate is called, so that call already sees it on the
    // camera. Null detaches the camera, which then ignores updates and input.
    m_pController = controller;
    if (controller)
        controller->OnActivate(this);
}

// ---------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------

CCameraMgr* CCameraMgr::GetInstance()
{
    static CCameraMgr manager;
    return &manager;
}

// Adds a new active camera on each call and keeps it even if its engine object could not be made,
// since the camera's methods check the handle. Offline play begins with the follow controller,
// otherwise the scripted one is used.
void CCameraMgr::CreateMainCamera()
{
    CCamera* camera = new CCamera();
    camera->Create();
    camera->SetActive(true);
    const bool offline = g_pGameStatusSpec && g_pGameStatusSpec->IsOfflineMode();
    camera->SetController(
        CCameraControllerList::Get(offline ? CCameraController::kFollow : CCameraController::kScripted));
    if (g_pLTClient) {
        uint32_t width = 0, height = 0;
        g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height);
        camera->SetRect(0, 0, int32_t(width), int32_t(height));
    }
    m_Cameras.push_back(camera);
}

void CCameraMgr::DestroyCameras()
{
    for (CCamera* camera : m_Cameras)
        delete camera;
    m_Cameras.clear();
}

// The first active camera in creation order wins, should several be active.
CCamera* CCameraMgr::GetActiveCamera() const
{
    for (CCamera* camera : m_Cameras)
        if (camera->IsActive())
            return camera;
    return nullptr;
}

HOBJECT CCameraMgr::GetCameraObject() const
{
    CCamera* camera = GetActiveCamera();
    return camera ? camera->GetObject() : nullptr;
}

LTVector CCameraMgr::GetCameraPosition() const
{
    CCamera* camera = GetActiveCamera();
    return camera ? camera->GetPosition() : LTVector();
}

LTRotation CCameraMgr::GetCameraRotation() const
{
    CCamera* camera = GetActiveCamera();
    return camera ? camera->GetRotation() : LTRotation();
}

LTVector CCameraMgr::GetForward() const
{
    return RotateVector(GetCameraRotation(), LTVector(0, 0, 1));
}

LTVector CCameraMgr::GetRight() const
{
    return RotateVector(GetCameraRotation(), LTVector(1, 0, 0));
}

// Indices count from 1. All cameras are switched off first, so an index out of range leaves none
// active.
void CCameraMgr::SetActive(int32_t index, bool active)
{
    for (CCamera* camera : m_Cameras)
        camera->SetActive(false);
    if (index >= 1 && size_t(index) <= m_Cameras.size())
        m_Cameras[size_t(index) - 1]->SetActive(active);
}

void CCameraMgr::SetController(int32_t index, int32_t type)
{
    if (index >= 1 && size_t(index) <= m_Cameras.size())
        m_Cameras[size_t(index) - 1]->SetController(CCameraControllerList::Get(type));
}

void CCameraMgr::ApplyParameterSet(int32_t number, int32_t set)
{
    if (number < 1 || size_t(number) > m_Cameras.size() || set != CCameraController::kScripted)
        return;
    // The cast is valid because Get compares the type, and set was checked to be kScripted above.
    if (auto* scripted = static_cast<CScriptedCameraController*>(CCameraControllerList::Get(set)))
        scripted->ApplyScreenDistance(m_Cameras[size_t(number) - 1]);
}

void CCameraMgr::UpdateCameras(HOBJECT target)
{
    for (CCamera* camera : m_Cameras) {
        if (!camera->IsActive())
            continue;
        // The update comes first so that the server receives the position of this frame. It is
        // sent for each active camera, moved or not.
        camera->Update(target);
        CShellMessage(kMsgCameraPosition, g_pLTClient).Vector(camera->GetPosition()).ToServer(0);
    }
}

void CCameraMgr::Turn(float value)
{
    for (CCamera* camera : m_Cameras) {
        if (!camera->IsActive())
            continue;
        camera->Turn(value);
        const LTRotation rotation = camera->GetRotation();
        CShellMessage message(kMsgCameraRotation, g_pLTClient);
        // The four parts go out in stored order, x, y, z, w.
        for (float part : rotation.m_Quat)
            message.Float(part);
        message.ToServer(0);
    }
}

void CCameraMgr::Pitch(float value)
{
    for (CCamera* camera : m_Cameras)
        if (camera->IsActive())
            camera->Pitch(value);
}

void CCameraMgr::Zoom(float value)
{
    for (CCamera* camera : m_Cameras)
        if (camera->IsActive())
            camera->Zoom(value);
}

void CCameraMgr::SetDistance(float value)
{
    for (CCamera* camera : m_Cameras)
        if (camera->IsActive())
            camera->SetDistance(value);
}

float CCameraMgr::GetDistance() const
{
    CCamera* camera = GetActiveCamera();
    return camera ? camera->GetDistance() : 0.0f;
}

// Takes degrees per second and stores radians, for inactive cameras as well.
void CCameraMgr::SetTurnSpeed(float degrees)
{
    for (CCamera* camera : m_Cameras)
        camera->m_fTurnSpeed = degrees * kDegToRad;
}

bool CCameraMgr::IsFreeCameraActive() const
{
    // The first camera with a free controller decides the answer, even when it is inactive.
    for (CCamera* camera : m_Cameras)
        if (camera->GetController() && camera->GetController()->GetType() == CCameraController::kFreeFlight)
            return camera->IsActive();
    return false;
}

void CCameraMgr::RestoreLastCameraDist()
{
    UserProfile* profile = g_pSystemSetting;
    int distance = 0;
    // Without a profile or a stored value the present distance is kept.
    if (!profile || !profile->GetSetting("LastCameraDist", distance))
        return;
    SetDistance(float(distance));
}

void CCameraMgr::SaveLastCameraDist()
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile)
        return;
    // The distance is stored as a whole number with its fraction cut off: 187.9 is saved as 187.
    profile->SetSetting("LastCameraDist", int(GetDistance()));
    profile->Save();
}

uint32_t CCameraMgr::RenderActiveCamera(float frameTime)
{
    return RenderCameraWithOverlay(frameTime, -1);
}

// Answers 1 only when the engine fails to render; having no camera or no engine counts as 0.
uint32_t CCameraMgr::RenderCameraWithOverlay(float frameTime, int32_t effect)
{
    HOBJECT camera = GetCameraObject();
    if (!camera || !g_pLTClient)
        return 0;
    return g_pLTClient->RenderCamera(camera, frameTime, effect) == LT_OK ? 0 : 1;
}

// Gives the world point under a screen pixel at depth 1 in front of the camera. Subtracting the
// camera position yields the direction of a picking ray, which is not of unit length.
LTVector CCameraMgr::ScreenPointToWorld(int32_t x, int32_t y) const
{
    uint32_t width = 0, height = 0;
    if (g_pLTClient)
        g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height);
    const float w = width ? float(width) : 1.0f, h = height ? float(height) : 1.0f;
    const float tanY = std::tan(kFovY * 0.5f), tanX = tanY * w / h;
    // Maps pixels to -1..1 and flips y, as screen rows count downwards. On an 800 by 600 screen
    // (400, 300) gives (0, 0, 1), and (0, 0) gives about (-0.434, 0.325, 1).
    const LTVector local((2.0f * float(x) / w - 1.0f) * tanX, (1.0f - 2.0f * float(y) / h) * tanY, 1.0f);
    return Add(GetCameraPosition(), RotateVector(GetCameraRotation(), local));
}

// Has an effect only while the active camera uses the scripted controller; otherwise the placement
// is dropped.
void CCameraMgr::ApplyPlacement(const LTVector& position, const LTRotation& rotation)
{
    CCamera* camera = GetActiveCamera();
    if (!camera || !camera->GetController() || camera->GetController()->GetType() != CCameraController::kScripted)
        return;
    static_cast<CScriptedCameraController*>(camera->GetController())->SetStart(position, rotation);
}

void CameraPlacements::Set(int32_t index, const LTVector& position, const LTRotation& rotation)
{
    if (index < 0 || index > 1)
        return;
    g_Placements[index] = {true, position, rotation};
}

// On false, for an index other than 0 or 1 or a slot not set, both outputs keep their values.
bool CameraPlacements::Get(int32_t index, LTVector& position, LTRotation& rotation)
{
    if (index < 0 || index > 1 || !g_Placements[index].bSet)
        return false;
    position = g_Placements[index].position;
    rotation = g_Placements[index].rotation;
    return true;
}

void CameraPlacements::Clear()
{
    g_Placements[0] = g_Placements[1] = PlacementSlot();
}
