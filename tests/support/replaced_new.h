// Replaces every form of the global operator new and delete (plain and
// array, throwing and not, sized deletes) by two functions the including
// program defines: replaced_new::Allocate gives a block or null when it
// refuses, replaced_new::Release takes back a block or null. A program that
// counts, refuses or pools its allocations includes this header in exactly
// one of its source files. The aligned forms are left alone: nothing these
// programs allocate is over-aligned.
#pragma once

#include <cstddef>
#include <new>

namespace replaced_new {

void* Allocate(std::size_t size) noexcept;
void Release(void* block) noexcept;

}  // namespace replaced_new

void* operator new(std::size_t size) {
    if (void* block = replaced_new::Allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return replaced_new::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return replaced_new::Allocate(size); }
void operator delete(void* block) noexcept { replaced_new::Release(block); }
void operator delete[](void* block) noexcept { replaced_new::Release(block); }
void operator delete(void* block, std::size_t) noexcept { replaced_new::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { replaced_new::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { replaced_new::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { replaced_new::Release(block); }
