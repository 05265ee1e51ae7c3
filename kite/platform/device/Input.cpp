/*
 * Gives every InputHandler callback an empty body, so a handler that overrides only some calls
 * silently drops every other kind of input.
 */
#include "platform/device/Input.h"

namespace kite {
namespace device {

// The parameters are unnamed because nothing reads them; the arrays are not touched here.
void InputHandler::touchesBegan(int, const intptr_t[], const float[], const float[], double) {}
void InputHandler::touchesMoved(int, const intptr_t[], const float[], const float[], double) {}
void InputHandler::touchesEnded(int, const intptr_t[], const float[], const float[], double) {}
void InputHandler::touchesCancelled(int, const intptr_t[], const float[], const float[], double) {}
void InputHandler::keyPressed(KeyCode, double) {}
void InputHandler::keyReleased(KeyCode, double) {}
void InputHandler::textInput(const std::string&, double) {}
void InputHandler::textEditing(const std::string&, double) {}
void InputHandler::didEnterBackground(double) {}
void InputHandler::willEnterForeground(double) {}

} // namespace device
} // namespace kite
