// Widget: the process-wide focused widget and moving the focus.
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "ui/Layout.h"  // focus moves through the containers
#include "ui/Widget.h"

namespace kite {
namespace ui {

Widget* Widget::s_focusedWidget = nullptr;

Widget* Widget::getCurrentFocusedWidget() { return s_focusedWidget; }

void Widget::onFocusChange(Widget* lost, Widget* gained) {
    if (lost != nullptr) lost->setFocused(false);
    if (gained != nullptr) {
        gained->setFocused(true);
        s_focusedWidget = gained;
    }
}

void Widget::dispatchFocusEvent(Widget* lost, Widget* gained) {
    if (lost != nullptr && !lost->isFocused()) lost = s_focusedWidget;
    if (lost == gained) return;

    // Copies: a handler may replace its own callback.
    if (gained != nullptr && gained->onFocusChanged) {
        const auto callback = gained->onFocusChanged;
        callback(lost, gained);
    }
    if (lost != nullptr && lost->onFocusChanged) {
        const auto callback = lost->onFocusChanged;
        callback(lost, gained);
    }
    EventFocus event(lost, gained);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // Asked once: a second call could answer differently (or have effects).
    if (onNextFocusedWidget) {
        const auto ask = onNextFocusedWidget;
        if (Widget* next = ask(direction)) {
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    if (!isFocused() && currentLayout == nullptr) return current;
    if (auto* parentLayout = dynamic_cast<Layout*>(getParent())) {
        return parentLayout->findNextFocusedWidget(direction, current);
    }
    // An outermost container wraps the search around inside itself.
    if (currentLayout != nullptr) return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

} // namespace ui
} // namespace kite
