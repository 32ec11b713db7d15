// TFunctionRef: a non-owning reference to any callable, cheap to pass by value.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

template <typename Signature>
class TFunctionRef;

// The callable must outlive the reference; it is called through one indirect call.
template <typename Result, typename... ArgTypes>
class TFunctionRef<Result(ArgTypes...)> {
 public:
  template <typename Callable,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TFunctionRef> &&
                                        std::is_invocable_r_v<Result, Callable&, ArgTypes...>>>
  TFunctionRef(Callable&& Function)  // NOLINT: implicit by design, like a function pointer
      : Object(const_cast<void*>(static_cast<const void*>(std::addressof(Function)))),
        Invoker([](void* Target, ArgTypes... Args) -> Result {
          return (*static_cast<std::remove_reference_t<Callable>*>(Target))(
              std::forward<ArgTypes>(Args)...);
        }) {}

  Result operator()(ArgTypes... Args) const {
    return Invoker(Object, std::forward<ArgTypes>(Args)...);
  }

 private:
  void* Object;
  Result (*Invoker)(void*, ArgTypes...);
};
