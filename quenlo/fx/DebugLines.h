// Draws the client's debug lines in front of the camera.
#pragma once

// Once per frame inside the 3-D scene: every line of the list whose two
// points lie within 4000 units of the camera and whose first point lies
// within 60 degrees of the view direction.
void DrawDebugLines();
