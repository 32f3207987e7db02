// Control paths: a text that names a control of the world screen, used by
// the guide's hints and by the closing animation of dialogs. Elements are
// separated by "&": a top window's name, then the names of direct children;
// a list-view element may pick one cell with "#C<column>R<row>D<data>", a
// tree-view element stands for the tree inside it.
#pragma once

class CHUDWindow;

// The visible control the path names on the world screen, or null.
CHUDWindow* FindWorldControlByPath(const char* path);
// The child of the window named by one path element, or null.
CHUDWindow* ResolvePathElement(CHUDWindow* window, const char* element);
// The control in the first row whose cell in the selector's column holds
// its data number; null when none (the row number takes no part).
CHUDWindow* FindListViewCell(CHUDWindow* listView, const char* selector);
