/*
 * Prepares what a set of pictures needs and opens the sample catalogue on top of it. The
 * constructor sets up the requested units server, translator and settings in turn and opens the
 * catalogue last, so the data module starts with them in place. The destructor closes the
 * catalogue before it releases the translator.
 */
#include "catalogue/testing/ScreenCatalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Designation.h"
#include "catalogue/UnitsPresentation.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/Commands.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace screens {

ScreenCatalogue::ScreenCatalogue(CatalogueOptions options) : options_(options) {
  if (options_.units) {
    bus_ = std::make_unique<comtest::PrivateBus>();
    unitstest::RegisterOrvando(*bus_);
    // Made before the data module, which would make one on the session bus.
    catalogue::CreatePropValuePresentation(bus_->connect(QStringLiteral("screens")));
  }
  if (options_.translator) catalogue::LoadDesignationTranslator(QString::fromUtf8(TREVANT_FOLDER));
  if (options_.firstRun) {
    QProcess script;
    script.start(QString::fromUtf8(FIRST_RUN_SETTINGS), {home_.settingsFolder()});
    // The script gets 30 seconds; a timeout, a crash or a non-zero exit code is only reported, and
    // the catalogue opens all the same.
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0)
      std::fprintf(stderr, "first-run settings failed: %s\n", script.readAllStandardError().constData());
  }
  catalogue_.emplace(home_);
}

ScreenCatalogue::~ScreenCatalogue() {
  // Closed ahead of the member destructors, so that boxes raised while closing are in the list
  // printed next.
  catalogue_.reset();
  // A box raised on the way may explain a picture.
  for (const uikit::ShownBox& b : boxes_.boxes()) std::fprintf(stderr, "box: %s\n", qPrintable(b.text));
  if (options_.translator) catalogue::FreeDesignationTranslator();
  uikit::SetEditingMode(false);
}

bool ScreenCatalogue::opened() const { return catalogue_->opened(); }

bo::ObjectSystem& ScreenCatalogue::system() const { return catalogue_->system(); }

catalogue::Session ScreenCatalogue::session() const { return catalogue_->session(); }

bo::BusinessObject* firstObject(const QString& ocl, const QString& name) {
  bo::ocl::Variables v;
  v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
  // Goes through the process-wide mapper, so a catalogue must be open when this is called.
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl, &v);
  return e.objects.empty() ? e.object : e.objects.front();
}

}  // namespace screens
