#include "ui/LayoutParameter.h"

#include <new>

#include "base/Log.h"

namespace kite {
namespace ui {

const Margin Margin::ZERO = Margin();

namespace {

// Autoreleases a new parameter; null with a log line when memory ran out.
template <class T>
T* autoreleased(T* p, const char* what) {
    if (p == nullptr) {
        log("%s: out of memory", what);
        return nullptr;
    }
    p->autorelease();
    return p;
}

} // namespace

LayoutParameter* LayoutParameter::create() {
    return autoreleased(new (std::nothrow) LayoutParameter(), "LayoutParameter::create");
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    return autoreleased(new (std::nothrow) LinearLayoutParameter(), "LinearLayoutParameter::create");
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutParameter(), "RelativeLayoutParameter::create");
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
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
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) _linearGravity = linear->_linearGravity;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace ui
} // namespace kite
