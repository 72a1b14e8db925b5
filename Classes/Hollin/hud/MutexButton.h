#pragma once
// MutexButton: a group of alternative widgets of which one at a time is shown, such as the buy,
// owned and locked states of a shop's purchase button. Owned by value by the screen layer using it;
// the widgets belong to the screen's description, which keeps them alive while the group is used.

#include <map>

namespace GK {
class Object;
} // namespace GK

class MutexButton {
public:
    MutexButton() = default;

    // Enters `widget` under `id`; an id already in the group keeps its first widget (logged).
    void addMutexButtonByID(int id, GK::Object* widget);
    // Shows the widget of `id` and hides every other; an id not in the group hides them all.
    void select(int id);

private:
    std::map<int, GK::Object*> m_buttons;
};
