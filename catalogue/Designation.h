#pragma once
// The designation of a sortament instance: the XML description of its
// pattern with the field values filled in, the optional outside translator
// that turns it into text, and the block layout drawn with QPainter.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QFont;
class QPainter;
class TDesignationPattern;
class TFieldDef;
class TPropDef;
class TSortamentEx;

namespace bo {
class ObjectSystem;
}
namespace model {
struct ModelServices;
}

namespace catalogue {

class TSDBlock;

// Translator modes.
inline constexpr int kModeUserInterface = 1;
inline constexpr int kModeAutomation = 0;

inline constexpr char kNoPatternText[] = "Не настроен шаблон обозначения !";
inline constexpr char kNoTemplateDrawn[] = "Отсутствует шаблон обозначения";
inline constexpr char kHiddenMaskCode[] = "Masked";

// Loads the translator (trevant::Library) from `folder` (empty: the
// program's folder only). False
// when the file or its export is missing; then the designation text is the
// XML description.
bool LoadDesignationTranslator(const QString& folder = QString());
void FreeDesignationTranslator();
bool DesignationTranslatorLoaded();
// The translator's text, or `xml` unchanged without a translator.
QString TranslateDesignation(const QString& xml, int mode);

// A pattern without fields gets one text field saying that no pattern is set;
// so does a pattern whose only field is a blank text field. Returns the new
// or changed field, else none.
TFieldDef* EnsureDesignationPattern(TDesignationPattern* pattern);
// The system property definition whose items are the masks removed from
// marked attribute fields.
TPropDef* GetMaskedPropDef(TSortamentEx* instance);
TPropDef* GetMaskedPropDef(bo::ObjectSystem& system);
// The designation text (user-interface mode); a blank text becomes the
// no-pattern text. Stores a hash still missing.
QString GetSortamentExDesignation(TSortamentEx* instance);
// The designation a new instance stores as its name: that text, but nothing
// while no translator turns the description into text (the description is
// no name, and longer than the name's column).
QString DesignationToStore(TSortamentEx* instance);
// The name an added instance takes: that designation, trimmed, or "?" when
// it is blank, so that no instance is left without a name.
QString InstanceNameToStore(TSortamentEx* instance);

// Adds the listeners for the designation text, the hash and the typo-size
// key of the model's derivations.
void InstallDesignationServices(model::ModelServices& services);

// "font:code" of a special-character field.
struct FontSpec {
  QString fontName;
  QString character;
};
FontSpec ParseFontSpec(const QString& text);
QString MakeFontSpec(const QString& fontName, int code);

class TSortamentExDesignation {
 public:
  TSortamentExDesignation();
  ~TSortamentExDesignation();
  TSortamentExDesignation(const TSortamentExDesignation&) = delete;
  TSortamentExDesignation& operator=(const TSortamentExDesignation&) = delete;

  void SetSortamentEx(TSortamentEx* instance);
  TSortamentEx* SortamentEx() const { return instance_; }
  // The painter to draw on (not owned); its pen takes the font colour.
  void SetCanvas(QPainter* canvas);
  QPainter* Canvas() const { return canvas_; }
  void SetItalic(bool italic);
  bool Italic() const { return italic_; }

  QString GetXML();
  void BuildBlocks();
  const TSDBlock* Blocks() const { return blocks_.get(); }
  void Draw(const QRect& rect);
  QSize GetExtent();
  QString GetTrace() const;
  QRect Bounds() const { return bounds_; }

  // The value a field shows for the instance, and whether a property-value
  // field has a value to show.
  QString FieldValue(TFieldDef* field);
  bool FieldShown(TFieldDef* field);
  // The first pattern field without a parent.
  TFieldDef* RootField() const;
  bool RemoveLeadingPrefix();

  int MarginX = 3;
  int MarginY = 3;
  int RightMost = 0;
  int BottomMost = 0;
  int TopMost = 0;

 private:
  friend class TSDBlock;
  void resetExtents();
  void traceNode(int mode, std::initializer_list<std::pair<const char*, QString>> attributes);
  void setFont(const QFont& font);
  void paint(TSDBlock* block);
  QStringList masks();

  TSortamentEx* instance_ = nullptr;
  QPainter* canvas_ = nullptr;
  bool italic_ = false;
  std::unique_ptr<TSDBlock> blocks_;
  QRect bounds_;
  pugi::xml_document trace_;
  pugi::xml_node traceRoot_;
  int leadingPrefix_ = -1;  // read once per designation
};

// The designation drawn on an image of its extent, for a window to put on
// the clipboard; a null image when it cannot be drawn.
QImage DesignationImage(TSortamentEx* instance, const QString& fontName, const QColor& colour, int fontSize,
                        bool bold, bool italic);

// The attribute expressions a pattern field may use.
struct TEnvItem {
  QString expression;
  QString caption;
};
class TEnvList {
 public:
  explicit TEnvList(const QString& className);
  int Count() const { return int(items_.size()); }
  const TEnvItem* GetItem(int index) const;
  // Captions, in order.
  QStringList FillStrings() const;
  int IndexOfExpression(const QString& expression) const;

 private:
  std::vector<TEnvItem> items_;
};

}  // namespace catalogue
