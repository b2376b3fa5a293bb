// Emscripten 3.1's C++ library predates std::atomic_ref. The WebAssembly
// build includes this header into every source, giving the loads and stores
// the engine makes through it on the compiler's atomic built-ins.
#pragma once

#include <atomic>

#if !defined(__cpp_lib_atomic_ref)
namespace std {

template <class T> struct atomic_ref {
    T& object;
    explicit atomic_ref(T& o) : object(o) {}
    T load(memory_order order = memory_order_seq_cst) const { return __atomic_load_n(&object, int(order)); }
    void store(T value, memory_order order = memory_order_seq_cst) const {
        __atomic_store_n(&object, value, int(order));
    }
};

}  // namespace std
#endif
