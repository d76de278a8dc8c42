// The 3D drawing of the N-Mx-My resisting domain: the triangulated surface
// on layer 1, its level lines on layer 2, the three axes through the origin
// split where they leave the domain, the verification actions as points
// coloured by their vector coefficient with their numbers, the projection
// lines of the worst action and a two-line legend. The drawing's x, y and z
// are Mx, My and N times the surface's factor, all in thousandths of the
// stored values (kN and kN·m).
#pragma once

namespace ek {

// Draws the 3D domain of the current results; nothing without a valid
// extent packet, no surface, edges or axes without a valid surface. Leaves
// the size factor, the layer number and the stored surface as it found them.
void DrawDomain3D();

}  // namespace ek
