#pragma once
// A bare bus object with an empty method: the baseline of the provider's
// benchmark, served by the same process.
#include <QObject>

namespace providertest {

class EmptyObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.veltrano.Test.Empty")
 public slots:
  Q_SCRIPTABLE void Empty() {}
};

}  // namespace providertest
