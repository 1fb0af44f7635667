#pragma once
// What the hand-written parts of the test model record, for the tests to read.
#include <QString>
#include <QStringList>

namespace testmodel {
struct Probe {
  QStringList log;          // hook calls in order
  int displayNameRuns = 0;  // Derive_DisplayName of Named
  int partCountRuns = 0;
  int markerReverseRuns = 0;
  void reset() { *this = Probe(); }
};
Probe& probe();
}  // namespace testmodel
