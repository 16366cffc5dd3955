#pragma once
// Coroutine support for every toolchain we build with: the standard header where the library
// has it, the experimental one (libc++ 13, used by the web build) otherwise.
#if __has_include(<coroutine>)
#include <coroutine>
namespace sd::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sd::co
#else
#include <experimental/coroutine>
namespace sd::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sd::co
#endif
