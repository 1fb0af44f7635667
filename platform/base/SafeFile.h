#pragma once
// Writing and keeping files so that nothing is half-written or silently lost.
#include <QByteArray>
#include <QString>

namespace veltrano {

// Writes the whole content atomically (temporary file, then rename).
// Returns an empty text on success, else what failed.
QString writeFileAtomically(const QString& path, const QByteArray& content);

// Moves a damaged file aside as "<name>.damaged-<yyyyMMdd-hhmmss>" (a number is
// added when that exists) and returns the new path, or an empty text when the
// file could not be moved.
QString keepDamagedFile(const QString& path);

}  // namespace veltrano
