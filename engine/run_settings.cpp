/*
 * Copies the document's current settings by value into a RunSettings, so a later change to the
 * document does not reach a copy already taken.
 */
#include "engine/run_settings.h"

namespace ek {

RunSettings DocumentRunSettings() {
  const DocumentSettings& s = DocSettings();
  // The member initialisers zero the struct, so reserved, which is not assigned below, stays 0.
  RunSettings r;
  r.calcMethod = s.calcMethod;
  r.analysisType = s.analysisType;
  r.referenceSystem = s.referenceSystem;
  r.impossibleState = s.reserved196;
  r.concreteTension = s.concreteTension;
  // Entries of words are picked by their kWord index, which alone ties each one to its field.
  r.secondCastingTension = s.words[kWordSecondCastingTension];
  r.steelLaw = s.words[kWordSteelLaw];
  r.concreteLaw = s.words[kWordConcreteLaw];
  r.barLaw = s.words[kWordBarLaw];
  r.tendonLaw = s.words[kWordTendonLaw];
  r.confinedMode = s.confinedMode;
  r.domainPoints = s.words[kWordDomainPoints];
  r.curvePoints = s.words[kWordCurvePoints];
  r.addEccentricity = s.words[kWordAddEccentricity];
  r.levels3D = s.words[kWordLevels3D];
  r.concreteStrengthCoefficient = s.concreteStrengthCoefficient;
  r.actionEccentricity[0] = s.actionEccentricity[0];
  r.actionEccentricity[1] = s.actionEccentricity[1];
  return r;
}

}  // namespace ek
