#pragma once
// Where the plug-in finds the catalogue: the alias configured in the settings
// file of Materials, read only.
#include <QString>

namespace brellin {

// The base name Materials' alias entry is stored under.
inline constexpr char MaterialsBaseName[] = "materials";

// The largest settings file read; a settings file holds a few kilobytes.
inline constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

// The base name followed by the name of the database kind stored for it under
// "aliases" in the settings file; empty when the file is not a regular file,
// is larger than MaxSettingsFileSize, cannot be read, holds no such entry or
// the entry is no integer. The file is never written.
QString AliasFromConfig(const QString& settingsFile, const QString& baseName);

// The alias configured for Materials in the config.xml of the settings folder.
QString ResolveMaterialsAlias();

}  // namespace brellin
