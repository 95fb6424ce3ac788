// shared_state.h - the state of a large control kept beside its window by shared reference, so that a handler
// keeps it alive while the parent destroys the window during a notification.
#pragma once

#include <memory>
#include <typeinfo>

#include "user/window_manager.h"

namespace platform::commctrl {

template <typename State>
struct SharedStateExtension final : user::WindowExtension {
  std::shared_ptr<State> state;
};

// Gives a window being created its state.
template <typename State>
std::shared_ptr<State> AttachSharedState(HWND window) {
  auto extension = std::make_unique<SharedStateExtension<State>>();
  auto state = extension->state = std::make_shared<State>();
  state->window = window;
  user::Lock lock(user::Mutex());
  if (auto* w = user::FindQuiet(window)) w->control = std::move(extension);
  return state;
}

// The state of a window of the control's class, or null. Every message of the control asks for it: the
// extension's exact type is compared (it is final) rather than searched for by a cast.
template <typename State>
[[gnu::always_inline]] inline SharedStateExtension<State>* ExtensionIn(user::Window* w) {
  if (!w || !w->control) return nullptr;
  user::WindowExtension& control = *w->control;
  if (typeid(control) != typeid(SharedStateExtension<State>)) return nullptr;
  return static_cast<SharedStateExtension<State>*>(&control);
}

// The window the control's procedure runs for is usually the one its thread last looked up (user::CachedOwnWindow).
template <typename State>
std::shared_ptr<State> SharedStateOf(HWND window) {
  if (user::Window* own = user::CachedOwnWindow(window)) {
    auto* extension = ExtensionIn<State>(own);
    return extension ? extension->state : nullptr;
  }
  user::Lock lock(user::Mutex());
  auto* extension = ExtensionIn<State>(user::FindQuiet(window));
  return extension ? extension->state : nullptr;
}

// The same without a reference: for a message that sends nothing and so cannot see its window destroyed while it
// is handled, and that comes too often (several for each line read) to pay for two atomic counts.
template <typename State>
State* StateOf(HWND window) {
  if (user::Window* own = user::CachedOwnWindow(window)) {
    auto* extension = ExtensionIn<State>(own);
    return extension ? extension->state.get() : nullptr;
  }
  user::Lock lock(user::Mutex());
  auto* extension = ExtensionIn<State>(user::FindQuiet(window));
  return extension ? extension->state.get() : nullptr;
}

}  // namespace platform::commctrl
