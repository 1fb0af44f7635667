#include "core/widgets/Help.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include "core/Messages.h"
#include "platform/ui/UiService.h"

namespace core {
namespace {

QString& helpFolderSetting() {
  static QString folder;
  return folder;
}

bool openPage(const QString& page) {
  if (!QFileInfo::exists(page)) {
    ShowMessageBox(FormatMsg(Msg(rs::HelpPageMissing), {page}), uikit::BoxIconWarning);
    return false;
  }
  if (uikit::uiService().openUrl(QUrl::fromLocalFile(page))) return true;
  ShowMessageBox(FormatMsg(Msg(rs::HelpPageNotOpened), {page}), uikit::BoxIconWarning);
  return false;
}

// Routes mouse events of a control to the object-help handlers.
class ObjectHelpFilter : public QObject {
 public:
  ObjectHelpFilter(QWidget* control, MouseHandler down, MouseHandler move)
      : QObject(control), control_(control), down_(std::move(down)), move_(std::move(move)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && down_)
      down_(control_, static_cast<QMouseEvent*>(event));
    else if (event->type() == QEvent::MouseMove && move_)
      move_(control_, static_cast<QMouseEvent*>(event));
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* control_;
  MouseHandler down_;
  MouseHandler move_;
};

}  // namespace

int help::TopicOfWindow(const QString& className) {
  static const QHash<QString, int> topics = {{"TfrmCDelContext", CDelContext},
                                             {"TfrmCDelGostMat", CDelGostMat},
                                             {"TfrmCDelGostProc", CDelGostProc},
                                             {"TfrmCDelGostSort", CDelGostSort},
                                             {"TfrmCDelGostTU", CDelGostTU},
                                             {"TfrmCDelGroup", CDelGroup},
                                             {"TfrmCDelMaterial", CDelMaterial},
                                             {"TfrmCDelProcessing", CDelProcessing},
                                             {"TfrmCDelPropDef", CDelPropDef},
                                             {"TfrmCDelPropDefDP", CDelPropDef},
                                             {"TfrmCDelPropDefEnumItem", CDelPropDef},
                                             {"TfrmCDelShape", CDelShape},
                                             {"TfrmCDelSortament", CDelSortament},
                                             {"TfrmCDelTSV", CDelTSV},
                                             {"TfrmClassLeafEditor", ClassLeafEditor},
                                             {"TfrmClassNodeEditor", GroupEditor},
                                             {"TfrmClipBoardInfo", ClipBoardInfo},
                                             {"TfrmContextEditor", ContextEditor},
                                             {"TfrmContextManager", ContextManager},
                                             {"TfrmContextProperties", ContextProperties},
                                             {"TfrmDesc", Desc},
                                             {"TfrmExternalPropEditor", ExternalPropEditor},
                                             {"TfrmDocumEditor", DocumEditor},
                                             {"TfrmDocumSelect", DocumSelect},
                                             {"TfrmDSVEditor", DSVEditor},
                                             {"TfrmFieldDef", FieldDef},
                                             {"TfrmGroupEditor", GroupEditor},
                                             {"TfrmInhInfo", InhInfo},
                                             {"TfrmMaterialEditor", MaterialEditor},
                                             {"TfrmProcessingEditor", ProcessingEditor},
                                             {"TfrmPropDefEditor", PropDefEditor},
                                             {"TfrmPropDefManager", PropDefManager},
                                             {"TfrmPropDefProperties", PropDefProperties},
                                             {"TfrmPropValueEditor", PropValueEditor},
                                             {"TfrmSetup", Setup},
                                             {"TfrmShapeEditor", ShapeEditor},
                                             {"TfrmSortamentEditor", SortamentEditor},
                                             {"TfrmSortamentEx", SortamentEx},
                                             {"TfrmStrInput", StrInput},
                                             {"TfrmViewSE", ViewSE},
                                             {"TfrmSearch", Search},
                                             {"TfrmCDelSM", CDelSM},
                                             {"TfrmPropDefFilter", PropDefFilter},
                                             {"TfrmTSVEditor", TSVEditor},
                                             {"TfrmSelected", Selected},
                                             {"TfrmAbout", About},
                                             {"TfrmStrInput2", StrInput2}};
  return topics.value(className, 0);
}

QString HelpFolder() {
  if (!helpFolderSetting().isEmpty()) return helpFolderSetting();
  return QCoreApplication::applicationDirPath() + "/help";
}

void SetHelpFolder(const QString& folder) { helpFolderSetting() = folder; }

QString HelpPage(int topic) { return HelpFolder() + "/" + QString::number(topic) + ".html"; }
QString HelpContentsPage() { return HelpFolder() + "/index.html"; }

// A window without a topic of its own opens the contents.
bool ShowHelpContext(int topic) { return openPage(topic > 0 ? HelpPage(topic) : HelpContentsPage()); }
bool ShowHelpContents() { return openPage(HelpContentsPage()); }

void SetActionHelpContext(QAction* action, int topic) {
  if (action) action->setProperty("helpContext", topic);
}

int HelpContextOf(const QObject* object) { return object ? object->property("helpContext").toInt() : 0; }

void AttachObjectHelp(QWidget* control, int topic, MouseHandler mouseDown, MouseHandler mouseMove) {
  if (!control) return;
  control->setProperty("helpContext", topic);
  auto* filter = new ObjectHelpFilter(control, std::move(mouseDown), std::move(mouseMove));
  // Moves without a pressed button reach a widget only when it tracks them.
  control->setMouseTracking(true);
  control->installEventFilter(filter);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
    area->viewport()->setMouseTracking(true);
    area->viewport()->installEventFilter(filter);
  }
}

}  // namespace core
