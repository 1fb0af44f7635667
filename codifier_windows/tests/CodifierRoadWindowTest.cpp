// The whole road a user takes on the offscreen platform: the material
// editor's "Назначить код..." opens the codifier on the material, the code
// is chosen in the code form, "Назначить код" writes it, the editor's code
// edit shows it at once; Cancel in the editor takes code and links back,
// OK keeps them in the catalogue's file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodificationForm.h"
#include "codifier_windows/CodificationWindow.h"
#include "codifier_windows/tests/WhenShown.h"
#include "core/Messages.h"
#include "editors/material/MaterialEditorDialog.h"
#include "editors/sortamentex/SortamentExEditorDialog.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace {

using codifier::TfrmCodification;
using editors::MaterialEditorDialog;

class CodifierRoad : public ::testing::Test {
 protected:
  CodifierRoad() {
    cc.g02->Set_template(cc.gradeTemplate);
    cc.tableCode(cc.grades, cc.material, cc.value(cc.supply, QStringLiteral("Горячекатаный")),
                 QStringLiteral("111"));
    cc.material->Set_Code(QString());
    cc.session().mapper->UpdateDatabase();
  }
  int savedCount(const QString& sql) { return cc.saved(sql).toInt(); }
  QString savedCode() {
    return cc.saved(QStringLiteral("SELECT CODE FROM MATERIAL WHERE BOLD_ID=%1").arg(cc.material->id()))
        .toString();
  }
  int savedLinks() {
    return savedCount(
        QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONOBJECT WHERE OBJECTS=%1").arg(cc.material->id()));
  }

  // In the codifier: group 02, the value in the code form, Ctrl+Enter, Esc.
  void codeInCodifier(TfrmCodification* w) {
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
    const auto found = tree->findItems(QStringLiteral("02 - Группа 02"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
    auto* form = codifier::CodeFormOf(cc.gradeItem);
    ASSERT_NE(form, nullptr);
    auto* values = form->findChild<QComboBox*>(QStringLiteral("bcbDetail"));
    values->setFocus();
    for (int i = 0; i < values->count() && values->currentText() != QStringLiteral("Горячекатаный"); ++i)
      QTest::keyClick(values, Qt::Key_Down);
    auto* code = w->findChild<QLineEdit*>(QStringLiteral("edCurrentCode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return code->text() == QStringLiteral("02111"); }))
        << code->text().toStdString();
    auto* items = w->findChild<QTableWidget*>(QStringLiteral("bgItems"));
    QTest::keyClick(items, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(cc.material->Get_Code(), QStringLiteral("02111"));
    QTest::keyClick(items, Qt::Key_Escape);
  }

  // The editor opened as the catalogue window opens it; `finish` ends it.
  void road(const std::function<void(MaterialEditorDialog*)>& finish) {
    bool coded = false;
    codtest::WhenShown<MaterialEditorDialog>([&](MaterialEditorDialog* editor) {
      codtest::WhenShown<TfrmCodification>([&](TfrmCodification* w) {
        codeInCodifier(w);
        coded = true;
      });
      QTest::mouseClick(editor->codificationButton(), Qt::LeftButton);
      EXPECT_TRUE(coded);
      EXPECT_TRUE(QTest::qWaitFor([&] { return editor->codeEdit()->text() == QStringLiteral("02111"); }));
      finish(editor);
    });
    uikit::windowOpener().call(editors::kEditMaterial, int(core::EditChange), cc.material, quintptr(0));
    EXPECT_TRUE(coded);
  }

  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
};

TEST_F(CodifierRoad, CancelInTheEditorTakesTheCodeAndTheLinksBack) {
  road([&](MaterialEditorDialog* editor) {
    boxes.answer(uikit::AnswerYes);  // drop the changes
    QTest::mouseClick(editor->exitButton(), Qt::LeftButton);
  });
  EXPECT_EQ(cc.material->Get_Code(), QString());
  EXPECT_EQ(cc.material->Get_codificationGroup().Count(), 0);
  EXPECT_EQ(savedLinks(), 0);
  EXPECT_EQ(savedCode(), QString());
}

TEST_F(CodifierRoad, OkInTheEditorKeepsTheCodeAndTheLinksInTheFile) {
  road([&](MaterialEditorDialog* editor) { QTest::mouseClick(editor->okButton(), Qt::LeftButton); });
  EXPECT_EQ(savedCode(), QStringLiteral("02111"));
  EXPECT_EQ(savedLinks(), 1);
  EXPECT_EQ(savedCount(QStringLiteral("SELECT COUNT(*) FROM CODIFICATIONOBJECTCODE")), 1);
  EXPECT_EQ(cc.material->Get_CodificationCode(), QStringLiteral("02111"));
}

// The instance editor's "Назначить код...": one code form per item of the
// profile template, the code written, shown in the editor and saved by OK.
TEST_F(CodifierRoad, TheInstanceEditorsCodeButtonCodesTheInstance) {
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"));
  cc.typoSizeCode(cc.instance, QStringLiteral("45"));
  cc.instance->Set_Code(QString());
  cc.session().mapper->UpdateDatabase();
  uikit::SetEditingMode(true);  // the code button needs it
  bool coded = false;
  // The instance editor reads its lists before it is modal: wait for it.
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  auto steps = [&](editors::TfrmSortamentEx* editor) {
    codtest::WhenShown<TfrmCodification>([&](TfrmCodification* w) {
      w->SelectGroupNode(cc.g001);
      EXPECT_EQ(codifier::CodeFormList().size(), 2u);
      auto* code = w->findChild<QLineEdit*>(QStringLiteral("edCurrentCode"));
      EXPECT_EQ(code->text(), QStringLiteral("010010745"));
      auto* items = w->findChild<QTableWidget*>(QStringLiteral("bgItems"));
      QTest::keyClick(items, Qt::Key_Return, Qt::ControlModifier);
      QTest::keyClick(items, Qt::Key_Escape);
      coded = true;
    });
    ASSERT_TRUE(editor->codeButton()->isEnabled());
    QTest::mouseClick(editor->codeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->codeEdit()->text() == QStringLiteral("010010745"); }));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
  };
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &steps] {
    auto* editor = dynamic_cast<editors::TfrmSortamentEx*>(QApplication::activeModalWidget());
    if (!editor || !editor->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    steps(editor);
  });
  poll->start();
  uikit::windowOpener().call(editors::kEditSortamentEx, cc.instance, int(core::EditChange), quintptr(0));
  EXPECT_TRUE(coded);
  EXPECT_EQ(cc.saved(QStringLiteral("SELECT CODE FROM SORTAMENTEX WHERE BOLD_ID=%1").arg(cc.instance->id()))
                .toString(),
            QStringLiteral("010010745"));
  EXPECT_EQ(cc.instance->Get_codificationGroup().Count(), 1);
  uikit::SetEditingMode(false);
}

}  // namespace
