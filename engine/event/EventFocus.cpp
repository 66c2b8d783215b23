/*
 * Builds a focus event from the widget losing focus and the one getting it.
 */
#include "event/EventFocus.h"

namespace gx {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

} // namespace gx
