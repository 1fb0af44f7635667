#pragma once
// The entries of the glue editor's dialogs (glue_editor registers them in
// glue_editor/registration/GlueEditorRegistration.cpp). Header only: include
// without linking; see platform/ui/WindowOpener.h.
#include <QStringList>
#include <QtGlobal>
#include <functional>

#include "platform/ui/WindowOpener.h"

class QWidget;

namespace glue {

class CopyBuffer;
class Form1Logic;
class GlueStore;
class ValueEditorLogic;

// The glue chooser "Выбор клея": assigns glues to the logic's pair until it
// is closed, calling `assigned` after each.
inline constexpr uikit::WindowEntry<void(Form1Logic& logic, std::function<void()> assigned, QWidget* parent)>
    kShowAddClue{"ShowAddClue"};
// "Информация": the details of a material.
inline constexpr uikit::WindowEntry<void(GlueStore& store, qint64 material, QWidget* parent)> kShowGlueInfo{
    "ShowGlueInfo"};
// "Информация об источнике назначения": the two members of an assignment.
inline constexpr uikit::WindowEntry<void(const QStringList& members, QWidget* parent)> kShowAssignmentSource{
    "ShowAssignmentSource"};

// "Значение свойства": the value editor in the case the logic was opened
// in; answers whether it wrote the value for the assembly.
inline constexpr uikit::WindowEntry<bool(ValueEditorLogic& editor, qint64 assembly, QWidget* parent)>
    kShowChooseProp{"ShowChooseProp"};
// "Буфер обмена": the copy buffer; `view` shows a buffered row (0-based)
// read-only.
inline constexpr uikit::WindowEntry<void(CopyBuffer& buffer, std::function<void(int row)> view,
                                         QWidget* parent)>
    kShowBuffer{"ShowBuffer"};
// "О программе...": the about box.
inline constexpr uikit::WindowEntry<void(QWidget* parent)> kShowAboutProg{"ShowAboutProg"};

}  // namespace glue
