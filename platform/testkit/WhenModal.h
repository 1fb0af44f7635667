#pragma once
// Acting as the user in a modal window a test is about to open: the step
// waits under the application until the window is up (inside its exec()),
// and a fixture proves at its end that every awaited window did open.
#include <QString>
#include <functional>

class QWidget;

namespace testkit {

// The object name of a waiting step's timer (a child of the application).
inline const QString kWaitingForModal = QStringLiteral("whenModal");

// Runs `step` on the modal window once one is up and visible and `wanted`
// takes it (any, without one).
void whenModal(std::function<void(QWidget*)> step, std::function<bool(QWidget*)> wanted = {});
// The steps whose modal window never opened; they are dropped.
int dropWaitingForModal();

}  // namespace testkit
