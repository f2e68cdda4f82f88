// Stops a build that compiles the library's headers below C++20, which they
// need (concepts, requires clauses, <bit>), with one message that says so. Every
// installed header includes it first.
#pragma once

// GCC and Clang go on after an #error and bury it under the errors of the
// C++20 code that follows; a missing include ends the compilation at once,
// and its name is the message. MSVC reports its language level in
// _MSVC_LANG unless /Zc:__cplusplus is given.
#if __cplusplus < 202002L && (!defined(_MSVC_LANG) || _MSVC_LANG < 202002L)
#include "the digest library needs C++20 - compile with -std=c++20 or later"
#endif
