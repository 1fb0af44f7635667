// The translator's loader on real libraries copied into a folder of the
// test's own: the suite's translator, a library without the export, a file
// that is no library, and libraries under other names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "designation_translator/TranslatorLibrary.h"
#include "platform/testkit/Printers.h"

namespace {

const QString kXml = QStringLiteral(
    R"(<FieldDefs><Options>1</Options><FieldDef FieldType="3" Alignment="0" Status="0" Prefix="" Value="Круг"/>)"
    "<Masks/></FieldDefs>");

struct Folder {
  QTemporaryDir dir;
  QString put(const char* from, const char* name = trevant::kFile) {
    const QString to = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(from), to)) << name;
    return to;
  }
};

TEST(TranslatorLibrary, LoadsTheTranslatorOfTheFolderAndFreesIt) {
  Folder folder;
  folder.put(TREVANT_LIBRARY);
  trevant::Library library;
  ASSERT_TRUE(library.Load(folder.dir.path()));
  EXPECT_TRUE(library.Loaded());
  EXPECT_EQ(library.Translate(kXml, 1), "Круг");
  // A description the translator cannot read gives no text at all.
  EXPECT_EQ(library.Translate(QStringLiteral("not xml"), 1), "");

  library.Free();
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(library.Translate(kXml, 1), kXml);
  library.Free();  // twice is harmless
}

TEST(TranslatorLibrary, RefusesWhatIsNoTranslatorAndKeepsNoneLoaded) {
  Folder empty, noExport, junk, otherNames;
  noExport.put(NO_EXPORT_LIBRARY);
  QFile file(junk.dir.filePath(trevant::kFile));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a library");
  file.close();
  for (const char* name : {"libtrevant.so", "libTrevant.so.1", "liblibTrevant.so", "libTrevant.so.so"})
    otherNames.put(TREVANT_LIBRARY, name);

  const struct {
    const char* what;
    QString folder;
  } cases[] = {
      {"no folder", QString()},
      {"a folder without the library", empty.dir.path()},
      {"a folder that does not exist", empty.dir.filePath("missing")},
      {"a library without the export", noExport.dir.path()},
      {"a file that is no library", junk.dir.path()},
      {"the translator under other names only", otherNames.dir.path()},
  };
  for (const auto& c : cases) {
    trevant::Library library;
    EXPECT_FALSE(library.Load(c.folder)) << c.what;
    EXPECT_FALSE(library.Loaded()) << c.what;
    EXPECT_EQ(library.Translate(kXml, 1), kXml) << c.what;
  }
}

// A failed load after a good one leaves none loaded, not the old one.
TEST(TranslatorLibrary, ALoadThatFailsFreesTheOneBefore) {
  Folder good, empty;
  good.put(TREVANT_LIBRARY);
  trevant::Library library;
  ASSERT_TRUE(library.Load(good.dir.path()));
  EXPECT_FALSE(library.Load(empty.dir.path()));
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(library.Translate(kXml, 1), kXml);
}

// The plug-in finds its own folder by an address of its code.
TEST(TranslatorLibrary, FolderOfCodeIsTheFolderOfItsLibrary) {
  Folder folder;
  const QString path = folder.put(TREVANT_LIBRARY, "libCode.so");
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_EQ(trevant::FolderOfCode(dlsym(handle, trevant::kExport)), folder.dir.path());
  dlclose(handle);
  EXPECT_EQ(trevant::FolderOfCode(nullptr), "");
}

}  // namespace
