#include "request_plugin/BrellinConfig.h"

#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include "platform/base/Folders.h"
#include "platform/dbalias/DatabaseKinds.h"

namespace brellin {

QString AliasFromConfig(const QString& settingsFile, const QString& baseName) {
  try {
    // A device or a pipe named as the file would be read without end.
    if (!QFileInfo(settingsFile).isFile()) return {};
    QFile file(settingsFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray content = file.read(MaxSettingsFileSize + 1);
    if (content.size() > MaxSettingsFileSize) return {};
    pugi::xml_document doc;
    if (doc.load_buffer(content.constData(), size_t(content.size())).status != pugi::status_ok) return {};
    // The base name is a variable of the query: no character of it can
    // change what the query selects.
    pugi::xpath_variable_set vars;
    vars.set("base", baseName.toUtf8().constData());
    const pugi::xpath_query query("//config/key[@name='aliases']/data[@name=$base]", &vars);
    const pugi::xml_node entry = query.evaluate_node(doc).node();
    if (!entry) return {};
    bool ok = false;
    const int kind = QString::fromUtf8(entry.text().get()).trimmed().toInt(&ok, 10);
    if (!ok) return {};
    return dbalias::BuildAliasName(baseName, kind);
  } catch (...) {
    return {};
  }
}

QString ResolveMaterialsAlias() {
  return AliasFromConfig(veltrano::settingsFile("config.xml"), MaterialsBaseName);
}

}  // namespace brellin
