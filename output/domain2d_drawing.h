// The 2D resisting domains on a ruled grid of 16 x 20 cells of 0.01 drawing
// units: for the analysis types 4 (N-Mx) and 5 (N-My) the closed N-M curve
// with -N across and the moment up, the verification actions as numbered
// points and the legend of the domain points at the reference axial force;
// for the types 6 and 7 the closed Mx-My curves of the levels of axial force,
// each level numbered, the list of the levels and the verification actions.
#pragma once

#include <cstdint>

namespace ek {

// Draws the 2D domain of the analysis type; other types draw nothing.
void DrawDomain2D();

// The axes, their labels, the grid-step text and the texts under the grid,
// for the unit factors of the two axes (types 4/5: force and moment; 6/7:
// moment twice). Another analysis type is the fatal "Dominio2D_CAD_Assi".
void Dominio2D_CAD_Assi(double fx, double fy);

// The numbered action points and, with the additional eccentricity on at
// the ultimate limit state, the eccentricity marks of the compressed ones.
void DrawVerificationPoints(double fx, double fy);

// The integer without blanks as a text at (x, y) with the current
// attributes.
void WriteVexPointLabel(double x, double y, double rotation, int32_t value);

// Lays n points ((x, y) pairs in display units, changed in place) on the
// grid: per axis a step m * 10^e (m from 1.0 to 21.0 by 0.1) in which the
// points and the origin take at most 16 columns and 20 rows; for the analysis
// types 6 and 7 both axes take the larger step. Gives the grid bounds (i1 =
// i0 + 16, j1 = j0 + 20), scales the points so that a step is 0.01, keeps the
// scale factors for the rest of the drawing and makes the grid corners the
// drawing extents.
void ChooseGridStep(double* points, int32_t n, int32_t& i0, int32_t& i1, int32_t& j0, int32_t& j1);

// The scale factors of the last ChooseGridStep (drawing units per display
// unit): kx across, ky up.
struct GridScale {
  double kx = 1.0;
  double ky = 1.0;
};
GridScale& CurrentGridScale();

}  // namespace ek
