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

class Form1Logic;
class GlueStore;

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

}  // namespace glue
