// CopyCatalogue: copies a catalogue to another database, for instance to a
// team's server. No window; 0 after one line saying what was copied, 1 after
// the reason on stderr, 2 for wrong arguments.
#include <QCoreApplication>
#include <cstdio>

#include "catalogue/CatalogueCopy.h"
#include "model/Install.h"
#include "platform/base/Error.h"
#include "platform/dbalias/AliasStore.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "Использование: CopyCatalogue ОТКУДА КУДА\n"
                 "ОТКУДА и КУДА: имя алиаса из aliases.ini (или файл SQLite с путём, содержащим \"/\").\n");
    return 2;
  }
  try {
    model::Install();
    const catalogue::CopyResult r = catalogue::CopyCatalogue(args[0], args[1], dbalias::AliasStore());
    std::printf("%s\n", QStringLiteral("Каталог скопирован из %1 в %2: объектов %3, таблиц классов %4.")
                            .arg(args[0], args[1])
                            .arg(r.objects)
                            .arg(r.tables)
                            .toLocal8Bit()
                            .constData());
    return 0;
  } catch (const veltrano::Error& e) {
    std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}
