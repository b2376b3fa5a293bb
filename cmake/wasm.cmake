# The WebAssembly build (emcmake cmake): the engine and its tools as
# programs for Node.js, and the page in web/ that runs the engine in a
# worker. Helpers of a parallel search are workers too: the pool is made
# ready, loaded, before the engine starts, since an engine blocked in its
# input or its search never lets a new worker load.
set(VELDOR_TESTS OFF CACHE BOOL "Build the unit and end-to-end tests")
set(VELDOR_WASM_HELPERS 7 CACHE STRING "Helper threads the WebAssembly engine keeps ready")

# Emscripten's JavaScript optimizer needs acorn, which Debian installs
# outside Node.js's own search path.
find_path(VELDOR_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
  NO_CMAKE_FIND_ROOT_PATH DOC "A folder of Node.js modules that holds acorn")
if(VELDOR_NODE_MODULES)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${VELDOR_NODE_MODULES}")
endif()

# A target with the property VELDOR_ONE_THREAD set is built without threads
# or shared memory, for pages that are not cross-origin isolated.
set(threaded "$<NOT:$<BOOL:$<TARGET_PROPERTY:VELDOR_ONE_THREAD>>>")

# The old C++ library lacks std::atomic_ref: the header fills in what the engine uses.
add_compile_options("$<${threaded}:-pthread>" "SHELL:-include ${CMAKE_SOURCE_DIR}/platform/atomic_ref_wasm.h")
add_compile_definitions("$<${threaded}:VELDOR_WASM_HELPERS=${VELDOR_WASM_HELPERS}>")
add_link_options(
  "$<${threaded}:-pthread>"
  "$<${threaded}:-sPTHREAD_POOL_SIZE=${VELDOR_WASM_HELPERS}>"
  # A growing shared heap slows only the loader's own JavaScript, which
  # touches the heap for a line of input or output at a time.
  -sALLOW_MEMORY_GROWTH=1
  "$<${threaded}:-Wno-pthreads-mem-growth>"
  -sINITIAL_MEMORY=32MB
  -sMAXIMUM_MEMORY=4GB
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,worker,node
  --pre-js=${CMAKE_SOURCE_DIR}/web/host/node-output.js
  "--pre-js=${CMAKE_SOURCE_DIR}/web/host/$<IF:${threaded},node.js,node-one-thread.js>")
