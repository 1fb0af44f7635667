#pragma once
// Help: one HTML page per topic number, opened in the desktop's browser, or
// in a window of the program where none opens it. F1 opens the topic of
// what has the focus in every program with windows.
#include <QString>
#include <functional>

class QAction;
class QMouseEvent;
class QObject;
class QWidget;

namespace core {

// Topic numbers of the windows' Help buttons.
namespace help {
enum Topic : int {
  CDelContext = 1,
  CDelGostMat = 2,
  CDelGostProc = 3,
  CDelGostSort = 4,
  CDelGostTU = 5,
  CDelGroup = 6,
  CDelMaterial = 7,
  CDelProcessing = 8,
  CDelPropDef = 9,
  CDelShape = 10,
  CDelSortament = 11,
  CDelTSV = 12,
  ClipBoardInfo = 13,
  ContextEditor = 14,
  ContextManager = 15,
  ContextProperties = 16,
  Desc = 17,
  DocumEditor = 18,
  DocumSelect = 19,
  DSVEditor = 20,
  FieldDef = 21,
  GroupEditor = 22,
  InhInfo = 23,
  MaterialEditor = 24,
  ProcessingEditor = 25,
  PropDefEditor = 26,
  PropDefManager = 27,
  PropDefProperties = 28,
  PropValueEditor = 29,
  Setup = 30,
  ShapeEditor = 31,
  SortamentEditor = 32,
  SortamentEx = 33,
  StrInput = 34,
  ViewSE = 35,
  Search = 36,
  CDelSM = 37,
  PropDefFilter = 38,
  TSVEditor = 43,
  Selected = 62,
  About = 176,
  StrInput2 = 301,
  ClassLeafEditor = 305,
  ExternalPropEditor = 306,
};
// Topic of a window class ("TfrmSetup"); 0 when it has no fixed topic.
int TopicOfWindow(const QString& className);
}  // namespace help

// The folder of the pages: "help" beside the program unless set.
QString HelpFolder();
void SetHelpFolder(const QString& folder);
// The page of a topic ("<folder>/<number>.html") and of the contents.
QString HelpPage(int topic);
QString HelpContentsPage();

// Opens the topic's page (the contents for topic 0); a missing page is
// reported in a warning box. Without a browser the page shows in the
// program's window "frmHelpViewer".
// Answers whether the page was opened.
bool ShowHelpContext(int topic);
bool ShowHelpContents();

// The topic a command or a control opens (dynamic property "helpContext").
void SetActionHelpContext(QAction* action, int topic);
int HelpContextOf(const QObject* object);
// The topic F1 opens on `widget` (the focus): a menu's highlighted entry's,
// its own or its nearest parent's in its window (a tool button's command's),
// the window's; 0 (the contents) for none.
int HelpTopicOfFocus(QWidget* widget);

// Gives the control the topic and routes its mouse presses and moves to the
// main window's object-help mode. Item views get them from their viewport.
using MouseHandler = std::function<void(QWidget* control, QMouseEvent* event)>;
void AttachObjectHelp(QWidget* control, int topic, MouseHandler mouseDown, MouseHandler mouseMove);

}  // namespace core
