/*
 * Creates the three parameter kinds and clones them. clone asks the virtual createCloneInstance
 * for a new object of the same class. The virtual copyProperties chain then copies the margins in
 * the base and the kind's own settings in the subclass.
 */
#include "ui/LayoutParameter.h"

#include <new>

#include "base/Log.h"
#include "base/RefCreate.h"

namespace kite {
namespace ui {

const Margin Margin::ZERO = Margin();

LayoutParameter* LayoutParameter::create() {
    return autoreleased(new (std::nothrow) LayoutParameter());
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    return autoreleased(new (std::nothrow) LinearLayoutParameter());
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    // The copy is null only when memory runs out, and that null is passed on to the caller.
    if (copy != nullptr) copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (model != nullptr) _margin = model->_margin;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another kind gives only its margins; the gravity keeps its default.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) _linearGravity = linear->_linearGravity;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // The alignment and both names are copied; the placed flag is not.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace ui
} // namespace kite
