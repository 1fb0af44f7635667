#pragma once
// Choosing in a combo box as a user does: its list opened, the entry clicked.

class QComboBox;

namespace testkit {

// Opens the box's list and clicks its entry `index`; false when the list
// did not show or there is no such entry.
bool pickFromList(QComboBox* box, int index);

}  // namespace testkit
