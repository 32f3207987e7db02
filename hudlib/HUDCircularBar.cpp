/*
 * Shows a value's share of a range as a clockwise pie cut from a square picture, with an optional
 * sprite circling at the same angle. SetBGStyle chooses the picture, SetRange and SetProgress the
 * share, and Render rebuilds the triangles each frame from those fields and the screen position.
 * The picture and the sprite are independent, so either can be drawn without the other.
 */
#include "HUDCircularBar.h"

#include <cmath>
#include <numbers>

#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDSprite.h"
#include "HUDStyles.h"
#include "HUDSystem.h"

namespace {

constexpr double kPi = std::numbers::pi;
// A full turn is cut at the four octant bounds: five triangles at most.
constexpr size_t kMostPieTriangles = 5;

// The point of the square's edge (side 2s, top-left at the origin) at the
// angle, measured clockwise from twelve o'clock, and its texture coordinate
// in the unit square.
void EdgePoint(double angle, double s, HUDTriangleCorner& corner)
{
    double x, y, u, v;
    // Each branch handles one edge: top, right, bottom, left. The tangent serves the top and
    // bottom and its inverse the sides, which keeps both within -1 to 1 and avoids the tangent's
    // poles. With s = 32, a quarter turn gives x 64, y 32, u 1, v 0.5.
    if (angle < kPi / 4 || angle > 7 * kPi / 4) {
        const double t = std::tan(angle);
        x = s * (t + 1), y = 0, u = 0.5 * (t + 1), v = 0;
    } else if (angle <= 3 * kPi / 4) {
        const double c = 1 / std::tan(angle);
        x = 2 * s, y = s * (1 - c), u = 1, v = 0.5 * (1 - c);
    } else if (angle < 5 * kPi / 4) {
        const double t = std::tan(angle);
        x = s * (1 - t), y = 2 * s, u = 0.5 * (1 - t), v = 1;
    } else {
        const double c = 1 / std::tan(angle);
        x = 0, y = s * (c + 1), u = 0, v = 0.5 * (c + 1);
    }
    corner.x = float(x);
    corner.y = float(y);
    corner.u = float(u);
    corner.v = float(v);
}

} // namespace

CHUDCircularBar::CHUDCircularBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeCircularBar, parent, id, rect)
{
    EnableKeyInput(true);
    // BuildPie clears the vector but keeps its capacity, so the reserve made here serves every
    // frame.
    m_Pie.reserve(kMostPieTriangles);
}

CHUDCircularBar::~CHUDCircularBar()
{
    if (m_pBarSprite)
        GetHUDSystem()->FreeSprite(m_pBarSprite);
}

void CHUDCircularBar::SetBGStyle(const HUDBGStyle* style)
{
    CHUDWindow::SetBGStyle(style);
    // Points into the style instead of copying it, so the style must outlive its use by the bar.
    m_pPicture = style ? &style->sets[0] : nullptr;
}

void CHUDCircularBar::OnKeyDown(CHUDKeyMessage*) {}

void CHUDCircularBar::OnChar(CHUDKeyMessage* message)
{
    // Gives up the claim on the character by clearing the message's handler, provided key input is
    // enabled and m_bThroughOver is off.
    if (!m_bThroughOver && IsKeyInputEnabled())
        message->m_pHandler = nullptr;
}

void CHUDCircularBar::SetRange(int32_t minimum, int32_t maximum, int32_t step)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
    m_Step = step;
}

int32_t CHUDCircularBar::SetProgress(int32_t value)
{
    const int32_t previous = m_Value;
    // The minimum is applied last and so wins in a reversed range: with minimum 10 and maximum 0,
    // the value 5 becomes 0 and then 10.
    if (value > m_Maximum)
        value = m_Maximum;
    if (value < m_Minimum)
        value = m_Minimum;
    m_Value = value;
    return previous;
}

bool CHUDCircularBar::SetSprite(const char* fileName)
{
    if (!fileName)
        return false;
    if (m_pBarSprite && m_pBarSprite->GetFile() == fileName)
        return true;
    CHUDSystem* system = GetHUDSystem();
    // The old sprite goes back before a new one is requested. If none is available the pointer
    // stays null and Render skips the sprite.
    if (m_pBarSprite)
        system->FreeSprite(m_pBarSprite);
    m_pBarSprite = system->AllocSprite();
    if (m_pBarSprite)
        m_pBarSprite->SetFile(fileName);
    return true;
}

void CHUDCircularBar::BuildPie(std::vector<HUDTriangle>& triangles)
{
    triangles.clear();
    // An empty or reversed range has no share to show.
    if (!m_pPicture || m_Maximum <= m_Minimum)
        return;
    // Widened to double before subtracting, so ranges near the integer limits cannot overflow.
    const double share = (double(m_Value) - m_Minimum) / (double(m_Maximum) - m_Minimum);
    if (!(share > 0))
        return;
    double angle = share * 2 * kPi;
    // SetRange can leave the value above the maximum. Value 50 in a range of 0 to 40 gives share
    // 1.25, which wraps to a quarter turn; exactly one turn is kept as a full pie.
    if (angle > 2 * kPi)
        angle = std::fmod(angle, 2 * kPi);
    // One triangle per started octant boundary.
    double cuts[6] = {0};
    int count = 1;
    const double bounds[4] = {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4};
    bool ended = false;
    // Cutting at the square's corners keeps each triangle's outer side on a single edge. Value 50
    // of 0 to 100 gives half a turn and cuts at 0, 1/8, 3/8 and 1/2 turn, so three triangles.
    for (int i = 0; i < 4 && !ended; ++i) {
        if (i == 0 ? angle <= bounds[i] : angle < bounds[i])
            ended = true;
        else
            cuts[count++] = bounds[i];
    }
    cuts[count++] = angle;

    const HUDStylePiece& piece = m_pPicture->states[0];
    const HUD_POSITION at = GetScreenPos();
    // Half the height sets the square's size, so the pie ignores the window's width and is
    // anchored at its top-left corner.
    const double s = m_Rect.height / 2.0;
    auto place = [&](HUDTriangleCorner& corner) {
        corner.x += float(at.x);
        corner.y += float(at.y);
        // Maps unit-square coordinates into the style piece's part of the texture.
        corner.u = corner.u * piece.uExtent + piece.u;
        corner.v = corner.v * piece.vExtent + piece.v;
        corner.color = 0xFFFFFFFF;
    };
    for (int i = 0; i + 1 < count; ++i) {
        HUDTriangle triangle;
        EdgePoint(cuts[i], s, triangle.corners[0]);
        triangle.corners[1] = HUDTriangleCorner{float(s), float(s), 0.5f, 0.5f, 0};
        EdgePoint(cuts[i + 1], s, triangle.corners[2]);
        for (HUDTriangleCorner& corner : triangle.corners)
            place(corner);
        triangles.push_back(triangle);
    }
}

int CHUDCircularBar::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    BuildPie(m_Pie);
    if (!m_Pie.empty()) {
        CHUDDrawBatcher* batcher = GetDrawBatcher();
        batcher->SetTexture(m_pPicture->states[0].texture);
        batcher->AddTriangles(m_Pie.data(), int32_t(m_Pie.size()));
    }
    if (m_pBarSprite) {
        const HUD_SIZE size = m_pBarSprite->GetSize();
        if (m_pBarSprite->IsLoaded()) {
            double angle = 0;
            if (m_Maximum > m_Minimum)
                angle = (double(m_Value) - m_Minimum) / (double(m_Maximum) - m_Minimum) * 2 * kPi;
            const double radius = m_SpriteRadius == -1 ? m_Rect.width / 2 : m_SpriteRadius;
            const HUD_POSITION at = GetScreenPos();
            // Subtracting a quarter turn moves the zero angle from three to twelve o'clock. At
            // value 25 of 0 to 100 the cosine is 1, which puts the sprite's centre one radius to
            // the right.
            const double cx = at.x + m_Rect.width / 2 + radius * std::cos(angle - kPi / 2);
            const double cy = at.y + m_Rect.height / 2 + radius * std::sin(angle - kPi / 2);
            m_pBarSprite->Draw(HUD_POSITION(int32_t(cx) - size.width / 2, int32_t(cy) - size.height / 2),
                               message->m_Clip);
        }
    }
    DrawTipsAtPointer();
    return 0;
}
