#include "PnlShrink.h"

#include <cmath>

#include "KyvTime.h"

namespace {

// The part of the way covered per second: the whole way in 0.3 s.
constexpr float kRate = 3.3333333f;
constexpr float kArrived = 0.9999f;

} // namespace

ShrinkToCtrlStep ComputeShrinkToCtrlStep(int32_t startX, int32_t startY, int32_t startWidth, int32_t startHeight,
                                         int32_t targetX, int32_t targetY, int32_t targetWidth,
                                         int32_t targetHeight, float t)
{
    ShrinkToCtrlStep step;
    const float dx = std::fabs(float(startX - targetX));
    const float dy = std::fabs(float(startY - targetY));
    const float distance = std::sqrt(dx * dx + dy * dy);
    float remaining = distance - distance * kRate * t;
    // A panel already on its target (no way to go) arrives at once; so does
    // one at 0.3 s, which the rate's rounding would leave a hair short.
    if (remaining <= 0.0f || distance == 0.0f || kRate * t >= kArrived) {
        step.arrived = true;
        remaining = 0.0f;
    }
    const float coveredX = distance > 0.0f ? dx - std::fabs(remaining * dx / distance) : dx;
    const float coveredY = distance > 0.0f ? dy - std::fabs(remaining * dy / distance) : dy;
    step.x = int32_t(targetX > startX ? float(startX) + coveredX : float(startX) - coveredX);
    step.y = int32_t(targetY > startY ? float(startY) + coveredY : float(startY) - coveredY);
    step.width = int32_t(float(startWidth) - float(startWidth - targetWidth) * kRate * t);
    step.height = int32_t(float(startHeight) - float(startHeight - targetHeight) * kRate * t);
    if (step.width <= targetWidth)
        step.width = targetWidth;
    if (step.height <= targetHeight)
        step.height = targetHeight;
    return step;
}

void CPnlShrink::SetPos(const HUD_POSITION& position)
{
    CHUDPanel::SetPos(position);
    m_nStartX = position.x;
    m_nStartY = position.y;
}

void CPnlShrink::SetSize(const HUD_SIZE& size)
{
    CHUDPanel::SetSize(size);
    m_nStartWidth = size.width;
    m_nStartHeight = size.height;
}

void CPnlShrink::Start()
{
    m_fStartTime = GetTimeSeconds();
}

int CPnlShrink::Render(CHUDRenderMessage* message)
{
    if (!IsVisible() || !m_pTarget || !message)
        return 0;
    const HUD_POSITION target = m_pTarget->GetScreenPos();
    const HUD_SIZE targetSize = m_pTarget->GetSize();
    const ShrinkToCtrlStep step =
        ComputeShrinkToCtrlStep(m_nStartX, m_nStartY, m_nStartWidth, m_nStartHeight, target.x, target.y,
                                targetSize.width, targetSize.height, GetTimeSeconds() - m_fStartTime);
    // The window's own operations: the start stays as it was.
    CHUDPanel::SetPos(HUD_POSITION(step.x, step.y));
    CHUDPanel::SetSize(HUD_SIZE(step.width, step.height));
    // The last step is drawn too: the frame hides only once it stands on
    // the target.
    CHUDPanel::Render(message);
    if (step.arrived)
        Show(false);
    return 1;
}
