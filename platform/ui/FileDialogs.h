#pragma once
// The program's file dialogs: Qt's own dialog, its columns in Russian
// (kind, size and date as a Russian user reads them, whatever the system's
// language), starting in the folder last used or in the user's documents.
#include <QFileDialog>
#include <QString>

class QWidget;

namespace uikit {

// Where a dialog starts for `suggested` (a file or folder name, empty,
// relative or absolute): its folder when that exists, else the folder last
// used in a file dialog of the program, else the user's documents (their
// home without one); with the file name of `suggested` when it has one.
QString FileDialogStart(const QString& suggested = {});
// The folder of a chosen file, kept for the next dialog.
void RememberFileDialogChoice(const QString& chosen);
// The folder remembered; empty before any choice.
QString LastFileDialogFolder();
void ForgetFileDialogFolder();

// Open and save dialogs as QFileDialog's static ones, with the rules above;
// empty when cancelled.
QString OpenFileName(QWidget* parent, const QString& suggested, const QString& filter,
                     QFileDialog::Options options = {});
QString SaveFileName(QWidget* parent, const QString& suggested, const QString& filter,
                     QFileDialog::Options options = {});

}  // namespace uikit
