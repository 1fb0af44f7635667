/*
 * Finds a library's folder from an address inside its code, loads the translator from one given
 * folder, and passes texts through its export. The handle and the function pointer are set
 * together once both lookups succeed, so the function pointer alone tells whether a translator is
 * ready.
 */
#include "designation_translator/TranslatorLibrary.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace trevant {

QString FolderOfCode(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

bool Library::Load(const QString& folder) {
  Free();
  if (folder.isEmpty()) return false;
  const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(kFile));
  if (!QFileInfo(path).isFile()) return false;
  // dlopen on the exact path: no other name of the folder is tried.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto function = reinterpret_cast<Function>(dlsym(handle, kExport));
  if (!function) {
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  function_ = function;
  return true;
}

void Library::Free() {
  // Cleared before the library is closed, because the pointer leads into code that dlclose may
  // unmap.
  function_ = nullptr;
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

QString Library::Translate(const QString& xml, int mode) const {
  if (!function_) return xml;
  char16_t* result = nullptr;
  // utf16() gives a zero-ended text, which the export needs because it receives no length.
  function_(&result, reinterpret_cast<const char16_t*>(xml.utf16()), qint32(mode));
  if (!result) return QString();
  const QString text = QString::fromUtf16(result);
  std::free(result);
  return text;
}

}  // namespace trevant
