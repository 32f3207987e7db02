// The frame the quest tracker and the activity tracker share: a move grip
// along the top, a show box at its right end that folds the list away to
// the grip's height, a resize grip at the bottom left that keeps the right
// edge where it is, the tree of lines, two frame styles (the layout's own
// while the pointer is over a filled window, 1201 otherwise) and two more
// values in the position store (the show box and the unfolded height).
#pragma once

#include <cstdint>
#include <functional>

#include "HUDGeometry.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDDialog;
class CHUDTreeView;
struct HUDSplitStyle;

class CTrackWindowFrame {
public:
    static constexpr int32_t kIdleSplitStyle = 1201;
    // No maximum.
    static constexpr int32_t kUnbounded = 0;

    // The size limits of the window (a maximum of kUnbounded: none).
    CTrackWindowFrame(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);

    // Keeps the controls, reads the window's size and split style, takes
    // split style 1201, switches the tree's selection and hover off and
    // registers the grips' handlers. 'layoutTree' fits the lines to the
    // window (the first step of the relayout).
    void Bind(CHUDDialog* window, CHUDButton* moveGrip, CHUDCheckBox* showBox, CHUDButton* sizeGrip,
              CHUDTreeView* tree, std::function<void()> layoutTree);

    // Folds or unfolds the list after the show box.
    void ToggleList();
    // The lines, then the grips at their edges.
    void Relayout();
    // A drag of the resize grip by (dx, dy) from where it was pressed.
    void Resize(int32_t dx, int32_t dy);
    // The frame style for the pointer over the window (with lines or not)
    // and away from it.
    void OnPointerEnter(bool filled);
    void OnPointerLeave();
    // After the base dialog's values: the show box's state (default 1) and
    // the unfolded height (default the layout's).
    void LoadExtra();
    void SaveExtra();

    const HUD_SIZE& GetInitialSize() const { return m_InitialSize; }
    const HUD_SIZE& GetExpandedSize() const { return m_ExpandedSize; }
    const HUDSplitStyle* GetLayoutSplitStyle() const { return m_pLayoutSplit; }
    const HUDSplitStyle* GetIdleSplitStyle() const { return m_pIdleSplit; }

private:
    void PlaceGrips();

    CHUDDialog* m_pWindow = nullptr;
    CHUDButton* m_pMoveGrip = nullptr;
    CHUDCheckBox* m_pShowBox = nullptr;
    CHUDButton* m_pSizeGrip = nullptr;
    CHUDTreeView* m_pTree = nullptr;
    std::function<void()> m_LayoutTree;
    HUD_SIZE m_MinSize;
    HUD_SIZE m_MaxSize;
    HUD_SIZE m_InitialSize;
    HUD_SIZE m_ExpandedSize;
    HUD_POSITION m_DragOrigin;
    HUD_SIZE m_ResizeOrigin;
    const HUDSplitStyle* m_pLayoutSplit = nullptr;
    const HUDSplitStyle* m_pIdleSplit = nullptr;
};
