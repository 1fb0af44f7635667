#pragma once
// Loading the designation translator, for Materials and for the request
// plug-in alike: the file libTrevant.so by that name from one folder, no
// other name, no other folder, no search path.
#include <QString>
#include <QtGlobal>

namespace trevant {

inline constexpr char kFile[] = "libTrevant.so";
// The export: void (char16_t** result, const char16_t* xml, int32_t mode).
// The result is a zero-ended text the library allocates with malloc; the
// caller frees it with free().
inline constexpr char kExport[] = "TranslateSortamentExDesignation";
using Function = void (*)(char16_t** result, const char16_t* xml, qint32 mode);

// The folder of the program or shared library whose code holds `address`;
// empty when the loader cannot tell.
QString FolderOfCode(const void* address);

// One loaded translator. Left loaded at destruction: the holders are
// process-wide and free it themselves (Materials at exit, the plug-in as it
// is unloaded).
class Library {
 public:
  Library() = default;
  // One owner per handle.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Frees the one loaded before, then loads kFile from `folder`. False,
  // leaving none loaded, for an empty folder, a missing file, a file that is
  // no library, or a library without the export.
  bool Load(const QString& folder);
  void Free();
  bool Loaded() const { return function_ != nullptr; }
  // The translator's text (empty when it writes none), or `xml` unchanged
  // without a translator.
  QString Translate(const QString& xml, int mode) const;

 private:
  void* handle_ = nullptr;
  Function function_ = nullptr;
};

}  // namespace trevant
