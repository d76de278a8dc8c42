// The material section of the data report: for every present group the
// material quantities the calculation method uses (the homogenisation
// coefficients; the modulus, the coefficient and the allowable stresses; or
// the strengths, modulus, safety coefficient and design values of the
// group's stress-strain law, then the confined concrete), one value line
// each. Strains are written as percentages.
#pragma once

namespace ek {

void ReportMaterials();

}  // namespace ek
