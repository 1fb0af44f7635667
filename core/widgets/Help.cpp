#include "core/widgets/Help.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "core/Messages.h"
#include "platform/ui/UiService.h"

namespace core {
namespace {

QString& helpFolderSetting() {
  static QString folder;
  return folder;
}

QPointer<QWidget>& viewerWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The program's own window for a page, where no browser opens it: links to
// the other pages work in it. Over a modal dialog it is that dialog's child,
// so that it takes the mouse while the dialog is open.
bool showInViewer(const QString& page) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* owner = QApplication::activeModalWidget();
  QPointer<QWidget>& window = viewerWindow();
  if (window && window->parentWidget() != owner) delete window;
  if (!window) {
    window = new QWidget(owner, Qt::Window);
    window->setObjectName(QStringLiteral("frmHelpViewer"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);
    QWidget* viewer = window;
    QObject::connect(browser, &QTextBrowser::sourceChanged, viewer, [viewer, browser] {
      viewer->setWindowTitle(browser->documentTitle().isEmpty() ? QStringLiteral("Справка")
                                                                : browser->documentTitle());
    });
    window->resize(640, 520);
    // Over the window the user asked from.
    if (QWidget* over = owner ? owner : QApplication::activeWindow())
      window->move(over->frameGeometry().center() - window->rect().center());
  }
  auto* browser = window->findChild<QTextBrowser*>();
  browser->setSource(QUrl::fromLocalFile(page));
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

bool openPage(const QString& page) {
  if (!QFileInfo::exists(page)) {
    ShowMessageBox(FormatMsg(Msg(rs::HelpPageMissing), {page}), uikit::BoxIconWarning);
    return false;
  }
  if (uikit::uiService().openUrl(QUrl::fromLocalFile(page))) return true;
  if (showInViewer(page)) return true;
  ShowMessageBox(FormatMsg(Msg(rs::HelpPageNotOpened), {page}), uikit::BoxIconWarning);
  return false;
}

// F1 anywhere a window has not taken the key opens the topic of what has
// the focus (a highlighted menu entry, the control or the nearest parent
// with one, the window's own), else the contents.
class HelpKey : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier || !watched->isWidgetType())
      return false;
    ShowHelpContext(HelpTopicOfFocus(static_cast<QWidget*>(watched)));
    return true;
  }
};

void installHelpKey() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) qApp->installEventFilter(new HelpKey);
}
Q_COREAPP_STARTUP_FUNCTION(installHelpKey)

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

int HelpTopicOfFocus(QWidget* widget) {
  if (auto* menu = qobject_cast<QMenu*>(widget))
    if (const int topic = HelpContextOf(menu->activeAction()); topic > 0) return topic;
  for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (const int topic = HelpContextOf(w); topic > 0) return topic;
    if (auto* button = qobject_cast<QToolButton*>(w))
      if (const int topic = HelpContextOf(button->defaultAction()); topic > 0) return topic;
    if (w->isWindow()) {
      if (const int topic = help::TopicOfWindow(QString::fromLatin1(w->metaObject()->className())); topic > 0)
        return topic;
      if (const int topic = help::TopicOfWindow(QLatin1Char('T') + w->objectName()); topic > 0) return topic;
    }
  }
  return 0;
}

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
