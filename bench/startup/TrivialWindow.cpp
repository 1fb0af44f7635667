// The floor of the start-up benchmark: a Qt window with a tree of a few
// rows, nothing else, started as the benchmark starts Materials.
#include <QApplication>
#include <QMainWindow>
#include <QTreeWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto* tree = new QTreeWidget(&window);
  tree->setHeaderHidden(true);
  for (const char* name : {"Металлы", "Неметаллы", "Сплавы"})
    new QTreeWidgetItem(tree, {QString::fromUtf8(name)});
  window.setCentralWidget(tree);
  window.resize(800, 600);
  window.show();
  return app.exec();
}
